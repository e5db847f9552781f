/*
 * Turns a marked picture into glyph rectangles plus a texture, and draws text as pieces of that
 * texture. Both load functions decode the picture through the driver and hand it to loadTexture,
 * which brings it to a 16-bit or 32-bit format with alpha, has ScanMarkers fill m_positions and
 * erase the markers, and then makes the texture from the erased picture. Measuring, hit testing
 * and drawing all find their glyphs through glyphIndex, so they agree on unknown characters.
 */
#include "engine/gui/CGUIFont.h"

#include "engine/CImage.h"
#include "engine/IImage.h"
#include "engine/IReadFile.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "engine/os.h"

namespace eng {
namespace gui {

namespace {

// The marker scan of both pixel widths: Word is u16 or u32.
template <class Word>
void ScanMarkers(video::IImage* image, core::array<core::rect<s32>>& positions, s32& lowerRightCount,
                 Word alphaMask, Word white)
{
    lowerRightCount = 0;
    const core::dimension2d<u32>& size = image->getDimension();
    Word* pixels = static_cast<Word*>(image->lock());
    if (!pixels) {
        os::Printer::log("Could not lock texture while preparing texture for a font.", LL_ERROR);
        return;
    }
    // A picture too small to hold the three key pixels has no markers.
    if (size.width < 3 || size.height < 1) {
        image->unlock();
        return;
    }
    // The pitch is in bytes and may include padding, so rows are stepped by it and not by the
    // width.
    const u32 pitch = image->getPitch() / sizeof(Word);

    // Pixel 0 carries two things: its colour is the upper-left marker and its alpha is the
    // keepColors flag. Alpha is then forced on, so that 0x7FFF0000 matches opaque markers
    // 0xFFFF0000 elsewhere while the flag is still read from the original value.
    const Word first = pixels[0];
    const Word upperLeft = static_cast<Word>(first | alphaMask);
    pixels[0] = upperLeft;
    const Word lowerRight = pixels[1];
    const Word background = pixels[2];
    const Word transparent = static_cast<Word>(background & static_cast<Word>(~alphaMask));
    // Overwritten so that the key pixel itself is not counted as a lower-right marker. Pixel 0
    // stays a marker, so the first glyph starts at (0, 0).
    pixels[1] = background;

    bool keepColors;
    // One alpha bit can only be set or clear, so 16-bit pictures keep their colours when it is
    // set; 32-bit pictures keep them only for an alpha of exactly 0x7F.
    if (sizeof(Word) == 2)
        keepColors = (first & alphaMask) != 0;
    else
        keepColors = (static_cast<u32>(first) >> 24) == 0x7Fu;

    for (u32 y = 0; y < size.height; ++y) {
        Word* row = pixels + y * pitch;
        for (u32 x = 0; x < size.width; ++x) {
            Word& p = row[x];
            // Markers pair up by their order in the row-by-row scan: the n-th lower-right one
            // closes the n-th upper-left one. Upper-left markers at x 0 and 10 in row 0 with
            // lower-right ones at x 8 and 20 in row 12 give glyphs 8 and 10 wide and 12 high.
            if (p == upperLeft) {
                const s32 sx = static_cast<s32>(x);
                const s32 sy = static_cast<s32>(y);
                // The rectangle starts with zero size and keeps it if no lower-right marker
                // follows.
                positions.pushBack(core::rect<s32>(sx, sy, sx, sy));
                p = transparent;
            } else if (p == lowerRight) {
                // A lower-right marker met before its upper-left one breaks the pairing; the count
                // of 0 makes loadTexture fail.
                if (static_cast<u32>(lowerRightCount) >= positions.size()) {
                    image->unlock();
                    lowerRightCount = 0;
                    return;
                }
                positions[static_cast<u32>(lowerRightCount)].lowerRight =
                    core::vector2d<s32>(static_cast<s32>(x), static_cast<s32>(y));
                ++lowerRightCount;
                p = transparent;
            } else if (p == background) {
                p = transparent;
            } else if (!keepColors) {
                // Glyph pixels become opaque white, so the colour given to draw decides the colour
                // of the text.
                p = white;
            }
        }
    }
    image->unlock();
}

// A copy of an R5G6B5 picture as A1R5G5B5 with every alpha bit set.
video::IImage* ConvertR5G6B5(video::IImage* image)
{
    // The scan erases pixels by clearing alpha, which R5G6B5 lacks. The two pictures may differ in
    // pitch, so each row is addressed with its own. The caller owns the copy.
    const core::dimension2d<u32>& size = image->getDimension();
    video::IImage* copy = new video::CImage(video::CF_A1R5G5B5, size);
    const u8* from = static_cast<const u8*>(image->lock());
    u8* to = static_cast<u8*>(copy->lock());
    for (u32 y = 0; from && y < size.height; ++y) {
        const u16* src = reinterpret_cast<const u16*>(from + y * image->getPitch());
        u16* dst = reinterpret_cast<u16*>(to + y * copy->getPitch());
        for (u32 x = 0; x < size.width; ++x)
            dst[x] = video::R5G6B5toA1R5G5B5(src[x]);
    }
    copy->unlock();
    image->unlock();
    return copy;
}

} // namespace

CGUIFont::CGUIFont(video::IVideoDriver* driver) : m_pDriver(driver)
{
    setDebugName("CGUIFont");
    if (m_pDriver)
        m_pDriver->grab();
}

CGUIFont::~CGUIFont()
{
    if (m_pDriver)
        m_pDriver->drop();
    if (m_pTexture)
        m_pTexture->drop();
}

bool CGUIFont::load(const char* filename)
{
    if (!m_pDriver || !filename)
        return false;
    return loadTexture(m_pDriver->createImageFromFile(core::string<char>(filename)), filename);
}

bool CGUIFont::load(io::IReadFile* file)
{
    if (!m_pDriver || !file)
        return false;
    return loadTexture(m_pDriver->createImageFromFile(file), file->getFileName());
}

bool CGUIFont::loadTexture(video::IImage* image, const core::string<char>& name)
{
    if (!image)
        return false;

    // Set only for formats without alpha; the scan then changes the copy, and the copy is what
    // becomes the texture.
    video::IImage* copy = nullptr;
    s32 lowerRightCount = 0;
    switch (image->getColorFormat()) {
    case video::CF_A1R5G5B5:
        readPositions16bit(image, lowerRightCount);
        break;
    case video::CF_R5G6B5:
        copy = ConvertR5G6B5(image);
        readPositions16bit(copy, lowerRightCount);
        break;
    case video::CF_A8R8G8B8:
        readPositions32bit(image, lowerRightCount);
        break;
    case video::CF_R8G8B8:
        copy = new video::CImage(video::CF_A8R8G8B8, image->getDimension());
        image->copyTo(copy);
        readPositions32bit(copy, lowerRightCount);
        break;
    // Other formats leave lowerRightCount at 0 and end in the error below.
    default:
        break;
    }

    // Glyph 127, character 159, stands for unknown characters once there are at least 128 glyphs;
    // in smaller fonts m_wrongCharacter stays at its initial 0, the glyph of the space.
    if (m_positions.size() > 127)
        m_wrongCharacter = 127;

    bool ok = true;
    if (lowerRightCount == 0 || m_positions.size() == 0) {
        os::Printer::log("The amount of upper corner pixels or lower corner pixels is == 0, font file may be "
                         "corrupted.",
                         LL_ERROR);
        ok = false;
    } else if (static_cast<u32>(lowerRightCount) != m_positions.size()) {
        // Only logged, not a failure: the surplus upper-left markers are glyphs of zero size and
        // the others still draw.
        os::Printer::log("The amount of upper corner pixels and the lower corner pixels is not equal, font file may "
                         "be corrupted.",
                         LL_ERROR);
    }

    if (ok && m_pDriver) {
        m_pTexture = m_pDriver->addTexture(name, copy ? copy : image);
        if (m_pTexture)
            m_pTexture->grab();
        ok = m_pTexture != nullptr;
    } else {
        ok = false;
    }

    if (copy)
        copy->drop();
    image->drop();
    return ok;
}

void CGUIFont::readPositions16bit(video::IImage* image, s32& lowerRightCount)
{
    ScanMarkers<u16>(image, m_positions, lowerRightCount, 0x8000u, 0xFFFFu);
}

void CGUIFont::readPositions32bit(video::IImage* image, s32& lowerRightCount)
{
    ScanMarkers<u32>(image, m_positions, lowerRightCount, 0xFF000000u, 0xFFFFFFFFu);
}

u32 CGUIFont::glyphIndex(wchar_t c) const
{
    // Codes below 32 wrap to huge indices and so count as unknown.
    const u32 n = static_cast<u32>(c) - 32u;
    // 'A' (65) gives 33. With no glyphs loaded even the fallback index is out of range, so
    // glyphWidth checks again.
    return n < m_positions.size() ? n : static_cast<u32>(m_wrongCharacter);
}

s32 CGUIFont::glyphWidth(wchar_t c) const
{
    const u32 n = glyphIndex(c);
    return n < m_positions.size() ? m_positions[n].getWidth() : 0;
}

core::dimension2d<s32> CGUIFont::getDimension(const wchar_t* text)
{
    // The text is measured as one line with the height of glyph 0; a line break counts as an
    // unknown character.
    core::dimension2d<s32> dim(0, m_positions.empty() ? 0 : m_positions[0].getHeight());
    if (text) {
        for (const wchar_t* p = text; *p; ++p)
            dim.width += glyphWidth(*p);
    }
    return dim;
}

s32 CGUIFont::getCharacterFromPos(const wchar_t* text, s32 pixelX)
{
    if (!text)
        return -1;
    s32 x = 0;
    for (s32 i = 0; text[i]; ++i) {
        x += glyphWidth(text[i]);
        // With two characters 8 pixels wide, pixelX 8 gives 0, 9 gives 1 and 17 gives -1.
        if (x >= pixelX)
            return i;
    }
    return -1;
}

void CGUIFont::draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                    bool vcenter, const core::rect<s32>* clip)
{
    if (!m_pDriver || !text || m_positions.empty())
        return;

    core::vector2d<s32> offset = position.upperLeft;
    if (hcenter || vcenter) {
        const core::dimension2d<s32> dim = getDimension(text);
        // A text wider than the rectangle gets a negative shift and overhangs both sides equally:
        // 120 pixels in 100 start at -10.
        if (hcenter)
            offset.x += (position.getWidth() - dim.width) >> 1;
        if (vcenter)
            offset.y += (position.getHeight() - dim.height) >> 1;
    }

    core::array<s32> indices;
    for (const wchar_t* p = text; *p; ++p)
        indices.pushBack(static_cast<s32>(glyphIndex(*p)));

    m_pDriver->draw2DImageBatch(m_pTexture, offset, m_positions, indices, 0, clip, color, true);
}

} // namespace gui
} // namespace eng
