#include <gtest/gtest.h>

#include "common/MonsterTestSupport.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "engine/SEvent.h"
#include "items/CItem.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace monster_test;

constexpr uint16_t Key = 45;
constexpr uint16_t ExplosiveKit = 204;
constexpr uint16_t GasKit = 205;

// A playing field whose door pictures 30 and 32 are flagged as doors, with the door, search and
// trap texts (each its own id) and the hero at (1, 1).
class CDoorCommandField : public CFieldContext {
public:
    CDoorCommandField()
    {
        for (const wchar_t* id :
             {L"STR_GAME_MSG_NO_DOOR", L"STR_GAME_MSG_NO_DOOR_TO_LOCK", L"STR_OTHER_DOOR_POINT_DIRECTION",
              L"STR_GAME_MSG_CLOSE_DOOR", L"STR_GAME_MSG_DOOR_LOCK", L"STR_GAME_MSG_NO_KEY", L"STR_OTHER_SEARCH_NOTHING",
              L"STR_OTHER_SEARCH_POINT_DIRECTION", L"STR_GAME_MSG_INTERRUPTED", L"STR_SEARCH_FAIL",
              L"STR_DETECT_TRAP_SUCCESS", L"STR_SEARCH_SUCCESS_NO_TRAP", L"STR_OTHER_DISARM_ENSURE",
              L"STR_DISARM_SUCCESS", L"STR_TRAP_TRIGGER", L"STR_TRAP_TEXT_GAS", L"STR_TRAP_TEXT_EXPLODE",
              L"STR_GAME_MSG_DOOR_DESTROYED", L"STR_OTHER_SET_TRAP_NOTHING", L"STR_OTHER_SET_TRAP_POINT_DIRECTION",
              L"STR_TRAP_SET_SUCCESS", L"STR_TRAP_SET_FAIL", L"STR_GAME_MSG_ITEM_DESTROYED",
              L"STR_GAME_MSG_ITEM_DESTROYED_PLURAL"})
            m_Strings.AddString(id, id);
        m_Strings.AddString(L"yes", L"STR_OTHER_YES_KEY");
        m_Info.objects[30].flags |= 0x40;
        m_Info.objects[32].flags |= 0x40;
        m_Info.items.resize(210);
        m_Info.items[ExplosiveKit].name = L"blast kit";
        m_Info.items[GasKit].name = L"gas kit";
        m_Info.items[Key].name = L"brass key";
        m_State = GS_PLAYING;
        m_OnSleep = [this](uint32_t turns) {
            m_Time += turns;
            return true;
        };
    }

    TSpecialObject& Special(uint16_t x, uint16_t y) { return m_Loc.m_SpecialMap.At(x, y); }

    // The inventory window picks the stack at the place and index when it opens.
    void PickOnOpen(CItemRef::EItemRefPlace place, uint32_t index, uint16_t x = 0, uint16_t y = 0)
    {
        m_OnWindow = [this, place, index, x, y](int, int, void*) {
            m_InvSelection.Set(reinterpret_cast<CItem*>(1), place, index, x, y);
            return 0;
        };
    }

    static CItem Kit(uint16_t type, uint32_t count, uint8_t flags = 0)
    {
        CItem kit;
        kit.m_Type = type;
        kit.m_Count = count;
        kit.m_Flags = flags;
        return kit;
    }
};

TEST(CDirDoorTest, CloseAndLockFindTheirDoorsAndActWithoutATurn)
{
    CDoorCommandField g;
    // An open door east, a closed one west, an open door whose picture is not flagged south.
    g.Map({"...", "+H/", ".."});
    g.m_Loc.AddSpecialObject(1, 2, SOT_DOOR, 1, L"", 0);
    g.Special(0, 1).m_Param = Key | DOOR_CLOSED;
    g.m_Loc.PointDirection(PD_DOOR, nullptr);
    EXPECT_EQ(g.Special(2, 1).m_Value, 30);
    EXPECT_EQ(g.Special(2, 1).m_Param, uint32_t(DOOR_CLOSED));
    EXPECT_EQ(g.Special(1, 2).m_Param, 0u) << "not a door picture";
    EXPECT_TRUE(g.Logged(L"STR_GAME_MSG_CLOSE_DOOR"));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);

    // Nothing open is left.
    g.m_Log.clear();
    g.m_Loc.PointDirection(PD_DOOR, nullptr);
    EXPECT_TRUE(g.Logged(L"STR_GAME_MSG_NO_DOOR"));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);

    // Locking: the west door has a key, the east one none; one target, so it acts at once, and
    // without the key it only names it.
    g.Special(2, 1).m_Param = 0xFFFE | DOOR_CLOSED;
    g.m_Log.clear();
    g.m_Loc.PointDirection(PD_DOOR_LOCK, nullptr);
    EXPECT_TRUE(g.Logged(L"STR_GAME_MSG_NO_KEY"));
    EXPECT_EQ(g.Special(0, 1).m_Param, Key | DOOR_CLOSED);
    // Both keyed: the prompt asks for a direction, and the west key press locks with the key.
    g.Special(2, 1).m_Param = Key | DOOR_CLOSED;
    CItem key;
    key.m_Type = Key;
    key.m_Count = 1;
    ASSERT_TRUE(g.m_Loc.AddItem(1, 1, key));
    g.m_Loc.PointDirection(PD_DOOR_LOCK, nullptr);
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_Prompt, L"STR_OTHER_DOOR_POINT_DIRECTION");
    EXPECT_TRUE(g.Press(37));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.Special(0, 1).m_Param, Key | DOOR_CLOSED | DOOR_LOCKED);
    EXPECT_EQ(g.Special(2, 1).m_Param, Key | DOOR_CLOSED);
    EXPECT_TRUE(g.Logged(L"STR_GAME_MSG_DOOR_LOCK"));
    EXPECT_EQ(g.m_Prompt, L"");
    EXPECT_EQ(g.m_EndTurns, 0);
}

