// The game's script: reading and checking the dialog statements, the script kinds,
// variable lookups through the global declarations and the properties, simple procs,
// saving, and the two conversations the game loads at start-up.

#include "scripting/CScript.h"

#include "scripting/CGlobals.h"
#include "common/ScriptingTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Feeds script texts to CScript and checks three stages: the command list a parse builds, the
// output and state a run leaves, and what survives copying, clearing and saving. Most tests parse
// first and then run one script kind with the output captured, because every kind refuses a script
// that has not been parsed. Many checks address commands by their index, so a changed text shifts
// the numbers expected further down. Lookups and start-up functions also touch state outside the
// script, namely TheGlobals and the static loop functions of CScript, which have to be put back
// after use.
bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class CScriptTest : public ::testing::Test {
protected:
    // TheGlobals is shared by the whole test program. Variables left in it would be found by the
    // lookups of later tests, since a name a script does not declare itself is searched there
    // next.
    void TearDown() override { TheGlobals.Reset(); }

    // Uses EXPECT_EQ because the ASSERT macros cannot be used in a function that returns a value.
    // After a failed parse the caller therefore still gets the script and goes on with it. Tests
    // that expect an error call ParseOnly themselves.
    std::unique_ptr<CScript> Parsed(const std::wstring& text)
    {
        auto s = ktest::MakeGameScript(text);
        const ktest::TOutcome o = ktest::ParseOnly(*s);
        EXPECT_EQ(o.code, 0) << o.detail;
        return s;
    }

    // Built anew for each test, so a test may change it, as the one that sets m_pConfig to null
    // does, without affecting the others.
    ktest::CScriptingHostContext m_Context;
};

// Gives eleven commands: hello takes 0 to 5, more takes 6 to 9 and the end command is 10. Other
// tests rely on these places, such as the action end markers at 4 and 8, so a line added here
// moves them. The action more has neither text nor options on purpose.
const wchar_t* const kTwoActions = L"default\n"
                                   L"action hello {\n"
                                   L"  text = \"Witaj.|Welcome.\"\n"
                                   L"  option \"Dalej.|Go on.\" more\n"
                                   L"  option \"Koniec.|Bye.\" end\n"
                                   L"}\n"
                                   L"action more {\n"
                                   L"  text = null\n"
                                   L"}\n";

// The word default produces no command of its own; it is kept as the argument text of the action
// after it, which is why the list starts with the action. Each closing brace of an action gives
// two commands, an end marker and then the bracket, both back at depth 0. A null text is stored as
// an empty name.
TEST_F(CScriptTest, DialogStatementsBecomeCommands)
{
    auto s = Parsed(kTwoActions);
    const std::vector<TCommand>& c = s->GetResults().m_Commands;
    struct {
        int type;
        const wchar_t* name;
        const wchar_t* arg;
        int depth;
    } rows[] = {
        {CMD_ACTION, L"hello", L"default", 0},
        {CMD_TEXT, L"Witaj.|Welcome.", L"", 1},
        {CMD_OPTION, L"Dalej.|Go on.", L"more", 1},
        {CMD_OPTION, L"Koniec.|Bye.", L"end", 1},
        {CMD_ACTION_END, L"", L"", 0},
        {CMD_RBRACKET, L"", L"", 0},
        {CMD_ACTION, L"more", L"", 0},
        {CMD_TEXT, L"", L"", 1},
        {CMD_ACTION_END, L"", L"", 0},
        {CMD_RBRACKET, L"", L"", 0},
        {CMD_END, L"", L"", 0},
    };
    ASSERT_EQ(c.size(), std::size(rows));
    for (size_t i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c[i].m_Type, rows[i].type);
        EXPECT_EQ(c[i].m_Name, rows[i].name);
        EXPECT_EQ(c[i].m_ArgText, rows[i].arg);
        EXPECT_EQ(c[i].m_Depth, rows[i].depth);
    }
    // The action's brace closes its end marker.
    EXPECT_EQ(c[5].m_Param1, CMD_ACTION_END);
    // The bracket is found from the action's header as well as from its end marker, both leading
    // to 5. A command type that opens no block here gives -1 instead of an error.
    EXPECT_EQ(s->FindRightBracket(0, CMD_ACTION), 5);
    EXPECT_EQ(s->FindRightBracket(4, CMD_ACTION_END), 5);
    EXPECT_EQ(s->FindRightBracket(0, static_cast<ECmdType>(40)), -1);
    EXPECT_FALSE(s->IsInAction());
}

