// The hero's casting: the focus check and the aiming command of AttemptCastSpell, the payment and
// training of CastSpell, and the four quick-spell slots with their tool tips.

#include "creatures/CHero.h"

#include "creatures/CDirection.h"
#include "creatures/TAttackInfo.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <algorithm>

namespace {

constexpr int FirstQuickSpellTip = 65; // GUI id of the tool tip of quick slot 0
constexpr uint32_t Blessed = 2;
constexpr uint32_t Cursed = 4;
constexpr uint32_t CastINTTraining = 600;

const TSpellInfo* SpellInfo(uint16_t spell)
{
    // A null result covers both a missing game and an index past the spell list, so callers use it
    // as their validity check.
    const CGameContext* game = GameContext();
    if (!game || spell >= game->m_Info.spells.size())
        return nullptr;
    return &game->m_Info.spells[spell];
}

std::wstring SpellName(uint16_t spell)
{
    const TSpellInfo* info = SpellInfo(spell);
    return info ? std::wstring(info->name) : std::wstring();
}

} // namespace

uint32_t CHero::GetSpellCost(uint16_t spell, uint32_t flags) const
{
    if (flags == Blessed)
        return 1;
    const TSpellInfo* info = SpellInfo(spell);
    return info ? info->focuscostbase : 0;
}

// The pending fields carry the free mark and the flags to CastSpell, which receives only the spell
// number, so they are set before anything else. A true result means that aiming was started or
// CastSpell was called, not that the spell took effect.
bool CHero::AttemptCastSpell(uint16_t spell, bool free, uint32_t flags)
{
    m_PendingSpell = spell;
    m_PendingSpellFree = free;
    m_PendingSpellFlags = flags;
    CGameContext* game = GameContext();
    const TSpellInfo* info = SpellInfo(spell);
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    if (!info || !loc) {
        m_PendingSpell = NoSpell;
        m_PendingSpellFree = false;
        return false;
    }
    if (flags == Cursed)
        Say(L"STR_GAME_MSG_BAD_EFFECT", LMT_INFO);
    // Focus is only compared here; CastSpell does the deduction. A free cast skips both.
    if (!free && m_Focus < GetSpellCost(spell, flags)) {
        m_PendingSpell = NoSpell;
        Say(L"STR_GAME_MSG_NO_MAGIC_FOCUS", LMT_INFO);
        return false;
    }
    if (info->needaim) {
        // The pending spell stays set while the direction is being chosen, and nothing has been
        // paid yet.
        loc->PointDirection(PD_SPELL, nullptr);
        return true;
    }
    // A cell left in the pending target by an earlier command would aim this spell.
    loc->m_PendingTarget = -1;
    CastSpell(spell);
    return true;
}

void CHero::CastSpell(uint16_t spell)
{
    CGameContext* game = GameContext();
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    const TSpellInfo* info = SpellInfo(spell);
    if (!loc || !info)
        return;
    // This check stands before all payment, so a cast stopped by the aura costs no focus or energy
    // and trains nothing.
    if (loc->IsAntiMagicalAuraPresent()) {
        Say(L"STR_LOC_NO_SPELLS", LMT_INFO);
        return;
    }
    // A free cast gives the spell itself no training, but intelligence is trained either way.
    if (!m_PendingSpellFree)
        UseSkill(static_cast<uint16_t>(SpellBase + spell), 1);
    UseAttr(ATTR_INT, CastINTTraining);
    // Focus stops at 0 instead of wrapping: with 3 left and a cost of 5 it becomes 0.
    if (!m_PendingSpellFree)
        m_Focus = m_Focus > info->focuscostbase ? static_cast<uint16_t>(m_Focus - info->focuscostbase) : 0;
    if (m_PendingSpellFlags != Blessed)
        LoseEnergy(info->energyamount);
    // The energy loss can leave the hero with no hit points, and then the spell is not released.
    if (m_HP == 0)
        return;
    game->DrawAll(true);
    TAttackInfo attack;
    attack.m_AttackType = AT_MAGIC;
    attack.m_pAttacker = this;
    loc->CastSpell(HERO_ID, qv::CPoint(m_PosX, m_PosY), spell, attack);
    // The pending fields are cleared only after the location has handled the spell, and are left
    // alone once the game is exiting.
    if (game->m_State != GS_EXITING) {
        m_PendingSpell = NoSpell;
        m_PendingSpellFree = false;
    }
}

void CHero::SetQuickSpell(uint16_t spell, uint16_t slot)
{
    if (slot >= QuickSpellCount)
        return;
    m_QuickSpells[slot] = spell;
    SetQuickSpellTip(slot, spell == NoSpell ? std::wstring() : SpellName(spell));
    // A spell keeps to one slot: putting the spell of slot 0 into slot 2 empties slot 0 and its
    // tip.
    for (uint16_t other = 0; other < QuickSpellCount; ++other)
        if (other != slot && m_QuickSpells[other] == spell) {
            m_QuickSpells[other] = NoSpell;
            SetQuickSpellTip(other, std::wstring());
        }
}

void CHero::SortQuickSpells(uint16_t spell)
{
    if (spell == NoSpell)
        return;
    uint16_t* const end = m_QuickSpells + QuickSpellCount;
    uint16_t* slot = std::find(m_QuickSpells, end, spell);
    // The stored level decides: above 0 the spell should hold a slot, otherwise it is taken out of
    // the one it has.
    const bool known = spell < TableSize && m_Spells[spell].m_Level > 0;
    if (known) {
        if (slot != end)
            return;
        // A newly known spell takes the first empty slot. When all are filled it gets none, and no
        // other spell is pushed out.
        slot = std::find(m_QuickSpells, end, NoSpell);
        if (slot != end) {
            *slot = spell;
            SetQuickSpellTip(static_cast<uint16_t>(slot - m_QuickSpells), SpellName(spell));
        }
    } else if (slot != end) {
        *slot = NoSpell;
        SetQuickSpellTip(static_cast<uint16_t>(slot - m_QuickSpells), std::wstring());
    }
}

void CHero::SetQuickSpellTip(uint16_t slot, const std::wstring& text)
{
    if (CGameContext* game = GameContext())
        game->SetToolTipText(FirstQuickSpellTip + slot, text);
}
