// The GUI core on a real device: an X11 window with the OpenGL driver, input made with the
// XTest extension and pixels read back from the frame buffer.

#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUICheckBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/IGUIWindow.h"

#include <gtest/gtest.h>

#include "common/GuiScreenFixture.h"
#include "common/GuiTestSupport.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace eng;
using core::rect;
using core::vector2d;
using video::SColor;

const char* const Caption = "Kestrune GUI core test";

// Counts a pixel as ink when each colour channel is below 60; 60 itself is not dark, and alpha is
// ignored.
bool Dark(SColor c)
{
    return c.getRed() < 60 && c.getGreen() < 60 && c.getBlue() < 60;
}

class CoreWidgetsScreenTest : public ktest::CGuiScreenFixture {
protected:
    // The base is constructed before m_game, so it receives only an address here; its constructor
    // must not call the receiver.
    CoreWidgetsScreenTest() : CGuiScreenFixture(Caption, &m_game) {}
    void SetUp() override
    {
        CGuiScreenFixture::SetUp();
        // RunLoop and EndLoop are handed over as plain function pointers with no argument, so they
        // reach the running test through these two statics. They must be set before a modal box
        // opens.
        s_device = m_device;
        s_self = this;
    }
    void TearDown() override
    {
        s_device = nullptr;
        s_self = nullptr;
        CGuiScreenFixture::TearDown();
    }

