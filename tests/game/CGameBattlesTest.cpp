// Battles between groups, the companion's orders and the bank, on a game object without a device:
// a small location of creatures, registered groups, a hero with gold and a banker.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "common/GameTestAccess.h"
#include "common/ScratchDir.h"
#include "creatures/CDirection.h"
#include "creatures/CGroup.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "game/base/CTime.h"
#include "world/CLoc.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Catches the message log's lines.
class CLogGame : public CGame {
public:
    // The flag after the type is not kept, so tests can compare only text and type, in the order
    // of logging.
    void LogMsg(const wchar_t* text, ELogMsgType type, bool) override { m_Lines.emplace_back(text, type); }
    std::vector<std::pair<std::wstring, ELogMsgType>> m_Lines;
};

// Puts a game without a device behind both the Game pointer and the game context, with ten item
// types, one monster type and an 8 x 8 location of five monsters. Their ids 0 to 4 equal their
// places in m_Monsters, so the numbers given to Group() also serve as indexes into that list.
// Heroes and NPCs are added by the tests that need them.
class CGameBattlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy goes to the working directory, because LoadFile below opens the strings by a
        // relative path.
        const std::string copy = std::string("cp -r ") + KESTRUNE_CONTENT_DIR + "/Data .";
        ASSERT_EQ(0, std::system(copy.c_str()));
        m_game = std::make_unique<CLogGame>();
        Game = m_game.get();
        SetGameContext(m_game.get());
        m_game->m_Strings.LoadFile(L"Data/strings.en.txt", nullptr);
        for (int i = 0; i < 10; ++i) {
            TItemInfo item;
            // Only item type 9 is called gold; the bank test builds its coins with that index.
            item.name = item.nameb = item.namem = item.namemd = i == 9 ? L"gold" : L"thing";
            item.durab = 1;
            m_game->m_Info.items.push_back(item);
        }
        TMonsterInfo m;
        m.name = m.nameb = L"fenna";
        m.hp = 10;
        m_game->m_Info.monsters.push_back(m);
        m_loc.CreateLoc(L"test", 8, 8, 0, 0);
        for (uint16_t i = 0; i < 5; ++i) {
            auto* c = new CMonster;
            c->Create(0, i, 1);
            c->m_LocalIndex = i;
            c->m_ID = i;
            m_loc.m_Monsters.push_back(c);
        }
        m_game->m_pCurLoc = &m_loc;
    }
    void TearDown() override
    {
        // Iterates over a copy, so the loop stays valid if deleting a group changes s_Groups.
        const std::vector<CGroup*> groups = CGroup::s_Groups;
        for (CGroup* g : groups)
            delete g;
        // The location belongs to the fixture and the hero is a local of a test body that has
        // already ended, so both pointers are cleared before the game is destroyed.
        m_game->m_pCurLoc = nullptr;
        m_game->m_pHero = nullptr;
        m_game.reset();
        Game = nullptr;
    }
    // The tests do not delete what this returns; TearDown frees the groups through
    // CGroup::s_Groups.
    CGroup* Group(const wchar_t* name, std::vector<uint32_t> members)
    {
        auto* g = new CGroup(name);
        for (uint32_t id : members)
            g->AddMember(id);
        return g;
    }

    ktest::ScratchDir m_dir;
    std::unique_ptr<CLogGame> m_game;
    CLoc m_loc;
};

