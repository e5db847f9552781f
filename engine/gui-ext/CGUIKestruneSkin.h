#pragma once

// The game's skin, installed in the GUI environment at start-up for the whole run: the game's
// colours, sizes and texts, window bodies tiled with the top-left 100 x 100 pixels of
// "Graphics/texture1.bmp" and framed in two olive tones under a fading title bar, olive gradient
// buttons and flat menus, tool bars, sunken panes and tabs. Widgets recognise it by its tag
// "KestruneSkin". It holds a reference on its font and on the body texture (taken from the
// driver's texture cache, which is the picture the game's bitmap of that file shares).

#include "engine/gui/IGUISkin.h"
#include "engine/gui/SGUISkinTable.h"

namespace eng {
namespace video {
class ITexture;
class IVideoDriver;
} // namespace video
namespace gui {

class CGUIKestruneSkin : public IGUISkin {
public:
    // The skin type is not used. The driver is not grabbed; null draws nothing.
    CGUIKestruneSkin(EGUI_SKIN_TYPE type, video::IVideoDriver* driver);
    ~CGUIKestruneSkin() override;

    video::SColor getColor(EGUI_DEFAULT_COLOR color) const override;
    void setColor(EGUI_DEFAULT_COLOR which, video::SColor newColor) override;
    s32 getSize(EGUI_DEFAULT_SIZE size) const override;
    const wchar_t* getDefaultText(EGUI_DEFAULT_TEXT text) const override;
    void setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText) override;
    void setSize(EGUI_DEFAULT_SIZE which, s32 size) override;
    IGUIFont* getFont() const override { return m_pFont; }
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

    // The window body with the texture tiled at alpha (255 opaque), unclipped.
    virtual void draw3DWindowBackgroundAlpha(const core::rect<s32>& rect, u8 alpha, bool drawTitleBar,
                                             video::SColor titleBarColor);

    // The dark end of a title bar's gradient: alpha a * 0.2 + 204, each colour channel times 0.2.
    static video::SColor darkTitleColor(video::SColor titleColor);
    video::ITexture* getBodyTexture() const { return m_pBodyTexture; }

private:
    core::rect<s32> drawWindow(const core::rect<s32>& rect, u8 alpha, bool drawTitleBar, video::SColor titleBarColor,
                               const core::rect<s32>* clip);
    void fill(const core::rect<s32>& r, video::SColor color, const core::rect<s32>* clip);
    // A button pane: outer on the right and bottom edge, inner on the left and top one, the olive
    // gradient inside, moved right and down by shift pixels (1 for a pressed button).
    void drawButtonPane(const core::rect<s32>& r, EGUI_DEFAULT_COLOR outer, EGUI_DEFAULT_COLOR inner, s32 shift,
                        const core::rect<s32>* clip);
    void texturize(const core::rect<s32>& r, u8 alpha, const core::rect<s32>* clip);
    void drawFrame(const core::rect<s32>& r);

    SGUISkinTable m_table;
    IGUIFont* m_pFont = nullptr;
    video::IVideoDriver* m_pDriver;
    bool m_gradient = false;
    video::ITexture* m_pBodyTexture = nullptr;
};

} // namespace gui
} // namespace eng
