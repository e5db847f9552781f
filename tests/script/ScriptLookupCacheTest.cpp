// The lookups a command keeps between its runs (the variable it names, the function
// it calls) must give what a fresh search gives: the first match, locals before
// script variables, after every change to the lists, between runs and in the middle
// of a running call.

#include "script/CScriptBase.h"

#include "QVLib/qvstring.h"

#include "common/ScratchDir.h"
#include "common/ScriptTestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs the entry function (as the game does, without a new InitExecution, which would
// drop every kept lookup) and returns what it printed; a script error fails the test.
std::wstring Call(CScriptBase& s, const std::wstring& name)
{
    ktest::CaptureOut out;
    try {
        s.ExecuteUserFunction(name, false, L"", true, true);
    } catch (const CScriptException& e) {
        ADD_FAILURE() << "script error " << e.GetCode();
    }
    return out.Text();
}

std::unique_ptr<CScriptBase> Parsed(const std::wstring& text)
{
    auto s = ktest::MakeScript(text);
    const ktest::TOutcome o = ktest::ParseAndRun(*s, false);
    EXPECT_EQ(o.code, 0) << o.detail;
    return s;
}

// A change to the lists of a script between two runs of F, and what F prints after it.
struct TChange {
    const char* what;
    void (*change)(CScriptBase&);
    const wchar_t* out;
};

void InsertNamelessFirst(CScriptBase& s)
{
    s.GetResults().m_Variables.insert(s.GetResults().m_Variables.begin(), CVariable());
}

// A "B" of 40 before the script's own "b".
void InsertSameNameFirst(CScriptBase& s)
{
    s.GetResults().m_Variables.insert(s.GetResults().m_Variables.begin(), CVariable(L"B", 40, CVariable::VT_64));
}

void RestoreWithoutFirstTwo(CScriptBase& s)
{
    std::vector<CVariable> vars;
    s.BackupVariables(vars);
    vars.erase(vars.begin(), vars.begin() + 2);
    s.RestoreVariables(vars);
}

// Makes each change in turn and runs F after it.
void RunAfterEach(CScriptBase& s, const std::vector<TChange>& rows)
{
    for (const TChange& r : rows) {
        SCOPED_TRACE(r.what);
        r.change(s);
        EXPECT_EQ(Call(s, L"F"), r.out);
    }
}

// Leaves only the variable "a": the command of F on line 4 that reads "b" must report it unknown
// instead of using a stale slot.
void RemoveBAndExpectUnknown(CScriptBase& s)
{
    s.RestoreVariables({CVariable(L"a", 1, CVariable::VT_64)});
    ktest::CaptureOut out;
    try {
        s.ExecuteUserFunction(L"F", false, L"", true, true);
        ADD_FAILURE() << "no error";
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_VARIABLE_UNKNOWN);
        EXPECT_EQ(e.GetScriptLine(), 4u);
    }
}

TEST(ScriptLookupCacheTest, LocalsShadowScriptVariablesWhenTheyAppear)
{
    // The same incr and print run first on the script variable, then on a named
    // argument of the same name, then on the script variable again.
    auto s = Parsed(L"var x = 0\nfunction F() {\nincr x\nprint x\n}");
    s->InitExecution();
    EXPECT_EQ(Call(*s, L"F"), L"1");
    s->PushUserArg(L"X", 5);
    EXPECT_EQ(Call(*s, L"F"), L"6");
    EXPECT_EQ(Call(*s, L"F"), L"2");
    EXPECT_EQ(s->GetVariable(L"x", false)->GetValue(), 2u);

    // A loop counter appears between two runs of the same command in one run.
    const ktest::TOutcome o = ktest::Run(L"var i = 100\nfunction G() {\nincr i\nprint i\nprint \",\"\n}\nG()\n"
                                         L"for i = 1 to 2 {\nG()\n}\nG()\nprint i");
    EXPECT_EQ(o.code, 0) << o.detail;
    EXPECT_EQ(o.out, L"101,2,102,102");
}

