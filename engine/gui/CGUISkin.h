#pragma once

// The default skin: the standard colour, size and text tables of its skin type and the panes
// of the standard look, drawn with plain and gradient rectangles. The environment makes one of
// type 1 with the built-in font at start-up.

#include "engine/gui/IGUISkin.h"
#include "engine/gui/SGUISkinTable.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace gui {

class CGUISkin : public IGUISkin {
public:
    // The driver is not grabbed; without one nothing is drawn.
    CGUISkin(EGUI_SKIN_TYPE type, video::IVideoDriver* driver);
    ~CGUISkin() override;

    video::SColor getColor(EGUI_DEFAULT_COLOR color) const override;
    void setColor(EGUI_DEFAULT_COLOR which, video::SColor newColor) override;
    s32 getSize(EGUI_DEFAULT_SIZE size) const override;
    const wchar_t* getDefaultText(EGUI_DEFAULT_TEXT text) const override;
    void setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText) override;
    void setSize(EGUI_DEFAULT_SIZE which, s32 size) override;
    IGUIFont* getFont() const override;
    void setFont(IGUIFont* font) override;

    void draw3DButtonPaneStandard(IGUIElement* element, const core::rect<s32>& rect,
                                  const core::rect<s32>* clip = nullptr) override;
    void draw3DButtonPanePressed(IGUIElement* element, const core::rect<s32>& rect,
                                 const core::rect<s32>* clip = nullptr) override;
    void draw3DSunkenPane(IGUIElement* element, video::SColor bgcolor, bool flat, bool fillBackGround,
                          const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr) override;
    core::rect<s32> draw3DWindowBackground(IGUIElement* element, bool drawTitleBar, video::SColor titleBarColor,
                                           const core::rect<s32>& rect,
                                           const core::rect<s32>* clip = nullptr) override;
    void draw3DMenuPane(IGUIElement* element, const core::rect<s32>& rect,
                        const core::rect<s32>* clip = nullptr) override;
    void draw3DToolBar(IGUIElement* element, const core::rect<s32>& rect,
                       const core::rect<s32>* clip = nullptr) override;
    void draw3DTabButton(IGUIElement* element, bool active, const core::rect<s32>& rect,
                         const core::rect<s32>* clip = nullptr) override;
    void draw3DTabBody(IGUIElement* element, bool border, bool background, const core::rect<s32>& rect,
                       const core::rect<s32>* clip = nullptr) override;

    // The derived colours of the look, channel by channel (truncated): a × 0.6 + b × 0.4,
    // c × 0.9 + 25.5, c × 0.8 + 51, and c blended 20 % into opaque black.
    static video::SColor mix(video::SColor a, video::SColor b);
    static video::SColor light10(video::SColor c);
    static video::SColor light20(video::SColor c);
    static video::SColor dark80(video::SColor c);

    // The sunken pane of the standard look in the colours of table, which the game's own skin draws
    // as well. Flat: bgcolor over the rectangle when fillBackGround, and a one-pixel frame of shadow
    // at the top and left and high light at the right and bottom. Otherwise: high light over the
    // rectangle when fillBackGround, then edges of shadow, light and dark shadow around bgcolor,
    // two pixels in. Draws nothing without a driver.
    static void drawSunkenPane(video::IVideoDriver* driver, const SGUISkinTable& table, video::SColor bgcolor,
                               bool flat, bool fillBackGround, const core::rect<s32>& r, const core::rect<s32>* clip);

private:
    void fill(video::SColor color, const core::rect<s32>& r, const core::rect<s32>* clip);
    void gradient(const core::rect<s32>& r, video::SColor ul, video::SColor ur, video::SColor ll, video::SColor lr,
                  const core::rect<s32>* clip);
    void drawFace(const core::rect<s32>& r, const core::rect<s32>* clip);
    void drawWindowFrame(const core::rect<s32>& r, const core::rect<s32>* clip);

    SGUISkinTable m_table;
    IGUIFont* m_pFont = nullptr;
    video::IVideoDriver* m_pDriver = nullptr;
    bool m_useGradient = false;
    EGUI_SKIN_TYPE m_type;
};

} // namespace gui
} // namespace eng
