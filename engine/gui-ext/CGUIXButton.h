#pragma once

// The game's picture button: a skin-drawn button pane with a picture centred on it, one picture
// each for the normal, pressed and hovered states, each cut from its texture by a source
// rectangle (so buttons can share one sprite sheet), and an optional caption at its left edge,
// coloured differently while hovered. A click goes to the parent as the GUI event 3. Always made
// with a parent, which holds the only reference (the constructor gives up its own; made without a
// parent, the creator keeps it). The button
// holds a reference on its font and its three textures.

#include "engine/SColor.h"
#include "engine/gui/IGUIElement.h"

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

class IGUIFont;

class CGUIXButton : public IGUIElement {
public:
    CGUIXButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                bool noClip, video::SColor hoverTextColor);
    ~CGUIXButton() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // Grabbed; null means the skin's font.
    virtual void setOverrideFont(IGUIFont* font);
    // The whole texture; also the pressed picture while there is none.
    virtual void setImage(video::ITexture* image);
    virtual void setImage(video::ITexture* image, const core::rect<s32>& sourceRect);
    virtual void setPressedImage(video::ITexture* image);
    virtual void setPressedImage(video::ITexture* image, const core::rect<s32>& sourceRect);
    virtual void setHoveredImage(video::ITexture* image, const core::rect<s32>& sourceRect);
    // A push button toggles on each click and stays pressed in between.
    virtual void setIsPushButton(bool isPushButton) { m_pushButton = isPushButton; }
    virtual bool isPressed() const { return m_pressed; }
    virtual void setPressed(bool pressed) { m_pressed = pressed; }
    virtual void setUseAlphaChannel(bool useAlpha) { m_useAlpha = useAlpha; }
    virtual bool getUseAlphaChannel() const { return m_useAlpha; }

private:

    bool m_pressed = false;
    bool m_noClip;
    bool m_pushButton = false;
    bool m_useAlpha = false;
    bool m_hovered = false;
    video::SColor m_hoverTextColor;
    IGUIFont* m_pOverrideFont = nullptr;
    video::ITexture* m_pImage = nullptr;
    video::ITexture* m_pPressedImage = nullptr;
    video::ITexture* m_pHoveredImage = nullptr;
    core::rect<s32> m_imageRect = core::rect<s32>(0, 0, 0, 0);
    core::rect<s32> m_pressedImageRect = core::rect<s32>(0, 0, 0, 0);
    core::rect<s32> m_hoveredImageRect = core::rect<s32>(0, 0, 0, 0);
};

} // namespace gui
} // namespace eng
