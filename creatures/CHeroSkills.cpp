// The hero's skills and spells: levels, training by use, quick-spell slots and the active use of a
// skill (first aid here, the crafts in CHeroCrafts.cpp).

#include "creatures/CHero.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "creatures/CDirection.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int MaxSkillLevel = 100;
constexpr uint32_t FirstAidRestTurns = 60;

std::wstring SpellName(unsigned index)
{
    const CGameContext* game = GameContext();
    if (!game || index >= game->m_Info.spells.size())
        return std::wstring();
    return game->m_Info.spells[index].name;
}

// The new level of a change by delta; false when the level is already at the top and would rise.
bool ChangedLevel(uint8_t old, int delta, uint8_t& level)
{
    // The sum is formed in a wider signed type so a negative delta cannot wrap. From level 98, a
    // delta of +5 gives 103 and is stored as 100; from level 3, a delta of -5 gives -2 and is
    // stored as 0.
    const long long sum = static_cast<long long>(old) + delta;
    if (sum > MaxSkillLevel) {
        // On this refusal level is left unwritten, so callers must test the result before reading
        // it.
        if (old == MaxSkillLevel)
            return false;
        level = MaxSkillLevel;
    } else {
        level = static_cast<uint8_t>(std::max<long long>(sum, 0));
    }
    return true;
}

// The turns one use of first aid takes off an entry: 1 + (level - 1) x (most - 1) / 99, truncated
// and kept between 1 and most.
uint32_t Relief(uint8_t level, uint32_t most)
{
    // With most at 30, level 1 gives 1, level 50 gives 15 (15.35 truncated) and level 100 gives
    // the full 30.
    const long double v =
        1.0L + (static_cast<long double>(level) - 1.0L) * (static_cast<long double>(most) - 1.0L) / 99.0L;
    // The upper bound is itself raised to 1, so the result is 1 even when most is 0.
    return static_cast<uint32_t>(std::min(std::max(std::trunc(v), 1.0L), static_cast<long double>(std::max(most, 1u))));
}

} // namespace

// Ids below SpellBase index m_Skills and the rest index m_Spells from SpellBase on. An id past
// either table yields nullptr, which callers must check.
TSkillRecord* CHero::SkillRecord(uint16_t id)
{
    if (id < SpellBase)
        return id < TableSize ? &m_Skills[id] : nullptr;
    const unsigned spell = id - SpellBase;
    return spell < TableSize ? &m_Spells[spell] : nullptr;
}

void CHero::AdvanceSkillLevel(uint16_t id, int delta, bool quiet)
{
    TSkillRecord* record = SkillRecord(id);
    if (!record)
        return;
    ForgetSkills();
    const uint8_t old = record->m_Level;

    if (id < SpellBase) {
        uint8_t level = 0;
        if (!ChangedLevel(old, delta, level))
            return;
        record->m_Level = level;
        if (quiet)
            return;
        // Experience restarts from zero, so a surplus is not carried into the next level. In quiet
        // mode a skill keeps its experience and idle count.
        record->m_XP = 0;
        record->m_Idle = 0;
        // The unnamed weapon skill 0 and the skills past the named ones have no name to announce.
        CGameContext* game = GameContext();
        if (!game || id == 0 || id > LastNamedSkill)
            return;
        const wchar_t* textId = level == 1 ? L"STR_OTHER_SKILL_LEARN" : L"STR_OTHER_SKILL_LEVEL";
        Say(CheckedStrf(CreatureStrings().GetString(textId), L"%s", game->GetSkillName(id, false)), LMT_INFO);
        return;
    }

    const unsigned spell = id - SpellBase;
    if (old == 0 && !quiet)
        Say(CheckedStrf(CreatureStrings().GetString(L"STR_OTHER_SPELL_LEARN"), L"%s", SpellName(spell)), LMT_INFO);
    uint8_t level = 0;
    if (!ChangedLevel(old, delta, level))
        return;
    record->m_Level = level;

    // The level must be stored first, because SortQuickSpells reads it to decide whether the spell
    // takes a slot or loses the one it has. This runs for quiet changes too.
    SortQuickSpells(static_cast<uint16_t>(spell));
    if (!quiet) {
        record->m_XP = 0;
        record->m_Idle = 0;
    }
}