TEST_F(CGameBattlesTest, BattleMakesEveryPairEnemiesAndIsJudged)
{
    CGroup* wolves = Group(L"wolves", {0, 1, 2});
    CGroup* guards = Group(L"guards", {3, 4});
    // Group names match without regard to case. The same battle is started twice and both entries
    // are kept; the different spelling of the first group shows below which of them FindBattle
    // returns.
    m_game->Battle(L"WOLVES", L"guards", L"fight");
    m_game->Battle(L"wolves", L"guards", L"fight");
    EXPECT_TRUE(wolves->IsEnemy(guards->m_GroupID));
    EXPECT_TRUE(guards->IsEnemy(wolves->m_GroupID));
    // Hostility is checked in both directions for the 3 * 2 pairs, so a relation set on one side
    // only would fail.
    for (uint32_t a = 0; a < 3; ++a)
        for (uint32_t b = 3; b < 5; ++b) {
            EXPECT_TRUE(m_loc.m_Monsters[a]->IsEnemyOf(b));
            EXPECT_TRUE(m_loc.m_Monsters[b]->IsEnemyOf(a));
        }
    for (CMonster* c : m_loc.m_Monsters)
        EXPECT_EQ(c->m_Activity, AI_ATTACK);
    ASSERT_EQ(m_game->m_Battles.size(), 2u);

    TBattleInfo found;
    m_game->FindBattle(L"FIGHT", found);
    // The first of the two entries is found, and it keeps the group name as it was passed in, not
    // as the group spells it.
    EXPECT_EQ(found.m_FirstGroup, L"WOLVES");
    try {
        m_game->FindBattle(L"peace", found);
        ADD_FAILURE() << "no exception";
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"Battle not found: peace");
    }

    // The winner is an in-out argument with three outcomes: emptied while both groups have someone
    // alive, set to the surviving group's own name, or left untouched when nobody is left. The
    // different starting texts tell these apart.
    std::wstring winner = L"untouched";
    m_game->GetBattleResults(found, winner);
    EXPECT_EQ(winner, L"");
    m_loc.m_Monsters[3]->m_HP = 0;
    m_loc.m_Monsters[4]->m_HP = 0;
    m_game->GetBattleResults(found, winner);
    EXPECT_EQ(winner, L"wolves");
    for (int i = 0; i < 3; ++i)
        m_loc.m_Monsters[i]->m_HP = 0;
    winner = L"kept";
    m_game->GetBattleResults(found, winner);
    EXPECT_EQ(winner, L"kept");
    // The built-ins' form starts from an empty winner and finds the battle by name.
    CGameContext& context = *m_game;
    // Everyone is dead by now, so GetBattleResults writes nothing and the empty starting value
    // comes back.
    EXPECT_EQ(context.GetBattleWinner(L"Fight"), L"");
    EXPECT_THROW(context.GetBattleWinner(L"peace"), qv::CException);
    // A battle that names a group which does not exist throws, unlike Battle(), which ignores it.
    EXPECT_THROW(m_game->GetBattleResults(TBattleInfo(L"x", L"wolves", L"nobody"), winner), qv::CException);
}

TEST_F(CGameBattlesTest, MissingGroupRegistersNothing)
{
    Group(L"wolves", {0});
    // The unknown group is tried in both places. The wolf must stay idle as well, so both groups
    // have to be found before any member is changed.
    m_game->Battle(L"wolves", L"ghosts", L"fight");
    m_game->Battle(L"ghosts", L"wolves", L"fight");
    EXPECT_TRUE(m_game->m_Battles.empty());
    EXPECT_EQ(m_loc.m_Monsters[0]->m_Activity, AI_IDLE);
}

TEST_F(CGameBattlesTest, BattleRegistryRoundTrip)
{
    TBattleInfo battle(L"Bitwa", L"wolves", L"guards");
    qv::ISerializable::Start();
    battle.Serialize();
    // The bytes are copied out while the stream is still open, before End().
    std::vector<unsigned char> bytes(qv::ISerializable::GetStream(),
                                     qv::ISerializable::GetStream() + qv::ISerializable::GetStreamSize());
    qv::ISerializable::End();
    // Each string takes a 4-byte length and two bytes per character, with no terminator: 12 + 2 *
    // 17 = 46 bytes.
    ASSERT_EQ(bytes.size(), 3u * 4 + 2 * (5 + 6 + 6));
    // The second pass announces 45 of the 46 bytes, so the last string ends one byte short and
    // only the short-read flag is checked.
    for (size_t cut : {bytes.size(), bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        qv::ISerializable::Start();
        auto* copy = new unsigned char[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), copy);
        qv::ISerializable::SetStream(copy, static_cast<uint32_t>(cut));
        TBattleInfo back;
        back.Deserialize();
        EXPECT_EQ(qv::ISerializable::HadShortRead(), cut != bytes.size());
        if (cut == bytes.size()) {
            EXPECT_EQ(back.m_Name, L"Bitwa");
            EXPECT_EQ(back.m_SecondGroup, L"guards");
        }
        qv::ISerializable::End();
    }
}

