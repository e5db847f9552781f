#include "creatures/CDirection.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CNpc.h"
#include "creatures/CState.h"
#include "creatures/CreatureText.h"
#include "creatures/TAttackInfo.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "items/CItem.h"
#include "items/TInvActionFlags.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/IAnimationView.h"
#include "world/MapView.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned KeyEscape = 27;
constexpr unsigned KeyNo = 78;
constexpr uint8_t ObjectDoorFlag = 0x40;
constexpr int InventoryWindowID = 1025;
constexpr uint16_t ExplosiveTrapKit = 204;
constexpr uint16_t GasTrapKit = 205;
constexpr uint16_t BloodlessFamily = 2;
constexpr uint8_t ObjectHurtsFootFlag = 0x20;
constexpr uint16_t PotionCategory = 16;
constexpr uint16_t ExplosivePotion = 91;
constexpr uint16_t LastCactus = 2;
constexpr uint16_t CorpseTypes = 50000;
constexpr uint32_t KickRangeCap = 20;

struct TDirectionKey {
    unsigned key;
    int32_t heading;
};

// The direction keys (arrows and keypad) and the heading each picks.
constexpr TDirectionKey DirectionKeys[] = {
    {37, HEAD_W}, {100, HEAD_W}, {38, HEAD_N}, {104, HEAD_N}, {39, HEAD_E}, {102, HEAD_E},
    {40, HEAD_S}, {98, HEAD_S},  {97, HEAD_SW}, {99, HEAD_SE}, {103, HEAD_NW}, {105, HEAD_NE},
};

std::wstring Text(const wchar_t* id)
{
    return CreatureStrings().GetString(id);
}

void SetPrompt(const std::wstring& text)
{
    if (CGameContext* game = GameContext())
        game->SetPromptText(text);
}

bool InMap(const CLoc& loc, const qv::CPoint& cell)
{
    return cell.x >= 0 && cell.y >= 0 && cell.x < loc.m_Width && cell.y < loc.m_Height;
}

qv::CPoint HeroCell(const CHero* hero)
{
    return hero ? qv::CPoint(hero->m_PosX, hero->m_PosY) : qv::CPoint(0, 0);
}

// The cell a question keeps in the location's pending target (x low, y high).
void KeptCell(const CLoc& loc, uint16_t& x, uint16_t& y)
{
    const uint32_t packed = static_cast<uint32_t>(loc.m_PendingTarget);
    x = static_cast<uint16_t>(packed & 0xFFFF);
    y = static_cast<uint16_t>(packed >> 16);
}

// The living creature of the location with the id; null when it is gone or dead.
CMonster* LivingCreature(CLoc& loc, uint32_t id)
{
    for (CMonster* creature : loc.m_Monsters)
        if (creature && creature->m_ID == id)
            return creature->m_HP != 0 ? creature : nullptr;
    return nullptr;
}

void Tell(const wchar_t* id)
{
    if (CGameContext* game = GameContext())
        game->LogMsg(Text(id).c_str(), LMT_INFO, false);
}

// A present special object on the cell whose picture is flagged as a door.
const TSpecialObject* PictureDoor(CLoc& loc, const qv::CPoint& cell)
{
    const TSpecialObject& special = loc.m_SpecialMap.At(static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y));
    const CGameContext* game = GameContext();
    if (!special.m_Present || !game || special.m_Value >= game->m_Info.objects.size() ||
        (game->m_Info.objects[special.m_Value].flags & ObjectDoorFlag) == 0)
        return nullptr;
    return &special;
}

// Starts the disarm question about the door on (x, y) as the location's pending command.
void AskDisarm(CLoc& loc, uint16_t x, uint16_t y)
{
    loc.m_PendingTarget = static_cast<int32_t>(uint32_t(x) | uint32_t(y) << 16);
    loc.PointDirection(PD_DISARM_YN, nullptr);
}

bool IsYes(const eng::SEvent& event)
{
    const CGameContext* game = GameContext();
    return event.Kind == eng::EK_KEY_INPUT && game &&
           static_cast<unsigned>(event.Key.KeyCode) == game->GetYesKeyID();
}

} // namespace

