/*
 * Checks an NPC as a record: how it is built, named, cleared, copied, stored and restored, and how
 * its default script file is written. MakeMerchant fills one NPC with recognisable values that the
 * clear, copy and storage tests look for afterwards. The storage tests walk through the bytes in
 * order, with the monster part first, then script variables, stock, three strings and a fixed
 * tail. The script tests run in a scratch directory and look at both the file and the script name
 * the NPC keeps.
 */
#include <gtest/gtest.h>

#include "common/CreatureTestSupport.h"
#include "QVLib/CException.h"
#include "QVLib/Files.h"
#include "common/ScratchDir.h"
#include "creatures/CNpc.h"
#include "game/base/CKestruneConfig.h"
#include "script/CVariable.h"

#include <sys/stat.h>

namespace {

using namespace creature_test;

// The whole NPC is assigned first, since that would overwrite any field set earlier. Index, focus
// and maximum get different values, so two of them swapped in a copy or in the stored form would
// show.
void MakeMerchant(CNpc& npc)
{
    npc = CNpc(L"Hubert", L"hubert.k", 2, 12, 13, AI_WANDER);
    npc.m_HomeLocFile = L"town.map";
    npc.m_NpcIndex = 3;
    npc.m_Focus = 17;
    npc.SetMaxFocus(40);
    npc.m_ID = 0x00050003;
    npc.AddFriend(0xFFFF);
    npc.m_States.Add(ST_SPELL_COOLDOWN, 10, false, 50002);
    npc.m_Stock.push_back(CItem(1, 2, 7, 30, 2, 5, 0, 0, 0));
    npc.m_Stock.push_back(CItem());
    npc.m_Stock.push_back(CItem(9, 250, 0, 0, 0, 0, 0, 0, 0));
    npc.GetScript().AddGlobalVariable(L"bank_deposit", 1234);
}

TEST(CNpcTest, Construction)
{
    CCreatureContext context;
    CNpc empty;
    EXPECT_EQ(empty.Class(), CLASS_NPC);
    // A new NPC has index 0xFFFE, while Clear sets 0xFFFF, so the two states can be told apart.
    EXPECT_EQ(empty.m_NpcIndex, 0xFFFE);
    EXPECT_EQ(empty.m_MaxFocus, 30);
    EXPECT_EQ(empty.m_Focus, 30);
    EXPECT_EQ(empty.m_Pos, qv::CPoint(1, 1));
    EXPECT_TRUE(empty.m_Name.empty() && empty.m_ScriptFile.empty() && empty.m_HomeLocFile.empty());
    EXPECT_FALSE(empty.GetScript().IsLoaded());

    CNpc npc(L"Hubert", L"hubert.k", 2, 12, 13, AI_WANDER);
    EXPECT_EQ(npc.m_Name, L"Hubert");
    EXPECT_EQ(npc.m_ScriptFile, L"hubert.k");
    EXPECT_EQ(npc.m_MonType, 2);
    EXPECT_EQ(npc.m_Pos, qv::CPoint(12, 13));
    // No hit points are passed in; the 40 come from monster type 2.
    EXPECT_EQ(npc.m_HP, 40);
    EXPECT_EQ(npc.m_Present, 1);
    EXPECT_EQ(npc.m_Activity, AI_WANDER);
    EXPECT_EQ(npc.m_NpcIndex, 0xFFFE);
    EXPECT_EQ(npc.m_Focus, 30);
    // The state list points back to its creature. The cast gives the address of the IStateOwner
    // part, which need not equal the address of the whole object.
    EXPECT_EQ(npc.m_States.GetOwner(), static_cast<IStateOwner*>(&npc));

    // A type outside the monster table must stop construction instead of leaving an NPC without
    // type data.
    EXPECT_THROW(CNpc(L"x", L"", 99, 0, 0, AI_IDLE), qv::CException);
}

TEST(CNpcTest, NameComesFromTheType)
{
    CCreatureContext context;
    CNpc npc(L"hubert", L"", 2, 0, 0, AI_IDLE);
    // The NPC's own name is hubert, yet the results are built from the type's name. Cases without
    // a form, and the out-of-range values -3 and 9, give an empty name and do not throw.
    const struct {
        int grammarCase;
        const wchar_t* name;
    } rows[] = {{CASE_NA, L"Smith"}, {CASE_M, L"Smith"}, {CASE_B, L"Smithb"}, {CASE_D, L""},
                {CASE_MD, L""},      {CASE_MM, L""},     {-3, L""},           {9, L""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.grammarCase);
        EXPECT_EQ(npc.GetStatName(static_cast<EGrammarCase>(row.grammarCase), false), row.name);
        EXPECT_EQ(npc.GetStatName(static_cast<EGrammarCase>(row.grammarCase), true), row.name);
    }
    // Messages name the NPC through its own names too.
    npc.AddState(ST_BURNING, false, 3, 0);
    ASSERT_EQ(context.m_Log.size(), 1u);
    EXPECT_EQ(context.m_Log[0].first, L"T1M Smith");
}

TEST(CNpcTest, ClearKeepsScriptAndNames)
{
    CCreatureContext context;
    CNpc npc;
    MakeMerchant(npc);
    npc.Clear();
    EXPECT_TRUE(npc.m_Stock.empty());
    EXPECT_TRUE(npc.m_HomeLocFile.empty());
    EXPECT_EQ(npc.m_MaxFocus, 30);
    EXPECT_EQ(npc.m_Focus, 30);
    // Clear does not return the NPC to its freshly built state: the index becomes 0xFFFF, not
    // 0xFFFE.
    EXPECT_EQ(npc.m_NpcIndex, 0xFFFF);
    EXPECT_EQ(npc.m_Name, L"Hubert");
    EXPECT_EQ(npc.m_ScriptFile, L"hubert.k");
    // The bank balance lives in a script variable, so it outlasts Clear together with the script.
    EXPECT_NE(npc.GetScript().GetVariable(L"bank_deposit", false), nullptr);
}

TEST(CNpcTest, AssignmentCopiesEverything)
{
    CCreatureContext context;
    CNpc merchant;
    MakeMerchant(merchant);
    CNpc copy;
    copy = merchant;
    EXPECT_EQ(copy.m_Name, L"Hubert");
    EXPECT_EQ(copy.m_HomeLocFile, L"town.map");
    EXPECT_EQ(copy.m_NpcIndex, 3);
    EXPECT_EQ(copy.m_MaxFocus, 40);
    EXPECT_EQ(copy.m_Focus, 17);
    EXPECT_EQ(copy.m_Stock.size(), 3u);
    EXPECT_EQ(copy.m_Stock[2].m_Count, 250u);
    // A plain member-wise copy would leave this pointer on the merchant, and state changes of the
    // copy would reach the wrong creature.
    EXPECT_EQ(copy.m_States.GetOwner(), static_cast<IStateOwner*>(&copy));
    EXPECT_TRUE(copy.IsFriendOf(0xFFFF));
    CVariable* deposit = copy.GetScript().GetVariable(L"bank_deposit", false);
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(deposit->GetValue(), 1234u);
    // The copy owns its script.
    deposit->SetValue(5);
    EXPECT_EQ(merchant.GetScript().GetVariable(L"bank_deposit", false)->GetValue(), 1234u);
}

TEST(CNpcTest, StoredFormRoundTrip)
{
    CCreatureContext context;
    CNpc npc;
    MakeMerchant(npc);
    // A value that would show up in the bytes; the stored tail is nevertheless expected to end in
    // two zero bytes.
    npc.m_Reserved = 0x5A5A;
    const Bytes b = Store(npc);

    // Assigning to a CMonster keeps only the monster part. Its stored length is where the NPC's
    // own fields begin, so the test needs no fixed offset.
    CMonster monsterPart;
    monsterPart = npc;
    const size_t monsterSize = Store(monsterPart).size();
    ASSERT_EQ(Bytes(b.begin(), b.begin() + monsterSize), Store(monsterPart));
    size_t at = monsterSize;
    EXPECT_EQ(GetU32(b, at), 1u); // one script variable
    // Adds up to 55 bytes for the count and the one variable; 2 * 12 is the name bank_deposit at
    // two bytes per character.
    const size_t variables = 4 + 4 + 2 * 12 + 4 + 1 + 8 + 2 + 4 + 4;
    at += variables;
    EXPECT_EQ(GetU32(b, at), 3u);
    EXPECT_EQ(GetU16(b, at + 4), 1);
    EXPECT_EQ(GetU32(b, at + 4 + 2), 2u);
    // The count and three items of 19 bytes, 61 in all; the empty slot is stored like the others
    // and so keeps its place.
    at += 4 + 3 * 19;
    // Each string is a length in characters followed by two bytes per character: 6 for Hubert,
    // then 8 for each of the two file names.
    EXPECT_EQ(GetU32(b, at), 6u);
    EXPECT_EQ(GetU16(b, at + 4), L'H');
    at += 4 + 12;
    EXPECT_EQ(GetU32(b, at), 8u);
    at += 4 + 16;
    EXPECT_EQ(GetU32(b, at), 8u);
    at += 4 + 16;
    ASSERT_EQ(b.size(), at + 8);
    // Four 16-bit values with the low byte first: index 3, maximum focus 40, focus 17 and a zero.
    EXPECT_EQ(Bytes(b.begin() + at, b.end()), (Bytes{3, 0, 40, 0, 17, 0, 0, 0}));

    CNpc back;
    // The target starts with seven slots and a variable of its own, so a Restore that added to old
    // content instead of replacing it would be noticed.
    back.m_Stock.resize(7);
    back.GetScript().AddGlobalVariable(L"old", 1);
    // Restore returns false on success and true when it refuses the input.
    EXPECT_FALSE(Restore(back, b));
    EXPECT_EQ(Store(back), b);
    EXPECT_EQ(back.GetScript().GetVariable(L"old", false), nullptr);
    EXPECT_EQ(back.GetScript().GetVariable(L"bank_deposit", false)->GetValue(), 1234u);
    EXPECT_EQ(back.m_Stock.size(), 3u);
    EXPECT_EQ(back.m_States.GetOwner(), static_cast<IStateOwner*>(&back));
}

TEST(CNpcTest, TruncatedOrOversizedInputIsRefused)
{
    CCreatureContext context;
    CNpc npc;
    MakeMerchant(npc);
    const Bytes full = Store(npc);
    // Steps of 7 bytes put the cuts inside many different fields, not just on their borders.
    for (size_t cut = 0; cut < full.size(); cut += 7) {
        SCOPED_TRACE(cut);
        CNpc back;
        EXPECT_TRUE(Restore(back, Bytes(full.begin(), full.begin() + cut)));
        EXPECT_LE(back.m_Stock.size(), 3u);
    }
    CNpc back;
    EXPECT_TRUE(Restore(back, Bytes(full.begin(), full.end() - 1)));
    // Only the last byte is missing, yet the index keeps its initial 0xFFFE: the tail is taken as
    // a whole or not at all.
    EXPECT_EQ(back.m_NpcIndex, 0xFFFE);

    CMonster monsterPart;
    monsterPart = npc;
    const size_t variableCount = Store(monsterPart).size();
    // The same 55 bytes of variable data as in the round trip, counted from the start of the
    // variable list.
    const size_t stockCount = variableCount + 4 + 4 + 2 * 12 + 4 + 1 + 8 + 2 + 4 + 4;
    for (size_t at : {variableCount, stockCount}) {
        SCOPED_TRACE(at);
        Bytes huge = full;
        // Claims 268435456 entries, far more than the remaining bytes can hold. The count has to
        // be refused before any entry of that list is taken over.
        PutU32(huge, at, 0x10000000u);
        CNpc damaged;
        EXPECT_TRUE(Restore(damaged, huge));
        if (at == variableCount)
            EXPECT_EQ(damaged.GetScript().GetVariable(L"bank_deposit", false), nullptr);
        else
            EXPECT_TRUE(damaged.m_Stock.empty());
    }
}

class CNpcScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Requires 0, so a directory that already exists fails the test here. A fatal failure in
        // SetUp also keeps the test body from running.
        ASSERT_EQ(mkdir("Data", 0755), 0);
        ASSERT_EQ(mkdir("Data/Scripts", 0755), 0);
        m_Config.Load();
        m_Context.m_pConfig = &m_Config;
    }
    ktest::ScratchDir m_Dir;
    CCreatureContext m_Context;
    // Names a configuration that is not there, so Load leaves the built-in values, and the
    // greeting texts come from those.
    CKestruneConfig m_Config{L"no-such-config"};
};

