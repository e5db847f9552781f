// The NPC's bank and merchant stock: the deposit in the script variables "bank_deposit" and
// "bank_deposit_time", adding to the stock, the daily restock from the stock template and the
// initial stocking.

#include "creatures/CNpc.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "script/CVariable.h"
#include "world/CGameContext.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

const wchar_t* const kSource = L"Npc.cpp";
const wchar_t* const DepositName = L"bank_deposit";
const wchar_t* const DepositTimeName = L"bank_deposit_time";

CItem TypeDefaults(uint16_t type, uint32_t count)
{
    return CItem(type, count, 0, 0, 0, 0, 0, 0, 0);
}

// Both bounds are capped alike, so a range of 5 to 3000000000 is drawn as 5 to 2147483647.
int32_t RandCount(uint32_t minimum, uint32_t maximum)
{
    // Counts above the generator's signed range are drawn within it.
    constexpr uint32_t Top = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    return qv::CRnd::Rand(static_cast<int32_t>(std::min(minimum, Top)), static_cast<int32_t>(std::min(maximum, Top)));
}

} // namespace

// The reference leads to the script's own variable, so a SetValue through it changes the script's
// state directly. The function argument only names the calling method in the exception.
CVariable& CNpc::BankVariable(const wchar_t* name, const wchar_t* function)
{
    CVariable* variable = m_Script->GetVariable(name, false);
    if (!variable)
        throw qv::CException(std::wstring(L"Cannot find variable ") + name + L".", __LINE__, kSource, function, true);
    return *variable;
}

void CNpc::BankDeposit(uint32_t amount)
{
    // Both variables are found before the deposit changes.
    CVariable& deposit = BankVariable(DepositName, L"BankDeposit");
    CVariable& time = BankVariable(DepositTimeName, L"BankDeposit");
    const uint64_t before = deposit.GetValue();
    // An unsigned sum that wraps ends up below its starting value: 2^64 - 10 plus 20 gives 10, so
    // the deposit becomes 2^64 - 1 instead.
    const uint64_t sum = before + amount < before ? std::numeric_limits<uint64_t>::max() : before + amount;
    deposit.SetValue(sum);
    const CGameContext* game = GameContext();
    time.SetValue(game ? game->GetGameTimeInSeconds() : 0);
}

// Asking for 100 from a deposit of 60 leaves amount at 60 and the deposit at 0. The narrowing cast
// loses nothing, as the balance is then below a 32-bit number. The deposit time is not touched.
void CNpc::BankWithdraw(uint32_t& amount)
{
    CVariable& deposit = BankVariable(DepositName, L"BankWithdraw");
    const uint64_t balance = deposit.GetValue();
    if (balance < amount) {
        amount = static_cast<uint32_t>(balance);
        deposit.SetValue(0);
    } else {
        deposit.SetValue(balance - amount);
    }
}

void CNpc::BankGetDepositValue(uint32_t& amount, uint64_t& time)
{
    // Both variables are read before either output is written, so an exception leaves the caller's
    // values as they were.
    const uint64_t balance = BankVariable(DepositName, L"BankGetDepositValue").GetValue();
    const uint64_t stamp = BankVariable(DepositTimeName, L"BankGetDepositValue").GetValue();
    amount = static_cast<uint32_t>(std::min<uint64_t>(balance, 0xFFFFFFFFu));
    time = stamp;
}

uint64_t CNpc::BankBalance()
{
    return BankVariable(DepositName, L"BankBalance").GetValue();
}

// An item without an equal stack is appended at once; unlike Supply, this does not look for an
// empty slot to reuse.
void CNpc::InvAdd(const CItem& item)
{
    for (CItem& stack : m_Stock)
        if (stack == item) {
            // The count saturates rather than wrapping round to a few pieces.
            const uint64_t sum = uint64_t(stack.m_Count) + item.m_Count;
            stack.m_Count = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
            return;
        }
    m_Stock.push_back(item);
}

void CNpc::Supply(uint16_t day)
{
    // A copy, so the extra entries of day 0 never enter the trade terms and later restocks do not
    // see them.
    std::vector<TTradeItem> entries = m_TradeInfo.m_Stock;
    if (day == 0 && entries.size() >= 2 && entries[1].m_Type == TTradeItem::RandomType) {
        const int32_t extra = qv::CRnd::Rand(40, 60);
        const TTradeItem second = entries[1];
        entries.insert(entries.end(), static_cast<size_t>(std::max(extra, 0)), second);
    }
    for (const TTradeItem& entry : entries) {
        // A period of 3 restocks on days 3, 6, 9 and so on, while day 0 divides evenly by every
        // period and takes all entries that have one. The zero test must come first to avoid a
        // division by zero.
        if (entry.m_Period == 0 || day % entry.m_Period != 0)
            continue;
        const bool random = entry.m_Type == TTradeItem::RandomType;
        // For a random entry m_Max goes to the item choice and is no count; such an entry supplies
        // a single piece.
        const uint16_t type = random ? CItem::GetRndItem({}, entry.m_Max, true) : entry.m_Type;
        CItem* slot = nullptr;
        for (CItem& stack : m_Stock)
            if (stack.m_Count != 0 && stack.m_Type == type) {
                slot = &stack;
                break;
            }
        // Only when no filled stack has the type is an empty slot reused; failing that too, slot
        // stays null and the item is appended.
        if (!slot)
            for (CItem& stack : m_Stock)
                if (stack.m_Count == 0) {
                    slot = &stack;
                    break;
                }
        uint32_t minimum = 1, maximum = 1;
        if (!random) {
            minimum = entry.m_Min;
            maximum = std::max(entry.m_Max, entry.m_Min);
            // A minimum of 0 marks an entry that may fail to appear: one draw decides between
            // skipping it and supplying exactly one piece, whatever its maximum.
            if (minimum == 0) {
                if (qv::CRnd::Chance(1, 2))
                    continue;
                minimum = maximum = 1;
            }
        }
        if (!slot) {
            m_Stock.push_back(TypeDefaults(type, static_cast<uint32_t>(RandCount(minimum, maximum))));
            continue;
        }
        // The drawn count replaces the old one and is not added to it. For an entry of 5 to 10, a
        // stack of 7 is drawn anew within that range, while a stack of 12 is left alone.
        if (random || slot->m_Count < maximum) {
            const uint32_t count = static_cast<uint32_t>(RandCount(minimum, maximum));
            // An empty slot may still describe another item, so it is overwritten whole; a filled
            // stack keeps its other fields.
            if (slot->m_Count == 0)
                *slot = TypeDefaults(type, count);
            else
                slot->m_Count = count;
        }
    }
}

// Needs the trade terms in place, which is why ReparseScript calls it after the profile has run.
// The carried items come last: Supply finds stacks by type and could otherwise replace their
// counts.
void CNpc::InitialStock()
{
    m_Stock.clear();
    Supply(0);
    const TMonsterInfo* info = GetTypeInfo();
    if (!info)
        return;
    for (const auto& carried : info->inventory)
        InvAdd(TypeDefaults(carried.first, carried.second));
}
