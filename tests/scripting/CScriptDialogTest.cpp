// Running a conversation: the actions handed to the window, the answers read back, the
// built-in targets, the default action moved by SetDefaultAction, item lines and their
// lookup by alias, and the errors of a run.

#include "scripting/CScript.h"

#include "creatures/CNpc.h"

#include "scripting/CGlobals.h"
#include "scripting/IScriptHost.h"
#include "common/ScriptingTestUtil.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// A game context that is a script host, with a window that records what it was shown and
// answers from a queue when the nested loop runs.
class CDialogHostContext : public ktest::CScriptingContext, public IScriptHost, public IConversationWindow {
public:
    IConversationWindow* GetCurrentDialog() override { return m_bWindowOpen ? this : nullptr; }
    CMonster* GetTalker() override { return nullptr; }
    unsigned short GetItemByName(const std::wstring& name, const std::wstring&) const override
    {
        return name == L"Seal" ? 7 : name == L"Ring" ? 9 : 0;
    }
    bool IsItemNameValid(const std::wstring& name, const std::wstring&) const override
    {
        return name == L"Seal" || name == L"Ring";
    }
    void DialogOrder(int order) override { m_Calls.push_back(L"order " + std::to_wstring(order)); }
    void DialogBank(int action) override { m_Calls.push_back(L"bank " + std::to_wstring(action)); }

    void NextAction(const TAction& action) override
    {
        std::wstring shown = action.m_sText + L" /";
        for (const TActionOption& o : action.m_Options)
            shown += L" " + o.m_sText;
        m_Shown.push_back(shown);
    }
    int GetLastButton() const override { return m_LastButton; }

    // The nested loop: the next queued answer is clicked (or, with none left, the window is
    // left without an answer).
    static void Loop()
    {
        CDialogHostContext* self = Current;
        if (self->m_OnLoop)
            self->m_OnLoop();
        if (self->m_Answers.empty()) {
            self->m_LastButton = -1;
            return;
        }
        self->m_LastButton = self->m_Answers.front();
        self->m_Answers.pop_front();
    }

    static CDialogHostContext* Current;
    bool m_bWindowOpen = true;
    int m_LastButton = -1;
    std::deque<int> m_Answers;
    std::vector<std::wstring> m_Shown;
    std::vector<std::wstring> m_Calls;
    std::function<void()> m_OnLoop;
};

CDialogHostContext* CDialogHostContext::Current = nullptr;

class CScriptDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogHostContext::Current = &m_Host;
        CScript::InitParser(&CDialogHostContext::Loop, nullptr);
    }
    void TearDown() override
    {
        CScript::InitParser(nullptr, nullptr);
        TheGlobals.Reset();
    }

    std::unique_ptr<CScript> Parsed(const std::wstring& text)
    {
        auto s = ktest::MakeGameScript(text);
        const ktest::TOutcome o = ktest::ParseOnly(*s);
        EXPECT_EQ(o.code, 0) << o.detail;
        return s;
    }

    // Runs the conversation with the answers; the error code, 0 for none.
    int Talk(CScript& s, std::initializer_list<int> answers, std::wstring* detail = nullptr)
    {
        m_Host.m_Answers.assign(answers);
        try {
            ktest::CaptureOut out;
            s.ExecuteScript(STYPE_DIALOG);
        } catch (const CScriptException& e) {
            if (detail)
                *detail = e.GetMessage();
            return e.GetCode();
        }
        return 0;
    }

    CDialogHostContext m_Host;
};

const wchar_t* const kReeve = L"action other {\n"
                              L"  text = \"Inny.|Other.\"\n"
                              L"}\n"
                              L"default\n"
                              L"action hello {\n"
                              L"  text = \"Witaj.|Welcome.\"\n"
                              L"  option \"Zadanie?|A task?\" task\n"
                              L"  option \"Bywaj.|Farewell.\" end\n"
                              L"}\n"
                              L"action task {\n"
                              L"  option \"Dobrze.|Fine.\" Hello\n"
                              L"  option \"Zmiana.|Change.\" change\n"
                              L"}\n"
                              L"action change {\n"
                              L"  SetDefaultAction other\n"
                              L"  text = null\n"
                              L"}\n";

