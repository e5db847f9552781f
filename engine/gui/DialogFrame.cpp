#include "engine/gui/DialogFrame.h"

#include "engine/SEvent.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

void drawDialogFrame(IGUIEnvironment* environment, IGUIElement* dialog, const wchar_t* caption,
                     const core::rect<s32>& absolute, const core::rect<s32>& clip)
{
    IGUISkin* skin = environment->getSkin();
    if (!skin)
        return;
    core::rect<s32> title = skin->draw3DWindowBackground(dialog, true, skin->getColor(EGDC_ACTIVE_BORDER), absolute, &clip);
    IGUIFont* font = skin->getFont();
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
        dialog->move(core::vector2d<s32>(p.x - dragStart.x, p.y - dragStart.y));
        dragStart = p;
        return true;
    case MK_LEFT_UP:
        dragging = false;
        dialog->getEnvironment()->removeFocus(dialog);
        return true;
    default:
        return false;
    }
}

} // namespace gui
} // namespace eng
