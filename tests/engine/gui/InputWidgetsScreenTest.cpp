// Scroll bar, edit box and TrueType font in a real window: input made by the X server (XTest)
// travels through the device and the GUI environment, frames are read back from the screen.

#include "engine/gui/CGUIEditBox.h"
#include "engine/gui/CGUIScrollBar.h"
#include "engine/gui/CGUITTFont.h"

#include "engine/IEventReceiver.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"
#include "engine/os.h"

#include <gtest/gtest.h>

#include "common/GuiScreenFixture.h"
#include "common/InputWidgetSupport.h"
#include "common/TTFontTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace eng;
using core::rect;
using video::SColor;

const char* const Caption = "Kestrune input widgets test";

// The game's side of the device: keeps the GUI events that climb to the root.
class CGameSide : public IEventReceiver {
public:
    bool OnEvent(const SEvent& event) override
    {
        if (event.Kind == EK_GUI_EVENT) {
            // codes and callers grow together: index i in both describes the same event, which
            // count relies on.
            codes.push_back(static_cast<u32>(event.Gui.Code));
            callers.push_back(event.Gui.Caller);
        }
        return false;
    }
    int count(u32 code, const gui::IGUIElement* caller) const
    {
        int n = 0;
        for (size_t i = 0; i < codes.size(); ++i)
            n += (codes[i] == code && callers[i] == caller) ? 1 : 0;
        return n;
    }
    std::vector<u32> codes;
    std::vector<const gui::IGUIElement*> callers;
};

class InputWidgetsScreenTest : public ktest::CGuiScreenFixture {
protected:
    InputWidgetsScreenTest() : CGuiScreenFixture(Caption, &m_game) {}
    void SetUp() override
    {
        CGuiScreenFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the flag is
        // checked before m_skin is looked at.
        if (HasFatalFailure())
            return;
        ASSERT_NE(nullptr, m_skin);
    }
    void TearDown() override
    {
        // The font class keeps the driver and environment given to Init, so they are cleared while
        // the device still exists. This also runs after tests that never called Init.
        gui::CGUITTFont::Init(nullptr, nullptr);
        CGuiScreenFixture::TearDown();
    }

    void press(bool down)
    {
        // The button acts wherever the pointer was last put, so call pointAt first. The pointer
        // can be moved between press and release, which makes a drag.
        m_client.button(1, down);
        drain();
    }
    void type(KeySym key)
    {
        m_client.tapKey(key);
        drain();
    }

    SColor color(gui::EGUI_DEFAULT_COLOR which) const { return m_skin->getColor(which); }

    CGameSide m_game;
};

TEST_F(InputWidgetsScreenTest, EditBoxTakesRealClicksAndKeys)
{
    gui::CGUIEditBox* box = new gui::CGUIEditBox(L"", true, m_env, m_env->getRootGUIElement(), 21,
                                                 rect<s32>(100, 100, 300, 130), m_device->getOSOperator());
    box->drop();
    pointAt(150, 115);
    press(true);
    press(false);
    ASSERT_TRUE(m_env->hasFocus(box)) << "a click focuses the box";

    // k, e, s, t give "kest"; BackSpace leaves "kes" with the cursor at 3, Left moves it to 2, and
    // r goes in there: "kers", cursor at 3.
    for (KeySym k : {XK_k, XK_e, XK_s, XK_t, XK_BackSpace, XK_Left, XK_r})
        type(k);
    EXPECT_TRUE(pumpUntil([&] { return std::wstring(box->getText()) == L"kers"; })) << "got " << std::wstring(box->getText()).size();
    EXPECT_EQ(3, box->getCursorPos());

    // Shift is held around Home only, so the later Return arrives without it. The mark begins
    // where the cursor was and ends where it went, so begin (3) can be greater than end (0).
    m_client.key(XK_Shift_L, true);
    type(XK_Home);
    m_client.key(XK_Shift_L, false);
    drain();
    EXPECT_EQ(3, box->getMarkBegin());
    EXPECT_EQ(0, box->getMarkEnd());

    type(XK_Return);
    EXPECT_TRUE(pumpUntil([&] { return m_game.count(gui::EGET_EDITBOX_ENTER, box) == 1; }))
        << "Enter climbs to the game";
}

TEST_F(InputWidgetsScreenTest, ScrollBarFollowsRealDrags)
{
    // Vertical, 20 wide and 200 high, with a 20-pixel arrow at each end and a 20-pixel thumb: the
    // thumb's top can travel 200 - 3 * 20 = 140 pixels.
    gui::CGUIScrollBar* bar =
        new gui::CGUIScrollBar(false, m_env, m_env->getRootGUIElement(), 22, rect<s32>(500, 100, 520, 300));
    bar->drop();

    pointAt(510, 290); // the down arrow
    press(true);
    press(false);
    EXPECT_EQ(1, bar->getPos());
    EXPECT_EQ(1, m_game.count(gui::EGET_SCROLL_BAR_CHANGED, bar));

    pointAt(510, 200);
    press(true);
    EXPECT_EQ(1, bar->getPos()) << "the press itself does not move the thumb";
    // 70 of the 140 pixels below the upper arrow give position 50 and 14 give 10, that is 1.4
    // pixels a step.
    pointAt(510, 100 + 20 + 70);
    EXPECT_EQ(50, bar->getPos());
    pointAt(700, 100 + 20 + 14); // beside the bar: still captured
    EXPECT_EQ(10, bar->getPos());
    press(false);
    pointAt(510, 280);
    EXPECT_EQ(10, bar->getPos()) << "released";
    // One event for the arrow and one for each of the two drags; the press on the track, the
    // release and the move after it add none.
    EXPECT_EQ(3, m_game.count(gui::EGET_SCROLL_BAR_CHANGED, bar));

    m_client.button(5, true); // wheel down: the position grows
    m_client.button(5, false);
    EXPECT_TRUE(pumpUntil([&] { return bar->getPos() > 10; }));
}

