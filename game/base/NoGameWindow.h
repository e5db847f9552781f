#pragma once

// The id the game keeps as its open window while no game window is open. The game windows' own
// ids, 1025 to 1050, are named in game/EWindowID.h (WND_NONE is this one), in the shell above the
// layers that read this header.

inline constexpr int NoGameWindowID = 1024;
