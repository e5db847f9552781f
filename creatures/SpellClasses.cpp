// The seventeen spells: each class's Cast (and Animate's target search), working with the shared
// operations of CSpell, the blasts of the location and its item and creature operations.

#include "creatures/CSpell.h"

#include "QVLib/CRnd.h"
#include "QVLib/qvassert.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/EWindowID.h"
#include "items/CItem.h"
#include "items/CItemList.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/IAnimationView.h"
#include "world/LocCells.h"
#include "world/MapView.h"
#include "world/TWorldLocInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t AnimatedType = 2;
constexpr uint16_t PolymorphType = 0;
constexpr uint16_t CursedPolymorphType = 31;
constexpr uint16_t UndeadFamily = 2;
constexpr uint16_t NpcFamily = 255;
constexpr uint8_t SummonableFlag = 0x10;
constexpr uint16_t Permanent = TStateInfo::Permanent;

CGameContext& Game()
{
    CGameContext* game = GameContext();
    qvassert(game);
    return *game;
}

std::wstring Text(const wchar_t* id)
{
    return CreatureStrings().GetString(id);
}

void Log(const std::wstring& text, ELogMsgType type = LMT_INFO)
{
    Game().LogMsg(text.c_str(), type, false);
}

// Null for a number outside the monster table. Callers rely on this, because corpse items and
// strength entries may carry a type the table does not have.
const TMonsterInfo* MonsterType(uint32_t type)
{
    const std::vector<TMonsterInfo>& monsters = Game().m_Info.monsters;
    return type < monsters.size() ? &monsters[type] : nullptr;
}

uint16_t X(const qv::CPoint& p)
{
    return static_cast<uint16_t>(p.x);
}

uint16_t Y(const qv::CPoint& p)
{
    return static_cast<uint16_t>(p.y);
}

// Turns of a timed spell: heroLevel for the hero, Rand(a, b) for a creature (drawn also when
// cursed); blessed gives the blessed turns, cursed 1.
uint16_t TimedTurns(const CSpell& spell, uint32_t heroLevel, int32_t a, int32_t b, uint16_t blessed)
{
    // The hero's value is computed by the caller before this call, so HeroLevel also runs for a
    // creature's cast and its result is then dropped. The cursed test comes last and so outranks
    // the blessed turns.
    uint32_t turns = spell.m_CasterID == HERO_ID ? heroLevel : static_cast<uint32_t>(qv::CRnd::Rand(a, b));
    if (spell.m_bBlessed)
        turns = blessed;
    if (spell.m_bCursed)
        turns = 1;
    return static_cast<uint16_t>(turns);
}

} // namespace

// Blasts.

void CSpellFireball::Cast()
{
    // Blessing doubles the centre damage from 30 to 60 and gives the surrounding ring 10 instead
    // of 0. Blast does the flight, the explosion and the harm.
    const uint16_t centre = m_bBlessed ? 60 : 30;
    const uint16_t ring = m_bBlessed ? 10 : 0;
    Blast(PicStart(), centre, ring, ST_BURNING);
}

// Blessed damage is fixed at 30 in the centre and 5 around it; otherwise the centre takes 15 and
// the ring a draw from 2 to 5. The explosion uses the picture after the first, while the
// projectile drawn by Blast uses the first. State 0 is no EStateType value.
void CSpellSnowball::Cast()
{
    uint16_t ring = 5;
    uint16_t centre = 30;
    if (!m_bBlessed) {
        ring = static_cast<uint16_t>(qv::CRnd::Rand(2, 5));
        centre = 15;
    }
    Blast(static_cast<uint16_t>(PicStart() + 1), centre, ring, static_cast<EStateType>(0));
}

