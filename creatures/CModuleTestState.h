#pragma once

// The "State" module test of the game's "-test" suite: the state list's add, stack, remove,
// delete and timer rules on lists without an owner.

#include "QVLib/CTest.h"

#include <ostream>

class CModuleTestState : public qv::CTest {
public:
    explicit CModuleTestState(std::wostream* stream) : qv::CTest("State", stream) {}
    void Run() override;
};
