// Blasts over a cell and its eight neighbours (the area, its pictures and its harm), and the one
// entry point of every spell cast.

#include "world/CLoc.h"

#include "QVLib/CRnd.h"
#include "QVLib/Geometry.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CSpell.h"
#include "creatures/CreatureText.h"
#include "creatures/TAttackInfo.h"
#include "game/base/CStringResource.h"
#include "items/CItem.h"
#include "world/CGameContext.h"
#include "world/IAnimationView.h"
#include "world/LocCells.h"
#include "world/MapView.h"

#include <deque>
#include <memory>

namespace {

constexpr uint32_t BlastPauseMs = 200;
constexpr uint16_t BlastStateTurns = 10;
// Entry 0 of an area is the centre cell and entries 1 to 8 are its neighbours, numbered as
// GetNeighbor numbers them.
constexpr uint8_t AreaCells = 9;

bool Passable(CLoc& loc, const qv::CPoint& cell)
{
    // Inside must be asked first: a neighbour left of column 0 has x = -1, which the cast would
    // turn into 65535.
    return loccells::Inside(loc, cell) &&
           loccells::IsOpen(loc, static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y));
}

// State 0 is a blast without a state.
bool NoState(EStateType state)
{
    return state == static_cast<EStateType>(0) || state == NOSTATE;
}

// The blast's state on a creature that is not large, straight onto its list.
void StateOnCreature(CMonster& creature, EStateType state)
{
    if (NoState(state) || creature.IsLarge())
        return;
    switch (state) {
    case ST_BURNING:
        creature.m_States.Add(ST_BURNING, BlastStateTurns, false, 0);
        // Burning and frozen exclude each other, so adding either one takes the other off.
        creature.m_States.DeleteMatching(ST_FROZEN);
        break;
    case ST_FROZEN:
        creature.m_States.DeleteMatching(ST_BURNING);
        creature.m_States.Add(ST_FROZEN, BlastStateTurns, true, 0);
        break;
    default: creature.m_States.Add(state, BlastStateTurns, true, 0); break;
    }
}

void StateOnHero(CHero& hero, EStateType state)
{
    if (NoState(state))
        return;
    switch (state) {
    case ST_BURNING: hero.m_States.DeleteMatching(ST_FROZEN); break;
    case ST_FROZEN: hero.m_States.DeleteMatching(ST_BURNING); break;
    default: break;
    }
    // By now the opposite state is gone; the hero takes the new one through AddState and not
    // straight onto his list as creatures do.
    hero.AddState(state, true, BlastStateTurns, BlastStateTurns);
}

} // namespace

// Marks with 1 each of the nine cells that the blast reaches, walking a straight line from the
// centre to it. One closed cell on that line, the target included, leaves the target at 0.
void CLoc::CalcExplosionArea(const qv::CPoint& centre, std::vector<char>& area, bool includeCentre)
{
    if (area.size() < AreaCells)
        area.resize(AreaCells, 0);
    for (uint8_t i = 0; i < AreaCells; ++i) {
        const qv::CPoint target = centre.GetNeighbor(i);
        std::deque<qv::CPoint> line;
        qv::Bresenham(line, centre.x, centre.y, target.x, target.y);
        // Without its front cell the line no longer tests the centre, so a blast that starts in a
        // closed cell still spreads. A line left empty counts as reached.
        if (!includeCentre && !line.empty())
            line.pop_front();
        bool reached = true;
        for (const qv::CPoint& cell : line)
            if (!Passable(*this, cell)) {
                reached = false;
                break;
            }
        area[i] = reached ? 1 : 0;
    }
}

void CLoc::ExplodeEffect(const qv::CPoint& centre, const std::vector<char>& area, uint16_t firstPicture,
                         uint16_t pictureCount, CBitmap* bitmap)
{
    CGameContext* game = GameContext();
    const CHero* hero = game ? game->m_pHero : nullptr;
    IAnimationView* view = game ? game->GetAnimationView() : nullptr;
    // A null bitmap asks for the spell sheet, as the trap blasts do.
    if (view && !bitmap)
        bitmap = view->Sheet(IAnimationView::SHEET_SPELLS);
    if (view)
        view->BeginOverlay();
    for (size_t i = 0; i < area.size(); ++i) {
        if (!area[i] || !hero)
            continue;
        const qv::CPoint cell = centre.GetNeighbor(static_cast<uint8_t>(i));
        uint16_t vx = 0, vy = 0;
        // A cell out of view is skipped before the random draw and so uses up no number.
        if (!mapview::Shows(hero->m_ViewX, hero->m_ViewY, cell, vx, vy))
            continue;
        // The draw is made with or without a screen, so that a headless game draws the same numbers.
        const int32_t last = static_cast<int32_t>(firstPicture) + static_cast<int32_t>(pictureCount) - 1;
        // The last picture is counted in: first 32 with a count of 3 gives a draw between 32 and
        // 34.
        const uint16_t picture = static_cast<uint16_t>(qv::CRnd::Rand(firstPicture, last));
        if (!view)
            continue;
        const int sx = mapview::ScreenX(vx), sy = mapview::ScreenY(vy);
        view->DrawPicture(bitmap, picture, sx, sy);
        view->PostDraw(sx, sy, mapview::CellSize, mapview::CellSize);
    }
    if (view) {
        view->EndOverlay();
        // The pause comes once, after all the cells are drawn, and not once per cell.
        view->Pause(BlastPauseMs);
    }
}