    void clickAt(vector2d<s32> p)
    {
        pointAt(p);
        m_client.button(1, true);
        drain();
        m_client.button(1, false);
        drain();
    }
    static vector2d<s32> centre(gui::IGUIElement* e)
    {
        const rect<s32>& r = e->getAbsolutePosition();
        return vector2d<s32>((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
    }

    // The nested main loop lent to the environment: pumps the device and draws until ended.
    static void RunLoop()
    {
        ++s_self->m_depth;
        // Bounded so that a box nobody closes cannot hang the test: 300 rounds with a 10 ms sleep
        // give it at least three seconds. The loop also ends when the device stops running.
        for (int i = 0; i < 300 && s_device->run(); ++i) {
            if (s_self->m_breaks > 0)
                break;
            if (s_self->m_inLoop) {
                // The step is copied and the member cleared before the call, so it runs once per
                // assignment, and the copy stays valid if the step itself sets m_inLoop anew.
                auto step = s_self->m_inLoop;
                s_self->m_inLoop = nullptr;
                step();
            }
            s_self->m_driver->beginScene(true, SColor(0xFF000000));
            s_self->m_env->drawAll();
            s_self->m_driver->endScene();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Takes back one request only, so with nested loops each EndLoop ends one RunLoop. A loop
        // that ran out of rounds finds zero here and must not push the counter below it.
        if (s_self->m_breaks > 0)
            --s_self->m_breaks;
        --s_self->m_depth;
    }
    static void EndLoop() { ++s_self->m_breaks; }

    static IEngineDevice* s_device;
    static CoreWidgetsScreenTest* s_self;

    ktest::CGameReceiver m_game;
    int m_breaks = 0;
    int m_depth = 0;
    std::function<void()> m_inLoop;
};

IEngineDevice* CoreWidgetsScreenTest::s_device = nullptr;
CoreWidgetsScreenTest* CoreWidgetsScreenTest::s_self = nullptr;

TEST_F(CoreWidgetsScreenTest, DeviceMakesEnvironmentWithGameReceiver)
{
    EXPECT_EQ(&m_game, m_env->getUserReceiver());
    EXPECT_EQ(m_driver, m_env->getVideoDriver());
    EXPECT_EQ(rect<s32>(0, 0, 800, 600), m_env->getRootGUIElement()->getAbsolutePosition());
    ASSERT_NE(nullptr, m_env->getBuiltInFont());
    EXPECT_EQ(core::dimension2d<s32>(6, 10), m_env->getBuiltInFont()->getDimension(L"A"));
}

TEST_F(CoreWidgetsScreenTest, WindowWithTextButtonAndCheckBoxPixels)
{
    gui::IGUIWindow* window = m_env->addWindow(rect<s32>(100, 100, 500, 350), false, L"Settings");
    m_env->setFocus(nullptr);
    gui::IGUIStaticText* label = m_env->addStaticText(L"Hello world", rect<s32>(20, 40, 300, 60), false, false, window);
    gui::IGUIButton* button = m_env->addButton(rect<s32>(20, 80, 120, 110), window, 1, L"OK");
    gui::IGUICheckBox* check = m_env->addCheckBox(true, rect<s32>(20, 130, 200, 155), window, 2, L"Sound");
    (void)label;
    (void)button;
    (void)check;
    video::IImage* shot = frame("core_window", false);
    ASSERT_NE(nullptr, shot);

    const SColor black(0xFF000000);
    // The frame starts black and the skin colours are blended over what lies beneath, so the
    // expected values are built in drawing order: body over black, then title bar and check box
    // over body.
    const SColor body = Over(m_skin->getColor(gui::EGDC_3D_FACE), black);
    struct SProbe {
        const char* name;
        u32 x, y;
        SColor expected;
    };
    // Right edges are exclusive when drawn: the window (100, 100) - (500, 350) has its last column
    // at x = 499. The check box element is 25 high, so its 18-pixel box starts at 230 + (25 - 18)
    // / 2 = 233, and (123, 236) falls inside.
    const SProbe probes[] = {
        {"frame's top line", 300, 100, Over(m_skin->getColor(gui::EGDC_3D_HIGH_LIGHT), black)},
        {"frame's right line", 499, 200, Over(m_skin->getColor(gui::EGDC_3D_DARK_SHADOW), black)},
        {"body near its left edge", 104, 300, body},
        {"title bar at its left end", 104, 112, Over(m_skin->getColor(gui::EGDC_ACTIVE_BORDER), body)},
        {"outside the window", 50, 50, black},
        {"check box inside", 123, 236, Over(m_skin->getColor(gui::EGDC_ACTIVE_CAPTION), body)},
    };
    for (const SProbe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_LE(Distance(p.expected, shot->getPixel(p.x, p.y)), 6)
            << std::hex << shot->getPixel(p.x, p.y).color << " vs " << p.expected.color;
    }

    // The label's ink: dark pixels from its left edge, none past its measured width.
    const s32 width = m_env->getBuiltInFont()->getDimension(L"Hello world").width;
    int inkInside = 0, inkBeyond = 0;
    // The label starts at (120, 140) on the screen, the window's (100, 100) plus (20, 40). The
    // scan starts two columns further left, so ink that leaks out on that side counts as beyond
    // too.
    for (u32 y = 140; y < 160; ++y)
        for (u32 x = 118; x < 420; ++x)
            if (Dark(shot->getPixel(x, y))) {
                if (x >= 120 && static_cast<s32>(x) < 120 + width)
                    ++inkInside;
                else
                    ++inkBeyond;
            }
    EXPECT_GT(inkInside, 40);
    EXPECT_EQ(0, inkBeyond);

    // The button caption "OK" (12 x 10) centred in (120, 180) - (220, 210): ink in (164..176, 190..200).
    int captionInk = 0, strayInk = 0;
    // The scan stays two pixels inside the button to keep its border out of the count. The
    // caption's corner follows from 120 + (100 - 12) / 2 = 164 and 180 + (30 - 10) / 2 = 190.
    for (u32 y = 182; y < 208; ++y)
        for (u32 x = 122; x < 218; ++x)
            if (Dark(shot->getPixel(x, y)))
                (x >= 164 && x < 176 && y >= 190 && y < 200) ? ++captionInk : ++strayInk;
    EXPECT_GT(captionInk, 10);
    EXPECT_EQ(0, strayInk);

    // The check mark lies in the 18 x 18 box at (120, 233).
    int markInk = 0;
    for (u32 y = 235; y < 249; ++y)
        for (u32 x = 122; x < 136; ++x)
            markInk += Dark(shot->getPixel(x, y)) ? 1 : 0;
    EXPECT_GT(markInk, 5);
    shot->drop();
}

TEST_F(CoreWidgetsScreenTest, RealClicksReachButtonCheckBoxAndGame)
{
    gui::IGUIButton* button = m_env->addButton(rect<s32>(100, 100, 200, 130), nullptr, 1, L"Press");
    gui::IGUICheckBox* check = m_env->addCheckBox(false, rect<s32>(100, 200, 300, 225), nullptr, 2, L"Check");

    clickAt(centre(button));
    EXPECT_TRUE(pumpUntil([&] { return m_game.callersOf(gui::EGET_BUTTON_CLICKED).size() == 1; }));
    EXPECT_EQ(button, m_game.callersOf(gui::EGET_BUTTON_CLICKED)[0]);
    EXPECT_FALSE(m_game.callersOf(gui::EGET_ELEMENT_HOVERED).empty());

    clickAt(centre(check));
    EXPECT_TRUE(pumpUntil([&] { return check->isChecked(); }));
    EXPECT_EQ(std::vector<gui::IGUIElement*>{check}, m_game.callersOf(gui::EGET_CHECKBOX_CHANGED));

    // With nothing focused a key goes on to the game.
    m_game.seen.clear();
    m_client.tapKey(XK_a);
    EXPECT_TRUE(pumpUntil([&] {
        for (const ktest::SSeen& s : m_game.seen)
            if (s.kind == EK_KEY_INPUT)
                return true;
        return false;
    }));
}

TEST_F(CoreWidgetsScreenTest, ModalMessageBoxRunsNestedLoopOnRealKeys)
{
    // addMessageBox with its modal flag set calls RunLoop before it returns, so the pointers and
    // the step in m_inLoop must both be in place beforehand.
    m_env->setModalMaintainers(&RunLoop, &EndLoop);
    SColor under;
    m_inLoop = [&] {
        video::IImage* shot = frame("core_message_box", false);
        ASSERT_NE(nullptr, shot);
        under = shot->getPixel(20, 20);
        shot->drop();
        m_client.tapKey(XK_Escape);
    };
    gui::IGUIWindow* box = m_env->addMessageBox(L"Question", L"Leave the game now?", true,
                                                gui::EMBF_YES | gui::EMBF_NO, nullptr, -1, SColor(0x80FF0000));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(gui::EGET_MESSAGEBOX_NO, box->getReturnValue());
    EXPECT_EQ(0, m_depth);
    // Alpha 0x80 of red over black leaves a red channel of about 128, with green and blue at zero.
    EXPECT_LE(Distance(Over(SColor(0x80FF0000), SColor(0xFF000000)), under), 6); // the tint
    box->drop();

    // Clicking Yes with the real pointer.
    m_inLoop = [&] {
        // The button sits three levels below the root, which the loops walk as n, b and c; it is
        // recognised by its caption, and the last match wins.
        gui::IGUIElement* yes = nullptr;
        for (auto* n = m_env->getRootGUIElement()->getChildren().getFirst(); n; n = n->next)
            for (auto* b = n->element->getChildren().getFirst(); b; b = b->next)
                for (auto* c = b->element->getChildren().getFirst(); c; c = c->next)
                    if (std::wstring(c->element->getText()) == L"Yes")
                        yes = c->element;
        ASSERT_NE(nullptr, yes);
        pointAt(centre(yes));
        // No drain here: this step runs inside RunLoop, whose next rounds pump the press and
        // release, after which the box closes and addMessageBox returns.
        m_client.button(1, true);
        m_client.button(1, false);
    };
    box = m_env->addMessageBox(L"Question", L"Sure?", true, gui::EMBF_YES | gui::EMBF_NO);
    EXPECT_EQ(gui::EGET_MESSAGEBOX_YES, box->getReturnValue());
    box->drop();
    m_env->setFocus(nullptr);
}

} // namespace