TEST(ScriptLookupCacheTest, CallsParametersAndLoopsGiveWhatTheNamesGiveNow)
{
    // The same commands and conditions run with the locals of each call bound and dropped
    // again; each must read what a fresh search gives at that moment.
    struct TCase {
        const char* what;
        const wchar_t* text;
        const wchar_t* out;
    };
    const TCase cases[] = {
        // Show reads the parameter while Pay runs, the script variable otherwise.
        {"a parameter named like a script variable",
         L"var Gold = 5\nvar r = 0\nfunction Show() {\nincr Gold\nif (Gold > 6) {\nprint \"+\"\n}\nprint Gold\n}\n"
         L"function Pay(Gold) {\nShow()\nreturn 1\n}\nfor t = 1 to 3 {\nr = Pay(10)\nShow()\nprint \",\"\n}",
         L"+116,+11+7,+11+8,"},
        // The caller's counter comes first, in Step's incr and in Inner's print; each loop's
        // brace counts its own counter.
        {"a parameter and a loop named like the caller's loop counter",
         L"var r = 0\nfunction Step(t) {\nincr t\nprint t\nreturn 2\n}\nfunction Inner() {\nfor t = 1 to 2 {\n"
         L"print t\n}\n}\nfor t = 1 to 3 {\nr = Step(7)\nInner()\nprint \",\"\n}\nprint r",
         L"222,444,2"},
        // Grow's calls make the list of locals grow past its storage while F's incr, its
        // condition and its loop's brace keep what they found in it.
        {"a call that makes the locals grow",
         L"var n = 0\nfunction Grow(a, b, c, d) {\nincr n\nif (n < 10) {\nGrow(1, 2, 3, 4)\n}\n}\n"
         L"function F(x) {\nincr x\nfor i = 1 to 2 {\nif (x > 2) {\nprint \"!\"\n}\nprint x\nGrow(1, 2, 3, 4)\n"
         L"incr x\n}\nprint \",\"\n}\nF(1)\nn = 0\nF(5)",
         L"2!3,!6!7,"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ktest::TOutcome o = ktest::Run(c.text);
        EXPECT_EQ(o.code, 0) << o.detail;
        EXPECT_EQ(o.out, c.out);
    }
}

TEST(ScriptLookupCacheTest, TwoLocalsOfOneNameGiveTheFirst)
{
    // Named arguments become locals last queued first: the 2 comes first. The print
    // sees that first local; the loop's brace counts its own, newest counter.
    auto s = Parsed(L"var n = 0\nfunction F() {\nprint n\nfor n = 1 to 3 {\nprint n\n}\nprint n\n}");
    s->InitExecution();
    s->PushUserArg(L"n", 1);
    s->PushUserArg(L"n", 2);
    EXPECT_EQ(Call(*s, L"F"), L"22222");
    EXPECT_EQ(s->GetVariable(L"n", false)->GetValue(), 0u);
}

TEST(ScriptLookupCacheTest, ChangedVariableListsBetweenRuns)
{
    auto s = Parsed(L"var a = 1\nvar b = 5\nfunction F() {\nincr b\nprint b\nprint \",\"\n}");
    s->InitExecution();
    EXPECT_EQ(Call(*s, L"F"), L"6,");
    RunAfterEach(*s, {
        {"a variable inserted before through the parse results", InsertNamelessFirst, L"7,"},
        {"a variable of the same name inserted first", InsertSameNameFirst, L"41,"},
        {"the list restored without the first entries", RestoreWithoutFirstTwo, L"8,"},
        {"a variable appended", [](CScriptBase& t) { t.AddGlobalVariable(L"c", 3); }, L"9,"},
    });
    // The variable removed: the command reports it unknown.
    RemoveBAndExpectUnknown(*s);
}

TEST(ScriptLookupCacheTest, ConditionsReadWhatTheirNamesGiveNow)
{
    // A condition keeps its variables between runs; every change to the lists, a
    // named argument that hides a script variable and a variable bound to a value
    // outside the script must still be seen.
    auto s = Parsed(L"var a = 1\nvar b = 5\nfunction F() {\nif (b > 6 && b < 41) {\nprint \"in\"\n} else {\n"
                    L"print \"out\"\n}\nprint \",\"\n}");
    s->InitExecution();
    EXPECT_EQ(Call(*s, L"F"), L"out,");
    static unsigned long long outside = 50;
    RunAfterEach(*s, {
        {"a variable inserted before", InsertNamelessFirst, L"out,"},
        {"a variable of the same name inserted first", InsertSameNameFirst, L"in,"},
        {"a named argument of the same name", [](CScriptBase& t) { t.PushUserArg(L"b", 3); }, L"out,"},
        {"the argument gone again", [](CScriptBase&) {}, L"in,"},
        {"the list restored without the first entries", RestoreWithoutFirstTwo, L"out,"},
        {"a bound variable of the same name first",
         [](CScriptBase& t) {
             t.GetResults().m_Variables.insert(t.GetResults().m_Variables.begin(),
                                               CVariable(L"b", &outside, CVariable::VT_64));
         },
         L"out,"},
        {"the bound value changed outside", [](CScriptBase&) { outside = 10; }, L"in,"},
    });
    // The variable removed: the condition reports it unknown.
    RemoveBAndExpectUnknown(*s);
}

TEST(ScriptLookupCacheTest, CompiledConditionsGiveWhatTheGeneralEvaluationGives)
{
    // Each condition runs in a script whose variables are its own (compiled, asking
    // only what decides the value) and in one whose variables are bound to values
    // outside it (evaluated node by node), for every pair of values.
    const wchar_t* conditions[] = {
        L"a > 5 && b < 3 || a == 3", L"!(a < b) && !b",     L"a || b && !a",          L"a <= b",
        L"a >= b",                   L"a != b",             L"!(a == 1 || b == 2)",   L"a && b",
        L"!a",                       L"a ^^ b",             L"!(a < 5) && !(b <= 2)",  L"a < b == 1",
        L"b",                        L"a b",                L"!(!(a > 2) || !(b <= 6)) && 1",
    };
    const unsigned long long values[] = {0, 1, 2, 3, 5, 6, 1ULL << 63, ~0ULL};
    for (const wchar_t* condition : conditions) {
        SCOPED_TRACE(qv::UnicodeToStr(condition));
        const std::wstring text = L"var a = 0\nvar b = 0\nfunction F() {\nif (" + std::wstring(condition) +
                                  L") {\nprint \"1\"\n} else {\nprint \"0\"\n}\n}\n";
        auto own = Parsed(text);
        auto bound = Parsed(text);
        ASSERT_EQ(own->GetResults().m_Expressions.size(), 1u);
        unsigned long long outside[2] = {0, 0};
        bound->GetResults().m_Variables[0].SetAddress(&outside[0]);
        bound->GetResults().m_Variables[1].SetAddress(&outside[1]);
        own->InitExecution();
        bound->InitExecution();
        std::wstring ours;
        std::wstring general;
        for (unsigned long long a : values) {
            for (unsigned long long b : values) {
                own->GetVariable(L"a", false)->SetValue(a);
                own->GetVariable(L"b", false)->SetValue(b);
                outside[0] = a;
                outside[1] = b;
                ours += Call(*own, L"F");
                general += Call(*bound, L"F");
                // The value itself, as the evaluator gives it (a lone operand's own value).
                EXPECT_EQ(own->ExecuteLogExpr(own->GetResults().m_Expressions[0]),
                          bound->ExecuteLogExpr(bound->GetResults().m_Expressions[0]));
            }
        }
        EXPECT_EQ(ours, general);
    }
}

// Scripts that override some of the block and condition calls and note each call they
// get, in order: "E" EnterBlock, "L" LeaveBlock, "C" ExecuteLogExpr. m_Invert turns the
// condition's value round.
struct TCallNotes {
    std::wstring m_Calls;
    int m_Units = 0;
    bool m_Invert = false;
};

class CEnterNoting : public CScriptBase, public TCallNotes {
public:
    CEnterNoting() : CScriptBase(L"") {}
    void EnterBlock() override
    {
        m_Calls += L'E';
        CScriptBase::EnterBlock();
    }
};

class CLeaveNoting : public CScriptBase, public TCallNotes {
public:
    CLeaveNoting() : CScriptBase(L"") {}
    void LeaveBlock() override
    {
        m_Calls += L'L';
        CScriptBase::LeaveBlock();
    }
};

class CConditionNoting : public CScriptBase, public TCallNotes {
public:
    CConditionNoting() : CScriptBase(L"") {}
    unsigned long long ExecuteLogExpr(std::vector<TNode>& nodes) override
    {
        m_Calls += L'C';
        const unsigned long long v = CScriptBase::ExecuteLogExpr(nodes);
        return m_Invert ? !v : v;
    }
};

// All three, and every command it runs counted.
class CAllNoting : public CConditionNoting {
public:
    void EnterBlock() override
    {
        m_Calls += L'E';
        CScriptBase::EnterBlock();
    }
    void LeaveBlock() override
    {
        m_Calls += L'L';
        CScriptBase::LeaveBlock();
    }
    bool ExecuteUnit() override
    {
        ++m_Units;
        return CScriptBase::ExecuteUnit();
    }
};

// Runs the loop below on a script of class T and gives its output and notes.
template <typename T> TCallNotes RunNoting(bool invert, std::wstring& out)
{
    T s;
    s.m_Invert = invert;
    s.SetBuffer(L"var x = 0\nfor i = 1 to 10 {\nif (i > 3 && x < 100) {\nincr x\n}\n}\nprint x");
    s.SetFileName(L"notes.k");
    s.SetLoaded(true);
    const ktest::TOutcome o = ktest::ParseAndRun(s);
    EXPECT_EQ(o.code, 0) << o.detail;
    out = o.out;
    return s;
}

TEST(ScriptLookupCacheTest, DerivedBlockAndConditionCallsSeeEveryRun)
{
    // The loop's if has a compiled condition; a derived class still gets each call it
    // overrides, in order, and what its ExecuteLogExpr returns decides the if.
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "inverted" : "as evaluated");
        std::wstring all = L"E";
        for (int i = 1; i <= 10; ++i)
            all += (i > 3) != invert ? L"CEL" : L"C";
        all += L"L";
        const auto only = [&](wchar_t kind) {
            std::wstring s;
            for (wchar_t c : all)
                if (c == kind)
                    s += c;
            return s;
        };
        const std::wstring runs = invert ? L"3" : L"7";
        std::wstring out;
        EXPECT_EQ(RunNoting<CAllNoting>(invert, out).m_Calls, all);
        EXPECT_EQ(out, runs);
        EXPECT_EQ(RunNoting<CConditionNoting>(invert, out).m_Calls, only(L'C'));
        EXPECT_EQ(out, runs);
        if (!invert) {
            EXPECT_EQ(RunNoting<CEnterNoting>(false, out).m_Calls, only(L'E'));
            EXPECT_EQ(out, runs);
            EXPECT_EQ(RunNoting<CLeaveNoting>(false, out).m_Calls, only(L'L'));
            EXPECT_EQ(out, runs);
        }
        // for, then per round the if, the for's brace and, when the block runs, incr and
        // the if's brace; then print and the end of the program.
        EXPECT_EQ(RunNoting<CAllNoting>(invert, out).m_Units, 1 + 10 * 2 + (invert ? 3 : 7) * 2 + 2);
    }
}