TEST_F(CGameBattlesTest, OrdersExchangeStatesAndTellTheLog)
{
    auto* fenna = new CMonster;
    fenna->Create(0, 6, 6);
    fenna->m_LocalIndex = static_cast<uint16_t>(m_loc.m_Monsters.size());
    // The upper half makes the id, 0x00030005, differ from the list index 5, so the pending target
    // checked below cannot be an index by mistake.
    fenna->m_ID = 0x00030000u | fenna->m_LocalIndex;
    m_loc.m_Monsters.push_back(fenna);
    const auto has = [fenna](EStateType t) { return fenna->m_States.IsState(t); };
    m_game->IssueOrder(fenna, ST_ORDER_WAIT);
    EXPECT_TRUE(has(ST_ORDER_WAIT));
    m_game->IssueOrder(fenna, ST_ORDER_FOLLOW);
    EXPECT_FALSE(has(ST_ORDER_WAIT));
    EXPECT_TRUE(has(ST_ORDER_FOLLOW));
    const size_t lines = m_game->m_Lines.size();
    m_game->IssueOrder(fenna, ST_ATTACKING);
    EXPECT_TRUE(has(ST_ATTACKING));
    // The attack order waits for the victim, holding the companion's id, not its address.
    ASSERT_NE(m_loc.m_pDirection, nullptr);
    EXPECT_EQ(m_loc.m_pDirection->GetMode(), PD_ORDER_ATTACK);
    EXPECT_EQ(static_cast<uint32_t>(m_loc.m_PendingTarget), fenna->m_ID);
    EXPECT_EQ(m_game->m_Lines.size(), lines) << "the order itself tells nothing";
    // Ends the wait for a victim, so the farewell starts with no direction pending.
    m_loc.CancelPointDirection();
    m_game->IssueOrder(fenna, ST_ORDER_GOODBYE);
    EXPECT_FALSE(has(ST_ATTACKING) || has(ST_ORDER_WAIT) || has(ST_ORDER_FOLLOW));
    // Burning is a state but not an order: it is neither set nor logged.
    m_game->IssueOrder(fenna, ST_BURNING);
    EXPECT_FALSE(has(ST_BURNING));
    const std::vector<std::pair<std::wstring, ELogMsgType>> expected = {
        {L"Fenna waits here.", LMT_INFO}, {L"Fenna follows you.", LMT_INFO}, {L"Fenna bids you farewell.", LMT_INFO}};
    EXPECT_EQ(m_game->m_Lines, expected);
}

