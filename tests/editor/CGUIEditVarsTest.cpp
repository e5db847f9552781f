// The script-variable editor, opened through the game's dispatcher (window 1046) over the current
// location and worked with real clicks and keys under Xvfb: what it lists, and that Modify, Add,
// Delete, "+", "-" and AutoSync change the variables the scripts hold.

#include <gtest/gtest.h>

#include "creatures/CHero.h"
#include "creatures/CNpc.h"
#include "editor/CGUIEditVars.h"
#include "engine/gui/CGUIListBox.h"
#include "engine/gui/CGUIMessageBox.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/base/CTime.h"
#include "script/CVariable.h"
#include "scripting/CGlobals.h"
#include "scripting/CScript.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include "common/FindElement.h"
// The game and its window ids (game/base/EWindowID.h) come with the fixture: game/ is above this folder.
#include "common/GameWindowFixture.h"
#include "common/PlayerThread.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using eng::gui::CGUIEditVars;
using eng::gui::IGUIElement;

struct TVar {
    std::wstring name;
    unsigned long long value = 0;
    int type = 0;
    bool operator==(const TVar& o) const { return name == o.name && value == o.value && type == o.type; }
};

struct TVarsShot {
    bool open = false;
    int openWindow = 0;
    std::vector<std::wstring> scripts; // the combo's rows
    std::vector<const void*> scriptObjects;
    int script = -2;
    std::vector<std::wstring> vars; // the list's rows
    int var = -2;
    std::wstring name, value;
    std::wstring box; // the text of an open message box
    qv::CPoint nameBox, valueBox, plus, minus, modify, add, del, sync, ok, combo;
    qv::CPoint listTop; // the centre of the list's first row
    int rowHeight = 0;
    // The script combo's drop-down while it is open: the centre of its first row, the row height.
    qv::CPoint dropFirst;
    int dropRow = 0;
    std::vector<TVar> globals; // the global declarations' variables, in their order
};

eng::gui::CGUIMessageBox* FindBox(IGUIElement* element)
{
    return ktest::FindBelow<eng::gui::CGUIMessageBox>(element);
}

CGUIEditVars* FindEditor(IGUIElement* element)
{
    return ktest::FindBelow<CGUIEditVars>(element);
}

std::vector<TVar> VarsOf(CScriptBase& script)
{
    std::vector<TVar> out;
    for (const CVariable& v : script.GetResults().m_Variables)
        out.push_back(TVar{v.GetName(), v.GetValue(), int(v.GetType())});
    return out;
}

TVarsShot Take(CGame& game)
{
    TVarsShot shot;
    shot.openWindow = game.m_OpenWindowID;
    shot.globals = VarsOf(TheGlobals.GetGlobalVars());
    IGUIElement* root = game.GetDevice()->getGUIEnvironment()->getRootGUIElement();
    if (eng::gui::CGUIMessageBox* box = FindBox(root))
        shot.box = box->getMessageText()->getText();
    CGUIEditVars* editor = FindEditor(root);
    if (!editor)
        return shot;
    shot.open = true;
    for (eng::u32 i = 0; i < editor->getScriptCombo()->getItemCount(); ++i) {
        shot.scripts.push_back(editor->getScriptCombo()->getItem(eng::s32(i)));
        shot.scriptObjects.push_back(editor->GetScript(int(i)));
    }
    shot.script = editor->getScriptCombo()->getSelected();
    auto* list = static_cast<eng::gui::CGUIListBox*>(editor->getVarList());
    for (eng::u32 i = 0; i < list->getItemCount(); ++i)
        shot.vars.push_back(list->getListItem(eng::s32(i)));
    shot.var = list->getSelected();
    shot.name = editor->getNameEdit()->getText();
    shot.value = editor->getValueEdit()->getText();
    shot.nameBox = ktest::Centre(editor->getNameEdit());
    shot.valueBox = ktest::Centre(editor->getValueEdit());
    shot.plus = ktest::Centre(editor->getPlusButton());
    shot.minus = ktest::Centre(editor->getMinusButton());
    shot.modify = ktest::Centre(editor->getModifyButton());
    shot.add = ktest::Centre(editor->getAddButton());
    shot.del = ktest::Centre(editor->getDeleteButton());
    shot.sync = ktest::Centre(editor->getAutoSyncButton());
    shot.ok = ktest::Centre(editor->getOkButton());
    shot.combo = ktest::Centre(editor->getScriptCombo());
    shot.rowHeight = list->getItemHeight();
    for (auto* node = editor->getScriptCombo()->getChildren().getFirst(); node; node = node->next)
        if (auto* drop = dynamic_cast<eng::gui::CGUIListBox*>(node->element)) {
            const eng::core::rect<eng::s32>& d = drop->getAbsolutePosition();
            shot.dropRow = drop->getItemHeight();
            shot.dropFirst = qv::CPoint(d.upperLeft.x + 30, d.upperLeft.y + 1 + shot.dropRow / 2);
        }
    const eng::core::rect<eng::s32>& r = list->getAbsolutePosition();
    shot.listTop = qv::CPoint(r.upperLeft.x + 40, r.upperLeft.y + 1 + shot.rowHeight / 2);
    return shot;
}

