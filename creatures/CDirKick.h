#pragma once

// The kick (CDirKick.cpp): the directed command on whatever is beside the hero.

#include "creatures/CDirection.h"

#include <string>

// Kicking what is beside the hero: a creature, the items lying there, or an object.
class CDirKick : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_KICK; }
    // A creature takes a fist blow; a potion on top of the cell's items breaks (one piece; the
    // explosive potion 91 blasts the cell) without ending the turn; another item too heavy for the
    // hero's strength hurts ("ouch"); an object costs energy and, when it hurts the foot, hit
    // points. The command closes first; the turn ends but after a potion.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};
