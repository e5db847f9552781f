#pragma once

// The commands on a creature beside the hero (CDirTalk.cpp): talking to it and trading places
// with a companion.

#include "creatures/CDirection.h"

#include <string>

// Talking to a neighbour: an NPC whose script is loaded, or a friend of the hero, alive, present on
// the map and not hostile to the hero. Opens the conversation window (1031) with the creature.
class CDirTalk : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_TALK; }
    // Closes first, so the prompt line is empty and the cursor restored during the conversation;
    // the conversation runs inside the window, and the turn does not end.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};

// Trading places with a companion beside the hero: an active, living friend of the hero that is
// not also hostile to him.
class CDirSwap : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_SWAP; }
    // The hero and the creature trade cells, then closes. The turn does not end.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};
