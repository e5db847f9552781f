/*
 * Follows direction commands from creation to closing: yes/no questions, neighbour commands and
 * aimed commands. PointDirection, or Start for the test's own commands, initialises a command,
 * makes it the location's pending one and shows its prompt, which may already carry it out.
 * Otherwise keys and clicks are routed to it until it acts or is cancelled. Closing destroys the
 * command and clears m_pDirection, so results are read from the field or from a TActions object
 * that outlives it. m_PendingTarget is shared by the commands and holds a direction, a packed cell
 * or a creature id, depending on the command.
 */
#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "common/MonsterTestSupport.h"
#include "creatures/CDirTalk.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "engine/SEvent.h"

#include <string>
#include <vector>

namespace {

using namespace monster_test;

// A playing field with the question texts and a yes key of the string table.
class CCommandField : public CFieldContext {
public:
    // The yes text is a parameter because the key that confirms a question is derived from it.
    explicit CCommandField(const wchar_t* yesText = L"yes")
    {
        for (const wchar_t* id : {L"STR_OTHER_ATTACK_ENSURE", L"STR_OTHER_WATER", L"STR_OTHER_EXIT_ENSURE"})
            m_Strings.AddString(id, id);
        m_Strings.AddString(yesText, L"STR_OTHER_YES_KEY");
        m_State = GS_PLAYING;
        // This map has no H, so tests that depend on the hero's cell call PlaceHero or load
        // another map.
        Map({".....", ".....", "....."});
    }

    // Makes the command the location's pending one, as PointDirection does, and shows its prompt.
    template <typename T> T* Start(T* command)
    {
        // Init must come first: the target scan started by DisplayPrompt reads the location and
        // the hero.
        command->Init(&m_Loc, &m_Hero, nullptr);
        // Must be set before DisplayPrompt, which can act and close the command at once. Setting
        // it afterwards would leave the location pointing at a destroyed object.
        m_Loc.m_pDirection = command;
        command->DisplayPrompt();
        // The command may already be gone at this point, so callers check m_pDirection and do not
        // use the returned pointer.
        return command;
    }
};

// What the test commands did, kept outside them since they destroy themselves.
struct TActions {
    std::vector<qv::CPoint> cells; // the cells acted on
    int closes = 0;
};

// A neighbour command whose targets are the cells holding a creature.
class CCreatureNeighbour : public CDirectionPDT8 {
public:
    // Keeps a reference, so the TActions object must live until the command has closed.
    explicit CCreatureNeighbour(TActions& actions) : m_Actions(actions) {}
    EPointDirection GetMode() const override { return PD_KICK; }
    void PerformAction() override
    {
        CDirectionPDT8::PerformAction();
        // A direction key towards a cell without a target arrives here with a count of 0; then
        // just the close is recorded.
        if (m_TargetCount != 0)
            m_Actions.cells.emplace_back(m_TargetX, m_TargetY);
        // Recorded before Close, because the command and its reference no longer exist afterwards.
        ++m_Actions.closes;
        Close();
    }
    std::wstring GetZeroTargetMsg() const override { return L"nothing there"; }
    std::wstring GetManyTargetMsg() const override { return L"which one?"; }
    // Reports the occupant through creature even when the answer is false. The cell must lie
    // inside the map: a coordinate of -1 would become 65535 in the cast.
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override
    {
        creature = m_pLoc->m_MonsterMap.At(uint16_t(cell.x), uint16_t(cell.y));
        // The occupant map marks the hero too, so his marker has to be excluded besides the empty
        // value.
        return creature != NO_MONSTER && creature != HERO_MARKER;
    }

private:
    TActions& m_Actions;
};

// An aimed command that acts on the cell of the aim step.
class CCellAim : public CDirectionAim {
public:
    explicit CCellAim(TActions& actions) : m_Actions(actions) {}
    EPointDirection GetMode() const override { return PD_RANGED; }
    void DisplayPrompt() override { CDirectionAim::DisplayPrompt(); }
    void PerformAction() override
    {
        // Aim fails when the click names no usable cell. Returning without Close keeps the command
        // pending for another click.
        if (!Aim())
            return;
        m_Actions.cells.emplace_back(m_TargetX, m_TargetY);
        ++m_Actions.closes;
        Close();
    }

private:
    TActions& m_Actions;
};

TEST(CDirectionTest, CreateMakesTheQuestionsAndRefusesOtherModes)
{
    CCommandField g;
    // Pairs each mode with the input kind it must report, since that kind decides whether keys or
    // clicks carry the command out.
    const std::pair<EPointDirection, int> made[] = {
        {PD_ATTACK_YN, DK_YESNO}, {PD_WATER_YN, DK_YESNO}, {PD_QUIT_YN, DK_YESNO}, {PD_ORDER_ATTACK, DK_AIM},
        {PD_DOOR, DK_NEIGHBOUR}, {PD_DOOR_LOCK, DK_NEIGHBOUR}, {PD_SEARCH, DK_NEIGHBOUR}, {PD_DISARM_YN, DK_YESNO},
        {PD_KICK, DK_NEIGHBOUR}, {PD_SWAP, DK_NEIGHBOUR}, {PD_SET_TRAP, DK_NEIGHBOUR}, {PD_SUCK_BLOOD, DK_NEIGHBOUR}, {PD_BITE_YN, DK_YESNO},
        {PD_RANGED, DK_AIM}, {PD_SPELL, DK_AIM}};
    for (const auto& [mode, kind] : made) {
        SCOPED_TRACE(mode);
        CDirection* command = CDirection::Create(mode);
        EXPECT_EQ(command->GetMode(), mode);
        EXPECT_EQ(command->GetType(), kind);
        // A created command is not bound to a location until Init, and its target and event are
        // still blank.
        EXPECT_EQ(command->m_pLoc, nullptr);
        EXPECT_EQ(command->m_TargetX + command->m_TargetY + command->m_TargetCount, 0);
        EXPECT_EQ(command->m_Event.Kind, NoEventKind);
        // The command was never made pending, so the test owns it and deletes it itself.
        delete command;
    }
    // Two values without a command: zero, and one from the upper end.
    for (uint32_t mode : {0u, 17u}) {
        SCOPED_TRACE(mode);
        try {
            // The delete matters only if Create wrongly returns a command; the failure on the next
            // line is then reported without a leak.
            delete CDirection::Create(static_cast<EPointDirection>(mode));
            ADD_FAILURE() << "no exception";
        } catch (const qv::CException& e) {
            EXPECT_EQ(e.GetShortMessage(), L"Unknown mode!");
        }
    }
}

TEST(CDirectionTest, PointDirectionReplacesAPendingCommandAndCancelClosesIt)
{
    CCommandField g;
    g.m_Loc.PointDirection(PD_WATER_YN, nullptr);
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_Loc.m_pDirection->m_pLoc, &g.m_Loc);
    EXPECT_EQ(g.m_Loc.m_pDirection->m_pHero, &g.m_Hero);
    EXPECT_EQ(g.m_Prompt, L"STR_OTHER_WATER");

