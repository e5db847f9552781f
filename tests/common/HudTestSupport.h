#pragma once

// Set-up of the HUD gadget tests: a real OpenGL device under Xvfb (GuiTestDevice.h) with the
// game's bitmaps initialised, a game context holding a hero, small spell, terrain and object
// tables and the interface texts the gadgets look up, and a font that writes down what it is asked
// to draw. Include after gtest.

#include "common/GuiTestDevice.h"
#include "common/TestGameContext.h"

#include "creatures/CHero.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"
#include "game/CBitmap.h"
#include "game/base/CStringResource.h"

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace hudtest {

// A font that records every draw call and paints a 3 x 3 square of the call's colour at the
// rectangle's upper-left corner. Each character is 6 pixels wide, a line 10 high.
class CRecordingFont : public eng::gui::IGUIFont {
public:
    struct TCall {
        std::wstring text;
        eng::core::rect<eng::s32> rect;
        unsigned colour;
        bool hcenter, vcenter, clipped;
    };
    explicit CRecordingFont(eng::video::IVideoDriver* driver) : m_driver(driver) {}
    void draw(const wchar_t* text, const eng::core::rect<eng::s32>& position, eng::video::SColor color, bool hcenter,
              bool vcenter, const eng::core::rect<eng::s32>* clip) override
    {
        calls.push_back({text, position, color.color, hcenter, vcenter, clip != nullptr});
        const eng::s32 x = position.upperLeft.x, y = position.upperLeft.y;
        m_driver->draw2DRectangle(color, eng::core::rect<eng::s32>(x, y, x + 3, y + 3));
    }
    eng::core::dimension2d<eng::s32> getDimension(const wchar_t* text) override
    {
        return eng::core::dimension2d<eng::s32>(6 * static_cast<eng::s32>(std::wcslen(text)), 10);
    }
    eng::s32 getCharacterFromPos(const wchar_t*, eng::s32) override { return -1; }

    // The calls in the given colour (the shadow copies are black).
    std::vector<TCall> inColour(unsigned colour) const
    {
        std::vector<TCall> out;
        for (const TCall& c : calls)
            if (c.colour == colour)
                out.push_back(c);
        return out;
    }

    std::vector<TCall> calls;

private:
    eng::video::IVideoDriver* m_driver;
};

// Interface texts: the meter labels, then "STR_GAME_STATE_BEGIN" and three texts per state type
// 1 to 30, the third being the name "state <type>".
inline void AddHudStrings(CStringResource& strings)
{
    strings.AddString(L"Life", L"STR_TOOLTIP_GUI_HP");
    strings.AddString(L"Focus", L"STR_TOOLTIP_GUI_FOCUS");
    strings.AddString(L"Energy", L"STR_TOOLTIP_GUI_ENERGY");
    strings.AddString(L"Food", L"STR_TOOLTIP_GUI_FOOD");
    strings.AddString(L"Burden", L"STR_TOOLTIP_BURDEN");
    strings.AddString(L"Wealth", L"STR_TOOLTIP_WEALTH");
    strings.AddString(L"States", L"STR_GAME_STATE_BEGIN");
    for (int type = 1; type <= 30; ++type) {
        const std::wstring t = std::to_wstring(type);
        strings.AddString(L"hero " + t, L"STR_STATE_" + t + L"_HERO");
        strings.AddString(L"monster " + t, L"STR_STATE_" + t + L"_MON");
        strings.AddString(L"state " + t, L"STR_STATE_" + t + L"_NAME");
    }
}

class CHudContext : public CTestGameContext {
public:
    CHudContext()
    {
        AddHudStrings(m_Strings);
        m_Strings.SetQuiet(true);
        m_pStrings = &m_Strings;
        m_Info.items.resize(10);
        m_pHero = &m_Hero;
        m_State = GS_PLAYING;
    }
    CStringResource m_Strings;
    CHero m_Hero;
};

// The device, the bitmaps' driver, the context and the recording font as the default font.
class CHudFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        CBitmap::Init(gui.device);
        font = new CRecordingFont(gui.driver);
        eng::gui::IGUIFontFactory::DefaultFont = font;
        context = std::make_unique<CHudContext>();
    }
    void TearDown() override
    {
        context.reset();
        eng::gui::IGUIFontFactory::DefaultFont = gui.font;
        if (font)
            font->drop();
        if (shot)
            shot->drop();
        CBitmap::Init(nullptr);
    }
    // One frame on black with only draw in it, kept as `shot` and saved as name.bmp.
    void Draw(const char* name, const std::function<void()>& draw)
    {
        if (shot)
            shot->drop();
        gui.device->run();
        gui.driver->beginScene(true, eng::video::SColor(0xFF000000u));
        draw();
        gui.driver->endScene();
        shot = gui.driver->createScreenShot();
        ASSERT_NE(nullptr, shot);
        const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
        mkdir(dir.c_str(), 0755);
        gui.driver->writeImageToFile(shot, (dir + "/" + name + ".bmp").c_str());
    }
    unsigned At(int x, int y) const { return ktest::CGuiTestDevice::rgb(shot, x, y); }
    CHero& hero() { return context->m_Hero; }

    ktest::CGuiTestDevice gui;
    CRecordingFont* font = nullptr;
    std::unique_ptr<CHudContext> context;
    eng::video::IImage* shot = nullptr;
};

} // namespace hudtest
