#pragma once

// Thrown by the hero's death once the death box and the statistics window are done: it unwinds
// every nested loop (modal windows, script pauses, multi-turn sleeps) back to main, which runs the
// main loop again in the main menu. It carries no data, and handling it does nothing.

#include "QVLib/CException.h"

class CHeroDeath : public qv::CException {
public:
    CHeroDeath() : qv::CException(L"", 0, L"", L"", false) {}
    ~CHeroDeath() override = default;
    void Handle() override {}
};
