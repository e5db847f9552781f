#include "creatures/CDirAttack.h"

#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/DirectionSupport.h"
#include "game/base/CheckedFormat.h"
#include "items/CItem.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

// The commands of fighting: ordering an attack, throwing or shooting at a cell, aiming a spell, and the
// question before attacking a creature that is not hostile.

using namespace direction;

namespace {

// The living creature of the location with the id; null when it is gone or dead.
CMonster* LivingCreature(CLoc& loc, uint32_t id)
{
    for (CMonster* creature : loc.m_Monsters)
        if (creature && creature->m_ID == id)
            return creature->m_HP != 0 ? creature : nullptr;
    return nullptr;
}

} // namespace

void CDirOrderAttack::DisplayPrompt()
{
    CDirectionAim::DisplayPrompt();
    SetPrompt(Text(L"STR_OTHER_ATTACK_POINT_TARGET"));
}

void CDirOrderAttack::PerformAction()
{
    // The order left the companion's id here; the aim step writes the picked cell over it.
    const uint32_t companionId = static_cast<uint32_t>(m_pLoc->m_PendingTarget);
    if (!Aim())
        return;
    CLoc& loc = *m_pLoc;
    const uint16_t index = loc.m_MonsterMap.At(m_TargetX, m_TargetY);
    if (index == NO_MONSTER || index == HERO_MARKER) {
        Close();
        return;
    }
    CMonster* target = index < loc.m_Monsters.size() ? loc.m_Monsters[index] : nullptr;
    CMonster* companion = LivingCreature(loc, companionId);
    if (target && companion && target != companion && (target->m_Present & 1) != 0 && target->m_HP != 0) {
        companion->AddEnemy(target->m_ID);
        if (CGameContext* game = GameContext()) {
            const std::wstring text = CheckedStrf(Text(L"STR_OTHER_ORDER_ATTACK"), L"%s %s",
                                                  companion->GetStatName(CASE_M, true),
                                                  target->GetStatName(CASE_B, false));
            game->LogMsg(text.c_str(), LMT_INFO, false);
        }
    }
    Close();
}

void CDirRanged::DisplayPrompt()
{
    CDirectionAim::DisplayPrompt();
    if (m_pHero && m_pHero->Where(4) != 0) {
        SetPrompt(Text(L"STR_OTHER_RANGED_AIM_BOW"));
        return;
    }
    if (const uint16_t hand = m_pHero ? m_pHero->Where(5) : 0) {
        SetPrompt(CheckedStrf(Text(L"STR_OTHER_RANGED_AIM"), L"%s",
                              m_pHero->m_Equip[hand].GetStatName(CASE_M, false, true, false)));
        return;
    }
    if (CGameContext* game = GameContext())
        game->LogMsg(Text(L"STR_GAME_MSG_NOWEAPON").c_str(), LMT_INFO, false);
    Close();
}

void CDirRanged::PerformAction()
{
    if (!Aim())
        return;
    CLoc& loc = *m_pLoc;
    const uint16_t x = m_TargetX, y = m_TargetY;
    // Closed before the throw: the flight may take the hero's life, and the game then cancels
    // whatever is pending; nothing of this command is touched after Close.
    Close();
    loc.ThrowItem(x, y);
}

void CDirSpell::DisplayPrompt()
{
    CDirectionAim::DisplayPrompt();
    const CGameContext* game = GameContext();
    std::wstring name;
    if (game && m_pHero && m_pHero->m_PendingSpell < game->m_Info.spells.size())
        name = game->m_Info.spells[m_pHero->m_PendingSpell].name;
    SetPrompt(name + Text(L"STR_OTHER_SPELL_POINT_TARGET"));
}

void CDirSpell::PerformAction()
{
    if (!Aim())
        return;
    CLoc* loc = m_pLoc;
    const CDirection* self = this;
    if (m_pHero)
        m_pHero->CastSpell(m_pHero->m_PendingSpell);
    // A change of game state during the cast may have cancelled this command already.
    if (loc->m_pDirection == self)
        loc->CancelPointDirection();
}

void CDirAttackYN::PerformAction()
{
    CDirectionYN::PerformAction();
    if (m_bYes && m_pHero) {
        uint16_t x, y;
        KeptCell(*m_pLoc, x, y);
        const uint16_t index = m_pLoc->m_MonsterMap.At(x, y);
        m_pHero->Attack(index, AT_MELEE, false);
    }
    Close();
}

std::wstring CDirAttackYN::GetQuestionMsg() const
{
    return Text(L"STR_OTHER_ATTACK_ENSURE");
}
