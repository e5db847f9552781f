/*
 * Runs the bite and swap commands from start to finish on a 3 x 3 map with the hero in the middle.
 * Each test places creatures beside him, starts a command through PointDirection, answers a
 * question through RouteDirectionKey if one is pending, then reads the outcome from the field. The
 * outcome is spread over the log, the prompt, the inventory, the occupant map and the count of
 * ended turns. With a single possible target the command acts inside PointDirection, so all setup
 * must come before that call.
 */
#include <gtest/gtest.h>

#include "common/MonsterTestSupport.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "engine/SEvent.h"
#include "items/CItem.h"

#include <string>

namespace {

using namespace monster_test;

// Both vial numbers index the item table, so they must stay below the 100 entries the constructor
// gives it.
constexpr uint16_t EmptyVial = 54;
constexpr uint16_t BloodVial = 55;
constexpr uint16_t Beast = 10; // 20 hit points, named "beast10"

// A playing field with the bite and swap texts (each its own id), the vials in the item table and
// the hero at (1, 1).
class CBiteField : public CFieldContext {
public:
    CBiteField()
    {
        // A text equal to its id lets the tests see which string was chosen by comparing the log
        // or prompt with the id.
        for (const wchar_t* id :
             {L"STR_OTHER_NO_MONSTER", L"STR_OTHER_BLOOD_POINT_DIRECTION", L"STR_OTHER_BITE_ENSURE",
              L"STR_GAME_MSG_NO_VIAL", L"STR_GAME_MSG_NEW_VIAL_BLOOD", L"STR_OTHER_NO_MONSTER_SWAP",
              L"STR_OTHER_SWAP_POINT_DIRECTION"})
            m_Strings.AddString(id, id);
        // AddString takes the text first and the id second. The placeholder receives the
        // creature's name, which gives "Bite beast10!".
        m_Strings.AddString(L"Bite %s!", L"STR_GAME_MSG_BITE");
        m_Strings.AddString(L"yes", L"STR_OTHER_YES_KEY");
        // The table must grow before entries 54 and 55 are written.
        m_Info.items.resize(100);
        m_Info.items[EmptyVial].name = L"vial";
        m_Info.items[BloodVial].name = L"vial of blood";
        m_State = GS_PLAYING;
        Map({"...", ".H.", "..."});
    }

