// The character screen (window 1026) in the running game under Xvfb: opened by the key C and by
// the HUD's character button, closed by C, Escape and its close button with real X input; the
// game screen is back to its pixels afterwards. What it draws for a fixture hero is compared with
// a golden text of the texts the frame drew inside the window; the rows' values for the edge
// cases (lowest and highest training, weapons of each kind, no equipment) come from the sheet.

#include <gtest/gtest.h>

#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "game/CCharacterScreen.h"
#include "game/base/EWindowID.h"
#include "items/CItem.h"
#include "world/GameStruct.h"

#include "common/WatchedWindowSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using eng::gui::CCharacterScreen;

class CCharacterScreenTest : public ktest::CWatchedWindowTest {
protected:
    // The first item type of the category in the shipped table.
    uint16_t TypeOf(uint8_t category)
    {
        const std::vector<TItemInfo>& items = m_game->m_Info.items;
        for (uint16_t t = 1; t < items.size(); ++t)
            if (items[t].category == category)
                return t;
        ADD_FAILURE() << "no item of category " << int(category);
        return 0;
    }
    CItem Item(uint8_t category, uint8_t dmg1, uint8_t dmg2, uint8_t ac)
    {
        CItem item(TypeOf(category), 1, false, 0, 0, MAT_NONE);
        item.m_Dmg1 = dmg1;
        item.m_Dmg2 = dmg2;
        item.m_AC = ac;
        return item;
    }

    // Aldric, 27, with trained attributes, every resistance set, a sword, a helmet, a mail and
    // a shield.
    void DressFixtureHero()
    {
        CHero& hero = *m_game->m_pHero;
        hero.m_Age = 27;
        const uint32_t levels[] = {12, 1, 30, 7, 3, 1};
        for (unsigned a = 0; a < CHero::AttrCount; ++a)
            hero.SetAttr(static_cast<EHeroAttr>(a), levels[a]);
        hero.m_ColdRes = 0;
        hero.m_FireRes = 255;
        hero.m_MagicRes = 7;
        hero.m_MeleeRes = 50;
        hero.m_PoisonRes = 95;
        hero.m_MinDamage = 2;
        hero.m_MaxDamage = 5;
        hero.m_Equip[CHero::SlotRightHand] = Item(1, 3, 8, 0);
        hero.m_Equip[CHero::SlotHead] = Item(10, 0, 0, 2);
        hero.m_Equip[CHero::SlotBody] = Item(11, 0, 0, 6);
        hero.m_Equip[CHero::SlotLeftHand] = Item(9, 0, 0, 15);
    }

    // The texts the recorded frame drew inside the window, one line each: the colour, the
    // position relative to the window and the text. A value's x is written "+7" when it starts
    // 7 pixels after its label (without the colon), as the sheet lays them out; shadows are left
    // out.
    std::string Golden()
    {
        const eng::core::rect<eng::s32>& w = m_game->m_Rect;
        std::ostringstream out;
        int labelEnd = -1000;
        for (const ktest::TDrawnText& call : m_game->m_Texts) {
            const int x = call.rect.upperLeft.x - w.upperLeft.x, y = call.rect.upperLeft.y - w.upperLeft.y;
            if (call.colour == 0xFF000000u || x < 0 || y < 0 || x >= w.getWidth() || y >= w.getHeight())
                continue;
            const std::string text(call.text.begin(), call.text.end());
            char head[40];
            if (call.colour == 0xFF00FFFFu && x == labelEnd + 7)
                std::snprintf(head, sizeof head, "%08x +7,%d ", call.colour, y);
            else
                std::snprintf(head, sizeof head, "%08x %d,%d ", call.colour, x, y);
            out << head << text << "\n";
            if (call.colour == 0xFFFFFF00u && !call.text.empty() && call.text.back() == L':') {
                const std::wstring label = call.text.substr(0, call.text.size() - 1);
                labelEnd = x + eng::gui::IGUIFontFactory::DefaultFont->getDimension(label.c_str()).width;
            }
        }
        return out.str();
    }
};