// Damage starts at 1 and is raised for an undead occupant alone, by a draw whose two bounds both
// grow with the hero's level in the spell. Blessing doubles the result, so a target that is not
// undead takes 2, and a curse sets it back to 1.
void CSpellHolyBolt::Cast()
{
    const uint16_t occupant = Occupant(m_Target);
    if (occupant == NO_MONSTER)
        return;
    // The hero has no monster type: he takes the damage of every creature that is not undead.
    uint16_t damage = 1;
    if (occupant != HERO_MARKER)
        if (const CMonster* creature = m_pLoc->GetMonster(X(m_Target), Y(m_Target)))
            if (const TMonsterInfo* info = creature->GetTypeInfo(); info && info->family == UndeadFamily)
                damage = static_cast<uint16_t>(qv::CRnd::Rand(static_cast<int32_t>(HeroLevel(10, 15)),
                                                              static_cast<int32_t>(HeroLevel(15, 25))));
    if (m_bBlessed)
        damage = static_cast<uint16_t>(damage * 2);
    if (m_bCursed)
        damage = 1;
    // One flag of the nine is set here, where Blast has the location work the area out. The flight
    // may shorten the way, so the harm and the explosion use the cell it leaves in the local copy
    // and m_Target stays as aimed.
    std::vector<char> area(9, 0);
    area[0] = 1;
    qv::CPoint at = m_Target;
    SpellFlyEffect(m_Origin, at, 1, nullptr);
    m_pLoc->HurtEffect(at, area, static_cast<uint16_t>(m_SpellID), m_Attack, damage, damage,
                       static_cast<EStateType>(0));
    m_pLoc->ExplodeEffect(at, area, 1, PicCount(), nullptr);
}

// Creatures raised and called.

bool CSpellAnimate::IsCorpse(const CItem& item) const
{
    if (item.m_Count == 0 || item.m_Type < CItem::CorpseBase)
        return false;
    const uint32_t type = item.m_Type - CItem::CorpseBase;
    const TMonsterInfo* info = MonsterType(type);
    if (info && (info->family == 1 || info->family == NpcFamily))
        return true;
    return m_CasterLevel >= 30 && type == AnimatedType;
}

// Runs from SetCastParams when nothing was pointed at. It collects the cells holding a usable
// corpse, shuffles them and takes the last. IsCorpse reads m_CasterLevel, so that must be set
// beforehand.
bool CSpellAnimate::FindTarget()
{
    std::vector<qv::CPoint> cells;
    for (uint16_t y = 0; y < m_pLoc->m_Height; ++y)
        for (uint16_t x = 0; x < m_pLoc->m_Width; ++x)
            for (const CItem& item : m_pLoc->m_ItemMap.At(x, y))
                if (IsCorpse(item)) {
                    cells.emplace_back(x, y);
                    // One entry per cell, so a cell with several corpses is no likelier to be
                    // drawn.
                    break;
                }
    if (cells.empty())
        return false;
    // The C library's generator stands behind qv::CRnd in the game: these draws share its sequence.
    for (size_t i = 1; i < cells.size(); ++i)
        std::swap(cells[i], cells[static_cast<size_t>(std::rand()) % (i + 1)]);
    m_Target = cells.back();
    return true;
}

void CSpellAnimate::Cast()
{
    // An occupied cell ends the cast before the corpse is touched, since the raised creature is
    // placed on that same cell.
    if (Occupant(m_Target) != NO_MONSTER)
        return;
    const std::vector<CItem>& items = m_pLoc->m_ItemMap.At(X(m_Target), Y(m_Target));
    // The target may have been pointed at instead of found by FindTarget, so the corpse is
    // searched for again; RemoveItem also needs its index in the cell.
    size_t index = 0;
    while (index < items.size() && !IsCorpse(items[index]))
        ++index;
    if (index == items.size())
        return;
    Sparkle(m_Target);
    m_pLoc->RemoveItem(X(m_Target), Y(m_Target), static_cast<uint16_t>(index), 1);
    CMonster* raised = m_pLoc->AddMonster(AnimatedType, X(m_Target), Y(m_Target), AI_IDLE, nullptr);
    if (!raised)
        return;
    // A cursed cast turns the creature on its caster. Otherwise friendship is entered on both
    // sides: the hero's creature gets a permanent follow order, while one raised by a monster gets
    // ST_ATTACKING and the hero as its enemy.
    if (m_bCursed) {
        raised->AddEnemy(m_CasterID);
        raised->m_Activity = AI_ATTACK;
    } else {
        raised->AddFriend(m_CasterID);
        if (m_CasterID == HERO_ID) {
            if (m_pHero)
                m_pHero->AddFriend(raised->m_ID);
            raised->m_States.Add(ST_ORDER_FOLLOW, Permanent, false, 0);
        } else {
            if (CMonster* caster = CMonster::CreatureOf(m_pLoc, m_CasterID))
                caster->AddFriend(raised->m_ID);
            raised->m_States.Add(ST_ATTACKING, Permanent, false, 0);
            raised->AddEnemy(HERO_ID);
        }
    }
    if (m_CasterID != HERO_ID)
        Log(FormatWithName(Text(L"STR_MSG_NPC_ANIMATE"), raised->GetStatName(CASE_B, false)));
}

