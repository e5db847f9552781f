// The spell base: creation by id, the casting parameters, and the shared operations of every spell
// (sparkle, frames, projectile, timed states on the target).

#include "creatures/CSpell.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "QVLib/qvassert.h"
#include "QVLib/Geometry.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/IAnimationView.h"
#include "world/LocCells.h"
#include "world/MapView.h"

#include <deque>
#include <vector>

namespace {

constexpr const wchar_t* kSource = L"Spells.cpp";

// A full sparkle takes 6 x 200 = 1200 ms.
constexpr uint32_t SparkleFrames = 6;
constexpr uint32_t SparkleFrameMs = 200;
constexpr uint32_t FlightStepMs = 45;
constexpr uint16_t CooldownTurns = 10;

CGameContext& Game()
{
    CGameContext* game = GameContext();
    qvassert(game);
    return *game;
}

// May be null, with or without a context. The drawing code tests for it, so spells still take
// effect when there is nothing to draw on.
IAnimationView* View()
{
    CGameContext* game = GameContext();
    return game ? game->GetAnimationView() : nullptr;
}

// Every read of the spell table in these operations goes through this range check, so a bad id
// raises an exception instead of reading past the table.
const TSpellInfo& SpellRow(uint32_t spell)
{
    const std::vector<TSpellInfo>& spells = Game().m_Info.spells;
    if (spell >= spells.size())
        throw qv::CException(L"Invalid spell type.", __LINE__, kSource, L"SpellRow", true);
    return spells[spell];
}

} // namespace

// The location is taken once, at creation, and may be null; a spell object therefore belongs to
// the location that was current then.
CSpell::CSpell()
{
    CGameContext* game = GameContext();
    m_pLoc = game ? game->m_pCurLoc : nullptr;
    m_Attack.m_AttackType = AT_MELEE;
}

// The caller owns the returned object. An id outside the loaded spell table and an id without a
// class both throw, so the result is never null. A new spell needs its table row and a case here.
CSpell* CSpell::Create(ESpellID id)
{
    const CGameContext* game = GameContext();
    if (!game || id >= game->m_Info.spells.size())
        throw qv::CException(L"Invalid spell type.", __LINE__, kSource, L"Create", true);
    switch (id) {
    case SP_FIREBALL: return new CSpellFireball;
    case SP_SNOWBALL: return new CSpellSnowball;
    case SP_ANIMATE: return new CSpellAnimate;
    case SP_SUMMON: return new CSpellSummon;
    case SP_HOLYBOLT: return new CSpellHolyBolt;
    case SP_DISPELPOISON: return new CSpellDispelPoison;
    case SP_SHIELD: return new CSpellShield;
    case SP_HEAL: return new CSpellHeal;
    case SP_TELEKINESIS: return new CSpellTelekinesis;
    case SP_POLYMORPH: return new CSpellPolymorph;
    case SP_DETECTITEMS: return new CSpellDetectItems;
    case SP_FREEZE: return new CSpellFreeze;
    case SP_DELIRIUM: return new CSpellDelirium;
    case SP_REPAIR: return new CSpellRepair;
    case SP_SLOW: return new CSpellSlow;
    case SP_HASTE: return new CSpellHaste;
    case SP_RAGE: return new CSpellRage;
    default: break;
    }
    throw qv::CException(L"The spell table lists a spell the game has no class for.", __LINE__, kSource, L"Create",
                         true);
}

// Must succeed before Cast, which reads the fields set here. False means that the spell needs a
// target and the search found none; a creature's cooldown has then not been started.
bool CSpell::SetCastParams(uint32_t casterID, const qv::CPoint& origin, ESpellID spell, const TAttackInfo& attack)
{
    CGameContext& game = Game();
    m_CasterID = casterID;
    m_Origin = origin;
    m_SpellID = spell;
    m_Attack = attack;

    const int32_t pointed = m_pLoc ? m_pLoc->m_PendingTarget : -1;
    if (pointed == -1) {
        m_Target.Set(-1, -1);
    } else {
        // The low half is x and the high half y: 196613 is 0x00030005, the cell (5, 3). The value
        // -1 means that no cell was pointed at.
        const uint32_t packed = static_cast<uint32_t>(pointed);
        m_Target.Set(static_cast<int32_t>(packed & 0xFFFFu), static_cast<int32_t>(packed >> 16));
    }

    if (casterID == HERO_ID) {
        const uint32_t flags = game.m_pHero ? game.m_pHero->m_PendingSpellFlags : 0;
        // Compared as whole values, not tested as bits, so a spell is never cursed and blessed at
        // once.
        m_bCursed = flags == 4;
        m_bBlessed = flags == 2;
        m_CasterLevel = game.m_pHero ? game.m_pHero->GetLevel(static_cast<uint16_t>(SpellSkillBase + spell)) : 0;
    } else {
        // A creature's spells are neither cursed nor blessed. Its level is the one listed for this
        // spell in its type's row, and stays 0 if the spell is not listed.
        m_bCursed = m_bBlessed = false;
        m_CasterLevel = 0;
        if (const CMonster* caster = CMonster::CreatureOf(m_pLoc, casterID))
            if (const TMonsterInfo* info = caster->GetTypeInfo())
                for (const TNPCSpell& listed : info->spells)
                    if (listed.m_Spell == spell) {
                        m_CasterLevel = listed.m_Level;
                        break;
                    }
    }

    // Comes after the level is known, because Animate's search depends on it. A spell that needs
    // no aim keeps (-1, -1) as its target.
    if (m_Target.x == -1 && m_Target.y == -1 && SpellRow(spell).needaim && !FindTarget())
        return false;

    m_pHero = game.m_pHero;

    if (casterID != HERO_ID)
        if (CMonster* caster = CMonster::CreatureOf(m_pLoc, casterID))
            caster->AddState(ST_SPELL_COOLDOWN, false, CooldownTurns, spell);
    return true;
}

