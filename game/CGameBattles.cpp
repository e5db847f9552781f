// The game's services to scripts and dialog targets: battles between named groups and their
// registry, the companion's orders, and the bank between the hero and a banker NPC.

#include "game/CGame.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/qvstring.h"
#include "creatures/CDirection.h"
#include "creatures/CGroup.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "game/base/CheckedFormat.h"
#include "script/TQuestItem.h"
#include "scripting/CScript.h"
#include "world/CLoc.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <vector>

namespace {

// Groups are looked up by name and their members by id in the current location. Battle makes two
// groups enemies and records the pair; the winner is not stored but worked out on request from who
// still has health. IssueOrder swaps the order states of a companion. For the bank,
// InvokeBankAction asks for an amount and BankDepositGold or BankWithdrawGold moves it, returning
// what really moved.
const wchar_t* const kSource = L"CGame.cpp";
constexpr uint16_t GoldType = 9;

// The companion's orders but the attack: the order's state, whether the companion keeps it, and
// the log line with its built-in form.
struct TOrder {
    EStateType order;
    bool stays;
    const wchar_t* message;
    const wchar_t* fallback;
};
constexpr TOrder Orders[] = {
    {ST_ORDER_WAIT, true, L"STR_OTHER_ORDER_WAIT", L"%s waits here."},
    {ST_ORDER_GOODBYE, false, L"STR_OTHER_ORDER_GOODBYE", L"%s bids you farewell."},
    {ST_ORDER_FOLLOW, true, L"STR_OTHER_ORDER_FOLLOW", L"%s follows you."},
};

// The creature of the current location that a member id names; null for an id of no creature.
CMonster* Member(const CLoc* loc, uint32_t id)
{
    if (!loc)
        return nullptr;
    // Only the low 16 bits select the creature: id 0x00030005 gives index 5. The slot found may
    // itself hold null, so callers check the result either way.
    const uint32_t index = id & 0xFFFFu;
    if (index >= loc->m_Monsters.size())
        return nullptr;
    return loc->m_Monsters[index];
}

// One member with health left is enough. Ids that lead to no creature count as dead, so an empty
// group, or any group while there is no location, is not alive.
bool IsGroupAlive(const CLoc* loc, const CGroup& group)
{
    for (uint32_t id : group.m_MemberIDs) {
        const CMonster* m = Member(loc, id);
        if (m && m->m_HP != 0)
            return true;
    }
    return false;
}

// Turns a failed lookup into an exception, so the result needs no check. The error names
// GetBattleResults because that is the only caller.
const CGroup& GroupByName(const std::wstring& name)
{
    unsigned int id = 0;
    const CGroup* group = CGroup::FindGroup(name, id) ? CGroup::GetGroup(id) : nullptr;
    if (!group)
        throw qv::CException(L"Group not found: " + name, __LINE__, kSource, L"GetBattleResults", true);
    return *group;
}

} // namespace

void CGame::Battle(const std::wstring& firstGroup, const std::wstring& secondGroup, const std::wstring& name)
{
    unsigned int firstId = 0, secondId = 0;
    CGroup* first = CGroup::FindGroup(firstGroup, firstId) ? CGroup::GetGroup(firstId) : nullptr;
    CGroup* second = CGroup::FindGroup(secondGroup, secondId) ? CGroup::GetGroup(secondId) : nullptr;
    if (!first || !second) {
        // When both groups are missing, only the first is named. Nothing is recorded in that case,
        // so this call adds no battle for FindBattle to find.
        std::wcout << qv::yellow << L"Warning, group not found - " << (first ? secondGroup : firstGroup)
                   << qv::eendl;
        return;
    }
    first->AddEnemy(second->m_GroupID);
    second->AddEnemy(first->m_GroupID);
    // The loops run over copies, so a change to either member list during the calls below cannot
    // invalidate them.
    const std::vector<uint32_t> firstMembers = first->m_MemberIDs, secondMembers = second->m_MemberIDs;
    for (uint32_t a : firstMembers)
        for (uint32_t b : secondMembers) {
            CMonster* ma = Member(m_pCurLoc, a);
            CMonster* mb = Member(m_pCurLoc, b);
            // Each side is handled on its own: when one member is missing from the location, the
            // other still gets its id as an enemy and goes on the attack.
            if (ma) {
                ma->AddEnemy(b);
                ma->m_Activity = AI_ATTACK;
            }
            if (mb) {
                mb->AddEnemy(a);
                mb->m_Activity = AI_ATTACK;
            }
        }
    // The names are stored rather than the groups, so each later query looks the groups up again.
    m_Battles.emplace_back(name, firstGroup, secondGroup);
}