TEST_F(CNpcScriptTest, WritesTheGreetingWithoutMark)
{
    CNpc npc(L"Hubert", L"", 2, 0, 0, AI_IDLE);
    npc.GenerateDefaultScript(L"hubert.k");
    EXPECT_EQ(npc.m_ScriptFile, L"hubert.k");
    EXPECT_EQ(ktest::ReadBytes("Data/Scripts/hubert.k"),
              "default action hello { text = \"Hi there.|Hi there.\" }");

    // A blank name falls back to the monster type's name plus .k, so the NPC called Other still
    // gets Smith.k. White space alone counts as blank.
    for (const wchar_t* blank : {L"", L"  \t"}) {
        CNpc other(L"Other", L"", 2, 0, 0, AI_IDLE);
        other.GenerateDefaultScript(blank);
        EXPECT_EQ(other.m_ScriptFile, L"Smith.k");
    }
    EXPECT_EQ(ktest::ReadBytes("Data/Scripts/Smith.k"), "default action hello { text = \"Hi there.|Hi there.\" }");

    // Without a configuration there is no greeting to take, but the script is still written, with
    // an empty text.
    m_Context.m_pConfig = nullptr;
    npc.GenerateDefaultScript(L"plain.k");
    EXPECT_EQ(ktest::ReadBytes("Data/Scripts/plain.k"), "default action hello { text = \"\" }");
}

