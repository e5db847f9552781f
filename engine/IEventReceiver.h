#pragma once

// Implemented by whatever wants events: the GUI element base and the game object.

#include "engine/SEvent.h"

namespace eng {

class IEventReceiver {
public:
    virtual ~IEventReceiver() {}

    // True when the receiver absorbed the event; the sender then offers it to nobody else.
    virtual bool OnEvent(const SEvent& event) = 0;
};

} // namespace eng