TEST_F(CScriptDialogTest, AnswersLeadThroughTheActions)
{
    auto s = Parsed(kReeve);
    // hello -> task (which keeps hello's text) -> hello again -> end.
    EXPECT_EQ(Talk(*s, {0, 0, 1}), 0);
    const std::vector<std::wstring> walk = {
        L"Witaj.|Welcome. / Zadanie?|A task? Bywaj.|Farewell.",
        L"Witaj.|Welcome. / Dobrze.|Fine. Zmiana.|Change.",
        L"Witaj.|Welcome. / Zadanie?|A task? Bywaj.|Farewell.",
    };
    EXPECT_EQ(m_Host.m_Shown, walk);
    EXPECT_TRUE(m_Host.m_Calls.empty());

    // An action without options is shown once and ends the conversation; SetDefaultAction
    // inside it does not change the running conversation, only the next one.
    m_Host.m_Shown.clear();
    EXPECT_EQ(Talk(*s, {0, 1}), 0);
    ASSERT_EQ(m_Host.m_Shown.size(), 3u);
    EXPECT_EQ(m_Host.m_Shown[2], L" /");
    m_Host.m_Shown.clear();
    EXPECT_EQ(Talk(*s, {5}), 0);
    EXPECT_EQ(m_Host.m_Shown, std::vector<std::wstring>{L"Inny.|Other. /"});

    // No answer (-1) ends the conversation at once; the next starts again at the default.
    auto t = Parsed(kReeve);
    m_Host.m_Shown.clear();
    EXPECT_EQ(Talk(*t, {}), 0);
    EXPECT_EQ(m_Host.m_Shown.size(), 1u);
    EXPECT_EQ(Talk(*t, {1}), 0);
    EXPECT_EQ(m_Host.m_Shown.size(), 2u);
    for (const TCommand& c : t->GetResults().m_Commands)
        EXPECT_NE(c.m_Type, CMD_ACTION_CHOSEN);
}

