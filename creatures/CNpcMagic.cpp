// An NPC's spells in combat: whether it may cast, which spell it chooses, and the cast itself
// with its focus, its target and the edge of a large body it leaves from.

#include "creatures/CNpc.h"

#include "QVLib/CRnd.h"
#include "QVLib/Geometry.h"
#include "creatures/CHero.h"
#include "creatures/CSpell.h"
#include "creatures/TAttackInfo.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/LocCells.h"

#include <deque>
#include <vector>

namespace {

// The result points into the game's own spell table. It is null without a running game or for an
// id past the last row, and both callers then pass the spell over.
const TSpellInfo* SpellRow(uint16_t spell)
{
    const CGameContext* game = GameContext();
    return game && spell < game->m_Info.spells.size() ? &game->m_Info.spells[spell] : nullptr;
}

// Puts x in the low 16 bits and y in the high 16: (5, 3) becomes 0x00030005. Without the mask a
// negative x would spread its sign bits over y. The cell (-1, -1), meaning no target, gives -1.
int32_t PackCell(const qv::CPoint& cell)
{
    if (cell.x == -1 && cell.y == -1)
        return -1;
    const uint32_t packed = (static_cast<uint32_t>(cell.x) & 0xFFFFu) | (static_cast<uint32_t>(cell.y) << 16);
    return static_cast<int32_t>(packed);
}

} // namespace

// Looks at the type's spell list alone; focus and cooldowns count only when AttackMagic chooses.
bool CNpc::CouldUseMagicAttack()
{
    const TMonsterInfo* info = GetTypeInfo();
    return info && !info->spells.empty();
}

bool CNpc::AttackMagic()
{
    if (qv::CRnd::Chance(4, 5))
        return false;
    const TMonsterInfo* info = GetTypeInfo();
    if (!info)
        return false;
    std::vector<uint16_t> candidates;
    for (const TNPCSpell& listed : info->spells) {
        // A cooldown is a state whose parameter is the spell id, hence FindEx. This test comes
        // first, so a priority spell still cooling down does not hold the other spells back.
        if (m_States.FindEx(ST_SPELL_COOLDOWN, listed.m_Spell) != NOSTATE)
            continue;
        const TSpellInfo* row = SpellRow(listed.m_Spell);
        if (!row)
            continue;
        const bool priority = (row->flags & SpellPriorityFlag) != 0;
        // With focus 10 of 30, a priority spell costing 20 ends the turn's choice so that focus
        // can build up, even if cheaper candidates were already collected. One costing 40 could
        // never be paid for and is just skipped.
        if (row->focuscostbase > m_Focus) {
            if (row->focuscostbase <= m_MaxFocus && priority)
                return false;
            continue;
        }
        if (priority) {
            CastSpell(listed.m_Spell);
            return true;
        }
        candidates.push_back(listed.m_Spell);
    }
    if (candidates.empty())
        return false;
    CastSpell(candidates[static_cast<size_t>(qv::CRnd::Rand(0, static_cast<int32_t>(candidates.size()) - 1))]);
    return true;
}

void CNpc::CastSpell(uint16_t spell)
{
    CGameContext* game = GameContext();
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    const TSpellInfo* row = SpellRow(spell);
    if (!loc || !row || loc->IsAntiMagicalAuraPresent())
        return;
    // Also keeps the 16-bit subtraction below from wrapping when a caller has not compared the
    // cost itself.
    if (row->focuscostbase > m_Focus)
        return;

    // The target is resolved before the focus is paid: an enemy that is a group or a creature
    // of another location gives no cell, and an aimed spell without a cell is not cast.
    qv::CPoint target(-1, -1);
    if (row->needaim) {
        if (row->neutrality == 0) {
            const uint32_t enemy = m_Enemies.empty() ? 0xFFFFFFFFu : m_Enemies.back();
            if (enemy == HERO_ID && game->m_pHero) {
                target.Set(game->m_pHero->m_PosX, game->m_pHero->m_PosY);
            } else if (const CMonster* creature = CMonster::CreatureOf(loc, enemy)) {
                target = creature->m_Pos;
            }
        } else if (row->neutrality == 2) {
            target = m_Pos;
        }
        // SP_ANIMATE may go on without a cell because its class has a FindTarget of its own.
        if (target.x == -1 && target.y == -1 && spell != SP_ANIMATE)
            return;
    }
    m_Focus = static_cast<uint16_t>(m_Focus - row->focuscostbase);

    TAttackInfo attack;
    attack.m_AttackType = AT_MAGIC;
    attack.m_pAttacker = this;
    if (!row->needaim) {
        loc->CastSpell(m_ID, m_Pos, spell, attack);
        return;
    }

    qv::CPoint origin = m_Pos;
    // A large caster's projectile must start at the edge of its body. The line is followed while
    // the monster map still shows the caster's number, and the last such cell becomes the origin.
    // With a body on x 4 to 5, m_Pos at (4, 4) and a target at (8, 4), the cell (6, 4) differs and
    // the origin is (5, 4).
    if (row->neutrality == 0 && IsLarge()) {
        std::deque<qv::CPoint> line;
        qv::Bresenham(line, m_Pos.x, m_Pos.y, target.x, target.y);
        const uint16_t body = loc->m_MonsterMap.At(static_cast<uint16_t>(m_Pos.x), static_cast<uint16_t>(m_Pos.y));
        qv::CPoint previous = m_Pos;
        for (const qv::CPoint& cell : line) {
            // Inside must be tested first, since the casts to 16 bits would turn a negative
            // coordinate into a large one.
            if (!loccells::Inside(*loc, cell) ||
                loc->m_MonsterMap.At(static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y)) != body) {
                origin = previous;
                break;
            }
            previous = cell;
        }
    }
    // Set before the cast, because the spell takes its target from the location.
    loc->m_PendingTarget = PackCell(target);
    loc->CastSpell(m_ID, origin, spell, attack);
}
