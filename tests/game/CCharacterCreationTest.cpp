// Character creation and the new game: the game object with the shipped data runs in this
// process under Xvfb, the creation window opened by CGame::New (or the menu's button) and played
// by steps run from the game's frames inside the window's nested loop; the last test runs the real
// program with "-new". The start-up and brain scripts of the scratch content are replaced by
// scripts of the test that print what runs, since the scripts' game built-ins are not part of
// this test.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "common/ConsoleCapture.h"
#include "common/Bytes.h"
#include "common/ProgramRun.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui-ext/CGUINumBox.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CCharacterCreation.h"
#include "game/CGame.h"
#include "game/CLog.h"
#include "game/base/CTime.h"
#include "script/CScriptException.h"
#include "scripting/CGlobals.h"
#include "world/CWorld.h"

#include "common/GameWindowFixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cwctype>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using eng::gui::CCharacterCreation;
using eng::gui::TCreationInfo;
using TStep = std::function<void(CCharacterCreation&)>;

// While the creation window is open each frame runs the next step on it; a window left open with
// no step to run is cancelled after a while, as a failure.
class CCreationGame : public CGame {
public:
    // Run from the front, one per frame. A step may push to the front to be run again before the
    // rest.
    std::deque<TStep> m_Steps;
    // Texts the game wanted to show as important messages, in order; a test that checks them
    // clears them between steps.
    std::vector<qvstring> m_Messages;
    // Counts frames with the window open, but only until the screenshot is taken, so it stops at
    // 3. Any value above 0 means that the window has been open in this game object, and that is
    // how the command line tests use it.
    int m_Opened = 0;
    bool m_bShot = false;

    // The message is recorded and not passed to the base class, so a refusal by the creation
    // window can be read by the next step.
    void ImportantMsg(const qvstring& text, bool) override { m_Messages.push_back(text); }

    // The hook that drives the tests: the window's nested loop draws frames through it, so steps
    // run while CGame::New has not yet returned. The base class draws first, so a step sees
    // widgets that have been through at least one frame.
    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        eng::gui::IGUIElement* root = GetDevice()->getGUIEnvironment()->getRootGUIElement();
        // The window is looked up by its id in every frame instead of being kept, since it comes
        // and goes with each creation. A null result means that no creation is running, and the
        // idle count starts over.
        auto* window = dynamic_cast<CCharacterCreation*>(root->getElementFromId(WND_CREATION, true));
        if (!window) {
            m_Idle = 0;
            return;
        }
        // The picture waits for the third frame with the window open. A test that closes the
        // window sooner gets no screenshot from that opening.
        if (!m_bShot && ++m_Opened >= 3)
            Shot();
        if (!m_Steps.empty()) {
            // The step is copied out and removed before it runs, because it may itself push to the
            // front of the queue. Removing the front afterwards would throw away the step just
            // pushed and run the old one again.
            TStep step = m_Steps.front();
            m_Steps.pop_front();
            // The window may be closed by the step, so nothing may touch it after this call.
            step(*window);
            return;
        }
        // Without this limit a test whose last step fails to close the window would stay in the
        // nested loop for good. The count grows only in frames that have no step left to run.
        if (++m_Idle > 400) {
            ADD_FAILURE() << "the creation window was left open";
            window->OnEvent(Click(window->getCancelButton()));
        }
    }

    // Builds a GUI event as if the given element had sent it. Tests hand it straight to the
    // window's OnEvent, which avoids pointer, focus and timing; the tests of real input go through
    // the X client instead.
    static eng::SEvent Click(eng::gui::IGUIElement* caller, eng::gui::EGUI_EVENT_CODE code = eng::gui::EGET_BUTTON_CLICKED)
    {
        eng::SEvent e{};
        e.Kind = eng::EK_GUI_EVENT;
        e.Gui.Caller = caller;
        e.Gui.Code = code;
        return e;
    }

private:
    void Shot()
    {
        eng::video::IVideoDriver* driver = GetDevice()->getVideoDriver();
        if (eng::video::IImage* shot = driver->createScreenShot()) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            driver->writeImageToFile(shot, (dir + "/character_creation.bmp").c_str());
            shot->drop();
        }
        // Set even when the driver returns no image, so the attempt is made once per game object.
        m_bShot = true;
    }

    int m_Idle = 0;
};

// A step that runs again at the next frame until its condition holds (at most 200 frames).
struct CWait {
    CCreationGame* m_pGame;
    std::function<bool(CCharacterCreation&)> m_Done;
    // Carried along in the copy that is queued again, so the count runs over all frames of one
    // wait.
    int m_Frames = 0;
    // DrawAll has already removed this step when it runs, so pushing a copy to the front makes it
    // next in line, ahead of the steps that depend on it. Checks 1 to 199 may queue it again;
    // after the 200th it gives up without a failure, and the later steps run anyway, so a wait
    // that never came true shows in the test's own expectations.
    void operator()(CCharacterCreation& window)
    {
        if (!m_Done(window) && ++m_Frames < 200)
            m_pGame->m_Steps.push_front(*this);
    }
};

using CConsole = ktest::CConsoleCapture;

// The shipped declarations with three counters of the test's own.
const char* const TestGlobals = "var CharacterCreated = 1\n"
                                "var ChosenItemSet = 0\n"
                                "var SealQuest = 0\n"
                                "var BrainInits = 0\n"
                                "item \"Set1_Item1\" \"kij\" 1 0 0\n"
                                "item \"Set1_Item2\" \"bochenek na łoju\" 3 0 0\n"
                                "item \"Set1_Item3\" \"złota moneta\" 40 0 0\n"
                                "item \"Set2_Item1\" \"proca\" 1 0 0\n"
                                "item \"Set2_Item2\" \"kamień do procy\" 30 0 0\n"
                                "item \"Set2_Item3\" \"złota moneta\" 20 0 0\n";

