// Lays out and draws arbitrary rich-text markup with every tag handler registered, in an element
// whose width comes from the first byte. Bytes become characters; the control bytes 0 to 7 stand
// for the markup's own characters, so that mutations make tags, arguments and breaks often.

#include "engine/gui-ext/CGUIExtendedText.h"
#include "engine/gui-ext/CGUIKestruneSkin.h"
#include "engine/gui-ext/CTextTags.h"

#include "common/FakeGUI.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace eng;
using namespace eng::gui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    ktest::CFixedFont font(6, 13);
    ktest::CFixedFont big(11, 20);
    ktest::CFakeEnvironment env;
    CGUIKestruneSkin* skin = new CGUIKestruneSkin(EGST_WINDOWS_METALLIC, nullptr);
    skin->setFont(&font);
    env.setSkin(skin);
    skin->drop();

    const s32 width = static_cast<s32>(data[0]) * 2;
    CGUIExtendedText* text =
        new CGUIExtendedText(&env, env.getRootGUIElement(), -1, core::rect<s32>(3, 4, 3 + width, 400));
    CColorTextTag* colors = new CColorTextTag;
    colors->addDefaultColors();
    CImageTextTag* images = new CImageTextTag;
    images->addImage(L"warn", nullptr, core::dimension2d<s32>(8, 16));
    images->addImage(L"wide", nullptr, core::dimension2d<s32>(300, 4));
    CFontTextTag* fonts = new CFontTextTag;
    fonts->addFont(L"big", &big);
    ITextTag* tags[] = {colors, images, fonts, new CAlignTextTag, new CHLineTextTag, new CTabTextTag(L"t", 40)};
    for (ITextTag* tag : tags) {
        text->addTextTag(tag);
        tag->drop();
    }

    std::wstring markup;
    for (size_t i = 1; i < size; ++i) {
        static const wchar_t Markup[8] = {L'#', L':', L' ', L'\n', L'\r', L'#', L':', L'1'};
        const uint8_t b = data[i];
        markup += b < 8 ? Markup[b] : static_cast<wchar_t>(b);
    }
    text->setText(markup.c_str());
    text->draw();
    // A narrower element lays the same text out again at the next draw.
    core::rect<s32> r = text->getRelativePosition();
    r.lowerRight.x = r.upperLeft.x + width / 2;
    text->setRelativePosition(r);
    text->updateAbsolutePosition();
    text->draw();
    text->drop();
    return 0;
}
