#pragma once

// The framed window every game window is built on: a body painted by the game skin under a dark
// title bar with the caption, a close button in the top-right corner, dragging by the title bar,
// closing by the close button or, when modal, by Escape. Closing a modal window ends the innermost
// nested main loop. A modal window leaves the drawing of its children to its subclass, which draws
// them after its own content. Made with a parent, the window belongs to the parent's child list;
// made without one, to its creator. It takes the focus when it is made.
//
// A subclass offers every event to CGUIKestruneWindow::OnEvent first and handles it only when
// that did not absorb it; its draw calls CGUIKestruneWindow::draw first.

#include "QVLib/CPoint.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIModalComponent.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace gui {

class IGUIButton;

class CGUIKestruneWindow : public IGUIElement, public IGUIModalComponent {
public:
    // rectangle is relative to parent; caption may be null (no caption).
    CGUIKestruneWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption,
                       const core::rect<s32>& rectangle, s32 id, bool modal);
    ~CGUIKestruneWindow() override;

    // Title-bar drag, close button, Escape; what it does not absorb it returns false and does not
    // hand to the parent.
    bool OnEvent(const SEvent& event) override;
    // Body, title bar and caption; the children only when not modal.
    void draw() override;

    // The children in list order, when visible.
    virtual void drawChildren();
    // A result for the opener; this class never writes it (0).
    virtual s32 getReturnValue() const;
    // Ends the nested loop when modal, gives up the focus (its own or a child's) and leaves the
    // parent. When the parent held the last reference the window is gone afterwards: touch
    // nothing of it then.
    virtual void Hide();
    // Null after removeCloseButton.
    virtual IGUIButton* getCloseButton() const;
    virtual bool isWindow() const;

    // The window's top-left corner relative to its parent, as it is now.
    s32 GetWndX() const;
    s32 GetWndY() const;
    qv::CPoint GetWndPos() const;
    // The top-left corner relative to the parent that the window was made with.
    const qv::CPoint& GetInitialPos() const { return m_initialPos; }
    // The title bar in screen coordinates as the skin drew it last; all zero before the first draw.
    const core::rect<s32>& GetTitleBarRect() const { return m_titleRect; }
    bool IsDragging() const { return m_dragging; }

    // Destroys the close button; afterwards Escape no longer closes the window. Only while a close
    // button exists.
    void removeCloseButton();

protected:
    // The ending that game windows share for what their own handling left: a click on closeButton
    // (null: none) hides the window, a press of closeKey (0: none) too; all other mouse and key
    // input is absorbed, so that it does not reach the game's commands while the window is open.
    // Other events are not absorbed. After a hide the window may be gone: touch nothing of it then.
    bool CloseOrAbsorb(const SEvent& event, const IGUIElement* closeButton, u32 closeKey = 0);

    s32 m_returnValue = 0;
    core::vector2d<s32> m_dragAnchor = core::vector2d<s32>(0, 0); // screen coordinates
    bool m_dragging = false;
    core::rect<s32> m_titleRect = core::rect<s32>(0, 0, 0, 0);
    IGUIButton* m_pCloseButton = nullptr; // one reference of our own besides the child list's
    video::IVideoDriver* m_pDriver = nullptr; // not a reference
    qv::CPoint m_initialPos;

private:
    bool onMouse(const SEvent& event);
};

} // namespace gui
} // namespace eng