TEST_F(CScriptTest, ItemLinesAndDefaultChangesAreReadAnywhere)
{
    // The numbers of an item line may be separated by commas or by spaces, and a count of -1 is
    // kept as it is. The first SetDefaultAction names b before b is declared, which the parse
    // accepts.
    auto s = Parsed(L"item \"Seal\" \"Reeve's Seal\" -1, 2, 7\n"
                    L"default\naction a {\n  item \"Coins\" \"#9\" 40 0 0\n  SetDefaultAction b\n}\n"
                    L"action b {\n}\nSetDefaultAction a\n");
    const std::vector<TCommand>& c = s->GetResults().m_Commands;
    ASSERT_GE(c.size(), 9u);
    EXPECT_EQ(c[0].m_Type, CMD_ITEM);
    EXPECT_EQ(c[0].m_Name, L"Seal");
    EXPECT_EQ(c[0].m_ArgText, L"Reeve's Seal");
    EXPECT_EQ(c[0].m_Param1, -1);
    EXPECT_EQ(c[0].m_Param2, 2);
    EXPECT_EQ(c[0].m_Param3, 7);
    EXPECT_EQ(c[2].m_Type, CMD_ITEM);
    EXPECT_EQ(c[2].m_Param1, 40);
    EXPECT_EQ(c[3].m_Type, CMD_SET_DEFAULT_ACTION);
    EXPECT_EQ(c[3].m_Name, L"b");
    // Place 9 follows from the braces: action b takes 6 to 8 with its header, end marker and
    // bracket, so the statement after it comes next.
    EXPECT_EQ(c[9].m_Type, CMD_SET_DEFAULT_ACTION);
    EXPECT_EQ(c[9].m_Name, L"a");
}

TEST_F(CScriptTest, AcceptedDialogForms)
{
    const wchar_t* texts[] = {
        // Keywords and targets in any case, more language parts than configured.
        L"DEFAULT\nACTION a {\nTEXT = \"a|b|c\"\nOPTION \"x|y|z\" END\nOption \"x|y\" Trade\n}\n",
        // Every built-in target.
        L"action a {\noption \"1|1\" end\noption \"2|2\" trade\noption \"3|3\" repair\n"
        L"option \"4|4\" companion_attack\noption \"5|5\" companion_wait\noption \"6|6\" companion_follow\n"
        L"option \"7|7\" bank\noption \"8|8\" bank_deposit\noption \"9|9\" bank_withdraw\n}\n",
        // A target named in another case than its action.
        L"action Hub {\noption \"a|b\" hub\n}\n",
        // Base statements inside an action, an action before any default.
        L"var n = 0\naction a {\nif (n == 0) {\nincr n\n}\nlbl:\ntext = \"a|b\"\n}\ndefault\naction b {\n}\n",
        // A plain script is no dialog and needs no default.
        L"var a = 1\nincr a\n",
    };
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(text);
        auto s = ktest::MakeGameScript(text);
        const ktest::TOutcome o = ktest::ParseOnly(*s);
        EXPECT_EQ(o.code, 0) << o.detail;
    }
}

