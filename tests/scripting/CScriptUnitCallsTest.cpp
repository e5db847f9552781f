// The game's script runs the commands its ExecuteUnit hands on unchanged in place, without
// the virtual call; everything else, and every command of a class that overrides ExecuteUnit
// further, still goes through the virtual call. Here: a class deriving from CScript sees every
// command, in the order the interpreter runs them, in whole-script runs, in user calls and in
// entry functions; overrides of the block and condition calls see every call; and a CScript
// gives what the interpreter gives on programs of every kind of command.

#include "scripting/CScript.h"

#include "common/ScriptingTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// Programs of every kind of command the interpreter runs itself: loops with break and
// continue, if / else if / else chains, user calls with arguments, results and recursion,
// super-less nested calls, goto, the tape, exit inside a call.
const wchar_t* const kPrograms[] = {
    L"var x = 0\nfor i = 1 to 12 {\nif (i > 3 && x < 100 || i == 2) {\nincr x\n} else {\ndecr x\n}\n}\nprint x",
    L"var x = 0\nvar y = 0\nfor i = 1 to 6 {\nfor j = 1 to 4 {\nif (j == 3) {\ncontinue\n}\nif (i == 5) {\nbreak\n}\n"
    L"incr x\n}\nincr y\n}\nprint x\nprint \",\"\nprint y",
    L"var n = 0\nvar r = 0\nfunction F(a, b) {\nincr n\nif (n > 2 && a > b) {\nreturn 7\n}\n}\nfor i = 1 to 5 {\n"
    L"r = F(4, 1)\nprint r\n}\nprint n",
    L"var d = 0\nfunction Down() {\nincr d\nif (d < 6) {\nDown()\n}\n}\nDown()\nprint d",
    L"var x = 3\nif (x == 1) {\nprint \"one\"\n} else if (x == 3) {\nprint \"three\"\n} else {\nprint \"other\"\n}",
    L"var x = 0\nfunction G() {\nincr x\ngoto out\nincr x\n}\nG()\nincr x\nout:\nprint x",
    L"i+\ni+\ni+\nicmp\nishr\ni+\nishl\ni-\niloop\nishr\niout",
    L"var x = 0\nfunction H() {\nincr x\nexit\n}\nfor i = 1 to 3 {\nH()\n}\nprint x",
};

// What a run printed and the commands it ran, by index, in order.
struct TTrace {
    std::wstring m_Out;
    std::vector<int> m_Units;
    int m_Code = 0;
};

// The interpreter itself, noting each command its ExecuteUnit gets.
class CBaseNoting : public CScriptBase {
public:
    CBaseNoting() : CScriptBase(L"") {}
    bool ExecuteUnit() override
    {
        m_Units.push_back(GetCommandIndex());
        return CScriptBase::ExecuteUnit();
    }
    std::vector<int> m_Units;
};

// The game's script with ExecuteUnit overridden once more, noting the same.
class CScriptNoting : public CScript {
public:
    CScriptNoting() : CScript(L"") {}
    bool ExecuteUnit() override
    {
        m_Units.push_back(GetCommandIndex());
        return CScript::ExecuteUnit();
    }
    std::vector<int> m_Units;
};

// The game's script as it is: it runs CScript's own ExecuteUnit; it notes nothing.
class CPlainScript : public CScript {
public:
    CPlainScript() : CScript(L"") {}
    std::vector<int> m_Units;
};

template <typename T> void Prepare(T& s, const std::wstring& text)
{
    ktest::LoadErrorTexts();
    s.SetBuffer(text);
    s.SetFileName(L"units.k");
    s.SetLoaded(true);
}

// Parses and runs the whole script as the game runs it: the interpreter's run loop after
// InitExecution, which is what ExecuteScript(STYPE_NORMAL) does for the game's script.
template <typename T> TTrace RunWhole(const std::wstring& text)
{
    T s;
    Prepare(s, text);
    TTrace t;
    ktest::CaptureOut out;
    try {
        s.Parse();
        const size_t mark = out.Text().size();
        if constexpr (std::is_base_of_v<CScript, T>) {
            s.SetBatch(true);
            s.ExecuteScript(STYPE_NORMAL);
        } else {
            s.InitExecution();
            s.Execute();
        }
        t.m_Out = out.Text().substr(mark);
    } catch (const CScriptException& e) {
        t.m_Code = e.GetCode();
    }
    t.m_Units = s.m_Units;
    return t;
}

TEST(CScriptUnitCallsTest, AClassDerivingFromTheGameScriptSeesEveryCommandInOrder)
{
    ktest::CScriptingContext game;
    for (const wchar_t* program : kPrograms) {
        SCOPED_TRACE(testing::Message() << program);
        const TTrace base = RunWhole<CBaseNoting>(program);
        const TTrace derived = RunWhole<CScriptNoting>(program);
        ASSERT_EQ(base.m_Code, 0);
        EXPECT_EQ(derived.m_Code, 0);
        EXPECT_FALSE(base.m_Units.empty());
        EXPECT_EQ(derived.m_Units, base.m_Units);
        EXPECT_EQ(derived.m_Out, base.m_Out);
        // The game's script without a further override prints the same.
        EXPECT_EQ(RunWhole<CPlainScript>(program).m_Out, base.m_Out);
    }
}

