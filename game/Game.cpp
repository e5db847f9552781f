/*
 * Defines the global game pointer, which is null at program start.
 */
#include "game/Game.h"

CGame* Game = nullptr;