TEST_F(CScriptTest, RejectedDialogForms)
{
    struct {
        const wchar_t* text;
        EScriptError code;
        unsigned line;
        const wchar_t* detail; // the end of the message
    } rows[] = {
        {L"default\nvar a = 1\n", SE_AFTER_DEFAULT, 2, L"'var' found"},
        {L"default\ndefault\naction a {\n}\n", SE_AFTER_DEFAULT, 2, L"'default' found"},
        {L"default\naction a {\n}\ndefault\naction b {\n}\n", SE_DEFAULT_TWICE, 4, L""},
        {L"action a {\naction b {\n}\n}\n", SE_ACTION_NESTED, 2, L""},
        {L"action\n", SE_ACTION_NAME, 1, L""},
        {L"action {\n}\n", SE_ACTION_NAME, 1, L""},
        {L"action a\ntext = \"a|b\"\n}\n", SE_BRACE_EXPECTED, 2, L""},
        {L"action a", SE_BRACE_EXPECTED, 1, L""},
        {L"text = \"a|b\"\n", SE_TEXT_OUTSIDE, 1, L""},
        {L"action a {\ntext \"a|b\"\n}\n", SE_UNKNOWN_STATEMENT, 2, L""},
        {L"action a {\ntext = word\n}\n", SE_STRING_EXPECTED, 2, L""},
        {L"action a {\ntext =", SE_STRING_EXPECTED, 2, L""},
        {L"action a {\ntext = \"only one part\"\n}\n", SE_LANGUAGE_PARTS, 2, L"(action text)"},
        {L"option \"a|b\" end\n", SE_OPTION_OUTSIDE, 1, L""},
        {L"action a {\noption end\n}\n", SE_STRING_EXPECTED, 2, L""},
        {L"action a {\noption \"one part\" end\n}\n", SE_LANGUAGE_PARTS, 2, L"(enum option)"},
        {L"action a {\noption \"a|b\"\n", SE_ACTION_NAME, 2, L""},
        {L"item Seal \"seal\" 1 0 0\n", SE_STRING_EXPECTED, 1, L""},
        {L"item \"Seal\" seal 1 0 0\n", SE_STRING_EXPECTED, 1, L""},
        {L"item \"Seal\" \"seal\" 1 0\n", SE_VALUE_EXPECTED, 1, L""},
        {L"SetDefaultAction\n", SE_AFTER_DEFAULT, 1, L""},
        {L"action a {\noption \"a|b\" nowhere\n}\n", SE_OPTION_TARGET, 2, L"nowhere"},
        {L"action a {\n}\naction b {\n}\naction A {\n}\n", SE_ACTION_DUPLICATE, 5, L"a"},
        {L"action a {\ntext = \"a|b\"\n", SE_BLOCK_OPEN, 1, L""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        auto s = ktest::MakeGameScript(r.text);
        const ktest::TOutcome o = ktest::ParseOnly(*s);
        EXPECT_EQ(o.code, r.code) << o.detail;
        EXPECT_EQ(o.line, r.line) << o.detail;
        // An empty tail fits any message, so rows with an empty detail check only the code and the
        // line.
        EXPECT_TRUE(EndsWith(o.detail, r.detail)) << o.detail;
    }
}

TEST_F(CScriptTest, WithoutConfigurationADialogTextIsAnError)
{
    // The languages a text needs come from the game's configuration; without it no number of
    // parts is known to be enough.
    m_Context.m_pConfig = nullptr;
    // Both texts have a single part, which with a configuration would be reported as
    // SE_LANGUAGE_PARTS. The expected SE_RUNTIME shows that the missing configuration is noticed
    // before the parts are judged.
    auto s = ktest::MakeGameScript(L"action a {\ntext = \"Hello.\"\noption \"Bye.\" end\n}\n");
    const ktest::TOutcome o = ktest::ParseOnly(*s);
    EXPECT_EQ(o.code, SE_RUNTIME);
    EXPECT_NE(std::wstring::npos, o.detail.find(L"configured languages")) << o.detail;
}

// One script object is parsed three times to show that a waiting default does not leak from one
// text into the next. The first text ends with it still open, and the second fails right after it.
TEST_F(CScriptTest, ReparseStartsWithoutPendingDefault)
{
    auto s = ktest::MakeGameScript(L"default\n");
    // "default" at the end of the text waits for its action and is refused nowhere.
    ASSERT_EQ(ktest::ParseOnly(*s).code, 0);
    s->SetBuffer(L"default\nprint x\n");
    ASSERT_EQ(ktest::ParseOnly(*s).code, SE_AFTER_DEFAULT);
    s->Clear();
    // This text starts with var, which is refused directly after default, so the parse would fail
    // if the flag from the text before were still set. The declaration adds no command, so command
    // 0 is the action carrying the default mark.
    s->SetBuffer(L"var a = 1\ndefault\naction a {\n}\n");
    s->SetFileName(L"second.k");
    s->SetLoaded(true);
    const ktest::TOutcome o = ktest::ParseOnly(*s);
    EXPECT_EQ(o.code, 0) << o.detail;
    EXPECT_EQ(s->GetResults().m_Commands[0].m_ArgText, L"default");
}

// Asking before the parse is an error rather than a plain false, since the answer depends on the
// parsed commands. One dialog statement is enough: an item line or a SetDefaultAction makes a
// dialog script even where there is no action, while an empty script is none.
TEST_F(CScriptTest, IsDialogScript)
{
    auto unparsed = ktest::MakeGameScript(L"var a = 1\n");
    try {
        unparsed->IsDialogScript();
        ADD_FAILURE() << "no error before the parse";
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_RUNTIME);
        EXPECT_TRUE(EndsWith(e.GetMessage(), L"script not parsed"));
    }
    struct {
        const wchar_t* text;
        bool dialog;
    } rows[] = {
        {L"var a = 1\nif (a == 1) {\nincr a\n}\n", false},
        {L"", false},
        {L"action a {\n}\n", true},
        {L"item \"A\" \"#1\" 1 0 0\n", true},
        {L"SetDefaultAction a\n", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        auto s = Parsed(r.text);
        EXPECT_EQ(s->IsDialogScript(), r.dialog);
    }
}

TEST_F(CScriptTest, EveryKindNeedsAParse)
{
    auto s = ktest::MakeGameScript(L"var a = 1\n");
    // The range includes 5 and 8, which do nothing once a script is parsed. They still throw here,
    // so the check for a parse comes before the kind is looked at.
    for (int kind = 0; kind <= 8; ++kind) {
        SCOPED_TRACE(kind);
        try {
            s->ExecuteScript(static_cast<EScriptType>(kind));
            ADD_FAILURE() << "no error before the parse";
        } catch (const CScriptException& e) {
            EXPECT_EQ(e.GetCode(), SE_RUNTIME);
            EXPECT_TRUE(EndsWith(e.GetMessage(), L"script not parsed"));
        }
    }
}

// Runs the kind and returns what the script printed.
std::wstring RunKind(CScript& s, EScriptType kind)
{
    ktest::CaptureOut out;
    s.ExecuteScript(kind);
    return out.Text();
}

TEST_F(CScriptTest, WholeScriptKinds)
{
    auto s = Parsed(L"var a = 1\nincr a\nprintln a\nfunction Init() {\nprintln \"init\"\n}\n");
    for (EScriptType kind : {STYPE_NORMAL, STYPE_GLOBALS, STYPE_RUN}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // The value is set back before each run because running does not repeat the declaration.
        // Without this the three runs would print 2, 3 and 4.
        s->GetVariable(L"a", false)->SetValue(1);
        EXPECT_EQ(RunKind(*s, kind), L"2\n");
    }
    // Kinds without a whole-script run pass silently. The variable still has the 2 from the last
    // run above, which shows that incr was not executed either.
    for (int kind : {5, 8, 100}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(RunKind(*s, static_cast<EScriptType>(kind)), L"");
        EXPECT_EQ(s->GetVariable(L"a", false)->GetValue(), 2u);
    }
}

TEST_F(CScriptTest, EntryBodiesRunOnce)
{
    // Only the body of the entry function may run, so top, other and bottom must stay out of the
    // output. The lower-case init checks that the name is found in any case, and the inner if
    // checks that its closing brace is not taken for the end of the body.
    const wchar_t* text = L"var n = 0\n"
                          L"println \"top\"\n"
                          L"function Other() {\nprintln \"other\"\n}\n"
                          L"function init() {\nincr n\nif (n == 1) {\nprintln \"first\"\n}\nprintln \"init\"\n}\n"
                          L"function AfterStart() {\nprintln \"after\"\nreturn 0\nprintln \"unreached\"\n}\n"
                          L"println \"bottom\"\n";
    auto s = Parsed(text);
    // The first start gives n the value 1, so the condition holds and both lines are printed. This
    // body has no return either, yet it leaves the call stack empty, unlike the AfterStart body
    // tested below.
    EXPECT_EQ(RunKind(*s, STYPE_BRAIN_INIT), L"first\ninit\n");
    EXPECT_EQ(s->GetVariable(L"n", false)->GetValue(), 1u);
    EXPECT_TRUE(s->GetCallStack().empty());
    EXPECT_EQ(RunKind(*s, STYPE_AFTER_START), L"after\n");

    // A body without return keeps its frame until the next run.
    auto t = Parsed(L"function AfterStart() {\nprintln \"after\"\n}\n");
    EXPECT_EQ(RunKind(*t, STYPE_AFTER_START), L"after\n");
    EXPECT_EQ(t->GetCallStack().size(), 1u);
    EXPECT_EQ(RunKind(*t, STYPE_AFTER_START), L"after\n");
    // The count stays at 1 instead of growing to 2, because the frame left by the first run is
    // dropped when the second begins.
    EXPECT_EQ(t->GetCallStack().size(), 1u);
}

// A script without the entry function is not an error, and the run does not fall back to the
// top-level statements: the second text prints nothing although it has a println outside its
// function.
TEST_F(CScriptTest, MissingEntryFunctionsRunNothing)
{
    for (const wchar_t* text : {L"", L"println \"top\"\nfunction Other() {\nprintln \"other\"\n}\n"}) {
        SCOPED_TRACE(text);
        auto s = Parsed(text);
        EXPECT_EQ(RunKind(*s, STYPE_BRAIN_INIT), L"");
        EXPECT_EQ(RunKind(*s, STYPE_AFTER_START), L"");
    }
}

TEST_F(CScriptTest, EntryFunctionWithoutBraceIsRefused)
{
    struct {
        EScriptType kind;
        const wchar_t* name;
        const wchar_t* detail;
    } rows[] = {
        {STYPE_BRAIN_INIT, L"Init", L": block not closed - ExecuteScript (STYPE_BRAIN_INIT)"},
        {STYPE_AFTER_START, L"AfterStart", L": block not closed - ExecuteScript (STYPE_AFTER_START)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = Parsed(L"var a = 0\nfunction " + std::wstring(r.name) + L"() {\nincr a\n}\n");
        // Take the function's brace away behind the parser's back.
        std::vector<TCommand>& c = s->GetResults().m_Commands;
        for (TCommand& cmd : c)
            if (cmd.m_Type == CMD_RBRACKET)
                cmd.m_Type = CMD_LABEL;
        try {
            s->ExecuteScript(r.kind);
            ADD_FAILURE() << "no error";
        } catch (const CScriptException& e) {
            EXPECT_EQ(e.GetCode(), SE_RUNTIME);
            EXPECT_TRUE(EndsWith(e.GetMessage(), r.detail)) << e.GetMessage();
            EXPECT_EQ(e.GetScriptLine(), 2u);
        }
    }
}

TEST_F(CScriptTest, ConversationWithoutTheGameIsRefused)
{
    auto s = Parsed(kTwoActions);
    // A context that is no script host runs it.
    ktest::CScriptingContext noHost;
    for (EScriptType kind : {STYPE_DIALOG}) {
        SCOPED_TRACE(static_cast<int>(kind));
        try {
            s->ExecuteScript(kind);
            ADD_FAILURE() << "no error";
        } catch (const CScriptException& e) {
            EXPECT_EQ(e.GetCode(), SE_RUNTIME);
        }
        // The refusal comes before any action is collected, so the current action still has no
        // text.
        EXPECT_TRUE(s->GetCurAction().m_sText.empty());
    }
}

// Running the script as a plain one goes straight through both actions without waiting for an
// answer. The text of the second replaces that of the first, while the options add up. The label
// inside action a is allowed in this kind of run.
TEST_F(CScriptTest, WholeRunOfADialogScriptCollectsAndMovesTheDefault)
{
    auto s = Parsed(L"default\naction a {\ntext = \"Pierwszy.|First.\"\noption \"Tak.|Yes.\" b\nlbl:\n}\n"
                    L"action b {\ntext = \"Drugi.|Second.\"\noption \"Nie.|No.\" end\n}\nSetDefaultAction B\n");
    EXPECT_EQ(RunKind(*s, STYPE_NORMAL), L"");
    const TAction& a = s->GetCurAction();
    EXPECT_EQ(a.m_sText, L"Drugi.|Second.");
    ASSERT_EQ(a.m_Options.size(), 2u);
    EXPECT_EQ(a.m_Options[0].m_sTarget, L"b");
    // The option remembers the index of its command: the action header is 0, its text 1 and this
    // option 2.
    EXPECT_EQ(a.m_Options[0].m_iCommand, 2);
    EXPECT_EQ(a.m_Options[1].m_sText, L"Nie.|No.");
    const std::vector<TCommand>& c = s->GetResults().m_Commands;
    // SetDefaultAction moves the mark instead of adding a second one: it is taken from a and given
    // to b, which is found although the script writes B.
    EXPECT_EQ(c[0].m_ArgText, L"");
    int defaults = 0;
    for (const TCommand& cmd : c)
        if (cmd.m_Type == CMD_ACTION && cmd.m_ArgText == L"default") {
            ++defaults;
            EXPECT_EQ(cmd.m_Name, L"b");
        }
    EXPECT_EQ(defaults, 1);

    // A change to an action that does not exist leaves none the default.
    auto t = Parsed(L"default\naction a {\n}\nSetDefaultAction nowhere\n");
    RunKind(*t, STYPE_NORMAL);
    EXPECT_EQ(t->GetResults().m_Commands[0].m_ArgText, L"");
}

TEST_F(CScriptTest, ChosenMarkersReturnToEndMarkers)
{
    auto s = Parsed(kTwoActions);
    std::vector<TCommand>& c = s->GetResults().m_Commands;
    ASSERT_EQ(c[4].m_Type, CMD_ACTION_END);
    // The markers are changed by hand to the state a conversation leaves behind when it passes
    // through an action. Both actions are marked, so resetting only the first one found would not
    // be enough.
    c[4].m_Type = CMD_ACTION_CHOSEN;
    c[8].m_Type = CMD_ACTION_CHOSEN;
    s->InitExecution();
    EXPECT_EQ(c[4].m_Type, CMD_ACTION_END);
    EXPECT_EQ(c[8].m_Type, CMD_ACTION_END);
}

// A name is looked for in the script's own variables first, then in the global declarations and
// last among the properties. Hidden exists in the first two and Shared in the last two, so each
// step of that order is tested.
TEST_F(CScriptTest, VariablesOfTheGlobalDeclarationsAndProperties)
{
    CScript& globals = TheGlobals.GetGlobalVars();
    globals.SetBuffer(L"var Shared = 5\nvar Hidden = 1\n");
    globals.SetFileName(L"_global.k");
    globals.SetLoaded(true);
    ASSERT_EQ(ktest::ParseAndRun(globals).code, 0);

    // The script declares Hidden itself, so its assignment changes its own copy to 3 and the
    // global one stays 1. Shared is not declared here, and the 7 goes into the global variable.
    auto s = Parsed(L"var Hidden = 9\nShared = 7\nHidden = 3\n");
    unsigned long long gold = 12;
    s->AddProperty(L"Gold", &gold, CVariable::VT_16);
    s->AddProperty(L"shared", &gold, CVariable::VT_64);
    RunKind(*s, STYPE_NORMAL);

    EXPECT_EQ(globals.GetVariable(L"Shared", false)->GetValue(), 7u);
    EXPECT_EQ(globals.GetVariable(L"Hidden", false)->GetValue(), 1u);
    EXPECT_EQ(s->GetVariable(L"HIDDEN", false)->GetValue(), 3u);
    // The global variable comes before a property of the same name.
    EXPECT_EQ(s->GetVariable(L"shared", false), globals.GetVariable(L"Shared", false));
    CVariable* property = s->GetVariable(L"gold", false);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetValue(), 12u);
    // A property writes through to the variable behind it, cut to its declared width: of 0x10005
    // only the low 16 bits are stored, which leaves 5 in gold.
    property->SetValue(0x10005);
    EXPECT_EQ(gold, 5u);
    // Own variables only.
    EXPECT_NE(s->GetVariable(L"Hidden", true), nullptr);
    // With true as the second argument the search ends at the script's own variables, so neither
    // the global Shared nor the property Gold is found.
    EXPECT_EQ(s->GetVariable(L"Shared", true), nullptr);
    EXPECT_EQ(s->GetVariable(L"Gold", true), nullptr);
    EXPECT_EQ(s->GetVariable(L"", false), nullptr);
    EXPECT_EQ(s->GetVariable(L"nothing", false), nullptr);
    s->ClearProperties();
    EXPECT_EQ(s->GetVariable(L"Gold", false), nullptr);
}

TEST_F(CScriptTest, UnknownFunctionNames)
{
    auto s = Parsed(L"var a = 0\n");
    try {
        // A name that is no function throws, and the message ends with the name as it was given.
        s->ExecuteFunction(L"NoSuchFunction", false, L"");
        ADD_FAILURE() << "no error";
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_FUNCTION_UNKNOWN);
        EXPECT_TRUE(EndsWith(e.GetMessage(), L"NoSuchFunction"));
    }
    // A game built-in is known by name; one with an alias no item line declares is refused
    // when it runs, naming the alias.
    auto t = ktest::MakeGameScript(L"GiveItem(\"key\")\n");
    const ktest::TOutcome o = ktest::ParseAndRun(*t);
    EXPECT_EQ(o.code, SE_ALIAS_UNKNOWN);
    EXPECT_TRUE(EndsWith(o.detail, L"key")) << o.detail;
    // The base built-ins still run by name, and their results are assigned.
    auto u = Parsed(L"var r = 0\nr = Rnd(9, 3)\n");
    RunKind(*u, STYPE_NORMAL);
    EXPECT_EQ(u->GetVariable(L"r", false)->GetValue(), 3u);
}