TEST_F(InputWidgetsScreenTest, ScrollBarPixels)
{
    gui::CGUIScrollBar* bar =
        new gui::CGUIScrollBar(false, m_env, m_env->getRootGUIElement(), 22, rect<s32>(500, 100, 520, 300));
    bar->drop();
    bar->setPos(50); // thumb from 90 to 110 below the top
    gui::CGUIScrollBar* flat =
        new gui::CGUIScrollBar(true, m_env, m_env->getRootGUIElement(), 23, rect<s32>(100, 400, 400, 414));
    flat->drop();
    flat->setMax(0); // no thumb

    video::IImage* shot = frame("scroll_bars");
    ASSERT_NE(nullptr, shot);
    // The track colour is blended over the black background. Below, a distance of up to 2 counts
    // as the same colour and more than 10 as clearly something else.
    const SColor track = Over(color(gui::EGDC_SCROLLBAR), SColor(0xFF000000));
    auto at = [&](u32 x, u32 y) { return shot->getPixel(x, y); };
    EXPECT_LE(Distance(track, at(510, 100 + 30)), 2);
    EXPECT_LE(Distance(track, at(510, 100 + 89)), 2) << "just above the thumb";
    // The thumb covers rows 90 to 109 below the top, 20 + 50 * 1.4 = 90 being its first, so these
    // probes sit on both sides of each edge.
    EXPECT_GT(Distance(track, at(510, 100 + 90)), 10) << "thumb's first row";
    EXPECT_GT(Distance(track, at(510, 100 + 109)), 10) << "thumb's last row";
    EXPECT_LE(Distance(track, at(510, 100 + 110)), 2) << "just below the thumb";
    // The thumb's top-left pixel is the raised pane's highlight over its dark outline.
    const SColor corner =
        Over(color(gui::EGDC_3D_HIGH_LIGHT), Over(color(gui::EGDC_3D_DARK_SHADOW), track));
    EXPECT_LE(Distance(corner, at(500, 190)), 2);

    // The bar without a maximum shows track only between its arrows.
    for (u32 x = 120; x < 380; x += 20)
        EXPECT_LE(Distance(track, at(x, 407)), 2) << x;
    shot->drop();
}

