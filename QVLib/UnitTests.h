#pragma once

// The library's own regression tests, run through the self-test harness by
// CQVLibSuite: the edge behaviour of the path functions, the string
// functions and the date type.

#include "QVLib/CTest.h"

namespace qv {

class CModuleTestFiles : public CTest {
public:
    using CTest::CTest;
    void Run() override;
};

class CModuleTestStrings : public CTest {
public:
    using CTest::CTest;
    void Run() override;
};

// Runs in the time zone its expected texts were written for (one hour ahead
// of UTC) and restores the caller's zone afterwards.
class CModuleTestDate : public CTest {
public:
    using CTest::CTest;
    void Run() override;
};

} // namespace qv