// Calls 4 to 8 creatures of one type, 12 to 24 when blessed and a single one when cursed. The type
// comes from the strength table: no stronger than the location's level, flagged as summonable, and
// neither undead nor NPC. With no such type nothing happens.
void CSpellSummon::Cast()
{
    unsigned wanted = static_cast<unsigned>(qv::CRnd::Rand(4, 8));
    if (m_bBlessed)
        wanted *= 3;
    if (m_bCursed)
        wanted = 1;
    CGameContext& game = Game();
    const float level = m_pLoc->m_pWorldLoc ? static_cast<float>(m_pLoc->m_pWorldLoc->m_Level) : 0.0f;
    std::vector<uint16_t> candidates;
    for (const TMonStrengthInfo& entry : game.m_MonStrength) {
        const TMonsterInfo* info = MonsterType(entry.type);
        if (info && entry.strength <= level && (info->flags & SummonableFlag) && info->family != UndeadFamily &&
            info->family != NpcFamily)
            candidates.push_back(entry.type);
    }
    if (candidates.empty())
        return;
    const size_t count = candidates.size();
    size_t pool = count;
    // With eight or more candidates the caster's level limits the choice to the front of the list,
    // in table order. For 20 candidates and level 50, 0.5 x 20 + 0.5 = 10.5 is cut to 10, so the
    // index is drawn from 0 to 9. Shorter lists are open in full at any level.
    if (count >= 8) {
        const long double share = static_cast<long double>(m_CasterLevel) / 100.0L * count + 0.5L;
        pool = std::min(static_cast<size_t>(static_cast<float>(share)), count);
    }
    // At level 0 the pool is cut to 0; the first candidate is then taken, which keeps the upper
    // bound from becoming -1.
    const int32_t index = pool < 1 ? qv::CRnd::Rand(0, 0) : qv::CRnd::Rand(0, static_cast<int32_t>(pool) - 1);
    unsigned left = wanted;
    m_pLoc->FillMonsters(m_Origin, candidates[static_cast<size_t>(index)], left, 1200);
    // FillMonsters leaves in left the number it could not place, and any remainder is reported to
    // the player.
    if (left > 0)
        Log(Text(L"STR_MSG_SUMMON"), LMT_WARNING);
}

// Turns the creature on the target cell into another type in place. The hero, an empty cell and a
// creature without hit points are passed over, and an NPC yields just a message.
void CSpellPolymorph::Cast()
{
    if (Occupant(m_Target) == HERO_MARKER)
        return;
    CMonster* creature = m_pLoc->GetMonster(X(m_Target), Y(m_Target));
    if (!creature || creature->m_HP == 0 || !(creature->m_Present & 1))
        return;
    if (creature->Class() == CLASS_NPC) {
        Log(Text(L"STR_GAME_MSG_NO_EFFECT"));
        return;
    }
    Sparkle(m_Target);
    // Create rebuilds the same object, so the pointer stays in use for the magic defence that
    // follows. The sparkle is shown before and after the change.
    creature->Create(m_bCursed ? CursedPolymorphType : PolymorphType, X(m_Target), Y(m_Target));
    Sparkle(m_Target);
    creature->DefendMagic(m_Attack, static_cast<uint16_t>(m_SpellID));
    // The spell base's AddState looks the target cell up again, then adds its own sparkle and a
    // further DefendMagic call.
    if (m_bBlessed)
        AddState(ST_DELIRIUM, 15);
}

// States on the target.

void CSpellDispelPoison::Cast()
{
    if (m_bCursed)
        return;
    // The hero's amount follows his level in the spell between 10 and 50; a creature draws 10 to
    // 20. Blessing multiplies by four, so a creature's draw of 15 would become 60.
    uint32_t amount = m_CasterID == HERO_ID ? HeroLevel(10, 50) : static_cast<uint32_t>(qv::CRnd::Rand(10, 20));
    if (m_bBlessed)
        amount *= 4;
    RemState(ST_POISONED, static_cast<uint16_t>(amount));
}

void CSpellShield::Cast()
{
    AddState(ST_SHIELDED, TimedTurns(*this, HeroLevel(6, 45), 10, 15, 300));
}

void CSpellSlow::Cast()
{
    AddState(ST_SLOWED, TimedTurns(*this, HeroLevel(5, 35), 5, 10, 500));
}