// A built-in that changes the script's lists while the user function that calls it
// runs: Toggle puts a variable "b" of value 100 before all others, or, when one is
// there, takes it away again.
class CTogglingScript : public CScriptBase {
public:
    CTogglingScript() : CScriptBase(L"") { AddFunctionInfo(L"Toggle", 2, L"", CLASS_OTHER, SPT_NONE, nullptr); }
    int ExecuteFunction(int index) override
    {
        if (index != 2)
            return CScriptBase::ExecuteFunction(index);
        std::vector<CVariable>& vars = GetResults().m_Variables;
        if (m_Inserted)
            vars.erase(vars.begin());
        else
            vars.insert(vars.begin(), CVariable(L"b", 100, CVariable::VT_64));
        m_Inserted = !m_Inserted;
        return 0;
    }
    using CScriptBase::ExecuteFunction;
    bool m_Inserted = false;
};

TEST(ScriptLookupCacheTest, ListsChangedWhileACallRuns)
{
    // The same incr runs three times in one loop of one call, the list changing
    // in between; the second time the inserted "b" comes first.
    CTogglingScript s;
    s.SetBuffer(L"var a = 1\nvar b = 5\nfunction F() {\nfor i = 1 to 3 {\nincr b\nprint b\nprint \",\"\nToggle()\n}\n}\n"
                L"F()\nprint a");
    s.SetFileName(L"toggle.k");
    s.SetLoaded(true);
    const ktest::TOutcome o = ktest::ParseAndRun(s);
    EXPECT_EQ(o.code, 0) << o.detail;
    EXPECT_EQ(o.out, L"6,101,7,1");
    EXPECT_EQ(s.GetVariable(L"b", false)->GetValue(), 100u);
}