TEST_F(InputWidgetsScreenTest, EditBoxPixelsSelectionCursorAndDisabledText)
{
    gui::CGUIEditBox* box = new gui::CGUIEditBox(L"Kestrune", true, m_env, m_env->getRootGUIElement(), 21,
                                                 rect<s32>(100, 100, 300, 130), nullptr);
    box->drop();
    gui::CGUIEditBox* off = new gui::CGUIEditBox(L"Disabled", true, m_env, m_env->getRootGUIElement(), 24,
                                                 rect<s32>(100, 200, 300, 230), nullptr);
    off->drop();
    off->setEnabled(false);
    m_env->setFocus(box);
    // The clock is fixed before the keys because they restart the blink: at 10100 the cursor is
    // 100 ms into the cycle and visible, at 10400 it is 400 ms in and hidden.
    os::Timer::setTime(10000);
    box->OnEvent(ktest::Key(36, 0, true, true)); // Shift+Home: nothing selected, blink restarts
    box->OnEvent(ktest::Key(39, 0, true, true)); // Shift+Right twice: "Ke"
    box->OnEvent(ktest::Key(39, 0, true, true));
    ASSERT_EQ(2, box->getCursorPos());

    gui::IGUIFont* font = m_skin->getFont();
    ASSERT_NE(nullptr, font);
    // The width of the selected "Ke" fixes the bounds below; text starts at x = 103, three pixels
    // inside the box.
    const s32 w2 = font->getDimension(L"Ke").width;

    os::Timer::setTime(10100); // cursor shown
    video::IImage* shown = frame("edit_boxes_cursor_shown", false);
    os::Timer::setTime(10400); // cursor hidden
    video::IImage* hidden = frame("edit_boxes_cursor_hidden", false);
    ASSERT_NE(nullptr, shown);
    ASSERT_NE(nullptr, hidden);

    // The sunken field's inside, and the selection over it; row y+3 holds no glyph.
    const SColor black(0xFF000000);
    // Read from the inside out: each layer is blended over those drawn before it, so changing the
    // nesting order changes the result.
    const SColor inside = Over(color(gui::EGDC_WINDOW), Over(color(gui::EGDC_3D_DARK_SHADOW),
                          Over(color(gui::EGDC_3D_LIGHT), Over(color(gui::EGDC_3D_SHADOW),
                          Over(color(gui::EGDC_3D_HIGH_LIGHT), black)))));
    const SColor marked = Over(color(gui::EGDC_HIGH_LIGHT), inside);
    EXPECT_LE(Distance(inside, hidden->getPixel(250, 103)), 2);
    // The probes at 104 and 102 + w2 lie just inside the selection, and the one at 104 + w2 just
    // past it.
    EXPECT_LE(Distance(marked, hidden->getPixel(103 + 1, 103)), 2);
    EXPECT_LE(Distance(marked, hidden->getPixel(static_cast<u32>(103 + w2 - 1), 103)), 2);
    EXPECT_LE(Distance(inside, hidden->getPixel(static_cast<u32>(103 + w2 + 1), 103)), 2);

    // The blinking "_" is the only difference between the two frames, and lies at the cursor.
    int differing = 0;
    // The scan takes in both boxes, so the y < 130 check also shows that the unfocused, disabled
    // one draws no blinking cursor.
    for (u32 y = 90; y < 240; ++y)
        for (u32 x = 90; x < 310; ++x)
            if (Distance(shown->getPixel(x, y), hidden->getPixel(x, y)) > 2) {
                ++differing;
                EXPECT_GE(static_cast<s32>(x), 103 + w2) << y;
                EXPECT_LT(static_cast<s32>(x), 103 + w2 + 12) << y;
                EXPECT_LT(y, 130u);
            }
    EXPECT_GT(differing, 2);

    // Every glyph pixel of the disabled text is the disabled colour over the field.
    const SColor grey = Over(color(gui::EGDC_GRAY_TEXT), inside);
    int glyphPixels = 0;
    for (u32 y = 203; y < 227; ++y)
        for (u32 x = 104; x < 200; ++x) {
            const SColor p = hidden->getPixel(x, y);
            // Anything more than 2 away from the field colour is taken for a glyph, so text drawn
            // in another colour would be measured too and fail.
            if (Distance(p, inside) > 2) {
                ++glyphPixels;
                // The built-in font's 16-bit white reads as 248 of 255.
                EXPECT_LE(Distance(grey, p), 5) << x << ", " << y;
            }
        }
    EXPECT_GT(glyphPixels, 20);
    EXPECT_FALSE(off->isOverrideColorEnabled()) << "the disabled colour is only borrowed while drawing";
    EXPECT_EQ(0x65FFFFFFu, off->getOverrideColor().color);
    shown->drop();
    hidden->drop();
}

TEST_F(InputWidgetsScreenTest, TrueTypeFontsRegisterInTheEnvironment)
{
    const std::string dir = ktest::TahomaDir();
    ASSERT_FALSE(dir.empty());
    // create takes neither driver nor environment, so Init has to hand them over first.
    gui::CGUITTFont::Init(m_driver, m_env);
    gui::CGUITTFont* fonts[3] = {gui::CGUITTFont::create("tahoma", 11), gui::CGUITTFont::create("tahoma", 16),
                                 gui::CGUITTFont::create("tahoma", 20)};
    for (gui::CGUITTFont* f : fonts)
        ASSERT_NE(nullptr, f);
    // All three sizes share one name, so the lookup may give any of them.
    gui::IGUIFont* named = m_env->getFont("tahoma");
    EXPECT_TRUE(named == fonts[0] || named == fonts[1] || named == fonts[2]) << "found by its name";
    EXPECT_NE(nullptr, m_env->getBuiltInFont());

    // An edit box in the 16-pixel font: the text and its glyphs come from that face.
    gui::CGUIEditBox* box = new gui::CGUIEditBox(L"Zażółć", false, m_env, m_env->getRootGUIElement(), 30,
                                                 rect<s32>(50, 300, 400, 340), nullptr);
    box->drop();
    box->setOverrideFont(fonts[1]);
    box->setOverrideColor(SColor(0xFFFFFFFF));
    video::IImage* shot = frame("edit_box_tahoma_16");
    ASSERT_NE(nullptr, shot);
    // Measures the same string from the font file apart from CGUITTFont, so the expected width
    // does not come from the class under test.
    ktest::CReferenceFace ref(dir + "/tahoma.ttf");
    const int width = ref.width(L"Zażółć", 16);
    EXPECT_EQ(width, fonts[1]->getDimension(L"Zażółć").width);
    int lit = 0, outside = 0;
    // The scan is wider than the box on both sides to catch stray ink. Allowed columns run from 49
    // to 50 + width, one pixel of slack at either end.
    for (u32 y = 300; y < 340; ++y)
        for (u32 x = 40; x < 420; ++x)
            if (shot->getPixel(x, y).getRed() > 100) {
                ++lit;
                if (static_cast<s32>(x) < 50 - 1 || static_cast<s32>(x) > 50 + width)
                    ++outside;
            }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(0, outside) << "ink stays within the measured width";
    shot->drop();
    // The fonts belong to the environment's table, which drops them with the device.
}

} // namespace
