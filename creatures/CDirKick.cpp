/*
 * Carries out the kick on one neighbour cell of the hero. IsTarget admits a cell with a creature,
 * an object or an item; PerformAction then closes the command and works only with what
 * CloseBeforeWork hands back. It deals with the first thing found in the order creature, item,
 * object, so an item keeps the kick from an object in the same cell. Each branch decides for
 * itself whether the turn ends.
 */
#include "creatures/CDirKick.h"

#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CState.h"
#include "creatures/CMonster.h"
#include "creatures/DirectionSupport.h"
#include "creatures/TAttackInfo.h"
#include "game/base/CheckedFormat.h"
#include "items/CItem.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/IAnimationView.h"
#include "world/MapView.h"

#include <algorithm>
#include <vector>

// Kicking a creature, an item or an object next to the hero.

using namespace direction;

namespace {

constexpr uint8_t ObjectHurtsFootFlag = 0x20;
constexpr uint16_t PotionCategory = 16;
constexpr uint16_t ExplosivePotion = 91;
constexpr uint16_t LastCactus = 2;
constexpr uint16_t CorpseTypes = 50000;
constexpr uint32_t KickRangeCap = 20;

} // namespace

// The creature parameter stays unwritten, so the neighbour scan keeps its earlier id; only the
// talk command compares ids. The cell must lie inside the map, which the scan and the neighbour
// step both test first.
bool CDirKick::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const uint16_t x = static_cast<uint16_t>(cell.x), y = static_cast<uint16_t>(cell.y);
    return m_pLoc->m_MonsterMap.At(x, y) != NO_MONSTER || m_pLoc->m_ObjectMap.At(x, y) != NO_OBJECT ||
           m_pLoc->IsAnyItem(x, y);
}