CDirection* CDirection::Create(EPointDirection mode)
{
    switch (mode) {
    case PD_DOOR:
        return new CDirDoor;
    case PD_DOOR_LOCK:
        return new CDirDoorLock;
    case PD_SEARCH:
        return new CDirSearch;
    case PD_DISARM_YN:
        return new CDirDisarmYN;
    case PD_SWAP:
        return new CDirSwap;
    case PD_SET_TRAP:
        return new CDirSetTrap;
    case PD_SUCK_BLOOD:
        return new CDirSuckBlood;
    case PD_BITE_YN:
        return new CDirBiteYN;
    case PD_KICK:
        return new CDirKick;
    case PD_TALK:
        return new CDirTalk;
    case PD_RANGED:
        return new CDirRanged;
    case PD_SPELL:
        return new CDirSpell;
    case PD_ORDER_ATTACK:
        return new CDirOrderAttack;
    case PD_ATTACK_YN:
        return new CDirAttackYN;
    case PD_WATER_YN:
        return new CDirWaterYN;
    case PD_QUIT_YN:
        return new CDirQuitYN;
    default:
        throw qv::CException(L"Unknown mode!", 82, L"Direction", L"Create", true);
    }
}

void CDirection::Init(CLoc* loc, CHero* hero, const eng::SEvent* event)
{
    m_pLoc = loc;
    m_pHero = hero;
    SetEvent(event);
}

void CDirection::SetEvent(const eng::SEvent* event)
{
    if (event) {
        m_Event = *event;
    } else {
        m_Event = eng::SEvent{};
        m_Event.Kind = NoEventKind;
    }
}

void CDirection::Close()
{
    // The location destroys this object: nothing of it may be touched afterwards.
    if (m_pLoc)
        m_pLoc->CancelPointDirection();
}

void CDirectionPDT8::DisplayPrompt()
{
    const qv::CPoint hero = HeroCell(m_pHero);
    m_TargetCount = 0;
    uint8_t dir = 0;
    unsigned short last = NO_MONSTER;
    for (uint8_t d = 1; d <= 8; ++d) {
        const qv::CPoint cell = hero.GetNeighbor(d);
        if (!InMap(*m_pLoc, cell))
            continue;
        unsigned short id = last;
        if (!IsTarget(cell, id)) {
            last = id;
            continue;
        }
        ++m_TargetCount;
        dir = d;
        if (GetMode() == PD_TALK && id == last)
            --m_TargetCount;
        last = id;
    }
    if (m_TargetCount == 0) {
        if (CGameContext* game = GameContext())
            game->LogMsg(GetZeroTargetMsg().c_str(), LMT_INFO, false);
        Close();
    } else if (m_TargetCount == 1) {
        m_pLoc->m_PendingTarget = dir - 1;
        PerformAction();
    } else {
        SetPrompt(GetManyTargetMsg());
    }
}

void CDirectionPDT8::PerformAction()
{
    const int32_t index = m_pLoc->m_PendingTarget;
    if (index < 0 || index > 7) {
        m_TargetCount = 0;
        return;
    }
    const qv::CPoint cell = HeroCell(m_pHero).GetNeighbor(static_cast<uint8_t>(index + 1));
    m_TargetX = static_cast<uint16_t>(cell.x);
    m_TargetY = static_cast<uint16_t>(cell.y);
    unsigned short id = NO_MONSTER;
    if (!InMap(*m_pLoc, cell) || !IsTarget(cell, id))
        m_TargetCount = 0;
}

void CDirectionAim::DisplayPrompt()
{
    if (CGameContext* game = GameContext())
        game->SetCursorState(2);
}

bool CDirectionAim::CellAt(const CLoc& loc, const CHero* hero, int x, int y, uint16_t& cellX, uint16_t& cellY)
{
    const int column = x - mapview::Left, row = y - mapview::Top;
    if (column < 0 || row < 0 || column >= mapview::Columns * mapview::CellSize ||
        row >= mapview::Rows * mapview::CellSize)
        return false;
    const int mapX = column / mapview::CellSize + (hero ? hero->m_ViewX : 0);
    const int mapY = row / mapview::CellSize + (hero ? hero->m_ViewY : 0);
    if (mapX >= loc.m_Width || mapY >= loc.m_Height)
        return false;
    cellX = static_cast<uint16_t>(mapX);
    cellY = static_cast<uint16_t>(mapY);
    return true;
}

bool CDirectionAim::Aim()
{
    if (m_Event.Kind != eng::EK_MOUSE_INPUT || m_Event.Mouse.Event != eng::MK_LEFT_DOWN)
        return false;
    uint16_t x = 0, y = 0;
    if (!CellAt(*m_pLoc, m_pHero, m_Event.Mouse.X, m_Event.Mouse.Y, x, y))
        return false;
    m_TargetX = x;
    m_TargetY = y;
    m_pLoc->m_PendingTarget = static_cast<int32_t>(uint32_t(m_TargetX) | uint32_t(m_TargetY) << 16);
    return true;
}