void CSpellHaste::Cast()
{
    AddState(ST_HASTED, TimedTurns(*this, HeroLevel(5, 35), 5, 10, 500));
}

void CSpellRage::Cast()
{
    AddState(ST_RAGE, TimedTurns(*this, HeroLevel(5, 40), 5, 10, 500));
}

void CSpellFreeze::Cast()
{
    const uint16_t turns = m_bBlessed ? 1000 : 10;
    // A curse sends the spell back at the hero by moving the target to his cell, before the
    // occupant is looked up.
    if (m_bCursed && m_pHero)
        m_Target.Set(m_pHero->m_PosX, m_pHero->m_PosY);
    const uint16_t occupant = Occupant(m_Target);
    if (occupant == NO_MONSTER)
        return;
    if (occupant == HERO_MARKER) {
        if (!m_pHero)
            return;
        m_pHero->AddState(ST_FROZEN, true, turns, turns);
        // Freezing puts out a fire: the burning state is deleted whatever turns it has left. The
        // same is done for a creature below.
        m_pHero->m_States.DeleteMatching(ST_BURNING);
    } else {
        CMonster* creature = m_pLoc->GetMonster(X(m_Target), Y(m_Target));
        if (!creature)
            return;
        // Large creatures cannot be frozen and keep burning, though the sparkle still plays on
        // their cell. Unlike the base's AddState, this spell makes no DefendMagic call.
        if (!creature->IsLarge()) {
            creature->AddState(ST_FROZEN, true, turns, 0);
            creature->m_States.DeleteMatching(ST_BURNING);
        }
    }
    Sparkle(m_Target);
}

void CSpellDelirium::Cast()
{
    if (m_bCursed && m_pHero)
        m_Target.Set(m_pHero->m_PosX, m_pHero->m_PosY);
    // The curse changes the target but not the length: the hero then gets the ordinary 15 turns.
    AddState(ST_DELIRIUM, m_bBlessed ? 500 : 15);
}

void CSpellHeal::Cast()
{
    // A cursed cast heals nobody: the hero loses 1 to 5 hit points, and the target is not looked
    // at.
    if (m_bCursed) {
        Sparkle(m_Origin);
        if (m_pHero)
            m_pHero->LoseHP(static_cast<uint16_t>(qv::CRnd::Rand(1, 5)), DR_FATALSPELL, nullptr);
        return;
    }
    const uint16_t occupant = Occupant(m_Target);
    uint32_t amount = HeroLevel(10, 1000);
    if (m_bBlessed && m_pHero)
        amount = m_pHero->m_MaxHP > m_pHero->m_HP ? m_pHero->m_MaxHP - m_pHero->m_HP : 0;
    if (occupant == HERO_MARKER) {
        if (!m_pHero)
            return;
        Sparkle(m_Origin);
        // Capped before narrowing, since 65546 would otherwise arrive as 10.
        m_pHero->RestoreHP(static_cast<uint16_t>(std::min<uint32_t>(amount, 0xFFFFu)));
        Log(Text(L"STR_GAME_MSG_HERO_HEALED"));
        Game().DrawAll(true);
    } else if (occupant != NO_MONSTER) {
        CMonster* creature = m_pLoc->GetMonster(X(m_Target), Y(m_Target));
        if (!creature)
            return;
        Sparkle(m_Target);
        creature->RestoreHP(amount, nullptr);
        Log(FormatWithName(Text(L"STR_GAME_MSG_MON_HEALED"), creature->GetStatName(CASE_M, true)));
    }
}

// Items.

