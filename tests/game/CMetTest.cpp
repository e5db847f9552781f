/*
 * Checks the hero's status readout, from its arithmetic to its pixels. The colour and percentage
 * helpers are called directly with edge values. The fixture then gives a hero known values, and
 * the tests draw the readout and look at the recorded font calls or the resulting frame. Each row
 * makes four font calls in a fixed order (label shadow, label, value shadow, value), and the
 * indices used in the tests rest on that order.
 */
#include "game/CMet.h"

#include <gtest/gtest.h>

#include "common/HudTestSupport.h"

namespace {

using namespace eng;
using hudtest::CRecordingFont;

// The top byte is alpha. Font calls are compared with it, while pixels read back from the frame
// carry none, so it is masked off there.
constexpr unsigned Green = 0xFF00FF00u;
constexpr unsigned Yellow = 0xFFFFFF00u;
constexpr unsigned Red = 0xFFFF0000u;
constexpr unsigned White = 0xFFFFFFFFu;
constexpr unsigned Cyan = 0xFF00FFFFu;

TEST(CMetColour, Thresholds)
{
    struct Row {
        unsigned long value, maximum;
        double upper, lower;
        unsigned colour;
    };
    // A value equal to a limit takes the better colour: 5 of 10 is green and 2 of 10 yellow. The
    // rows with a maximum of 7 fit limits rounded to whole numbers, 3.5 to 4 and 1.4 to 1, so 3 is
    // yellow and 1 is not yet red. A maximum of 0 gives green.
    const Row rows[] = {
        // HP and focus: one half and one fifth.
        {5, 10, 0.5, 0.2, Green},
        {4, 10, 0.5, 0.2, Yellow},
        {2, 10, 0.5, 0.2, Yellow},
        {1, 10, 0.5, 0.2, Red},
        {10, 10, 0.5, 0.2, Green},
        {4, 7, 0.5, 0.2, Green},
        {3, 7, 0.5, 0.2, Yellow},
        {1, 7, 0.5, 0.2, Yellow},
        {0, 7, 0.5, 0.2, Red},
        {0, 0, 0.5, 0.2, Green},
        // Energy and food: one fifth and one twentieth.
        {19, 100, 0.2, 0.05, Yellow},
        {4, 100, 0.2, 0.05, Red},
        {5, 100, 0.2, 0.05, Yellow},
        {20, 100, 0.2, 0.05, Green},
        {150, 100, 0.2, 0.05, Green},
        {4294967295ul, 4294967295ul, 0.2, 0.05, Green},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.value << " of " << row.maximum);
        EXPECT_EQ(row.colour, CMet::ValueColour(row.value, row.maximum, row.upper, row.lower));
    }
}

TEST(CMetColour, PercentTruncatesAndOvershoots)
{
    EXPECT_EQ(19ul, CMet::Percent(19, 100));
    // 200 / 3 is 66.67, and the fraction is dropped rather than rounded up to 67.
    EXPECT_EQ(66ul, CMet::Percent(2, 3));
    EXPECT_EQ(150ul, CMet::Percent(150, 100));
    EXPECT_EQ(0ul, CMet::Percent(0, 100));
    EXPECT_EQ(0ul, CMet::Percent(7, 0)) << "no maximum: no percentage, and no division by zero";
    // Guards against overflow: a product with 100 wrapped at 32 bits would be 4294967196, and
    // dividing that by the maximum would give 0 instead of 100.
    EXPECT_EQ(100ul, CMet::Percent(4294967295ul, 4294967295ul));
}

class CMetTest : public hudtest::CHudFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because hero() is used straight after it.
        hudtest::CHudFixture::SetUp();
        CHero& h = hero();
        h.m_HP = 5;
        h.m_MaxHP = 10;
        h.m_Focus = 1;
        h.m_MaxFocus = 10;
        h.m_Energy = 19;
        h.m_MaxEnergy = 100;
        h.m_Food = 150;
        h.m_FoodCapacity = 100;
        h.SetAttr(ATTR_STR, 10); // carrying limit 85
        // Gold counts as wealth in both the inventory and the sack: 120 + 30 = 150. Burden
        // multiplies weight by amount in both places: 120 * 0 + 2 * 7 + 30 * 1 = 44, shown against
        // the limit of 85.
        h.m_Inv[0] = CItem(CItem::Gold, 120, 0, 0, 0, 0, 0, 0, 0);
        h.m_Inv[0].m_Weight = 0;
        h.m_Inv[1] = CItem(3, 2, 0, 0, 0, 0, 0, 0, 0);
        h.m_Inv[1].m_Weight = 7;
        h.m_Sack.push_back(CItem(CItem::Gold, 30, 0, 0, 0, 0, 0, 0, 0));
        h.m_Sack.back().m_Weight = 1;
    }
};

