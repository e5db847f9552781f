#pragma once

// The pieces that tag handlers insert into the rich-text element besides text runs: a picture
// scaled into a given size, a horizontal bar and empty space. Each is owned by the element it
// was inserted into.

#include "engine/gui-ext/IExtendedText.h"

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

// A picture (borrowed texture, may be null) drawn scaled into its size; the parts outside the
// clip are cut away in proportion, not squeezed.
class CImageTextElement : public ITextElement {
public:
    CImageTextElement(video::ITexture* texture, const core::dimension2d<s32>& size);
    const core::dimension2d<s32>& getDimension() const override { return m_size; }
    void draw(const core::rect<s32>& position, const core::rect<s32>& clip, video::IVideoDriver* driver) override;

private:
    video::ITexture* m_pTexture;
    core::dimension2d<s32> m_size;
};

// A filled bar of the given thickness across the piece, centred vertically.
class CHLineTextElement : public ITextElement {
public:
    CHLineTextElement(const core::dimension2d<s32>& size, video::SColor color, s32 thickness);
    const core::dimension2d<s32>& getDimension() const override { return m_size; }
    void draw(const core::rect<s32>& position, const core::rect<s32>& clip, video::IVideoDriver* driver) override;
    s32 getThickness() const { return m_thickness; }
    video::SColor getColor() const { return m_color; }

private:
    core::dimension2d<s32> m_size;
    video::SColor m_color;
    s32 m_thickness;
};

// Empty space; draws nothing.
class CBlankTextElement : public ITextElement {
public:
    explicit CBlankTextElement(const core::dimension2d<s32>& size) : m_size(size) {}
    const core::dimension2d<s32>& getDimension() const override { return m_size; }
    void draw(const core::rect<s32>&, const core::rect<s32>&, video::IVideoDriver*) override {}

private:
    core::dimension2d<s32> m_size;
};

} // namespace gui
} // namespace eng
