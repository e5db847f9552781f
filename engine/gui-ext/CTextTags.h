#pragma once

// The tag handlers that can be plugged into the rich-text element (CGUIExtendedText::addTextTag):
// "col" (named colours), "img" (named pictures, inline or anchored), "font" (named fonts),
// "align", "hline" and a tab tag of a chosen name. Each is created with a count of 1; the element
// takes its own reference, so the creator drops its one after adding. Handlers never report
// anything: unknown names, missing or bad arguments fall back as each one describes.

#include "engine/gui-ext/IExtendedText.h"
#include "engine/map.h"

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

// "#col#" restores the default colour; "#col:name#" sets a colour from the table.
class CColorTextTag : public ITextTag {
public:
    // An existing name keeps its colour.
    void addColor(const wchar_t* name, video::SColor color);
    // red, green, blue, yellow, orange, white, black, gray; names already present stay.
    void addDefaultColors();
    bool match(const core::string<wchar_t>& name) override;
    void create(IExtendedText* text, const core::string<wchar_t>& name,
                const core::array<core::string<wchar_t>>& arguments) override;

private:
    core::map<core::string<wchar_t>, video::SColor> m_colors;
};

// "#img:name#" inline, "#img:name:left#" / "#img:name:right#" anchored at that edge.
class CImageTextTag : public ITextTag {
public:
    struct SImage {
        video::ITexture* texture; // borrowed
        core::dimension2d<s32> size;
    };
    // An existing name keeps its picture.
    void addImage(const wchar_t* name, video::ITexture* texture, const core::dimension2d<s32>& size);
    bool match(const core::string<wchar_t>& name) override;
    void create(IExtendedText* text, const core::string<wchar_t>& name,
                const core::array<core::string<wchar_t>>& arguments) override;

private:
    core::map<core::string<wchar_t>, SImage> m_images;
};

// "#font#" restores the default font; "#font:name#" sets a font (borrowed) from the table.
class CFontTextTag : public ITextTag {
public:
    void addFont(const wchar_t* name, IGUIFont* font);
    bool match(const core::string<wchar_t>& name) override;
    void create(IExtendedText* text, const core::string<wchar_t>& name,
                const core::array<core::string<wchar_t>>& arguments) override;

private:
    core::map<core::string<wchar_t>, IGUIFont*> m_fonts;
};

// "#align:center#" (or "c"), "#align:right#" (or "r"); anything else aligns left.
class CAlignTextTag : public ITextTag {
public:
    bool match(const core::string<wchar_t>& name) override;
    void create(IExtendedText* text, const core::string<wchar_t>& name,
                const core::array<core::string<wchar_t>>& arguments) override;
};

// "#hline#" or "#hline:thickness#": a bar across the line in the current colour.
class CHLineTextTag : public ITextTag {
public:
    bool match(const core::string<wchar_t>& name) override;
    void create(IExtendedText* text, const core::string<wchar_t>& name,
                const core::array<core::string<wchar_t>>& arguments) override;
};

// "#name#" or "#name:width#": advances to the next multiple of the tab width on the line.
class CTabTextTag : public ITextTag {
public:
    // A default width of 0 or less becomes 1.
    CTabTextTag(const wchar_t* name, s32 defaultWidth);
    bool match(const core::string<wchar_t>& name) override;
    void create(IExtendedText* text, const core::string<wchar_t>& name,
                const core::array<core::string<wchar_t>>& arguments) override;

private:
    core::string<wchar_t> m_name;
    s32 m_defaultWidth;
};

} // namespace gui
} // namespace eng