void CDirectionAim::PerformAction()
{
    Aim();
}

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

void CDirectionYN::DisplayPrompt()
{
    SetPrompt(GetQuestionMsg());
}

void CDirectionYN::PerformAction()
{
    m_bYes = IsYes(m_Event);
}

bool CDirTalk::IsTarget(const qv::CPoint& cell, unsigned short& creature)
{
    creature = m_pLoc->m_MonsterMap.At(cell.x, cell.y);
    if (creature == NO_MONSTER || creature == HERO_MARKER || creature >= m_pLoc->m_Monsters.size())
        return false;
    const CMonster* other = m_pLoc->m_Monsters[creature];
    if (!other || other->m_HP == 0 || (other->m_Present & 1) == 0 || other->IsEnemyOf(HERO_ID))
        return false;
    if (other->Class() == CLASS_NPC)
        return static_cast<const CNpc*>(other)->GetScript().IsLoaded();
    return other->IsFriendOf(HERO_ID);
}

void CDirTalk::PerformAction()
{
    CDirectionPDT8::PerformAction();
    if (m_TargetCount == 0) {
        Close();
        return;
    }
    const CMonster* other = m_pLoc->GetMonster(m_TargetX, m_TargetY);
    const uint32_t id = other ? other->m_ID : 0;
    const bool talk = other != nullptr;
    Close();
    // This object is gone now.
    if (talk)
        if (CGameContext* game = GameContext())
            game->ShowGameWindow(1031, static_cast<int>(id), nullptr);
}

std::wstring CDirTalk::GetZeroTargetMsg() const
{
    return Text(L"STR_OTHER_NO_MONSTER_TALK");
}

std::wstring CDirTalk::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_TALK_POINT_DIRECTION");
}

bool CDirDoor::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const TSpecialObject* door = PictureDoor(*m_pLoc, cell);
    return door && (door->m_Param & DOOR_CLOSED) == 0;
}

void CDirDoor::PerformAction()
{
    CDirectionPDT8::PerformAction();
    if (m_TargetCount != 0)
        m_pLoc->CloseDoor(m_TargetX, m_TargetY);
    Close();
}

std::wstring CDirDoor::GetZeroTargetMsg() const
{
    return Text(L"STR_GAME_MSG_NO_DOOR");
}

std::wstring CDirDoor::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_DOOR_POINT_DIRECTION");
}

bool CDirDoorLock::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const TSpecialObject* door = PictureDoor(*m_pLoc, cell);
    return door && (door->m_Param & DOOR_CLOSED) != 0 && (door->m_Param & DOOR_LOCKED) == 0 &&
           (door->m_Param & DOOR_KEY_MASK) <= 0xFFFD;
}

void CDirDoorLock::PerformAction()
{
    CDirectionPDT8::PerformAction();
    if (m_TargetCount != 0)
        m_pLoc->LockDoor(m_TargetX, m_TargetY);
    Close();
}

std::wstring CDirDoorLock::GetZeroTargetMsg() const
{
    return Text(L"STR_GAME_MSG_NO_DOOR_TO_LOCK");
}

std::wstring CDirDoorLock::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_DOOR_POINT_DIRECTION");
}

bool CDirSearch::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const TSpecialObject& special =
        m_pLoc->m_SpecialMap.At(static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y));
    return special.m_Present && special.m_Type == SOT_DOOR && (special.m_Param & DOOR_CLOSED) != 0;
}