using TVarsGame = ktest::CSnapshotGame<TVarsShot>;
using TPlayer = ktest::CPlayer<TVarsShot>;

// The player's moves on the editor.
struct CEditorMoves {
    TPlayer& p;

    bool Open() { return p.WaitFor("the variable editor", [](const TVarsShot& s) { return s.open; }); }
    void Row(int row)
    {
        const TVarsShot s = p.Now();
        p.Click(s.listTop + qv::CPoint(0, row * s.rowHeight));
        p.WaitFor("the row's selection", [row](const TVarsShot& t) { return t.var == row; });
    }
    void Name(const std::wstring& text)
    {
        p.Type(p.Now().nameBox, text);
        p.WaitFor("the name box", [&](const TVarsShot& t) { return t.name == text; });
    }
    void Value(const std::wstring& text)
    {
        p.Type(p.Now().valueBox, text);
        p.WaitFor("the value box", [&](const TVarsShot& t) { return t.value == text; });
    }
    // Clicks the button; a message is awaited and confirmed with Enter when one is expected,
    // otherwise a few frames pass.
    void Press(qv::CPoint TVarsShot::*button, const std::wstring& message)
    {
        p.Click(p.Now().*button);
        if (message.empty()) {
            p.Settle(20);
            EXPECT_EQ(L"", p.Now().box);
            return;
        }
        if (!p.WaitFor("the message box", [&](const TVarsShot& s) { return s.box == message; })) {
            ADD_FAILURE() << "the box says '" << qv::UnicodeToStr(p.Now().box) << "'";
            return;
        }
        p.Tap(XK_Return);
        p.WaitFor("the box to close", [](const TVarsShot& s) { return s.box.empty(); });
    }
    // Chooses the script of the combo's row from its drop-down.
    void Script(int row)
    {
        p.Click(p.Now().combo);
        if (!p.WaitFor("the drop-down", [](const TVarsShot& t) { return t.dropRow > 0; }))
            return;
        const TVarsShot s = p.Now();
        p.Click(s.dropFirst + qv::CPoint(0, row * s.dropRow));
        p.WaitFor("the script", [row](const TVarsShot& t) { return t.dropRow == 0 && t.script == row; });
    }
    void Close()
    {
        p.Click(p.Now().ok);
        p.WaitFor("the editor to close", [](const TVarsShot& s) { return !s.open && s.openWindow == WND_NONE; });
    }
};

class CGUIEditVarsTest : public ktest::CGameWindowFixture<TVarsGame> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<TVarsGame>::SetUp();
        if (HasFatalFailure())
            return;
        TheGlobals.Reload(L"Data/Scripts/_global.k", false);
        ResetHero();
        m_game->m_Take = Take;
    }

    // A location of 20 x 15 open cells without creatures.
    void PlayInAnEmptyLocation()
    {
        MakeOpenLoc(L"Hollin", 20, 15, false);
        PlayIn(*m_loc, 3, 7);
    }

    void PlayInOdrenholm()
    {
        m_game->m_pWorld = new CWorld;
        m_game->m_pWorld->Load(m_game->m_Config.GetValue(L"world").ConvertToString(), false);
        CTime::Reset(1000);
        bool entered = false;
        m_game->m_pWorld->Enter(L"odrenholm", entered, 20, 7);
        ASSERT_TRUE(entered);
        m_game->ChangeState(GS_PLAYING);
        CGameTestAccess::SetReady(*m_game, true);
    }

    CNpc* Npc(const wchar_t* script)
    {
        for (CMonster* m : m_game->m_pCurLoc->m_Monsters)
            if (m && m->Class() == CLASS_NPC && static_cast<CNpc*>(m)->m_ScriptFile == script)
                return static_cast<CNpc*>(m);
        return nullptr;
    }

    void Play(const std::function<void(CEditorMoves&)>& steps)
    {
        ktest::PlayWith<TVarsShot>(
            *m_game, m_originX, m_originY, [this] { m_game->ShowKestruneWindow(WND_EDITVARS, 0, true, nullptr); },
            [&](TPlayer& p) {
                CEditorMoves moves{p};
                if (moves.Open())
                    steps(moves);
            });
        EXPECT_EQ(WND_NONE, m_game->m_OpenWindowID);
    }

    static CVariable* Global(const wchar_t* name)
    {
        return TheGlobals.GetGlobalVars().GetVariable(name, true);
    }
};

