#pragma once

// A hierarchy of text nodes shown one per row, indented by level, with one selection. Nodes are
// reached from an invisible root node; they are not elements.

#include "engine/IReferenceCounted.h"
#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIFont;
class IGUIImageList;
class IGUITreeView;

class IGUITreeViewNode : public IReferenceCounted {
public:
    ~IGUITreeViewNode() override = default;

    virtual IGUITreeView* getOwner() const = 0;
    // Null for the root.
    virtual IGUITreeViewNode* getParent() const = 0;
    virtual const wchar_t* getText() const = 0;
    // Null gives the empty text.
    virtual void setText(const wchar_t* text) = 0;
    virtual const wchar_t* getIcon() const = 0;
    virtual void setIcon(const wchar_t* icon) = 0;
    // Index into the view's image list, -1 for none.
    virtual s32 getImageIndex() const = 0;
    virtual void setImageIndex(u32 imageIndex) = 0;
    // Used while the node is selected; -1 for none.
    virtual s32 getSelectedImageIndex() const = 0;
    virtual void setSelectedImageIndex(u32 imageIndex) = 0;
    // The caller's pointer, never touched by the view.
    virtual void* getData() const = 0;
    virtual void setData(void* data) = 0;
    // The caller's counted object; the node holds one reference.
    virtual IReferenceCounted* getData2() const = 0;
    virtual void setData2(IReferenceCounted* data) = 0;
    virtual u32 getChildCount() const = 0;
    virtual void clearChilds() = 0;
    virtual bool hasChilds() const = 0;
    // The new child, held by this node's child list only.
    virtual IGUITreeViewNode* addChildBack(const wchar_t* text, const wchar_t* icon = nullptr, s32 imageIndex = -1,
                                           s32 selectedImageIndex = -1, void* data = nullptr,
                                           IReferenceCounted* data2 = nullptr) = 0;
    virtual IGUITreeViewNode* addChildFront(const wchar_t* text, const wchar_t* icon = nullptr, s32 imageIndex = -1,
                                            s32 selectedImageIndex = -1, void* data = nullptr,
                                            IReferenceCounted* data2 = nullptr) = 0;
    // Null, adding nothing, when other is not a child.
    virtual IGUITreeViewNode* insertChildAfter(IGUITreeViewNode* other, const wchar_t* text,
                                               const wchar_t* icon = nullptr, s32 imageIndex = -1,
                                               s32 selectedImageIndex = -1, void* data = nullptr,
                                               IReferenceCounted* data2 = nullptr) = 0;
    virtual IGUITreeViewNode* insertChildBefore(IGUITreeViewNode* other, const wchar_t* text,
                                                const wchar_t* icon = nullptr, s32 imageIndex = -1,
                                                s32 selectedImageIndex = -1, void* data = nullptr,
                                                IReferenceCounted* data2 = nullptr) = 0;
    virtual IGUITreeViewNode* getFirstChild() const = 0;
    virtual IGUITreeViewNode* getLastChild() const = 0;
    virtual IGUITreeViewNode* getPrevSibling() const = 0;
    virtual IGUITreeViewNode* getNextSibling() const = 0;
    // The next node in display order, skipping the children of collapsed nodes; null at the end.
    virtual IGUITreeViewNode* getNextVisible() const = 0;
    // False when child is not ours; otherwise unlinks and drops it.
    virtual bool deleteChild(IGUITreeViewNode* child) = 0;
    // Swap with the neighbour; false at the end of the list or for a stranger.
    virtual bool moveChildUp(IGUITreeViewNode* child) = 0;
    virtual bool moveChildDown(IGUITreeViewNode* child) = 0;
    virtual bool getExpanded() const = 0;
    virtual void setExpanded(bool expanded) = 0;
    virtual bool getSelected() const = 0;
    // No event is sent.
    virtual void setSelected(bool selected) = 0;
    virtual bool isRoot() const = 0;
    // 0 for the root, 1 for its children.
    virtual s32 getLevel() const = 0;
    virtual bool isVisible() const = 0;
};

class IGUITreeView : public IGUIElement {
public:
    IGUITreeView(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TREE_VIEW, environment, parent, id, rectangle)
    {
    }

    virtual IGUITreeViewNode* getRoot() const = 0;
    virtual IGUITreeViewNode* getSelected() const = 0;
    virtual bool getLinesVisible() const = 0;
    virtual void setLinesVisible(bool visible) = 0;
    // Grabbed; null allowed.
    virtual void setIconFont(IGUIFont* font) = 0;
    // Grabbed; null allowed.
    virtual void setImageList(IGUIImageList* imageList) = 0;
    virtual IGUIImageList* getImageList() const = 0;
    virtual void setImageLeftOfIcon(bool bLeftOf) = 0;
    virtual bool getImageLeftOfIcon() const = 0;
    // The node of the tree-view event being delivered, null otherwise.
    virtual IGUITreeViewNode* getLastEventNode() const = 0;
};

} // namespace gui
} // namespace eng