TEST_F(CCharacterScreenTest, TheSheetOfTheFixtureHeroAsItIsDrawn)
{
    DressFixtureHero();
    ASSERT_TRUE(Session(WND_CHARACTER, "character_screen", [](ktest::CXClient& c) { c.tapKey(XK_c); },
                        [](ktest::CXClient& c) { c.tapKey(XK_c); }));
    // The caption and the close button's text are drawn by the skin in colours of its own.
    const std::string expected = "ffffffff 52,30 Aldric (Age 27)\n"
                                 "ffffff00 15,75 Strength:\n"
                                 "ff00ffff +7,75 12\n"
                                 "ffffff00 15,90 Dexterity:\n"
                                 "ff00ffff +7,90 1\n"
                                 "ffffff00 15,105 Vitality:\n"
                                 "ff00ffff +7,105 30\n"
                                 "ffffff00 15,120 Intelligence:\n"
                                 "ff00ffff +7,120 7\n"
                                 "ffffff00 15,135 Appearance:\n"
                                 "ff00ffff +7,135 3\n"
                                 "ffffff00 15,150 Reputation:\n"
                                 "ff00ffff +7,150 1\n"
                                 "ffffff00 115,75 Cold:\n"
                                 "ff00ffff +7,75 0%\n"
                                 "ffffff00 115,90 Fire:\n"
                                 "ff00ffff +7,90 255%\n"
                                 "ffffff00 115,105 Magic:\n"
                                 "ff00ffff +7,105 7%\n"
                                 "ffffff00 115,120 Melee:\n"
                                 "ff00ffff +7,120 50%\n"
                                 "ffffff00 115,135 Poison:\n"
                                 "ff00ffff +7,135 95%\n"
                                 "ffffff00 15,175 Damage:\n"
                                 "ff00ffff +7,175 5-13\n"
                                 "ffffff00 15,190 Armour:\n"
                                 "ff00ffff +7,190 8\n"
                                 "ffffff00 15,205 Block:\n"
                                 "ff00ffff +7,205 15%\n";
    const std::string golden = Golden();
    EXPECT_NE(std::string::npos, golden.find(expected)) << golden;
    EXPECT_EQ(S(L"STR_DLG_TITLE_CHAR"), m_game->m_Caption);
    EXPECT_EQ(100, m_game->m_Rect.upperLeft.x);
    EXPECT_EQ(280, m_game->m_Rect.getWidth());
    EXPECT_EQ(270, m_game->m_Rect.getHeight());
}

// A hero without a name of his own is the Wanderer on his sheet, as on the HUD and in his save.
TEST_F(CCharacterScreenTest, TheSheetOfANamelessHeroNamesTheWanderer)
{
    DressFixtureHero();
    m_game->m_pHero->m_Name.clear();
    ASSERT_TRUE(Session(WND_CHARACTER, "character_screen", [](ktest::CXClient& c) { c.tapKey(XK_c); },
                        [](ktest::CXClient& c) { c.tapKey(XK_c); }));
    const std::wstring name = S(L"STR_GAME_DEFAULT_HERO_NAME");
    const std::string wanderer(name.begin(), name.end());
    ASSERT_FALSE(wanderer.empty());
    const std::string golden = Golden();
    EXPECT_NE(std::string::npos, golden.find("ffffffff 52,30 " + wanderer + " (Age 27)\n")) << golden;
}

