#pragma once

// The device's clock as the application sees it: real milliseconds and the virtual time that
// can be stopped, set and scaled. Every timer object reads the same process-wide clock.

#include "engine/IReferenceCounted.h"
#include "engine/engTypes.h"

namespace eng {

class ITimer : public virtual IReferenceCounted {
public:
    ~ITimer() override {}

    // Milliseconds, wrapping modulo 2^32.
    virtual u32 getRealTime() const = 0;
    // Virtual milliseconds as of the last tick.
    virtual u32 getTime() const = 0;
    virtual void setTime(u32 time) = 0;
    // Stops and starts nest.
    virtual void stop() = 0;
    virtual void start() = 0;
    // Virtual milliseconds per real one; below 0 counts as 0.
    virtual void setSpeed(f32 speed = 1.0f) = 0;
    virtual f32 getSpeed() const = 0;
    virtual bool isStopped() const = 0;
    // Takes the real time into the clock; the device does it once per run.
    virtual void tick() = 0;
};

} // namespace eng