TEST(CScriptUnitCallsTest, EntryFunctionsOfADerivedClassSeeEveryCommand)
{
    // The game calls entry functions without a whole-script run before: the body's
    // commands, the loop's and the nested call's included, still reach the override.
    ktest::CScriptingContext game;
    const std::wstring text = L"var x = 0\nfunction Inner() {\nincr x\n}\nfunction OnEnter() {\nfor i = 1 to 3 {\n"
                              L"if (i > 1) {\nInner()\n}\n}\nprint x\n}";
    CBaseNoting base;
    CScriptNoting derived;
    Prepare(base, text);
    Prepare(derived, text);
    ktest::CaptureOut out;
    base.Parse();
    derived.Parse();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        base.m_Units.clear();
        derived.m_Units.clear();
        base.ExecuteUserFunction(L"OnEnter", false, L"", true, false);
        derived.ExecuteUserFunction(L"OnEnter", false, L"", true, false);
        EXPECT_FALSE(base.m_Units.empty());
        EXPECT_EQ(derived.m_Units, base.m_Units);
    }
    EXPECT_EQ(out.Text().substr(out.Text().size() - 4), L"2244");
}

// Classes deriving from the game's script that override one of the block and condition calls
// and note each call they get: "E" EnterBlock, "L" LeaveBlock, "C" ExecuteLogExpr.
class CEnterNoting : public CScript {
public:
    CEnterNoting() : CScript(L"") {}
    void EnterBlock() override
    {
        m_Calls += L'E';
        CScript::EnterBlock();
    }
    std::wstring m_Calls;
};

class CLeaveNoting : public CScript {
public:
    CLeaveNoting() : CScript(L"") {}
    void LeaveBlock() override
    {
        m_Calls += L'L';
        CScript::LeaveBlock();
    }
    std::wstring m_Calls;
};

class CConditionNoting : public CScript {
public:
    CConditionNoting() : CScript(L"") {}
    unsigned long long ExecuteLogExpr(std::vector<TNode>& nodes) override
    {
        m_Calls += L'C';
        return CScript::ExecuteLogExpr(nodes);
    }
    std::wstring m_Calls;
};

template <typename T> std::wstring NotedCalls(const wchar_t* program, std::wstring& out)
{
    T s;
    Prepare(s, program);
    ktest::CaptureOut capture;
    s.Parse();
    const size_t mark = capture.Text().size();
    s.ExecuteScript(STYPE_NORMAL);
    out = capture.Text().substr(mark);
    return s.m_Calls;
}

TEST(CScriptUnitCallsTest, BlockAndConditionOverridesOfTheGameScriptSeeEveryCall)
{
    // The loop's if has a compiled condition and its block a brace the interpreter runs in
    // place, and so do the else and its brace; a class overriding the calls still gets each
    // one, in order.
    ktest::CScriptingContext game;
    struct TRow {
        const wchar_t* program;
        const wchar_t* skipped; // the calls of a round whose block does not run
    };
    const TRow rows[] = {
        {L"var x = 0\nfor i = 1 to 10 {\nif (i > 3 && x < 100) {\nincr x\n}\n}\nprint x", L"C"},
        {L"var x = 0\nfor i = 1 to 10 {\nif (i > 3 && x < 100) {\nincr x\n} else {\ndecr x\n}\n}\nprint x", L"CEL"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.program);
        std::wstring all = L"E";
        for (int i = 1; i <= 10; ++i)
            all += i > 3 ? L"CEL" : row.skipped;
        all += L"L";
        const auto only = [&](wchar_t kind) {
            std::wstring s;
            for (wchar_t c : all)
                if (c == kind)
                    s += c;
            return s;
        };
        std::wstring out;
        EXPECT_EQ(NotedCalls<CEnterNoting>(row.program, out), only(L'E'));
        EXPECT_EQ(out, L"7");
        EXPECT_EQ(NotedCalls<CLeaveNoting>(row.program, out), only(L'L'));
        EXPECT_EQ(out, L"7");
        EXPECT_EQ(NotedCalls<CConditionNoting>(row.program, out), only(L'C'));
        EXPECT_EQ(out, L"7");
    }
}

TEST(CScriptUnitCallsTest, DialogStatementsStillReachTheGameScript)
{
    // A whole-script run outside a conversation: the text and option statements of an action
    // still go to the game's script (they are no statements of the interpreter), the item
    // line too, and the action's closing brace runs as a brace between plain statements.
    ktest::CScriptingHostContext game;
    auto s = ktest::MakeGameScript(L"var x = 0\nitem \"key\" \"Iron key\" 1, 0, 0\nfor i = 1 to 3 {\nincr x\n}\n"
                                   L"default action Greet {\ntext = \"a|b\"\noption \"c|d\" end\nincr x\n}\nprint x");
    ktest::CaptureOut out;
    s->Parse();
    const size_t mark = out.Text().size();
    s->ExecuteScript(STYPE_NORMAL);
    EXPECT_EQ(out.Text().substr(mark), L"4");
    EXPECT_EQ(s->GetCurAction().m_sText, L"a|b");
    ASSERT_EQ(s->GetCurAction().m_Options.size(), 1u);
    EXPECT_EQ(s->GetCurAction().m_Options[0].m_sTarget, L"end");
    EXPECT_EQ(s->GetExtraData().m_QuestItems.size(), 1u);
    EXPECT_FALSE(s->IsInAction());
    // A copy (as the brain list makes) runs the same way.
    CScript copy(*s);
    copy.GetCurAction().m_Options.clear();
    copy.ExecuteScript(STYPE_NORMAL);
    // Script variables keep their values from one run to the next, in the copy too.
    EXPECT_EQ(out.Text().substr(mark), L"48");
    EXPECT_EQ(copy.GetCurAction().m_Options.size(), 1u);
}

} // namespace