    // The starting key is passed on so that the command can keep it in m_Event; the question above
    // was started without one.
    const eng::SEvent key = CCommandField::KeyPress('Q');
    g.m_Loc.PointDirection(PD_QUIT_YN, &key);
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_Loc.m_pDirection->GetMode(), PD_QUIT_YN);
    EXPECT_EQ(g.m_Loc.m_pDirection->m_Event.Kind, eng::EK_KEY_INPUT);
    EXPECT_EQ(g.m_Prompt, L"STR_OTHER_EXIT_ENSURE");

    // The mode is checked before the old command is given up, so the exception leaves the quit
    // question in place.
    EXPECT_THROW(g.m_Loc.PointDirection(static_cast<EPointDirection>(0), nullptr), qv::CException);
    EXPECT_NE(g.m_Loc.m_pDirection, nullptr) << "a refused mode leaves the pending one";

    // With the soft cursor on, cancelling also resets the cursor. Clearing the list first leaves
    // just that one state to compare, 1, where aiming sets 2.
    g.m_bSoftCursor = true;
    g.m_CursorStates.clear();
    g.m_Loc.CancelPointDirection();
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_Prompt, L"");
    EXPECT_EQ(g.m_CursorStates, std::vector<int>{1});
    g.m_Loc.CancelPointDirection(); // harmless with none pending
    // Neither replacing nor cancelling a command writes to the log.
    EXPECT_TRUE(g.m_Log.empty());
}

