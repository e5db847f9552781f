// The global script state: reloading the global declarations with and without the
// values from before, the variables every script shares, saving them, and the
// failures of a reload.

#include "scripting/CGlobals.h"

#include "QVLib/Files.h"
#include "common/ScratchDir.h"
#include "common/ScriptingTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

// Drives the one TheGlobals object through real script files in a scratch folder and looks at what
// its two scripts hold afterwards. The usual path is to write _global.k, reload it through the
// helpers, then read variables back by name or as an ordered list. Since that object outlives each
// test, what one test loads would show up in the next unless it is reset at the end. The save test
// also passes the state through the static qv::ISerializable stream, where Start, the transfer and
// End must come in that order.
class CGlobalsTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so m_Dir is already in place when these
    // relative folders are made.
    void SetUp() override
    {
        ktest::LoadErrorTexts();
        mkdir("Data", 0755);
        mkdir("Data/Scripts", 0755);
    }
    void TearDown() override { TheGlobals.Reset(); }

    // ASSERT_TRUE in a helper leaves only the helper: after a failed write the calling test still
    // goes on, with the old file or none.
    void WriteGlobals(const std::string& text) { ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/_global.k", text)); }
    static void Reload(bool keepValues)
    {
        ktest::CaptureOut out;
        TheGlobals.Reload(L"Data/Scripts/_global.k", keepValues);
        EXPECT_NE(out.Text().find(L"Loading global declarations...\n"), std::wstring::npos);
    }
    static unsigned long long Value(const wchar_t* name)
    {
        // A missing variable is recorded as a failure before 0 is returned, so a test expecting 0
        // cannot pass on a name that does not exist.
        CVariable* v = TheGlobals.GetGlobalVars().GetVariable(name, false);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->GetValue() : 0;
    }
    static std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (const CVariable& v : TheGlobals.GetGlobalVars().GetResults().m_Variables)
            names.push_back(v.GetName());
        return names;
    }

    ktest::ScratchDir m_Dir;
    ktest::CScriptingContext m_Context;
};

TEST_F(CGlobalsTest, StartsEmpty)
{
    EXPECT_TRUE(TheGlobals.GetGlobalVars().GetResults().m_Variables.empty());
    EXPECT_TRUE(TheGlobals.GetGlobalVars().GetResults().m_Commands.empty());
    EXPECT_FALSE(TheGlobals.GetGlobalVars().IsLoaded());
    EXPECT_FALSE(TheGlobals.GetOnLoad().IsLoaded());
}

TEST_F(CGlobalsTest, ReloadRunsTheDeclarations)
{
    // The statements after the declarations run as part of the reload: SealQuest is declared as 4
    // and incr makes it 5.
    WriteGlobals("var CharacterCreated = 0\nvar ChosenItemSet = 0\nvar SealQuest = 4\nincr SealQuest\n");
    Reload(false);
    EXPECT_TRUE(TheGlobals.GetGlobalVars().IsParsed());
    EXPECT_EQ(Value(L"SealQuest"), 5u);
    EXPECT_EQ(Value(L"chosenitemset"), 0u);

    // Every other script reads and assigns them by their plain names.
    auto location = ktest::MakeGameScript(L"SealQuest = 2\n", L"odrenholm.k");
    // This script has to run before the next one, whose condition holds only once SealQuest has
    // gone from 5 to 2.
    ASSERT_EQ(ktest::ParseOnly(*location).code, 0);
    location->ExecuteScript(STYPE_NORMAL);
    auto npc = ktest::MakeGameScript(L"var seen = 0\nif (SealQuest == 2) {\nseen = 1\n}\n", L"maudra.k");
    ASSERT_EQ(ktest::ParseOnly(*npc).code, 0);
    npc->ExecuteScript(STYPE_NORMAL);
    EXPECT_EQ(Value(L"SealQuest"), 2u);
    EXPECT_EQ(npc->GetVariable(L"seen", false)->GetValue(), 1u);

    // A fresh reload gives the declared values again.
    Reload(false);
    EXPECT_EQ(Value(L"SealQuest"), 5u);
}

