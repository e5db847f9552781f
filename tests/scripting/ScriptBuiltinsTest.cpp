// The game built-ins of the game's script: their table, the parse-time checks of their calls,
// the argument and result conventions, and each built-in this build carries called from a small
// script against the small game of BuiltinsTestSupport.h.

#include "scripting/CScript.h"

#include "common/BuiltinsTestSupport.h"
#include "common/ScriptingTestUtil.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "game/base/CStringResource.h"
#include "items/CItem.h"
#include "script/CScriptException.h"
#include "scripting/CGameplayInterface.h"
#include "scripting/CGlobals.h"
#include "script/TQuestItem.h"

#include <gtest/gtest.h>

namespace {

// Every test gets a new object of this fixture, so the small game, its hero and its locations
// start afresh each time. Within one test they carry over from one Run to the next, and many tests
// below build on what an earlier script left behind.
class ScriptBuiltinsTest : public ::testing::Test {
protected:
    // The generator kind is chosen first and then reset with a fixed number, so built-ins that
    // roll dice behave the same on every run and in any order of tests.
    void SetUp() override
    {
        qv::CRnd::SetGenerator(qv::CRnd::MERSENNE_TWISTER);
        qv::CRnd::Reset(19);
    }
    // TheGlobals outlives the fixture, and the alias test pushes a quest item into its variables.
    // Without this reset that item would still be declared in the tests that follow. The game and
    // the last script are still alive here, as members are destroyed after TearDown.
    void TearDown() override
    {
        qv::CRnd::Release();
        TheGlobals.Reset();
    }

    // Parses and runs the script whole; the outcome (code 0 when it ran through). A game error
    // comes back as code GameError with its short message as the detail.
    static constexpr int GameError = -1;
    // Each call replaces m_Script, so a reference into the previous script's data must not be used
    // after the next Run. The script stays in m_Script after a failure too, which lets tests look
    // at what a broken-off run left behind.
    ktest::TOutcome Run(const std::wstring& text)
    {
        m_Script = ktest::MakeGameScript(text);
        try {
            return ktest::ParseAndRun(*m_Script);
        } catch (const qv::CException& e) {
            ktest::TOutcome o;
            o.code = GameError;
            // The short message is preferred because tests compare it whole, as with "Group not
            // found: thieves". The full message only stands in when the short one is empty, so the
            // detail still says something.
            o.detail = e.GetShortMessage().empty() ? e.GetMesage() : e.GetShortMessage();
            return o;
        }
    }
    // Runs the script and answers the value of its variable r.
    unsigned long long Result(const std::wstring& call)
    {
        // The variable starts at 7, a value that no caller here expects back. A built-in whose
        // result never reached the variable would then show as 7 instead of passing for a 0 or a
        // 1.
        const ktest::TOutcome o = Run(L"var r = 7\nr = " + call + L"\n");
        EXPECT_EQ(o.code, 0) << o.detail;
        const CVariable* r = m_Script ? m_Script->GetVariable(L"r", false) : nullptr;
        // The EXPECT above does not stop the function, so a script that failed to parse may have
        // no such variable. The odd value 0xDEAD then makes the caller's comparison fail instead
        // of reading through a null pointer.
        return r ? r->GetValue() : 0xDEADu;
    }