// Reached when a spell's row asks for aim but its class has no search. Such a class must override
// this, as Animate does.
bool CSpell::FindTarget()
{
    throw qv::CException(L"Spell '" + SpellRow(m_SpellID).name + L"' is not intended to look for a target.",
                         __LINE__, kSource, L"FindTarget", true);
}

uint16_t CSpell::PicStart() const
{
    return SpellRow(m_SpellID).picstart;
}

uint16_t CSpell::PicCount() const
{
    return SpellRow(m_SpellID).piccount;
}

// The hero's skill for this spell sets where the value lies between lo and hi. Without a hero the
// result is lo.
uint32_t CSpell::HeroLevel(uint32_t lo, uint32_t hi) const
{
    const CHero* hero = m_pHero ? m_pHero : Game().m_pHero;
    return hero ? hero->LevelDepValue(static_cast<uint16_t>(SpellSkillBase + m_SpellID), lo, hi) : lo;
}

// The coordinates are narrowed without a range test, so the cell must lie on the map.
uint16_t CSpell::Occupant(const qv::CPoint& cell) const
{
    return m_pLoc->m_MonsterMap.At(static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y));
}

void CSpell::Sparkle(const qv::CPoint& cell)
{
    const CHero* hero = m_pHero ? m_pHero : Game().m_pHero;
    if (!hero)
        return;
    // A cell left of or above the view wraps on purpose: with the view at 10, cell 8 becomes
    // 65534. SpellEffect adds the view origin back, which wraps to 8 again, and finds 65534 beyond
    // the visible columns.
    SpellEffect(SparkleSpellRow, static_cast<uint16_t>(cell.x - hero->m_ViewX),
                static_cast<uint16_t>(cell.y - hero->m_ViewY));
}

void CSpell::SpellEffect(uint16_t spell, uint16_t x, uint16_t y)
{
    CGameContext& game = Game();
    if (!m_pLoc || !game.m_pHero)
        return;
    const uint16_t mx = static_cast<uint16_t>(game.m_pHero->m_ViewX + x);
    const uint16_t my = static_cast<uint16_t>(game.m_pHero->m_ViewY + y);
    // Cells the hero has not explored show no effect, so an unseen cast does not give its place
    // away.
    if (!loccells::Inside(*m_pLoc, mx, my) || m_pLoc->m_ExploredMap.At(mx, my) == 0)
        return;
    IAnimationView* view = View();
    if (!view)
        return;
    game.DrawAll(true);
    const uint16_t sparkle = SpellRow(SparkleSpellRow).picstart;
    const bool inView = x < mapview::Columns && y < mapview::Rows;
    for (uint32_t frame = 0; frame < SparkleFrames; ++frame) {
        const uint16_t picture = static_cast<uint16_t>(frame % 2 == 0 ? sparkle + 1 : sparkle);
        if (inView)
            SpellMicroEffect(spell, x, y, picture);
        // The pause also runs for an explored cell outside the view, so the effect takes equally
        // long there though nothing is drawn.
        view->Pause(SparkleFrameMs);
        if (inView) {
            view->BeginOverlay();
            view->DrawViewCell(x, y);
            view->PostDraw(mapview::ScreenX(x), mapview::ScreenY(y), mapview::CellSize, mapview::CellSize);
            view->EndOverlay();
        }
    }
}

void CSpell::SpellMicroEffect(uint16_t spell, uint16_t x, uint16_t y, uint16_t picture)
{
    // Picture 0 asks for a random one of the spell's own: picstart 20 with piccount 4 draws from
    // 20 to 23.
    if (picture == 0) {
        const TSpellInfo& row = SpellRow(spell);
        picture = static_cast<uint16_t>(qv::CRnd::Rand(row.picstart, row.picstart + row.piccount - 1));
    }
    IAnimationView* view = View();
    if (!view)
        return;
    const int sx = mapview::ScreenX(x), sy = mapview::ScreenY(y);
    view->BeginOverlay();
    view->DrawPicture(view->Sheet(IAnimationView::SHEET_SPELLS), picture, sx, sy);
    view->PostDraw(sx, sy, mapview::CellSize, mapview::CellSize);
    view->EndOverlay();
}