TEST(CDirectionTest, QuestionsTakeOnlyTheYesKeyOfTheStringsAndN)
{
    struct Row {
        const wchar_t* yesText;
        unsigned yesKey;
    };
    // The key is the capital of the text's first letter: "tak" gives T and "ja" gives J. A text
    // such as "1" has no letter to offer, so Y is used.
    const Row rows[] = {{L"yes", 'Y'}, {L"tak", 'T'}, {L"ja", 'J'}, {L"1", 'Y'}, {L"", 'Y'}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.yesText)));
        CCommandField g(row.yesText);
        EXPECT_EQ(g.GetYesKeyID(), row.yesKey);
        g.m_Loc.PointDirection(PD_QUIT_YN, nullptr);
        // Escape (27) is among the ignored keys: a question has to be answered, unlike a neighbour
        // or aimed command. The last entry makes sure Y is refused once the strings name another
        // key.
        for (unsigned other : {27u, 37u, 98u, unsigned('Q'), row.yesKey == 'Y' ? unsigned('T') : unsigned('Y')}) {
            EXPECT_TRUE(g.Press(other)) << "swallowed";
            ASSERT_NE(g.m_Loc.m_pDirection, nullptr) << other;
        }
        EXPECT_EQ(g.m_State, GS_PLAYING);
        // The question is still pending after all the ignored keys, so the same command takes the
        // real answer.
        EXPECT_TRUE(g.Press(row.yesKey));
        EXPECT_EQ(g.m_State, GS_EXITING);
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr) << "the state change cancels the question";
    }
}

TEST(CDirectionTest, TheQuitQuestionExitsReturnsToTheMenuOrCloses)
{
    struct Row {
        unsigned key;
        bool control;
        EGameState state;
    };
    // Control changes what yes does, going to the main menu instead of exiting; it has no effect
    // on no.
    const Row rows[] = {{'Y', false, GS_EXITING}, {'Y', true, GS_MAINMENU}, {'N', false, GS_PLAYING},
                        {'N', true, GS_PLAYING}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.key) + (row.control ? " with Control" : ""));
        CCommandField g;
        g.m_Loc.PointDirection(PD_QUIT_YN, nullptr);
        g.Press(row.key, row.control);
        EXPECT_EQ(g.m_State, row.state);
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        EXPECT_EQ(g.m_Prompt, L"");
    }
}

TEST(CDirectionTest, TheNeighbourScanCountsTargetsInsideTheMap)
{
    {
        // In the corner five of the eight neighbours lie outside the map, so the scan must skip
        // them before looking up a creature.
        CCommandField g; // no target
        g.PlaceHero(0, 0);
        TActions actions;
        g.Start(new CCreatureNeighbour(actions));
        // The command has closed inside Start: without targets there is nothing to wait for, and
        // the text goes to the log instead of the prompt.
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        ASSERT_EQ(g.m_Log.size(), 1u);
        EXPECT_EQ(g.m_Log[0].first, L"nothing there");
        EXPECT_EQ(g.m_Prompt, L"");
        EXPECT_TRUE(actions.cells.empty());
    }
    {
        CCommandField g; // one target: acts at once, no prompt, no key
        g.PlaceHero(0, 0);
        g.Add(WOLF, 1, 1);
        TActions actions;
        g.Start(new CCreatureNeighbour(actions));
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        EXPECT_EQ(actions.cells, std::vector<qv::CPoint>{qv::CPoint(1, 1)});
        // A neighbour command stores the direction here, not the cell: from (0, 0) to (1, 1) is
        // south-east.
        EXPECT_EQ(g.m_Loc.m_PendingTarget, HEAD_SE);
        EXPECT_EQ(g.m_Prompt, L"");
    }
    CCommandField g; // two targets: the prompt waits for a direction
    g.PlaceHero(2, 1);
    g.Add(WOLF, 1, 0);
    g.Add(WOLF, 3, 2);
    // A failed ASSERT leaves only this lambda, not the test around it. Each call needs a fresh
    // TActions and no command still pending.
    const auto start = [&](TActions& actions) {
        g.Start(new CCreatureNeighbour(actions));
        ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
        EXPECT_EQ(g.m_Loc.m_pDirection->m_TargetCount, 2);
        EXPECT_EQ(g.m_Prompt, L"which one?");
    };
    TActions escaped;
    start(escaped);
    // Keypad 5 is the centre and points at no neighbour, so the command keeps waiting.
    EXPECT_TRUE(g.Press(101)) << "keypad 5 is swallowed";
    EXPECT_TRUE(g.Press('Y'));
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
    EXPECT_TRUE(g.Press(27));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    // Escape drops the command without running PerformAction, so not even a close is counted.
    EXPECT_EQ(escaped.closes, 0);
    EXPECT_TRUE(g.m_Log.empty());

    TActions missed;
    start(missed);
    // From (2, 1) this points at (2, 0). PerformAction does run, as the counted close shows, but
    // with no target.
    g.Press(38); // up: no creature there
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(missed.closes, 1);
    EXPECT_TRUE(missed.cells.empty());
    EXPECT_TRUE(g.m_Log.empty()) << "a direction to no target closes silently";

    // Keypad 7 goes up and left, from (2, 1) to (1, 0); keypad 3 goes down and right, to (3, 2).
    const struct {
        unsigned key;
        qv::CPoint cell;
    } keys[] = {{103, qv::CPoint(1, 0)}, {99, qv::CPoint(3, 2)}};
    for (const auto& k : keys) {
        TActions hit;
        start(hit);
        g.Press(k.key);
        EXPECT_EQ(hit.cells, std::vector<qv::CPoint>{k.cell});
    }
}