// Joins the game window fixture with the scripted game above: m_game is a CCreationGame, and
// RunNew plays a list of steps on the creation window. The small helpers below build the common
// steps.
class CCharacterCreationTest : public ktest::CGameWindowFixture<CCreationGame> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<CCreationGame>::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be asked for before the scratch content and the game are used.
        if (HasFatalFailure())
            return;
        // Written after the base class has set up the scratch content, so that these texts replace
        // the ones already there.
        ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/_global.k", TestGlobals));
        ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/_onload.k",
                                      "println \"onload body\"\n"
                                      "function AfterStart() {\n  println \"after start\"\n  return 0\n}\n"));
        // Each Init adds one to BrainInits and prints its file name, so tests can tell both how
        // often brains were started and which ones.
        for (const char* brain : {"monbase.k", "npcbase.k", "npcwander.k"}) {
            const std::string text = std::string("function Init() {\n  incr BrainInits\n  println \"init ") + brain +
                                     "\"\n}\n";
            ASSERT_TRUE(ktest::WriteBytes(std::string("Data/Scripts/Brains/") + brain, text));
        }
    }

    std::wstring S(const wchar_t* id) { return m_game->m_Strings.GetString(id); }
    unsigned long long Global(const wchar_t* name)
    {
        // An unknown name gives the largest value instead of 0, so a variable that was never
        // declared cannot pass for one that is zero.
        CVariable* v = TheGlobals.GetGlobalVars().GetVariable(name, true);
        return v ? v->GetValue() : ~0ull;
    }
    // New with the steps; the last should close the window.
    std::wstring RunNew(std::vector<TStep> steps)
    {
        // Any steps left from an earlier run are replaced here. New returns only after the
        // creation window has closed, so steps may safely capture the test's locals by reference.
        // If New throws, the steps remain queued and the caller has to clear them.
        m_game->m_Steps.assign(steps.begin(), steps.end());
        CConsole console;
        m_game->New();
        return console.Text();
    }
    static TStep ClickOn(std::function<eng::gui::IGUIElement*(CCharacterCreation&)> which)
    {
        // The element is looked up when the step runs, not when the list is built, because the
        // window and its buttons do not exist until New opens them.
        return [which](CCharacterCreation& w) { w.OnEvent(CCreationGame::Click(which(w))); };
    }
    static TStep Cancel() { return ClickOn([](CCharacterCreation& w) { return w.getCancelButton(); }); }
    static TStep OK() { return ClickOn([](CCharacterCreation& w) { return w.getOKButton(); }); }
    static TStep Name(const wchar_t* name)
    {
        // Only the text of the box changes and no Enter event is sent, so a name given this way
        // reaches the hero only because OK reads the box.
        return [name](CCharacterCreation& w) { w.getNameBox()->setText(name); };
    }
};

TEST_F(CCharacterCreationTest, TheItemSetsComeFromTheGlobalDeclarations)
{
    struct TRow {
        const char* name;
        std::string items;
        int sets;              // -1: the window fails
        const wchar_t* error;
    };
    // The aliases are found without regard to case, as SET1_item2 shows. Every alias beginning
    // with "set" counts, so "settler" makes four, which is no multiple of three. In the last row
    // the count of three fits one set, but Set2_Item1 stands where Set1_Item3 is needed, and the
    // lookup by name fails.
    const TRow rows[] = {
        {"one set", "item \"Set1_Item1\" \"proca\" 1 0 0\nitem \"SET1_item2\" \"kamień do procy\" 5 0 0\n"
                    "item \"Set1_Item3\" \"złota moneta\" 7 0 0\n", 1, nullptr},
        {"a fourth Set alias", "item \"Set1_Item1\" \"proca\" 1 0 0\nitem \"Set1_Item2\" \"proca\" 1 0 0\n"
                               "item \"Set1_Item3\" \"proca\" 1 0 0\nitem \"settler\" \"proca\" 1 0 0\n",
         -1, L"Error in _global.k - inconsistent item sets number..."},
        {"no sets", "item \"Reward\" \"złota moneta\" 1 0 0\n", -1, L"Error in _global.k - no item sets defined!"},
        {"a missing alias", "item \"Set1_Item1\" \"proca\" 1 0 0\nitem \"Set1_Item2\" \"proca\" 1 0 0\n"
                            "item \"Set2_Item1\" \"proca\" 1 0 0\n",
         -1, L"Error in _global.k - cannot found item alias Set1_Item3"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row writes its own declarations, and New has to read them afresh. The two variables
        // are kept in each version because the new game uses them besides the items.
        ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/_global.k", "var CharacterCreated = 1\nvar ChosenItemSet = 0\n" + row.items));
        std::vector<CCharacterCreation::ItemSet> seen;
        std::wstring error;
        try {
            // The sets are copied out while the window exists; after Cancel it is gone.
            RunNew({[&seen](CCharacterCreation& w) { seen = w.GetItemSets(); }, Cancel()});
        } catch (const qv::CException& e) {
            // A row that should succeed but throws ends up here too, and is caught by the check
            // for an empty error below.
            error = e.GetShortMessage();
        }
        if (row.sets < 0) {
            EXPECT_EQ(row.error, error);
            EXPECT_EQ(nullptr, m_root->getElementFromId(WND_CREATION, true));
            // The window failed before any step could run. The queued steps refer to locals of
            // this pass, so they must not be left for the next window.
            m_game->m_Steps.clear();
            continue;
        }
        EXPECT_EQ(L"", error);
        ASSERT_EQ(static_cast<size_t>(row.sets), seen.size());
        // The place in the set follows the alias number: Set1_Item3 with a count of 7 is at index
        // 2.
        EXPECT_EQ(7u, seen[0].m_Items[2].m_Count);
        EXPECT_EQ(5u, seen[0].m_Items[1].m_Count);
        EXPECT_EQ(m_game->GetItemByName(L"kamień do procy", L""), seen[0].m_Items[1].m_Type);
    }

    // The shipped declarations: three sets, the first a shortsword, three loaves and 40 gold.
    const std::string shipped = ktest::ReadBytes(std::string(KESTRUNE_CONTENT_DIR) + "/Data/Scripts/_global.k");
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/_global.k", shipped));
    std::vector<CCharacterCreation::ItemSet> sets;
    RunNew({[&sets](CCharacterCreation& w) { sets = w.GetItemSets(); }, Cancel()});
    ASSERT_EQ(3u, sets.size());
    const struct {
        const wchar_t* name;
        uint32_t count;
    } first[] = {{L"krótki miecz", 1}, {L"bochenek na łoju", 3}, {L"złota moneta", 40}};
    // The order is checked as well as the contents: the weapon has to be first, which another test
    // relies on when it takes item 0 as the set's weapon.
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(m_game->GetItemByName(first[j].name, L""), sets[0].m_Items[j].m_Type) << j;
        EXPECT_EQ(first[j].count, sets[0].m_Items[j].m_Count) << j;
    }
    for (const auto& set : sets)
        for (const CItem& item : set.m_Items)
            EXPECT_NE(0xFFFF, item.m_Type);
}

