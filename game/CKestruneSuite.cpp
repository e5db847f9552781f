/*
 * Registers the game's module tests with the base suite during construction, so the suite is
 * filled as soon as it exists.
 */
#include "game/CKestruneSuite.h"

#include "creatures/CModuleTestMonster.h"
#include "creatures/CModuleTestState.h"
#include "game/base/CGrammar.h"
#include "game/base/CVersion.h"

CKestruneSuite::CKestruneSuite(std::wostream* stream) : qv::CSuite("Game", stream)
{
    AddTest(new CModuleTestVersion(stream));
    AddTest(new CModuleTestState(stream));
    AddTest(new CModuleTestMonster(stream));
    AddTest(new CModuleTestGrammar(stream));
}
