#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "common/FixedNpcScriptHost.h"
#include "common/MonsterTestSupport.h"
#include "common/ScratchDir.h"
#include "creatures/CNpc.h"
#include "script/CScriptException.h"
#include "script/CVariable.h"

#include <sys/stat.h>

namespace {

using namespace creature_test;
using namespace monster_test;

const std::vector<std::string> kOpen = {".........", ".........", ".........", ".........", "........."};

// Name and hit points are set after Add, so the tests start from exactly 40 hit points whatever
// Add gave the creature.
CNpc* AddNpc(CFieldContext& game, int x, int y, uint32_t activity)
{
    CNpc* npc = static_cast<CNpc*>(game.Add(SMITH, x, y, activity, new CNpc));
    npc->m_Name = L"Hubert";
    npc->m_HP = 40;
    return npc;
}

TEST(CNpcBehaviourTest, FocusGrowsOnlyWhileBelowTheMaximum)
{
    // Full focus makes no draw: the generator stands where a plain monster's turn leaves it.
    int32_t afterNpc = 0, afterMonster = 0;
    // Each round builds a new field and takes one turn, then draws one number as a probe of the
    // generator. Equal probes mean that both turns used up the same number of draws. This needs
    // both rounds to start from the same generator state, and the loop sets no seed of its own.
    for (bool npc : {true, false}) {
        CFieldContext game;
        game.Map(kOpen);
        game.PlaceHero(8, 4);
        game.m_Info.monsters[SMITH].brain = L"monbase.k";
        CMonster* m = npc ? AddNpc(game, 2, 2, AI_IDLE) : game.Add(SMITH, 2, 2, AI_IDLE);
        m->m_TurnCount = 0;
        EXPECT_TRUE(m->NextTurn());
        (npc ? afterNpc : afterMonster) = qv::CRnd::Rand(0, 1000000);
    }
    EXPECT_EQ(afterNpc, afterMonster);

    CFieldContext game;
    game.Map(kOpen);
    game.PlaceHero(8, 4);
    game.m_Info.monsters[SMITH].brain = L"monbase.k";
    CNpc* npc = AddNpc(game, 2, 2, AI_IDLE);
    // Ten below the maximum of 30 that a new NPC has, so there is room for exactly ten gains of
    // one.
    npc->m_Focus = 20;
    int gains = 0;
    for (int turn = 0; turn < 200; ++turn) {
        const uint16_t before = npc->m_Focus;
        // Zeroed before each turn so that all 200 turns start from the same count.
        npc->m_TurnCount = 0;
        ASSERT_TRUE(npc->NextTurn());
        ASSERT_LE(npc->m_Focus, before + 1);
        // Both operands are promoted to int, so a drop would count as negative. The sum therefore
        // ends as final minus starting focus, here 30 - 20 = 10.
        gains += npc->m_Focus - before;
    }
    EXPECT_EQ(npc->m_Focus, 30);
    EXPECT_EQ(gains, 10);
}

TEST(CNpcBehaviourTest, OnlyAnIdleWanderBrainWanders)
{
    // The first two rows differ only in letter case, so the brain's name has to be compared
    // without regard to it. The third is idle as well but has another brain and must stay on its
    // cell.
    const struct {
        const wchar_t* brain;
        uint32_t activity;
        bool moves;
    } rows[] = {{L"NPCWander.K", AI_IDLE, true}, {L"npcwander.k", AI_IDLE, true}, {L"monbase.k", AI_IDLE, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.brain);
        CFieldContext game;
        game.Map(kOpen);
        game.PlaceHero(8, 4);
        game.m_Info.monsters[SMITH].brain = row.brain;
        CNpc* npc = AddNpc(game, 2, 2, row.activity);
        bool moved = false;
        for (int turn = 0; turn < 30; ++turn) {
            const qv::CPoint before = npc->m_Pos;
            npc->m_TurnCount = 0;
            npc->NextTurn();
            // Once set, the flag stays set: a wanderer may stand still in some turns, while the
            // other brain has to stand still in all 30.
            moved = moved || npc->m_Pos != before;
        }
        EXPECT_EQ(moved, row.moves);
    }
}

TEST(CNpcBehaviourTest, DeathDropsTheStockOnce)
{
    CFieldContext game;
    game.Map(kOpen);
    game.PlaceHero(8, 4);
    CNpc* npc = AddNpc(game, 3, 1, AI_IDLE);
    // The empty slot sits between two filled ones, so a drop that stopped at the first empty slot
    // would lose the 250 pieces of type 9.
    npc->m_Stock = {CItem(1, 2, 0, 0, 0, 0, 0, 0, 0), CItem(), CItem(9, 250, 0, 0, 0, 0, 0, 0, 0)};
    // Stock stacks on the cell, by type; the corpse lies there too.
    auto stacks = [&game](uint16_t type) {
        // Adds up counts instead of counting stacks, so other items on the cell do not disturb the
        // result.
        uint32_t n = 0;
        for (uint16_t i = 0; i < game.m_Loc.GetItemCount(3, 1); ++i)
            if (game.m_Loc.GetItem(3, 1, i)->m_Type == type)
                n += game.m_Loc.GetItem(3, 1, i)->m_Count;
        return n;
    };
    // 5 of 40 hit points leaves the NPC alive, and a wound alone must put nothing down.
    npc->LoseHP(5, nullptr, nullptr);
    EXPECT_EQ(game.m_Loc.GetItemCount(3, 1), 0);
    // Far more than the 35 points left; the hit points have to stop at 0 and not wrap round.
    npc->LoseHP(1000, nullptr, nullptr);
    ASSERT_EQ(npc->m_HP, 0u);
    EXPECT_EQ(stacks(1), 2u);
    EXPECT_EQ(stacks(9), 250u);
    EXPECT_EQ(stacks(0), 0u); // the empty slot is not put down
    // The dead NPC keeps its three slots, so an emptied stock is not what prevents a second drop.
    EXPECT_EQ(npc->m_Stock.size(), 3u);
    // A dead NPC hit again drops nothing more.
    const uint16_t before = game.m_Loc.GetItemCount(3, 1);
    npc->LoseHP(10, nullptr, nullptr);
    EXPECT_EQ(game.m_Loc.GetItemCount(3, 1), before);
    EXPECT_EQ(stacks(9), 250u);
}

class CNpcReparseTest : public ::testing::Test {
protected:
    CNpcReparseTest()
    {
        // The members are built before this body runs, so m_Dir already exists when these relative
        // directories are made.
        mkdir("Data", 0777);
        mkdir("Data/Scripts", 0777);
        m_Host.m_Profile.m_CanTrade = 1;
        m_Host.m_Profile.m_DailyRestock = 1;
        // Each entry is type, period, minimum and maximum: 10 to 20 of type 9 every 7 days, and
        // exactly 3 of type 1 daily.
        m_Host.m_Profile.m_Stock = {{9, 7, 10, 20}, {1, 1, 3, 3}};
        m_Host.m_Profile.m_Categories = {4};
        m_Context.m_Info.monsters[SMITH].inventory = {{5, 2}, {1, 4}};
    }

