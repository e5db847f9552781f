#pragma once

// The GUI inspector "GUI Spy" (window 1045, 600 x 580 at (20, 30) of its modal screen, modal): a
// tree of every GUI element that existed when it opened, each node labelled with the element's
// class name and text, and a box with the properties of the element picked in the tree. The tree
// is a snapshot taken in the constructor; each node holds a reference on its element, so elements
// removed from the GUI later stay alive and can still be inspected until the window leaves the GUI. Close,
// the title close button and Escape close it; other mouse and key input stays inside. The game
// opens it with F1 while playing and in the location editor.

#include "engine/gui-ext/CGUIKestruneWindow.h"

#include <string>

namespace eng {
namespace gui {

class CGUITextBox;
class IGUITreeView;
class IGUITreeViewNode;

class CGUISpy : public CGUIKestruneWindow {
public:
    CGUISpy(IGUIEnvironment* env, IGUIElement* parent);
    ~CGUISpy() override;

    // The class name of the element's kind: "element" for kind 0, "unknown" past the table.
    static std::wstring GetElemClassName(IGUIElement* element);
    // The element's text; a text of one icon character of the built-in font (U+0101..U+010F)
    // shows as its bracketed name ("[close]").
    static std::wstring GetElemText(IGUIElement* element);

    // Appends a node for element as the last child of parent, then the nodes of its descendants
    // in child-list order (pre-order).
    void RecursiveAddElem(IGUIElement* element, IGUITreeViewNode* parent);
    // Writes the element's class, text, rectangles, visibility, state, id and tag into the box.
    void UpdateInfo(IGUIElement* element);
    // Rebuilds the tree from the current GUI, the root element's node expanded.
    void UpdateContents();

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    // Leaving the GUI (Hide ends here too), the tree first lets go of the elements it holds: its
    // nodes hold this window and its ancestors, which would otherwise keep each other alive.
    void remove() override;

    IGUITreeView* getTree() const { return m_Tree; }
    IGUIButton* getBodyCloseButton() const { return m_CloseButton; }
    CGUITextBox* getInfoBox() const { return m_InfoBox; }

private:
    IGUITreeView* m_Tree = nullptr;
    IGUIButton* m_CloseButton = nullptr;
    CGUITextBox* m_InfoBox = nullptr;
};

} // namespace gui
} // namespace eng