TEST_F(CCharacterCreationTest, ButtonsMoveOnePointAndStopAtTheirLimits)
{
    // The record the window edits, held by the game and so still readable after the window is
    // gone. Steps that write to it directly call Update so that the widgets show the new values.
    TCreationInfo& r = m_game->GetCreationInfo();
    std::vector<TStep> steps;
    // The plus button of attribute a has the id 7000 + a and the minus button 7010 + a. Attribute
    // 5 has neither, as the first step checks for the plus side.
    auto attrPlus = [](int a) {
        return [a](CCharacterCreation& w) {
            w.OnEvent(CCreationGame::Click(w.getElementFromId(7000 + a, false)));
        };
    };
    auto attrMinus = [](int a) {
        return [a](CCharacterCreation& w) {
            w.OnEvent(CCreationGame::Click(w.getElementFromId(7010 + a, false)));
        };
    };
    uint16_t defaults[6] = {};
    steps.push_back([&](CCharacterCreation& w) {
        // Taken in the first step because New fills the record only when it opens the window; the
        // copy is compared with the hero at the end.
        std::copy(r.m_Attr, r.m_Attr + 6, defaults);
        // The defaults of New: the hero's own levels, 48 minus their sum to spend.
        unsigned sum = 0;
        for (int a = 0; a < 6; ++a)
            sum += r.m_Attr[a];
        // The levels and the points left always make 48 here, so levels adding up to 43 would
        // leave 5 to spend.
        EXPECT_EQ(48 - sum, r.m_Points);
        EXPECT_EQ(25, r.m_Age);
        EXPECT_EQ(S(L"STR_GAME_DEFAULT_HERO_NAME"), std::wstring(w.getNameBox()->getText()));
        EXPECT_EQ(L"25", std::wstring(w.getAgeBox()->getText()));
        EXPECT_EQ(0, w.getSkillList(0)->getSelected());
        // The two skill lists start on different entries, since OK refuses the same skill twice.
        EXPECT_EQ(1, w.getSkillList(1)->getSelected());
        EXPECT_EQ(0, w.getSkillList(2)->getSelected());
        EXPECT_EQ(8u, w.getSkillList(0)->getItemCount());
        EXPECT_EQ(11u, w.getSkillList(2)->getItemCount());
        // The entries are checked against skill numbers: both skill lists run from skill 12 to
        // skill 27 with gaps, while the combat list starts at skill 1, so its index is one less
        // than the skill.
        EXPECT_EQ(m_game->GetSkillName(12, false) + L" +1", std::wstring(w.getSkillList(0)->getItem(0)));
        EXPECT_EQ(m_game->GetSkillName(27, false) + L" +1", std::wstring(w.getSkillList(1)->getItem(7)));
        EXPECT_EQ(m_game->GetSkillName(1, false) + L" +5", std::wstring(w.getSkillList(2)->getItem(0)));
        EXPECT_EQ(nullptr, w.getElementFromId(7005, false)) << "reputation has no buttons";
        // Puts one attribute at the upper limit of 15, one at the lower limit of 2 and one in
        // between, with a single point, so the four clicks that follow meet each limit and then an
        // empty purse.
        r.m_Attr[0] = 15;
        r.m_Attr[1] = 2;
        r.m_Attr[2] = 5;
        r.m_Points = 1;
        w.Update();
    });
    steps.push_back(attrPlus(0));  // 15: stays
    steps.push_back(attrMinus(1)); // 2: stays
    steps.push_back(attrPlus(2));  // 6, points 0
    steps.push_back(attrPlus(3));  // no points: stays
    steps.push_back([&](CCharacterCreation& w) {
        EXPECT_EQ(15, r.m_Attr[0]);
        EXPECT_EQ(2, r.m_Attr[1]);
        EXPECT_EQ(6, r.m_Attr[2]);
        EXPECT_EQ(0, r.m_Points);
        EXPECT_EQ(L"6", std::wstring(w.getAttrValue(2)->getText()));
        EXPECT_EQ(L"0", std::wstring(w.getPointsValue()->getText()));
        r.m_Age = 119;
        w.Update();
    });
    steps.push_back(attrMinus(0)); // 14, points 1
    // Two clicks from 119: the first reaches 120 and the second must change nothing. The minus
    // clicks below do the same from 19 to 18.
    for (int i = 0; i < 2; ++i)
        steps.push_back(ClickOn([](CCharacterCreation& w) { return w.getAgePlus(); }));
    steps.push_back([&](CCharacterCreation& w) {
        EXPECT_EQ(14, r.m_Attr[0]);
        EXPECT_EQ(1, r.m_Points);
        EXPECT_EQ(120, r.m_Age) << "age plus stops at 120";
        r.m_Age = 19;
        w.Update();
    });
    for (int i = 0; i < 2; ++i)
        steps.push_back(ClickOn([](CCharacterCreation& w) { return w.getAgeMinus(); }));
    steps.push_back([&](CCharacterCreation& w) {
        EXPECT_EQ(18, r.m_Age) << "age minus stops at 18";
        // Typed values reach the record only with Enter.
        w.getAgeBox()->setText(L"40");
        w.getNameBox()->setText(L"Typed");
        EXPECT_EQ(18, r.m_Age);
        // Both boxes are confirmed separately, each event naming its own box as the caller.
        w.OnEvent(CCreationGame::Click(w.getAgeBox(), eng::gui::EGET_EDITBOX_ENTER));
        w.OnEvent(CCreationGame::Click(w.getNameBox(), eng::gui::EGET_EDITBOX_ENTER));
        EXPECT_EQ(40, r.m_Age);
        EXPECT_EQ(L"Typed", r.m_Name);
        // Lists and bars.
        w.getSkillList(0)->setSelected(3);
        w.OnEvent(CCreationGame::Click(w.getSkillList(0), eng::gui::EGET_COMBO_BOX_CHANGED));
        w.getSkillList(2)->setSelected(6);
        w.OnEvent(CCreationGame::Click(w.getSkillList(2), eng::gui::EGET_COMBO_BOX_CHANGED));
        w.getItemSetBar()->setPos(1);
        w.OnEvent(CCreationGame::Click(w.getItemSetBar(), eng::gui::EGET_SCROLL_BAR_CHANGED));
        // Entry 3 of the first list is skill 19, not 3 or 4, because the list skips numbers. Entry
        // 6 of the combat list is skill 7.
        EXPECT_EQ(19, r.m_Skill1);
        EXPECT_EQ(7, r.m_CombatSkill);
        EXPECT_EQ(1, r.m_ItemSet);
        // Keys and mouse are absorbed, other GUI codes not.
        eng::SEvent key{};
        key.Kind = eng::EK_KEY_INPUT;
        key.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>('A');
        key.Key.Pressed = true;
        EXPECT_TRUE(w.OnEvent(key));
        // A hover event is not one the window acts on, so it must be reported as unhandled, unlike
        // the key above.
        EXPECT_FALSE(w.OnEvent(CCreationGame::Click(w.getOKButton(), eng::gui::EGET_ELEMENT_HOVERED)));
    });
    steps.push_back(Cancel());
    RunNew(steps);
    EXPECT_TRUE(m_game->m_Steps.empty());
    EXPECT_EQ(1, r.m_Cancelled);
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
    EXPECT_EQ(nullptr, m_game->m_pWorld) << "a cancelled creation makes no world";
    // The clicks changed only the record. Cancel must not carry it over to the hero, whose levels
    // still match the copy taken at the start.
    for (int a = 0; a < 6; ++a)
        EXPECT_EQ(defaults[a], m_game->m_pHero->GetAttr(static_cast<EHeroAttr>(a))) << "the hero keeps his defaults";
    EXPECT_TRUE(m_game->m_bShot);
}

