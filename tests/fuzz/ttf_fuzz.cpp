// TrueType fonts from arbitrary bytes: opened, measured and drawn over the null driver. Faces
// open by file name only, so each input goes to a file of this process first.

#include "engine/CNullDriver.h"
#include "engine/IFileSystem.h"
#include "engine/gui/CGUITTFont.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace eng;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static io::IFileSystem* fs = io::createFileSystem();
    static video::IVideoDriver* driver = video::createNullDriver(fs, core::dimension2d<u32>(800, 600));
    static const std::string path = "/tmp/kestrune-ttf-fuzz-" + std::to_string(getpid()) + ".ttf";
    gui::CGUITTFont::Init(driver, nullptr);

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written)
        return 0;

    const wchar_t* text = L" AB\x0105\x2022\x4E00\x0001~";
    for (unsigned px : {11u, 20u}) {
        gui::CGUITTFont* font = gui::CGUITTFont::create(path.c_str(), px);
        if (!font)
            continue;
        const core::dimension2d<s32> d = font->getDimension(text);
        font->getCharacterFromPos(text, d.width / 2);
        font->draw(text, core::rect<s32>(0, 0, 200, 40), video::SColor(0xFFFFFFFF), true, true);
        font->AntiAlias = false;
        font->draw(text, core::rect<s32>(0, 0, 200, 40), video::SColor(0xFFFFFFFF));
        font->drop();
    }
    std::remove(path.c_str());
    return 0;
}
