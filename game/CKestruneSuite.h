#pragma once

// The game's suite "Game" of the self-test harness: the module tests "Version", "State",
// "Monster" and "Grammar", in that order, each writing to the suite's stream. The suite owns its
// tests until Free.

#include "QVLib/CSuite.h"

#include <ostream>

class CKestruneSuite : public qv::CSuite {
public:
    explicit CKestruneSuite(std::wostream* stream);
};