TEST_F(CCharacterCreationTest, ShuffleMakesARandomHeroWhoseNameOKKeeps)
{
    TCreationInfo& r = m_game->GetCreationInfo();
    std::wstring shown;
    RunNew({ClickOn([](CCharacterCreation& w) { return w.getShuffleButton(); }),
            [&](CCharacterCreation& w) {
                // Read before OK, so that the hero's name can be compared with what the player
                // saw.
                shown = w.getNameBox()->getText();
                // Shuffle may draw a skill the lists do not offer: the record keeps it, so take
                // two offered ones for a hero OK accepts.
                w.getSkillList(0)->setSelected(0);
                // Entries 0 and 2 stand for skills 12 and 16, which differ, so OK does not refuse
                // them as duplicates.
                w.getSkillList(1)->setSelected(2);
                w.OnEvent(CCreationGame::Click(w.getSkillList(0), eng::gui::EGET_COMBO_BOX_CHANGED));
                w.OnEvent(CCreationGame::Click(w.getSkillList(1), eng::gui::EGET_COMBO_BOX_CHANGED));
            },
            OK()});
    EXPECT_EQ(0, r.m_Points);
    // The shuffled levels use up everything: 43 for the first five plus 5 for the last is the same
    // 48 that the manual distribution starts from, which leaves no points.
    EXPECT_EQ(43, r.m_Attr[0] + r.m_Attr[1] + r.m_Attr[2] + r.m_Attr[3] + r.m_Attr[4]);
    EXPECT_EQ(5, r.m_Attr[5]);
    EXPECT_GE(r.m_Age, 18);
    EXPECT_LE(r.m_Age, 75);
    EXPECT_LT(r.m_Portrait, m_game->m_HeroInfo.size());
    // The test's declarations hold two sets, so the bar position drawn is 0 or 1.
    EXPECT_LT(r.m_ItemSet, 2);
    EXPECT_GE(r.m_CombatSkill, 1);
    EXPECT_LE(r.m_CombatSkill, 11);
    ASSERT_GE(shown.size(), 6u);
    EXPECT_LE(shown.size(), 11u);
    // The first letter is a capital and the rest must be small Latin letters; the length of 6 to
    // 11 was checked just above.
    EXPECT_TRUE(std::iswupper(static_cast<wint_t>(shown[0])));
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_NE(std::wstring::npos, std::wstring(L"aeiouybcdfghjklmnpqrstvwxz").find(shown[i])) << shown;
    EXPECT_EQ(shown, m_game->m_pHero->m_Name);
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
}

// The shipped starting sets through character creation and the shipped start-up scripts: each set
// brings a weapon of its own, in the hero's hand at the start, for one of the combat skills the
// creation offers (a weapon's category is its skill); the default combat skill fits the first set.
// The set Shuffle draws is handed out the same way.
TEST_F(CCharacterCreationTest, EachStartingSetPutsAWeaponOfItsOwnInTheHerosHand)
{
    // Puts back the shipped versions of the scripts that SetUp replaced, because handing out and
    // equipping the items is the work of the real start-up script.
    for (const char* script :
         {"_global.k", "_onload.k", "Brains/monbase.k", "Brains/npcbase.k", "Brains/npcwander.k"}) {
        const std::string shipped = ktest::ReadBytes(std::string(KESTRUNE_CONTENT_DIR) + "/Data/Scripts/" + script);
        ASSERT_TRUE(ktest::WriteBytes(std::string("Data/Scripts/") + script, shipped));
    }
    TCreationInfo& r = m_game->GetCreationInfo();
    std::vector<CCharacterCreation::ItemSet> sets;
    std::set<uint16_t> weapons;
    // Moves the bar and then sends its change event, which is what makes the window take over the
    // position as the chosen set.
    const auto pickSet = [](int set) {
        return [set](CCharacterCreation& w) {
            w.getItemSetBar()->setPos(set);
            w.OnEvent(CCreationGame::Click(w.getItemSetBar(), eng::gui::EGET_SCROLL_BAR_CHANGED));
        };
    };
    // Sets 1 to 3 as chosen on the bar, then the one Shuffle draws.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row < 3 ? "set " + std::to_string(row + 1) : std::string("shuffled"));
        // A fixed seed for each row makes the random draws repeatable, so a failure of the
        // shuffled row can be run again with the same hero.
        qv::CRnd::Reset(4711 + row);
        std::vector<TStep> steps = {[&sets](CCharacterCreation& w) { sets = w.GetItemSets(); }};
        if (row < 3) {
            steps.push_back(pickSet(row));
        } else {
            steps.push_back(ClickOn([](CCharacterCreation& w) { return w.getShuffleButton(); }));
            steps.push_back([](CCharacterCreation& w) {
                // The drawn skills could be the same or missing from the lists, so entries 0 and
                // 1, skills 12 and 14, are chosen to let OK through.
                w.getSkillList(0)->setSelected(0);
                w.getSkillList(1)->setSelected(1);
                w.OnEvent(CCreationGame::Click(w.getSkillList(0), eng::gui::EGET_COMBO_BOX_CHANGED));
                w.OnEvent(CCreationGame::Click(w.getSkillList(1), eng::gui::EGET_COMBO_BOX_CHANGED));
            });
        }
        // Replaces the shuffled name too, so no random name can decide whether OK accepts the
        // hero.
        steps.push_back(Name(L"Setter"));
        steps.push_back(OK());
        const std::wstring out = RunNew(steps);
        ASSERT_EQ(GS_PLAYING, m_game->GetGameState()) << qv::UnicodeToStr(out);
        ASSERT_EQ(3u, sets.size());
        // Must hold before the index is used on the copied sets below.
        ASSERT_LT(r.m_ItemSet, sets.size());
        if (row < 3) {
            EXPECT_EQ(row, r.m_ItemSet);
        } else {
            EXPECT_GE(r.m_CombatSkill, 1);
            EXPECT_LE(r.m_CombatSkill, 11);
        }
        // The script variable counts sets from 1 while the record counts from 0: position 2 on the
        // bar gives 3.
        EXPECT_EQ(r.m_ItemSet + 1u, Global(L"ChosenItemSet"));
        const CItem& weapon = sets[r.m_ItemSet].m_Items[0];
        const CHero& hero = *m_game->m_pHero;
        EXPECT_EQ(weapon.m_Type, hero.m_Equip[CHero::SlotRightHand].m_Type) << "the set's weapon in hand";
        EXPECT_EQ(1u, hero.m_Equip[CHero::SlotRightHand].m_Count);
        // The category is used as an index into the hero's skills further down, so it has to be
        // within the combat skills 1 to 11 that the creation offers.
        const TItemInfo& info = m_game->m_Info.items.at(weapon.m_Type);
        EXPECT_GE(info.category, 1) << "a weapon of a combat skill";
        EXPECT_LE(info.category, 11);
        // The shuffled row repeats one of the three sets, so it is left out and the final count is
        // about the chosen ones alone.
        if (row < 3)
            weapons.insert(weapon.m_Type);
        if (row == 0) {
            EXPECT_EQ(1, r.m_CombatSkill) << "the default combat skill";
            EXPECT_EQ(r.m_CombatSkill, info.category) << "fits the first set's weapon";
            EXPECT_EQ(5, hero.m_Skills[info.category].m_Level);
        }
        // Back to the menu before the next row, so that each New starts from the same state. The
        // hero and the equipment are checked before this.
        m_game->ChangeState(GS_MAINMENU);
    }
    // A std::set drops duplicates, so three entries prove that no two sets share a weapon.
    EXPECT_EQ(3u, weapons.size()) << "three weapons for three sets";
}