TEST_F(CCharacterScreenTest, OpensByKeyAndButtonClosesByCEscapeAndCloseAndLeavesTheScreenAsItWas)
{
    Pump(200);
    const std::vector<unsigned> baseline = Shot();
    ASSERT_FALSE(baseline.empty());
    const std::function<void(ktest::CXClient&)> keyC = [](ktest::CXClient& c) { c.tapKey(XK_c); };
    const std::function<void(ktest::CXClient&)> hudButton = [this](ktest::CXClient& c) { Click(c, 676, 445); };
    const struct {
        const char* what;
        std::function<void(ktest::CXClient&)> open, close;
    } rows[] = {
        {"C, then C", keyC, keyC},
        {"the character button, then Escape", hudButton, [](ktest::CXClient& c) { c.tapKey(XK_Escape); }},
        {"C, an arrow and a click swallowed, then Close",
         keyC,
         [this](ktest::CXClient& c) {
             c.tapKey(XK_Right);
             Click(c, 40, 300); // on the map view beside the window
             Click(c, 100 + 80 + 60, 100 + 240 + 10);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CheckSession(WND_CHARACTER, "character_screen_open", L"STR_DLG_TITLE_CHAR", baseline, row.open, row.close);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(CCharacterScreenTest, RowsForTheEdgesOfTrainingResistancesAndEquipment)
{
    CHero& hero = *m_game->m_pHero;
    auto value = [&](size_t row) { return CCharacterScreen::SheetRows(hero)[row].value; };
    // Lowest and highest training.
    for (unsigned a = 0; a < CHero::AttrCount; ++a)
        hero.m_AttrTraining[a] = 0;
    for (size_t row = 0; row < 6; ++row)
        EXPECT_EQ(L"1", value(row));
    for (unsigned a = 0; a < CHero::AttrCount; ++a)
        hero.m_AttrTraining[a] = 0xFFFFFFFFu;
    for (size_t row = 0; row < 6; ++row)
        EXPECT_EQ(L"30", value(row));

    hero.m_MinDamage = 1;
    hero.m_MaxDamage = 4;
    for (CItem& item : hero.m_Equip)
        item.Clear();
    struct TRow {
        const char* what;
        uint8_t weaponCategory; // 0: no weapon
        std::wstring damage;
    };
    const TRow rows[] = {
        {"no equipment: the hero's own pair", 0, L"1-4"},
        {"a weapon of category 1 adds its pair", 1, L"4-13"},
        {"category 4 replaces the pair", 4, L"3-9"},
        {"category 5 replaces the pair", 5, L"3-9"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.weaponCategory)
            hero.m_Equip[CHero::SlotRightHand] = Item(row.weaponCategory, 3, 9, 0);
        EXPECT_EQ(row.damage, value(11));
        EXPECT_EQ(L"0", value(12));
        EXPECT_EQ(L"0%", value(13));
    }
    // Labels: the attributes and resistances capitalised, the reports as the file spells them.
    const std::vector<CCharacterScreen::TRow> sheet = CCharacterScreen::SheetRows(hero);
    EXPECT_EQ(qv::up_first(S(L"STR_GAME_RES_N_COLD")), sheet[6].label);
    EXPECT_EQ(L"Cold", sheet[6].label);
    EXPECT_EQ(S(L"STR_CHAR_AC_REPORT"), sheet[12].label);
}

TEST_F(CCharacterScreenTest, APortraitIndexOutsideTheTableDrawsTheFirstEntry)
{
    CHero& hero = *m_game->m_pHero;
    const std::vector<THeroInfo>& table = m_game->m_HeroInfo;
    ASSERT_GE(table.size(), 2u);
    const struct {
        uint16_t index;
        const THeroInfo* entry;
    } rows[] = {
        {0, &table[0]},
        {static_cast<uint16_t>(table.size() - 1), &table.back()},
        {static_cast<uint16_t>(table.size()), &table[0]},
        {0xFFFF, &table[0]},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        hero.m_HeroKind = row.index;
        EXPECT_EQ(row.entry, CCharacterScreen::PortraitEntry(hero, table));
    }
    EXPECT_EQ(nullptr, CCharacterScreen::PortraitEntry(hero, {}));
    // The window draws with that index without reading past the table.
    hero.m_HeroKind = 0xFFFF;
    ASSERT_TRUE(Session(WND_CHARACTER, "character_screen_bad_portrait", [](ktest::CXClient& c) { c.tapKey(XK_c); },
                        [](ktest::CXClient& c) { c.tapKey(XK_Escape); }));
}

} // namespace