TEST_F(CNpcScriptTest, KeepsAnExistingFile)
{
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/Smith.k", "action hello { text = \"mine\" }"));
    CNpc npc(L"Hubert", L"", 2, 0, 0, AI_IDLE);
    npc.GenerateDefaultScript(L"");
    EXPECT_EQ(npc.m_ScriptFile, L"Smith.k");
    EXPECT_EQ(ktest::ReadBytes("Data/Scripts/Smith.k"), "action hello { text = \"mine\" }");

    // The link leads out of the script directory to a file that does not exist. Simply opening it
    // for writing would create that file, so the name must count as taken even though its target
    // is missing.
    ASSERT_EQ(symlink("../../elsewhere.k", "Data/Scripts/link.k"), 0);
    npc.GenerateDefaultScript(L"link.k");
    EXPECT_EQ(ktest::ReadBytes("elsewhere.k"), "");
}

TEST_F(CNpcScriptTest, RefusesNamesThatLeaveTheDirectory)
{
    CNpc npc(L"Hubert", L"old.k", 2, 0, 0, AI_IDLE);
    // Covers a parent path, a subdirectory, the bare parent name, a backslash and an absolute
    // path.
    for (const wchar_t* name : {L"../escape.k", L"sub/x.k", L"..", L"a\\b.k", L"/tmp/x.k"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(npc.GenerateDefaultScript(name), qv::CException);
        // The old name has to remain, so a refused name is never stored, not even briefly before
        // the exception.
        EXPECT_EQ(npc.m_ScriptFile, L"old.k");
    }
    EXPECT_EQ(ktest::ReadBytes("Data/escape.k"), "");

    // The fallback name from the monster type is held to the same rule as a name passed in.
    m_Context.m_Info.monsters[2].name = L"../../evil";
    EXPECT_THROW(npc.GenerateDefaultScript(L""), qv::CException);
    // When the type's name is blank too, there is nothing left to build a file name from, and the
    // call throws.
    m_Context.m_Info.monsters[2].name = L" ";
    EXPECT_THROW(npc.GenerateDefaultScript(L""), qv::CException);
    EXPECT_EQ(npc.m_ScriptFile, L"old.k");
}

TEST_F(CNpcScriptTest, MissingDirectoryIsAFileError)
{
    // rmdir works only on an empty directory, which it still is here, as SetUp writes no script.
    ASSERT_EQ(rmdir("Data/Scripts"), 0);
    CNpc npc(L"Hubert", L"old.k", 2, 0, 0, AI_IDLE);
    EXPECT_THROW(npc.GenerateDefaultScript(L"new.k"), qv::CFileException);
    // The new name is taken over only if the file could be written; otherwise the NPC would point
    // to a script that does not exist.
    EXPECT_EQ(npc.m_ScriptFile, L"old.k");
}

} // namespace
