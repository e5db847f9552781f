/*
 * Gives dialogs their common frame as free functions that keep no state: the dialog owns the
 * button pointers and drag variables and passes them in. Placement and buttons serve its
 * construction, while drawing and dragging serve its draw and event handling.
 */
#include "engine/gui/DialogFrame.h"

#include "engine/SEvent.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

// Only the parent's size counts, so the result is relative to its corner. A 350 by 250 dialog in
// an 800 by 600 parent gets (225, 175) to (575, 425); one larger than its parent gets a negative
// corner.
core::rect<s32> centredDialogRect(IGUIElement* parent, s32 width, s32 height)
{
    const s32 w = parent ? parent->getAbsolutePosition().getWidth() : 0;
    const s32 h = parent ? parent->getAbsolutePosition().getHeight() : 0;
    const s32 left = (w - width) / 2;
    const s32 top = (h - height) / 2;
    return core::rect<s32>(left, top, left + width, top + height);
}

// All three buttons have the id -1, so the returned pointers are what tells them apart.
void addDialogButtons(IGUIEnvironment* environment, IGUIElement* dialog, s32 width, IGUIButton*& close,
                      IGUIButton*& ok, IGUIButton*& cancel)
{
    IGUISkin* skin = environment->getSkin();
    const s32 b = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    const s32 w = width;
    close = environment->addButton(core::rect<s32>(w - 4 - b, 3, w - 4, b + 3), dialog, -1, GUI_ICON_WINDOW_CLOSE);
    close->setOverrideFont(environment->getBuiltInFont());
    close->grab();
    ok = environment->addButton(core::rect<s32>(w - 80, 30, w - 10, 50), dialog, -1, L"OK");
    ok->grab();
    cancel = environment->addButton(core::rect<s32>(w - 80, 55, w - 10, 75), dialog, -1, L"Cancel");
    cancel->grab();
}

void drawDialogFrame(IGUIEnvironment* environment, IGUIElement* dialog, const wchar_t* caption,
                     const core::rect<s32>& absolute, const core::rect<s32>& clip)
{
    IGUISkin* skin = environment->getSkin();
    if (!skin)
        return;
    core::rect<s32> title = skin->draw3DWindowBackground(dialog, true, skin->getColor(EGDC_ACTIVE_BORDER), absolute, &clip);
    IGUIFont* font = skin->getFont();
    // A null or empty caption, or a skin without a font, still leaves the background drawn.
    if (caption && caption[0] && font) {
        title.upperLeft.x += 2;
        title.lowerRight.x -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
        font->draw(caption, title, skin->getColor(EGDC_ACTIVE_CAPTION), false, true, &clip);
    }
}

bool dragDialog(IGUIElement* dialog, const SEvent& event, core::vector2d<s32>& dragStart, bool& dragging)
{
    if (event.Kind != EK_MOUSE_INPUT)
        return false;
    const core::vector2d<s32> p(event.Mouse.X, event.Mouse.Y);
    switch (event.Mouse.Event) {
    case MK_LEFT_DOWN:
        dragStart = p;
        dragging = true;
        dialog->getEnvironment()->setFocus(dialog);
        return true;
    case MK_MOVED:
        if (!dragging)
            return false;
        // dragStart follows the mouse, so the offset covers one step only; measuring from the
        // first press would add earlier steps again.
        dialog->move(core::vector2d<s32>(p.x - dragStart.x, p.y - dragStart.y));
        dragStart = p;
        return true;
    case MK_LEFT_UP:
        // A release is taken even when no drag was running.
        dragging = false;
        dialog->getEnvironment()->removeFocus(dialog);
        return true;
    default:
        return false;
    }
}

} // namespace gui
} // namespace eng