TEST_F(CCharacterCreationTest, OKRefusesDuplicateSkillsAndTakenNames)
{
    // The typed "mA/Y" has to clash with this file: the slash is turned into an underscore and
    // case is ignored. The contents are a single word, so it is the file's name that counts.
    ASSERT_TRUE(ktest::WriteBytes("Save/Ma_y.sav", "SAVEGAME"));
    struct TRow {
        const char* name;
        const wchar_t* typed;
        bool sameSkills;
        const wchar_t* message; // null: accepted
    };
    const TRow rows[] = {
        {"the same skill twice", L"Brand", true, L"STR_CREATION_DUPLICATE"},
        {"the name of a save, other case and a slash", L"mA/Y", false, L"STR_CREATION_NAME_TAKEN"},
        {"autosave", L"autosave", false, L"STR_CREATION_NAME_TAKEN"},
        {"autosave in capitals", L"AutoSave", false, L"STR_CREATION_NAME_TAKEN"},
    };
    // All rows are played in one window, which works because a refused OK leaves it open. The
    // steps refer to the rows by reference, and the array outlives the call of RunNew.
    std::vector<TStep> steps;
    for (const TRow& row : rows) {
        steps.push_back(Name(row.typed));
        steps.push_back([&row](CCharacterCreation& w) {
            // The first list is still on its default entry 0, so entry 0 here makes the skills
            // equal and entry 1 makes them differ. It is set for each row, which also undoes the
            // duplicate of the row before.
            w.getSkillList(1)->setSelected(row.sameSkills ? 0 : 1);
            w.OnEvent(CCreationGame::Click(w.getSkillList(1), eng::gui::EGET_COMBO_BOX_CHANGED));
        });
        steps.push_back(OK());
        steps.push_back([this, &row](CCharacterCreation& w) {
            SCOPED_TRACE(row.name);
            ASSERT_EQ(1u, m_game->m_Messages.size());
            EXPECT_EQ(S(row.message), m_game->m_Messages[0]);
            EXPECT_TRUE(w.isVisible()) << "the window stays";
            // Emptied so that the next row again expects exactly one message, and so that the
            // final check sees only what the accepted name caused.
            m_game->m_Messages.clear();
        });
    }
    // Blank names give the default hero name, which is free.
    steps.push_back(Name(L"  \t "));
    steps.push_back(OK());
    RunNew(steps);
    EXPECT_TRUE(m_game->m_Messages.empty());
    EXPECT_EQ(S(L"STR_GAME_DEFAULT_HERO_NAME"), m_game->m_pHero->m_Name);
    EXPECT_EQ(S(L"STR_GAME_DEFAULT_HERO_NAME"), m_game->GetCreationInfo().m_Name);
}

TEST_F(CCharacterCreationTest, ANewGameBuildsTheHeroRunsTheBrainsAndTheStartUpScript)
{
    // Two types whose brain names differ only in case share one brain, whose Init runs for each.
    m_game->m_Info.monsters[1].brain = L"MONBASE.K";
    TCreationInfo& r = m_game->GetCreationInfo();
    const std::wstring out = RunNew({Name(L"Oswin"),
                                     [&](CCharacterCreation& w) {
                                         // The record is written without calling Update, so the
                                         // widgets still show the defaults. The hero built by OK
                                         // has to follow the record: skill 16 is expected although
                                         // the first list still shows skill 12.
                                         r.m_Attr[0] = 9;
                                         r.m_Attr[5] = 4;
                                         r.m_Portrait = 1;
                                         r.m_ItemSet = 1;
                                         r.m_Age = 33;
                                         r.m_Skill1 = 16;
                                         r.m_Skill2 = 24;
                                         r.m_CombatSkill = 3;
                                         // Entry 4 is skill 24, the same value as m_Skill2 above.
                                         // No event is sent, so this only brings the list into
                                         // line with the record.
                                         w.getSkillList(1)->setSelected(4);
                                     },
                                     OK()});
    CHero& hero = *m_game->m_pHero;
    EXPECT_EQ(L"Oswin", hero.m_Name);
    EXPECT_EQ(33u, hero.m_Age);
    EXPECT_EQ(9u, hero.GetAttr(static_cast<EHeroAttr>(0)));
    EXPECT_EQ(4u, hero.GetAttr(static_cast<EHeroAttr>(5)));
    EXPECT_EQ(1, hero.m_Skills[16].m_Level);
    EXPECT_EQ(1, hero.m_Skills[24].m_Level);
    EXPECT_EQ(5, hero.m_Skills[3].m_Level);
    EXPECT_EQ(1, hero.m_HeroKind);
    // The record's set 1 appears as 2, since the script counts from 1.
    EXPECT_EQ(2u, Global(L"ChosenItemSet"));
    EXPECT_EQ(1u, Global(L"CharacterCreated"));
    // Init runs once for each monster type, not once for each brain: the count equals the number
    // of types although only three brains are loaded.
    EXPECT_EQ(m_game->m_Info.monsters.size(), Global(L"BrainInits"));
    EXPECT_EQ(3u, CMonster::BrainList.size());
    EXPECT_EQ(CMonster::BrainMap[0], CMonster::BrainMap[1]);
    // The type a brain is started for is current only while its Init runs, and must be cleared
    // afterwards.
    EXPECT_EQ(nullptr, m_game->GetThisMonsterType());

    const wchar_t* lines[] = {L"Loading global declarations...", L"Preparing a new game...", L"Loading monster brains...",
                              L"init monbase.k", L"Creating world...", L"Launching the OnLoad commands...",
                              L"onload body", L"after start", L"Game started."};
    size_t at = 0;
    for (const wchar_t* line : lines) {
        // Each search starts where the previous line was found, so the lines have to appear in
        // this order and not merely somewhere in the output.
        const size_t found = out.find(line, at);
        ASSERT_NE(std::wstring::npos, found) << std::string(line, line + wcslen(line));
        at = found;
    }
    for (const wchar_t* once : {L"onload body", L"after start", L"Game started."}) {
        const std::wstring text(once);
        // The first and the last match being the same means that the text appears exactly once:
        // the start-up script must not run twice.
        EXPECT_EQ(out.find(text), out.rfind(text)) << std::string(text.begin(), text.end());
    }
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
    EXPECT_TRUE(m_game->IsReady());
    ASSERT_NE(nullptr, m_game->m_pWorld);
    EXPECT_EQ(7u, m_game->m_pWorld->m_Width);
    EXPECT_EQ(0u, CTime::GetGameTimeInSeconds());
    ASSERT_EQ(1u, m_game->GetLog()->GetMessages().size());
    EXPECT_EQ(S(L"STR_GAME_WELCOME"), m_game->GetLog()->GetMessages()[0].m_Text);
}