void CGame::FindBattle(const std::wstring& name, TBattleInfo& out) const
{
    // The search stops at the first match, so of two battles with the same name the earlier in the
    // list is reported.
    for (const TBattleInfo& battle : m_Battles)
        if (qv::equals(battle.m_Name, name, false)) {
            out = battle;
            return;
        }
    throw qv::CException(L"Battle not found: " + name, __LINE__, kSource, L"FindBattle", true);
}

std::wstring CGame::GetBattleWinner(const std::wstring& name) const
{
    TBattleInfo battle;
    FindBattle(name, battle);
    // Starts empty and stays so when neither side has survivors; an empty name therefore means
    // either that both sides still live or that both are dead.
    std::wstring winner;
    GetBattleResults(battle, winner);
    return winner;
}

// Sets winner to the only group left alive and clears it while both live. With no survivors winner
// keeps the value the caller gave it. Throws when either group no longer exists.
void CGame::GetBattleResults(const TBattleInfo& battle, std::wstring& winner) const
{
    const CGroup& first = GroupByName(battle.m_FirstGroup);
    const CGroup& second = GroupByName(battle.m_SecondGroup);
    const bool firstAlive = IsGroupAlive(m_pCurLoc, first);
    const bool secondAlive = IsGroupAlive(m_pCurLoc, second);
    if (firstAlive && secondAlive)
        winner.clear();
    else if (firstAlive)
        winner = first.m_Name;
    else if (secondAlive)
        winner = second.m_Name;
}

void CGame::IssueOrder(CMonster* companion, EStateType order)
{
    if (!companion)
        return;
    if (order == ST_ATTACKING) {
        // The attack has no row in the Orders table because it needs a victim, which is chosen
        // after this call returns.
        companion->AddState(ST_ATTACKING, false, TStateInfo::Permanent, 0);
        // The player now points at the victim; the order command finds the companion again by
        // its id, so a companion gone meanwhile is noticed.
        if (m_pCurLoc) {
            m_pCurLoc->m_PendingTarget = static_cast<int32_t>(companion->m_ID);
            m_pCurLoc->PointDirection(PD_ORDER_ATTACK, nullptr);
        }
        return;
    }
    const TOrder* given = nullptr;
    for (const TOrder& row : Orders)
        if (row.order == order)
            given = &row;
    // A state that is not in the table changes nothing and logs nothing.
    if (!given)
        return;
    // An order ends the others; it stays as a state of its own unless it ends the company.
    for (EStateType other : {ST_ATTACKING, ST_ORDER_WAIT, ST_ORDER_FOLLOW})
        if (other != order)
            companion->RemoveState(other, TStateInfo::Permanent);
    // ST_ORDER_WAIT removes the attack and follow states and adds its own; ST_ORDER_GOODBYE
    // removes all three and adds none.
    if (given->stays)
        companion->AddState(order, false, TStateInfo::Permanent, 0);
    const std::wstring name = companion->GetStatName(CASE_M, true);
    const qvstring text = CheckedStrf(m_Strings.GetString(given->message), given->fallback, name);
    LogMsg(text.c_str(), LMT_INFO, false);
}

