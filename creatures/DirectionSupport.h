#pragma once

// What the directed commands' files share: the creatures' texts, the prompt line, the hero's cell
// and the cell a question keeps in the location's pending target. Only the creatures/CDir*.cpp
// files include it.

#include "QVLib/CPoint.h"
#include "creatures/CHero.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <cstdint>
#include <string>

namespace direction {

inline std::wstring Text(const wchar_t* id)
{
    return CreatureStrings().GetString(id);
}

inline void SetPrompt(const std::wstring& text)
{
    if (CGameContext* game = GameContext())
        game->SetPromptText(text);
}

inline qv::CPoint HeroCell(const CHero* hero)
{
    return hero ? qv::CPoint(hero->m_PosX, hero->m_PosY) : qv::CPoint(0, 0);
}

// The cell a question keeps in the location's pending target (x low, y high).
inline void KeptCell(const CLoc& loc, uint16_t& x, uint16_t& y)
{
    const uint32_t packed = static_cast<uint32_t>(loc.m_PendingTarget);
    x = static_cast<uint16_t>(packed & 0xFFFF);
    y = static_cast<uint16_t>(packed >> 16);
}

inline void Tell(const wchar_t* id)
{
    if (CGameContext* game = GameContext())
        game->LogMsg(Text(id).c_str(), LMT_INFO, false);
}

} // namespace direction