TEST_F(CCharacterCreationTest, RealInputChoosesTheNameTheHeroKindAndTheItemSet)
{
    // Each real step is followed by steps that wait, frame by frame, for the window to show it.
    auto clickAt = [this](eng::gui::IGUIElement* element, int fromRight) {
        const eng::core::rect<eng::s32> r = element->getAbsolutePosition();
        const int x = fromRight ? r.lowerRight.x - fromRight : (r.upperLeft.x + r.lowerRight.x) / 2;
        m_client.movePointer(m_originX + x, m_originY + (r.upperLeft.y + r.lowerRight.y) / 2);
        m_client.button(1, true);
        m_client.button(1, false);
    };
    // Input sent to the X server is handled only in a later frame, so the step after a click must
    // wait for its effect. Typing before the box has the focus would lose the letters.
    auto waitFor = [this](std::function<bool(CCharacterCreation&)> done) { return CWait{m_game, done}; };
    TCreationInfo& r = m_game->GetCreationInfo();
    std::vector<TStep> steps = {
        [&](CCharacterCreation& w) { clickAt(w.getNameBox(), 0); },
        waitFor([this](CCharacterCreation& w) { return m_device->getGUIEnvironment()->hasFocus(w.getNameBox()); }),
        [&](CCharacterCreation& w) {
            // The box opens with the default name in it; it is emptied so that the typed letters
            // alone make up the name.
            w.getNameBox()->setText(L"");
            for (KeySym key : {XK_a, XK_d, XK_a})
                m_client.tapKey(key);
        },
        waitFor([](CCharacterCreation& w) { return std::wstring(w.getNameBox()->getText()) == L"ada"; }),
        [&](CCharacterCreation& w) { clickAt(w.getPortraitBar(), 8); },
        waitFor([&](CCharacterCreation&) { return r.m_Portrait == 1; }),
        [&](CCharacterCreation& w) { clickAt(w.getItemSetBar(), 8); },
        waitFor([&](CCharacterCreation&) { return r.m_ItemSet == 1; }),
        [&](CCharacterCreation& w) { clickAt(w.getOKButton(), 0); },
    };
    RunNew(steps);
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
    EXPECT_EQ(L"ada", m_game->m_pHero->m_Name);
    EXPECT_EQ(1, m_game->m_pHero->m_HeroKind);
    EXPECT_EQ(2u, Global(L"ChosenItemSet"));
}

TEST_F(CCharacterCreationTest, ShuffledSkillsNoListOffersAreShownAndAccepted)
{
    // Shuffle is clicked until it draws two skills neither list offers; OK then makes the hero.
    static const int Offered[] = {12, 14, 16, 19, 24, 25, 26, 27};
    const auto offered = [](int skill) { return std::find(std::begin(Offered), std::end(Offered), skill) != std::end(Offered); };
    TCreationInfo& r = m_game->GetCreationInfo();
    auto clickAt = [this](eng::gui::IGUIElement* element) {
        const eng::core::rect<eng::s32> b = element->getAbsolutePosition();
        m_client.movePointer(m_originX + (b.upperLeft.x + b.lowerRight.x) / 2,
                             m_originY + (b.upperLeft.y + b.lowerRight.y) / 2);
        m_client.button(1, true);
        m_client.button(1, false);
    };
    int shuffles = 0;
    std::wstring shown[2];
    // Declared before it is assigned so that the lambda can queue itself again. It is captured by
    // reference and must live until RunNew returns.
    std::function<void(CCharacterCreation&)> shuffle;
    shuffle = [&](CCharacterCreation& w) {
        // Both skills have to be missing from the lists. The limit ends the search if that never
        // happens, and the assertion after RunNew then reports it.
        if ((!offered(r.m_Skill1) && !offered(r.m_Skill2)) || shuffles >= 400) {
            // The shown texts are read before OK closes the window. A list with nothing selected
            // leaves its text empty, which fails the comparison with the skill name later.
            for (int list = 0; list < 2; ++list)
                if (w.getSkillList(list)->getSelected() >= 0)
                    shown[list] = w.getSkillList(list)->getItem(w.getSkillList(list)->getSelected());
            clickAt(w.getOKButton());
            return;
        }
        ++shuffles;
        // Each shuffle is expected to bring a new name, so a changed name tells that the click has
        // been handled.
        const std::wstring before = w.getNameBox()->getText();
        clickAt(w.getShuffleButton());
        // Pushed in reverse order: the wait goes in last and so stands in front, and the next look
        // at the skills happens only after it has finished.
        m_game->m_Steps.push_front(shuffle);
        m_game->m_Steps.push_front(CWait{m_game, [before](CCharacterCreation& window) {
                                             return std::wstring(window.getNameBox()->getText()) != before;
                                         }});
    };
    RunNew({shuffle});
    ASSERT_LT(shuffles, 400);
    EXPECT_TRUE(m_game->m_Messages.empty()) << "no false duplicate message";
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
    EXPECT_EQ(m_game->GetSkillName(r.m_Skill1, false) + L" +1", shown[0]);
    EXPECT_EQ(m_game->GetSkillName(r.m_Skill2, false) + L" +1", shown[1]);
    EXPECT_EQ(1, m_game->m_pHero->GetLevel(r.m_Skill1));
    EXPECT_EQ(1, m_game->m_pHero->GetLevel(r.m_Skill2));
}