unsigned CGame::BankDepositProposal(unsigned gold)
{
    // Three quarters of the gold, rounded to the nearest whole: 10 gives 7.5 + 0.5 = 8, and 3
    // gives 2.75, cut to 2.
    const float scaled = static_cast<float>(gold) * 0.75f + 0.5f;
    const double truncated = std::floor(static_cast<double>(scaled));
    // Converting a value beyond the range of unsigned is undefined, so it is capped before the
    // cast.
    unsigned proposal = truncated >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<unsigned>(truncated);
    if (proposal < 1)
        proposal = 1;
    // Matters for a hero without gold: the minimum of 1 above is brought back to 0.
    return proposal > gold ? gold : proposal;
}

unsigned CGame::BankDepositGold(CNpc& banker, unsigned amount)
{
    if (!m_pHero || amount == 0)
        return 0;
    // The variables are checked before any gold moves.
    uint32_t balance = 0;
    uint64_t time = 0;
    banker.BankGetDepositValue(balance, time);
    const unsigned before = m_pHero->GetTotalGoldAmount();
    TQuestItem query(GoldType);
    // A count of -1 would mean whole stacks: the query stays a positive count.
    const unsigned wanted = std::min({amount, before, 0x7FFFFFFFu});
    if (wanted == 0)
        return 0;
    query.m_Count = static_cast<int>(wanted);
    m_pHero->TakeItem(query);
    const unsigned after = m_pHero->GetTotalGoldAmount();
    // The banker is credited with what really left the hero, not with what was asked for. The
    // comparison keeps the unsigned subtraction from wrapping.
    const unsigned taken = before > after ? before - after : 0;
    if (taken)
        banker.BankDeposit(taken);
    return taken;
}

unsigned CGame::BankWithdrawGold(CNpc& banker, unsigned amount)
{
    if (!m_pHero || amount == 0)
        return 0;
    // Goes in as the wish and is read again after BankWithdraw; zero then means that nothing is
    // paid out.
    uint32_t taken = amount;
    banker.BankWithdraw(taken);
    if (taken == 0)
        return 0;
    CItem gold;
    gold.m_Type = GoldType;
    gold.m_Count = taken;
    // Gold the inventory does not accept is laid on the hero's own cell, and still counts as
    // withdrawn.
    if (m_pHero->InvAdd(gold) != CHero::InvAdded && m_pCurLoc)
        m_pCurLoc->AddItem(m_pHero->m_PosX, m_pHero->m_PosY, gold);
    return taken;
}

void CGame::InvokeBankAction(EBankAction action, CNpc* banker)
{
    switch (action) {
    // The script needs neither a banker nor a hero, so neither is checked here.
    case BANK_SCRIPT:
        if (m_pBankScript)
            m_pBankScript->ExecuteScript(STYPE_DIALOG);
        return;
    case BANK_DEPOSIT: {
        if (!banker || !m_pHero)
            return;
        // A banker without the bank variables is refused before the prompt opens.
        uint32_t balance = 0;
        uint64_t time = 0;
        banker->BankGetDepositValue(balance, time);
        const unsigned gold = m_pHero->GetTotalGoldAmount();
        // An answer of 0 is harmless, since BankDepositGold returns at once for it.
        const unsigned n =
            GetNumber(0, gold, BankDepositProposal(gold), m_Strings.GetString(L"STR_BANK_DEPOSIT_PROMPT"));
        BankDepositGold(*banker, n);
        return;
    }
    case BANK_WITHDRAW: {
        if (!banker || !m_pHero)
            return;
        uint32_t deposit = 0;
        uint64_t time = 0;
        banker->BankGetDepositValue(deposit, time);
        // The whole deposit is both the limit and the proposal.
        const unsigned n = GetNumber(0, deposit, deposit, m_Strings.GetString(L"STR_BANK_WITHDRAW_PROMPT"));
        BankWithdrawGold(*banker, n);
        return;
    }
    default: return;
    }
}
