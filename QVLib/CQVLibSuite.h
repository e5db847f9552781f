#pragma once

// The foundation library's own suite "QVLib" with its three module tests
// "Files", "Strings" and "Date", which it owns through Free.

#include <ostream>

#include "QVLib/CSuite.h"

namespace qv {

class CQVLibSuite : public CSuite {
public:
    explicit CQVLibSuite(std::wostream* stream);
};

} // namespace qv