TEST_F(CGameBattlesTest, BankMovesOnlyGoldThatExists)
{
    const struct {
        // The values fit three quarters rounded to nearest: 10 gives 7.5, so 8, and 3 gives 2.25,
        // so 2. For the largest amount the exact result is 3221225471.25; the expected value is
        // what comes out if the amount is first rounded to the float 4294967296.
        unsigned gold, proposal;
    } rows[] = {{10, 8}, {1, 1}, {0, 0}, {3, 2}, {0xFFFFFFFFu, 3221225472u}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.gold);
        EXPECT_EQ(CGame::BankDepositProposal(row.gold), row.proposal);
    }

    CHero hero;
    hero.m_PosX = 2;
    hero.m_PosY = 3;
    m_game->m_pHero = &hero;
    CItem gold;
    gold.m_Type = 9;
    gold.m_Count = 100;
    ASSERT_EQ(hero.InvAdd(gold), CHero::InvAdded);
    CNpc ilvo(L"Ilvo", L"", 0, 4, 4, AI_IDLE);
    ilvo.GetScript().AddGlobalVariable(L"bank_deposit", 0);
    ilvo.GetScript().GetVariable(L"bank_deposit", false)->SetType(CVariable::VT_64);

    // Without the time variable nothing moves.
    EXPECT_THROW(m_game->BankDepositGold(ilvo, 40), qv::CException);
    // The deposit has to fail before any gold leaves the hero, or the coins would be lost with the
    // exception.
    EXPECT_EQ(hero.GetTotalGoldAmount(), 100u);
    EXPECT_EQ(ilvo.BankBalance(), 0u);

    ilvo.GetScript().AddGlobalVariable(L"bank_deposit_time", 0);
    EXPECT_EQ(m_game->BankDepositGold(ilvo, 250), 100u); // only what the hero has
    EXPECT_EQ(hero.GetTotalGoldAmount(), 0u);
    EXPECT_EQ(ilvo.BankBalance(), 100u);
    EXPECT_EQ(m_game->BankDepositGold(ilvo, 5), 0u);
    EXPECT_EQ(ilvo.BankBalance(), 100u);

    // Withdrawals are capped by the balance as deposits are by the purse: 30 and then 70 of the
    // 500 asked for, so hero and bank together still hold 100.
    EXPECT_EQ(m_game->BankWithdrawGold(ilvo, 30), 30u);
    EXPECT_EQ(ilvo.BankBalance(), 70u);
    EXPECT_EQ(hero.GetTotalGoldAmount(), 30u);
    EXPECT_EQ(m_game->BankWithdrawGold(ilvo, 500), 70u);
    EXPECT_EQ(ilvo.BankBalance(), 0u);
    EXPECT_EQ(hero.GetTotalGoldAmount(), 100u);
}

} // namespace

namespace {

TEST_F(CGameBattlesTest, MerchantsAreRestockedAtSixInTheMorning)
{
    CHero hero;
    hero.DefaultAttr();
    hero.Reset(0);
    hero.m_PosX = 7;
    hero.m_PosY = 7;
    // The hero's place is held both in his coordinates and in the monster map, and the two must
    // agree.
    m_loc.m_MonsterMap.At(7, 7) = HERO_MARKER;
    m_game->m_pHero = &hero;
    auto* brisca = new CNpc(L"Brisca", L"", 0, 2, 5, AI_IDLE);
    auto* tull = new CNpc(L"Tull", L"", 0, 4, 5, AI_IDLE);
    for (CNpc* npc : {brisca, tull}) {
        npc->m_TradeInfo.m_Stock = {{1, 1, 3, 3}};
        // Read before push_back, so that the size is the index the merchant is about to get.
        npc->m_LocalIndex = static_cast<uint16_t>(m_loc.m_Monsters.size());
        m_loc.m_Monsters.push_back(npc);
    }
    // Both merchants have the same stock list, but only this one restocks daily; the other shows
    // that the hour alone fills nothing.
    brisca->m_TradeInfo.m_DailyRestock = 1;
    qv::CRnd::SetGenerator(qv::CRnd::MERSENNE_TWISTER);
    // A fixed seed makes the random draws during the turns repeat from run to run.
    qv::CRnd::Reset(3);
    m_game->m_State = GS_PLAYING;
    // Turns before six change nothing; the one that passes 06:00:00 of day 1 restocks.
    CTime::Reset(6 * CTime::Hour - 60);
    // Starting 60 seconds before six, one turn must still end before the hour, which the ASSERT_LT
    // makes sure of; otherwise the empty stock would prove nothing.
    m_game->EndTurn();
    ASSERT_LT(CTime::GetGameTimeInSeconds(), 6 * CTime::Hour);
    EXPECT_TRUE(brisca->m_Stock.empty());
    while (CTime::GetGameTimeInSeconds() < 6 * CTime::Hour)
        m_game->EndTurn();
    ASSERT_GE(CTime::GetGameTimeInSeconds(), 6 * CTime::Hour);
    ASSERT_EQ(brisca->m_Stock.size(), 1u);
    EXPECT_EQ(brisca->m_Stock[0].m_Count, 3u);
    EXPECT_TRUE(tull->m_Stock.empty());
    m_game->m_State = GS_LOADING;
    // The clock is static and outlives the fixture, so it is set back for the tests that follow.
    CTime::Reset(0);
}

} // namespace