void CDirSearch::PerformAction()
{
    CDirectionPDT8::PerformAction();
    CLoc& loc = *m_pLoc;
    CHero* hero = m_pHero;
    const uint16_t x = m_TargetX, y = m_TargetY;
    const bool target = m_TargetCount != 0;
    // The search closes before its work: the time it passes may end the game or the location.
    Close();
    CGameContext* game = GameContext();
    if (!target || !hero || !game)
        return;
    const uint32_t found = DOOR_TRAPPED | DOOR_EXAMINED;
    if ((loc.m_SpecialMap.At(x, y).m_Param & found) == found) {
        AskDisarm(loc, x, y);
        return;
    }
    const uint16_t work = static_cast<uint16_t>(hero->LevelDepValue(SKILL_TRAPS, 600, 5));
    const uint64_t before = game->GetGameTimeInSeconds();
    game->Sleep(work);
    const uint64_t after = game->GetGameTimeInSeconds();
    if (after < before || after - before < work || game->m_pCurLoc != &loc) {
        Tell(L"STR_GAME_MSG_INTERRUPTED");
        return;
    }
    if (!qv::CRnd::Chance(hero->GetLevel(SKILL_TRAPS), 100)) {
        Tell(L"STR_SEARCH_FAIL");
        hero->UseSkill(SKILL_TRAPS, 1);
        return;
    }
    TSpecialObject& door = loc.m_SpecialMap.At(x, y);
    door.m_Param |= DOOR_EXAMINED;
    const bool trapped = (door.m_Param & DOOR_TRAPPED) != 0;
    Tell(trapped ? L"STR_DETECT_TRAP_SUCCESS" : L"STR_SEARCH_SUCCESS_NO_TRAP");
    hero->UseSkill(SKILL_TRAPS, 5);
    if (trapped)
        AskDisarm(loc, x, y);
}

std::wstring CDirSearch::GetZeroTargetMsg() const
{
    return Text(L"STR_OTHER_SEARCH_NOTHING");
}

std::wstring CDirSearch::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_SEARCH_POINT_DIRECTION");
}

void CDirDisarmYN::PerformAction()
{
    CDirectionYN::PerformAction();
    CLoc& loc = *m_pLoc;
    const bool yes = m_bYes;
    uint16_t x, y;
    KeptCell(loc, x, y);
    // The question goes before the work, which passes game time and may set the trap off.
    Close();
    if (yes)
        loc.DisarmTrap(x, y);
}

std::wstring CDirDisarmYN::GetQuestionMsg() const
{
    return Text(L"STR_OTHER_DISARM_ENSURE");
}

bool CDirSwap::IsTarget(const qv::CPoint& cell, unsigned short& creature)
{
    creature = m_pLoc->m_MonsterMap.At(cell.x, cell.y);
    if (creature == NO_MONSTER || creature == HERO_MARKER || creature >= m_pLoc->m_Monsters.size())
        return false;
    const CMonster* other = m_pLoc->m_Monsters[creature];
    return other && other->IsFriendOf(HERO_ID) && other->m_HP != 0 && (other->m_Present & 1) != 0 &&
           !other->IsEnemyOf(HERO_ID);
}

void CDirSwap::PerformAction()
{
    CDirectionPDT8::PerformAction();
    if (m_TargetCount != 0 && m_pHero)
        if (const CMonster* other = m_pLoc->GetMonster(m_TargetX, m_TargetY))
            m_pLoc->SwapMonsters(HeroCell(m_pHero), other->m_Pos);
    Close();
}

std::wstring CDirSwap::GetZeroTargetMsg() const
{
    return Text(L"STR_OTHER_NO_MONSTER_SWAP");
}

std::wstring CDirSwap::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_SWAP_POINT_DIRECTION");
}

bool CDirSetTrap::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const TSpecialObject& special =
        m_pLoc->m_SpecialMap.At(static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y));
    return special.m_Present && special.m_Type == SOT_DOOR && (special.m_Param & DOOR_EXAMINED) == 0;
}

