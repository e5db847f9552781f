#pragma once

// The texts of creatures: the string table they are read from and the state messages, which the
// string file holds in one block of three entries per state type right after
// "STR_GAME_STATE_BEGIN" (the hero's message, the creature's message with one "%s" for its name,
// and the state's display name).

#include "creatures/CState.h"

#include <string>

class CStringResource;

enum class StateMessageKind {
    Hero = 2,     // at the anchor's number + 3 x type - 2
    Creature = 1, // + 3 x type - 1
    Name = 0,     // + 3 x type
};

// The installed context's string table, else the module's default table.
CStringResource& CreatureStrings();

std::wstring StateMessage(EStateType type, StateMessageKind kind);

// The text with its first "%s" replaced by name and "%%" by "%"; every other character, other
// conversions included, stands as it is. Texts come from the language files, so they are never
// handed to a formatting function as the format.
std::wstring FormatWithName(const std::wstring& text, const std::wstring& name);
