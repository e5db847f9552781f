/*
 * Applies the tags of rich text: a handler's match() claims a tag by name, and its create() then
 * acts on the text element. Colour, font and alignment tags change the current state for what
 * follows; picture, bar and tab tags insert a piece or a line break. create() ignores the tag name
 * it is given, so it relies on match() having accepted it first.
 */
#include "engine/gui-ext/CTextTags.h"

#include "QVLib/qvstring.h"
#include "engine/gui-ext/CTextElements.h"

#include <algorithm>

namespace eng {
namespace gui {

namespace {

// The argument read as a number, its low 32 bits taken as signed.
s32 NumberArgument(const core::string<wchar_t>& argument)
{
    // 4294967295 comes out as -1, so callers must bound the result themselves.
    return static_cast<s32>(static_cast<u32>(qv::ival64(argument.c_str())));
}

} // namespace

void CColorTextTag::addColor(const wchar_t* name, video::SColor color)
{
    m_colors.insert(core::string<wchar_t>(name ? name : L""), color);
}

void CColorTextTag::addDefaultColors()
{
    addColor(L"red", video::SColor(0xFFFF0000u));
    addColor(L"green", video::SColor(0xFF00FF00u));
    addColor(L"blue", video::SColor(0xFF0000FFu));
    addColor(L"yellow", video::SColor(0xFFFFFF00u));
    addColor(L"orange", video::SColor(0xFFFF8000u));
    addColor(L"white", video::SColor(0xFFFFFFFFu));
    addColor(L"black", video::SColor(0xFF000000u));
    addColor(L"gray", video::SColor(0xFF808080u));
}

bool CColorTextTag::match(const core::string<wchar_t>& name)
{
    return name == L"col";
}

// No argument goes back to the default colour; a name that is not in the table leaves the current
// one.
void CColorTextTag::create(IExtendedText* text, const core::string<wchar_t>&,
                           const core::array<core::string<wchar_t>>& arguments)
{
    if (arguments.empty()) {
        text->setCurrentColor(text->getDefaultColor());
        return;
    }
    if (auto* node = m_colors.find(arguments[0]))
        text->setCurrentColor(node->value);
}

void CImageTextTag::addImage(const wchar_t* name, video::ITexture* texture, const core::dimension2d<s32>& size)
{
    m_images.insert(core::string<wchar_t>(name ? name : L""), SImage{texture, size});
}

bool CImageTextTag::match(const core::string<wchar_t>& name)
{
    return name == L"img";
}

void CImageTextTag::create(IExtendedText* text, const core::string<wchar_t>&,
                           const core::array<core::string<wchar_t>>& arguments)
{
    if (arguments.empty())
        return;
    auto* node = m_images.find(arguments[0]);
    if (!node)
        return;
    // Made only once the name is found, so the returns above leave nothing to free. Exactly one
    // insertion below takes it over; a second argument other than left or right is treated like
    // none.
    CImageTextElement* piece = new CImageTextElement(node->value.texture, node->value.size);
    if (arguments.size() > 1 && arguments[1] == L"left")
        text->insertAnchoredTextElement(piece, true);
    else if (arguments.size() > 1 && arguments[1] == L"right")
        text->insertAnchoredTextElement(piece, false);
    else
        text->insertTextElement(piece);
}

void CFontTextTag::addFont(const wchar_t* name, IGUIFont* font)
{
    m_fonts.insert(core::string<wchar_t>(name ? name : L""), font);
}

bool CFontTextTag::match(const core::string<wchar_t>& name)
{
    return name == L"font";
}

void CFontTextTag::create(IExtendedText* text, const core::string<wchar_t>&,
                          const core::array<core::string<wchar_t>>& arguments)
{
    if (arguments.empty()) {
        text->setCurrentFont(text->getDefaultFont());
        return;
    }
    if (auto* node = m_fonts.find(arguments[0]))
        text->setCurrentFont(node->value);
}

bool CAlignTextTag::match(const core::string<wchar_t>& name)
{
    return name == L"align";
}

// Unlike an unknown colour or font, an unknown alignment is not ignored: it sets left, as does a
// missing argument.
void CAlignTextTag::create(IExtendedText* text, const core::string<wchar_t>&,
                           const core::array<core::string<wchar_t>>& arguments)
{
    E_TEXT_ALIGN alignment = ETA_LEFT;
    if (!arguments.empty()) {
        if (arguments[0] == L"center" || arguments[0] == L"c")
            alignment = ETA_CENTER;
        else if (arguments[0] == L"right" || arguments[0] == L"r")
            alignment = ETA_RIGHT;
    }
    text->setAlignment(alignment);
}

bool CHLineTextTag::match(const core::string<wchar_t>& name)
{
    return name == L"hline";
}

void CHLineTextTag::create(IExtendedText* text, const core::string<wchar_t>&,
                           const core::array<core::string<wchar_t>>& arguments)
{
    s32 thickness = 1;
    if (!arguments.empty())
        thickness = std::max(1, NumberArgument(arguments[0]));
    // The bar spans the whole line, not just the space left. With a line height of 16, a thickness
    // of 3 gives a piece 16 high and a thickness of 20 one 20 high.
    const core::dimension2d<s32> size(text->getTotalLineSpace(), std::max(text->getLineHeight(), thickness));
    text->insertTextElement(new CHLineTextElement(size, text->getCurrentColor(), thickness));
}

// A default width below 1 becomes 1, because create() takes a remainder by it.
CTabTextTag::CTabTextTag(const wchar_t* name, s32 defaultWidth)
    : m_name(name ? name : L""), m_defaultWidth(defaultWidth > 0 ? defaultWidth : 1)
{
}

bool CTabTextTag::match(const core::string<wchar_t>& name)
{
    return name == m_name;
}

void CTabTextTag::create(IExtendedText* text, const core::string<wchar_t>&,
                         const core::array<core::string<wchar_t>>& arguments)
{
    s32 width = m_defaultWidth;
    if (!arguments.empty()) {
        const s32 asked = NumberArgument(arguments[0]);
        if (asked >= 1)
            width = asked;
    }
    // A tab that does not fit, or would exactly fill the line, breaks it instead.
    if (width >= text->getLineSpaceRemaining()) {
        text->insertLineBreak();
        return;
    }
    // With 300 in total and 180 left, used is 120; a width of 50 gives a blank of 50 - 20 = 30,
    // ending at 150. With used at 100 the blank is a full 50.
    const s32 used = text->getTotalLineSpace() - text->getLineSpaceRemaining();
    // used is never negative here: the remaining space exceeds width >= 1.
    text->insertTextElement(new CBlankTextElement(core::dimension2d<s32>(width - used % width, 1)));
}

} // namespace gui
} // namespace eng