    void Write(const std::string& name, const std::string& text)
    {
        // A failed write is reported as fatal, but ASSERT returns only from this helper and the
        // calling test runs on.
        ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/" + name, text));
    }

    ktest::ScratchDir m_Dir;
    CCreatureContext m_Context;
    ktest::CFixedNpcScriptHost m_Host;
};

TEST_F(CNpcReparseTest, FreshReparseStocksAndDeclaresNoBankWithoutAnOption)
{
    Write("smith.k", "var a = 3;\n");
    qv::CRnd::SetGenerator(qv::CRnd::MERSENNE_TWISTER);
    qv::CRnd::Reset(5);
    CNpc npc(L"Hubert", L"smith.k", SMITH, 1, 1, AI_IDLE);
    npc.ReparseScript(false, false);
    EXPECT_TRUE(npc.GetScript().IsLoaded());
    EXPECT_EQ(npc.m_TradeInfo.m_CanTrade, 1);
    EXPECT_EQ(npc.m_TradeInfo.m_Categories, std::vector<uint16_t>{4});
    // Gold 10..20, three swords, then the carried items: two daggers and four swords joining the
    // three of the template.
    ASSERT_EQ(npc.m_Stock.size(), 3u);
    // Type 9 has a period of 7 days and is still expected at once, so the first stocking does not
    // wait for a due day.
    EXPECT_EQ(npc.m_Stock[0].m_Type, 9);
    EXPECT_GE(npc.m_Stock[0].m_Count, 10u);
    EXPECT_LE(npc.m_Stock[0].m_Count, 20u);
    EXPECT_EQ(npc.m_Stock[1].m_Type, 1);
    EXPECT_EQ(npc.m_Stock[1].m_Count, 7u);
    EXPECT_EQ(npc.m_Stock[2].m_Type, 5);
    EXPECT_EQ(npc.m_Stock[2].m_Count, 2u);
    // With false as second argument, GetVariable answers a missing name with null, which lets the
    // test ask without an exception.
    EXPECT_EQ(npc.GetScript().GetVariable(L"bank_deposit", false), nullptr);
}

TEST_F(CNpcReparseTest, KeepingVariablesLeavesStockAndValues)
{
    // The bare interpreter reads no dialog statements, so the banker's option is put in by hand.
    Write("smith.k", "var a = 3;\n");
    CNpc npc(L"Hubert", L"smith.k", SMITH, 1, 1, AI_IDLE);
    npc.GetScript().AddGlobalVariable(L"bank_deposit", 77);
    // Type 7 is in neither the profile nor the carried items, so any restocking would show.
    npc.m_Stock = {CItem(7, 1, 0, 0, 0, 0, 0, 0, 0)};
    npc.ReparseScript(true, false);
    ASSERT_EQ(npc.m_Stock.size(), 1u);
    EXPECT_EQ(npc.m_Stock[0].m_Type, 7);
    ASSERT_NE(npc.GetScript().GetVariable(L"bank_deposit", false), nullptr);
    EXPECT_EQ(npc.GetScript().GetVariable(L"bank_deposit", false)->GetValue(), 77u);
    // The trade terms are still read anew: both template entries arrive although the stock on hand
    // is untouched.
    EXPECT_EQ(npc.m_TradeInfo.m_Stock.size(), 2u);
}

TEST_F(CNpcReparseTest, ScriptErrorsKeepTermsAndSavedValues)
{
    Write("smith.k", "var a = 3;\n");
    CNpc npc(L"Hubert", L"smith.k", SMITH, 1, 1, AI_IDLE);
    npc.ReparseScript(false, false);
    npc.GetScript().AddGlobalVariable(L"bank_deposit", 500);
    // From here the host fails, so the second reparse breaks off after a good first one. The terms
    // of the first run and the 500 on deposit must both survive it.
    m_Host.m_Fail = true;
    EXPECT_THROW(npc.ReparseScript(true, false), CScriptException);
    EXPECT_EQ(npc.m_TradeInfo.m_CanTrade, 1);
    ASSERT_NE(npc.GetScript().GetVariable(L"bank_deposit", false), nullptr);
    EXPECT_EQ(npc.GetScript().GetVariable(L"bank_deposit", false)->GetValue(), 500u);

    CNpc missing(L"Hubert", L"nobody.k", SMITH, 1, 1, AI_IDLE);
    EXPECT_THROW(missing.ReparseScript(false, false), qv::CFileException);

    // The script file exists for this NPC, so the missing host is the one thing left that can make
    // the call throw.
    CNpc::SetScriptHost(nullptr);
    CNpc bare(L"Hubert", L"smith.k", SMITH, 1, 1, AI_IDLE);
    EXPECT_THROW(bare.ReparseScript(false, false), qv::CException);
}

} // namespace