TEST_F(CGUIEditVarsTest, ModifyChangesTheValueAndTheNameButNoNameTaken)
{
    PlayInAnEmptyLocation();
    Play([](CEditorMoves& m) {
        TVarsShot s = m.p.Now();
        EXPECT_EQ(std::vector<std::wstring>{L"_global.k"}, s.scripts);
        EXPECT_EQ(0, s.script);
        EXPECT_EQ((std::vector<std::wstring>{L"CharacterCreated", L"ChosenItemSet", L"SealQuest"}), s.vars);
        EXPECT_EQ(-1, s.var);
        EXPECT_EQ(L"", s.name);

        m.Row(1);
        EXPECT_EQ(L"ChosenItemSet", m.p.Now().name);
        EXPECT_EQ(L"0", m.p.Now().value);

        // Only the value: the name box is unchanged.
        m.Value(L"41");
        m.Press(&TVarsShot::plus, L"");
        EXPECT_EQ(L"42", m.p.Now().value);
        m.Press(&TVarsShot::modify, L"Variable has been modified.");
        EXPECT_EQ((TVar{L"ChosenItemSet", 42, CVariable::VT_64}), m.p.Now().globals[1]);

        // Another letter case alone is a name taken.
        m.Name(L"chosenitemset");
        m.Value(L"5");
        m.Press(&TVarsShot::modify, L"Variable of that name already exists.");
        m.Name(L"SealQuest");
        m.Press(&TVarsShot::modify, L"Variable of that name already exists.");
        m.Name(L" ");
        m.Press(&TVarsShot::modify, L"Please enter variable name.");
        EXPECT_EQ((TVar{L"ChosenItemSet", 42, CVariable::VT_64}), m.p.Now().globals[1]);

        // A rename with the largest value; the row keeps the former name until the list is rebuilt.
        m.Name(L"Picked");
        m.Value(L"18446744073709551615");
        m.Press(&TVarsShot::modify, L"Variable has been modified.");
        s = m.p.Now();
        EXPECT_EQ(L"Picked", s.globals[1].name);
        EXPECT_EQ(~0ULL, s.globals[1].value);
        EXPECT_EQ(L"ChosenItemSet", s.vars[1]);
        m.Row(0);
        m.Row(1);
        EXPECT_EQ(L"Picked", m.p.Now().name);
        EXPECT_EQ(L"-1", m.p.Now().value);
        m.Close();
    });
    ASSERT_NE(nullptr, Global(L"Picked"));
    EXPECT_EQ(nullptr, Global(L"ChosenItemSet"));
}

