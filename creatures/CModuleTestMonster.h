#pragma once

// The "Monster" module test of the game's "-test" suite: a plain creature is "#unknown#" and the
// monster type 0 of the loaded tables has a name in every case, with and without capital.

#include "QVLib/CTest.h"

#include <ostream>

class CModuleTestMonster : public qv::CTest {
public:
    explicit CModuleTestMonster(std::wostream* stream) : qv::CTest("Monster", stream) {}
    void Run() override;
};