TEST_F(CScriptDialogTest, BuiltInTargetsEndTheConversation)
{
    struct {
        const wchar_t* target;
        std::vector<std::pair<int, int>> windows;
        std::vector<std::wstring> calls;
    } rows[] = {
        {L"END", {}, {}},
        {L"trade", {{1033, 0}}, {}},
        {L"Repair", {{1025, 3}}, {}},
        {L"companion_attack", {}, {L"order 21"}},
        {L"companion_wait", {}, {L"order 22"}},
        {L"companion_follow", {}, {L"order 24"}},
        {L"bank", {}, {L"bank 0"}},
        {L"bank_deposit", {}, {L"bank 1"}},
        {L"bank_withdraw", {}, {L"bank 2"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.target);
        auto s = Parsed(std::wstring(L"default\naction a {\ntext = \"a|a\"\noption \"x|x\" ") + r.target +
                        L"\n}\nprintln \"after\"\n");
        m_Host.m_Windows.clear();
        m_Host.m_Calls.clear();
        m_Host.m_Shown.clear();
        EXPECT_EQ(Talk(*s, {0, 0}), 0);
        EXPECT_EQ(m_Host.m_Shown.size(), 1u);
        EXPECT_EQ(m_Host.m_Windows, r.windows);
        EXPECT_EQ(m_Host.m_Calls, r.calls);
    }
}

TEST_F(CScriptDialogTest, ConversationErrors)
{
    struct {
        const wchar_t* text;
        int code;
        const wchar_t* detail;
    } rows[] = {
        {L"action a {\n}\n", SE_DIALOG_NO_DEFAULT, L""},
        {L"var a = 1\n", SE_DIALOG_NO_DEFAULT, L""},
        {L"default\naction a {\nlbl:\n}\n", SE_ACTION_STATEMENT, L"- label"},
        {L"default\naction a {\ngoto x\n}\nx:\n", SE_ACTION_STATEMENT, L"- 'goto'"},
        {L"default\naction a {\nreturn 1\n}\n", SE_ACTION_STATEMENT, L"- 'return'"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        auto s = Parsed(r.text);
        std::wstring detail;
        EXPECT_EQ(Talk(*s, {}, &detail), r.code);
        EXPECT_NE(detail.find(r.detail), std::wstring::npos) << detail;
    }
    // A default moved to an action that does not exist leaves none.
    auto s = Parsed(L"default\naction a {\nSetDefaultAction nowhere\n}\n");
    EXPECT_EQ(Talk(*s, {}), 0);
    EXPECT_EQ(Talk(*s, {}), SE_DIALOG_NO_DEFAULT);
    // Without an open window nobody can answer: the first action ends the conversation.
    m_Host.m_bWindowOpen = false;
    auto t = Parsed(kReeve);
    m_Host.m_Shown.clear();
    EXPECT_EQ(Talk(*t, {0}), 0);
    EXPECT_TRUE(m_Host.m_Shown.empty());
}

TEST_F(CScriptDialogTest, UserFunctionsInsideAnActionUseLabelsAndReturn)
{
    // The function's label and return work; the action goes on in action mode, so its closing
    // brace still shows it and waits for the answer.
    auto s = Parsed(L"var n = 0\nfunction Count() {\nincr n\nif (n > 1) {\nreturn 2\n}\nmark:\nreturn 1\n}\n"
                    L"default\naction a {\nCount()\ntext = \"a|a\"\noption \"b|b\" b\n}\n"
                    L"action b {\nCount()\ntext = \"b|b\"\n}\n");
    std::wstring detail;
    EXPECT_EQ(Talk(*s, {0}, &detail), 0) << detail;
    EXPECT_EQ(m_Host.m_Shown, (std::vector<std::wstring>{L"a|a / b|b", L"b|b /"}));
    EXPECT_EQ(s->GetVariable(L"n", false)->GetValue(), 2u);
    EXPECT_FALSE(s->IsInAction());
}

TEST_F(CScriptDialogTest, ACopiedNpcKeepsItsDialogScript)
{
    CNpc npc;
    npc.SetScript(Parsed(kReeve));
    CNpc copy;
    copy = npc;
    auto* script = dynamic_cast<CScript*>(&copy.GetScript());
    ASSERT_NE(script, nullptr);
    EXPECT_NE(script, &npc.GetScript());
    EXPECT_TRUE(script->IsDialogScript());
    EXPECT_EQ(Talk(*script, {1}), 0);
    EXPECT_EQ(m_Host.m_Shown.size(), 1u);
}

TEST_F(CScriptDialogTest, WindowClosedDuringTheLoopEndsTheConversation)
{
    auto s = Parsed(kReeve);
    m_Host.m_OnLoop = [this] { m_Host.m_bWindowOpen = false; };
    EXPECT_EQ(Talk(*s, {0, 0}), 0);
    EXPECT_EQ(m_Host.m_Shown.size(), 1u);
}

TEST_F(CScriptDialogTest, ItemLinesAndAliases)
{
    // The dialog check knows the item names through the game.
    auto bad = ktest::MakeGameScript(L"var a = 1\nitem \"seal\" \"Feather\" 1 0 0\n");
    const ktest::TOutcome o = ktest::ParseOnly(*bad);
    EXPECT_EQ(o.code, SE_ITEM_UNKNOWN);
    EXPECT_EQ(o.line, 2u);
    EXPECT_NE(o.detail.find(L"'Feather'"), std::wstring::npos) << o.detail;

    CScript& globals = TheGlobals.GetGlobalVars();
    globals.GetExtraData().m_QuestItems.push_back(TQuestItem(3));
    globals.GetExtraData().m_QuestItems.back().m_Alias = L"seal";
    globals.GetExtraData().m_QuestItems.push_back(TQuestItem(4));
    globals.GetExtraData().m_QuestItems.back().m_Alias = L"crown";

    auto s = Parsed(L"item \"Seal\" \"Seal\" -1 2 99\ndefault\naction a {\nitem \"ring\" \"Ring\" 1 0 0\n}\n");
    TQuestItem found;
    // Before the first conversation only the global declarations know the alias.
    s->GetItemByAlias(L"SEAL", found);
    EXPECT_EQ(found.m_Type, 3);
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(Talk(*s, {}), 0);
    // The same item lines ran three times and are kept once each.
    ASSERT_EQ(s->GetExtraData().m_QuestItems.size(), 2u);
    s->GetItemByAlias(L"seal", found);
    EXPECT_EQ(found.m_Type, 7);
    EXPECT_EQ(found.m_Count, -1);
    EXPECT_EQ(found.m_Condition, 2);
    EXPECT_EQ(found.m_ItemName, L"Seal");
    s->GetItemByAlias(L"Ring", found);
    EXPECT_EQ(found.m_Type, 9);
    s->GetItemByAlias(L"crown", found);
    EXPECT_EQ(found.m_Type, 4);
    EXPECT_EQ(s->ItemAliasToName(L"RING"), L"Ring");
    EXPECT_EQ(s->ItemAliasToName(L"crown"), L"");
    try {
        s->GetItemByAlias(L"sword", found);
        ADD_FAILURE() << "no error";
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_ALIAS_UNKNOWN);
        EXPECT_NE(e.GetMessage().find(L"sword"), std::wstring::npos);
    }
}

} // namespace