TEST(CDirectionTest, TheAimStepPicksAShownCellOfTheMapOrStaysPending)
{
    struct Row {
        int x, y;
        bool picked;
        qv::CPoint cell;
    };
    // View origin (3, 2) on a 24 x 17 map: the view shows the cells (3..22, 2..16).
    const Row rows[] = {
        {5, 20, true, qv::CPoint(3, 2)}, // the view's first pixel
        {37, 84, true, qv::CPoint(4, 4)},
        {644, 499, true, qv::CPoint(22, 16)}, // the last pixel of the last cell shown
        {645, 100, false, {}},                // one past the cells shown
        {100, 500, false, {}},
        {4, 100, false, {}},
        {100, 19, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        CCommandField g;
        g.Map(std::vector<std::string>(17, std::string(24, '.')));
        g.m_Hero.m_ViewX = 3;
        g.m_Hero.m_ViewY = 2;
        // A marker value, so that a missed click can be seen to leave the pending target alone.
        g.m_Loc.m_PendingTarget = 77;
        TActions actions;
        g.Start(new CCellAim(actions));
        EXPECT_EQ(g.m_CursorStates.back(), 2);
        for (unsigned key : {37u, 98u, 105u, 101u, 65u})
            EXPECT_TRUE(g.Press(key)) << "a direction key is swallowed: " << key;
        EXPECT_TRUE(actions.cells.empty());
        ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
        // A right click is not consumed by the command, so it stays available to the caller.
        EXPECT_FALSE(RouteDirectionMouse(g.m_Loc, CCommandField::Click(row.x, row.y, eng::MK_RIGHT_DOWN)));
        // A left click is consumed even when it picks nothing; whether a cell was picked shows in
        // the lines below.
        EXPECT_TRUE(RouteDirectionMouse(g.m_Loc, CCommandField::Click(row.x, row.y)));
        if (row.picked) {
            EXPECT_EQ(actions.cells, std::vector<qv::CPoint>{row.cell});
            EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
            // The picked cell is packed with x in the low 16 bits and y above them: (4, 4) becomes
            // 4 + 4 * 65536 = 262148.
            EXPECT_EQ(g.m_Loc.m_PendingTarget, row.cell.x | row.cell.y << 16);
        } else {
            EXPECT_TRUE(actions.cells.empty());
            ASSERT_NE(g.m_Loc.m_pDirection, nullptr) << "a click beside the cells keeps the command";
            EXPECT_EQ(g.m_Loc.m_PendingTarget, 77);
            // A missed click must not leave the aim stuck: Escape still ends it, and without
            // acting.
            EXPECT_TRUE(g.Press(27));
            EXPECT_EQ(g.m_Loc.m_pDirection, nullptr) << "Escape cancels";
            EXPECT_TRUE(actions.cells.empty());
        }
    }

    CCommandField small; // the view reaches past a 5 x 3 map: its empty cells are no target
    TActions actions;
    small.Start(new CCellAim(actions));
    // Column 5 is the first one right of the map, and the next click hits row 3, the first one
    // below it. Both lie within the view, so here the map's size has to refuse them.
    EXPECT_TRUE(RouteDirectionMouse(small.m_Loc, CCommandField::Click(5 + 5 * 32, 20)));
    EXPECT_TRUE(RouteDirectionMouse(small.m_Loc, CCommandField::Click(5, 20 + 3 * 32)));
    EXPECT_TRUE(actions.cells.empty());
    // The last pixel of the last map cell: 159 / 32 = 4 and 95 / 32 = 2. The same command has
    // survived both misses.
    EXPECT_TRUE(RouteDirectionMouse(small.m_Loc, CCommandField::Click(5 + 4 * 32 + 31, 20 + 2 * 32 + 31)));
    EXPECT_EQ(actions.cells, std::vector<qv::CPoint>{qv::CPoint(4, 2)});

    CCommandField g; // clicks go to aimed commands only
    g.m_Loc.PointDirection(PD_WATER_YN, nullptr);
    EXPECT_FALSE(RouteDirectionMouse(g.m_Loc, CCommandField::Click(100, 100)));
    EXPECT_NE(g.m_Loc.m_pDirection, nullptr);
}

// The companion's attack order on a 10 x 6 field: the companion (a friend of the hero) at (1, 1),
// the hero at (2, 1), creatures to point at.
class COrderField : public CCommandField {
public:
    // A replacement map must keep (1, 1) free for the companion, which is placed there whatever
    // the rows say.
    explicit COrderField(const std::vector<std::string>& rows = {"..........", "..H.......", "..........",
                                                                 "..........", "..........", ".........."})
    {
        m_Strings.AddString(L"Point at the victim.", L"STR_OTHER_ATTACK_POINT_TARGET");
        m_Strings.AddString(L"%s goes for %s.", L"STR_OTHER_ORDER_ATTACK");
        Map(rows);
        m_Companion = Add(5, 1, 1, AI_FOLLOW);
        m_Companion->AddFriend(HERO_ID);
        // Set beforehand so that the tests can check that carrying out the order does not remove
        // it.
        m_Companion->AddState(ST_ATTACKING, false, TStateInfo::Permanent, 0);
    }

    // What the order command starts with: the companion's id kept in the pending target.
    void Order(uint32_t companionId)
    {
        // The pending target is signed; the cast keeps all bits of the id, and tests cast back to
        // compare. The click later overwrites the id with the chosen cell.
        m_Loc.m_PendingTarget = static_cast<int32_t>(companionId);
        m_Loc.PointDirection(PD_ORDER_ATTACK, nullptr);
    }

    // Clicks 10 pixels inside the cell, assuming the view starts at (0, 0). Cell (6, 3) is clicked
    // at (207, 126).
    bool ClickCell(int x, int y) { return RouteDirectionMouse(m_Loc, Click(5 + 32 * x + 10, 20 + 32 * y + 10)); }

    CMonster* m_Companion = nullptr;
};

TEST(CDirectionTest, TheOrderedCompanionTakesThePointedCreatureAsItsEnemy)
{
    enum Victim { Living, Dead, Inactive, Known, Nobody, TheHero, Itself, CompanionGone, CompanionDead };
    const struct {
        const char* what;
        Victim victim;
        bool ordered;
    } rows[] = {
        {"a living creature", Living, true},
        {"one already an enemy: the log tells all the same", Known, true},
        {"a dead creature", Dead, false},
        {"an inactive creature", Inactive, false},
        {"an empty cell", Nobody, false},
        {"the hero's cell", TheHero, false},
        {"the companion itself", Itself, false},
        {"a companion no longer on the map", CompanionGone, false},
        {"a dead companion", CompanionDead, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        COrderField g;
        // Present in every row, also where something else is clicked, so the checks can show that
        // it was not made an enemy by mistake.
        CMonster* victim = g.Add(6, 6, 3);
        if (row.victim == Dead)
            victim->m_HP = 0;
        if (row.victim == Inactive)
            victim->m_Present = 0;
        // The enemy exists before the order; the list must still hold one entry afterwards, with
        // no duplicate.
        if (row.victim == Known)
            g.m_Companion->AddEnemy(victim->m_ID);
        uint32_t companionId = g.m_Companion->m_ID;
        if (row.victim == CompanionGone)
            companionId = 0x5A5A0007;
        if (row.victim == CompanionDead)
            g.m_Companion->m_HP = 0;
        const qv::CPoint cell = row.victim == Nobody    ? qv::CPoint(7, 4)
                                : row.victim == TheHero ? qv::CPoint(2, 1)
                                : row.victim == Itself  ? qv::CPoint(1, 1)
                                                        : qv::CPoint(6, 3);
        g.Order(companionId);
        // The order waits for a click even when the companion is dead or gone; this is found out
        // when a cell is picked.
        ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
        EXPECT_EQ(g.m_Prompt, L"Point at the victim.");
        EXPECT_EQ(g.m_CursorStates.back(), 2);
        // Counted after the prompt is shown, so only lines written by the click are compared.
        const size_t lines = g.m_Log.size();

        EXPECT_TRUE(g.ClickCell(cell.x, cell.y));
        // Any click on a map cell ends the order, also one on an empty cell or on the hero.
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        EXPECT_EQ(g.m_Prompt, L"");
        EXPECT_EQ(g.m_Loc.m_PendingTarget, cell.x | cell.y << 16);
        EXPECT_EQ(g.m_Companion->IsEnemyOf(victim->m_ID), row.ordered || row.victim == Known);
        EXPECT_EQ(g.m_Companion->m_Enemies.size(), row.ordered ? 1u : 0u);
        EXPECT_EQ(g.m_Companion->IsEnemyOf(g.m_Companion->m_ID), false);
        EXPECT_TRUE(g.m_Companion->m_States.IsState(ST_ATTACKING)) << "the companion keeps its order state";
        if (row.ordered) {
            ASSERT_EQ(g.m_Log.size(), lines + 1);
            // The names are built with the same calls as the expected sentence needs: the
            // companion's in one grammatical case and the victim's in another.
            EXPECT_EQ(g.m_Log.back().first, g.m_Companion->GetStatName(CASE_M, true) + L" goes for " +
                                                victim->GetStatName(CASE_B, false) + L".");
        } else {
            EXPECT_EQ(g.m_Log.size(), lines);
        }
    }
}

TEST(CDirectionTest, AnOrderWaitsPastClicksBesideTheMapAndKeysButEscape)
{
    COrderField g({"....", "..H.", "...."}); // smaller than the view
    CMonster* victim = g.Add(6, 3, 2);
    const uint32_t companion = g.m_Companion->m_ID;
    g.Order(companion);
    // On this 4 x 3 map the points lie to the right, below and at the far corner of the view, so
    // all are visible but outside the map.
    for (const qv::CPoint at : {qv::CPoint(5, 1), qv::CPoint(1, 4), qv::CPoint(19, 14)}) {
        SCOPED_TRACE(testing::PrintToString(at));
        EXPECT_TRUE(g.ClickCell(at.x, at.y));
        ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
        // The id must survive every missed click, because the final click still needs it to find
        // the companion.
        EXPECT_EQ(static_cast<uint32_t>(g.m_Loc.m_PendingTarget), companion) << "the companion's id stays";
    }
    for (unsigned key : {37u, 104u, 97u, 101u, 13u, 89u})
        EXPECT_TRUE(g.Press(key));
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
    EXPECT_TRUE(g.m_Companion->m_Enemies.empty());
    EXPECT_TRUE(g.ClickCell(3, 2));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_TRUE(g.m_Companion->IsEnemyOf(victim->m_ID));

    // A second order can start once the first has closed; Escape then cancels it and clears the
    // prompt.
    g.Order(companion);
    EXPECT_TRUE(g.Press(27));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_Prompt, L"");
}

} // namespace