void CHero::UseSkill(uint16_t id, uint32_t xp)
{
    TSkillRecord* record = SkillRecord(id);
    if (!record)
        return;
    // The threshold is read before ForgetSkills and before the gain, so it belongs to the level
    // held on entry.
    const uint32_t needed = NeededXP(id);
    ForgetSkills();
    // Use alone cannot teach a skill: at level 0 no experience is gained.
    if (record->m_Level == 0)
        return;
    const uint32_t gained = xp != 0 ? xp : static_cast<uint32_t>(qv::CRnd::Rand(1, 5));
    // The addition saturates. Three below the maximum, a gain of 5 stops at the maximum instead of
    // wrapping round to 1.
    const uint32_t room = std::numeric_limits<uint32_t>::max() - record->m_XP;
    record->m_XP = gained > room ? std::numeric_limits<uint32_t>::max() : record->m_XP + gained;
    record->m_Idle = 0;
    // One call raises the level by at most one step. At the top level experience still
    // accumulates, with no further effect here.
    if (record->m_Level < MaxSkillLevel && record->m_XP >= needed)
        AdvanceSkillLevel(id, +1, false);
}

void CHero::TrySkill(uint16_t id)
{
    switch (id) {
    case SKILL_FIRSTAID:
        FirstAid();
        break;
    case SKILL_SMITHING:
        Smith();
        break;
    case SKILL_MINING:
        Mine();
        break;
    case SKILL_FOUNDING:
        Found();
        break;
    case SKILL_TRAPS:
        if (CGameContext* game = GameContext())
            if (game->m_pCurLoc)
                game->m_pCurLoc->PointDirection(PD_SET_TRAP, nullptr);
        break;
    default:
        break;
    }
}

void CHero::FirstAid()
{
    const TSkillRecord& skill = m_Skills[SKILL_FIRSTAID];
    // UseSkill resets the idle count, so a second use is refused at 59 idle turns and allowed at
    // 60. Zero experience lifts the wait, which is also the case right after a level is gained.
    if (skill.m_Idle < FirstAidRestTurns && skill.m_XP != 0) {
        Say(L"STR_OTHER_SKILL_USED_TOO_OFTEN", LMT_INFO);
        return;
    }
    TStateInfo* entry = nullptr;
    // One use treats one condition: poisoning is looked at only when there is no bleeding.
    if (m_States.Find(ST_BLEEDING, &entry) != NOSTATE) {
        const uint16_t turns = entry->Turns;
        const uint32_t relief = Relief(skill.m_Level, turns);
        // The relief may reach the whole duration, so level 100 stops any bleeding at once and a
        // last remaining turn is removed at any level.
        if (relief >= turns) {
            m_States.DeleteMatching(ST_BLEEDING);
            Say(L"STR_FIRSTAID_STOPPED_BLEEDING", LMT_INFO);
        } else {
            entry->Turns = static_cast<uint16_t>(turns - relief);
            Say(L"STR_FIRSTAID_REDUCED_BLEEDING", LMT_INFO);
        }
    } else if (m_States.Find(ST_POISONED, &entry) != NOSTATE) {
        const uint16_t turns = entry->Turns;
        // Poisoning is relieved by at most half its turns: at level 100, 40 turns drop to 20. With
        // 1 turn left the half is 0, so the relief is set to 1 and the entry is deleted.
        const uint16_t half = static_cast<uint16_t>(turns / 2);
        const uint32_t relief = half == 0 ? 1 : Relief(skill.m_Level, half);
        if (relief < turns) {
            entry->Turns = static_cast<uint16_t>(turns - relief);
            Say(L"STR_FIRSTAID_REDUCED_POISONING", LMT_INFO);
        } else {
            m_States.DeleteMatching(ST_POISONED);
            Say(L"STR_FIRSTAID_STOPPED_POISONING", LMT_INFO);
        }
    } else {
        // Returning here skips UseSkill, so a pointless attempt neither trains the skill nor
        // starts the rest period.
        Say(L"STR_FIRSTAID_NOPOINT", LMT_INFO);
        return;
    }
    UseSkill(SKILL_FIRSTAID, static_cast<uint32_t>(qv::CRnd::Rand(1, 3)));
}