TEST_F(CCharacterCreationTest, ClosingTheProgramDuringCreationEndsNew)
{
    // Exit is called from inside the nested loop and the window is not clicked at all, so New has
    // to notice the closing state itself and return without starting a game.
    const std::wstring out = RunNew({[this](CCharacterCreation&) { m_game->Exit(); }});
    EXPECT_EQ(GS_EXITING, m_game->GetGameState());
    EXPECT_EQ(nullptr, m_game->m_pWorld);
    EXPECT_EQ(std::wstring::npos, out.find(L"Preparing a new game...")) << std::string(out.begin(), out.end());
}

TEST_F(CCharacterCreationTest, BrainsStartFromTheLoadedMonsterListsAndResetKills)
{
    TMonsterInfo& type = m_game->m_Info.monsters[32];
    // A copy, since the table itself is changed on the next line and has to be brought back by
    // InitBrains.
    const auto loaded = type.inventory;
    // What a brain's NPCAddInvItem leaves in the table after one game.
    type.inventory.push_back({7, 1});
    CGameTestAccess::KillStats(*m_game)[0].m_Kills = 4;
    {
        CConsole console;
        // The test's brains count their runs in a global variable.
        TheGlobals.Reload(L"Data/Scripts/_global.k", false);
        // The argument decides only about the kill counts: the inventories are put back in both
        // calls, while the 4 kills survive this one and are cleared by the second.
        m_game->InitBrains(false);
    }
    EXPECT_EQ(loaded, type.inventory);
    EXPECT_EQ(4, CGameTestAccess::KillStats(*m_game)[0].m_Kills) << "without the reset the kills stay";
    {
        CConsole console;
        m_game->InitBrains(true);
    }
    EXPECT_EQ(0, CGameTestAccess::KillStats(*m_game)[0].m_Kills);
}

