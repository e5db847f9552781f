/*
 * Checks the text lines shown for a unique item and the placing of the box that holds them. A test
 * context fills small item, text and spell tables; the item's data leads to a bonus set, and each
 * bonus in that set gives at most one line below the title and a blank line. UniqueItemDescLines
 * receives only the item, yet its result follows the tables of the context, so a context must be
 * alive during the call. The box test needs no context, as it works from measured lines and a
 * pointer position alone.
 */
#include <gtest/gtest.h>

#include "common/ItemTestTables.h"
#include "items/CItem.h"
#include "items/UniqueItemDesc.h"

#include <string>
#include <vector>

namespace {

constexpr uint16_t Crown = 10;   // unique, bonus set 3 (in the low 16 bits of its data)
constexpr uint16_t Plain = 11;   // the same set number, not unique
constexpr uint16_t Lonely = 12;  // unique, a set number without a set
constexpr uint16_t CrownSet = 3;

class CUniqueDescContext : public ktest::CItemTestContext {
public:
    CUniqueDescContext()
    {
        m_Info.items[Crown] = ktest::MakeItemInfo(L"crown", 10, 10, 2);
        m_Info.items[Crown].flags = 0x01;
        // The data becomes 0x70003, so the set is found only if the upper bits are masked off:
        // 0x70003 & 0xFFFF = 3.
        m_Info.items[Crown].data = 0x70000u + CrownSet;
        m_Info.items[Plain] = ktest::MakeItemInfo(L"cap", 10, 10, 2);
        m_Info.items[Plain].data = CrownSet;
        m_Info.items[Lonely] = ktest::MakeItemInfo(L"orb", 13, 10, 2);
        m_Info.items[Lonely].flags = 0x01;
        m_Info.items[Lonely].data = 99;
        for (const wchar_t* attr : {L"strength", L"dexterity", L"vitality"})
            m_Texts.AddString(attr, attr == std::wstring(L"strength") ? L"STR_GAME_ATR_N_STR" : attr);
        m_Texts.AddString(L"skill 0", L"STR_SKILL_BEFORE_SIDEARMS");
        m_Texts.AddString(L"sidearms", L"STR_OTHER_SKILL_SIDEARMS");
        m_Texts.AddString(L"axes", L"STR_SKILL_2");
        // Each text is its own id without the first four characters, so STR_BONUS_AC reads
        // BONUS_AC and an expected line shows which id was looked up.
        for (const wchar_t* id : {L"STR_GAME_RES_N_FIRE", L"STR_GAME_RES_N_COLD", L"STR_GAME_RES_N_MAGIC",
                                  L"STR_GAME_RES_N_MELEE", L"STR_GAME_RES_N_POISON", L"STR_BONUS_SELF_DAMAGE",
                                  L"STR_BONUS_DAMAGE", L"STR_BONUS_AC", L"STR_BONUS_VAMPIRISM", L"STR_BONUS_FEED",
                                  L"STR_BONUS_HUNGER", L"STR_BONUS_STRAIN", L"STR_BONUS_NONE"})
            m_Texts.AddString(std::wstring(id).substr(4), id);
        m_Info.spells.resize(2);
        m_Info.spells[1].name = L"frost";
    }
};

// The count has to be at least one here, because an item with count 0 gets no description.
CItem Of(uint16_t type)
{
    CItem item;
    item.m_Type = type;
    item.m_Count = 1;
    return item;
}

TEST(UniqueItemDescTest, OneLinePerBonusKind)
{
    CUniqueDescContext game;
    const struct {
        TUniqueBonusData bonus;
        const wchar_t* line; // null: no line
    } rows[] = {
        {{0, 0, 5, 0}, nullptr},
        {{1, 1, 5, 0}, L"Dexterity +5"},
        {{2, 1, 15, 0}, L"frost +15"},
        {{2, 7, 15, 0}, nullptr}, // no such spell
        {{3, 2, 10, 0}, L"axes +10"},
        {{3, 40, 10, 0}, nullptr}, // beyond the named skills
        {{4, 1, 50, 0}, L"GAME_RES_N_FIRE +50"},
        {{4, 2, 50, 0}, L"GAME_RES_N_COLD +50"},
        {{4, 3, 50, 0}, L"GAME_RES_N_MAGIC +50"},
        {{4, 4, 50, 0}, L"GAME_RES_N_MELEE +50"},
        {{4, 5, 50, 0}, L"GAME_RES_N_POISON +50"},
        {{4, 6, 50, 0}, nullptr},
        {{5, 5, 1, 2}, L"BONUS_SELF_DAMAGE +1"},
        {{6, 0, 3, 0}, L"BONUS_DAMAGE +3"},
        {{7, 0, 20, 0}, L"BONUS_AC +20"},
        {{8, 0, 0, 0}, L"BONUS_VAMPIRISM"},
        {{9, 0, 0, 0}, L"BONUS_FEED"},
        {{10, 0, 0, 0}, L"BONUS_HUNGER"},
        {{11, 0, 0, 0}, L"BONUS_STRAIN"},
        {{12, 0, 0, 0}, nullptr},
    };
    for (const auto& row : rows) {
        // Kind and parameter share one number in the trace: kind 3 with parameter 40 shows as 340.
        SCOPED_TRACE(row.bonus.m_Kind * 100 + row.bonus.m_Param);
        game.m_UniqueBonus[CrownSet] = {row.bonus};
        // Title and blank line stay even when the only bonus gives no line, as for kind 0 or an
        // unknown spell.
        std::vector<std::wstring> expected = {L"Crown", L""};
        if (row.line)
            expected.push_back(row.line);
        EXPECT_EQ(UniqueItemDescLines(Of(Crown)), expected);
    }
    // A whole set in its order.
    game.m_UniqueBonus[CrownSet] = {{6, 0, 3, 0}, {0, 0, 0, 0}, {9, 0, 0, 0}, {1, 0, 2, 0}};
    // The entry of kind 0 in second place is skipped and does not end the list, so the two bonuses
    // after it still appear.
    EXPECT_EQ(UniqueItemDescLines(Of(Crown)),
              (std::vector<std::wstring>{L"Crown", L"", L"BONUS_DAMAGE +3", L"BONUS_FEED", L"Strength +2"}));
}

TEST(UniqueItemDescTest, OnlyUniqueItemsHaveADescription)
{
    CUniqueDescContext game;
    game.m_UniqueBonus[CrownSet] = {{6, 0, 3, 0}};
    // An item whose set number has no set still gets a title, with the "none" text in place of
    // bonuses. The cases below return no lines at all, not even the title.
    EXPECT_EQ(UniqueItemDescLines(Of(Lonely)), (std::vector<std::wstring>{L"Orb", L"", L"BONUS_NONE"}));
    EXPECT_TRUE(UniqueItemDescLines(Of(Plain)).empty());
    EXPECT_TRUE(UniqueItemDescLines(Of(CItem::CorpseBase)).empty());
    EXPECT_TRUE(UniqueItemDescLines(Of(500)).empty()) << "a type outside the table";
    CItem empty = Of(Crown);
    empty.m_Count = 0;
    EXPECT_TRUE(UniqueItemDescLines(empty).empty());
}

TEST(UniqueItemDescTest, BoxStandsRightOfThePointerAndEndsBelowIt)
{
    // The heights add up to 12 + 12 + 14 = 38, which sets the top at 200 - 38 = 162. The box is 38
    // + 9 = 47 high and so ends at 209. Its width is the widest line plus 3 on either side, 70 + 6
    // = 76, and it starts 16 to the right of the pointer.
    const TUniqueDescLayout box = UniqueItemDescLayout({{40, 12}, {0, 12}, {70, 14}}, 100, 200);
    EXPECT_EQ(box.m_X, 116);
    EXPECT_EQ(box.m_Y, 200 - 38);
    EXPECT_EQ(box.m_Width, 76);
    EXPECT_EQ(box.m_Height, 47);
    EXPECT_EQ(box.m_Y + box.m_Height, 209);
    EXPECT_EQ(box.m_TextX, 119);
    EXPECT_EQ(box.m_TextY, 165);
    EXPECT_EQ(box.m_TextWidth, 70);
    EXPECT_EQ(box.m_LineHeight, 14) << "the last line's height";
}

} // namespace
