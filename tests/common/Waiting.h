#pragma once

// How long a test waits for what the program under test does. A wait ends as soon as what it waits
// for has happened (a frame drawn, a line on the console, a box shown, a file written); its bound
// only ends a test that would otherwise hang. The bound is sized for a machine that runs twice as
// many processes as it has processors, where one frame of the sanitizer build can take a second.

#include <chrono>
#include <thread>

namespace ktest {

// The wall time after which a wait for the program counts as hung.
constexpr std::chrono::seconds HungAfter{120};
constexpr int HungAfterMs = static_cast<int>(std::chrono::milliseconds(HungAfter).count());

// The moment a wait that starts now gives up.
inline std::chrono::steady_clock::time_point HangDeadline()
{
    return std::chrono::steady_clock::now() + HungAfter;
}

// Asks ready every step until it holds or the wait counts as hung; ready's last answer. ready may
// do work of its own between the questions (run the device's events, draw a frame).
template <class TReady>
bool PollUntil(TReady&& ready, std::chrono::milliseconds step = std::chrono::milliseconds(2),
               std::chrono::steady_clock::time_point deadline = HangDeadline())
{
    for (;;) {
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return ready();
        std::this_thread::sleep_for(step);
    }
}

} // namespace ktest
