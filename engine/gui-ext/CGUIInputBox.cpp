/*
 * Builds a small prompt window from top to bottom, then turns a button click or Enter into one
 * result and closes itself. The constructor measures the wrapped prompt first, because the edit
 * box, the window's height and the buttons are all placed from that height. OnEvent picks the
 * result and closeWith reports it, ends a modal dialog and removes the window. The child pointers
 * hold references from construction to destruction and stay null where no child was made.
 */
#include "engine/gui-ext/CGUIInputBox.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui/IGUIStaticText.h"

namespace eng {
namespace gui {

CGUIInputBox::CGUIInputBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text, s32 flags,
                           IGUIElement* parent, s32 id, const core::rect<s32>& rectangle, bool modal)
    : CGUIWindow(environment, parent, id, rectangle, modal)
{
    IGUISkin* skin = environment->getSkin();
    const s32 BH = skin ? skin->getSize(EGDS_BUTTON_HEIGHT) : 30;
    const s32 BW = skin ? skin->getSize(EGDS_BUTTON_WIDTH) : 80;
    const s32 WB = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    const s32 W = m_absoluteClippingRect.getWidth();
    const s32 H = m_absoluteClippingRect.getHeight();

    // Focus is cleared first, so that it does not stay on another element if no edit box can be
    // made to take it.
    environment->setFocus(nullptr);
    if (IGUIButton* minimize = getMinimizeButton())
        minimize->remove();
    if (IGUIButton* restore = getMaximizeButton())
        restore->remove();
    if (caption)
        setText(caption);

    const s32 promptTop = WB + 2 + BH / 2;
    m_pPrompt = environment->addStaticText(
        text, core::rect<s32>(BW / 2, promptTop, BW / 2 + W - BW, promptTop + H - 3 * BH), false, false, this, -1,
        false);
    s32 textHeight = 0;
    if (m_pPrompt) {
        m_pPrompt->grab();
        // Wrapping must be on before the height is read, so that the height counts the wrapped
        // lines; the rectangle is then cut or stretched to it.
        m_pPrompt->setWordWrap(true);
        textHeight = m_pPrompt->getTextHeight();
        core::rect<s32> r = m_pPrompt->getRelativePosition();
        r.lowerRight.y = r.upperLeft.y + textHeight;
        m_pPrompt->setRelativePosition(r);
        m_pPrompt->updateAbsolutePosition();
    }
    const core::rect<s32> prompt = m_pPrompt ? m_pPrompt->getRelativePosition() : core::rect<s32>(0, 0, 0, 0);

    m_pEdit = environment->addEditBox(L"", core::rect<s32>(prompt.upperLeft.x, prompt.lowerRight.y + 10,
                                                          prompt.lowerRight.x, prompt.lowerRight.y + 30),
                                      true, this, -1);
    s32 editHeight = 20;
    if (m_pEdit) {
        m_pEdit->grab();
        environment->setFocus(m_pEdit);
        editHeight = m_pEdit->getRelativePosition().getHeight();
    }

    const s32 total = static_cast<s32>(2.5 * BH) + editHeight + WB + 2 + textHeight;
    const s32 parentHeight = m_pParent ? m_pParent->getAbsolutePosition().getHeight() : 0;
    m_relativeRect.upperLeft.y = (parentHeight - total) / 2;
    // With the fallback sizes and a 20 high edit box, total is 75 + 20 + 17 + textHeight, so the
    // window becomes 132 + textHeight high.
    m_relativeRect.lowerRight.y = m_relativeRect.upperLeft.y + total + editHeight;
    updateAbsolutePosition();

    const s32 x = (W - 2 * (WB + BW)) / 2;
    // Half a button height below the edit box: with the fallback sizes and a 16 high prompt, the
    // edit box ends at 78 and the buttons start at 93.
    const s32 y = WB + 2 + 2 * (BH / 2) + 30 + textHeight;
    m_pOK = environment->addButton(core::rect<s32>(x, y, x + BW, y + BH), this, -1,
                                   skin ? skin->getDefaultText(EGDT_MSG_BOX_OK) : L"OK");
    if (m_pOK)
        m_pOK->grab();
    if (flags & EMBF_CANCEL) {
        const s32 cx = x + WB + BW;
        m_pCancel = environment->addButton(core::rect<s32>(cx, y, cx + BW, y + BH), this, -1,
                                           skin ? skin->getDefaultText(EGDT_MSG_BOX_CANCEL) : L"Cancel");
        if (m_pCancel)
            m_pCancel->grab();
    }
}

CGUIInputBox::~CGUIInputBox()
{
    if (m_pPrompt)
        m_pPrompt->drop();
    if (m_pOK)
        m_pOK->drop();
    if (m_pCancel)
        m_pCancel->drop();
    if (m_pEdit)
        m_pEdit->drop();
}

// Read from the edit box at each call; the reference held on it keeps this working after the
// window's removal, for as long as the window itself lives.
const wchar_t* CGUIInputBox::GetInputText() const
{
    return m_pEdit ? m_pEdit->getText() : L"Error!";
}

void CGUIInputBox::closeWith(s32 result)
{
    m_returnValue = result;
    // The result doubles as the event code. It is sent before the removal, while the window is
    // still in place.
    sendGUIEvent(static_cast<EGUI_EVENT_CODE>(result));
    if (m_modal && m_pEnvironment)
        m_pEnvironment->endDialog();
    // Whoever made the box keeps it alive across its own removal.
    grab();
    remove();
    // May destroy the window, so no member may be touched from here on; OnEvent returns at once.
    drop();
}

bool CGUIInputBox::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_GUI_EVENT) {
        s32 result = 0;
        if (event.Gui.Code == EGET_BUTTON_CLICKED) {
            // The null tests keep an event without a caller from matching a button that does not
            // exist.
            if (m_pOK && event.Gui.Caller == m_pOK)
                result = EGET_MESSAGEBOX_OK;
            else if ((m_pCancel && event.Gui.Caller == m_pCancel) ||
                     (getCloseButton() && event.Gui.Caller == getCloseButton()))
                result = EGET_MESSAGEBOX_CANCEL;
        } else if (event.Gui.Code == EGET_EDITBOX_ENTER) {
            result = EGET_MESSAGEBOX_OK;
        }
        // Zero means the event closes nothing and goes on to the base window.
        if (result) {
            closeWith(result);
            return true;
        }
    }
    return CGUIWindow::OnEvent(event);
}

} // namespace gui
} // namespace eng