void CDirSetTrap::PerformAction()
{
    CDirectionPDT8::PerformAction();
    CLoc& loc = *m_pLoc;
    CHero* hero = m_pHero;
    const uint16_t x = m_TargetX, y = m_TargetY;
    const bool target = m_TargetCount != 0;
    // Closed before anything else happens: the window, the blast and the end of the turn all run
    // without this command.
    Close();
    CGameContext* game = GameContext();
    if (!target || !hero || !game)
        return;
    if ((loc.m_SpecialMap.At(x, y).m_Param & DOOR_TRAPPED) != 0) {
        loc.TriggerTrap(x, y, true);
        if (hero->m_HP == 0)
            return;
        hero->UseSkill(SKILL_TRAPS, 2);
        game->EndTurn();
        return;
    }
    game->ClearInvSelection();
    game->ShowGameWindow(InventoryWindowID, INV_CHOOSE, nullptr);
    if (game->m_State == GS_EXITING)
        return;
    const CItemRef pick = game->GetInvSelection();
    const CItem* kit = pick.m_Place != CItemRef::IRP_NONE ? hero->ResolveRef(pick) : nullptr;
    if (!kit || kit->m_Count == 0 || (kit->m_Type != ExplosiveTrapKit && kit->m_Type != GasTrapKit) ||
        game->m_pCurLoc != &loc) {
        game->EndTurn();
        return;
    }
    const uint32_t kind = kit->m_Type == ExplosiveTrapKit ? TT_EXPLODE : TT_GAS;
    uint32_t chance = hero->LevelDepValue(SKILL_TRAPS, 50, 100);
    if ((kit->m_Flags & FLG_BLESSED) != 0)
        chance = 100;
    const bool cursed = (kit->m_Flags & FLG_CURSED) != 0;
    if (cursed)
        chance /= 2;
    const bool success = qv::CRnd::Chance(chance, 100);
    if (success || cursed) {
        TSpecialObject& door = loc.m_SpecialMap.At(x, y);
        door.m_Param |= DOOR_TRAPPED | DOOR_EXAMINED;
        door.m_Bytes.clear();
        door.m_Position = 0;
        for (int shift = 0; shift < 32; shift += 8)
            door.m_Bytes.push_back(static_cast<unsigned char>(kind >> shift));
        door.m_Bytes.push_back(1);
    }
    if (success) {
        Tell(L"STR_TRAP_SET_SUCCESS");
        hero->UseSkill(SKILL_TRAPS, 3);
        game->DestroyInvSelection();
    } else if (cursed) {
        Tell(L"STR_TRAP_SET_FAIL");
        // The kit is used up before its blast, which may wear away the stack it lies in.
        game->DestroyInvSelection();
        loc.TriggerTrap(x, y, true);
        if (hero->m_HP == 0)
            return;
        hero->UseSkill(SKILL_TRAPS, 2);
    } else {
        Tell(L"STR_TRAP_SET_FAIL");
        hero->UseSkill(SKILL_TRAPS, 1);
        game->DestroyInvSelection();
    }
    game->EndTurn();
}

std::wstring CDirSetTrap::GetZeroTargetMsg() const
{
    return Text(L"STR_OTHER_SET_TRAP_NOTHING");
}

std::wstring CDirSetTrap::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_SET_TRAP_POINT_DIRECTION");
}

bool CDirSuckBlood::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const uint16_t index = m_pLoc->m_MonsterMap.At(cell.x, cell.y);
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
        loc.m_PendingTarget = static_cast<int32_t>(uint32_t(x) | uint32_t(y) << 16);
        loc.PointDirection(PD_BITE_YN, &event);
        return;
    }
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

bool CDirKick::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const uint16_t x = static_cast<uint16_t>(cell.x), y = static_cast<uint16_t>(cell.y);
    return m_pLoc->m_MonsterMap.At(x, y) != NO_MONSTER || m_pLoc->m_ObjectMap.At(x, y) != NO_OBJECT ||
           m_pLoc->IsAnyItem(x, y);
}

