/*
 * Fills m_ExtraData.m_TradeInfo, the trade terms of a script. LoadTradeProfile runs a second
 * script, whose Define calls collect stock and categories in that script's own m_TradeInfo, and
 * then copies the lists into the calling script. The Define calls also work directly in any script
 * that calls them, but a later LoadTradeProfile replaces what they had gathered.
 */
#include "scripting/CScript.h"

#include "script/CScriptException.h"
#include "scripting/ScriptBuiltinsSupport.h"
#include "world/BareName.h"

// The game built-ins of trade: the trade profile a merchant loads and the stock and buy categories
// it defines.

using namespace builtins;

int CScript::BuiltInLoadTradeProfile(std::stack<std::wstring>& a, int, int)
{
    // The script's order is file, buy, sell, restock, goldMin, goldMax; the pops run through it
    // backwards.
    const int goldMax = PopIntArg(a), goldMin = PopIntArg(a), restock = PopIntArg(a);
    const float sell = PopFloatArg(a), buy = PopFloatArg(a);
    const std::wstring file = PopStrArg(a);
    RunLoadTradeProfile(file, buy, sell, restock, goldMin, goldMax);
    return 0;
}

int CScript::BuiltInDefineTradeItem(std::stack<std::wstring>& a, int, int)
{
    const int max = PopIntArg(a), min = PopIntArg(a), period = PopIntArg(a);
    TTradeItem entry;
    entry.m_Type = ResolveItemName(PopStrArg(a));
    entry.m_Period = Low16(period);
    entry.m_Min = static_cast<uint32_t>(min);
    entry.m_Max = static_cast<uint32_t>(max);
    m_ExtraData.m_TradeInfo.m_Stock.push_back(entry);
    return 0;
}

int CScript::BuiltInDefineRandomTradeItem(std::stack<std::wstring>& a, int, int)
{
    const int category = PopIntArg(a), period = PopIntArg(a);
    TTradeItem entry;
    // A random entry names no item: m_Type holds the RandomType mark and m_Max carries the
    // category instead of an upper count.
    entry.m_Type = TTradeItem::RandomType;
    entry.m_Period = Low16(period);
    entry.m_Max = static_cast<uint32_t>(category);
    m_ExtraData.m_TradeInfo.m_Stock.push_back(entry);
    return 0;
}

int CScript::BuiltInDefineBuyCategory(std::stack<std::wstring>& a, int, int)
{
    m_ExtraData.m_TradeInfo.m_Categories.push_back(Low16(PopIntArg(a)));
    return 0;
}

void CScript::RunLoadTradeProfile(const std::wstring& file, float buy, float sell, int restock, int goldMin,
                                  int goldMax)
{
    // A profile that loads a profile could load itself without end; its name stays inside the
    // scripts' directory.
    if (m_bProfileRun)
        Raise(SE_BUILTIN, L"LoadTradeProfile: not allowed inside a trade profile ('" + file + L"')", L"ExecuteFunction",
              __LINE__);
    if (!IsBareName(file))
        Raise(SE_BUILTIN, L"LoadTradeProfile: invalid profile file name '" + file + L"'", L"ExecuteFunction", __LINE__);
    CScript profile(L"");
    // Must be set before the profile executes, as it is what makes a nested LoadTradeProfile
    // raise.
    profile.m_bProfileRun = true;
    profile.LoadFile(L"Data/Scripts/" + file);
    profile.Parse();
    TTradeInfo& terms = profile.m_ExtraData.m_TradeInfo;
    // Gold is kept as a stock entry of its own, added ahead of those the profile defines while it
    // runs.
    TTradeItem gold;
    gold.m_Type = TTradeInfo::GoldType;
    gold.m_Period = TTradeInfo::GoldPeriod;
    gold.m_Min = static_cast<uint32_t>(goldMin);
    gold.m_Max = static_cast<uint32_t>(goldMax);
    terms.m_Stock.push_back(gold);
    if (!profile.IsParsed())
        profile.Raise(SE_RUNTIME, L"script not parsed", L"ExecuteFunction", __LINE__);
    profile.InitExecution();
    profile.CScriptBase::Execute();
    // The caller's terms are first touched here, so a profile that raises earlier leaves them as
    // they were.
    TTradeInfo& own = m_ExtraData.m_TradeInfo;
    for (TTradeInfo* t : {&terms, &own}) {
        t->m_CanTrade = 1;
        t->m_BuyFactor = buy;
        t->m_SellFactor = sell;
        // Only the low 8 bits are kept, so values from 0 to 255 arrive unchanged.
        t->m_DailyRestock = static_cast<uint8_t>(static_cast<uint32_t>(restock) & 0xFFu);
        t->m_GoldMin = static_cast<uint32_t>(goldMin);
        t->m_GoldMax = static_cast<uint32_t>(goldMax);
    }
    // Assignment, not appending: loading a second profile drops the stock and categories of the
    // first.
    own.m_Stock = terms.m_Stock;
    own.m_Categories = terms.m_Categories;
}