// Simple procs are added to the function list at run time, behind the built-ins. The pointers
// passed here are null, and neither of the two calls below gets as far as using one.
TEST_F(CScriptTest, SimpleProcs)
{
    auto s = Parsed(L"");
    s->EnumSimpleProc(L"ProcOther", nullptr, CLASS_NPC, 1);
    s->EnumSimpleProc(L"ProcNumber", nullptr, CLASS_MONSTER, 3);
    s->EnumSimpleProc(L"ProcMonster", nullptr, CLASS_MONSTER, 2);
    const std::vector<TFunctionInfo>& f = s->GetFunctions();
    // After Rnd, Chance and the game built-ins 2 to 68.
    ASSERT_EQ(f.size(), 72u);
    EXPECT_EQ(f[69].m_Id, -2);
    EXPECT_EQ(f[69].m_Signature, L"");
    EXPECT_EQ(f[70].m_Signature, L"n");
    EXPECT_EQ(f[71].m_Class, CLASS_MONSTER);
    {
        ktest::CaptureOut out;
        s->ExecuteFunction(L"ProcOther", false, L"");
        EXPECT_EQ(out.Text(), L"Class 2 does not support simple procs yet!\n");
    }
    // No creature's script is running.
    try {
        s->ExecuteFunction(L"ProcMonster", false, L"");
        ADD_FAILURE() << "no error";
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_RUNTIME);
    }
    // A new parse removes them.
    ASSERT_EQ(ktest::ParseOnly(*s).code, 0);
    // Back to the 69 built-ins: procs have to be added again after every parse.
    EXPECT_EQ(s->GetFunctions().size(), 69u);
}

