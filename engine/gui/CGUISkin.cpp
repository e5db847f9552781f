/*
 * Draws the panes of the standard look as stacks of driver rectangles, coloured from one table
 * that the constructor fills by skin type. The setters change that table and the drawing methods
 * read it afresh, so a new colour or size shows from the next draw. Pane methods check for a
 * driver, then paint back to front, so the order of the calls decides which colour a shared corner
 * keeps. Right and bottom coordinates are exclusive: x2 - 1 is the last pixel column. The type
 * also selects gradients or plain fills.
 */
#include "engine/gui/CGUISkin.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIFont.h"

#include <cstring>

namespace eng {
namespace gui {

namespace {

using video::SColor;

// Entries are matched to the enumerators by position, so a new colour, size or text has to go in
// at its enumerator's place in each table. A missing last entry would compile and silently become
// zero, or a null pointer among the texts.
constexpr u32 ClassicColors[EGDC_COUNT] = {
    0x65323232, 0x65828282, 0x65D2D2D2, 0x65FFFFFF, 0x65D2D2D2, 0x65100E73, 0xF0FFFFFF, 0x65646464, 0xF00A0A0A,
    0xF0828282, 0x6508246B, 0xF0FFFFFF, 0x65A5A5A5, 0x65D2D2D2, 0x65FFFFE6, 0x65E6E6E6, 0x65FFFFFF,
};
constexpr u32 OtherColors[EGDC_COUNT] = {
    0x80303030, 0x7023252C, 0xC0C9CCD4, 0x50C7CCDC, 0x802E313A, 0x80404040, 0xF0D0D0D0, 0xC0646464, 0xD0161616,
    0x3C141414, 0x8CB0B0B0, 0xD0646464, 0xF0A5A5A5, 0xF0D2D2D2, 0xF0FFFFE6, 0xF0E0E0E0, 0xF0F0F0F0,
};
constexpr s32 ClassicSizes[EGDS_COUNT] = {14, 30, 15, 18, 500, 200, 80, 30, 2, 0};
constexpr s32 OtherSizes[EGDS_COUNT] = {14, 28, 15, 18, 500, 200, 80, 30, 3, 2};
const wchar_t* const DefaultTexts[EGDT_COUNT] = {L"OK", L"Cancel", L"Yes", L"No", L"Abort", L"Retry", L"Ignore"};

// The single-precision constants of the colour formulas, from their exact bit patterns.
double FloatFromBits(u32 bits)
{
    // Copying the bytes is the defined way to read the bits as a float; a pointer cast would break
    // the aliasing rules.
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return static_cast<double>(f);
}

u32 Channel(double value)
{
    // Both limits are tested before the cast, because converting a double outside the range of u32
    // is undefined. The cast drops the fraction, so 115.9 gives 115.
    if (value <= 0.0)
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<u32>(value);
}

// Applies scale × channel + add to every channel.
SColor Affine(SColor c, double scale, double add)
{
    // Alpha goes through the same formula as the colours, so a lightened colour also becomes more
    // opaque: in light10 an alpha of 101 gives 90.9 + 25.5, hence 116.
    return SColor(Channel(c.getAlpha() * scale + add), Channel(c.getRed() * scale + add),
                  Channel(c.getGreen() * scale + add), Channel(c.getBlue() * scale + add));
}

} // namespace

SColor CGUISkin::mix(SColor a, SColor b)
{
    // The weights are the floats nearest to 0.6 and 0.4. Channels of 100 and 200 give 60 + 80 =
    // 140, and two channels of 255 stay at 255.
    const double fa = FloatFromBits(0x3F19999A);
    const double fb = FloatFromBits(0x3ECCCCCD);
    return SColor(Channel(a.getAlpha() * fa + b.getAlpha() * fb), Channel(a.getRed() * fa + b.getRed() * fb),
                  Channel(a.getGreen() * fa + b.getGreen() * fb), Channel(a.getBlue() * fa + b.getBlue() * fb));
}

SColor CGUISkin::light10(SColor c)
{
    // The exact bits matter once the result is truncated. A channel of 0 becomes 25, and 255
    // becomes 254, because the sum lands just below 255.
    return Affine(c, FloatFromBits(0x3F666666), FloatFromBits(0x41CC0003));
}

SColor CGUISkin::light20(SColor c)
{
    // The addend lies just under 51, so a channel of 0 becomes 50 and not 51; 255 becomes 254.
    return Affine(c, FloatFromBits(0x3F4CCCCD), FloatFromBits(0x424BFFFF));
}

SColor CGUISkin::dark80(SColor c)
{
    const double f = FloatFromBits(0x3E4CCCCD);
    // Only alpha gets the 204, which is 80 % of 255. Opaque white therefore becomes an opaque grey
    // of 51, and an alpha of 101 rises to 224.
    return SColor(Channel(c.getAlpha() * f + 204.0), Channel(c.getRed() * f), Channel(c.getGreen() * f),
                  Channel(c.getBlue() * f));
}

CGUISkin::CGUISkin(EGUI_SKIN_TYPE type, video::IVideoDriver* driver)
    : m_pDriver(driver), m_useGradient(type == EGST_WINDOWS_METALLIC || type == EGST_BURNING_SKIN), m_type(type)
{
    setDebugName("CGUISkin");
    // The metallic type shares the classic tables and differs from it in its gradients. A type
    // that is neither classic nor metallic takes the other tables, and of those only the burning
    // skin uses gradients.
    const bool classic = type == EGST_WINDOWS_CLASSIC || type == EGST_WINDOWS_METALLIC;
    if (classic)
        m_table.fill(ClassicColors, ClassicSizes, DefaultTexts);
    else
        m_table.fill(OtherColors, OtherSizes, DefaultTexts);
}

CGUISkin::~CGUISkin()
{
    if (m_pFont)
        m_pFont->drop();
}

SColor CGUISkin::getColor(EGUI_DEFAULT_COLOR color) const
{
    return m_table.getColor(color);
}

void CGUISkin::setColor(EGUI_DEFAULT_COLOR which, SColor newColor)
{
    m_table.setColor(which, newColor);
}

s32 CGUISkin::getSize(EGUI_DEFAULT_SIZE size) const
{
    return m_table.getSize(size);
}

void CGUISkin::setSize(EGUI_DEFAULT_SIZE which, s32 size)
{
    m_table.setSize(which, size);
}

const wchar_t* CGUISkin::getDefaultText(EGUI_DEFAULT_TEXT text) const
{
    return m_table.getText(text);
}

void CGUISkin::setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText)
{
    m_table.setText(which, newText);
}

// The pointer comes without a reference for the caller. The skin's own reference ends when the
// font is replaced or the skin is destroyed.
IGUIFont* CGUISkin::getFont() const
{
    return m_pFont;
}

void CGUISkin::setFont(IGUIFont* font)
{
    replaceReference(m_pFont, font);
}

// Neither this method nor gradient tests the driver, so a caller must have returned already when
// there is none.
void CGUISkin::fill(SColor color, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    m_pDriver->draw2DRectangle(color, r, clip);
}

// Corner colours go upper left, upper right, lower left, lower right. Equal pairs (a, a, b, b) run
// from top to bottom, and (a, b, a, b) from left to right.
void CGUISkin::gradient(const core::rect<s32>& r, SColor ul, SColor ur, SColor ll, SColor lr,
                        const core::rect<s32>* clip)
{
    m_pDriver->draw2DRectangle(r, ul, ur, ll, lr, clip);
}

// The face of raised and pressed buttons.
void CGUISkin::drawFace(const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (m_useGradient) {
        // The lower edge is 60 % dark shadow and 40 % face, so the face darkens downwards.
        const SColor bottom = mix(m_table.colors[EGDC_3D_DARK_SHADOW], m_table.colors[EGDC_3D_FACE]);
        gradient(r, m_table.colors[EGDC_3D_FACE], m_table.colors[EGDC_3D_FACE], bottom, bottom, clip);
    } else {
        fill(m_table.colors[EGDC_3D_FACE], r, clip);
    }
}

void CGUISkin::draw3DButtonPaneStandard(IGUIElement* element, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    if (m_type == EGST_BURNING_SKIN) {
        // The burning skin has no raised button of its own: it draws a sunken pane one pixel
        // larger on each side, filled with the lightened window colour.
        draw3DSunkenPane(element, light10(m_table.colors[EGDC_WINDOW]), false, true,
                         core::rect<s32>(x1 - 1, y1 - 1, x2 + 1, y2 + 1), nullptr);
        return;
    }
    // Each fill leaves a one-pixel edge of an earlier one showing: dark shadow outermost at the
    // right and bottom, high light at the top and left, then shadow inside the right and bottom.
    // For a button of 80 by 30 at the origin the face covers 1,1 to 78,28.
    fill(m_table.colors[EGDC_3D_DARK_SHADOW], r, clip);
    fill(m_table.colors[EGDC_3D_HIGH_LIGHT], core::rect<s32>(x1, y1, x2 - 1, y2 - 1), clip);
    fill(m_table.colors[EGDC_3D_SHADOW], core::rect<s32>(x1 + 1, y1 + 1, x2 - 1, y2 - 1), clip);
    drawFace(core::rect<s32>(x1 + 1, y1 + 1, x2 - 2, y2 - 2), clip);
}

void CGUISkin::draw3DButtonPanePressed(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    // High light and dark shadow swap sides compared with the raised button, and the face moves
    // one pixel right and down at the same size: 2,2 to 79,29 for a button of 80 by 30 at the
    // origin.
    fill(m_table.colors[EGDC_3D_HIGH_LIGHT], r, clip);
    fill(m_table.colors[EGDC_3D_DARK_SHADOW], core::rect<s32>(x1, y1, x2 - 1, y2 - 1), clip);
    fill(m_table.colors[EGDC_3D_SHADOW], core::rect<s32>(x1 + 1, y1 + 1, x2 - 1, y2 - 1), clip);
    drawFace(core::rect<s32>(x1 + 2, y1 + 2, x2 - 1, y2 - 1), clip);
}

void CGUISkin::draw3DSunkenPane(IGUIElement*, SColor bgcolor, bool flat, bool fillBackGround,
                                const core::rect<s32>& r, const core::rect<s32>* clip)
{
    drawSunkenPane(m_pDriver, m_table, bgcolor, flat, fillBackGround, r, clip);
}

void CGUISkin::drawSunkenPane(video::IVideoDriver* driver, const SGUISkinTable& table, SColor bgcolor, bool flat,
                              bool fillBackGround, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!driver)
        return;
    const auto paint = [&](SColor color, const core::rect<s32>& part) { driver->draw2DRectangle(color, part, clip); };
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    if (flat) {
        if (fillBackGround)
            paint(bgcolor, r);
        // The right and bottom lines come last, so the upper right and lower left corners end up
        // in high light.
        paint(table.colors[EGDC_3D_SHADOW], core::rect<s32>(x1, y1, x2, y1 + 1));
        paint(table.colors[EGDC_3D_SHADOW], core::rect<s32>(x1, y1, x1 + 1, y2));
        paint(table.colors[EGDC_3D_HIGH_LIGHT], core::rect<s32>(x2 - 1, y1, x2, y2));
        paint(table.colors[EGDC_3D_HIGH_LIGHT], core::rect<s32>(x1, y2 - 1, x2, y2));
        return;
    }
    // In this branch fillBackGround decides only whether the last column and bottom row are
    // painted; the later fills stop short of them. The inside gets bgcolor either way.
    if (fillBackGround)
        paint(table.colors[EGDC_3D_HIGH_LIGHT], r);
    paint(table.colors[EGDC_3D_SHADOW], core::rect<s32>(x1, y1, x2 - 1, y2 - 1));
    paint(table.colors[EGDC_3D_LIGHT], core::rect<s32>(x1 + 1, y1 + 1, x2 - 1, y2 - 1));
    paint(table.colors[EGDC_3D_DARK_SHADOW], core::rect<s32>(x1 + 1, y1 + 1, x2 - 2, y2 - 2));
    paint(bgcolor, core::rect<s32>(x1 + 2, y1 + 2, x2 - 2, y2 - 2));
}

