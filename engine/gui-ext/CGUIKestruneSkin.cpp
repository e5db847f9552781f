/*
 * Paints the game's windows, buttons, menus, tool bars and tabs as stacks of plain or shaded
 * rectangles, with most colours and sizes read from one table that the constructor fills and the
 * setters change. A window goes through drawWindow, which lays the tiled texture, then the frame,
 * then the title bar, and returns the title rectangle that CGUIKestruneWindow uses as its drag
 * area. Menus, tool bars and tabs are split into one-pixel edges and a face. Drawing changes no
 * member, so a new colour or size shows at the next draw.
 */
#include "engine/gui-ext/CGUIKestruneSkin.h"

#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/CGUISkin.h"
#include "engine/gui/IGUIFont.h"

namespace eng {
namespace gui {

namespace {

// Colours are 0xAARRGGBB, and the place in the list decides which EGUI_DEFAULT_COLOR a value
// belongs to, so an entry put in the middle shifts all that follow. Alpha 0x65 is 101 of 255: such
// colours are translucent, and what lies beneath them affects the result.
const u32 SkinColors[EGDC_COUNT] = {
    0x65323232, 0x65828282, 0x65D2D2D2, 0x65FFFFFF, 0x65D2D2D2, 0x65100E73, 0xF0FFFFFF, 0x65646464, 0xF00A0A0A,
    0xF0828282, 0x6508246B, 0xF0FFFFFF, 0x65A5A5A5, 0x65D2D2D2, 0x65FFFFE6, 0x65E6E6E6, 0x65FFFFFF,
};
// Pixels, in the order of EGUI_DEFAULT_SIZE; a list that is too short would still compile and
// leave zeros at its end.
const s32 SkinSizes[EGDS_COUNT] = {14, 30, 15, 18, 500, 200, 80, 30, 2, 0};
const wchar_t* const SkinTexts[EGDT_COUNT] = {L"OK", L"Cancel", L"Yes", L"No", L"Abort", L"Retry", L"Ignore"};

// These colours bypass the table, so setColor does not change the parts painted with them.
const u32 OliveDark = 0xFF5D5D3D;
const u32 OliveLight = 0xFF94946A;
const u32 FrameLight = 0xFFB9B989;
const u32 MenuEdge = 0x6508246B;
const u32 MenuFace = 0xFFD2D2D2;
// Only the top-left square of the body texture is tiled.
const s32 TileSize = 100;

} // namespace

CGUIKestruneSkin::CGUIKestruneSkin(EGUI_SKIN_TYPE, video::IVideoDriver* driver) : m_pDriver(driver)
{
    setTag(L"KestruneSkin");
    m_table.fill(SkinColors, SkinSizes, SkinTexts);
    if (m_pDriver) {
        // The driver's cache owns the texture, so the skin grabs it to match the drop in the
        // destructor. If loading fails the pointer stays null and windows are drawn without a
        // body, but still with frame and title bar.
        m_pBodyTexture = m_pDriver->getTexture(core::string<char>("Graphics/texture1.bmp"));
        if (m_pBodyTexture)
            m_pBodyTexture->grab();
    }
}

CGUIKestruneSkin::~CGUIKestruneSkin()
{
    if (m_pFont)
        m_pFont->drop();
    if (m_pBodyTexture)
        m_pBodyTexture->drop();
}

video::SColor CGUIKestruneSkin::getColor(EGUI_DEFAULT_COLOR color) const
{
    return m_table.getColor(color);
}

void CGUIKestruneSkin::setColor(EGUI_DEFAULT_COLOR which, video::SColor newColor)
{
    m_table.setColor(which, newColor);
}

s32 CGUIKestruneSkin::getSize(EGUI_DEFAULT_SIZE size) const
{
    return m_table.getSize(size);
}

// EGDS_WINDOW_BUTTON_WIDTH also sets the title bar's height at each draw, while a window places
// its close button once, when it is made. Change that size before windows exist, or bar and button
// no longer match.
void CGUIKestruneSkin::setSize(EGUI_DEFAULT_SIZE which, s32 size)
{
    m_table.setSize(which, size);
}

const wchar_t* CGUIKestruneSkin::getDefaultText(EGUI_DEFAULT_TEXT text) const
{
    return m_table.getText(text);
}

void CGUIKestruneSkin::setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText)
{
    m_table.setText(which, newText);
}

void CGUIKestruneSkin::setFont(IGUIFont* font)
{
    // The destructor drops m_pFont once, so the skin must hold exactly one reference on the
    // current font after this call.
    replaceReference(m_pFont, font);
}

// Needs a driver: the painters that call this return early when m_pDriver is null, and a new
// caller must do the same.
void CGUIKestruneSkin::fill(const core::rect<s32>& r, video::SColor color, const core::rect<s32>* clip)
{
    m_pDriver->draw2DRectangle(color, r, clip);
}

// Each layer leaves a one-pixel strip of the one before it. For a pane from (0,0) to (80,30)
// without shift, outer stays visible in column 79 and row 29, inner in column 0 and row 0, and the
// shadow in column 78 and row 28. With shift 1 the gradient covers (2,2) to (79,29), so the shadow
// shows at the left and top instead.
void CGUIKestruneSkin::drawButtonPane(const core::rect<s32>& r, EGUI_DEFAULT_COLOR outer, EGUI_DEFAULT_COLOR inner,
                                      s32 shift, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    fill(r, m_table.colors[outer], clip);
    fill(core::rect<s32>(x1, y1, x2 - 1, y2 - 1), m_table.colors[inner], clip);
    fill(core::rect<s32>(x1 + 1, y1 + 1, x2 - 1, y2 - 1), m_table.colors[EGDC_3D_SHADOW], clip);
    // The two olive tones are opaque, so the translucent layers do not show through the middle;
    // the dark tone is at the top, the light one at the bottom.
    m_pDriver->draw2DRectangle(core::rect<s32>(x1 + 1 + shift, y1 + 1 + shift, x2 - 2 + shift, y2 - 2 + shift),
                               OliveDark, OliveDark, OliveLight, OliveLight, clip);
}

void CGUIKestruneSkin::draw3DButtonPaneStandard(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    drawButtonPane(r, EGDC_3D_DARK_SHADOW, EGDC_3D_HIGH_LIGHT, 0, clip);
}

void CGUIKestruneSkin::draw3DButtonPanePressed(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    // Swapping the two edge colours turns the bevel inside out, which together with the shift
    // makes the button look pushed in.
    drawButtonPane(r, EGDC_3D_HIGH_LIGHT, EGDC_3D_DARK_SHADOW, 1, clip);
}

void CGUIKestruneSkin::draw3DSunkenPane(IGUIElement*, video::SColor bgcolor, bool flat, bool fillBackGround,
                                        const core::rect<s32>& r, const core::rect<s32>* clip)
{
    CGUISkin::drawSunkenPane(m_pDriver, m_table, bgcolor, flat, fillBackGround, r, clip);
}

// Mixes the colour with opaque black at one part to four, 204 being 0.8 * 255. The alpha therefore
// runs from 204 to 255 and cannot overflow a byte. The windows' 0x80000000 gives 128 * 0.2 + 204 =
// 229.6, cut to 229, with black channels.
video::SColor CGUIKestruneSkin::darkTitleColor(video::SColor c)
{
    const f32 k = 0.2f;
    const u32 a = static_cast<u32>(static_cast<f32>(c.getAlpha()) * k + 204.0f);
    const u32 r = static_cast<u32>(static_cast<f32>(c.getRed()) * k);
    const u32 g = static_cast<u32>(static_cast<f32>(c.getGreen()) * k);
    const u32 b = static_cast<u32>(static_cast<f32>(c.getBlue()) * k);
    return video::SColor(a, r, g, b);
}

// Tiles are cut at the right and bottom, not stretched. A body of 250 x 120 takes six images:
// widths 100, 100 and 50 in a row of height 100 and again in one of height 20.
void CGUIKestruneSkin::texturize(const core::rect<s32>& r, u8 alpha, const core::rect<s32>* clip)
{
    if (!m_pBodyTexture)
        return;
    const s32 width = r.getWidth(), height = r.getHeight();
    if (width <= 0 || height <= 0)
        return;
    // White leaves the texture's own colours as they are, so just the opacity changes: alpha 128
    // gives 0x80FFFFFF.
    const video::SColor colour(alpha == 255 ? 0xFFFFFFFFu : (static_cast<u32>(alpha) << 24 | 0xFFFFFFu));
    for (s32 top = 0; top < height; top += TileSize) {
        const s32 h = height - top < TileSize ? height - top : TileSize;
        for (s32 left = 0; left < width; left += TileSize) {
            const s32 w = width - left < TileSize ? width - left : TileSize;
            m_pDriver->draw2DImage(m_pBodyTexture, core::vector2d<s32>(r.upperLeft.x + left, r.upperLeft.y + top),
                                   core::rect<s32>(0, 0, w, h), clip, colour, true);
        }
    }
}

void CGUIKestruneSkin::drawFrame(const core::rect<s32>& r)
{
    const s32 x = r.upperLeft.x, y = r.upperLeft.y, w = r.getWidth(), h = r.getHeight();
    m_pDriver->draw2DRectangleOutlineFast(core::rect<s32>(x + 1, y + 1, x + w, y + h), video::SColor(OliveDark));
    // Drawn second and one pixel up and left of the dark outline, so the light tone wins where the
    // two cross.
    m_pDriver->draw2DRectangleOutlineFast(core::rect<s32>(x, y, x + w - 1, y + h - 1), video::SColor(FrameLight));
}

// Returns the title rectangle even when drawTitleBar is false, and the whole of r when there is no
// driver. The order matters: the texture covers all of r and would hide a frame or title bar drawn
// earlier.
core::rect<s32> CGUIKestruneSkin::drawWindow(const core::rect<s32>& r, u8 alpha, bool drawTitleBar,
                                             video::SColor titleBarColor, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return r;
    texturize(r, alpha, clip);
    drawFrame(r);
    // The inset of 2 keeps both frame lines visible. With a button width of 15, a window from
    // (100,50) to (400,250) gets the title (102,52) to (398,69).
    const core::rect<s32> title(r.upperLeft.x + 2, r.upperLeft.y + 2, r.lowerRight.x - 2,
                                r.upperLeft.y + m_table.sizes[EGDS_WINDOW_BUTTON_WIDTH] + 4);
    if (drawTitleBar) {
        const video::SColor dark = darkTitleColor(titleBarColor);
        // The corners go upper left, upper right, lower left, lower right, so the bar fades from
        // left to right.
        m_pDriver->draw2DRectangle(title, titleBarColor, dark, titleBarColor, dark, clip);
    }
    return title;
}

core::rect<s32> CGUIKestruneSkin::draw3DWindowBackground(IGUIElement*, bool drawTitleBar, video::SColor titleBarColor,
                                                         const core::rect<s32>& r, const core::rect<s32>* clip)
{
    return drawWindow(r, 255, drawTitleBar, titleBarColor, clip);
}

void CGUIKestruneSkin::draw3DWindowBackgroundAlpha(const core::rect<s32>& r, u8 alpha, bool drawTitleBar,
                                                   video::SColor titleBarColor)
{
    // Alpha reaches the texture alone; frame and title bar keep the opacity of their own colours.
    drawWindow(r, alpha, drawTitleBar, titleBarColor, nullptr);
}

// The face is inset by one pixel at the left and top and by two at the right and bottom, where a
// shadow line lies inside the dark one. The right and bottom edges come after the top and left
// ones and so lie on top in the corners they share.
void CGUIKestruneSkin::draw3DMenuPane(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    fill(core::rect<s32>(x1, y1, x2, y1 + 1), video::SColor(MenuEdge), clip);
    fill(core::rect<s32>(x1, y1, x1 + 1, y2), video::SColor(MenuEdge), clip);
    fill(core::rect<s32>(x2 - 1, y1, x2, y2), m_table.colors[EGDC_3D_DARK_SHADOW], clip);
    fill(core::rect<s32>(x2 - 2, y1 + 1, x2 - 1, y2 - 1), m_table.colors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(x1, y2 - 1, x2, y2), m_table.colors[EGDC_3D_DARK_SHADOW], clip);
    fill(core::rect<s32>(x1 + 1, y2 - 2, x2 - 1, y2 - 1), m_table.colors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(x1 + 1, y1 + 1, x2 - 2, y2 - 2), video::SColor(MenuFace), clip);
}

void CGUIKestruneSkin::draw3DToolBar(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    fill(core::rect<s32>(x1, y2 - 1, x2, y2), m_table.colors[EGDC_3D_SHADOW], clip);
    const core::rect<s32> body(x1, y1, x2, y2 - 1);
    // While m_gradient is false, its initial value, the flat fill below is used.
    if (m_gradient)
        m_pDriver->draw2DRectangle(body, m_table.colors[EGDC_3D_FACE], m_table.colors[EGDC_3D_FACE],
                                   m_table.colors[EGDC_3D_SHADOW], m_table.colors[EGDC_3D_SHADOW], clip);
    else
        fill(body, m_table.colors[EGDC_3D_FACE], clip);
}

// The active flag is ignored, so both states look the same. The edges start one or two pixels in
// from the upper corners, which rounds them, and there is no bottom line, so the button runs into
// the tab body.
void CGUIKestruneSkin::draw3DTabButton(IGUIElement*, bool, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    fill(core::rect<s32>(x1 + 1, y1, x2 - 2, y1 + 1), m_table.colors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(x1, y1 + 1, x1 + 1, y2), m_table.colors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(x1 + 1, y1 + 1, x2 - 2, y2), m_table.colors[EGDC_3D_FACE], clip);
    fill(core::rect<s32>(x2 - 2, y1 + 1, x2 - 1, y2), m_table.colors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(x2 - 1, y1 + 2, x2, y2), m_table.colors[EGDC_3D_DARK_SHADOW], clip);
}

void CGUIKestruneSkin::draw3DTabBody(IGUIElement*, bool border, bool background, const core::rect<s32>& r,
                                     const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    // Leaves room for the row of tab buttons: with a button height of 30 the body starts 32 pixels
    // below the top of r. No line is drawn along that upper edge.
    const s32 t = r.upperLeft.y + m_table.sizes[EGDS_BUTTON_HEIGHT] + 2;
    if (border) {
        fill(core::rect<s32>(x1, t, x1 + 1, y2), m_table.colors[EGDC_3D_HIGH_LIGHT], clip);
        fill(core::rect<s32>(x2 - 1, t, x2, y2), m_table.colors[EGDC_3D_SHADOW], clip);
        fill(core::rect<s32>(x1, y2 - 1, x2, y2), m_table.colors[EGDC_3D_SHADOW], clip);
    }
    if (background) {
        const core::rect<s32> area(x1 + 1, t, x2 - 1, y2 - 1);
        if (m_gradient)
            m_pDriver->draw2DRectangle(area, m_table.colors[EGDC_3D_FACE], m_table.colors[EGDC_3D_FACE],
                                       m_table.colors[EGDC_3D_SHADOW], m_table.colors[EGDC_3D_SHADOW], clip);
        else
            fill(area, m_table.colors[EGDC_3D_FACE], clip);
    }
}

} // namespace gui
} // namespace eng
