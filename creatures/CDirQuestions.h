#pragma once

// The questions of their own (CDirQuestions.cpp): whether to step into deep water and whether
// to leave the game.

#include "creatures/CDirection.h"

#include <string>

// Whether to step into deep water; the location's pending target holds the cell.
class CDirWaterYN : public CDirectionYN {
public:
    EPointDirection GetMode() const override { return PD_WATER_YN; }
    // The hero's move onto the kept cell (yes) or staying (no), while the question is still
    // pending; then closes.
    void PerformAction() override;
    std::wstring GetQuestionMsg() const override;
};

// Whether to leave the game.
class CDirQuitYN : public CDirectionYN {
public:
    EPointDirection GetMode() const override { return PD_QUIT_YN; }
    void DisplayPrompt() override;
    // Yes: leaves the program, or with Control held returns to the main menu; both change the
    // game state, which cancels (destroys) the question. No: closes.
    void PerformAction() override;
    std::wstring GetQuestionMsg() const override;
};