// The outer frame shared by window bodies and menu panes.
void CGUISkin::drawWindowFrame(const core::rect<s32>& r, const core::rect<s32>* clip)
{
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    // Only the edges are painted, one pixel wide at the top and left and two at the right and
    // bottom. Callers fill the space left over, x1 + 1, y1 + 1 to x2 - 2, y2 - 2, and must keep to
    // those insets.
    fill(m_table.colors[EGDC_3D_HIGH_LIGHT], core::rect<s32>(x1, y1, x2, y1 + 1), clip);
    fill(m_table.colors[EGDC_3D_HIGH_LIGHT], core::rect<s32>(x1, y1, x1 + 1, y2), clip);
    fill(m_table.colors[EGDC_3D_DARK_SHADOW], core::rect<s32>(x2 - 1, y1, x2, y2), clip);
    fill(m_table.colors[EGDC_3D_SHADOW], core::rect<s32>(x2 - 2, y1 + 1, x2 - 1, y2 - 1), clip);
    fill(m_table.colors[EGDC_3D_DARK_SHADOW], core::rect<s32>(x1, y2 - 1, x2, y2), clip);
    fill(m_table.colors[EGDC_3D_SHADOW], core::rect<s32>(x1 + 1, y2 - 2, x2 - 1, y2 - 1), clip);
}

