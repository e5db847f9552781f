/*
 * Checks the bar of four quick spell slots by drawing it and reading back pixels and font calls. A
 * slot holds a spell number, the spell table turns that into an icon number, and the icon number
 * picks a cell of the sheet. Every cell has its own colour, so one pixel in a slot tells which
 * cell was drawn. The remaining tests cover slots without a usable spell, a sheet that fails to
 * load and a missing hero.
 */
#include "game/CQuickSpells.h"

#include <gtest/gtest.h>

#include "common/HudTestSupport.h"

namespace {

using namespace eng;

// A sheet of 4 x 2 cells of 32 x 32, cell k painted in CellRgb(k), with a 1-pixel magenta border
// in cell 5 (transparent once colour-keyed).
unsigned CellRgb(int cell)
{
    // None of the colours is black, so a reading of 0 always means that no picture was drawn
    // there.
    static const unsigned colours[8] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u,
                                        0x00FFFFu, 0x808080u, 0xFF8000u, 0x8000FFu};
    return colours[cell];
}
unsigned SheetPixel(int x, int y)
{
    // Cells are numbered row by row, four to a row: the pixel at (40, 35) lies in cell 1 * 4 + 1 =
    // 5.
    const int cell = (y / 32) * 4 + x / 32;
    if (cell == 5 && (x % 32 == 0 || y % 32 == 0))
        return 0xFF00FFu;
    return CellRgb(cell);
}

class CQuickSpellsTest : public hudtest::CHudFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the context and the hero are used below; the
        // sheet's file must be written before Load reads it.
        hudtest::CHudFixture::SetUp();
        ASSERT_TRUE(ktest::WriteBytes("Graphics/spells.bmp", ktest::MakeBmp24(128, 64, SheetPixel)));
        sheet.Load(L"spells.bmp", true);
        ASSERT_NE(nullptr, sheet.GetTexture());
        sheet.SetClipSize(qv::CSize(32, 32));
        sheet.SetClip(0, 0, 32, 32);
        // Spell n shows cell icons[n].
        const uint16_t icons[] = {3, 1, 5, 7, 0};
        // The icon numbers deliberately differ from most spell numbers, so a bar that used the
        // spell number itself as the cell would fail.
        for (uint16_t icon : icons) {
            TSpellInfo spell;
            spell.icon = icon;
            context->m_Info.spells.push_back(spell);
        }
        // Every slot starts empty, and each test fills only those it needs.
        for (uint16_t& slot : hero().m_QuickSpells)
            slot = CHero::NoSpell;
    }
    // The picture's colour in slot i.
    unsigned SlotCentre(int i) const { return At(658 + 33 * i + 20, 378 + 20); }

    CBitmap sheet;
};

TEST_F(CQuickSpellsTest, FilledSlotsShowTheirSpellsCellAndEverySlotItsNumber)
{
    hero().m_QuickSpells[0] = 1; // cell 1
    hero().m_QuickSpells[2] = 3; // cell 7
    hero().m_QuickSpells[3] = 2; // cell 5, with its transparent border
    CQuickSpells bar(sheet);
    Draw("CQuickSpellsTest_slots", [&] { bar.Draw(); });
    EXPECT_EQ(CellRgb(1), SlotCentre(0));
    EXPECT_EQ(0u, SlotCentre(1)) << "an empty slot";
    EXPECT_EQ(CellRgb(7), SlotCentre(2));
    EXPECT_EQ(CellRgb(5), SlotCentre(3));
    // The cells' edges: 32 x 32 from (658 + 33 i, 378).
    EXPECT_EQ(CellRgb(1), At(689, 409));
    // Slots are 33 pixels apart but cells only 32 wide, so column 658 + 32 = 690 stays blank
    // between slots 0 and 1.
    EXPECT_EQ(0u, At(690, 395));
    EXPECT_EQ(0u, At(700, 410));
    // Slot 3 starts at 658 + 99 = 757, so this is the corner of cell 5's magenta border; one pixel
    // further in, its own colour begins.
    EXPECT_EQ(0u, At(757, 378)) << "magenta is transparent";
    EXPECT_EQ(CellRgb(5), At(758, 379));

    const auto numbers = font->inColour(0xFFFFFF00u);
    ASSERT_EQ(4u, numbers.size());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::to_wstring(i + 1), numbers[i].text);
        // The number's rectangle is the slot's, moved 2 pixels right and 1 down.
        EXPECT_EQ(core::rect<s32>(660 + 33 * i, 379, 692 + 33 * i, 411), numbers[i].rect);
        EXPECT_FALSE(numbers[i].hcenter || numbers[i].vcenter);
    }
    EXPECT_EQ(4u, font->inColour(0xFF000000u).size()) << "each with its shadow";
    // The numbers lie on the pictures.
    EXPECT_EQ(0xFFFF00u, At(660, 379));
    EXPECT_EQ(0xFFFF00u, At(660 + 66, 379));
    // The sheet is left as it was.
    EXPECT_EQ(qv::CRect(0, 0, 32, 32), sheet.GetClip());
}

TEST_F(CQuickSpellsTest, NumbersAreDrawnWhenEverySlotIsEmpty)
{
    CQuickSpells bar(sheet);
    Draw("CQuickSpellsTest_empty", [&] { bar.Draw(); });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0u, SlotCentre(i));
    ASSERT_EQ(4u, font->inColour(0xFFFFFF00u).size());
    EXPECT_EQ(L"4", font->inColour(0xFFFFFF00u)[3].text);
}

TEST_F(CQuickSpellsTest, SpellBeyondTheTableGetsNoPicture)
{
    // The first number past the end of the table, the nearest one that must be refused.
    hero().m_QuickSpells[0] = 5; // the table holds spells 0 to 4
    hero().m_QuickSpells[1] = 0xFFFF;
    // A valid spell after two unusable ones shows that those do not stop the rest of the bar.
    hero().m_QuickSpells[2] = 4; // cell 0
    CQuickSpells bar(sheet);
    Draw("CQuickSpellsTest_beyond", [&] { bar.Draw(); });
    EXPECT_EQ(0u, SlotCentre(0));
    EXPECT_EQ(0u, SlotCentre(1));
    EXPECT_EQ(CellRgb(0), SlotCentre(2));
    EXPECT_EQ(4u, font->inColour(0xFFFFFF00u).size());
}

TEST_F(CQuickSpellsTest, MissingSheetDrawsOnlyTheNumbers)
{
    // The slot holds a valid spell, so only the absent sheet can keep its picture away.
    hero().m_QuickSpells[0] = 1;
    CBitmap missing;
    missing.Load(L"nosuchsheet.bmp", true);
    CQuickSpells bar(missing);
    Draw("CQuickSpellsTest_nosheet", [&] { bar.Draw(); });
    EXPECT_EQ(0u, SlotCentre(0));
    EXPECT_EQ(4u, font->inColour(0xFFFFFF00u).size());
}

TEST_F(CQuickSpellsTest, WithoutAHeroNothingIsDrawn)
{
    context->m_pHero = nullptr;
    CQuickSpells bar(sheet);
    Draw("CQuickSpellsTest_nohero", [&] { bar.Draw(); });
    // An empty bar still shows its numbers, but without a hero even those are left out.
    EXPECT_TRUE(font->calls.empty());
}

} // namespace