TEST_F(CScriptTest, UserFunctionsEndActionMode)
{
    auto s = Parsed(L"var r = 0\nfunction F() {\nreturn 6\n}\n");
    // The function is declared as F and found as f. A name that does not exist gives false here,
    // where ExecuteFunction throws, so a caller has to look at the result.
    EXPECT_TRUE(s->ExecuteUserFunction(L"f", false, L"", true, false));
    EXPECT_FALSE(s->ExecuteUserFunction(L"missing", false, L"", true, false));
    EXPECT_FALSE(s->IsInAction());
}

TEST_F(CScriptTest, SavedVariablesGoIntoAFreshCopy)
{
    const wchar_t* text = L"var a = 1\nvar b = 2\ndefault\naction x {\ntext = \"a|b\"\n}\n";
    auto s = Parsed(text);
    // The value differs from the 1 the text declares, so the 41 read from the second script can
    // only have come from the stream.
    s->GetVariable(L"a", false)->SetValue(41);
    // The run gives this script a current action with a text. Otherwise the empty one in the
    // loaded script would prove nothing.
    RunKind(*s, STYPE_NORMAL);
    qv::ISerializable::Start();
    s->Serialize();
    const uint32_t size = qv::ISerializable::GetStreamSize();
    // The stream takes the buffer over.
    unsigned char* bytes = new unsigned char[size];
    std::memcpy(bytes, qv::ISerializable::GetStream(), size);
    qv::ISerializable::End();

    auto t = Parsed(text);
    qv::ISerializable::Start();
    qv::ISerializable::SetStream(bytes, size);
    // The script is parsed before it is loaded. Its commands come from its own text, and the
    // stream then supplies the variable values.
    t->Deserialize();
    qv::ISerializable::End();
    EXPECT_EQ(t->GetVariable(L"a", false)->GetValue(), 41u);
    EXPECT_EQ(t->GetVariable(L"b", false)->GetValue(), 2u);
    // The current action is not saved.
    EXPECT_TRUE(t->GetCurAction().m_sText.empty());
}