TEST_F(CMetTest, SixLabelledRowsWithTheirValuesAndColours)
{
    CMet met;
    Draw("CMetTest_rows", [&] { met.Draw(); });
    struct Row {
        const wchar_t* label;
        const wchar_t* value;
        unsigned colour;
    };
    const Row rows[] = {
        {L"Life:", L"5/10", Green},    {L"Focus:", L"1/10", Red},    {L"Energy:", L"19%", Yellow},
        {L"Food:", L"150%", Green},    {L"Burden:", L"44/85", Cyan}, {L"Wealth:", L"150", Cyan},
    };
    const std::vector<CRecordingFont::TCall> shadows = font->inColour(0xFF000000u);
    ASSERT_EQ(24u, font->calls.size()) << "a shadow and a text for each label and value";
    ASSERT_EQ(12u, shadows.size());
    for (int i = 0; i < 6; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i + 1);
        // Rows are 18 pixels apart, so their tops are 30, 48, 66, 84, 102 and 120.
        const int top = 30 + 18 * i;
        const CRecordingFont::TCall& label = font->calls[4 * i + 1];
        EXPECT_EQ(row.label, label.text);
        EXPECT_EQ(White, label.colour);
        EXPECT_EQ(core::rect<s32>(664, top, 764, top + 18), label.rect);
        EXPECT_FALSE(label.hcenter);
        EXPECT_FALSE(label.vcenter);
        // The shadow comes before its text, one pixel to the right and below, so the text is
        // painted over it.
        const CRecordingFont::TCall& labelShadow = font->calls[4 * i];
        EXPECT_EQ(core::rect<s32>(665, top + 1, 765, top + 19), labelShadow.rect);

        const CRecordingFont::TCall& value = font->calls[4 * i + 3];
        EXPECT_EQ(row.value, value.text);
        EXPECT_EQ(row.colour, value.colour);
        // The value starts five pixels after the label with its colon.
        const int x = 669 + 6 * static_cast<int>(std::wcslen(row.label));
        EXPECT_EQ(core::rect<s32>(x, top, x + 100, top + 18), value.rect);
        // Read back: the recording font's mark of the value in its colour, the shadow's below right.
        EXPECT_EQ(row.colour & 0xFFFFFFu, At(x, top));
        EXPECT_EQ(0u, At(x + 3, top + 3));
    }
}

TEST_F(CMetTest, RealFontShowsTheNumbersInTheirColours)
{
    // Must be set before the draw: with the real font in place, the checks have to read pixels
    // instead of recorded calls.
    gui::IGUIFontFactory::DefaultFont = gui.font;
    CMet met;
    Draw("CMetTest_real", [&] { met.Draw(); });
    // Counts the pixels of one colour in a row's band right of x.
    const auto count = [this](int top, int fromX, unsigned rgb) {
        int n = 0;
        for (int y = top; y < top + 18; ++y)
            for (int x = fromX; x < 800; ++x)
                n += ktest::CGuiTestDevice::near(At(x, y), rgb);
        return n;
    };
    // The bands start at the row tops: 30 is life, 48 focus, 66 energy and 102 burden. A larger
    // second argument skips part or all of the label.
    EXPECT_GT(count(30, 664, 0xFFFFFF), 10) << "white label";
    EXPECT_GT(count(30, 690, 0x00FF00), 10) << "green hit points";
    EXPECT_GT(count(48, 690, 0xFF0000), 5) << "red focus";
    EXPECT_GT(count(66, 700, 0xFFFF00), 10) << "yellow energy";
    EXPECT_GT(count(102, 700, 0x00FFFF), 10) << "cyan burden";
    // The focus row below is red; none of it may show in the life row.
    EXPECT_EQ(0, count(30, 690, 0xFF0000));
}

TEST_F(CMetTest, WithoutAHeroNothingIsDrawn)
{
    context->m_pHero = nullptr;
    CMet met;
    Draw("CMetTest_nohero", [&] { met.Draw(); });
    // Not even the labels appear, since without a hero the draw makes no font call at all.
    EXPECT_TRUE(font->calls.empty());
}

TEST_F(CMetTest, NoMaximumShowsZeroPercent)
{
    // Energy is 40 of 0 and food 0 of 0; both must show 0% instead of dividing by zero.
    hero().m_MaxEnergy = 0;
    hero().m_Energy = 40;
    hero().m_FoodCapacity = 0;
    hero().m_Food = 0;
    CMet met;
    Draw("CMetTest_nomax", [&] { met.Draw(); });
    ASSERT_EQ(24u, font->calls.size());
    // Value i is call 4 * i + 3, so 11 is energy (row 2) and 15 is food (row 3).
    EXPECT_EQ(L"0%", font->calls[11].text);
    EXPECT_EQ(L"0%", font->calls[15].text);
}

TEST_F(CMetTest, MissingLabelShowsItsId)
{
    // The context keeps only this table's address, so the table has to live until the draw is
    // done.
    CStringResource bare;
    context->m_pStrings = &bare;
    CMet met;
    Draw("CMetTest_noids", [&] { met.Draw(); });
    ASSERT_EQ(24u, font->calls.size());
    // Call 1 is the first label, after its shadow. The text that could not be found is replaced by
    // its identifier, and the colon is still added.
    EXPECT_EQ(L"STR_TOOLTIP_GUI_HP:", font->calls[1].text);
}

} // namespace
