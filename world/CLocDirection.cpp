/*
 * Holds a location's one pending direction command. A new command is created and initialised
 * before it replaces the old one, so an exception in Init leaves the old one in place; cancelling
 * deletes the command and clears the prompt.
 */
#include "world/CLoc.h"

#include "creatures/CDirection.h"
#include "world/CGameContext.h"

#include <memory>

void CLoc::PointDirection(EPointDirection mode, const eng::SEvent* event)
{
    std::unique_ptr<CDirection> command(CDirection::Create(mode));
    CGameContext* game = GameContext();
    command->Init(this, game ? game->m_pHero : nullptr, event);
    CDirection* old = m_pDirection;
    m_pDirection = command.release();
    delete old;
    m_pDirection->DisplayPrompt();
}

void CLoc::CancelPointDirection()
{
    CDirection* command = m_pDirection;
    m_pDirection = nullptr;
    delete command;
    CGameContext* game = GameContext();
    if (!game)
        return;
    game->SetPromptText(L"");
    if (game->IsSoftCursor())
        game->SetCursorState(1);
}