TEST_F(CGUIEditVarsTest, AddDeleteAndTheValueSteps)
{
    PlayInAnEmptyLocation();
    Play([](CEditorMoves& m) {
        // "+" and "-" read the box as a number (0 without one) and wrap modulo 2^64.
        const struct {
            const wchar_t* text;
            qv::CPoint TVarsShot::*button;
            const wchar_t* shown;
        } steps[] = {
            {L"abc", &TVarsShot::plus, L"1"},
            {L"-1", &TVarsShot::plus, L"0"},
            {L"0", &TVarsShot::minus, L"-1"},
            {L"18446744073709551614", &TVarsShot::plus, L"-1"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(qv::UnicodeToStr(step.text));
            m.Value(step.text);
            m.Press(step.button, L"");
            EXPECT_EQ(step.shown, m.p.Now().value);
        }

        m.Name(L"");
        m.Press(&TVarsShot::add, L"Please enter variable name.");
        m.Name(L"sealquest");
        m.Press(&TVarsShot::add, L"Variable of that name already exists.");
        EXPECT_EQ(3u, m.p.Now().globals.size());

        // A fresh name: no message, the new row selected, the boxes as typed.
        m.Name(L"Beacon");
        m.Value(L"7");
        m.Press(&TVarsShot::add, L"");
        TVarsShot s = m.p.Now();
        EXPECT_EQ((std::vector<std::wstring>{L"Beacon", L"CharacterCreated", L"ChosenItemSet", L"SealQuest"}), s.vars);
        EXPECT_EQ(0, s.var);
        EXPECT_EQ(L"Beacon", s.name);
        ASSERT_EQ(4u, s.globals.size());
        EXPECT_EQ((TVar{L"Beacon", 7, CVariable::VT_64}), s.globals[3]);

        // Delete takes the selected one; the list then has no selection and the boxes are empty.
        m.Row(1);
        m.Press(&TVarsShot::del, L"Variable has been deleted.");
        s = m.p.Now();
        EXPECT_EQ((std::vector<std::wstring>{L"Beacon", L"ChosenItemSet", L"SealQuest"}), s.vars);
        EXPECT_EQ(-1, s.var);
        EXPECT_EQ(L"", s.name);
        EXPECT_EQ(L"", s.value);
        EXPECT_EQ(3u, s.globals.size());
        // Nothing selected: Delete does nothing.
        m.Press(&TVarsShot::del, L"");
        EXPECT_EQ(3u, m.p.Now().globals.size());
        // The last row.
        m.Row(2);
        m.Press(&TVarsShot::del, L"Variable has been deleted.");
        EXPECT_EQ((std::vector<std::wstring>{L"Beacon", L"ChosenItemSet"}), m.p.Now().vars);
        EXPECT_EQ(-1, m.p.Now().var);
        m.Close();
    });
    EXPECT_EQ(nullptr, Global(L"CharacterCreated"));
    EXPECT_EQ(nullptr, Global(L"SealQuest"));
    ASSERT_NE(nullptr, Global(L"Beacon"));
    EXPECT_EQ(7u, Global(L"Beacon")->GetValue());
}

TEST_F(CGUIEditVarsTest, OdrenholmsScriptsAndAutoSync)
{
    ASSERT_NO_FATAL_FAILURE(PlayInOdrenholm());
    // Brisca comes before Fenna in the creature list; Fenna's script file named like Brisca's in
    // capitals gives no row of its own, and a name beginning with a digit sorts first.
    CNpc* brisca = Npc(L"brisca.k");
    CNpc* fenna = Npc(L"fenna.k");
    CNpc* tull = Npc(L"tull.k");
    CNpc* ilvo = Npc(L"ilvo.k");
    ASSERT_TRUE(brisca && fenna && tull && ilvo);
    const auto& list = m_game->m_pCurLoc->m_Monsters;
    ASSERT_LT(std::find(list.begin(), list.end(), brisca), std::find(list.begin(), list.end(), fenna));
    fenna->m_ScriptFile = L"BRISCA.K";
    tull->m_ScriptFile = L"2tull.k";
    // The coin-keeper's deposit lives in a variable no script file declares.
    CVariable* deposit = ilvo->GetScript().GetVariable(L"bank_deposit", true);
    ASSERT_NE(nullptr, deposit);
    deposit->SetValue(250);

    Play([&](CEditorMoves& m) {
        const TVarsShot s = m.p.Now();
        EXPECT_EQ((std::vector<std::wstring>{L"2tull.k", L"_global.k", L"brisca.k", L"ilvo.k", L"maudra.k"}),
                  s.scripts);
        ASSERT_EQ(5u, s.scriptObjects.size());
        EXPECT_EQ(static_cast<const void*>(&tull->GetScript()), s.scriptObjects[0]);
        EXPECT_EQ(static_cast<const void*>(&TheGlobals.GetGlobalVars()), s.scriptObjects[1]);
        EXPECT_EQ(static_cast<const void*>(&brisca->GetScript()), s.scriptObjects[2]);
        EXPECT_EQ(0, s.script);
        EXPECT_TRUE(s.vars.empty()) << "the ferryman's script declares nothing";

        // Another script refills the list; the boxes keep the variable shown before.
        m.Script(1);
        EXPECT_EQ((std::vector<std::wstring>{L"CharacterCreated", L"ChosenItemSet", L"SealQuest"}), m.p.Now().vars);
        m.Row(0);
        m.Script(3);
        EXPECT_EQ((std::vector<std::wstring>{L"bank_deposit", L"bank_deposit_time"}), m.p.Now().vars);
        EXPECT_EQ(-1, m.p.Now().var);
        EXPECT_EQ(L"CharacterCreated", m.p.Now().name);
        EXPECT_EQ(L"1", m.p.Now().value);

        // Unchanged files.
        m.Press(&TVarsShot::sync, L"AutoSync done, 0 variable(s) added, 0 variable(s) deleted.");

        // The global declarations lose two neighbours and gain one on disk.
        ktest::WriteBytes("Data/Scripts/_global.k", "var CharacterCreated = 1\nvar Harvest = 3\n");
        m.Press(&TVarsShot::sync, L"AutoSync done, 1 variable(s) added, 2 variable(s) deleted.");
        EXPECT_EQ((std::vector<TVar>{{L"CharacterCreated", 1, CVariable::VT_64}, {L"Harvest", 3, CVariable::VT_64}}),
                  m.p.Now().globals);
        m.Press(&TVarsShot::sync, L"AutoSync done, 0 variable(s) added, 0 variable(s) deleted.");
        m.Close();
    });
    EXPECT_EQ(250u, deposit->GetValue());
    EXPECT_EQ(deposit, ilvo->GetScript().GetVariable(L"bank_deposit", true));
}

} // namespace
