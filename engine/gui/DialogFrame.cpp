#include "engine/gui/DialogFrame.h"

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

} // namespace gui
} // namespace eng
