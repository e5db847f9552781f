// The lookups that scripts use, on a game object without a device: small tables of its own in
// both languages, names compared without case, corpses, "#" numbers, the creature in turn, NPCs
// and the errors of failed lookups.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "common/GameTestAccess.h"
#include "common/ScratchDir.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "game/base/CTime.h"
#include "world/CEntityError.h"
#include "world/CLoc.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Checks lookups against hand-made tables in which the expected id is, corpses aside, the position
// in the table. SetUp copies the content data, makes the game object, publishes it through Game
// and SetGameContext and then replaces its tables. The tests call the lookups directly, several of
// them from rows that pair an input with the id or exception it must give. Two tests point the
// game at creatures or locations of their own, and those pointers must be cleared before the game
// is destroyed.
template <typename T> T Named(const wchar_t* name)
{
    T record;
    record.name = name;
    return record;
}

// Family 255 marks NPCs: GetNpcIdByName accepts a Hedda and throws for Ghoul, whose family is 2.
TMonsterInfo Monster(const wchar_t* name, const wchar_t* description, uint16_t family)
{
    TMonsterInfo m;
    m.name = name;
    m.nameb = name;
    m.description = description;
    m.family = family;
    m.hp = 10;
    return m;
}

// Interface language: items "Sword", "Shield", ...; the script language has its own names.
void FillTables(TGameObjInfo& info, const wchar_t* sword, const wchar_t* wolf)
{
    // The item named "#" serves the lookup of the bare sign. The fillers make ten items, so "#9"
    // is the last number that resolves and "#12" lies outside.
    info.items = {Named<TItemInfo>(sword), Named<TItemInfo>(L"Shield"), Named<TItemInfo>(L"#")};
    for (int i = 3; i < 10; ++i)
        info.items.push_back(Named<TItemInfo>(L"filler"));
    // The two Heddas, ids 2 and 3, share name and family and are told apart by description. Ghoul
    // shares the smith's description but not the family.
    info.monsters = {Monster(wolf, L"", 1), Monster(L"Rat", L"", 1), Monster(L"Hedda", L"smith", 255),
                     Monster(L"Hedda", L"healer", 255), Monster(L"Ghoul", L"smith", 2)};
    for (int i = 5; i < 8; ++i)
        info.monsters.push_back(Monster(L"Bat", L"", 1));
    info.spells = {Named<TSpellInfo>(L"Spark"), Named<TSpellInfo>(L"Frost")};
    info.terrains = {Named<TTerrainInfo>(L"Grass")};
    info.objects = {Named<TObjectInfo>(L"Tree"), Named<TObjectInfo>(L"Rock")};
}

class CGameLookupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string copy = std::string("cp -r ") + KESTRUNE_CONTENT_DIR + "/Data .";
        ASSERT_EQ(0, std::system(copy.c_str()));
        m_game = std::make_unique<CGame>();
        Game = m_game.get();
        SetGameContext(m_game.get());
        m_game->m_Strings.LoadFile(L"Data/strings.en.txt", nullptr);
        FillTables(m_game->m_Info, L"Sword", L"Wolf");
        // One entry for each of the eight monster types, so it must follow FillTables, which sets
        // their number.
        CGameTestAccess::KillStats(*m_game).assign(m_game->m_Info.monsters.size(), TStatEntry());
    }
    void TearDown() override
    {
        // The creature test leaves this pointing at a creature of a location that ended with the
        // test body, so it is cleared before the game is destroyed.
        m_game->m_pCurrentCreature = nullptr;
        m_game.reset();
        Game = nullptr;
    }

    ktest::ScratchDir m_dir;
    std::unique_ptr<CGame> m_game;
};