TEST(CDirDoorTest, SearchingMarksTheDoorAndAsksToDisarmAFoundTrap)
{
    const struct {
        const char* name;
        bool trapped, searched;
        bool cutShort;
        std::vector<uint32_t> sleeps;
        const wchar_t* log;
        bool asks;
        uint32_t param;
    } rows[] = {
        {"a clean door", false, false, false, {5}, L"STR_SEARCH_SUCCESS_NO_TRAP", false, DOOR_CLOSED | DOOR_EXAMINED},
        {"a trap found", true, false, false, {5}, L"STR_DETECT_TRAP_SUCCESS", true,
         DOOR_CLOSED | DOOR_TRAPPED | DOOR_EXAMINED},
        {"a known trap asks at once", true, true, false, {}, nullptr, true, DOOR_CLOSED | DOOR_TRAPPED | DOOR_EXAMINED},
        {"cut short", true, false, true, {5}, L"STR_GAME_MSG_INTERRUPTED", false, DOOR_CLOSED | DOOR_TRAPPED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CDoorCommandField g;
        g.Map({"...", ".H+", "..."});
        g.m_Hero.m_Skills[SKILL_TRAPS].m_Level = 100;
        g.m_Loc.AddDoor(2, 1, 30, 0xFFFE, true, false, row.trapped, TT_GAS);
        g.Special(2, 1).m_Param &= ~DOOR_KEY_MASK;
        if (row.searched)
            g.Special(2, 1).m_Param |= DOOR_EXAMINED;
        if (row.cutShort)
            g.m_OnSleep = [](uint32_t) { return false; };
        g.m_Hero.Search();
        EXPECT_EQ(g.m_Sleeps, row.sleeps);
        if (row.log) {
            EXPECT_TRUE(g.Logged(row.log));
        }
        EXPECT_EQ(g.Special(2, 1).m_Param, row.param);
        ASSERT_EQ(g.m_Loc.m_pDirection != nullptr, row.asks);
        if (!row.asks)
            continue;
        EXPECT_EQ(g.m_Loc.m_pDirection->GetMode(), PD_DISARM_YN);
        EXPECT_EQ(g.m_Prompt, L"STR_OTHER_DISARM_ENSURE");
        EXPECT_EQ(g.m_Loc.m_PendingTarget, 2 | 1 << 16);
        // Yes disarms: 300 seconds at level 100, always a success.
        EXPECT_TRUE(g.Press('Y'));
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        EXPECT_TRUE(g.Logged(L"STR_DISARM_SUCCESS"));
        EXPECT_EQ(g.Special(2, 1).m_Param, DOOR_CLOSED | DOOR_EXAMINED);
        EXPECT_TRUE(g.Special(2, 1).m_Bytes.empty());
    }
    // No to the question only closes it; a hero without the trap skill does not search.
    CDoorCommandField g;
    g.Map({"...", ".H+", "..."});
    g.m_Hero.m_Skills[SKILL_TRAPS].m_Level = 100;
    g.m_Loc.AddDoor(2, 1, 30, 0xFFFE, true, false, true, TT_GAS);
    g.Special(2, 1).m_Param |= DOOR_EXAMINED;
    g.m_Hero.Search();
    EXPECT_TRUE(g.Press('N'));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.Special(2, 1).m_Bytes.size(), 5u);
    EXPECT_TRUE(g.m_Sleeps.empty());
    g.m_Hero.m_Skills[SKILL_TRAPS].m_Level = 0;
    g.m_Hero.Search();
    EXPECT_TRUE(g.Logged(L"STR_SEARCH_FAIL"));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
}

