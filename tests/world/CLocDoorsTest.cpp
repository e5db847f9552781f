/*
 * Checks a location's doors and traps: closing, locking, disarming, and the steps, openings and
 * thrown pieces that set a trap off. CDoorField extends the spell field with the texts, items and
 * hero needed. A test puts a door at (2, 1) or a trap on the floor, runs an action and reads the
 * outcome from the door, the log, the view and whoever stands nearby. A door keeps its key type
 * and flags together in m_Param and its trap data in m_Bytes, which is empty once the trap is
 * spent.
 */
#include <gtest/gtest.h>

#include "common/SpellTestSupport.h"
#include "creatures/CState.h"
#include "creatures/TAttackInfo.h"
#include "items/CItem.h"

#include <string>
#include <vector>

namespace {

using namespace monster_test;
using namespace spell_test;

constexpr uint16_t Beast = 10; // 20 hit points
constexpr uint16_t Key = 45;
constexpr uint16_t FloorTrap = 199;

// The spell field with the door and trap texts, an item table reaching the floor trap, and a hero
// at (1, 1) beside a door cell at (2, 1).
class CDoorField : public CSpellField {
public:
    CDoorField()
    {
        const wchar_t* texts[][2] = {
            {L"STR_GAME_MSG_CLOSE_DOOR", L"You close the door."},
            {L"STR_GAME_MSG_DOOR_LOCK", L"You lock the door."},
            {L"STR_GAME_MSG_NO_KEY", L"You need %s."},
            {L"STR_GAME_MSG_DOOR_DESTROYED", L"The door is gone."},
            {L"STR_GAME_MSG_INTERRUPTED", L"Interrupted."},
            {L"STR_TRAP_TRIGGER", L"Click!"},
            {L"STR_TRAP_TEXT_EXPLODE", L"Boom!"},
            {L"STR_TRAP_TEXT_FLAME", L"Flames!"},
            {L"STR_TRAP_TEXT_FREEZE", L"Frost!"},
            {L"STR_TRAP_TEXT_GAS", L"Gas!"},
            {L"STR_DISARM_SUCCESS", L"Disarmed."},
            {L"STR_GAME_MSG_DOOR_OPEN", L"The door opens."},
            {L"STR_GAME_MSG_STRAINED", L"Strained."},
            {L"STR_GAME_MSG_ITEM_DESTROYED_PLURAL", L"%s fall apart."},
        };
        // The table has the identifier first, but AddString takes the text first.
        for (const auto& t : texts)
            m_Strings.AddString(t[1], t[0]);
        // This must come before the entries are filled: the highest index used is 199, and a
        // shorter table would be written past its end.
        m_Info.items.resize(210);
        m_Info.items[Key].name = L"brass key";
        m_Info.items[FloorTrap].name = L"floor trap";
        m_Info.items[FloorTrap].durab = 5;
        m_Info.items[41].durab = 200;
        Map({".....", ".....", "....."});
        PlaceHero(1, 1);
    }

    TSpecialObject& Door() { return m_Loc.m_SpecialMap.At(2, 1); }