TEST(ScriptLookupCacheTest, CallsFindTheFunctionAfterAReparse)
{
    // The second text puts another function where F was; the kept call must not run it.
    auto s = ktest::MakeScript(L"function F() {\nprint \"f\"\n}\nfor i = 1 to 2 {\nF()\n}");
    EXPECT_EQ(ktest::ParseAndRun(*s).out, L"ff");
    s->Clear();
    s->SetBuffer(L"function G() {\nprint \"g\"\n}\nfunction F() {\nprint \"F\"\n}\nfor i = 1 to 2 {\nF()\nG()\n}");
    s->SetFileName(L"test.k");
    s->SetLoaded(true);
    EXPECT_EQ(ktest::ParseAndRun(*s).out, L"FgFg");
}

TEST(ScriptLookupCacheTest, RecursionToTheDepthLimit)
{
    // Within the limit the calls unwind and leave nothing behind, twice over (the second
    // run reuses the records of the first); one level deeper is refused.
    const int limit = CScriptBase::MAX_CALL_DEPTH;
    const std::wstring body = L"var n = 0\nfunction R() {\nincr n\nif (n < " + std::to_wstring(limit) +
                              L") {\nR()\n}\n}\nR()\nprint n\nn = 0\nR()\nprint n";
    auto s = ktest::MakeScript(body);
    const ktest::TOutcome o = ktest::ParseAndRun(*s);
    EXPECT_EQ(o.code, 0) << o.detail;
    EXPECT_EQ(o.out, std::to_wstring(limit) + std::to_wstring(limit));
    EXPECT_TRUE(s->GetCallStack().empty());
    EXPECT_TRUE(s->GetBlockStack().empty());

    auto t = ktest::MakeScript(L"var n = 0\nfunction R() {\nincr n\nif (n < 100000) {\nR()\n}\n}\nR()");
    const ktest::TOutcome deep = ktest::ParseAndRun(*t);
    EXPECT_EQ(deep.code, SE_RUNTIME);
    EXPECT_NE(deep.detail.find(L"too many nested function calls"), std::wstring::npos) << deep.detail;
    EXPECT_EQ(t->GetVariable(L"n", false)->GetValue(), static_cast<unsigned long long>(limit));
}

class ScriptLookupCacheFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ktest::LoadErrorTexts();
        mkdir("Data", 0755);
        mkdir("Data/Scripts", 0755);
    }
    ktest::ScratchDir m_Dir;
};

TEST_F(ScriptLookupCacheFilesTest, OverriddenFunctionAndItsParentKeepApart)
{
    // Every call runs the child's version, whose super runs the parent's, with a
    // variable of the same name in both bodies.
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/parent.k", "var k = 0\nfunction Foo() {\nincr k\nprint \"p\"\n}\n"));
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/child.k",
                                  "extends \"parent.k\"\noverridden function Foo() {\nsuper\nincr k\nprint \"c\"\n}\n"
                                  "for i = 1 to 3 {\nFoo()\n}\nprint k\n"));
    CScriptBase s(L"Data/Scripts/child.k");
    const ktest::TOutcome o = ktest::ParseAndRun(s);
    EXPECT_EQ(o.code, 0) << o.detail;
    EXPECT_EQ(o.out, L"pcpcpc6");
    EXPECT_EQ(Call(s, L"foo"), L"pc");
}

} // namespace

// A built-in that notes the name of the innermost call record, "-" when there is none.
class CCallNamingScript : public CScriptBase {
public:
    CCallNamingScript() : CScriptBase(L"") { AddFunctionInfo(L"Note", 2, L"", CLASS_OTHER, SPT_NONE, nullptr); }
    int ExecuteFunction(int index) override
    {
        if (index != 2)
            return CScriptBase::ExecuteFunction(index);
        m_Names += (GetCallStack().empty() ? L"-" : GetCallStack().back().m_Name) + L",";
        return 0;
    }
    using CScriptBase::ExecuteFunction;
    std::wstring m_Names;
};

