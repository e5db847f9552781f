/*
 * Defines the global game pointer, null until something assigns it.
 */
#include "game/base/KestruneDefs.h"

CGame* Game = nullptr;
