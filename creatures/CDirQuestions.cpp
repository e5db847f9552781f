#include "creatures/CDirQuestions.h"

#include "creatures/CHero.h"
#include "creatures/CState.h"
#include "creatures/DirectionSupport.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

// The questions before stepping into water and before quitting the game.

using namespace direction;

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
