/*
 * Draws the list of a hero's states through CIcons with two generated pictures and checks the
 * result both as screen pixels and as texts recorded by the test font. The fixture writes and
 * loads the pictures, each test fills a CState and draws it, and the expected positions follow one
 * rule: names start at y 160, each line takes 17 pixels, and the panel begins below the last line.
 * Its lower end stays at y 357, with the two-row bottom picture under it.
 */
#include "game/CIcons.h"

#include "creatures/CState.h"

#include <gtest/gtest.h>

#include "common/HudTestSupport.h"

namespace {

using namespace eng;
using ktest::CGuiTestDevice;

constexpr unsigned TopBand = 0xFF0000u;   // rows 0 to 16 of the panel
constexpr unsigned Body = 0x0000FFu;      // rows 17 to 196
constexpr unsigned LastRow = 0xFFFF00u;   // row 197
constexpr unsigned BottomEdge = 0x00FF00u;

// Each band has its own colour, so one screen pixel tells which part of the panel was drawn there.
unsigned PanelPixel(int, int y)
{
    return y < 17 ? TopBand : y == 197 ? LastRow : Body;
}

class CIconsTest : public hudtest::CHudFixture {
protected:
    void SetUp() override
    {
        hudtest::CHudFixture::SetUp();
        // The files must exist before the Load calls below.
        ASSERT_TRUE(ktest::WriteBytes("Graphics/panel_a.bmp", ktest::MakeBmp24(128, 256, PanelPixel)));
        ASSERT_TRUE(ktest::WriteBytes("Graphics/panel_b.bmp",
                                      ktest::MakeBmp24(128, 2, [](int, int) { return BottomEdge; })));
        panel.Load(L"panel_a.bmp", false);
        panel.SetClip(0, 0, 128, 198);
        bottom.Load(L"panel_b.bmp", false);
        bottom.SetClip(0, 0, 128, 2);
        // Drawing carries on without a texture, so a failed load has to stop the test here.
        ASSERT_NE(nullptr, panel.GetTexture());
        ASSERT_NE(nullptr, bottom.GetTexture());
    }
    static void Fill(CState& states, int count)
    {
        // Types count up from 1 without repeats, so each Add brings a new state.
        for (int type = 1; type <= count; ++type)
            states.Add(static_cast<EStateType>(type), 10, false, 0);
    }
    bool Is(int x, int y, unsigned rgb) const { return CGuiTestDevice::near(At(x, y), rgb); }

    CBitmap panel;
    CBitmap bottom;
};

TEST_F(CIconsTest, PanelShrinksBySeventeenPixelsPerState)
{
    struct Row {
        int states;
        int top;        // first panel row on the screen
        unsigned lowest; // the panel row shown at y 357
    };
    // The top is 160 + 17 * lines, with at most 11 lines. With 3 states it is 211, so y 357 shows
    // panel row 357 - 211 = 146, in the body: the panel loses rows at its lower end.
    const Row rows[] = {{0, 160, LastRow}, {1, 177, Body}, {3, 211, Body}, {11, 347, TopBand}, {12, 347, TopBand}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.states << " states");
        CIcons icons(panel, bottom);
        CState states;
        Fill(states, row.states);
        ASSERT_EQ(row.states, states.GetStateCount());
        Draw("CIconsTest_panel", [&] { icons.Draw(states); });
        // Left of the names (x 700 and beyond are clear of the recording font's marks).
        EXPECT_TRUE(Is(700, row.top, TopBand));
        EXPECT_EQ(0u, At(700, row.top - 1));
        EXPECT_TRUE(Is(700, 357, row.lowest));
        EXPECT_TRUE(Is(660, 358, BottomEdge));
        EXPECT_TRUE(Is(787, 359, BottomEdge));
        EXPECT_EQ(0u, At(788, 359));
        EXPECT_EQ(0u, At(700, 360));
        EXPECT_TRUE(Is(787, 357, row.lowest)) << "128 pixels wide";
        EXPECT_EQ(0u, At(659, 300));
        // The game's pictures keep their clips.
        EXPECT_EQ(qv::CRect(0, 0, 128, 198), panel.GetClip());
        // The font is shared by the rows of the table.
        font->calls.clear();
    }
}

TEST_F(CIconsTest, NamesOfTheStatesInYellow)
{
    CIcons icons(panel, bottom);
    CState states;
    states.Add(ST_FROZEN, 5, false, 0);
    states.Add(ST_BURNING, 5, false, 0);
    states.Add(static_cast<EStateType>(21), 0xFFFF, false, 0);
    Draw("CIconsTest_names", [&] { icons.Draw(states); });
    const auto names = font->inColour(0xFFFFFF00u);
    ASSERT_EQ(3u, names.size());
    // The names come in the order of adding, not by type number.
    const wchar_t* expected[] = {L"state 4", L"state 1", L"state 21"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], names[i].text);
        EXPECT_EQ(core::rect<s32>(660, 160 + 17 * i, 786, 177 + 17 * i), names[i].rect);
        EXPECT_FALSE(names[i].hcenter || names[i].vcenter);
    }
    EXPECT_EQ(3u, font->inColour(0xFF000000u).size()) << "each with its shadow";
    EXPECT_TRUE(Is(660, 160, 0xFFFF00u));
}

TEST_F(CIconsTest, MoreThanTenStatesShowTenNamesAndAnEllipsis)
{
    CIcons icons(panel, bottom);
    CState states;
    Fill(states, 12);
    Draw("CIconsTest_twelve", [&] { icons.Draw(states); });
    const auto texts = font->inColour(0xFFFFFF00u);
    ASSERT_EQ(11u, texts.size());
    EXPECT_EQ(L"state 1", texts[0].text);
    EXPECT_EQ(L"state 10", texts[9].text);
    // The tenth line starts at 160 + 17 * 9 = 313; the ellipsis takes the eleventh, ending at 347
    // where the panel begins.
    EXPECT_EQ(core::rect<s32>(660, 313, 786, 330), texts[9].rect);
    EXPECT_EQ(L"...", texts[10].text);
    EXPECT_EQ(core::rect<s32>(660, 330, 786, 347), texts[10].rect);
}

TEST_F(CIconsTest, TenStatesNeedNoEllipsis)
{
    CIcons icons(panel, bottom);
    CState states;
    Fill(states, 10);
    Draw("CIconsTest_ten", [&] { icons.Draw(states); });
    const auto texts = font->inColour(0xFFFFFF00u);
    ASSERT_EQ(10u, texts.size());
    EXPECT_EQ(L"state 10", texts.back().text);
    // An ellipsis line would have pushed the panel down to 347.
    EXPECT_TRUE(Is(700, 330, TopBand)) << "the panel starts at 330";
}

TEST_F(CIconsTest, MissingPicturesLeaveOnlyTheNames)
{
    CBitmap none;
    none.Load(L"missing_panel.bmp", false);
    CIcons icons(none, none);
    CState states;
    Fill(states, 2);
    Draw("CIconsTest_nopictures", [&] { icons.Draw(states); });
    // With two states the panel would cover y 194 to 357, so this point is empty only if no panel
    // is drawn.
    EXPECT_EQ(0u, At(700, 300));
    EXPECT_EQ(2u, font->inColour(0xFFFFFF00u).size());
}

} // namespace
