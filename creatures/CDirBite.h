#pragma once

// Blood drinking (CDirBite.cpp): biting a creature beside the hero, and the question asked first
// when the creature is not hostile.

#include "creatures/CDirection.h"

#include <string>

// Biting a creature beside the hero that has blood (not of family 2) and is alive.
class CDirSuckBlood : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_SUCK_BLOOD; }
    // A hostile creature is bitten at once (with Shift on the stored key, into a vial:
    // CLoc::SuckBlood); any other asks the bite question first, which takes over the stored event.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};

// Whether to bite the creature on the cell the location's pending target holds.
class CDirBiteYN : public CDirectionYN {
public:
    EPointDirection GetMode() const override { return PD_BITE_YN; }
    // Yes: CLoc::SuckBlood on the kept cell, into a vial when Shift was held with the answer.
    // Closes whatever the answer.
    void PerformAction() override;
    std::wstring GetQuestionMsg() const override;
};