void CDirKick::PerformAction()
{
    CDirectionPDT8::PerformAction();
    CLoc& loc = *m_pLoc;
    CHero* hero = m_pHero;
    const uint16_t x = m_TargetX, y = m_TargetY;
    const bool target = m_TargetCount != 0;
    Close();
    CGameContext* game = GameContext();
    if (!target || !hero || !game)
        return;

    const uint16_t occupant = loc.m_MonsterMap.At(x, y);
    if (occupant != NO_MONSTER) {
        hero->Attack(occupant, AT_MELEE, true);
        game->EndTurn();
        return;
    }

    if (loc.IsAnyItem(x, y)) {
        CItem copy = *loc.GetItem(x, y, 0);
        copy.m_Count = 1;
        const uint32_t weight = copy.m_Weight != 0 ? copy.m_Weight : 1;
        const uint32_t strength = hero->GetAttr(ATTR_STR);
        game->LogMsg(CheckedStrf(Text(L"STR_OTHER_KICK"), L"%s", copy.GetStatName(CASE_B, false, false, false)).c_str(),
                     LMT_INFO, false);
        const bool potion = copy.m_Type < CorpseTypes && copy.m_Type < game->m_Info.items.size() &&
                            game->m_Info.items[copy.m_Type].category == PotionCategory;
        if (potion) {
            // Exactly one piece breaks: it leaves the stack, and its own wear tells of it.
            loc.RemoveItem(x, y, 0, 1);
            copy.AlterDurability(copy.m_Durability, 1, CItemRef::IRP_FLOOR, nullptr, false);
            if (copy.m_Type == ExplosivePotion) {
                const qv::CPoint centre(x, y);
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
        kick.m_HitChance = static_cast<uint16_t>(std::min<uint32_t>(hero->GetAttr(ATTR_DEX), 45) + 50);
        kick.m_Damage = static_cast<uint16_t>(copy.m_Weight / 2);
        kick.m_Strength = static_cast<uint16_t>(std::min<uint32_t>(strength, 0xFFFF));
        const int32_t stepX = int32_t(x) - int32_t(hero->m_PosX), stepY = int32_t(y) - int32_t(hero->m_PosY);
        const int32_t endX = std::clamp<int32_t>(int32_t(x) + stepX * int32_t(range), 0, int32_t(loc.m_Width) - 1);
        const int32_t endY = std::clamp<int32_t>(int32_t(y) + stepY * int32_t(range), 0, int32_t(loc.m_Height) - 1);
        loc.RemoveItem(x, y, 0, 1);
        uint16_t column = 0, row = 0;
        if (IAnimationView* view = game->GetAnimationView())
            if (mapview::Shows(hero->m_ViewX, hero->m_ViewY, qv::CPoint(x, y), column, row))
                view->DrawViewCell(column, row);
        loc.ThrowItem(copy, &kick, static_cast<uint16_t>(range), x, y, static_cast<uint16_t>(endX),
                      static_cast<uint16_t>(endY));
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
    const std::wstring name = object < game->m_Info.objects.size() ? game->m_Info.objects[object].nameb : std::wstring();
    game->LogMsg(CheckedStrf(Text(L"STR_OTHER_KICK"), L"%s", name).c_str(), LMT_INFO, false);
    hero->LoseEnergy(4);
    if (object < game->m_Info.objects.size() && (game->m_Info.objects[object].flags & ObjectHurtsFootFlag) != 0) {
        Tell(L"STR_OTHER_OUCH");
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

void CDirWaterYN::PerformAction()
{
    CDirectionYN::PerformAction();
    // The step may take the hero into another location, whose entry cancels this question.
    CLoc* loc = m_pLoc;
    const CDirection* self = this;
    if (m_pHero)
        m_pHero->Move(HEAD_NONE, !m_bYes, true);
    if (loc && loc->m_pDirection == self)
        loc->CancelPointDirection();
}

std::wstring CDirWaterYN::GetQuestionMsg() const
{
    return Text(L"STR_OTHER_WATER");
}

void CDirQuitYN::DisplayPrompt()
{
    CDirectionYN::DisplayPrompt();
}

void CDirQuitYN::PerformAction()
{
    CDirectionYN::PerformAction();
    if (!m_bYes) {
        Close();
        return;
    }
    CGameContext* game = GameContext();
    if (!game) {
        Close();
        return;
    }
    // Either state change cancels this question: nothing of it is used afterwards.
    if (m_Event.Kind == NoEventKind || !m_Event.Key.Control)
        game->Exit();
    else
        game->ChangeState(GS_MAINMENU);
}

std::wstring CDirQuitYN::GetQuestionMsg() const
{
    return Text(L"STR_OTHER_EXIT_ENSURE");
}

bool RouteDirectionKey(CLoc& loc, const eng::SEvent& event)
{
    CDirection* command = loc.m_pDirection;
    if (!command || event.Kind != eng::EK_KEY_INPUT)
        return false;
    const unsigned key = static_cast<unsigned>(event.Key.KeyCode);
    if (command->GetType() == DK_YESNO) {
        const CGameContext* game = GameContext();
        if ((game && key == game->GetYesKeyID()) || key == KeyNo) {
            command->SetEvent(&event);
            command->PerformAction();
        }
        return true;
    }
    if (key == KeyEscape) {
        loc.CancelPointDirection();
        return true;
    }
    // An aimed command takes its cell only from a mouse press: direction keys are swallowed.
    if (command->GetType() != DK_NEIGHBOUR)
        return true;
    for (const TDirectionKey& entry : DirectionKeys)
        if (entry.key == key) {
            loc.m_PendingTarget = entry.heading;
            command->PerformAction();
            break;
        }
    return true;
}

bool RouteDirectionMouse(CLoc& loc, const eng::SEvent& event)
{
    CDirection* command = loc.m_pDirection;
    if (!command || event.Kind != eng::EK_MOUSE_INPUT || event.Mouse.Event != eng::MK_LEFT_DOWN)
        return false;
    if (command->GetType() != DK_AIM)
        return false;
    command->SetEvent(&event);
    command->PerformAction();
    return true;
}
