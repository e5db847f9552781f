// Scripts read from files: extends with overridden functions and super, and the
// path rules of extends. Each test works in a scratch directory holding Data/Scripts/.

#include "script/CScriptBase.h"

#include "common/ScriptTestUtil.h"
#include "common/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Writes small scripts under Data/Scripts, runs them through CScriptBase and compares the error
// code, line, file and printed text with expected values. Write puts a script on disk, and RunFile
// builds a fresh CScriptBase from the path, parses it and runs it. Tests that need the exception
// itself, or a second run of the same script, drive the CScriptBase directly. All paths are
// relative, so the current directory must be the scratch one before SetUp creates the folders.
class ScriptFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ktest::LoadErrorTexts();
        // mkdir makes one level at a time, so Data has to come before Data/Scripts. The results
        // are not checked here; a missing folder shows up as a failed assertion in Write.
        mkdir("Data", 0755);
        mkdir("Data/Scripts", 0755);
    }
    void Write(const std::string& name, const std::string& text)
    {
        // A failed ASSERT returns from Write only, so the calling test is marked failed but still
        // goes on.
        ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/" + name, text));
    }
    ktest::TOutcome RunFile(const std::string& name)
    {
        // The name is widened character by character, which is right for plain ASCII names only.
        CScriptBase s(L"Data/Scripts/" + std::wstring(name.begin(), name.end()));
        return ktest::ParseAndRun(s);
    }
    ktest::ScratchDir m_Dir;
};

TEST_F(ScriptFilesTest, ChildOverridesAndCallsSuper)
{
    Write("parent.k", "function Foo() {\nprintln \"parent\"\n}\nfunction Bar() {\nprintln \"bar\"\n}\n");
    Write("child.k", "extends \"parent.k\"\noverridden function Foo() {\nsuper\nprintln \"child\"\n}\nFoo()\nBar()\n");
    const ktest::TOutcome o = RunFile("child.k");
    EXPECT_EQ(o.code, 0) << o.detail;
    // Foo() runs the child's version, whose super prints "parent" before "child"; Bar() has no
    // override and comes from the parent unchanged.
    EXPECT_EQ(o.out, L"parent\nchild\nbar\n");
}

TEST_F(ScriptFilesTest, ExtendsErrors)
{
    Write("parent.k", "function Foo(a) {\n}\n");
    Write("self.k", "extends \"self.k\"\n");
    // The lines count in the child's text. Against the parent's one-parameter Foo, an override
    // with two parameters differs in signature, while a matching Foo without the overridden
    // keyword is a duplicate. In the last row self.k extends itself, which must end in an error
    // and not in endless loading.
    struct {
        const char* text;
        EScriptError code;
        unsigned line;
    } rows[] = {
        {"extends \"parent.k\"\noverridden function Foo(a, b) {\n}\n", SE_SIGNATURE_DIFFERS, 2},
        {"extends \"parent.k\"\nfunction Foo(a) {\n}\n", SE_FUNCTION_DUPLICATE, 2},
        {"extends \"missing.k\"\n", SE_STRING_EXPECTED, 1},
        {"extends \"../parent.k\"\n", SE_STRING_EXPECTED, 1},
        {"extends \"/etc/passwd\"\n", SE_STRING_EXPECTED, 1},
        {"extends \"self.k\"\n", SE_EXTENDS_LATE, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        Write("child.k", r.text);
        const ktest::TOutcome o = RunFile("child.k");
        EXPECT_EQ(o.code, r.code) << o.detail;
        EXPECT_EQ(o.line, r.line);
    }
}

// An error about an inherited command or declaration names the parent's file and
// the line in the parent's text; the child's own commands keep the child's.
TEST_F(ScriptFilesTest, ErrorsInInheritedCommandsNameTheParent)
{
    Write("grand.k", "\nfunction G() {\n\nincr g\n}\n");
    Write("parent.k", "extends \"grand.k\"\n\nprint x\nfunction P() {\nincr q\n}\n");
    struct Row {
        const char* child;
        EScriptError code;
        const wchar_t* file;
        unsigned line;
    } rows[] = {
        {"extends \"parent.k\"\n", SE_VARIABLE_UNKNOWN, L"Data/Scripts/parent.k", 3},
        {"extends \"parent.k\"\nfunction Q() {\n}\nQ()\n", SE_VARIABLE_UNKNOWN, L"Data/Scripts/parent.k", 3},
        {"extends \"grand.k\"\nG()\n", SE_VARIABLE_UNKNOWN, L"Data/Scripts/grand.k", 4},
        {"extends \"grand.k\"\nvar z = 1\nprint z\nincr w\n", SE_VARIABLE_UNKNOWN, L"Data/Scripts/child.k", 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.child);
        Write("child.k", r.child);
        CScriptBase s(L"Data/Scripts/child.k");
        ktest::CaptureOut out;
        try {
            s.Parse();
            s.InitExecution();
            s.Execute();
            ADD_FAILURE() << "no error";
        } catch (const CScriptException& e) {
            EXPECT_EQ(e.GetCode(), r.code);
            EXPECT_EQ(e.GetScriptFile(), r.file);
            EXPECT_EQ(e.GetScriptLine(), r.line);
        }
    }
}

TEST_F(ScriptFilesTest, SystemRunsOnlyWhenAllowed)
{
    Write("sys.k", "system \"echo ok > marker.txt\"\n");
    CScriptBase s(L"Data/Scripts/sys.k");
    EXPECT_FALSE(s.IsSystemAllowed());
    EXPECT_EQ(ktest::ParseAndRun(s).code, SE_RUNTIME);
    EXPECT_TRUE(ktest::ReadBytes("marker.txt").empty());
    s.SetSystemAllowed(true);
    // InitExecution starts the already parsed script again from the beginning, so the permission
    // takes effect without a new Parse.
    s.InitExecution();
    s.Execute();
    EXPECT_EQ(ktest::ReadBytes("marker.txt"), "ok\n");
}

TEST_F(ScriptFilesTest, ConsoleInput)
{
    Write("in.k", "var n = 0\ninput n\nprintln n\niin\niout\niin\niout\niin\niout\n");
    ASSERT_TRUE(ktest::WriteBytes("stdin.txt", "42\nA"));
    ASSERT_NE(std::freopen("stdin.txt", "r", stdin), nullptr);
    {
        // A game script never waits on the console.
        CScriptBase s(L"Data/Scripts/in.k");
        // The refused run must read nothing from stdin, because the allowed run below shares the
        // stream and expects to find 42 first.
        const ktest::TOutcome refused = ktest::ParseAndRun(s);
        EXPECT_EQ(refused.code, SE_RUNTIME);
        EXPECT_NE(refused.detail.find(L"'input' is not allowed"), std::wstring::npos) << refused.detail;
    }
    CScriptBase s(L"Data/Scripts/in.k");
    s.SetSystemAllowed(true);
    const ktest::TOutcome o = ktest::ParseAndRun(s);
    EXPECT_EQ(o.code, 0) << o.detail;
    // After the number come the line break, 'A' and the end of input.
    EXPECT_EQ(o.out, L"42\n1065255");
}

} // namespace
