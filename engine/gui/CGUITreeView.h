#pragma once

// The standard tree view and its nodes. Rows are indented by level, with plus and minus boxes in
// front of nodes that have children, optional connecting lines, an optional icon text (icon
// font) and picture (image list) per node. A click right of a row's indentation selects it, a
// click in its expander column toggles it; expansion, collapse, deselection and selection go to
// the parent as EGET_TREEVIEW_NODE_EXPAND ... _SELECT with getLastEventNode naming the node
// during the call. The view owns its root node and so the whole tree; each node owns its
// children. Owned by its parent.

#include "engine/array.h"
#include "engine/gui/IGUITreeView.h"

namespace eng {
namespace gui {

class CGUIScrollBar;
class CGUITreeView;

class CGUITreeViewNode : public IGUITreeViewNode {
public:
    CGUITreeViewNode(CGUITreeView* owner, CGUITreeViewNode* parent);
    ~CGUITreeViewNode() override;

    IGUITreeView* getOwner() const override;
    IGUITreeViewNode* getParent() const override { return m_pParent; }
    const wchar_t* getText() const override { return m_text.c_str(); }
    void setText(const wchar_t* text) override { m_text = text; }
    const wchar_t* getIcon() const override { return m_icon.c_str(); }
    void setIcon(const wchar_t* icon) override { m_icon = icon; }
    s32 getImageIndex() const override { return m_imageIndex; }
    void setImageIndex(u32 imageIndex) override { m_imageIndex = static_cast<s32>(imageIndex); }
    s32 getSelectedImageIndex() const override { return m_selectedImageIndex; }
    void setSelectedImageIndex(u32 imageIndex) override { m_selectedImageIndex = static_cast<s32>(imageIndex); }
    void* getData() const override { return m_pData; }
    void setData(void* data) override { m_pData = data; }
    IReferenceCounted* getData2() const override { return m_pData2; }
    void setData2(IReferenceCounted* data) override;
    u32 getChildCount() const override { return m_children.size(); }
    void clearChilds() override;
    bool hasChilds() const override { return !m_children.empty(); }
    IGUITreeViewNode* addChildBack(const wchar_t* text, const wchar_t* icon = nullptr, s32 imageIndex = -1,
                                   s32 selectedImageIndex = -1, void* data = nullptr,
                                   IReferenceCounted* data2 = nullptr) override;
    IGUITreeViewNode* addChildFront(const wchar_t* text, const wchar_t* icon = nullptr, s32 imageIndex = -1,
                                    s32 selectedImageIndex = -1, void* data = nullptr,
                                    IReferenceCounted* data2 = nullptr) override;
    IGUITreeViewNode* insertChildAfter(IGUITreeViewNode* other, const wchar_t* text, const wchar_t* icon = nullptr,
                                       s32 imageIndex = -1, s32 selectedImageIndex = -1, void* data = nullptr,
                                       IReferenceCounted* data2 = nullptr) override;
    IGUITreeViewNode* insertChildBefore(IGUITreeViewNode* other, const wchar_t* text, const wchar_t* icon = nullptr,
                                        s32 imageIndex = -1, s32 selectedImageIndex = -1, void* data = nullptr,
                                        IReferenceCounted* data2 = nullptr) override;
    IGUITreeViewNode* getFirstChild() const override;
    IGUITreeViewNode* getLastChild() const override;
    IGUITreeViewNode* getPrevSibling() const override;
    IGUITreeViewNode* getNextSibling() const override;
    IGUITreeViewNode* getNextVisible() const override;
    bool deleteChild(IGUITreeViewNode* child) override;
    bool moveChildUp(IGUITreeViewNode* child) override;
    bool moveChildDown(IGUITreeViewNode* child) override;
    bool getExpanded() const override { return m_expanded; }
    void setExpanded(bool expanded) override { m_expanded = expanded; }
    bool getSelected() const override;
    void setSelected(bool selected) override;
    bool isRoot() const override;
    s32 getLevel() const override;
    bool isVisible() const override;

private:
    // Index of child in m_children, -1 when it is not ours.
    s32 indexOf(const IGUITreeViewNode* child) const;
    IGUITreeViewNode* insertAt(u32 index, const wchar_t* text, const wchar_t* icon, s32 imageIndex,
                               s32 selectedImageIndex, void* data, IReferenceCounted* data2);