namespace {

using namespace monster_test;

class CTalkField : public CCommandField {
public:
    CTalkField()
    {
        for (const wchar_t* id : {L"STR_OTHER_NO_MONSTER_TALK", L"STR_OTHER_TALK_POINT_DIRECTION"})
            m_Strings.AddString(id, id);
        Map({".....", "..H..", "....."});
    }
    CNpc* AddNpc(int x, int y, bool scriptLoaded)
    {
        // The cast relies on Add returning the very object passed to it. Creatures made by the
        // plain Add calls must not be cast this way.
        auto* npc = static_cast<CNpc*>(Add(2, x, y, AI_IDLE, new CNpc));
        npc->GetScript().SetLoaded(scriptLoaded);
        return npc;
    }
};

TEST(CDirectionTest, TalkTargetsNpcsWithTheirScriptAndFriendsOfTheHero)
{
    CTalkField g;
    // Asks IsTarget directly instead of starting the command. The test is by cell alone, so
    // creatures two cells from the hero can be checked too.
    auto check = [&](const char* what, CMonster* creature, bool target) {
        SCOPED_TRACE(what);
        // Lives on the stack and is never made pending, so it must not reach Close, which destroys
        // commands.
        CDirTalk talk;
        talk.Init(&g.m_Loc, &g.m_Hero, nullptr);
        unsigned short id = 0;
        EXPECT_EQ(talk.IsTarget(qv::CPoint(creature->m_Pos.x, creature->m_Pos.y), id), target);
        // The occupant is reported for refused creatures as well, by its index on the map and not
        // by its full id.
        EXPECT_EQ(id, creature->m_LocalIndex);
    };
    check("npc with its script", g.AddNpc(0, 0, true), true);
    check("npc without a loaded script", g.AddNpc(1, 0, false), false);
    // The script is loaded, so its hostility to the hero is what rules this one out.
    CNpc* hostileNpc = g.AddNpc(2, 0, true);
    hostileNpc->AddEnemy(HERO_ID);
    check("npc hostile to the hero", hostileNpc, false);
    check("neutral monster", g.Add(0, 3, 0), false);
    CMonster* companion = g.Add(0, 4, 0);
    companion->AddFriend(HERO_ID);
    check("friend of the hero", companion, true);
    CMonster* dead = g.Add(0, 0, 2);
    dead->AddFriend(HERO_ID);
    dead->m_HP = 0;
    check("dead friend", dead, false);
    CMonster* away = g.Add(0, 1, 2);
    away->AddFriend(HERO_ID);
    away->m_Present = 0;
    check("friend not present", away, false);
    CDirTalk talk;
    talk.Init(&g.m_Loc, &g.m_Hero, nullptr);
    unsigned short id = 0;
    // For an empty cell the 0 set above must be overwritten with the no-creature value.
    EXPECT_FALSE(talk.IsTarget(qv::CPoint(4, 2), id));
    EXPECT_EQ(id, NO_MONSTER);
}

TEST(CDirectionTest, TalkOpensTheConversationWithTheCreatureOrSaysNobodyIsThere)
{
    CTalkField g;
    // Nobody to talk to: the zero-target text, nothing pending, no window.
    g.Start(static_cast<CDirTalk*>(CDirection::Create(PD_TALK)));
    EXPECT_TRUE(g.Logged(L"STR_OTHER_NO_MONSTER_TALK"));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_TRUE(g.m_Windows.empty());

    // One neighbour: the window opens at once with the creature's id; the command is closed
    // before the window opens.
    CNpc* npc = g.AddNpc(3, 1, true);
    bool closedFirst = false;
    // Runs at the moment the window opens, so it sees whether the command and its prompt were
    // already gone by then.
    g.m_OnWindow = [&](int, int, void*) {
        closedFirst = g.m_Loc.m_pDirection == nullptr && g.m_Prompt.empty();
        return 0;
    };
    g.Start(static_cast<CDirTalk*>(CDirection::Create(PD_TALK)));
    ASSERT_EQ(g.m_Windows.size(), 1u);
    // The window receives the creature's full id; the map index that IsTarget reports would not
    // match.
    EXPECT_EQ(g.m_Windows[0], std::make_pair(1031, static_cast<int>(npc->m_ID)));
    EXPECT_TRUE(closedFirst);

    // Two neighbours: the prompt asks for the direction; the key towards the friend talks to it.
    CMonster* companion = g.Add(0, 1, 1);
    companion->AddFriend(HERO_ID);
    // Drops the first conversation, so the next size check counts new windows only.
    g.m_Windows.clear();
    g.Start(static_cast<CDirTalk*>(CDirection::Create(PD_TALK)));
    EXPECT_EQ(g.m_Prompt, L"STR_OTHER_TALK_POINT_DIRECTION");
    EXPECT_TRUE(g.m_Windows.empty());
    // Left arrow, towards the friend at (1, 1).
    EXPECT_TRUE(g.Press(37));
    ASSERT_EQ(g.m_Windows.size(), 1u);
    EXPECT_EQ(g.m_Windows[0], std::make_pair(1031, static_cast<int>(companion->m_ID)));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    // The turn does not end.
    EXPECT_EQ(g.m_EndTurns, 0);
}

} // namespace

