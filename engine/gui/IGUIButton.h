#pragma once

// A push button: a skin pane with an optional picture and a centred caption; momentary, or a
// toggle in push-button mode. Reports EGET_BUTTON_CLICKED to its parent.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

class IGUIFont;

class IGUIButton : public IGUIElement {
public:
    IGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_BUTTON, environment, parent, id, rectangle)
    {
    }

    // Caption font instead of the skin's; grabbed; null allowed.
    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    // The whole texture; also the pressed picture while none is set.
    virtual void setImage(video::ITexture* image = nullptr) = 0;
    virtual void setImage(video::ITexture* image, const core::rect<s32>& pos) = 0;
    virtual void setPressedImage(video::ITexture* image = nullptr) = 0;
    virtual void setPressedImage(video::ITexture* image, const core::rect<s32>& pos) = 0;
    virtual void setIsPushButton(bool isPushButton) = 0;
    virtual void setPressed(bool pressed) = 0;
    virtual bool isPressed() const = 0;
    virtual void setUseAlphaChannel(bool useAlphaChannel) = 0;
    virtual bool getUseAlphaChannel() const = 0;
};

} // namespace gui
} // namespace eng
