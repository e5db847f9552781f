#pragma once

// A stand-in for the game's nested main loop: run() performs scripted steps (posting events,
// opening dialogs) until end() has been called for this level, as the game's break counter does.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

namespace ktest {

class CModalTestLoop {
public:
    static void run()
    {
        ++depth();
        maxDepth() = std::max(maxDepth(), depth());
        for (;;) {
            if (breaks() > 0) {
                --breaks();
                break;
            }
            if (steps().empty()) {
                ADD_FAILURE() << "the nested loop was never ended";
                break;
            }
            std::function<void()> step = steps().front();
            steps().pop_front();
            step();
        }
        --depth();
    }
    static void end() { ++breaks(); }

    static void reset()
    {
        steps().clear();
        breaks() = 0;
        depth() = 0;
        maxDepth() = 0;
    }
    static std::deque<std::function<void()>>& steps()
    {
        static std::deque<std::function<void()>> s;
        return s;
    }
    static int& breaks()
    {
        static int b = 0;
        return b;
    }
    static int& depth()
    {
        static int d = 0;
        return d;
    }
    static int& maxDepth()
    {
        static int m = 0;
        return m;
    }
};

} // namespace ktest
