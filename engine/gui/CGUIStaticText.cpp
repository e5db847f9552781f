/*
 * Draws a label, either as one vertically centred line or wrapped into lines from the top. Wrapped
 * lines are kept in m_brokenText: changing the text, the override font or the wrapping breaks them
 * again at once, and draw does so when the font in use is no longer the one they were measured
 * with. An override font goes before the skin's, and the colour comes from the override or the
 * skin.
 */
#include "engine/gui/CGUIStaticText.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

namespace {

// Asked once, at construction, so a later change of skin leaves the label's look as it was.
bool UsesGameSkinLook(IGUIEnvironment* environment, bool plain)
{
    if (plain || !environment || !environment->getSkin())
        return false;
    return core::string<wchar_t>(environment->getSkin()->getTag()) == L"KestruneSkin";
}

} // namespace

CGUIStaticText::CGUIStaticText(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent,
                               s32 id, const core::rect<s32>& rectangle, bool background, bool plain)
    : IGUIStaticText(environment, parent, id, rectangle), m_border(border), m_background(background),
      m_gameSkinLook(UsesGameSkinLook(environment, plain))
{
    setDebugName("CGUIStaticText");
    // No break is needed here, since wrapping starts off and setWordWrap makes the first one.
    m_text = text ? text : L"";
}

CGUIStaticText::~CGUIStaticText()
{
    if (m_pOverrideFont)
        m_pOverrideFont->drop();
}

void CGUIStaticText::setText(const wchar_t* text)
{
    // The base class goes first because breakText reads m_text.
    IGUIElement::setText(text);
    breakText();
}

void CGUIStaticText::setOverrideFont(IGUIFont* font)
{
    replaceReference(m_pOverrideFont, font);
    breakText();
}

void CGUIStaticText::setOverrideColor(video::SColor color)
{
    m_overrideColor = color;
    m_overrideColorEnabled = true;
}

void CGUIStaticText::enableOverrideColor(bool enable)
{
    m_overrideColorEnabled = enable;
}

void CGUIStaticText::setWordWrap(bool enable)
{
    m_wordWrap = enable;
    // When wrapping is turned off this returns at once and the old lines stay, unused by draw and
    // getTextHeight.
    breakText();
}

IGUIFont* CGUIStaticText::getFont() const
{
    if (m_pOverrideFont)
        return m_pOverrideFont;
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    return skin ? skin->getFont() : nullptr;
}

s32 CGUIStaticText::getTextHeight() const
{
    if (!m_pEnvironment || !m_pEnvironment->getSkin())
        return 0;
    IGUIFont* font = getFont();
    if (!font)
        return 0;
    const s32 height = font->getDimension(L"A").height;
    // Three lines of 16 pixels give 48. Without wrapping the height is that of one line, even if
    // the text holds line feeds.
    return m_wordWrap ? height * static_cast<s32>(m_brokenText.size()) : height;
}

// Lines end at the last word that fits in the width minus 6; a line feed ends a line and
// counts as a space; a word is never split.
void CGUIStaticText::breakText()
{
    if (!m_wordWrap || !m_pEnvironment || !m_pEnvironment->getSkin())
        return;
    m_brokenText.clear();
    IGUIFont* font = getFont();
    // Noted even when null, so that draw sees a difference once a font turns up.
    m_pLastBreakFont = font;
    if (!font)
        return;

    // The 6 leaves 3 pixels on either side of bordered text, which draw shifts right by 3. The
    // width is read only here, so lines keep their breaks until the next call.
    const s32 width = m_relativeRect.getWidth() - 6;
    core::string<wchar_t> line;
    core::string<wchar_t> word;
    core::string<wchar_t> gap;
    s32 length = 0;
    const u32 size = m_text.size();

    for (u32 i = 0; i < size; ++i) {
        wchar_t c = m_text[i];
        bool lineBreak = false;
        if (c == L'\n') {
            lineBreak = true;
            c = L' ';
        }
        // The last character passes this test so that the pending word is dealt with; it reaches
        // the line through gap after the loop.
        if (c != L' ' && i + 1 != size) {
            word.append(c);
            continue;
        }
        if (word.size()) {
            const s32 gapLength = font->getDimension(gap.c_str()).width;
            const s32 wordLength = font->getDimension(word.c_str()).width;
            length += gapLength + wordLength;
            // With a label 106 wide, words of 40 and gaps of 5, length goes 40, 85, 130. The third
            // word exceeds 100 and starts a new line at 40, and the gap before it is dropped.
            if (length > width) {
                m_brokenText.pushBack(line);
                line = word;
                length = wordLength;
            } else {
                line.append(gap);
                line.append(word);
            }
            word = L"";
            gap = L"";
        }
        gap.append(c);
        if (lineBreak) {
            line.append(gap);
            line.append(word);
            m_brokenText.pushBack(line);
            line = L"";
            word = L"";
            gap = L"";
            length = 0;
        }
    }
    line.append(gap);
    line.append(word);
    // Runs even for an empty line, so empty text counts as one line and "a\n" as two.
    m_brokenText.pushBack(line);
}

void CGUIStaticText::draw()
{
    if (!m_visible)
        return;
    IGUISkin* skin = m_pEnvironment->getSkin();
    if (!skin)
        return;
    video::IVideoDriver* driver = m_pEnvironment->getVideoDriver();

    core::rect<s32> frame = m_absoluteRect;
    if (m_background && driver)
        driver->draw2DRectangle(skin->getColor(EGDC_3D_FACE), frame, &m_absoluteClippingRect);
    if (m_border) {
        // Flat and without fill, so a background painted above stays visible.
        skin->draw3DSunkenPane(this, video::SColor(0), true, false, frame, &m_absoluteClippingRect);
        frame.upperLeft.x += 3;
    }

    IGUIFont* font = getFont();
    if (m_text.size() && font) {
        video::SColor color;
        // The game look uses the override colour even while it is disabled, and ignores the
        // disabled state of the label.
        if (m_gameSkinLook || m_overrideColorEnabled)
            color = m_overrideColor;
        else
            color = skin->getColor(m_enabled ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT);
        const video::SColor shadow(0xFF000000);
        const core::vector2d<s32> shadowOffset(1, 1);

        if (m_wordWrap) {
            // Catches a font changed through the skin, which calls no method of this label.
            if (font != m_pLastBreakFont)
                breakText();
            const s32 lineHeight = font->getDimension(L"A").height;
            core::rect<s32> r = frame;
            for (u32 i = 0; i < m_brokenText.size(); ++i) {
                if (m_gameSkinLook)
                    font->draw(m_brokenText[i].c_str(), r + shadowOffset, shadow, false, false,
                               &m_absoluteClippingRect);
                font->draw(m_brokenText[i].c_str(), r, color, false, false, &m_absoluteClippingRect);
                r += core::vector2d<s32>(0, lineHeight);
            }
        } else {
            // The shadow goes first so that the text covers it.
            if (m_gameSkinLook)
                font->draw(m_text.c_str(), frame + shadowOffset, shadow, false, true, &m_absoluteClippingRect);
            font->draw(m_text.c_str(), frame, color, false, true, &m_absoluteClippingRect);
        }
    }
    // Children come last, on top of the text.
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