    // Members are destroyed in reverse order, so m_Script goes first and the game it ran against
    // goes last. Keep the script declared after the game.
    btest::CBuiltinsGame m_Game;
    CGameplayInterface m_Ops;
    std::unique_ptr<CScript> m_Script;
};

TEST_F(ScriptBuiltinsTest, TablePositionEqualsId)
{
    CScript s(L"");
    const std::vector<TFunctionInfo>& f = s.GetFunctions();
    // This has to be an ASSERT: the loop below indexes the table up to 68, which needs 69 entries,
    // and a shorter table would be read past its end.
    ASSERT_GE(f.size(), 69u);
    for (int id = 0; id <= 68; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(f[id].m_Id, id);
        EXPECT_EQ(f[id].m_Class, CLASS_OTHER);
        EXPECT_EQ(f[id].m_Proc, nullptr);
    }
    // A signature has one letter for each argument: s for a string, n for a whole number, f for a
    // number that may have a fraction. So "sffnnn" is a name, two factors and three whole numbers,
    // and an empty signature takes no arguments.
    const struct {
        int id;
        const wchar_t* name;
        const wchar_t* signature;
    } rows[] = {{0, L"Rnd", L"nn"},        {2, L"SetStartLoc", L"snn"},   {9, L"LoadTradeProfile", L"sffnnn"},
                {20, L"AddMonsterToGroup", L"ssnns"}, {33, L"IsPlayerWoman", L""}, {38, L"AddInvItemEx", L"snnnn"},
                {39, L"EquipItemBS", L"sn"}, {40, L"EquipAmmoBS", L"snn"},  {56, L"AnyAliveMonster", L"s"},
                {61, L"HeroGetIntelligence", L""}, {68, L"DiffYears", L""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(f[row.id].m_Name, row.name);
        EXPECT_EQ(f[row.id].m_Signature, row.signature);
        // One letter put before a valid name must make the lookup fail with -1, so names are
        // matched whole and not by their ending.
        EXPECT_EQ(s.GetFunctionIdx(L"x" + std::wstring(row.name)), -1);
    }
    EXPECT_EQ(s.GetFunctionIdx(L"addinvitemex"), 38) << "names ignore case";
}

TEST_F(ScriptBuiltinsTest, CallsAreHeldToTheSignatureAtParseTime)
{
    // The scripts are only parsed, never run, so the profile "p" need not exist. The value 1.5 is
    // refused where DeleteObject wants a whole number but accepted as the second argument of
    // LoadTradeProfile, whose signature has an f there.
    const struct {
        const wchar_t* text;
        int code;
    } rows[] = {
        {L"AddItem(\"town\", \"seal\", 1)\n", SE_ARG_COUNT},
        {L"HeroGetStrength(1)\n", SE_ARG_COUNT},
        {L"AddItem(\"town\", \"seal\", \"one\", 1)\n", SE_ARG_NUMBER},
        {L"DeleteObject(\"town\", 1.5, 1)\n", SE_ARG_NUMBER},
        {L"LoadTradeProfile(\"p\", 1.5, 0.5, 1, 0, 10)\n", 0},
        {L"AddItem(\"town\", \"seal\", 1, 1)\n", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto s = ktest::MakeGameScript(row.text);
        EXPECT_EQ(ktest::ParseOnly(*s).code, row.code);
    }
}

TEST_F(ScriptBuiltinsTest, WrappersPassTheirArgumentsInOrder)
{
    CLoc& town = m_Game.m_Town;
    // Each x differs from its y, so a wrapper that swaps the two puts its object on another cell
    // and fails below. "Town" in capitalised form also shows that location names ignore case.
    const ktest::TOutcome o = Run(L"AddObject(\"Town\", 7, 3, 2)\n"
                                  L"AddItem(\"field\", \"seal\", 4, 1)\n"
                                  L"AddItem(\"field\", \"Sword\", 4, 1)\n"
                                  L"DeleteItem(\"field\", \"seal\", 4, 1)\n"
                                  L"AddMonster(\"town\", \"beast\", 9, 8)\n"
                                  L"AddGroup(\"raiders\")\n"
                                  L"AddMonsterToGroup(\"field\", \"townsman\", 2, 6, \"raiders\")\n"
                                  L"HeroLearnSkill(\"skill4\", 12)\n");
    ASSERT_EQ(o.code, 0) << o.detail;
    EXPECT_EQ(town.m_ObjectMap.At(3, 2), 7);
    // The seal and the sword were both put on this cell and only the seal was deleted, so one item
    // of type 22, the sword, must remain. The size is asserted first because the next line reads
    // element 0.
    ASSERT_EQ(m_Game.m_Field.m_ItemMap.At(4, 1).size(), 1u);
    EXPECT_EQ(m_Game.m_Field.m_ItemMap.At(4, 1)[0].m_Type, 22);
    ASSERT_EQ(town.m_Monsters.size(), 1u);
    EXPECT_EQ(town.m_Monsters[0]->m_Pos, qv::CPoint(9, 8));
    ASSERT_EQ(m_Game.m_Field.m_Monsters.size(), 1u);
    EXPECT_EQ(m_Game.m_Field.m_Monsters[0]->m_Pos, qv::CPoint(2, 6));
    EXPECT_EQ(m_Game.m_Field.m_Monsters[0]->m_MonType, 1);
    ASSERT_EQ(m_Game.m_Groups.size(), 1u);
    // Membership goes by the monster's own id, so this ties the monster placed at (2, 6) to the
    // group created one call earlier. AddGroup has to come before AddMonsterToGroup in the script.
    EXPECT_TRUE(m_Game.m_Groups[0]->IsMember(m_Game.m_Field.m_Monsters[0]->m_ID));
    EXPECT_EQ(m_Game.m_Hero.m_Skills[4].m_Level, 12);
}

TEST_F(ScriptBuiltinsTest, CoordinatesKeepTheirLow16Bits)
{
    // 65536 + 3 reaches the operation as 3; 65535 + 65536 * 2 as 0xFFFF, off the layer.
    ASSERT_EQ(Run(L"AddObject(\"town\", 65543, 65539, 2)\n").code, 0);
    // The object number is cut like the coordinates: 65543 - 65536 = 7.
    EXPECT_EQ(m_Game.m_Town.m_ObjectMap.At(3, 2), 7);
    EXPECT_EQ(Run(L"DeleteObject(\"town\", 196607, 2)\n").code, GameError);
}

TEST_F(ScriptBuiltinsTest, ResultsOfPredicatesAndValues)
{
    m_Game.Add(m_Game.m_Town, 3, 8, 8, true);
    // Five neighbouring values that all differ, so a built-in that reads the wrong attribute
    // cannot give the right answer by chance.
    m_Game.m_Hero.SetAttr(ATTR_STR, 11);
    m_Game.m_Hero.SetAttr(ATTR_DEX, 12);
    m_Game.m_Hero.SetAttr(ATTR_VIT, 13);
    m_Game.m_Hero.SetAttr(ATTR_INT, 14);
    m_Game.m_Hero.SetAttr(ATTR_APP, 15);
    m_Game.m_Hero.m_Skills[6].m_Level = 42;
    // Rnd with its bounds the wrong way round, 5 and 3, gives the second one. AddGroup must turn
    // the 7 that Result starts with into 0, so even that call leaves a defined value in the
    // variable.
    const struct {
        const wchar_t* call;
        unsigned long long value;
    } rows[] = {
        {L"NPCIsPresentInLoc(\"town\", \"Brisca\", \"merchant\")", 1},
        {L"NPCIsPresentInLoc(\"field\", \"Brisca\", \"merchant\")", 0},
        {L"AnyAliveMonster(\"barrow\")", 1},
        {L"AnyAliveMonster(\"town\")", 0},
        {L"HeroGetStrength()", 11},
        {L"HeroGetDexterity()", 12},
        {L"HeroGetVitality()", 13},
        {L"HeroGetIntelligence()", 14},
        {L"HeroGetAppearance()", 15},
        {L"HeroGetSkillLevel(\"SKILL6\")", 42},
        {L"AddGroup(\"g\")", 0},
        {L"Rnd(5, 3)", 3},
        {L"Chance(0, 5)", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(Result(row.call), row.value);
    }
}

TEST_F(ScriptBuiltinsTest, BuiltInsInsideConditions)
{
    m_Game.m_Hero.SetAttr(ATTR_STR, 11);
    // The first condition holds, as 11 > 10 and the barrow has a living monster, and adds 1. The
    // second fails because skill2 is at level 0. A result of 2 would mean the second block ran, 0
    // that the first was skipped.
    const ktest::TOutcome o = Run(L"var r = 0\n"
                                  L"if (AnyAliveMonster(\"barrow\") == 1 && HeroGetStrength() > 10) {\n"
                                  L"incr r\n"
                                  L"}\n"
                                  L"if (HeroGetSkillLevel(\"skill2\") > 0) {\n"
                                  L"incr r\n"
                                  L"}\n");
    ASSERT_EQ(o.code, 0) << o.detail;
    EXPECT_EQ(m_Script->GetVariable(L"r", false)->GetValue(), 1u);
    const ktest::TOutcome extra = Run(L"var r = 0\nif (HeroGetStrength(3) > 1) {\nincr r\n}\n");
    // The same mistake has two codes: an extra argument gives SE_ARG_COUNT in a plain call but
    // SE_EXPR_ARG_COUNT inside a condition, since conditions have their own check.
    EXPECT_EQ(extra.code, SE_EXPR_ARG_COUNT) << "the parse check of conditions: " << extra.detail;
}

TEST_F(ScriptBuiltinsTest, GameErrorsPassThrough)
{
    const ktest::TOutcome skill = Run(L"HeroGetSkillLevel(\"juggling\")\n");
    EXPECT_EQ(skill.code, GameError);
    EXPECT_EQ(skill.detail, L"Cannot find skill juggling");
    // The barrow is a location the game knows but has not loaded. AnyAliveMonster can still answer
    // for it, while placing a dragon there is an error.
    EXPECT_EQ(Run(L"AddDragon(\"barrow\", \"Ashfang\", 1, 1)\n").detail, L"Location not loaded: barrow");
}

TEST_F(ScriptBuiltinsTest, NpcBuiltInsOfTheCallingScript)
{
    CMonster* npc = m_Game.Add(m_Game.m_Town, 3, 8, 8, true);
    // The NPC is found although the script writes its name in lower case, and activity number 10
    // arrives as AI_WANDER.
    ASSERT_EQ(Run(L"NPCSetActivity(\"brisca\", \"merchant\", 10)\n").code, 0);
    EXPECT_EQ(npc->m_Activity, AI_WANDER);
    // The script running is not the NPC's own: following changes nothing.
    ASSERT_EQ(Run(L"NPCFollowHero()\n").code, 0);
    EXPECT_FALSE(npc->IsFriendOf(HERO_ID));
    int argument = -1;
    // The callback stands in for opening a window. Window 1031 stores its argument, any other
    // window stores -2, and the initial -1 stays when none opens, so a failure below tells which
    // case happened.
    m_Game.m_OnWindow = [&](int id, int arg, void*) {
        argument = id == 1031 ? arg : -2;
        return 0;
    };
    EXPECT_EQ(Result(L"NPCStartChat(\"Brisca\", \"merchant\")"), 0u);
    EXPECT_EQ(argument, static_cast<int>(npc->m_ID));
    ASSERT_EQ(Run(L"KillNPC(\"town\", \"Brisca\", \"merchant\")\n").code, 0);
    // The pointer taken at the start is still read here, so killing an NPC must leave the monster
    // object in place with 0 hit points instead of freeing it at once.
    EXPECT_EQ(npc->m_HP, 0);
}

TEST_F(ScriptBuiltinsTest, EquipAndInventoryItems)
{
    CHero& hero = m_Game.m_Hero;
    ASSERT_EQ(Run(L"EquipItemBS(\"sword\", 10)\n").code, 0);
    const CItem* sword = nullptr;
    // The slot a sword goes to is not fixed by this test, so the whole equipment is searched.
    // Empty slots have a count of 0 and are skipped, whatever type they still hold.
    for (const CItem& e : hero.m_Equip)
        if (e.m_Count && e.m_Type == 22)
            sword = &e;
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->m_Flags, 10);
    // Both hands are taken now.
    const ktest::TOutcome taken = Run(L"EquipItem(\"sword\")\nEquipItem(\"sword\")\n");
    EXPECT_EQ(taken.code, SE_ITEM_NOT_ADDED);
    EXPECT_NE(taken.detail.find(L": FN_EQUIP_ITEM, item = 'sword'"), std::wstring::npos) << taken.detail;

    const ktest::TOutcome notAmmo = Run(L"EquipAmmo(\"seal\", 5)\n");
    // A wrong item category is reported with the code for a full inventory, so the code alone does
    // not tell the two apart. The text checked on the next line does.
    EXPECT_EQ(notAmmo.code, SE_INVENTORY_FULL);
    EXPECT_NE(notAmmo.detail.find(L": FN_EQUIP_AMMO, bad item category, seal"), std::wstring::npos);

    // Item "#20" names the type by its number and "seal" names the same type 20, yet they end up
    // in two slots of 2 and 3 pieces, as their flags differ: 0 against 17.
    ASSERT_EQ(Run(L"AddInvItem(\"#20\", 2)\nAddInvItemEx(\"seal\", 3, 17, 99, 4)\n").code, 0);
    EXPECT_EQ(hero.m_Inv[0].m_Type, 20);
    EXPECT_EQ(hero.m_Inv[0].m_Count, 2u);
    EXPECT_EQ(hero.m_Inv[0].m_Flags, 0);
    EXPECT_EQ(hero.m_Inv[1].m_Count, 3u);
    EXPECT_EQ(hero.m_Inv[1].m_Flags, 17) << "only flags 16 roll a bless state";

    const ktest::TOutcome unknown = Run(L"AddInvItem(\"crown\", 1)\n");
    EXPECT_EQ(unknown.code, SE_ITEM_UNKNOWN);
    EXPECT_NE(unknown.detail.find(L"'crown'"), std::wstring::npos);
    EXPECT_EQ(Run(L"AddInvItem(\"#200\", 1)\n").detail, L"Invalid item name: #200") << "beyond the item table";
    EXPECT_EQ(Run(L"AddInvItem(\"#\", 1)\n").code, SE_ITEM_UNKNOWN) << "a lone # is a name";
}

TEST_F(ScriptBuiltinsTest, RandomBlessAndMaterialRolls)
{
    CHero& hero = m_Game.m_Hero;
    bool blessedOrCursed = false;
    // Flags 16 ask for a roll that may well end in 0, so one try proves nothing. Up to 60 tries
    // are made until a 2 or a 4 comes up, and every try on the way must give one of the three
    // allowed values.
    for (int i = 0; i < 60 && !blessedOrCursed; ++i) {
        // Emptying the slot makes the new seal land in slot 0 again. Otherwise the checks would
        // keep looking at the item from the first try.
        hero.m_Inv[0] = CItem();
        ASSERT_EQ(Run(L"AddInvItemEx(\"seal\", 1, 16, 0, 1)\n").code, 0);
        const CItem& item = hero.m_Inv[0];
        ASSERT_TRUE(item.m_Flags == 0 || item.m_Flags == 2 || item.m_Flags == 4) << int(item.m_Flags);
        blessedOrCursed = item.m_Flags != 0;
    }
    EXPECT_TRUE(blessedOrCursed);
    // The material is looked at only for the item of the last try; any value from 2 to 9 will do.
    EXPECT_GE(hero.m_Inv[0].m_Material, 2);
    EXPECT_LE(hero.m_Inv[0].m_Material, 9);
}

TEST_F(ScriptBuiltinsTest, FullInventoryRefusesItems)
{
    CHero& hero = m_Game.m_Hero;
    // Every slot holds a sword, so the seals find neither an empty slot nor a stack of their own
    // type to join.
    for (CItem& slot : hero.m_Inv)
        slot = CItem(22, 1, 0, 0, 0, 0, 0, 0, 0);
    const ktest::TOutcome o = Run(L"AddInvItem(\"seal\", 4)\n");
    EXPECT_EQ(o.code, SE_ITEM_NOT_ADDED);
    EXPECT_NE(o.detail.find(L": FN_ADD_INV_ITEM, seal, quantity 4"), std::wstring::npos) << o.detail;
}

// Type and name are set separately so that a test can make them disagree. A count of -1 means no
// fixed number. The alias is the same for every item, and error texts are checked against it.
TQuestItem Quest(uint16_t type, const wchar_t* name, int count)
{
    TQuestItem q(type);
    q.m_ItemName = name;
    q.m_Count = count;
    q.m_Alias = L"the_seal";
    return q;
}

TEST_F(ScriptBuiltinsTest, GivingAQuestItem)
{
    CHero& hero = m_Game.m_Hero;
    CScript s(L"");
    s.GiveQuestItem(Quest(20, L"seal", -1));
    EXPECT_EQ(hero.m_Inv[0].m_Type, 20);
    EXPECT_EQ(hero.m_Inv[0].m_Count, 1u) << "a count of -1 gives one piece";
    // The item name decides the type, not the stored type.
    s.GiveQuestItem(Quest(7, L"sword", 2));
    EXPECT_EQ(hero.m_Inv[1].m_Type, 22);
    EXPECT_EQ(hero.m_Inv[1].m_Count, 2u);
    // The inventory is filled with type 21, which seals of type 20 cannot join. All four therefore
    // land on the floor as one stack, with no error raised.
    for (CItem& slot : hero.m_Inv)
        slot = CItem(21, 1, 0, 0, 0, 0, 0, 0, 0);
    s.GiveQuestItem(Quest(20, L"seal", 4));
    const std::vector<CItem>& cell = m_Game.m_Town.m_ItemMap.At(5, 5);
    ASSERT_EQ(cell.size(), 1u) << "what does not fit falls on the hero's cell";
    EXPECT_EQ(cell[0].m_Type, 20);
    EXPECT_EQ(cell[0].m_Count, 4u);
    try {
        s.GiveQuestItem(Quest(20, L"crown", 1));
        // Reached only when the call above does not throw. Without this line a missing exception
        // would let the test pass.
        ADD_FAILURE() << "no error";
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_ITEM_UNKNOWN);
    }
}

TEST_F(ScriptBuiltinsTest, TakingAQuestItemAlsoFromTheHerosCell)
{
    CHero& hero = m_Game.m_Hero;
    std::vector<CItem>& cell = m_Game.m_Town.m_ItemMap.At(5, 5);
    CScript s(L"");
    // One seal carried, four on the floor in two stacks around a sword: three go.
    hero.m_Inv[0] = CItem(20, 1, 0, 0, 0, 0, 0, 0, 0);
    // To take three: the carried one goes first, leaving two. The floor stack of one is used up
    // and removed, the sword is passed over, and the stack of three drops to two. The cell then
    // holds the sword and two seals.
    cell = {CItem(20, 1, 0, 0, 0, 0, 0, 0, 0), CItem(22, 1, 0, 0, 0, 0, 0, 0, 0), CItem(20, 3, 0, 0, 0, 0, 0, 0, 0)};
    const TQuestItem three = Quest(20, L"seal", 3);
    ASSERT_TRUE(hero.HasItem(three));
    s.TakeQuestItem(three);
    // An emptied inventory slot stays where it is with a count of 0, while an emptied floor stack
    // is removed from the cell's list. That is why the cell shrinks from three entries to two.
    EXPECT_EQ(hero.m_Inv[0].m_Count, 0u);
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_EQ(cell[0].m_Type, 22);
    EXPECT_EQ(cell[1].m_Count, 2u);
    // Carried seals are enough: the floor keeps its own.
    hero.m_Inv[0] = CItem(20, 5, 0, 0, 0, 0, 0, 0, 0);
    s.TakeQuestItem(three);
    EXPECT_EQ(hero.m_Inv[0].m_Count, 2u);
    EXPECT_EQ(cell[1].m_Count, 2u);
    // Any count: one whole stack, from the floor only when none is carried.
    hero.m_Inv[0] = CItem();
    // No seal is carried at this point, so the whole floor stack of two goes at once and only the
    // sword is left.
    s.TakeQuestItem(Quest(20, L"seal", -1));
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0].m_Type, 22);
    // None anywhere: nothing changes, nothing is reported.
    s.TakeQuestItem(three);
    EXPECT_EQ(cell.size(), 1u);
}

