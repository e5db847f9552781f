/*
 * Lets the hero drink from a living creature beside him whose kind is not of family 2. A creature
 * hostile to the hero is bitten at once; for another one PerformAction writes its cell into the
 * location's pending target and starts CDirBiteYN, which reads the cell back and bites on a yes.
 * Both commands copy what they need to locals, close, and only then call SuckBlood.
 */
#include "creatures/CDirBite.h"

#include "creatures/CMonster.h"
#include "creatures/DirectionSupport.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

// Drinking the blood of a creature, and the question asked first when it is not hostile.

using namespace direction;

namespace {

constexpr uint16_t BloodlessFamily = 2;

} // namespace

bool CDirSuckBlood::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const uint16_t index = m_pLoc->m_MonsterMap.At(cell.x, cell.y);
    // Marker values share the map with indexes into m_Monsters, hence these tests before the
    // lookup.
    if (index == NO_MONSTER || index == HERO_MARKER || index >= m_pLoc->m_Monsters.size())
        return false;
    const CMonster* other = m_pLoc->m_Monsters[index];
    const CGameContext* game = GameContext();
    if (!other || other->m_HP == 0 || !game || other->m_MonType >= game->m_Info.monsters.size())
        return false;
    return game->m_Info.monsters[other->m_MonType].family != BloodlessFamily;
}

void CDirSuckBlood::PerformAction()
{
    CDirectionPDT8::PerformAction();
    CLoc& loc = *m_pLoc;
    const uint16_t x = m_TargetX, y = m_TargetY;
    const bool target = m_TargetCount != 0;
    const eng::SEvent event = m_Event;
    Close();
    if (!target)
        return;
    const uint16_t index = loc.m_MonsterMap.At(x, y);
    const CMonster* other = index < loc.m_Monsters.size() ? loc.m_Monsters[index] : nullptr;
    if (other && !other->IsEnemyOf(HERO_ID)) {
        // x goes into the low 16 bits and y into the high ones: cell (5, 3) becomes 5 + 3 * 65536
        // = 196613.
        loc.m_PendingTarget = static_cast<int32_t>(uint32_t(x) | uint32_t(y) << 16);
        loc.PointDirection(PD_BITE_YN, &event);
        return;
    }
    // Without a stored event the key is not read and no vial is asked for.
    const bool vial = event.Kind != NoEventKind && event.Key.Shift;
    loc.SuckBlood(vial, x, y);
}

std::wstring CDirSuckBlood::GetZeroTargetMsg() const
{
    return Text(L"STR_OTHER_NO_MONSTER");
}

std::wstring CDirSuckBlood::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_BLOOD_POINT_DIRECTION");
}

void CDirBiteYN::PerformAction()
{
    CDirectionYN::PerformAction();
    CLoc& loc = *m_pLoc;
    const bool yes = m_bYes;
    const bool vial = m_Event.Kind != NoEventKind && m_Event.Key.Shift;
    uint16_t x, y;
    KeptCell(loc, x, y);
    // The question goes before the bite, which ends the turn.
    Close();
    if (yes)
        loc.SuckBlood(vial, x, y);
}

std::wstring CDirBiteYN::GetQuestionMsg() const
{
    return Text(L"STR_OTHER_BITE_ENSURE");
}
