#pragma once

// The error of the self-test harness; a plain CException of its own type.

#include "QVLib/CException.h"

namespace qv {

class CTestSuiteError : public CException {
public:
    using CException::CException;
};

} // namespace qv