void CSpellTelekinesis::Cast()
{
    if (m_bCursed) {
        CItemList junk;
        junk.CreateJunkList();
        // An empty junk list must end here, or the draw below would get an upper bound of -1.
        if (junk.m_Items.empty() || !m_pHero)
            return;
        const int32_t pick = qv::CRnd::Rand(0, static_cast<int32_t>(junk.m_Items.size()) - 1);
        m_pLoc->AddItem(m_pHero->m_PosX, m_pHero->m_PosY, junk.m_Items[static_cast<size_t>(pick)]);
        return;
    }
    if (!m_pLoc->IsAnyItem(X(m_Target), Y(m_Target)))
        return;
    Sparkle(m_Target);
    // Copied before the removal, because the entry in the cell's list is gone afterwards. The
    // largest 32-bit count takes the whole stack.
    const CItem lifted = *m_pLoc->GetItem(X(m_Target), Y(m_Target), 0);
    m_pLoc->RemoveItem(X(m_Target), Y(m_Target), 0, 0xFFFFFFFFu);

    CGameContext& game = Game();
    IAnimationView* view = game.GetAnimationView();
    CBitmap* sheet = nullptr;
    int32_t picture = 0;
    if (view) {
        // The flight shows the thing itself: an item's inventory picture, or for a corpse one of
        // the two pictures its flag selects from the NPC or monster sheet. Without a view this is
        // skipped, but the item still moves.
        if (lifted.m_Type < CItem::CorpseBase) {
            sheet = view->Sheet(IAnimationView::SHEET_ITEMS);
            if (lifted.m_Type < game.m_Info.items.size())
                picture = static_cast<int32_t>(game.m_Info.items[lifted.m_Type].invpicindex) - 1;
        } else if (const TMonsterInfo* info = MonsterType(lifted.m_Type - CItem::CorpseBase)) {
            sheet = view->Sheet(info->family == NpcFamily ? IAnimationView::SHEET_NPC : IAnimationView::SHEET_MONSTERS);
            picture = info->picindex + ((lifted.m_Flags & FLG_CORPSE_PIC_B) ? 2 : 3);
        }
        if (m_pHero) {
            uint16_t vx = 0, vy = 0;
            // Repaints the source cell now that the item is off the map, so it is not seen lying
            // there while it flies.
            if (mapview::Shows(m_pHero->m_ViewX, m_pHero->m_ViewY, m_Target, vx, vy)) {
                view->BeginOverlay();
                view->DrawViewCell(vx, vy);
                view->PostDraw(mapview::ScreenX(vx), mapview::ScreenY(vy), mapview::CellSize, mapview::CellSize);
                view->EndOverlay();
            }
        }
    }
    // SpellFlyEffect overwrites its end point, so it gets a copy; m_Origin is still needed as the
    // place to drop the item when the inventory does not take it.
    qv::CPoint to = m_Origin;
    SpellFlyEffect(m_Target, to, static_cast<uint16_t>(picture < 0 ? 0 : picture), sheet);
    if (!m_pHero || m_pHero->InvAdd(lifted) != CHero::InvAdded)
        m_pLoc->AddItem(X(m_Origin), Y(m_Origin), lifted);
    Log(FormatWithName(Text(L"STR_GAME_MSG_HERO_TELEKINESIS"), lifted.GetStatName(CASE_B, false, false, false)));
}

void CSpellDetectItems::Cast()
{
    // What is found is shown to the player: only for the hero's own cast.
    if (m_bCursed || m_CasterID != HERO_ID)
        return;
    Game().ShowGameWindow(WND_DETECT, 0, nullptr);
}

void CSpellRepair::Cast()
{
    std::vector<CItem>& items = m_pLoc->m_ItemMap.At(X(m_Target), Y(m_Target));
    // Works on a cell holding exactly one item entry, so there is no doubt which item is meant.
    if (items.size() != 1)
        return;
    CItem repaired = items[0];
    const uint16_t full = repaired.GetMaxDurability();
    // Also guards the unsigned subtraction below against an item above its maximum.
    if (full <= repaired.m_Durability)
        return;
    const uint32_t missing = static_cast<uint32_t>(full - repaired.m_Durability);
    uint32_t points = missing;
    if (!m_bBlessed) {
        const uint32_t level = m_pHero ? m_pHero->m_Spells[SP_REPAIR].m_Level : 0;
        // The hero's level is the percentage of the missing durability restored: level 50 with 30
        // missing gives 15. Fractions are cut, and the clamp makes it at least 1 and at most what
        // is missing. Blessing restores everything.
        points = static_cast<uint32_t>(static_cast<long double>(level) / 100.0L * missing);
        points = std::max<uint32_t>(1, std::min(points, missing));
    }
    repaired.m_Durability = static_cast<uint16_t>(repaired.m_Durability + points);
    Sparkle(m_Target);
    // The repair was made on a copy. It is written back here unless the spell is cursed, in which
    // case one piece of the item is removed from the cell instead.
    if (!m_bCursed)
        m_pLoc->m_ItemMap.At(X(m_Target), Y(m_Target))[0] = repaired;
    else
        m_pLoc->RemoveItem(X(m_Target), Y(m_Target), 0, 1);
    Log(FormatWithName(Text(L"STR_GAME_MSG_REPAIR"), repaired.GetStatName(CASE_NA, false, true, false)));
}
