#pragma once

// The base of every creature: a saved object that tells its kind. Script dispatch and the
// conversation window tell creatures apart by Class(). No fields of its own; an IObject lives as
// long as the creature derived from it.

#include "QVLib/Serialization.h"
#include "script/TFunctionInfo.h"

class IObject : public qv::ISerializable {
public:
    ~IObject() override = default;

    // CLASS_OTHER for plain objects and the hero, CLASS_MONSTER, CLASS_NPC.
    virtual EClassID Class() const { return CLASS_OTHER; }
};