TEST_F(CScriptTest, CopiesKeepTheDialogState)
{
    auto s = Parsed(kTwoActions);
    RunKind(*s, STYPE_NORMAL);
    unsigned long long value = 3;
    s->AddProperty(L"p", &value, CVariable::VT_32);
    TQuestItem q(9);
    q.m_Alias = L"Coins";
    s->GetExtraData().m_QuestItems.push_back(q);
    CScript copy(*s);
    EXPECT_EQ(copy.GetCurAction().m_sText, s->GetCurAction().m_sText);
    // The two options are those of hello; the run went on through more, which adds none.
    EXPECT_EQ(copy.GetCurAction().m_Options.size(), 2u);
    ASSERT_EQ(copy.GetExtraData().m_QuestItems.size(), 1u);
    EXPECT_EQ(copy.GetExtraData().m_QuestItems[0].m_Alias, L"Coins");
    EXPECT_EQ(copy.GetVariable(L"p", false)->GetValue(), 3u);
    EXPECT_EQ(copy.GetResults().m_Commands.size(), s->GetResults().m_Commands.size());
    EXPECT_TRUE(copy.IsDialogScript());
    // Clear keeps the properties and the extra data.
    copy.Clear();
    EXPECT_EQ(copy.GetProperties().size(), 1u);
    EXPECT_EQ(copy.GetExtraData().m_QuestItems.size(), 1u);
    // The extra data has a Clear of its own, and a script that is to start without old quest items
    // needs both calls.
    copy.GetExtraData().Clear();
    EXPECT_TRUE(copy.GetExtraData().m_QuestItems.empty());
}