// The ranged command on a field with a dagger (51), a bow (52), arrows (53) and a shield (54).
class CRangedField : public CCommandField {
public:
    CRangedField()
    {
        const struct {
            uint16_t type;
            const wchar_t* name;
            uint8_t category;
        } types[] = {{51, L"dagger", 5}, {52, L"bow", 4}, {53, L"arrow", 22}, {54, L"shield", 9}};
        for (const auto& t : types) {
            TItemInfo& info = m_Info.items[t.type];
            // All name forms get the same text, so the expected prompts do not depend on the
            // grammatical case used.
            info.name = info.nameb = info.namem = info.namemd = t.name;
            info.category = t.category;
        }
        m_Info.items[52].flags = m_Info.items[53].flags = 0x20;
        const wchar_t* texts[][2] = {
            {L"STR_OTHER_RANGED_AIM_BOW", L"Shoot where?"},  {L"STR_OTHER_RANGED_AIM", L"Throw %s where?"},
            {L"STR_GAME_MSG_NOWEAPON", L"Nothing to throw."}, {L"STR_OTHER_THROW", L"You throw %s."},
            {L"STR_GAME_MSG_RANGEDOBSTACLE", L"%s falls."},
        };
        // The rows list the id before the text, while AddString wants the text first.
        for (const auto& t : texts)
            m_Strings.AddString(t[1], t[0]);
        Map({"H.....", "......"});
    }