    CGUITreeView* m_pOwner;     // not counted
    CGUITreeViewNode* m_pParent; // not counted
    core::string<wchar_t> m_text;
    core::string<wchar_t> m_icon;
    s32 m_imageIndex = -1;
    s32 m_selectedImageIndex = -1;
    void* m_pData = nullptr;
    IReferenceCounted* m_pData2 = nullptr;
    bool m_expanded = false;
    // Display order; each entry holds the child's creation reference.
    core::array<CGUITreeViewNode*> m_children;

    friend class CGUITreeView;
};

class CGUITreeView : public IGUITreeView {
public:
    CGUITreeView(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle,
                 bool clip = true, bool drawBack = false, bool scrollBarVertical = true,
                 bool scrollBarHorizontal = true);
    ~CGUITreeView() override;

    IGUITreeViewNode* getRoot() const override;
    IGUITreeViewNode* getSelected() const override { return m_pSelected; }
    bool getLinesVisible() const override { return m_linesVisible; }
    void setLinesVisible(bool visible) override { m_linesVisible = visible; }
    void setIconFont(IGUIFont* font) override;
    void setImageList(IGUIImageList* imageList) override;
    IGUIImageList* getImageList() const override { return m_pImageList; }
    void setImageLeftOfIcon(bool bLeftOf) override { m_imageLeftOfIcon = bLeftOf; }
    bool getImageLeftOfIcon() const override { return m_imageLeftOfIcon; }
    IGUITreeViewNode* getLastEventNode() const override { return m_pLastEventNode; }

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    s32 getItemHeight() const { return m_itemHeight; }
    s32 getIndentWidth() const { return m_indentWidth; }
    CGUIScrollBar* getVerticalScrollBar() const { return m_pScrollBarV; }
    CGUIScrollBar* getHorizontalScrollBar() const { return m_pScrollBarH; }
    void recalculateItemHeight();

private:
    void mouseAction(s32 x, s32 y, bool onlyHover = false);
    void sendNodeEvent(EGUI_EVENT_CODE code, IGUITreeViewNode* node);
    // True when a scroll bar under p took the event.
    bool offerToScrollBars(const SEvent& event, const core::vector2d<s32>& p);
    void drawLines(const CGUITreeViewNode* node, const core::rect<s32>& row, const core::rect<s32>* clip);
    // The steps of draw: the sunken frame (and the background when asked), a parent's box with its
    // minus or plus, and a row's picture, icon and text in the row's colours.
    void drawFrame(const core::rect<s32>* clip);
    void drawExpandBox(const CGUITreeViewNode* node, const core::rect<s32>& row, const core::rect<s32>* clip);
    void drawNodeText(const CGUITreeViewNode* node, const core::rect<s32>& row, bool selected,
                      const core::rect<s32>& clientClip);
    // Clears the owner of node and its subtree: nodes a caller still holds must not reach back
    // into a destroyed view.
    static void disown(CGUITreeViewNode* node);

    CGUITreeViewNode* m_pRoot = nullptr;
    IGUITreeViewNode* m_pSelected = nullptr;
    s32 m_itemHeight = 0;
    s32 m_indentWidth = 0;
    s32 m_totalItemHeight = 0;
    s32 m_totalItemWidth = 0;
    IGUIFont* m_pFont = nullptr;
    IGUIFont* m_pIconFont = nullptr;
    CGUIScrollBar* m_pScrollBarH = nullptr;
    CGUIScrollBar* m_pScrollBarV = nullptr;
    IGUIImageList* m_pImageList = nullptr;
    IGUITreeViewNode* m_pLastEventNode = nullptr;
    bool m_linesVisible = true;
    bool m_selecting = false;
    bool m_clip;
    bool m_drawBack;
    bool m_imageLeftOfIcon = true;

    friend class CGUITreeViewNode;
};

} // namespace gui
} // namespace eng