core::rect<s32> CGUISkin::draw3DWindowBackground(IGUIElement*, bool drawTitleBar, SColor titleBarColor,
                                                 const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return r;
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    drawWindowFrame(r, clip);

    const core::rect<s32> body(x1 + 1, y1 + 1, x2 - 2, y2 - 2);
    if (!m_useGradient) {
        fill(m_table.colors[EGDC_3D_FACE], body, clip);
    } else if (m_type == EGST_BURNING_SKIN) {
        const SColor top = light10(m_table.colors[EGDC_WINDOW]);
        const SColor bottom = light20(m_table.colors[EGDC_WINDOW]);
        gradient(body, top, top, bottom, bottom, clip);
    } else {
        const SColor face = m_table.colors[EGDC_3D_FACE];
        // Only the lower right corner differs, so the shading runs diagonally towards it.
        gradient(body, face, face, face, m_table.colors[EGDC_3D_SHADOW], clip);
    }

    // With a window button width of 15 the title strip runs from y1 + 2 to y1 + 19, 17 pixels
    // high. It is returned even when no title bar is drawn, so callers can place things by it;
    // without a driver they get r back instead.
    const core::rect<s32> title(x1 + 2, y1 + 2, x2 - 2, y1 + m_table.sizes[EGDS_WINDOW_BUTTON_WIDTH] + 4);
    if (drawTitleBar) {
        if (m_type == EGST_BURNING_SKIN) {
            const SColor light = light20(titleBarColor);
            gradient(title, titleBarColor, titleBarColor, light, light, clip);
        } else {
            const SColor dark = dark80(titleBarColor);
            // This title darkens from left to right, while the burning skin's lightens from top to
            // bottom.
            gradient(title, titleBarColor, dark, titleBarColor, dark, clip);
        }
    }
    return title;
}