void CDirKick::PerformAction()
{
    // No member may be used from here on, since the close destroys the command; these locals carry
    // what the work needs.
    const auto [loc, hero, x, y, game] = CloseBeforeWork();
    if (!game)
        return;

    const uint16_t occupant = loc.m_MonsterMap.At(x, y);
    if (occupant != NO_MONSTER) {
        hero->Attack(occupant, AT_MELEE, true);
        game->EndTurn();
        return;
    }

    if (loc.IsAnyItem(x, y)) {
        // A copy of one piece serves the message, the breaking and the flight, because the floor
        // stack loses that piece before the copy is last used.
        CItem copy = *loc.GetItem(x, y, 0);
        copy.m_Count = 1;
        // A weightless item counts as weight 1, which keeps the range division below from dividing
        // by zero.
        const uint32_t weight = copy.m_Weight != 0 ? copy.m_Weight : 1;
        const uint32_t strength = hero->GetAttr(ATTR_STR);
        game->LogMsg(CheckedStrf(Text(L"STR_OTHER_KICK"), L"%s", copy.GetStatName(CASE_B, false, false, false)).c_str(),
                     LMT_INFO, false);
        // The type indexes the item table, so the size test has to come before the lookup.
        const bool potion = copy.m_Type < CorpseTypes && copy.m_Type < game->m_Info.items.size() &&
                            game->m_Info.items[copy.m_Type].category == PotionCategory;
        if (potion) {
            // Exactly one piece breaks: it leaves the stack, and its own wear tells of it.
            loc.RemoveItem(x, y, 0, 1);
            copy.AlterDurability(copy.m_Durability, 1, CItemRef::IRP_FLOOR, nullptr, false);
            if (copy.m_Type == ExplosivePotion) {
                const qv::CPoint centre(x, y);
                // CalcExplosionArea fills these nine flags, and both the shown blast and its
                // damage take them, so the calculation comes first.
                std::vector<char> area(9, 0);
                loc.CalcExplosionArea(centre, area, true);
                loc.ExplodeEffect(centre, area, 1, 3, nullptr);
                const uint16_t ring = static_cast<uint16_t>(qv::CRnd::Rand(1, 10));
                const uint16_t middle = static_cast<uint16_t>(qv::CRnd::Rand(10, 25));
                TAttackInfo blast;
                blast.m_AttackType = AT_EXPLOSION;
                blast.m_pAttacker = hero;
                loc.HurtEffect(centre, area, CLoc::BlastPhysical, blast, middle, ring, ST_BURNING);
            }
            return;
        }
        // Strength 12 against weight 25 gives 60 / 25 = 2.4, cut to 2 cells. Against weight 70 it
        // gives 0.86, cut to 0: the item stays where it is and the turn is spent.
        const uint32_t range = std::min<uint32_t>(static_cast<uint32_t>(strength * 5.0 / weight), KickRangeCap);
        if (range == 0) {
            Tell(L"STR_OTHER_OUCH");
            game->EndTurn();
            return;
        }
        // The piece flies on, away from the hero, up to the last cell inside the map.
        TAttackInfo kick;
        kick.m_AttackType = AT_RANGED;
        kick.m_pAttacker = hero;
        kick.m_pWeapon = &copy;
        // Dexterity counts up to 45, so the chance runs from 50 to 95: dexterity 30 gives 80,
        // dexterity 60 gives 95.
        kick.m_HitChance = static_cast<uint16_t>(std::min<uint32_t>(hero->GetAttr(ATTR_DEX), 45) + 50);
        kick.m_Damage = static_cast<uint16_t>(copy.m_Weight / 2);
        kick.m_Strength = static_cast<uint16_t>(std::min<uint32_t>(strength, 0xFFFF));
        // Each step is -1, 0 or 1 because the target is a neighbour. With the hero at (5, 5), an
        // item at (6, 5) and range 2, the end cell is (8, 5).
        const int32_t stepX = int32_t(x) - int32_t(hero->m_PosX), stepY = int32_t(y) - int32_t(hero->m_PosY);
        const int32_t endX = std::clamp<int32_t>(int32_t(x) + stepX * int32_t(range), 0, int32_t(loc.m_Width) - 1);
        const int32_t endY = std::clamp<int32_t>(int32_t(y) + stepY * int32_t(range), 0, int32_t(loc.m_Height) - 1);
        // The piece leaves the floor before the redraw, so the cell is drawn without it while the
        // copy flies.
        loc.RemoveItem(x, y, 0, 1);
        uint16_t column = 0, row = 0;
        if (IAnimationView* view = game->GetAnimationView())
            if (mapview::Shows(hero->m_ViewX, hero->m_ViewY, qv::CPoint(x, y), column, row))
                view->DrawViewCell(column, row);
        loc.ThrowItem(copy, &kick, static_cast<uint16_t>(range), x, y, static_cast<uint16_t>(endX),
                      static_cast<uint16_t>(endY));
        // A hero left without hit points after the throw ends no turn.
        if (hero->m_HP != 0)
            game->EndTurn();
        return;
    }

    const uint16_t object = loc.m_ObjectMap.At(x, y);
    if (object == NO_OBJECT) {
        Tell(L"STR_OTHER_KICK_NOTHING");
        game->EndTurn();
        return;
    }
    // An object id beyond the table gives an empty name, and the same bound keeps it out of the
    // flag test below.
    const std::wstring name = object < game->m_Info.objects.size() ? game->m_Info.objects[object].nameb : std::wstring();
    game->LogMsg(CheckedStrf(Text(L"STR_OTHER_KICK"), L"%s", name).c_str(), LMT_INFO, false);
    hero->LoseEnergy(4);
    if (object < game->m_Info.objects.size() && (game->m_Info.objects[object].flags & ObjectHurtsFootFlag) != 0) {
        Tell(L"STR_OTHER_OUCH");
        // Among the objects that hurt the foot, ids 0 to 2 cost 3 hit points and add their own
        // message; higher ids cost 1.
        if (object > LastCactus) {
            hero->LoseHP(1, DR_FATALKICK, nullptr);
        } else {
            Tell(L"STR_OTHER_KICK_CACTUS");
            hero->LoseHP(3, DR_FATALKICK, nullptr);
        }
    }
    game->EndTurn();
}

std::wstring CDirKick::GetZeroTargetMsg() const
{
    return Text(L"STR_OTHER_KICK_NOTHING");
}

std::wstring CDirKick::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_KICK_POINT_DIRECTION");
}
