/*
 * Builds a window whose height is fitted to its wrapped message and turns clicks, Enter and Escape
 * into a result code. The constructor measures the text first, because the box height and the
 * button row both depend on it. Clicks and keys end in finish, which reports the result and takes
 * the box out of the tree. The pointers of buttons that were not requested stay null, and the key
 * choices and the destructor rely on that.
 */
#include "engine/gui/CGUIMessageBox.h"

#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui/IGUIStaticText.h"

namespace eng {
namespace gui {

namespace {

// Without a skin every size is 0; the layout code still runs with it.
s32 SkinSize(IGUIEnvironment* environment, EGUI_DEFAULT_SIZE size)
{
    IGUISkin* skin = environment->getSkin();
    return skin ? skin->getSize(size) : 0;
}

const wchar_t* SkinText(IGUIEnvironment* environment, EGUI_DEFAULT_TEXT text)
{
    IGUISkin* skin = environment->getSkin();
    return skin ? skin->getDefaultText(text) : L"";
}

} // namespace

CGUIMessageBox::CGUIMessageBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text, s32 flags,
                               IGUIElement* parent, s32 id, const core::rect<s32>& rectangle, bool modal)
    : CGUIWindow(environment, parent, id, rectangle, modal)
{
    setDebugName("CGUIMessageBox");
    const s32 bw = SkinSize(environment, EGDS_BUTTON_WIDTH);
    const s32 bh = SkinSize(environment, EGDS_BUTTON_HEIGHT);
    const s32 s = SkinSize(environment, EGDS_WINDOW_BUTTON_WIDTH);

    // The old focus is cleared first; if there is an OK button, it receives the focus at the end
    // of the constructor.
    environment->setFocus(nullptr);
    // Of the title bar buttons the close button is kept, and OnEvent reports it as Cancel.
    m_pRestoreButton->remove();
    m_pMinButton->remove();
    if (caption)
        setText(caption);

    // The message, as tall as its wrapped text plus 5.
    const s32 w = m_absoluteClippingRect.getWidth();
    const s32 h = m_absoluteClippingRect.getHeight();
    // The text starts half a button height below the title area and is inset by half a button
    // width on each side: with w 300 and bw 80 it runs from 40 to 260. Its height is provisional
    // until the text has been measured.
    const s32 textTop = s + 2 + bh / 2;
    m_pStaticText = environment->addStaticText(
        text, core::rect<s32>(bw / 2, textTop, bw / 2 + w - bw, textTop + h - 3 * bh), false, false, this, -1, false,
        false);
    m_pStaticText->setWordWrap(true);
    // This reference belongs to the member pointer and is dropped in the destructor.
    m_pStaticText->grab();
    // Word wrap must be on and the width set before this call, as both decide the number of lines.
    const s32 textHeight = m_pStaticText->getTextHeight();
    core::rect<s32> textRect = m_pStaticText->getRelativePosition();
    textRect.lowerRight.y = textRect.upperLeft.y + textHeight + 5;
    m_pStaticText->setRelativePosition(textRect);
    m_pStaticText->updateAbsolutePosition();

    // Centred vertically in the parent.
    const s32 height = s + 2 + (textHeight + 5) + static_cast<s32>(2.5 * bh);
    // With s 20, bh 30 and a text height of 38 the box is 20 + 2 + 43 + 75 = 140 high; in a parent
    // 600 high it runs from 230 to 370. Without a parent the top is minus half the height.
    const s32 parentHeight = m_pParent ? m_pParent->getAbsolutePosition().getHeight() : 0;
    m_relativeRect.upperLeft.y = (parentHeight - height) / 2;
    m_relativeRect.lowerRight.y = m_relativeRect.upperLeft.y + height;
    updateAbsolutePosition();

    // The buttons, centred as a group.
    s32 count = 0;
    // Counts one bit at a time up to EMBF_IGNORE, so a button flag above that one would not be
    // counted.
    for (u32 bit = 1; bit <= EMBF_IGNORE; bit <<= 1)
        count += (static_cast<u32>(flags) & bit) ? 1 : 0;
    // A step is a button plus a gap of s, and the last button's gap counts towards the group's
    // width too. Two buttons with bw 80 and s 20 in a width of 300 start at 50 and 150.
    const s32 step = s + bw;
    s32 x = (m_absoluteClippingRect.getWidth() - count * step) / 2;
    // Half a button height lies above and below the text. With the numbers above, the text ends at
    // 80, the buttons run from 95 to 125, and 15 remain below them.
    const s32 y = s + 2 + 2 * (bh / 2) + textHeight + 5;

    struct SButtonSpec {
        u32 flag;
        EGUI_DEFAULT_TEXT text;
        IGUIButton** field;
    };
    // The order of this table is the order of the buttons from left to right.
    const SButtonSpec specs[] = {
        {EMBF_OK, EGDT_MSG_BOX_OK, &m_pOkButton},          {EMBF_YES, EGDT_MSG_BOX_YES, &m_pYesButton},
        {EMBF_NO, EGDT_MSG_BOX_NO, &m_pNoButton},          {EMBF_CANCEL, EGDT_MSG_BOX_CANCEL, &m_pCancelButton},
        {EMBF_ABORT, EGDT_MSG_BOX_ABORT, &m_pAbortButton}, {EMBF_RETRY, EGDT_MSG_BOX_RETRY, &m_pRetryButton},
        {EMBF_IGNORE, EGDT_MSG_BOX_IGNORE, &m_pIgnoreButton},
    };
    for (const SButtonSpec& spec : specs) {
        if (!(static_cast<u32>(flags) & spec.flag))
            continue;
        IGUIButton* button =
            environment->addButton(core::rect<s32>(x, y, x + bw, y + bh), this, -1, SkinText(environment, spec.text));
        // One reference for each stored button, matched by the drop in the destructor.
        button->grab();
        *spec.field = button;
        x += step;
        if (spec.flag == EMBF_OK)
            environment->setFocus(button);
    }
}

CGUIMessageBox::~CGUIMessageBox()
{
    if (m_pStaticText)
        m_pStaticText->drop();
    IGUIButton* buttons[] = {m_pOkButton,    m_pCancelButton, m_pYesButton,   m_pNoButton,
                             m_pAbortButton, m_pRetryButton,  m_pIgnoreButton};
    for (IGUIButton* button : buttons) {
        if (button)
            button->drop();
    }
}

// The result is stored first so that it can already be read while the parent handles the event,
// and the event goes out while the box still has its parent. remove comes last because it may
// destroy the box, so callers must return without touching members.
void CGUIMessageBox::finish(s32 result, bool disable)
{
    m_returnValue = result;
    sendGUIEvent(static_cast<EGUI_EVENT_CODE>(result));
    if (m_modal)
        m_pEnvironment->endDialog();
    if (disable)
        setEnabled(false);
    remove();
}

bool CGUIMessageBox::OnEvent(const SEvent& event)
{
    if (!m_enabled)
        return false;

    if (event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_BUTTON_CLICKED) {
        const IGUIElement* caller = event.Gui.Caller;
        s32 result = -1;
        // A null caller has to be sorted out first, since it would compare equal to the pointer of
        // a button that was not created.
        if (!caller)
            result = -1;
        else if (caller == m_pOkButton)
            result = EGET_MESSAGEBOX_OK;
        else if (caller == m_pCancelButton || caller == m_pCloseButton)
            result = EGET_MESSAGEBOX_CANCEL;
        else if (caller == m_pYesButton)
            result = EGET_MESSAGEBOX_YES;
        else if (caller == m_pNoButton)
            result = EGET_MESSAGEBOX_NO;
        else if (caller == m_pAbortButton)
            result = EGET_MESSAGEBOX_ABORT;
        else if (caller == m_pRetryButton)
            result = EGET_MESSAGEBOX_RETRY;
        else if (caller == m_pIgnoreButton)
            result = EGET_MESSAGEBOX_IGNORE;
        // A click from some other button is left to the window.
        if (result < 0)
            return CGUIWindow::OnEvent(event);
        finish(result, false);
        return true;
    }

    if (event.Kind == EK_KEY_INPUT && event.Key.Pressed) {
        const u32 key = static_cast<u32>(event.Key.KeyCode);
        s32 result = -1;
        // Enter takes the first button present of OK, Yes and Retry. A box with just No and Cancel
        // gets no result here, and the key goes on to the window.
        if (key == KeyReturn) {
            if (m_pOkButton)
                result = EGET_MESSAGEBOX_OK;
            else if (m_pYesButton)
                result = EGET_MESSAGEBOX_YES;
            else if (m_pRetryButton)
                result = EGET_MESSAGEBOX_RETRY;
        } else if (key == KeyEscape) {
            // Escape prefers Cancel, then No, then Abort; a box with OK alone does not close by
            // this path.
            if (m_pCancelButton)
                result = EGET_MESSAGEBOX_CANCEL;
            else if (m_pNoButton)
                result = EGET_MESSAGEBOX_NO;
            else if (m_pAbortButton)
                result = EGET_MESSAGEBOX_ABORT;
        }
        if (result >= 0) {
            finish(result, true);
            return true;
        }
    }
    return CGUIWindow::OnEvent(event);
}

} // namespace gui
} // namespace eng