TEST_F(CCharacterCreationTest, TheMenuButtonOpensCreationAndEscapeReturnsToTheMenu)
{
    eng::gui::IGUIElement* button = m_root->getElementFromId(73, true);
    ASSERT_NE(nullptr, button);
    const eng::core::rect<eng::s32> at = button->getAbsolutePosition();
    bool open = false;
    // The steps are queued directly because New is called by the menu's button and not through
    // RunNew.
    m_game->m_Steps = {[&](CCharacterCreation&) {
                           open = true;
                           m_client.tapKey(XK_Escape);
                       }};
    // The press is real input; the window's own loop runs the step and takes the key.
    m_client.movePointer(m_originX + (at.upperLeft.x + at.lowerRight.x) / 2, m_originY + (at.upperLeft.y + at.lowerRight.y) / 2);
    // Gives the game about 100 ms to take in the pointer's move, so that the button is under the
    // pointer before the press arrives.
    for (int i = 0; i < 20; ++i) {
        m_device->run();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_client.button(1, true);
    m_client.button(1, false);
    CConsole console;
    // One of these passes handles the click and stays in the creation window's own loop until
    // Escape closes it. If the click is lost, the loop ends after 300 passes, about 1.5 seconds of
    // sleeping, and the flag reports it.
    for (int i = 0; i < 300 && !open; ++i) {
        m_device->run();
        m_game->DrawAll(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(open);
    EXPECT_EQ(1, m_game->GetCreationInfo().m_Cancelled);
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
    EXPECT_EQ(nullptr, m_root->getElementFromId(WND_CREATION, true));
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
}

// What the command line sets up for the first screen: a location file (its single location, no
// creation) and "-new" hold for it alone, so New Game from the menu afterwards opens character
// creation; "-nocreate" holds for the whole run. The editor entered after a game shows nothing of it.
struct TFirstScreenRow {
    const wchar_t* arg;
    bool creationAfterwards;
    const char* name;
};

class CFirstScreenArgsTest : public CCharacterCreationTest, public ::testing::WithParamInterface<TFirstScreenRow> {
protected:
    // The arguments are set in the constructor because they must be known before SetUp makes the
    // game from them.
    CFirstScreenArgsTest() { m_args = {L"kestrune", GetParam().arg}; }
};

TEST_P(CFirstScreenArgsTest, NewGameFromTheMenuAfterTheFirstScreen)
{
    // Skipped when the argument led to the menu and there is no game to leave.
    if (m_game->GetGameState() == GS_PLAYING) {
        // The first screen's game; the editor entered from it starts clean.
        ASSERT_NE(nullptr, m_game->GetLog());
        ASSERT_FALSE(m_game->GetLog()->GetMessages().empty());
        // Moves the clock forward so that the later check for 0 proves a reset and not a clock
        // that never ran.
        CTime::Pass(3600);
        m_game->LaunchEditor(L"");
        EXPECT_TRUE(m_game->GetLog()->GetMessages().empty());
        EXPECT_EQ(0u, CTime::GetGameTimeInSeconds());
        EXPECT_EQ(L"", m_game->m_pHero->m_Name);
    }
    m_game->ChangeState(GS_MAINMENU);
    // If creation is skipped, no window opens and the Cancel step is never run, so the game starts
    // at once. Otherwise it closes the window and the menu returns.
    const std::wstring out = RunNew({Cancel()});
    EXPECT_EQ(GetParam().creationAfterwards, m_game->m_Opened > 0);
    if (GetParam().creationAfterwards) {
        EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
    } else {
        EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
        EXPECT_NE(std::wstring::npos, out.find(L"Creating world...")) << std::string(out.begin(), out.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Args, CFirstScreenArgsTest,
                         ::testing::Values(TFirstScreenRow{L"odrenholm.map", true, "MapFile"},
                                           TFirstScreenRow{L"-new", true, "New"},
                                           TFirstScreenRow{L"-nocreate", false, "NoCreate"}),
                         [](const ::testing::TestParamInfo<TFirstScreenRow>& info) { return info.param.name; });

} // namespace

namespace {

// Every script the content ships, found by walking Data/Scripts/, is read by the game's loader
// and parsed by the game's script class with the game's tables at hand (the dialogs' item lines
// name items of the script language), with no error and nothing printed but the parse line. The
// merchant's trade profile also runs, since the profile's item names are looked up only then.
TEST_F(CCharacterCreationTest, EveryShippedScriptParses)
{
    const std::string root = KESTRUNE_CONTENT_DIR "/Data/Scripts/";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".k")
            names.push_back(entry.path().lexically_relative(root).generic_string());
    // The order of a directory walk is not specified; sorting keeps the order of loading and of
    // any failures the same on each run.
    std::sort(names.begin(), names.end());
    // Guards against a walk that finds little or nothing, in which case the loop below would pass
    // without testing a script. The names cover the root and each of the subdirectories.
    for (const char* expected : {"_global.k", "Brains/npcwander.k", "maudra.k", "brisca_stock.k",
                                 "Locations/odrenholm.k", "items/item161.k", "barrow_rune.k"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // The parse of a dialog reads the global declarations (the reeve's quest state).
    TheGlobals.Reload(qv::StrToUnicode(root + "_global.k"), false);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A new script object for each file, so that nothing parsed from one can hide or cause a
        // problem in the next.
        CScript script(L"");
        CConsole console;
        // An exception is turned into a plain failure, so the loop goes on and one run lists all
        // the broken scripts.
        try {
            script.LoadFile(qv::StrToUnicode(root + name));
            script.Parse();
        } catch (const CScriptException& e) {
            ADD_FAILURE() << qv::UnicodeToStr(e.GetMessage());
        } catch (const qv::CException& e) {
            ADD_FAILURE() << qv::UnicodeToStr(e.GetMesage());
        }
        const std::wstring text = console.Text();
        // The first letter is left off so that the search matches "Warning" as well as "warning";
        // the same goes for "rror".
        EXPECT_EQ(std::wstring::npos, text.find(L"arning")) << "no warnings: " << qv::UnicodeToStr(text);
        EXPECT_EQ(std::wstring::npos, text.find(L"rror")) << "no errors";
    }

    CScript merchant(L"");
    CConsole console;
    // Parsing alone leaves the trade terms unread: they are filled in when the profile is
    // executed, and an item name it cannot find would show up only then.
    ASSERT_NO_THROW({
        merchant.LoadFile(qv::StrToUnicode(root + "brisca.k"));
        merchant.Parse();
        merchant.ExecuteScript(STYPE_TRADE_PROFILE);
    });
    const TTradeInfo& terms = merchant.GetExtraData().m_TradeInfo;
    EXPECT_FLOAT_EQ(2.0f, terms.m_BuyFactor);
    EXPECT_FLOAT_EQ(1.0f, terms.m_SellFactor);
    EXPECT_EQ(10u, terms.m_Categories.size());
    const unsigned short eye = m_game->GetItemByName(L"Oko Czapli", L"");
    // Looks for an entry with both this item and this period; other entries for the same item do
    // not count.
    EXPECT_NE(std::find_if(terms.m_Stock.begin(), terms.m_Stock.end(),
                           [eye](const TTradeItem& i) { return i.m_Type == eye && i.m_Period == 31; }),
              terms.m_Stock.end());
    // The sling set's hero buys his stones again every day.
    const unsigned short stones = m_game->GetItemByName(L"kamień do procy", L"");
    EXPECT_NE(std::find_if(terms.m_Stock.begin(), terms.m_Stock.end(),
                           [stones](const TTradeItem& i) { return i.m_Type == stones && i.m_Period == 1; }),
              terms.m_Stock.end());
    EXPECT_EQ(std::wstring::npos, console.Text().find(L"arning"));
}

} // namespace

namespace {

// The program started with "-new": no character creation, "CharacterCreated" 0, the start-up
// steps in order. The scratch content's start-up script prints what it sees.
class CNewGameProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
        // The content is copied first and the two scripts written over it; the other way round the
        // shipped scripts would replace them.
        ASSERT_NO_FATAL_FAILURE(ktest::CopyContentHere());
        ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/_global.k", TestGlobals));
        ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/_onload.k",
                                      "print \"created \"\nprintln CharacterCreated\n"
                                      "function AfterStart() {\n  println \"after start\"\n  return 0\n}\n"));
    }

    // Runs the program until its line "Game started." (or its end) and returns its output.
    std::string Run(const std::vector<std::string>& args)
    {
        // The rows share a directory. A file left by the previous run already contains the awaited
        // line and would end the wait before the new program has written anything.
        unlink("out.txt");
        const ktest::SProgramRun run = ktest::StartProgram(KESTRUNE_PROGRAM, args, "out.txt", true);
        bool ended = false;
        ktest::PollUntil(
            [&] {
                int status = 0;
                // WNOHANG makes this a mere look at the process. A program that ended early is
                // collected here, which stops the wait at once instead of letting it run out.
                ended = waitpid(run.pid, &status, WNOHANG) == run.pid;
                return ended || ktest::ReadBytes("out.txt").find("Game started.") != std::string::npos;
            },
            std::chrono::milliseconds(10));
        // The process has already been collected, so its number may belong to another process by
        // now and must not be killed.
        if (ended)
            return ktest::ReadBytes("out.txt");
        // The game would otherwise run on. This also covers a wait that ran out, and then the
        // missing lines show up in the test's checks on the output.
        kill(run.pid, SIGKILL);
        int status = 0;
        // Collects the killed process so that it does not remain as a zombie, and makes sure that
        // it has stopped writing before the file is read.
        waitpid(run.pid, &status, 0);
        return ktest::ReadBytes("out.txt");
    }

    ktest::ScratchDir m_dir;
};

TEST_F(CNewGameProgramTest, DashNewStartsWithoutCreationAndALocationFilePlaysAlone)
{
    struct TRow {
        const char* name;
        std::vector<std::string> args;
        std::vector<const char*> lines;
        const char* absent;
    };
    // Each row names a line that must not appear: with "-new" the menu is never shown, and with a
    // location file no whole world is created. The location run also parses a start-up script of
    // its own, _onload_c.k, in place of the one written by SetUp.
    const TRow rows[] = {
        {"-new", {"-new"},
         {"Loading global declarations...", "Preparing a new game...", "Loading monster brains...",
          "Creating world...", "Launching the OnLoad commands...", "Parsing Data/Scripts/_onload.k", "created 0",
          "after start", "Game started."},
         "Displaying menu."},
        {"a location file", {"odrenholm.map"},
         {"Preparing a new game...", "Loading monster brains...", "Launching the OnLoad commands...",
          "Parsing Data/Scripts/_onload_c.k", "Game started."},
         "Creating world..."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string out = Run(row.args);
        size_t at = 0;
        for (const char* line : row.lines) {
            // Searching on from the last match checks the order of the steps; the whole output is
            // added to a failure because the program ran in another process.
            const size_t found = out.find(line, at);
            ASSERT_NE(std::string::npos, found) << line << "\n" << out;
            at = found;
        }
        EXPECT_EQ(std::string::npos, out.find(row.absent)) << out;
        EXPECT_EQ(std::string::npos, out.find("rror")) << out;
    }
}

} // namespace
