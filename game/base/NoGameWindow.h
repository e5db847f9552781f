#pragma once

// The id the game keeps as its open window while no game window is open. The game windows' own
// ids, 1025 to 1050, are named in EWindowID.h beside this header (WND_NONE is this one).

inline constexpr int NoGameWindowID = 1024;