void CGUISkin::draw3DMenuPane(IGUIElement* element, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    if (m_type == EGST_BURNING_SKIN) {
        // The pane starts three pixels higher, and the button pane then grows it by one on each
        // side: 0,0 to 100,50 is painted as -1,-4 to 101,51.
        draw3DButtonPaneStandard(element, core::rect<s32>(x1, y1 - 3, x2, y2), clip);
        return;
    }
    drawWindowFrame(r, clip);
    const core::rect<s32> face(x1 + 1, y1 + 1, x2 - 2, y2 - 2);
    if (m_useGradient)
        gradient(face, m_table.colors[EGDC_3D_FACE], m_table.colors[EGDC_3D_FACE], m_table.colors[EGDC_3D_SHADOW],
                 m_table.colors[EGDC_3D_SHADOW], clip);
    else
        fill(m_table.colors[EGDC_3D_FACE], face, clip);
}

void CGUISkin::draw3DToolBar(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    fill(m_table.colors[EGDC_3D_SHADOW], core::rect<s32>(x1, y2 - 1, x2, y2), clip);
    const SColor face = m_table.colors[EGDC_3D_FACE];
    const SColor shadow = m_table.colors[EGDC_3D_SHADOW];
    if (m_useGradient && m_type == EGST_BURNING_SKIN) {
        // Setting the top four alpha bits makes the bar nearly opaque whatever the table holds: an
        // alpha of 0x65 becomes 0xF5. The gradient runs from left to right over the whole of r.
        const SColor c2(face.color | 0xF0000000u);
        const SColor c1(shadow.color | 0xF0000000u);
        gradient(r, c2, c1, c2, c1, clip);
    } else if (m_useGradient) {
        gradient(core::rect<s32>(x1, y1, x2, y2 - 1), face, face, shadow, shadow, clip);
    } else {
        fill(face, core::rect<s32>(x1, y1, x2, y2 - 1), clip);
    }
}