// Deals with each reached cell in turn: first its occupant, then the items lying on it. The hero's
// death ends the whole blast at once, so the remaining cells and the items under him are left as
// they were.
void CLoc::HurtEffect(const qv::CPoint& centre, const std::vector<char>& area, uint16_t kind,
                      const TAttackInfo& attack, uint16_t centreDamage, uint16_t ringDamage, EStateType state)
{
    CGameContext* game = GameContext();
    CHero* hero = game ? game->m_pHero : nullptr;
    TAttackInfo copy = attack;
    for (size_t i = 0; i < area.size(); ++i) {
        if (!area[i])
            continue;
        const qv::CPoint cell = centre.GetNeighbor(static_cast<uint8_t>(i));
        if (!loccells::Inside(*this, cell))
            continue;
        const uint16_t x = static_cast<uint16_t>(cell.x), y = static_cast<uint16_t>(cell.y);
        const uint16_t damage = i == 0 ? centreDamage : ringDamage;
        const uint16_t occupant = m_MonsterMap.At(x, y);
        if (occupant == HERO_MARKER) {
            if (hero && kind != BlastPhysical && attack.m_pAttacker == hero) {
                // Caught in his own spell: no blow to defend against, the cell's damage as it is.
                if (game)
                    game->LogMsg(CreatureStrings().GetString(L"STR_GAME_MSG_OWN_SPELL_HITS").c_str(), LMT_WARNING,
                                 false);
                hero->LoseHP(damage, DR_FATALSPELL, nullptr);
                if (hero->m_HP == 0)
                    return;
                StateOnHero(*hero, state);
            } else if (hero) {
                // A spell blast of another caster strikes the hero as magic with the cell's damage;
                // a physical blast as the caller's attack with the cell's damage.
                copy.m_Damage = damage;
                if (kind != BlastPhysical) {
                    copy.m_AttackType = AT_MAGIC;
                    if (copy.m_HitChance == 0)
                        copy.m_HitChance = 100;
                }
                hero->Defend(copy);
                // The copy was altered for this cell, so it is set back to the caller's attack
                // before it can be used again.
                copy = attack;
                if (hero->m_HP == 0)
                    return;
                StateOnHero(*hero, state);
            }
        } else if (occupant != NO_MONSTER) {
            if (occupant < m_Monsters.size())
                if (CMonster* creature = m_Monsters[occupant]) {
                    // The cell's damage is taken off by LoseHP, apart from the defence call, which
                    // gets the caller's attack unchanged. A large creature goes through this for
                    // each blast cell that holds its index.
                    if (kind == BlastPhysical)
                        creature->Defend(attack);
                    else
                        creature->DefendMagic(attack, kind);
                    creature->LoseHP(damage, attack.m_pAttacker, nullptr);
                    if (creature->m_HP != 0)
                        StateOnCreature(*creature, state);
                }
        }
        // A blast without damage, such as the freezing or gas trap, leaves the items alone.
        if (damage == 0)
            continue;
        std::vector<CItem>& items = m_ItemMap.At(x, y);
        for (size_t n = 0; n < items.size(); ++n)
            items[n].AlterDurability(damage, AT_MELEE, CItemRef::IRP_FLOOR, nullptr, false);
        RemoveAllItems(x, y, true);
    }
}

void CLoc::CastSpell(uint32_t casterID, const qv::CPoint& origin, uint16_t spell, const TAttackInfo& attack)
{
    // The spell object lives for this call alone; it is cast only if it accepts its parameters,
    // and is deleted on return either way.
    std::unique_ptr<CSpell> cast(CSpell::Create(static_cast<ESpellID>(spell)));
    if (cast->SetCastParams(casterID, origin, static_cast<ESpellID>(spell), attack))
        cast->Cast();
}
