#pragma once

// The ids of the game windows that CGame::ShowKestruneWindow opens; each window's element id is
// its window id. WND_NONE marks that no game window is open. 1029, 1030 and 1035 name no window;
// the look popup (1036) and the wait window (1037) are made once with the game-screen widgets.

#include "game/base/NoGameWindow.h"

enum EWindowID {
    WND_NONE = NoGameWindowID,
    WND_INVENTORY = 1025,
    WND_CHARACTER = 1026,
    WND_SPELLS = 1027,
    WND_SKILLS = 1028,
    WND_DIALOG = 1031,
    WND_DETECT = 1032,
    WND_TRADE = 1033,
    WND_NUMBER = 1034,
    WND_LOOK = 1036,
    WND_WAIT = 1037,
    WND_REST = 1038,
    WND_STATS = 1039,
    WND_WORLDMAP = 1040,
    WND_KEYS = 1041,
    WND_CREATION = 1042,
    WND_NAME = 1043,
    WND_CREATEITEM = 1044,
    WND_SPY = 1045,
    WND_EDITVARS = 1046,
    WND_CHEAT = 1047,
    WND_BESTIARY = 1048,
    WND_LOADGAME = 1049,
    WND_CONSTRUCT = 1050,
};
