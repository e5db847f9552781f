/*
 * Turns one FreeType glyph into two square driver textures, one with grey levels in its alpha and
 * one with single-bit pixels, plus the metrics that place them. cache sets the face's pixel size
 * and then runs both renderings in turn. They share the face's single glyph slot, so each copies
 * its bitmap into its own padded pixel array before the next load overwrites it. The destructor
 * takes the textures out of the driver again.
 */
#include "engine/gui/CGUITTGlyph.h"

#include "engine/IImage.h"
#include "engine/IVideoDriver.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace eng {
namespace gui {

namespace {

// Smallest power of two above n (strictly), 1 for 0.
int powerAbove(int n)
{
    // 15 gives 16 but 16 gives 32, so a grey texture keeps at least one empty column and row past
    // its bitmap. The second condition stops the shift before it overflows int.
    int p = 1;
    while (p <= n && p < (1 << 30))
        p <<= 1;
    return p;
}

// Smallest power of two not below n, 1 for 0 and 1.
int powerNotBelow(int n)
{
    // 16 stays 16 and 17 gives 32, so a one-bit bitmap may fill its texture to the edge.
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// Glyph bitmaps beyond this many pixels either way come only from broken faces; they get no
// texture (and measure like a glyph without pixels).
constexpr FT_Pos MaxGlyphSide = 1024;

bool outlineTooLarge(FT_GlyphSlot slot)
{
    // Metrics are in 1/64 pixel, so a width of 65600 counts as 1025 pixels and is refused before
    // any bitmap is rendered.
    return slot->metrics.width / 64 > MaxGlyphSide || slot->metrics.height / 64 > MaxGlyphSide ||
           slot->metrics.width < 0 || slot->metrics.height < 0;
}

// Start of bitmap row r, whichever way the rows flow.
const unsigned char* bitmapRow(const FT_Bitmap& bitmap, unsigned int r)
{
    const int pitch = bitmap.pitch;
    if (pitch >= 0)
        return bitmap.buffer + static_cast<size_t>(r) * static_cast<size_t>(pitch);
    // With a negative pitch the buffer begins at the bottom row: of 10 rows, row 0 lies 9 steps
    // in.
    const size_t step = static_cast<size_t>(-static_cast<long>(pitch));
    return bitmap.buffer + static_cast<size_t>(bitmap.rows - 1 - r) * step;
}

} // namespace

CGUITTGlyph::~CGUITTGlyph()
{
    // The driver is not reference counted here, so it must outlive every glyph that has textures.
    if (driver) {
        if (tex)
            driver->removeTexture(tex);
        if (tex16)
            driver->removeTexture(tex16);
    }
}

void CGUITTGlyph::cache(unsigned int glyphIndex)
{
    if (!driver || !face || !*face)
        return;
    // The size is state of the face, not of the glyph, so it is set before either load; width 0
    // means the same as the height.
    FT_Set_Pixel_Sizes(*face, 0, size);
    const bool grey = cacheGrey(glyphIndex);
    const bool mono = cacheMono(glyphIndex);
    // One success is enough, so a built glyph can still have a null tex or tex16.
    if (grey || mono)
        built = true;
}

bool CGUITTGlyph::cacheGrey(unsigned int glyphIndex)
{
    FT_Face f = *face;
    if (FT_Load_Glyph(f, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = f->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || outlineTooLarge(slot))
        return false;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;

    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > MaxGlyphSide || bitmap.rows > MaxGlyphSide)
        return false;
    top = slot->bitmap_top;
    left = slot->bitmap_left;
    width = static_cast<int>(bitmap.width);
    height = static_cast<int>(bitmap.rows);
    // A bitmap 10 wide and 17 high gets max(16, 32) = 32; an empty one, such as a space, gets a
    // single transparent texel.
    const int side = std::max(powerAbove(width), powerAbove(height));
    texw = side;
    texh = side;

    std::vector<u32> pixels(static_cast<size_t>(side) * static_cast<size_t>(side), 0u);
    if (bitmap.buffer && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        for (unsigned int r = 0; r < bitmap.rows; ++r) {
            const unsigned char* row = bitmapRow(bitmap, r);
            for (unsigned int c = 0; c < bitmap.width; ++c) {
                const u32 v = row[c];
                // Coverage becomes the alpha of a white texel, so 0x80 is stored as 0x80FFFFFF.
                if (v)
                    pixels[static_cast<size_t>(r) * static_cast<size_t>(side) + c] = (v << 24) | 0x00FFFFFFu;
            }
        }
    }

    video::IImage* image = driver->createImageFromData(
        video::CF_A8R8G8B8, core::dimension2d<u32>(static_cast<u32>(side), static_cast<u32>(side)), pixels.data(),
        false);
    if (!image)
        return false;
    char name[32];
    std::snprintf(name, sizeof(name), "TTFontGlyph%u", glyphIndex);
    // These flags are driver-wide, so they are saved, switched to 32 bit to keep all the alpha
    // levels, and put back for whatever texture is made next.
    const bool force16 = driver->getTextureCreationFlag(video::TCF_FORCE_16_BIT);
    const bool force32 = driver->getTextureCreationFlag(video::TCF_FORCE_32_BIT);
    driver->setTextureCreationFlag(video::TCF_FORCE_16_BIT, false);
    driver->setTextureCreationFlag(video::TCF_FORCE_32_BIT, true);
    tex = driver->addTexture(name, image);
    driver->setTextureCreationFlag(video::TCF_FORCE_16_BIT, force16);
    driver->setTextureCreationFlag(video::TCF_FORCE_32_BIT, force32);
    image->drop();
    return tex != nullptr;
}

bool CGUITTGlyph::cacheMono(unsigned int glyphIndex)
{
    FT_Face f = *face;
    // Loaded and rendered in two steps (as FT_LOAD_RENDER would) so that the size is checked first.
    if (FT_Load_Glyph(f, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_MONOCHROME) != 0)
        return false;
    FT_GlyphSlot slot = f->glyph;
    // Embedded bitmaps are allowed in this load, and such a slot needs no rendering. It also skips
    // the outline check, so the bitmap size test below is its only limit.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
        if (outlineTooLarge(slot) || FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > MaxGlyphSide || bitmap.rows > MaxGlyphSide)
        return false;
    top16 = slot->bitmap_top;
    left16 = slot->bitmap_left;
    width16 = static_cast<int>(bitmap.width);
    height16 = static_cast<int>(bitmap.rows);
    const int side = std::max(powerNotBelow(width16), powerNotBelow(height16));
    texw16 = side;
    texh16 = side;

    std::vector<u16> pixels(static_cast<size_t>(side) * static_cast<size_t>(side), 0u);
    if (bitmap.buffer && bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (unsigned int r = 0; r < bitmap.rows; ++r) {
            const unsigned char* row = bitmapRow(bitmap, r);
            for (unsigned int c = 0; c < bitmap.width; ++c) {
                // Pixels are packed eight to a byte, highest bit first: column 10 is byte 1, mask
                // 0x20. A set bit becomes opaque white.
                if (row[c >> 3] & (0x80u >> (c & 7u)))
                    pixels[static_cast<size_t>(r) * static_cast<size_t>(side) + c] = 0xFFFFu;
            }
        }
    }

    video::IImage* image = driver->createImageFromData(
        video::CF_A1R5G5B5, core::dimension2d<u32>(static_cast<u32>(side), static_cast<u32>(side)), pixels.data(),
        false);
    if (!image)
        return false;
    char name[40];
    std::snprintf(name, sizeof(name), "TTFontGlyph%u_16", glyphIndex);
    tex16 = driver->addTexture(name, image);
    if (tex16)
        driver->makeColorKeyTexture(tex16, video::SColor(0u), false);
    image->drop();
    return tex16 != nullptr;
}

} // namespace gui
} // namespace eng