TEST_F(ScriptBuiltinsTest, QuestItemIntoTheInventoryAndCorpseAliases)
{
    CHero& hero = m_Game.m_Hero;
    CScript s(L"");
    s.AddQuestItemToInventory(Quest(20, L"seal", -1));
    EXPECT_EQ(hero.m_Inv[0].m_Count, 1u);
    for (CItem& slot : hero.m_Inv)
        slot = CItem(21, 1, 0, 0, 0, 0, 0, 0, 0);
    try {
        s.AddQuestItemToInventory(Quest(20, L"seal", 1));
        ADD_FAILURE() << "no error";
    } catch (const CScriptException& e) {
        // Unlike GiveQuestItem, this call does not drop what does not fit on the floor; a full
        // inventory is an error that names the alias.
        EXPECT_EQ(e.GetCode(), SE_INVENTORY_FULL);
        EXPECT_NE(e.GetMessage().find(L"FN_ADD_INV_ITEM_BY_ALIAS, the_seal"), std::wstring::npos);
    }

    auto script = ktest::MakeGameScript(L"item \"##wolf\" \"Beast\", 1, 0, 0\n"
                                        L"item \"##ghost\" \"Wraith\", 1, 0, 0\n");
    {
        // The parse checks the item lines' names with the scripts' host.
        ktest::CScriptingHostContext host;
        // Only the parse needs the host, which is gone after this block. The alias lookups below
        // work from what the parse stored in the script.
        ASSERT_EQ(ktest::ParseOnly(*script).code, 0);
    }
    EXPECT_EQ(script->CorpseTypeOfAlias(L"##WOLF"), 50000);
    // Two ways to fail under one code. "##ghost" is declared, but its name "Wraith" leads to no
    // monster, and the text says the alias itself is fine; "##bat" was never declared.
    const struct {
        const wchar_t* alias;
        const wchar_t* detail;
    } rows[] = {{L"##ghost", L"##ghost (but alias is OK)"}, {L"##bat", L"##bat"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.alias);
        try {
            script->CorpseTypeOfAlias(row.alias);
            ADD_FAILURE() << "no error";
        } catch (const CScriptException& e) {
            EXPECT_EQ(e.GetCode(), SE_CORPSE_ALIAS);
            EXPECT_NE(e.GetMessage().find(row.detail), std::wstring::npos) << e.GetMessage();
        }
    }
}

} // namespace

