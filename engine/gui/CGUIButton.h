#pragma once

// The standard push button (see IGUIButton). Made by the environment's addButton and by the
// widgets built from buttons; owned by its parent.

#include "engine/gui/IGUIButton.h"

namespace eng {
namespace gui {

class CGUIButton : public IGUIButton {
public:
    // noclip: draw without clipping to the element's clipping rectangle.
    CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle,
               bool noclip = false);
    ~CGUIButton() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    void setOverrideFont(IGUIFont* font = nullptr) override;
    void setImage(video::ITexture* image = nullptr) override;
    void setImage(video::ITexture* image, const core::rect<s32>& pos) override;
    void setPressedImage(video::ITexture* image = nullptr) override;
    void setPressedImage(video::ITexture* image, const core::rect<s32>& pos) override;
    void setIsPushButton(bool isPushButton) override;
    void setPressed(bool pressed) override;
    bool isPressed() const override;
    void setUseAlphaChannel(bool useAlphaChannel) override;
    bool getUseAlphaChannel() const override;

private:
    void drawImage(video::ITexture* texture, const core::rect<s32>& source, s32 shift, const core::rect<s32>* clip);

    bool m_pressed = false;
    bool m_noClip = false;
    bool m_isPushButton = false;
    bool m_useAlphaChannel = false;
    IGUIFont* m_pOverrideFont = nullptr;
    video::ITexture* m_pImage = nullptr;
    video::ITexture* m_pPressedImage = nullptr;
    core::rect<s32> m_imageRect = core::rect<s32>(0, 0, 0, 0);
    core::rect<s32> m_pressedImageRect = core::rect<s32>(0, 0, 0, 0);
};

} // namespace gui
} // namespace eng