TEST(ScriptLookupCacheTest, ReusedCallRecordsCarryTheirCallsNames)
{
    // The records left by earlier calls are filled again by other calls, other call
    // commands of the same function, a record pushed by name, and after a reparse that
    // puts other functions where the first ones were.
    CCallNamingScript s;
    s.SetBuffer(L"function F() {\nNote()\nG()\n}\nfunction G() {\nNote()\n}\nfor i = 1 to 2 {\nF()\nG()\n}\nG()");
    s.SetFileName(L"names.k");
    s.SetLoaded(true);
    ASSERT_EQ(ktest::ParseAndRun(s).code, 0);
    EXPECT_EQ(s.m_Names, L"function F,function G,function G,function F,function G,function G,function G,");
    s.m_Names.clear();
    s.PushCallStack(L"AfterStart", false, L"");
    s.ExecuteFunction(L"Note", false, L"");
    s.InitExecution();
    s.Execute();
    EXPECT_EQ(s.m_Names, L"AfterStart,function F,function G,function G,function F,function G,function G,function G,");
    s.Clear();
    s.SetBuffer(L"function Gx() {\nNote()\n}\nfunction F() {\nNote()\nGx()\n}\nfor i = 1 to 2 {\nF()\nGx()\n}");
    s.SetFileName(L"names.k");
    s.SetLoaded(true);
    s.m_Names.clear();
    ASSERT_EQ(ktest::ParseAndRun(s).code, 0);
    EXPECT_EQ(s.m_Names, L"function F,function Gx,function Gx,function F,function Gx,function Gx,");
}

TEST(ScriptLookupCacheTest, ALoopsEndChangedInTheCommandsIsSeen)
{
    // The loop's brace keeps the loop's end; a change to the loop through the parse results
    // between two calls of the function holding it is seen by the next call.
    auto s = Parsed(L"var x = 0\nfunction F() {\nfor i = 1 to 3 {\nincr x\n}\nprint x\nprint \",\"\n}");
    s->InitExecution();
    EXPECT_EQ(Call(*s, L"F"), L"3,");
    for (TCommand& c : s->GetResults().m_Commands)
        if (c.m_Type == CMD_FOR)
            c.m_Param2 = 5;
    EXPECT_EQ(Call(*s, L"F"), L"8,");
}