    // The first entry with this text decides, so a later warning with the same text does not
    // count; a text that was not logged gives false.
    bool Warned(const std::wstring& text) const
    {
        for (const auto& entry : m_Log)
            if (entry.first == text)
                return entry.second == LMT_WARNING;
        return false;
    }
};

TEST(CLocDoorsTest, EachTrapKindBlastsWithItsTextPicturesHarmAndState)
{
    const struct {
        ETrapType kind;
        const wchar_t* text;
        int firstPicture, lastPicture; // -1: nothing drawn
        int lossLo, lossHi;            // the beast's loss on the ring
        EStateType state;              // NOSTATE: none given
        bool doorStays;
    } rows[] = {
        {TT_EXPLODE, L"Boom!", 1, 3, 5, 20, NOSTATE, false},
        {TT_FLAME, L"Flames!", 1, 3, 1, 5, ST_BURNING, true},
        {TT_FREEZE, L"Frost!", -1, -1, 0, 0, ST_FROZEN, true},
        {TT_GAS, L"Gas!", 32, 34, 0, 0, ST_POISONED, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        CDoorField game;
        game.m_bScreen = true;
        // The three flags are closed, locked and trapped, and picture 32 is an open door. The hero
        // at (1, 1) and the beast at (3, 1) stand on either side, both on the ring of the blast.
        game.m_Loc.AddDoor(2, 1, 32, Key, false, false, true, row.kind);
        game.Door().m_Param |= DOOR_EXAMINED;
        CMonster* beast = game.Add(Beast, 3, 1);
        game.m_Loc.TriggerTrap(2, 1, false);

        EXPECT_TRUE(game.Logged(L"Click!"));
        EXPECT_TRUE(game.Warned(row.text));
        if (row.firstPicture < 0) {
            EXPECT_TRUE(game.m_View.m_Pictures.empty());
        } else {
            ASSERT_FALSE(game.m_View.m_Pictures.empty());
            for (const auto& p : game.m_View.m_Pictures) {
                EXPECT_GE(p.picture, row.firstPicture);
                EXPECT_LE(p.picture, row.lastPicture);
            }
        }
        // For the explosion the upper limit of 20 is all the beast has. The hero starts at 50 and
        // is held to the lower limit alone.
        EXPECT_GE(20 - beast->m_HP, row.lossLo);
        EXPECT_LE(20 - beast->m_HP, row.lossHi);
        EXPECT_GE(50 - game.m_Hero.m_HP, row.lossLo);
        if (row.state != NOSTATE) {
            EXPECT_NE(beast->m_States.Find(row.state), NOSTATE);
            EXPECT_NE(game.m_Hero.m_States.Find(row.state), NOSTATE);
        }
        // Used up: an explosion takes the door, the others leave it untrapped and unknown.
        EXPECT_TRUE(game.Door().m_Bytes.empty());
        EXPECT_EQ(game.Door().m_Position, 0u);
        EXPECT_EQ(game.Door().m_Present != 0, row.doorStays);
        EXPECT_EQ(game.Logged(L"The door is gone."), !row.doorStays);
        if (row.doorStays) {
            // The door was open and has lost its trapped and examined flags, so the bare key type
            // is left.
            EXPECT_EQ(game.Door().m_Param, Key);
        }
    }
}

TEST(CLocDoorsTest, ATrapThatIsNotArmedOrNotThereDoesNothing)
{
    const struct {
        const char* name;
        bool trapped;
        uint8_t armed;
        size_t bytes;
    } rows[] = {
        {"not trapped", false, 1, 5},
        {"not armed", true, 0, 5},
        {"too few data bytes", true, 1, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CDoorField game;
        game.m_Loc.AddDoor(2, 1, 30, Key, true, false, true, TT_GAS);
        if (!row.trapped)
            game.Door().m_Param &= ~uint32_t(DOOR_TRAPPED);
        // The fifth data byte says whether the trap is armed, so data of four bytes cannot hold an
        // armed trap. It is written before the resize, while it still exists.
        game.Door().m_Bytes[4] = row.armed;
        game.Door().m_Bytes.resize(row.bytes);
        const uint32_t param = game.Door().m_Param;
        game.m_Loc.TriggerTrap(2, 1, true);
        game.m_Loc.DisarmTrap(2, 1);
        EXPECT_TRUE(game.m_Log.empty());
        // No sleep recorded means that DisarmTrap turned back before spending any time.
        EXPECT_TRUE(game.m_Sleeps.empty());
        EXPECT_EQ(game.Door().m_Param, param);
        EXPECT_EQ(game.Door().m_Bytes.size(), row.bytes);
    }
    CDoorField game;
    game.m_Loc.AddItem(3, 1, game.Item(41, 1));
    game.m_Loc.TriggerTrap(3, 1, false);
    EXPECT_TRUE(game.m_Log.empty());
    // The map is five cells wide, so column 9 is an error and not just a cell without a trap.
    EXPECT_THROW(game.m_Loc.TriggerTrap(9, 1, false), qv::CException);
}

TEST(CLocDoorsTest, AFloorTrapAnywhereInTheCellExplodesAndIsUsedUp)
{
    CDoorField game;
    // Two traps behind an ashes stack that outlasts the blast: the first trap goes.
    game.m_Loc.AddItem(2, 1, game.Item(41, 1, 200));
    game.m_Loc.AddItem(2, 1, game.Item(FloorTrap, 2, 5));
    CMonster* beast = game.Add(Beast, 2, 1);
    game.m_Loc.TriggerTrap(2, 1, false);
    EXPECT_TRUE(game.Warned(L"Boom!"));
    EXPECT_GE(20 - beast->m_HP, 5);
    uint32_t traps = 0;
    bool ashes = false;
    for (const CItem& item : game.m_Loc.m_ItemMap.At(2, 1)) {
        if (item.m_Type == FloorTrap)
            traps += item.m_Count;
        ashes = ashes || item.m_Type == 41;
    }
    EXPECT_TRUE(ashes);
    // One trap is used up and the other may break in the blast, so one or none can be left.
    EXPECT_LT(traps, 2u);
}

TEST(CLocDoorsTest, ClosingGivesTheClosedPictureAndBlocksTheWay)
{
    // Picture 104 is both the closed form of 106 and an open form whose closed one is 103. The
    // first row gains DOOR_CLOSED and loses its trapped and examined flags, the third just gains
    // DOOR_CLOSED, and in the second the picture changes while the flags stay as they were.
    const struct {
        uint16_t open, closed;
        uint32_t param, after;
    } rows[] = {
        {106, 104, Key | DOOR_TRAPPED | DOOR_EXAMINED, Key | DOOR_CLOSED},
        {104, 103, Key | DOOR_EXAMINED, Key | DOOR_EXAMINED},
        {32, 30, 0xFFFE, 0xFFFE | DOOR_CLOSED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.open);
        CDoorField game;
        game.m_Loc.AddSpecialObject(2, 1, SOT_DOOR, row.open, L"", row.param);
        // The cell starts out passable, so the 1 checked below has to come from CloseDoor.
        game.m_Loc.m_WayTemplate.At(2, 1) = 0;
        game.m_Loc.CloseDoor(2, 1);
        EXPECT_EQ(game.Door().m_Value, row.closed);
        EXPECT_EQ(game.Door().m_Param, row.after);
        EXPECT_EQ(game.m_Loc.m_WayTemplate.At(2, 1), 1);
        EXPECT_TRUE(game.Logged(L"You close the door."));
    }
}

TEST(CLocDoorsTest, LockingNeedsAClosedUnlockedDoorWithAKeyAndTheKey)
{
    // Locking adds DOOR_LOCKED and drops the trapped and examined flags. A missing key is the one
    // refusal with a message; the other three leave both flags and log untouched.
    const struct {
        const char* name;
        uint32_t param;
        int keyWhere; // 0 nowhere, 1 the hero's cell, 2 the neighbouring cell
        uint32_t after;
        const wchar_t* log; // null: nothing logged
    } rows[] = {
        {"key on the hero's cell", Key | DOOR_CLOSED | DOOR_TRAPPED | DOOR_EXAMINED, 1,
         Key | DOOR_CLOSED | DOOR_LOCKED, L"You lock the door."},
        {"no key at hand", Key | DOOR_CLOSED, 2, Key | DOOR_CLOSED, L"You need brass key."},
        {"a door without a key", 0xFFFE | DOOR_CLOSED, 1, 0xFFFE | DOOR_CLOSED, nullptr},
        {"an open door", Key, 1, Key, nullptr},
        {"already locked", Key | DOOR_CLOSED | DOOR_LOCKED, 1, Key | DOOR_CLOSED | DOOR_LOCKED, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CDoorField game;
        game.m_Loc.AddSpecialObject(2, 1, SOT_DOOR, 30, L"", row.param);
        // A key on the floor of the hero's own cell will do; one cell west, at (0, 1), it is out
        // of reach.
        if (row.keyWhere == 1)
            game.m_Loc.AddItem(1, 1, game.Item(Key, 1));
        if (row.keyWhere == 2)
            game.m_Loc.AddItem(0, 1, game.Item(Key, 1));
        game.m_Loc.LockDoor(2, 1);
        EXPECT_EQ(game.Door().m_Param, row.after);
        if (row.log)
            EXPECT_TRUE(game.Logged(row.log));
        else
            EXPECT_TRUE(game.m_Log.empty());
    }
}

TEST(CLocDoorsTest, DisarmingTakesTimeBySkillAndSucceedsOrSetsTheTrapOff)
{
    // Skill level 100: 300 seconds and always a success.
    {
        CDoorField game;
        game.m_Hero.m_Skills[SKILL_TRAPS].m_Level = 100;
        game.m_Loc.AddDoor(2, 1, 30, Key, true, true, true, TT_GAS);
        // Stands in for the sleep: it moves the clock on by the whole time asked for, and true
        // says that nothing broke the sleep off.
        game.m_OnSleep = [&game](uint32_t turns) {
            game.m_Time += turns;
            return true;
        };
        game.m_Loc.DisarmTrap(2, 1);
        EXPECT_EQ(game.m_Sleeps, std::vector<uint32_t>{300});
        EXPECT_TRUE(game.Logged(L"Disarmed."));
        // Success swaps DOOR_TRAPPED for DOOR_EXAMINED and leaves the lock as it was.
        EXPECT_EQ(game.Door().m_Param, Key | DOOR_CLOSED | DOOR_LOCKED | DOOR_EXAMINED);
        EXPECT_TRUE(game.Door().m_Bytes.empty());
        EXPECT_GT(game.m_Hero.m_Skills[SKILL_TRAPS].m_XP, 0u);
    }
    // Cut short: interrupted, the trap stays and nothing is trained.
    {
        CDoorField game;
        game.m_Hero.m_Skills[SKILL_TRAPS].m_Level = 1;
        game.m_Loc.AddDoor(2, 1, 30, Key, true, false, true, TT_FREEZE);
        // Sleeps 7199 of the 7200 turns and returns false, so the work is broken off one turn
        // before its end.
        game.m_OnSleep = [&game](uint32_t turns) {
            game.m_Time += turns - 1;
            return false;
        };
        game.m_Loc.DisarmTrap(2, 1);
        EXPECT_EQ(game.m_Sleeps, std::vector<uint32_t>{7200});
        EXPECT_TRUE(game.Logged(L"Interrupted."));
        EXPECT_EQ(game.Door().m_Param, Key | DOOR_CLOSED | DOOR_TRAPPED);
        EXPECT_EQ(game.Door().m_Bytes.size(), 5u);
        EXPECT_EQ(game.m_Hero.m_Skills[SKILL_TRAPS].m_XP, 0u);
    }
    // A failure sets the trap off in the hero's hands: a freeze trap leaves him frozen.
    CDoorField game;
    game.m_Hero.m_Skills[SKILL_TRAPS].m_Level = 1;
    game.m_OnSleep = [&game](uint32_t turns) {
        game.m_Time += turns;
        return true;
    };
    int failures = 0;
    // Success is a matter of chance here, so up to 40 tries are made and the first failure ends
    // the loop. A finished try uses the trap up either way, so the door is added anew, and the log
    // is cleared so that the text found belongs to this try.
    for (int attempt = 0; attempt < 40 && failures == 0; ++attempt) {
        game.m_Loc.AddDoor(2, 1, 30, Key, true, false, true, TT_FREEZE);
        game.m_Log.clear();
        game.m_Loc.DisarmTrap(2, 1);
        if (game.Logged(L"Frost!")) {
            ++failures;
            EXPECT_TRUE(game.Logged(L"Click!"));
            // The trap is spent, but unlike after a success the door is not marked as examined.
            EXPECT_EQ(game.Door().m_Param, Key | DOOR_CLOSED);
            EXPECT_NE(game.m_Hero.m_States.Find(ST_FROZEN), NOSTATE);
        }
    }
    EXPECT_EQ(failures, 1);
}

TEST(CLocDoorsTest, StepsOntoATrapAndOpeningATrappedDoorSetItOff)
{
    // The hero steps east onto a floor trap.
    {
        CDoorField game;
        game.m_Loc.AddItem(2, 1, game.Item(FloorTrap, 1, 5));
        game.m_Hero.m_Energy = game.m_Hero.m_MaxEnergy = 100;
        game.m_Hero.Move(HEAD_E, false, false);
        // The trap goes off without undoing the step: the hero stands on its cell and the trap is
        // gone from the floor.
        EXPECT_EQ(game.m_Hero.m_PosX, 2);
        EXPECT_TRUE(game.Warned(L"Boom!"));
        EXPECT_FALSE(game.m_Loc.IsAnyItem(2, 1));
        EXPECT_EQ(game.m_Hero.m_Skills[SKILL_TRAPS].m_XP, 0u) << "a step does not train";
    }
    // A creature steps onto one.
    {
        CDoorField game;
        game.m_Loc.AddItem(3, 2, game.Item(FloorTrap, 1, 5));
        CMonster* beast = game.Add(Beast, 4, 2);
        // The move still counts as made when the trap goes off. The explosion costs at least 5 hit
        // points, so at most 20 - 5 = 15 are left.
        EXPECT_TRUE(beast->Move(qv::CPoint(3, 2), 0, NO_MONSTER));
        EXPECT_TRUE(game.Warned(L"Boom!"));
        EXPECT_LE(beast->m_HP, 15);
    }
    // The hero opens a closed door with an unknown gas trap: it goes off in his hands.
    CDoorField game;
    game.m_Hero.m_Skills[SKILL_TRAPS].m_Level = 3;
    game.m_Loc.AddDoor(2, 1, 30, 0xFFFE, true, false, true, TT_GAS);
    // The door still opens, from picture 30 to 32, although its trap goes off. The closed and
    // trapped flags are both cleared, which leaves 0xFFFE, the key value of a door without a key.
    // Unlike the step above, this trains the skill.
    game.m_Loc.ExecuteSpecialObject(2, 1, true);
    EXPECT_EQ(game.Door().m_Value, 32);
    EXPECT_TRUE(game.Warned(L"Gas!"));
    EXPECT_NE(game.m_Hero.m_States.Find(ST_POISONED), NOSTATE);
    EXPECT_EQ(game.Door().m_Param, 0xFFFEu);
    EXPECT_GT(game.m_Hero.m_Skills[SKILL_TRAPS].m_XP, 0u);
}

TEST(CLocDoorsTest, AHeavyPieceLandingAgainstATrappedDoorSetsItOff)
{
    // The limit lies at weight 4: a stone of 4 sets the trap off and one of 3 does not, whether
    // the closed door stops it at (1, 1) or it flies over the open one to (3, 1).
    const struct {
        const char* name;
        bool closed;
        uint16_t weight;
        bool fires;
        const char* lies; // where the stone ends
    } rows[] = {
        {"stopped by the closed door", true, 4, true, "1,1"},
        {"over the open door", false, 4, true, "3,1"},
        {"too light for the closed door", true, 3, false, "1,1"},
        {"too light over the open door", false, 3, false, "3,1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CDoorField game;
        game.m_Info.items[41].name = game.m_Info.items[41].namem = L"stone";
        // A freeze trap does no damage, as the table of the first test shows, so the stone
        // outlasts the blast and can be found afterwards.
        game.m_Loc.AddDoor(2, 1, row.closed ? 30 : 32, Key, row.closed, false, true, TT_FREEZE);
        TAttackInfo attack;
        attack.m_AttackType = AT_RANGED;
        CItem stone = game.Item(41, 1, 200);
        stone.m_Weight = row.weight;
        game.m_Loc.ThrowItem(stone, &attack, 0, 1, 1, 4, 1);
        EXPECT_EQ(game.Logged(L"Click!"), row.fires);
        // Emptied trap data marks a spent trap, so this has to agree with the click in the log.
        EXPECT_EQ(game.Door().m_Bytes.empty(), row.fires);
        std::string where;
        // Stays empty if the stone is nowhere in the row; with several piles the easternmost would
        // be named.
        for (uint16_t x = 0; x < 5; ++x)
            if (game.m_Loc.GetItemCount(x, 1) != 0)
                where = std::to_string(x) + ",1";
        EXPECT_EQ(where, row.lies);
    }
}

} // namespace
