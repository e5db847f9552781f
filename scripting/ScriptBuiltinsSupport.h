#pragma once

// What the files of the game built-ins (scripting/ScriptBuiltins*.cpp) share: the game they work on,
// with the hero, the world and the game operations, the text of a string id and a few values. Only
// those files include it.

#include "QVLib/CException.h"
#include "game/base/CStringResource.h"
#include "scripting/CGameplayInterface.h"
#include "world/CGameContext.h"

#include <cstdint>
#include <string>

namespace builtins {

constexpr uint16_t NoItem = 0xFFFF;
constexpr uint16_t NoMonster = 0xFFFE;
constexpr uint16_t CorpseBase = 50000;
constexpr uint8_t AmmoCategory = 22;
constexpr int RandomBlessFlags = 16;

constexpr const wchar_t* kSource = L"K_ScriptBuiltins";

inline uint16_t Low16(int value)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

inline CGameContext& Game()
{
    CGameContext* game = GameContext();
    if (!game)
        throw qv::CException(L"No game for the built-in functions", __LINE__, kSource, L"ExecuteFunction", true);
    return *game;
}

inline CHero& Hero()
{
    CGameContext& game = Game();
    if (!game.m_pHero)
        throw CMissingGamePart(L"no hero", __LINE__, kSource, L"ExecuteFunction");
    return *game.m_pHero;
}

inline CGameplayInterface& Gameplay()
{
    CGameplayInterface* owned = Game().m_pGameplayInterface;
    if (!owned)
        throw qv::CException(L"No game operations for the built-in functions", __LINE__, kSource, L"ExecuteFunction",
                             true);
    return *owned;
}

inline CWorld& World()
{
    CGameContext& game = Game();
    if (!game.m_pWorld)
        throw CMissingGamePart(L"no world", __LINE__, kSource, L"ExecuteFunction");
    return *game.m_pWorld;
}

// The text of a string id, or the id itself when the string files lack it.
inline std::wstring StringText(const std::wstring& id)
{
    CStringResource* strings = Game().m_pStrings;
    return strings ? strings->GetString(id) : id;
}

inline uint32_t Channel(int value)
{
    return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace builtins