TEST_F(ScriptBuiltinsTest, TradeProfileFromAProfileScript)
{
    wtest::Write("Data/Scripts/smith.k", "DefineTradeItem(\"sword\", 3, 5, 2)\n"
                                         "DefineRandomTradeItem(65538, 40)\n"
                                         "DefineBuyCategory(19)\n"
                                         "DefineBuyCategory(1)\n");
    wtest::Write("Data/Scripts/empty.k", "");
    // The caller defines category 7 before loading, to show that the profile's list takes the
    // place of its own instead of being added to it.
    ASSERT_EQ(Run(L"DefineBuyCategory(7)\nLoadTradeProfile(\"smith.k\", 1.5, 0.25, 257, 10, 90)\n").code, 0);
    const TTradeInfo& t = m_Script->GetExtraData().m_TradeInfo;
    EXPECT_EQ(t.m_CanTrade, 1);
    EXPECT_FLOAT_EQ(t.m_BuyFactor, 1.5f);
    EXPECT_FLOAT_EQ(t.m_SellFactor, 0.25f);
    EXPECT_EQ(t.m_DailyRestock, 1) << "low 8 bits of 257";
    EXPECT_EQ(t.m_GoldMin, 10u);
    EXPECT_EQ(t.m_GoldMax, 90u);
    ASSERT_EQ(t.m_Stock.size(), 3u);
    const struct {
        uint16_t type, period;
        uint32_t min, max;
    } stock[] = {{9, 7, 10, 90}, {22, 3, 5, 2}, {0xFFFF, 2, 0, 40}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.m_Stock[i].m_Type, stock[i].type);
        EXPECT_EQ(t.m_Stock[i].m_Period, stock[i].period);
        EXPECT_EQ(t.m_Stock[i].m_Min, stock[i].min);
        EXPECT_EQ(t.m_Stock[i].m_Max, stock[i].max);
    }
    EXPECT_EQ(t.m_Categories, (std::vector<uint16_t>{19, 1})) << "the caller's own category is replaced";

    // A second profile replaces the lists; one without definitions still stocks gold.
    ASSERT_EQ(Run(L"LoadTradeProfile(\"smith.k\", 1, 1, 0, 1, 2)\nLoadTradeProfile(\"empty.k\", 2, 1, 0, 3, 4)\n").code, 0);
    // The data has to be fetched again, because Run has built a new script and the reference above
    // belonged to the old one.
    const TTradeInfo& e = m_Script->GetExtraData().m_TradeInfo;
    ASSERT_EQ(e.m_Stock.size(), 1u);
    EXPECT_EQ(e.m_Stock[0].m_Min, 3u);
    EXPECT_EQ(e.m_Stock[0].m_Max, 4u);
    EXPECT_TRUE(e.m_Categories.empty());

    // The trade-profile run of a merchant's script runs only that call.
    auto merchant = ktest::MakeGameScript(L"DefineBuyCategory(5)\nLoadTradeProfile(\"smith.k\", 1, 1, 1, 0, 0)\n");
    // Parsing without running leaves the stock untouched, so whatever is found afterwards comes
    // from the trade-profile run alone.
    ASSERT_EQ(ktest::ParseOnly(*merchant).code, 0);
    merchant->ExecuteScript(STYPE_TRADE_PROFILE);
    EXPECT_EQ(merchant->GetExtraData().m_TradeInfo.m_Categories, (std::vector<uint16_t>{19, 1}));
}

