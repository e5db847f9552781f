// NPCs on the game's scripts: the reparse of real dialog scripts, the banker's variable, the
// trade-profile kind and copies that stay game scripts.

#include <gtest/gtest.h>

#include "common/ScratchDir.h"
#include "common/ScriptingTestUtil.h"
#include "creatures/CNpc.h"
#include "script/CScriptException.h"
#include "scripting/CNpcScriptHost.h"
#include "scripting/CScript.h"

#include <sys/stat.h>

namespace {

const char* const kBanker = "default\n"
                            "action hello {\n"
                            "  text = \"Witaj.|Welcome.\"\n"
                            "  option \"Konto.|My account.\" BANK\n"
                            "  option \"Koniec.|Bye.\" end\n"
                            "}\n"
                            "var bank_deposit_time = 0\n";

class CNpcScriptHostTest : public ::testing::Test {
protected:
    CNpcScriptHostTest()
    {
        mkdir("Data", 0755);
        mkdir("Data/Scripts", 0755);
        ktest::LoadErrorTexts();
        TMonsterInfo keeper;
        keeper.name = keeper.nameb = L"keeper";
        keeper.hp = 10;
        m_Context.m_Info.monsters.push_back(keeper);
        CNpcScriptHost::Install();
    }
    ~CNpcScriptHostTest() override { CNpc::SetScriptHost(nullptr); }

    void Write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/" + name, text));
    }

    ktest::ScratchDir m_Dir;
    ktest::CScriptingContext m_Context;
};

TEST_F(CNpcScriptHostTest, BankerGetsAWideDeposit)
{
    Write("ilvo.k", kBanker);
    CNpc npc(L"Ilvo", L"ilvo.k", 0, 1, 1, AI_IDLE);
    ASSERT_NE(dynamic_cast<CScript*>(&npc.GetScript()), nullptr);
    npc.ReparseScript(false, false);
    CVariable* deposit = npc.GetScript().GetVariable(L"bank_deposit", false);
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(deposit->GetValue(), 0u);
    m_Context.m_Time = 42;
    npc.BankDeposit(0xFFFFFFFFu);
    npc.BankDeposit(2);
    EXPECT_EQ(npc.BankBalance(), 0x100000001ull);
    EXPECT_EQ(npc.GetScript().GetVariable(L"bank_deposit_time", false)->GetValue(), 42u);

    // Kept variables come back from the file's parse with their values; a fresh reparse of a
    // script that declares the variable itself is an error.
    npc.ReparseScript(true, false);
    EXPECT_EQ(npc.BankBalance(), 0x100000001ull);
    Write("ilvo.k", std::string(kBanker) + "var bank_deposit = 5\n");
    EXPECT_THROW(npc.ReparseScript(false, false), CScriptException);
}

TEST_F(CNpcScriptHostTest, ProfileKindWithoutACallZeroesTheTerms)
{
    Write("plain.k", "default action hello { text = \"A.|B.\" }\n");
    CNpc npc(L"Plain", L"plain.k", 0, 1, 1, AI_IDLE);
    auto& script = dynamic_cast<CScript&>(npc.GetScript());
    TTradeInfo& terms = script.GetExtraData().m_TradeInfo;
    terms.m_CanTrade = 1;
    terms.m_BuyFactor = 2.0f;
    terms.m_GoldMax = 9;
    terms.m_Stock = {{1, 1, 1, 1}};
    npc.ReparseScript(false, false);
    EXPECT_EQ(npc.m_TradeInfo.m_CanTrade, 0);
    EXPECT_EQ(npc.m_TradeInfo.m_BuyFactor, 0.0f);
    EXPECT_EQ(npc.m_TradeInfo.m_GoldMax, 0u);
    // The lists stay as the script held them.
    ASSERT_EQ(npc.m_TradeInfo.m_Stock.size(), 1u);
    EXPECT_EQ(npc.GetScript().GetVariable(L"bank_deposit", false), nullptr);

    // A copy is a game script of its own that reparses the same way.
    CNpc copy;
    copy = npc;
    ASSERT_NE(dynamic_cast<CScript*>(&copy.GetScript()), nullptr);
    copy.ReparseScript(false, false);
    EXPECT_TRUE(copy.GetScript().IsLoaded());
}

TEST_F(CNpcScriptHostTest, ProfileKindRunsOnlyTheProfileCall)
{
    // Nothing but the call runs: the print before it stays silent, and the call fills the terms.
    Write("wares.k", "");
    auto s = ktest::MakeGameScript(L"println \"before\"\nLoadTradeProfile(\"wares.k\", 1.0, 1.0, 1, 1, 2)\n");
    ASSERT_EQ(ktest::ParseOnly(*s).code, 0);
    ktest::CaptureOut out;
    s->ExecuteScript(STYPE_TRADE_PROFILE);
    EXPECT_EQ(out.Text().find(L"before"), std::wstring::npos);
    EXPECT_EQ(s->GetExtraData().m_TradeInfo.m_CanTrade, 1);
    EXPECT_EQ(s->GetExtraData().m_TradeInfo.m_Stock.size(), 1u);
}

} // namespace