TEST(CDirDoorTest, SettingATrapUsesOnePieceOfTheChosenKitAndEndsTheTurn)
{
    const struct {
        const char* name;
        uint16_t kit;
        uint8_t flags;
        uint8_t level;
        uint8_t kind; // the first data byte
    } rows[] = {
        {"an explosive kit at the top level", ExplosiveKit, 0, 100, 0},
        {"a blessed gas kit at the first level", GasKit, FLG_BLESSED, 1, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CDoorCommandField g;
        g.Map({"...", ".H/", "..."});
        g.m_Hero.m_Skills[SKILL_TRAPS].m_Level = row.level;
        g.m_Hero.m_Inv[0] = CDoorCommandField::Kit(row.kit, 2, row.flags);
        // An earlier pick is forgotten when the window opens.
        g.m_InvSelection.Set(reinterpret_cast<CItem*>(1), CItemRef::IRP_INVENTORY, 0, 0, 0);
        g.PickOnOpen(CItemRef::IRP_INVENTORY, 0);
        // The skills window's active use of the trap skill.
        g.m_Hero.TrySkill(SKILL_TRAPS);
        EXPECT_EQ(g.m_SelectionClears, 1);
        ASSERT_EQ(g.m_Windows.size(), 1u);
        EXPECT_EQ(g.m_Windows[0], std::make_pair(1025, 8));
        EXPECT_TRUE(g.Logged(L"STR_TRAP_SET_SUCCESS"));
        EXPECT_EQ(g.Special(2, 1).m_Param, DOOR_TRAPPED | DOOR_EXAMINED);
        EXPECT_EQ(g.Special(2, 1).m_Bytes, (std::vector<unsigned char>{row.kind, 0, 0, 0, 1}));
        EXPECT_EQ(g.m_Hero.m_Inv[0].m_Count, 1u);
        EXPECT_EQ(g.m_EndTurns, 1);
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        // Searched now: no second trap, and setting it off by hand goes through the trap.
        g.m_Log.clear();
        g.m_Loc.PointDirection(PD_SET_TRAP, nullptr);
        EXPECT_TRUE(g.Logged(L"STR_OTHER_SET_TRAP_NOTHING"));
    }
    // Nothing picked, or another item: the turn ends and nothing is used.
    for (bool pickSomething : {false, true}) {
        SCOPED_TRACE(pickSomething);
        CDoorCommandField g;
        g.Map({"...", ".H/", "..."});
        g.m_Hero.m_Inv[0] = CDoorCommandField::Kit(Key, 1);
        if (pickSomething)
            g.PickOnOpen(CItemRef::IRP_INVENTORY, 0);
        g.m_Loc.PointDirection(PD_SET_TRAP, nullptr);
        EXPECT_EQ(g.m_EndTurns, 1);
        EXPECT_EQ(g.m_Hero.m_Inv[0].m_Count, 1u);
        EXPECT_EQ(g.Special(2, 1).m_Param, 0u);
    }
    // A trapped door (not searched) goes off at once.
    CDoorCommandField g;
    g.Map({"...", ".H.", "..."});
    g.m_Loc.AddDoor(2, 1, 32, 0xFFFE, false, false, true, TT_GAS);
    g.m_Loc.PointDirection(PD_SET_TRAP, nullptr);
    EXPECT_TRUE(g.Logged(L"STR_TRAP_TEXT_GAS"));
    EXPECT_TRUE(g.m_Windows.empty());
    EXPECT_TRUE(g.Special(2, 1).m_Bytes.empty());
    EXPECT_EQ(g.m_EndTurns, 1);
}

TEST(CDirDoorTest, ACursedKitThatFailsIsUsedBeforeItsBlastWearsTheFloor)
{
    // The kit lies on the hero's cell behind ashes that the blast breaks: the piece must come off
    // the kit, not off the stack that moves up into its place.
    int failures = 0;
    for (uint32_t seed = 1; seed < 60 && failures == 0; ++seed) {
        CDoorCommandField g;
        qv::CRnd::Reset(seed);
        g.m_Info.items[41].durab = 12;
        g.Map({"...", ".H/", "..."});
        g.m_Hero.m_Skills[SKILL_TRAPS].m_Level = 1;
        CItem ashes;
        ashes.m_Type = 41;
        ashes.m_Count = 1;
        ashes.m_Durability = 1;
        ASSERT_TRUE(g.m_Loc.AddItem(1, 1, ashes));
        ASSERT_TRUE(g.m_Loc.AddItem(1, 1, CDoorCommandField::Kit(ExplosiveKit, 2, FLG_CURSED)));
        ASSERT_TRUE(g.m_Loc.AddItem(1, 1, CDoorCommandField::Kit(Key, 3)));
        g.PickOnOpen(CItemRef::IRP_FLOOR, 1, 1, 1);
        g.m_Loc.PointDirection(PD_SET_TRAP, nullptr);
        if (!g.Logged(L"STR_TRAP_SET_FAIL"))
            continue;
        ++failures;
        EXPECT_TRUE(g.Logged(L"STR_TRAP_TEXT_EXPLODE"));
        EXPECT_TRUE(g.Logged(L"STR_GAME_MSG_DOOR_DESTROYED"));
        ASSERT_EQ(g.m_Loc.GetItemCount(1, 1), 2u);
        EXPECT_EQ(g.m_Loc.GetItem(1, 1, 0)->m_Type, ExplosiveKit);
        EXPECT_EQ(g.m_Loc.GetItem(1, 1, 0)->m_Count, 1u);
        EXPECT_EQ(g.m_Loc.GetItem(1, 1, 1)->m_Count, 3u);
        EXPECT_EQ(g.m_EndTurns, 1);
    }
    EXPECT_EQ(failures, 1);
}

} // namespace