TEST_F(CGlobalsTest, ReloadKeepingValuesPutsTheOldListBack)
{
    // The two files differ in both directions. Keeping values restores the whole old list rather
    // than merging by name, so Dropped survives although the new file lacks it, and Added is lost
    // although the new file declares it.
    WriteGlobals("var Kept = 1\nvar Dropped = 2\n");
    Reload(false);
    TheGlobals.GetGlobalVars().GetVariable(L"Kept", false)->SetValue(10);
    WriteGlobals("var Kept = 1\nvar Added = 3\n");
    Reload(true);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Kept", L"Dropped"}));
    EXPECT_EQ(Value(L"Kept"), 10u);
    EXPECT_EQ(TheGlobals.GetGlobalVars().GetVariable(L"Added", false), nullptr);
    // The commands are those of the new file.
    EXPECT_TRUE(TheGlobals.GetGlobalVars().IsParsed());
}

TEST_F(CGlobalsTest, ReloadClearsTheStartUpScript)
{
    WriteGlobals("var A = 1\n");
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/_onload.k", "var B = 1\n"));
    CScript& onload = TheGlobals.GetOnLoad();
    onload.LoadFile(L"Data/Scripts/_onload.k");
    ASSERT_EQ(ktest::ParseOnly(onload).code, 0);
    // CScript::Clear leaves a script's extra data alone, so the quest item shows that a reload
    // empties that data as well.
    TQuestItem q(9);
    q.m_Alias = L"Reward";
    TheGlobals.GetGlobalVars().GetExtraData().m_QuestItems.push_back(q);
    Reload(false);
    EXPECT_FALSE(onload.IsLoaded());
    EXPECT_TRUE(onload.GetResults().m_Variables.empty());
    EXPECT_TRUE(TheGlobals.GetGlobalVars().GetExtraData().m_QuestItems.empty());
}

TEST_F(CGlobalsTest, SaveAndLoadKeepTheVariablesOnly)
{
    WriteGlobals("var CharacterCreated = 0\nvar SealQuest = 0\n");
    Reload(false);
    TheGlobals.GetGlobalVars().GetVariable(L"SealQuest", false)->SetValue(2);
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/_onload.k", "var OnlyHere = 7\n"));
    TheGlobals.GetOnLoad().LoadFile(L"Data/Scripts/_onload.k");
    ASSERT_EQ(ktest::ParseOnly(TheGlobals.GetOnLoad()).code, 0);

    qv::ISerializable::Start();
    TheGlobals.Serialize();
    const uint32_t size = qv::ISerializable::GetStreamSize();
    // The stream takes the buffer over.
    unsigned char* bytes = new unsigned char[size];
    // The bytes are copied while the stream is still open, because they are needed again after
    // End.
    std::memcpy(bytes, qv::ISerializable::GetStream(), size);
    qv::ISerializable::End();

    // A save made before the file gained a variable.
    WriteGlobals("var CharacterCreated = 0\nvar SealQuest = 0\nvar NewOne = 5\n");
    Reload(false);
    qv::ISerializable::Start();
    qv::ISerializable::SetStream(bytes, size);
    TheGlobals.Deserialize();
    qv::ISerializable::End();
    // Loading replaced the three declared variables by the two saved ones, and this reload puts
    // that list back, so NewOne is absent and SealQuest is 2 instead of 0.
    Reload(true);
    EXPECT_EQ(Value(L"SealQuest"), 2u);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"CharacterCreated", L"SealQuest"}));
    EXPECT_FALSE(TheGlobals.GetOnLoad().IsLoaded());
}

TEST_F(CGlobalsTest, MissingFileRaisesTheFileError)
{
    ktest::CaptureOut out;
    EXPECT_THROW(TheGlobals.Reload(L"Data/Scripts/missing.k", false), qv::CFileException);
}

TEST_F(CGlobalsTest, ScriptErrorEndsTheProgram)
{
    WriteGlobals("var A = 1\nvar A = 2\n");
    // EXPECT_EXIT runs the reload in a child process, so the exit with code 1 does not end the
    // test program. The empty pattern accepts whatever is written to stderr.
    EXPECT_EXIT(TheGlobals.Reload(L"Data/Scripts/_global.k", false), ::testing::ExitedWithCode(1), "");
}

TEST_F(CGlobalsTest, ResetEmptiesBothScripts)
{
    WriteGlobals("var A = 1\n");
    Reload(false);
    TheGlobals.Reset();
    EXPECT_FALSE(TheGlobals.GetGlobalVars().IsLoaded());
    EXPECT_TRUE(TheGlobals.GetGlobalVars().GetResults().m_Variables.empty());
    EXPECT_TRUE(TheGlobals.GetGlobalVars().GetResults().m_Commands.empty());
}

} // namespace