TEST_F(CScriptTest, LoopFunctionsAreStored)
{
    // The counter is static so that the lambdas can use it without a capture. The two steps, 1 and
    // 10, make the sum of 11 possible only if each function is stored in its own place and called
    // once.
    static int runs = 0;
    EXPECT_EQ(CScript::m_fn_exec, nullptr);
    CScript::InitParser([] { ++runs; }, [] { runs += 10; });
    ASSERT_NE(CScript::m_fn_exec, nullptr);
    CScript::m_fn_exec();
    CScript::m_fn_break();
    EXPECT_EQ(runs, 11);
    // The pointers are static members and would stay set for later tests, including a repeat of
    // this one, which expects null at the start.
    CScript::InitParser(nullptr, nullptr);
}

// The shipped conversations (the two start-up parses and the five people of Odrenholm): dialog
// scripts with a default action whose options lead to the targets their partners offer.
TEST_F(CScriptTest, ShippedConversationsParse)
{
    struct {
        const wchar_t* file;
        std::vector<std::wstring> defaultTargets;
    } rows[] = {
        {L"companion.k", {L"companion_attack", L"companion_wait", L"companion_follow", L"end"}},
        {L"bank.k", {L"bank_deposit", L"bank_withdraw", L"end"}},
        {L"brisca.k", {L"trade", L"repair", L"end"}},
        {L"ilvo.k", {L"bank", L"bank_deposit", L"bank_withdraw", L"crafts", L"end"}},
        {L"fenna.k", {L"join", L"end"}},
        {L"maudra.k", {L"accept", L"seal", L"end"}},
        {L"tull.k", {L"end"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        ktest::LoadErrorTexts();
        CScript s(L"");
        // The empty wide literal in front makes the joined path a wide string.
        s.LoadFile(L"" KESTRUNE_CONTENT_DIR "/Data/Scripts/" + std::wstring(r.file));
        const ktest::TOutcome o = ktest::ParseOnly(s);
        ASSERT_EQ(o.code, 0) << o.detail;
        EXPECT_TRUE(s.IsDialogScript());
        const std::vector<TCommand>& c = s.GetResults().m_Commands;
        // Holds the index of the default action's header, or -1 while none has been found, so it
        // also reveals a second default action.
        int header = -1;
        for (int i = 0; i < static_cast<int>(c.size()); ++i) {
            if (c[i].m_Type == CMD_ACTION && c[i].m_ArgText == L"default") {
                EXPECT_EQ(header, -1) << "two default actions";
                header = i;
            }
            // The bank's own conversation never opens itself again.
            if (c[i].m_Type == CMD_OPTION && std::wstring(r.file) == L"bank.k") {
                // The whole target is compared, so bank_deposit and bank_withdraw remain allowed
                // in this file.
                EXPECT_FALSE(qv::equals(c[i].m_ArgText, L"bank", false));
            }
        }
        ASSERT_GE(header, 0);
        std::vector<std::wstring> targets;
        // Reads from the header to the first end marker, so only the options of the default action
        // are gathered, including those inside an if block, whatever its condition.
        for (int i = header + 1; i < static_cast<int>(c.size()) && c[i].m_Type != CMD_ACTION_END; ++i)
            if (c[i].m_Type == CMD_OPTION)
                targets.push_back(c[i].m_ArgText);
        // The listed targets must all be present, but an action may offer others as well; only the
        // total is limited, to seven.
        for (const std::wstring& t : r.defaultTargets)
            EXPECT_NE(std::find(targets.begin(), targets.end(), t), targets.end()) << t;
        EXPECT_LE(targets.size(), 7u);
        // Every option and text has a Polish and an English part, neither empty.
        for (const TCommand& cmd : c) {
            if (cmd.m_Type != CMD_TEXT && cmd.m_Type != CMD_OPTION)
                continue;
            const std::vector<std::wstring> parts = qv::divide_string(cmd.m_Name, L'|');
            // A null text has an empty name and cannot give two parts, so the shipped files may
            // not use one.
            EXPECT_EQ(parts.size(), 2u) << cmd.m_Name;
            for (const std::wstring& p : parts)
                EXPECT_FALSE(p.empty()) << cmd.m_Name;
        }
    }
}

// The banker's deposit time is the game's variable: his script declares it and never uses it,
// and the parse names only the variables that really lie unused.
TEST_F(CScriptTest, TheBankersDepositTimeIsNoUnusedVariable)
{
    const wchar_t* const text = L"var bank_deposit_time = 0\nvar Bank_Deposit_Time2 = 0\n";
    auto game = ktest::MakeGameScript(text, L"banker.k");
    ktest::CaptureOut out;
    game->Parse();
    // The whole output is compared, so a warning for bank_deposit_time would fail the test. The
    // second name differs only by its last character and its case, which shows that a name merely
    // starting like the banker's variable is still reported.
    EXPECT_EQ(out.Text(), L"Parsing banker.k\nWarning: unused variable 'Bank_Deposit_Time2'\n");
    // The same text as a base script does get the warning, so the exception belongs to the game's
    // script and not to the parser beneath it.
    auto plain = ktest::MakeScript(text, L"plain.k");
    ktest::CaptureOut plainOut;
    plain->Parse();
    EXPECT_NE(plainOut.Text().find(L"unused variable 'bank_deposit_time'"), std::wstring::npos);
}

} // namespace
