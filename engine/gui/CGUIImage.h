#pragma once

// The standard image element: draws its texture unscaled from its upper-left corner, cut by its
// clipping rectangle, or a plain area in skin colour 0 when it has none. Owned by its parent.

#include "engine/gui/IGUIImage.h"

namespace eng {
namespace gui {

class CGUIImage : public IGUIImage {
public:
    CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle);
    ~CGUIImage() override;

    void setImage(video::ITexture* image) override;
    void setUseAlphaChannel(bool use) override { m_useAlphaChannel = use; }
    void draw() override;

    video::ITexture* getImage() const { return m_pTexture; }
    bool getUseAlphaChannel() const { return m_useAlphaChannel; }

private:
    video::ITexture* m_pTexture = nullptr;
    bool m_useAlphaChannel = false;
};

} // namespace gui
} // namespace eng
