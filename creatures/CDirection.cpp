#include "creatures/CDirection.h"

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "creatures/CNpc.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

namespace {

constexpr unsigned KeyEscape = 27;
constexpr unsigned KeyNo = 78;

// The map view in window pixels: 20 x 15 cells of 32 pixels at (5, 20).
constexpr int ViewLeft = 5, ViewTop = 20, ViewColumns = 20, ViewRows = 15;
constexpr int CellPixels = 32;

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
    case PD_TALK:
        return new CDirTalk;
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
    const int column = x - ViewLeft, row = y - ViewTop;
    if (column < 0 || row < 0 || column >= ViewColumns * CellPixels || row >= ViewRows * CellPixels)
        return false;
    const int mapX = column / CellPixels + (hero ? hero->m_ViewX : 0);
    const int mapY = row / CellPixels + (hero ? hero->m_ViewY : 0);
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