    // Three pieces per hand let a test tell one thrown item from a whole emptied hand.
    void Hold(uint16_t slot, uint16_t type)
    {
        m_Hero.m_Equip[slot].m_Type = type;
        m_Hero.m_Equip[slot].m_Count = 3;
        m_Hero.m_Equip[slot].m_Durability = 10;
    }
};

TEST(CDirectionTest, TheRangedPromptNamesTheLauncherOrTheHeldItemOrRefuses)
{
    const struct {
        const char* name;
        uint16_t right, left;
        const wchar_t* prompt; // empty: no command stays pending
    } rows[] = {
        {"a bow beside anything", 52, 51, L"Shoot where?"},
        {"a sword is offered for throwing", 50, 0, L"Throw silver blade where?"},
        {"the hand without the shield", 51, 54, L"Throw dagger where?"},
        {"a shield is never offered", 0, 54, L""},
        {"empty hands", 0, 0, L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CRangedField g;
        if (row.right)
            g.Hold(CHero::SlotRightHand, row.right);
        if (row.left)
            g.Hold(CHero::SlotLeftHand, row.left);
        g.m_Loc.PointDirection(PD_RANGED, nullptr);
        // The aiming cursor is set first even when the command is then refused, so the first
        // recorded state is compared, not the last.
        EXPECT_EQ(g.m_CursorStates.front(), 2);
        if (*row.prompt) {
            ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
            EXPECT_EQ(g.m_Loc.m_pDirection->GetType(), DK_AIM);
            EXPECT_EQ(g.m_Prompt, row.prompt);
            EXPECT_FALSE(g.Logged(L"Nothing to throw."));
        } else {
            // Without anything to throw, the command closes while it is being started and the
            // reason goes to the log.
            EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
            EXPECT_TRUE(g.Logged(L"Nothing to throw."));
        }
        EXPECT_EQ(g.m_EndTurns, 0);
    }
}

TEST(CDirectionTest, TheRangedCommandThrowsAtTheClickedCell)
{
    CRangedField g;
    g.Hold(CHero::SlotRightHand, 51);
    g.m_Loc.PointDirection(PD_RANGED, nullptr);
    // Keys and clicks beside the map leave it waiting.
    EXPECT_TRUE(g.Press(39));
    // Column 6 is the first one past the six columns of the map, so the click picks nothing.
    EXPECT_TRUE(RouteDirectionMouse(g.m_Loc, CCommandField::Click(5 + 6 * 32, 20)));
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_Hero.m_Equip[CHero::SlotRightHand].m_Count, 3u);
    // (111 - 5) / 32 = 3 and (62 - 20) / 32 = 1, so the target is cell (3, 1).
    EXPECT_TRUE(RouteDirectionMouse(g.m_Loc, CCommandField::Click(5 + 3 * 32 + 10, 20 + 32 + 10)));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    // One dagger of three leaves the hand and is found lying on the target cell.
    EXPECT_EQ(g.m_Hero.m_Equip[CHero::SlotRightHand].m_Count, 2u);
    ASSERT_EQ(g.m_Loc.m_ItemMap.At(3, 1).size(), 1u);
    EXPECT_EQ(g.m_Loc.m_ItemMap.At(3, 1)[0].m_Type, 51);
    EXPECT_EQ(g.m_Loc.m_PendingTarget, 3 | 1 << 16);
    EXPECT_EQ(g.m_EndTurns, 1);

    // The dagger given away before the click: nothing is thrown and no turn passes.
    g.m_Loc.PointDirection(PD_RANGED, nullptr);
    g.m_Hero.m_Equip[CHero::SlotRightHand].Clear();
    EXPECT_TRUE(RouteDirectionMouse(g.m_Loc, CCommandField::Click(5 + 3 * 32, 20)));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_TRUE(g.Logged(L"Nothing to throw."));
    EXPECT_TRUE(g.m_Loc.m_ItemMap.At(3, 0).empty());
    // Still the one turn of the first throw.
    EXPECT_EQ(g.m_EndTurns, 1);
}
