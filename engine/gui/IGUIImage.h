#pragma once

// An element that shows one texture at the texture's own size.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

class IGUIImage : public IGUIElement {
public:
    IGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_IMAGE, environment, parent, id, rectangle)
    {
    }

    // Grabs image (null allowed) and drops the former one.
    virtual void setImage(video::ITexture* image) = 0;
    virtual void setUseAlphaChannel(bool use) = 0;
};

} // namespace gui
} // namespace eng