TEST_F(CGameLookupsTest, ItemNamesByNameNumberAndCorpse)
{
    // The valid flag and the id come from separate calls that can differ: "#12" has the form of a
    // number and counts as valid, but the lookup throws since the table ends at 9, while "#" is
    // not valid and still finds item 2. A kind starting with "##" asks for a corpse, whose id is
    // 50000 plus the monster's index: rat gives 50001, and bat 50005, the first of three types
    // with that name.
    const struct {
        const wchar_t* name;
        const wchar_t* kind;
        bool valid;
        int id; // -1: throws "Invalid item name: " and the name
    } rows[] = {
        {L"sWORD", L"", true, 0},
        {L"Shield", L"weapon", true, 1},
        {L"Axe", L"", false, 0xFFFF},
        {L"#0", L"", true, 0},
        {L"#007", L"", true, 7},
        {L"#9", L"", true, 9},
        {L"#12", L"", true, -1},
        {L"#abc", L"", false, 0},
        {L"#", L"", false, 2}, // "#" alone is looked up as a name
        {L"rat", L"##", true, 50001},
        {L"bat", L"##corpse", true, 50005},
        {L"Sword", L"##", false, 0xFFFF},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::string(row.name, row.name + wcslen(row.name)));
        EXPECT_EQ(row.valid, m_game->IsItemNameValid(row.name, row.kind));
        if (row.id < 0) {
            try {
                m_game->GetItemByName(row.name, row.kind);
                ADD_FAILURE() << "no exception";
            } catch (qv::CException& e) {
                EXPECT_EQ(std::wstring(L"Invalid item name: ") + row.name, e.GetShortMessage());
            }
        } else {
            EXPECT_EQ(row.id, m_game->GetItemByName(row.name, row.kind));
        }
    }
    EXPECT_EQ(1, m_game->GetMonsterByName(L"RAT"));
    // Not found is 0xFFFE for monsters but 0xFFFF for items, so one test does not serve both.
    EXPECT_EQ(0xFFFE, m_game->GetMonsterByName(L"Dragon"));
}

TEST_F(CGameLookupsTest, TheScriptLanguageTablesServeScriptsWhenTheLanguagesDiffer)
{
    FillTables(m_game->m_ScriptInfo, L"Miecz", L"Wilk");
    m_game->m_bScriptLangDiffers = true;
    EXPECT_EQ(0, m_game->GetItemByName(L"miecz", L""));
    // Only the script tables are searched, with no second try in the interface language.
    EXPECT_EQ(0xFFFF, m_game->GetItemByName(L"Sword", L""));
    EXPECT_EQ(0, m_game->GetMonsterByName(L"Wilk"));
    unsigned short index = 99;
    m_game->FindEntity(EID_MONSTER, L"wilk", index);
    EXPECT_EQ(0, index);
    EXPECT_THROW(m_game->FindEntity(EID_ITEM, L"Sword", index), CEntityError);
}

