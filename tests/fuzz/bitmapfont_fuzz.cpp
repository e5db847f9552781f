// Scans arbitrary pixels as a bitmap-font picture: the first three bytes choose the width, the
// height and the pixel format, the rest fills the pixels. Broken or missing markers must give a
// failed load or a usable font, never a crash or a read outside the picture; a loaded font must
// measure and draw any text.

#include "engine/CImage.h"
#include "engine/CNullDriver.h"
#include "engine/gui/CGUIFont.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng;
    if (size < 3)
        return 0;
    static video::IVideoDriver* driver = video::createNullDriver(nullptr, core::dimension2d<u32>(64, 64));
    const video::ECOLOR_FORMAT formats[] = {video::CF_A1R5G5B5, video::CF_R5G6B5, video::CF_R8G8B8,
                                            video::CF_A8R8G8B8};
    const u32 width = 1 + data[0] % 64;
    const u32 height = 1 + data[1] % 64;
    const video::ECOLOR_FORMAT format = formats[data[2] % 4];

    video::CImage* image = new video::CImage(format, core::dimension2d<u32>(width, height));
    const size_t bytes = image->getImageDataSizeInBytes();
    u8* pixels = static_cast<u8*>(image->lock());
    std::memset(pixels, 0, bytes);
    std::memcpy(pixels, data + 3, size - 3 < bytes ? size - 3 : bytes);
    image->unlock();

    gui::CGUIFont* font = new gui::CGUIFont(driver);
    if (font->loadTexture(image, "fuzz font")) {
        const wchar_t text[] = {L'A', L' ', 0x01, 0x7F, 0x0103, static_cast<wchar_t>(0x10FFFF), 0};
        const core::dimension2d<s32> dim = font->getDimension(text);
        font->getCharacterFromPos(text, dim.width / 2);
        font->draw(text, core::rect<s32>(0, 0, 20, 20), video::SColor(0xFFFFFFFF), true, true);
    }
    font->drop();
    driver->removeAllTextures();
    return 0;
}