TEST_F(ScriptBuiltinsTest, TradeProfileFailuresKeepThePreviousProfile)
{
    wtest::Write("Data/Scripts/good.k", "DefineBuyCategory(4)\n");
    wtest::Write("Data/Scripts/self.k", "LoadTradeProfile(\"self.k\", 1, 1, 0, 0, 0)\n");
    wtest::Write("Data/Scripts/badcall.k", "DefineTradeItem(\"anvil\", 1, 1, 1)\n");
    // The path "../Scripts/good.k" leads to a file that exists, so it is the form of the name that
    // is refused, not a missing file. For missing.k the detail is empty, which is found in any
    // text, so only the code counts there.
    const struct {
        const wchar_t* file;
        int code;
        const wchar_t* detail;
    } rows[] = {
        {L"self.k", SE_BUILTIN, L"inside a trade profile"},
        {L"../Scripts/good.k", SE_BUILTIN, L"invalid profile file name"},
        {L"sub/good.k", SE_BUILTIN, L"invalid profile file name"},
        {L"", SE_BUILTIN, L"invalid profile file name"},
        {L"badcall.k", SE_ITEM_UNKNOWN, L"anvil"},
        {L"missing.k", GameError, L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // Each script first loads a good profile with factor 1 and then a failing one with factor
        // 2. Finding factor 1 and category 4 afterwards shows that the failed load left nothing of
        // its own behind.
        const ktest::TOutcome o = Run(std::wstring(L"LoadTradeProfile(\"good.k\", 1, 1, 0, 0, 0)\nLoadTradeProfile(\"") +
                                      row.file + L"\", 2, 2, 1, 5, 6)\n");
        EXPECT_EQ(o.code, row.code) << o.detail;
        EXPECT_NE(o.detail.find(row.detail), std::wstring::npos) << o.detail;
        const TTradeInfo& t = m_Script->GetExtraData().m_TradeInfo;
        EXPECT_FLOAT_EQ(t.m_BuyFactor, 1.0f);
        EXPECT_EQ(t.m_Categories, (std::vector<uint16_t>{4}));
    }
}

TEST_F(ScriptBuiltinsTest, MonsterTypeSetUp)
{
    TSpellInfo fire, frost;
    fire.name = L"fireball";
    frost.name = L"frost";
    // The name "frost" is listed twice, at positions 1 and 2. The lookup must settle on the first,
    // so the stored spell is 1.
    m_Game.m_ScriptInfo.spells = {fire, frost, frost};
    m_Game.m_pCurrentMonsterType = &m_Game.m_Info.monsters[0];
    // The level 65537 is cut to its low 16 bits before the range check, so it counts as 1 and is
    // accepted, while a plain 0 or 101 is refused further down.
    ASSERT_EQ(Run(L"NPCAddInvItem(\"Sword\", 3)\nNPCAddSpell(\"FROST\", 65537)\nNPCAddSpell(\"fireball\", 100)\n").code, 0);
    const TMonsterInfo& beast = m_Game.m_Info.monsters[0];
    ASSERT_EQ(beast.inventory.size(), 1u);
    EXPECT_EQ(beast.inventory[0], (std::pair<uint16_t, uint32_t>(22, 3)));
    ASSERT_EQ(beast.spells.size(), 2u);
    EXPECT_EQ(beast.spells[0].m_Spell, 1);
    EXPECT_EQ(beast.spells[0].m_Level, 1);
    EXPECT_EQ(beast.spells[1].m_Spell, 0);
    EXPECT_EQ(beast.spells[1].m_Level, 100);

    // With no current monster type, an unknown spell or item is still reported as unknown, so
    // names are checked before the set-up state. Only a valid name gets as far as SE_SETUP_ONLY.
    const struct {
        const wchar_t* call;
        bool setUp;
        int code;
        const wchar_t* detail;
    } rows[] = {
        {L"NPCAddSpell(\"frost\", 0)", true, SE_BUILTIN, L"spell_level, value: 0, expected 1-100"},
        {L"NPCAddSpell(\"frost\", 101)", true, SE_BUILTIN, L"spell_level, value: 101, expected 1-100"},
        {L"NPCAddSpell(\"meteor\", 5)", false, SE_SPELL_UNKNOWN, L"meteor"},
        {L"NPCAddSpell(\"frost\", 5)", false, SE_SETUP_ONLY, L"NPCAddSpell: no current NPC found (bad function usage)"},
        {L"NPCAddInvItem(\"anvil\", 1)", false, SE_ITEM_UNKNOWN, L"anvil"},
        {L"NPCAddInvItem(\"seal\", 1)", false, SE_SETUP_ONLY, L"NPCAddInvItem: no current NPC found (bad function usage)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        m_Game.m_pCurrentMonsterType = row.setUp ? &m_Game.m_Info.monsters[0] : nullptr;
        const ktest::TOutcome o = Run(std::wstring(row.call) + L"\n");
        EXPECT_EQ(o.code, row.code);
        EXPECT_NE(o.detail.find(row.detail), std::wstring::npos) << o.detail;
    }
    m_Game.m_pCurrentMonsterType = nullptr;
}

TEST_F(ScriptBuiltinsTest, NpcGroupAndEnemyBuiltIns)
{
    // The list is enlarged and the fifth type filled in before any monster is added, because
    // resizing may move the entries. The new type is a copy of Brisca's with another name.
    m_Game.m_Info.monsters.resize(5);
    m_Game.m_Info.monsters[4] = m_Game.m_Info.monsters[3];
    m_Game.m_Info.monsters[4].name = L"Odo";
    CMonster* brisca = m_Game.Add(m_Game.m_Town, 3, 8, 8, true);
    CMonster* other = m_Game.Add(m_Game.m_Town, 4, 9, 8, true);
    other->AddFriend(HERO_MARKER);
    // The index 7 differs from the type number 4, so the enemy list checked below shows which of
    // the two NPCAddEnemy stores: the index.
    static_cast<CNpc*>(other)->m_NpcIndex = 7;
    EXPECT_EQ(Result(L"NPCIsAlive(\"Brisca\", \"merchant\")"), 1u);
    // The monster still stands in the town unharmed. The answer turns to 0 through this flag
    // alone, so NPCIsAlive does not go by the monster's hit points.
    m_Game.m_bBriscaKilled = true;
    EXPECT_EQ(Result(L"NPCIsAlive(\"Brisca\", \"merchant\")"), 0u);

    // The first group's id, 0x0000FFFF, is the hero's: the test's group is the second.
    ASSERT_EQ(Run(L"AddGroup(\"first\")\nAddGroup(\"guards\")\nNPCSetGroup(\"Brisca\", \"merchant\", \"GUARDS\")\n"
                  L"NPCAddEnemy(\"Brisca\", \"merchant\", \"odo\", \"x\")\n"
                  L"NPCMakeHeroEnemy(\"Brisca\", \"merchant\")\nNPCMakeHeroEnemy(\"Brisca\", \"merchant\")\n")
                  .code,
              0);
    ASSERT_EQ(m_Game.m_Groups.size(), 2u);
    EXPECT_TRUE(m_Game.m_Groups[1]->IsMember(brisca->m_ID));
    EXPECT_EQ(brisca->m_Enemies, (std::vector<uint32_t>{7, HERO_MARKER})) << "the hero once";
    ASSERT_EQ(Run(L"NPCMakeHeroEnemy(\"Odo\", \"x\")\n").code, 0);
    EXPECT_FALSE(other->IsEnemyOf(HERO_MARKER)) << "a friend of the hero stays one";
    EXPECT_EQ(Run(L"NPCSetGroup(\"Brisca\", \"merchant\", \"thieves\")\n").detail, L"Group not found: thieves");
    EXPECT_EQ(Run(L"NPCAddEnemy(\"Brisca\", \"merchant\", \"Ulf\", \"smith\")\n").detail, L"NPC not found: Ulf, smith");
    EXPECT_EQ(Run(L"NPCMakeHeroEnemy(\"Ulf\", \"smith\")\n").detail, L"NPC not found: Ulf, smith");

    ASSERT_EQ(Run(L"NPCSetAttitude(\"Odo\", \"x\", 1)\n").code, 0);
    EXPECT_TRUE(other->IsFriendOf(HERO_ID));
    // The value 3 lies outside 0-2 and must be refused before anything changes; the last check
    // confirms that the friendship set one call earlier still holds.
    const ktest::TOutcome bad = Run(L"NPCSetAttitude(\"Odo\", \"x\", 3)\n");
    EXPECT_EQ(bad.code, SE_BUILTIN);
    EXPECT_NE(bad.detail.find(L"attitude, value: 3, expected 0-2"), std::wstring::npos) << bad.detail;
    EXPECT_TRUE(other->IsFriendOf(HERO_ID));
}

TEST_F(ScriptBuiltinsTest, BattleBuiltIns)
{
    ASSERT_EQ(Run(L"Battle(\"wolves\", \"guards\", \"raid\")\n").code, 0);
    EXPECT_EQ(m_Game.m_BattleCalls, (std::vector<std::wstring>{L"wolves|guards|raid"}));
    const struct {
        const wchar_t* winner;
        unsigned ended, wolvesWon;
    } rows[] = {{L"", 0, 0}, {L"Wolves", 1, 1}, {L"guards", 1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.winner);
        m_Game.m_Winners[L"raid"] = row.winner;
        EXPECT_EQ(Result(L"IsBattleEnded(\"raid\")"), row.ended);
        EXPECT_EQ(Result(L"HasGroupWonBattle(\"WOLVES\", \"raid\")"), row.wolvesWon);
    }
    m_Game.m_Winners[L"raid"] = L"";
    // An empty group name equals the empty winner of a running battle as text, so a plain
    // comparison would answer 1 here.
    EXPECT_EQ(Result(L"HasGroupWonBattle(\"\", \"raid\")"), 0u) << "no winner is nobody's win";
    const ktest::TOutcome o = Run(L"r = IsBattleEnded(\"siege\")\n");
    EXPECT_EQ(o.code, GameError);
    EXPECT_EQ(o.detail, L"Battle not found: siege");
}

TEST_F(ScriptBuiltinsTest, TimeSinceTheLastVisit)
{
    // The expected values are the seconds divided, rounding down, by 3600 for hours, 43200 for
    // days, 1296000 for months and 15552000 for years. So 86400 seconds make 24 hours but 2 days.
    // In the last row the span is held at 3732480000 seconds before dividing: 3732480000 / 43200 =
    // 86400 days.
    const struct {
        uint64_t exit, now;
        unsigned seconds, hours, days, months, years;
    } rows[] = {
        {1000, 1000 + 86400, 86400, 24, 2, 0, 0},
        {5000, 4000, 0, 0, 0, 0, 0},                          // the exit lies ahead
        {0, 31104000, 31104000, 8640, 720, 24, 2},            // one game year
        {0, 2147483647, 2147483647, 596523, 49710, 1657, 138}, // the largest result
        // 2^31 s and more, up to the 120-year cap, stay at the largest result; the others divide.
        {0, 2147483648u, 2147483647, 596523, 49710, 1657, 138},
        {0, 1ull << 40, 2147483647, 1036800, 86400, 2880, 240},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.now);
        m_Game.m_Town.m_LastExitTime = row.exit;
        m_Game.m_Time = row.now;
        EXPECT_EQ(Result(L"DiffSeconds()"), row.seconds);
        EXPECT_EQ(Result(L"DiffHours()"), row.hours);
        EXPECT_EQ(Result(L"DiffDays()"), row.days);
        EXPECT_EQ(Result(L"DiffMonths()"), row.months);
        EXPECT_EQ(Result(L"DiffYears()"), row.years);
    }
}

TEST_F(ScriptBuiltinsTest, MessagesHeroSexAndTestOutput)
{
    CStringResource strings;
    strings.AddString(L"The gate opens.", L"STR_GATE");
    m_Game.m_pStrings = &strings;
    ASSERT_EQ(Run(L"MsgLog(\"STR_GATE\", 1)\nMsgLog(\"STR_NO_SUCH\", 3)\nMsgBox(\"STR_GATE\")\n"
                  L"MsgBox(\"STR_NOR_THIS\")\nMsgLog(\"STR_GATE\", 4)\n")
                  .code,
              0);
    // The string table is a local of this test and the game outlives it, so the pointer is cleared
    // as soon as the messages have been shown.
    m_Game.m_pStrings = nullptr;
    ASSERT_EQ(m_Game.m_Log.size(), 3u);
    EXPECT_EQ(m_Game.m_Log[0], (std::pair<std::wstring, ELogMsgType>(L"The gate opens.", LMT_INFO)));
    // A name without an entry in the table is shown as it stands, in the log as well as in the
    // box, and raises no error.
    EXPECT_EQ(m_Game.m_Log[1], (std::pair<std::wstring, ELogMsgType>(L"STR_NO_SUCH", LMT_DANGER)));
    // A type the log has no icon for is passed on as it stands.
    EXPECT_EQ(static_cast<int>(m_Game.m_Log[2].second), 4);
    EXPECT_EQ(m_Game.m_Important, (std::vector<qvstring>{L"The gate opens.", L"STR_NOR_THIS"}));
    // A script's box is shown over the game, not on the error box's black screen.
    EXPECT_EQ(m_Game.m_ImportantFlags, (std::vector<bool>{false, false}));

    m_Game.m_HeroInfo.resize(2);
    m_Game.m_HeroInfo[1].gender = 1;
    // The table has two heroes, so kind 5 lies beyond its end. The built-in must answer 0 there
    // and not read past the table.
    for (uint16_t kind : {0, 1, 5}) {
        SCOPED_TRACE(kind);
        m_Game.m_Hero.m_HeroKind = kind;
        EXPECT_EQ(Result(L"IsPlayerWoman()"), kind == 1 ? 1u : 0u);
    }

    const ktest::TOutcome test = Run(L"_Test(5, \"abc\")\n");
    ASSERT_EQ(test.code, 0) << test.detail;
    // The arguments are printed from last to first, each under its own number in the call.
    EXPECT_EQ(test.out, L"Args: 2\nArg 2: abc\nArg 1: 5\n");
}

TEST_F(ScriptBuiltinsTest, WorldBuiltIns)
{
    CLoc& field = m_Game.m_Field;
    ASSERT_EQ(Run(L"AddLocLightEffect(\"FIELD\", 128, 300, 0, 16)\nAddLocLightEffect(\"field\", 1, 2, 3, 4)\n").code, 0);
    ASSERT_EQ(field.m_Effects.size(), 1u) << "the light replaces the light";
    EXPECT_EQ(field.m_Effects[0].m_Type, 0u);
    // The four arguments are packed one byte each, the first in the highest: 1, 2, 3, 4 give
    // 0x01020304.
    EXPECT_EQ(field.m_Effects[0].m_Value, 0x01020304u);
    ASSERT_EQ(Run(L"AddLocLightEffect(\"field\", 128, 300, 0, 256)\n").code, 0);
    // 128 is 0x80, 300 and 256 are held at 0xFF, and 0 stays 0. Cutting to the low byte instead
    // would have turned 256 into 0.
    EXPECT_EQ(field.m_Effects[0].m_Value, 0x80FF00FFu) << "each channel at most 255";
    const ktest::TOutcome unloaded = Run(L"AddLocLightEffect(\"barrow\", 1, 2, 3, 4)\n");
    EXPECT_EQ(unloaded.code, 0) << "no location: nothing but a warning";
    EXPECT_NE(unloaded.out.find(L"Warning, location not loaded - barrow"), std::wstring::npos) << unloaded.out;
    // The warning must not come with a hidden load: the barrow's cell on the world map still has
    // no location.
    EXPECT_EQ(m_Game.m_World.m_Cells.At(1, 0).m_pLoc, nullptr);
    EXPECT_EQ(Run(L"AddLocLightEffect(\"nowhere\", 1, 2, 3, 4)\n").detail, L"Couldn't find location nowhere");

    ASSERT_EQ(Run(L"Reveal(0)\n").code, 0);
    EXPECT_EQ(m_Game.m_Town.m_ExploredMap.At(0, 0), 255);
    EXPECT_EQ(m_Game.m_Town.m_ExploredMap.At(19, 14), 255);
    m_Game.m_pCurLoc = nullptr;
    EXPECT_NE(Run(L"Reveal(0)\n").out.find(L"Warning, no current location"), std::wstring::npos);
    m_Game.m_pCurLoc = &m_Game.m_Town;

    // Width is refused at 30 and 0, while 40 and 20 get past it. Height is refused at 20 and 0 but
    // not at 30, and the number of levels at 0 and 1001. After each refusal the world map must
    // still be 4 cells wide.
    const struct {
        int width, height, levels;
        const wchar_t* detail;
    } rows[] = {{30, 15, 1, L"CreateDungeonSite: width"},  {0, 15, 1, L"CreateDungeonSite: width"},
                {40, 20, 1, L"CreateDungeonSite: height"}, {20, 0, 1, L"CreateDungeonSite: height"},
                {40, 30, 0, L"CreateDungeonSite: levels"}, {40, 30, 1001, L"CreateDungeonSite: levels"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.detail);
        const ktest::TOutcome o = Run(qv::strf(L"CreateDungeonSite(%i, %i, %i, \"town.map\", 1, 1)\n", row.width,
                                               row.height, row.levels));
        EXPECT_EQ(o.code, SE_BUILTIN);
        EXPECT_NE(o.detail.find(row.detail), std::wstring::npos) << o.detail;
        EXPECT_EQ(m_Game.m_World.m_Cells.m_Width, 4);
    }
    // This shows only that the arguments pass the range checks; the call may still end in some
    // other error, so success is not asked for.
    EXPECT_NE(Run(L"CreateDungeonSite(40, 30, 3, \"town.map\", 1, 1)\n").code, SE_BUILTIN) << "passes the checks";

    EXPECT_EQ(Run(L"SetStartLoc(\"nowhere\", 1, 1)\n").code, GameError);
}

TEST_F(ScriptBuiltinsTest, SetStartLocEntersTheLocation)
{
    const ktest::TOutcome o = Run(L"SetStartLoc(\"field\", 3, 4)\n");
    ASSERT_EQ(o.code, 0) << o.detail;
    EXPECT_EQ(m_Game.m_pCurLoc, &m_Game.m_Field);
    EXPECT_EQ(m_Game.m_Hero.m_PosX, 3);
    EXPECT_EQ(m_Game.m_Hero.m_PosY, 4);
    // 65535 for x: the location's own entry, whatever y is.
    ASSERT_EQ(Run(L"SetStartLoc(\"town\", 65535, 2)\n").code, 0);
    EXPECT_EQ(m_Game.m_pCurLoc, &m_Game.m_Town);
    // The entry's exact place is left open; the check only makes sure that 65535 was not taken as
    // a real x.
    EXPECT_LT(m_Game.m_Hero.m_PosX, 20);
    EXPECT_EQ(Run(L"SetStartLoc(\"field\", 40, 50)\n").code, GameError) << "off the map";
    // An object on the target cell blocks it. The cell itself lies on the map, so this error
    // differs from the one for (40, 50) and names the position.
    m_Game.m_Field.m_ObjectMap.At(6, 6) = 5;
    const ktest::TOutcome blocked = Run(L"SetStartLoc(\"field\", 6, 6)\n");
    EXPECT_EQ(blocked.code, GameError);
    EXPECT_EQ(blocked.detail, L"Cannot access the location at specified position - field, x=6, y=6");
}

TEST_F(ScriptBuiltinsTest, QuestItemBuiltInsByAlias)
{
    CHero& hero = m_Game.m_Hero;
    std::vector<CItem>& cell = m_Game.m_Town.m_ItemMap.At(5, 5);
    TQuestItem two = Quest(20, L"seal", 2);
    two.m_Alias = L"Seal";
    // The item is declared in the global variables, not in the scripts run below, so the built-ins
    // must find the alias there. It is spelled "Seal" here and in other ways in the calls, so case
    // must not matter.
    TheGlobals.GetGlobalVars().GetExtraData().m_QuestItems.push_back(two);

    // One seal carried and one on the hero's cell make the two the alias asks for.
    hero.m_Inv[0] = CItem(20, 1, 0, 0, 0, 0, 0, 0, 0);
    cell = {CItem(20, 1, 0, 0, 0, 0, 0, 0, 0)};
    EXPECT_EQ(Result(L"HasHeroItem(\"SEAL\")"), 1u);
    hero.m_Inv[0] = CItem();
    EXPECT_EQ(Result(L"HasHeroItem(\"seal\")"), 0u);
    EXPECT_EQ(Result(L"HasHeroSomeItem(\"seal\")"), 1u) << "one piece is some";

    // Taking takes the floor's seal too; giving and adding hand over the declared two.
    hero.m_Inv[0] = CItem(20, 1, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(Run(L"TakeItem(\"seal\")\n").code, 0);
    EXPECT_EQ(hero.m_Inv[0].m_Count, 0u);
    EXPECT_TRUE(cell.empty());
    ASSERT_EQ(Run(L"GiveItem(\"seal\")\nAddInvItemByAlias(\"seal\")\n").code, 0);
    // Both calls hand over two seals, four in all. The pieces are added up over every slot, so it
    // does not matter how they are stacked.
    unsigned seals = 0;
    for (const CItem& item : hero.m_Inv)
        if (item.m_Type == 20)
            seals += item.m_Count;
    EXPECT_EQ(seals, 4u);

    // A plain alias that is not declared gives SE_ALIAS_UNKNOWN. One beginning with ## is treated
    // as a corpse: AddInvItemByAlias refuses it with SE_BUILTIN, while HasHeroSomeItem tries to
    // look it up and fails with SE_CORPSE_ALIAS.
    const struct {
        const wchar_t* text;
        int code;
    } errors[] = {
        {L"GiveItem(\"crown\")\n", SE_ALIAS_UNKNOWN},
        {L"r = HasHeroItem(\"crown\")\n", SE_ALIAS_UNKNOWN},
        {L"AddInvItemByAlias(\"##wolf\")\n", SE_BUILTIN},
        {L"r = HasHeroSomeItem(\"##wolf\")\n", SE_CORPSE_ALIAS},
    };
    for (const auto& row : errors) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Run(std::wstring(L"var r = 0\n") + row.text).code, row.code);
    }
}