void CGUISkin::draw3DTabButton(IGUIElement*, bool, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, y1 = r.upperLeft.y, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    // The lines stop short of the upper corners, which gives the tab a rounded look. No bottom
    // edge is drawn and the sides run down to y2, so the tab stays open towards what lies below
    // it.
    fill(m_table.colors[EGDC_3D_HIGH_LIGHT], core::rect<s32>(x1 + 1, y1, x2 - 2, y1 + 1), clip);
    fill(m_table.colors[EGDC_3D_HIGH_LIGHT], core::rect<s32>(x1, y1 + 1, x1 + 1, y2), clip);
    fill(m_table.colors[EGDC_3D_FACE], core::rect<s32>(x1 + 1, y1 + 1, x2 - 2, y2), clip);
    fill(m_table.colors[EGDC_3D_SHADOW], core::rect<s32>(x2 - 2, y1 + 1, x2 - 1, y2), clip);
    fill(m_table.colors[EGDC_3D_DARK_SHADOW], core::rect<s32>(x2 - 1, y1 + 2, x2, y2), clip);
}

void CGUISkin::draw3DTabBody(IGUIElement*, bool border, bool background, const core::rect<s32>& r,
                             const core::rect<s32>* clip)
{
    if (!m_pDriver)
        return;
    const s32 x1 = r.upperLeft.x, x2 = r.lowerRight.x, y2 = r.lowerRight.y;
    // The strip above top is left for the tab buttons: with a button height of 30 the body starts
    // 32 pixels down. It has no top line of its own.
    const s32 top = r.upperLeft.y + m_table.sizes[EGDS_BUTTON_HEIGHT] + 2;
    if (border) {
        fill(m_table.colors[EGDC_3D_HIGH_LIGHT], core::rect<s32>(x1, top, x1 + 1, y2), clip);
        fill(m_table.colors[EGDC_3D_SHADOW], core::rect<s32>(x2 - 1, top, x2, y2), clip);
        fill(m_table.colors[EGDC_3D_SHADOW], core::rect<s32>(x1, y2 - 1, x2, y2), clip);
    }
    if (background) {
        // The one-pixel inset applies with or without a border, so turning the border off does not
        // enlarge the background.
        const core::rect<s32> area(x1 + 1, top, x2 - 1, y2 - 1);
        if (m_useGradient)
            gradient(area, m_table.colors[EGDC_3D_FACE], m_table.colors[EGDC_3D_FACE], m_table.colors[EGDC_3D_SHADOW],
                     m_table.colors[EGDC_3D_SHADOW], clip);
        else
            fill(m_table.colors[EGDC_3D_FACE], area, clip);
    }
}

} // namespace gui
} // namespace eng
