#include "game/KestruneDefs.h"

CGame* Game = nullptr;