TEST_F(CGameLookupsTest, FindEntityByKindAndItsErrors)
{
    const struct {
        EEntityID kind;
        const wchar_t* name;
        int index; // -1: CEntityError
    } rows[] = {
        {EID_ITEM, L"shield", 1},     {EID_MONSTER, L"Rat", 1},  {EID_SPELL, L"FROST", 1},
        {EID_TERRAIN, L"grass", 0},   {EID_OBJECT, L"Rock", 1},  {EID_NPC, L"Hedda", -1},
        {EID_SPELL, L"Fireball", -1}, {static_cast<EEntityID>(6), L"Rock", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        unsigned short index = 77;
        if (row.index < 0) {
            EXPECT_THROW(m_game->FindEntity(row.kind, row.name, index), CEntityError);
            // A failed lookup leaves the caller's variable as it was.
            EXPECT_EQ(77, index);
        } else {
            m_game->FindEntity(row.kind, row.name, index);
            EXPECT_EQ(row.index, index);
        }
    }
}

TEST_F(CGameLookupsTest, NpcsByNameAndDescriptionAndTheCreatureInTurn)
{
    EXPECT_EQ(3u, m_game->GetNpcIdByName(L"hedda", L"HEALER"));
    EXPECT_THROW(m_game->GetNpcIdByName(L"Ghoul", L"smith"), qv::CException) << "not of the NPC family";
    try {
        m_game->GetNpcIdByName(L"Olaf", L"guard");
        ADD_FAILURE() << "no exception";
    } catch (qv::CException& e) {
        EXPECT_EQ(std::wstring(L"NPC not found: Olaf, guard"), e.GetShortMessage());
    }
    EXPECT_TRUE(m_game->IsNpcAlive(L"Hedda", L"smith"));
    // Type 2 is Hedda the smith, so the healer of the same name stays alive. A name that is not in
    // the table gives false, without an exception.
    m_game->AddHeroKill(2);
    EXPECT_FALSE(m_game->IsNpcAlive(L"Hedda", L"smith"));
    EXPECT_TRUE(m_game->IsNpcAlive(L"Hedda", L"healer"));
    EXPECT_FALSE(m_game->IsNpcAlive(L"Nobody", L""));

    CLoc loc;
    loc.CreateLoc(L"test", 8, 8, 0, 0);
    auto* rat = new CMonster;
    rat->Create(1, 2, 2);
    auto* hedda = new CNpc(L"Hedda", L"hedda.k", 3, 4, 4, AI_IDLE);
    // The empty slot stands before Hedda, so the search has to step over a null pointer to reach
    // her.
    loc.m_Monsters = {rat, nullptr, hedda};
    // The second argument does not decide the match, as this Hedda's type is described as healer;
    // it shows up in the error text below.
    EXPECT_EQ(hedda, m_game->FindNPC(L"HEDDA", L"quest", &loc));
    try {
        m_game->FindNPC(L"Rat", L"in the cellar", &loc);
        ADD_FAILURE() << "a monster is no NPC";
    } catch (qv::CException& e) {
        EXPECT_EQ(std::wstring(L"NPC not found: Rat, in the cellar"), e.GetShortMessage());
    }
    EXPECT_THROW(m_game->FindNPC(L"Hedda", L"", nullptr), qv::CException);

    // With no creature in turn, one call answers null and the other throws.
    EXPECT_EQ(nullptr, m_game->GetThisMonster());
    EXPECT_THROW(m_game->GetThisNPC(), qv::CException);
    m_game->m_pCurrentCreature = rat;
    EXPECT_EQ(rat, m_game->GetThisMonster());
    try {
        m_game->GetThisNPC();
        ADD_FAILURE() << "no exception";
    } catch (qv::CException& e) {
        EXPECT_EQ(std::wstring(L"Current monster is not a NPC!"), e.GetShortMessage());
    }
    m_game->m_pCurrentCreature = hedda;
    EXPECT_EQ(hedda, m_game->GetThisNPC());
    m_game->m_pCurrentMonsterType = &m_game->m_Info.monsters[3];
    EXPECT_EQ(&m_game->m_Info.monsters[3], m_game->GetThisMonsterType());
    EXPECT_EQ(GS_LOADING, m_game->GetGameState());
}

TEST_F(CGameLookupsTest, SkillNamesAndTheTimeSinceTheLastVisit)
{
    const int first = m_game->m_Strings.GetIntID(L"STR_OTHER_SKILL_SIDEARMS");
    ASSERT_GT(first, 0);
    // Skill names lie one after another from the sidearms string, which is skill 1, so skill n is
    // at first + n - 1: skill 3 at first + 2, skill 27 at first + 26.
    EXPECT_EQ(m_game->m_Strings.GetString(first + 2), m_game->GetSkillName(3, false));
    EXPECT_EQ(m_game->m_Strings.GetString(first + 26), m_game->GetSkillName(27, false));
    // Skill 0, the unnamed weapon skill, has no name in either language.
    for (const auto& bad : {std::make_pair(28, false), std::make_pair(29, true), std::make_pair(0, true),
                            std::make_pair(0, false)}) {
        SCOPED_TRACE(bad.first);
        try {
            m_game->GetSkillName(static_cast<uint16_t>(bad.first), bad.second);
            ADD_FAILURE() << "no exception";
        } catch (qv::CException& e) {
            EXPECT_EQ(qv::strf(L"Invalid Skill ID (%i)", bad.first), e.GetShortMessage());
        }
    }

    CLoc loc;
    loc.CreateLoc(L"test", 4, 4, 0, 0);
    m_game->m_pCurLoc = &loc;
    CTime::Reset(201 * CTime::Year);
    loc.m_LastExitTime = CTime::Year;
    // 200 years of 18662400 seconds each. The number is above 2147483647, so it fits 32 bits only
    // when unsigned.
    EXPECT_EQ(3732480000u, m_game->GetLastVisitTimeDiff());
    loc.m_LastExitTime = 201 * CTime::Year - 90;
    EXPECT_EQ(90u, m_game->GetLastVisitTimeDiff());
    loc.m_LastExitTime = 202 * CTime::Year;
    // An exit time later than now gives 0 instead of wrapping to a huge unsigned number.
    EXPECT_EQ(0u, m_game->GetLastVisitTimeDiff());
    // The clock is static and outlives this game object, and m_pCurLoc points at a local variable
    // that ends with this body, before TearDown runs.
    CTime::Reset(0);
    m_game->m_pCurLoc = nullptr;
}

} // namespace