// Moves a projectile along the line and writes the last cell it reached to the reference. From (2,
// 2) towards (6, 2) over open cells, a creature at (4, 2) stops it, and to becomes (4, 2). The
// path is walked the same way without a view.
void CSpell::SpellFlyEffect(const qv::CPoint& from, qv::CPoint& to, uint16_t picture, CBitmap* bitmap)
{
    IAnimationView* view = View();
    if (view && !bitmap)
        bitmap = view->Sheet(IAnimationView::SHEET_SPELLS);
    std::deque<qv::CPoint> line;
    qv::Bresenham(line, from.x, from.y, to.x, to.y);
    // The starting cell is dropped, or the caster standing there would stop the flight at once.
    if (!line.empty())
        line.pop_front();
    const CHero* hero = Game().m_pHero;
    for (const qv::CPoint& cell : line) {
        // The line may leave the map: the flight stops at its last cell inside.
        if (!loccells::Inside(*m_pLoc, cell))
            break;
        const uint16_t cx = static_cast<uint16_t>(cell.x), cy = static_cast<uint16_t>(cell.y);
        // Order matters: a closed cell ends the flight before to is moved onto it, while an
        // occupied one ends it afterwards, so the occupant is hit.
        if (!loccells::IsOpen(*m_pLoc, cx, cy))
            break;
        to = cell;
        if (m_pLoc->m_MonsterMap.At(cx, cy) != NO_MONSTER)
            break;
        uint16_t vx = 0, vy = 0;
        if (view && hero && mapview::Shows(hero->m_ViewX, hero->m_ViewY, cell, vx, vy)) {
            const int sx = mapview::ScreenX(vx), sy = mapview::ScreenY(vy);
            view->BeginOverlay();
            view->DrawViewCell(vx, vy);
            view->DrawPicture(bitmap, picture, sx, sy);
            view->EndOverlay();
            // The picture stays for one step, then the cell is redrawn without it before the next
            // is drawn. Cells outside the view cost no time.
            view->Pause(FlightStepMs);
            view->BeginOverlay();
            view->DrawViewCell(vx, vy);
            view->PostDraw(sx, sy, mapview::CellSize, mapview::CellSize);
            view->EndOverlay();
        }
    }
}

void CSpell::Blast(uint16_t picture, uint16_t centre, uint16_t ring, EStateType state)
{
    std::vector<char> area(9, 0);
    qv::CPoint at = m_Origin;
    // A cursed blast goes off on the caster's own cell, without a flight. Otherwise it is centred
    // where the projectile stopped, which may be short of the target.
    if (!m_bCursed) {
        at = m_Target;
        SpellFlyEffect(m_Origin, at, PicStart(), nullptr);
    }
    m_pLoc->CalcExplosionArea(at, area, true);
    m_pLoc->ExplodeEffect(at, area, picture, PicCount(), nullptr);
    m_pLoc->HurtEffect(at, area, static_cast<uint16_t>(m_SpellID), m_Attack, centre, ring, state);
}

// Finds who stands on the target cell and plays the sparkle there. On false both pointers are null
// and nothing was shown; on true at most one is set, and callers still test the hero, since the
// context may have none.
bool CSpell::SparkleTarget(CHero*& hero, CMonster*& creature)
{
    hero = nullptr;
    creature = nullptr;
    const uint16_t occupant = Occupant(m_Target);
    if (occupant == NO_MONSTER)
        return false;
    if (occupant == HERO_MARKER) {
        Sparkle(m_Target);
        hero = Game().m_pHero;
        return true;
    }
    creature = m_pLoc->GetMonster(static_cast<uint16_t>(m_Target.x), static_cast<uint16_t>(m_Target.y));
    if (!creature)
        return false;
    Sparkle(m_Target);
    return true;
}

void CSpell::AddState(EStateType state, uint16_t turns)
{
    CHero* hero = nullptr;
    CMonster* creature = nullptr;
    if (!SparkleTarget(hero, creature))
        return;
    if (creature) {
        creature->AddState(state, true, turns, 0);
        // A creature also answers the attack through DefendMagic, after the state is set; the hero
        // has no such step.
        creature->DefendMagic(m_Attack, static_cast<uint16_t>(m_SpellID));
    } else if (hero) {
        hero->AddState(state, true, turns, turns);
    }
}

// The counterpart of AddState for taking turns off a state. It makes no DefendMagic call, so a
// cure is not handled as an attack on the creature.
void CSpell::RemState(EStateType state, uint16_t amount)
{
    CHero* hero = nullptr;
    CMonster* creature = nullptr;
    if (!SparkleTarget(hero, creature))
        return;
    if (creature)
        creature->RemoveState(state, amount);
    else if (hero)
        hero->RemoveState(state, amount);
}