    // Adds up stack counts, not slots, so one stack of three gives 3. Equipped items are not
    // looked at.
    uint32_t Carried(uint16_t type) const
    {
        uint32_t n = 0;
        for (const CItem& item : m_Hero.m_Inv)
            if (item.m_Type == type)
                n += item.m_Count;
        return n;
    }
};

TEST(CDirSuckBloodTest, TheBiteTakesBloodIntoAVialOrAsksFirstOrFindsNobody)
{
    const struct {
        const char* name;
        uint16_t type;
        bool hostile;
        bool shift;     // on the key that starts the bite
        unsigned answer; // 0: no question expected
        bool answerShift;
        bool vial;      // the hero carries an empty vial
        bool bites;
    } rows[] = {
        {"a hostile beast into a vial", Beast, true, true, 0, false, true, true},
        {"no vial: no bite, the turn still ends", Beast, true, true, 0, false, false, false},
        {"a peaceful beast asks; Shift on the answer fills the vial", Beast, false, false, 'Y', true, true, true},
        {"a peaceful beast, answered no", Beast, false, true, 'N', false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CBiteField g;
        CMonster* beast = g.Add(row.type, 2, 1);
        if (row.hostile)
            beast->AddEnemy(HERO_ID);
        if (row.vial)
            g.m_Hero.m_Inv[0] = CItem(EmptyVial, 1, 0, 0, 0, 0, 0, 0, 0);
        const eng::SEvent start = CBiteField::KeyPress('V', row.shift);
        // The beast is the sole neighbour, so no direction is asked for. The key event goes along
        // because its Shift state selects the bite into a vial.
        g.m_Loc.PointDirection(PD_SUCK_BLOOD, &start);
        // A peaceful target replaces the bite command by a yes/no command, and no turn has been
        // spent while it waits.
        if (row.answer) {
            ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
            EXPECT_EQ(g.m_Loc.m_pDirection->GetMode(), PD_BITE_YN);
            EXPECT_EQ(g.m_Prompt, L"STR_OTHER_BITE_ENSURE");
            EXPECT_EQ(g.m_EndTurns, 0);
            EXPECT_TRUE(RouteDirectionKey(g.m_Loc, CBiteField::KeyPress(row.answer, row.answerShift)));
        }
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        EXPECT_EQ(g.Logged(L"Bite beast10!"), row.bites);
        // Looks at the starting Shift alone, which suffices because the row with Shift on the
        // answer carries a vial.
        EXPECT_EQ(g.Logged(L"STR_GAME_MSG_NO_VIAL"), row.shift && !row.vial);
        // The refusal for want of a vial still costs a turn; answering no is the one outcome here
        // that does not.
        EXPECT_EQ(g.m_EndTurns, row.answer == 'N' ? 0 : 1);
        // A hit turns the empty vial into one of blood; a miss leaves it.
        EXPECT_EQ(g.Carried(EmptyVial) + g.Carried(BloodVial), row.vial ? 1u : 0u);
        // Compares both directions, so the row holds whether the bite hits or misses.
        EXPECT_EQ(g.Carried(BloodVial) == 1, g.Logged(L"STR_GAME_MSG_NEW_VIAL_BLOOD"));
        // Biting makes even a beast that was peaceful an enemy of the hero.
        if (row.bites) {
            EXPECT_TRUE(beast->IsEnemyOf(HERO_ID));
        }
    }
}

TEST(CDirSuckBloodTest, ABloodDrinkersBiteWithoutAVialFeedsHim)
{
    for (bool vampire : {true, false}) {
        SCOPED_TRACE(vampire ? "a blood drinker" : "anyone else");
        CBiteField g;
        // The blood's food value is read from the filled vial's table entry, although no vial
        // appears in this test.
        TItemInfo& blood = g.m_Info.items[BloodVial];
        blood.category = 16;
        blood.nutrition = 500;
        for (const wchar_t* id : {L"STR_GAME_MSG_HERO_DRINK_BLOOD", L"STR_GAME_MSG_DRINK_BLOOD_V"})
            g.m_Strings.AddString(id, id);
        // The capacity leaves ample room for the gain: 2000 + 500 = 2500.
        g.m_Hero.m_FoodCapacity = 10000;
        g.m_Hero.m_Food = 2000;
        if (vampire)
            g.m_Hero.m_States.Add(ST_VAMPIRE, TStateInfo::Permanent, false, 0);
        g.Add(Beast, 2, 1)->AddEnemy(HERO_ID);
        const eng::SEvent start = CBiteField::KeyPress('V', false);
        g.m_Loc.PointDirection(PD_SUCK_BLOOD, &start);
        ASSERT_TRUE(g.Logged(L"Bite beast10!"));
        // The checks below hold only for a hit. If the random sequence changes and the bite
        // misses, the test stops here with the reason.
        ASSERT_FALSE(g.Logged(L"Snap.")) << "the seeded bite misses";
        // The blood is drunk straight from the wound: its nutrition, the drinker's texts, no vial.
        EXPECT_EQ(vampire ? 2500u : 2000u, g.m_Hero.m_Food);
        EXPECT_EQ(vampire, g.Logged(L"STR_GAME_MSG_HERO_DRINK_BLOOD"));
        EXPECT_EQ(vampire, g.Logged(L"STR_GAME_MSG_DRINK_BLOOD_V"));
        EXPECT_EQ(0u, g.Carried(BloodVial) + g.Carried(EmptyVial));
        // The hero's own cell is checked as well, in case a vial was dropped instead of carried.
        EXPECT_EQ(0u, g.m_Loc.GetItemCount(1, 1));
        EXPECT_EQ(1, g.m_EndTurns);
    }
}

TEST(CDirSuckBloodTest, BloodlessDeadAndAbsentCreaturesAreNoTargets)
{
    // Both creatures are hostile and within reach, so the refusal can come only from what they
    // are: one a golem, the other without hit points.
    CBiteField g;
    g.AddHostile(GOLEM, 2, 1);
    g.AddHostile(Beast, 0, 1)->m_HP = 0;
    const eng::SEvent start = CBiteField::KeyPress('V', true);
    g.m_Loc.PointDirection(PD_SUCK_BLOOD, &start);
    EXPECT_TRUE(g.Logged(L"STR_OTHER_NO_MONSTER"));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_EndTurns, 0);
}

TEST(CDirSuckBloodTest, SwappingTradesCellsWithALivingFriendOnlyAndTakesNoTime)
{
    CBiteField g;
    CMonster* friendly = g.Add(Beast, 2, 1);
    friendly->AddFriend(HERO_ID);
    CMonster* away = g.Add(Beast, 0, 1);
    away->AddFriend(HERO_ID);
    away->m_Present = 0; // not active
    // Three creatures stand beside the hero but one qualifies, so the swap happens without a
    // prompt.
    g.Add(Beast, 1, 0); // neither friend nor foe
    g.m_Loc.PointDirection(PD_SWAP, nullptr);
    EXPECT_EQ(g.m_Hero.m_PosX, 2);
    EXPECT_EQ(friendly->m_Pos, qv::CPoint(1, 1));
    // Position fields and the occupant map are separate records of the same fact; both must change
    // or later lookups by cell find the wrong creature.
    EXPECT_EQ(g.Occupant(2, 1), HERO_MARKER);
    EXPECT_EQ(g.Occupant(1, 1), friendly->m_LocalIndex);
    EXPECT_EQ(g.m_EndTurns, 0);
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);

    // The friend at (1, 1) is still next to the hero at (2, 1), so its death is what removes it as
    // a target. The beast at (1, 0) is near too, but neutral.
    friendly->m_HP = 0;
    g.m_Loc.PointDirection(PD_SWAP, nullptr);
    EXPECT_TRUE(g.Logged(L"STR_OTHER_NO_MONSTER_SWAP"));
    EXPECT_EQ(g.m_Hero.m_PosX, 2);
}

} // namespace
