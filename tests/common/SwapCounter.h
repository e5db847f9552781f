#pragma once

// Counts and times the frames a benchmark's game object shows: this program's own glClear and
// glXSwapBuffers, which the statically linked video driver calls in place of the GL library's at
// the start of a scene (its clear) and at its end (the swap), note the time and pass the call on.
// FrameSeconds adds up the time from each clear to the end of the swap that follows it, and
// FrameCpuSeconds the CPU time of the drawing thread over the same spans. Include it in exactly one
// source file of a benchmark program.

#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <chrono>
#include <ctime>

namespace bench {

struct SFrameClock {
    unsigned long swaps = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    bool open = false;
    std::chrono::steady_clock::time_point start;
    double cpuStart = 0;
};

inline double DrawingThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline SFrameClock& FrameClock()
{
    static SFrameClock clock;
    return clock;
}

inline unsigned long& SwapCount()
{
    return FrameClock().swaps;
}

inline double FrameSeconds()
{
    return FrameClock().seconds;
}

inline double FrameCpuSeconds()
{
    return FrameClock().cpuSeconds;
}

} // namespace bench

extern "C" void glClear(GLbitfield mask)
{
    using TClear = void (*)(GLbitfield);
    static const TClear real = reinterpret_cast<TClear>(dlsym(RTLD_NEXT, "glClear"));
    bench::SFrameClock& clock = bench::FrameClock();
    if (!clock.open) {
        clock.open = true;
        clock.start = std::chrono::steady_clock::now();
        clock.cpuStart = bench::DrawingThreadCpu();
    }
    if (real)
        real(mask);
}

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    using TSwap = void (*)(Display*, GLXDrawable);
    static const TSwap real = reinterpret_cast<TSwap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (real)
        real(display, drawable);
    bench::SFrameClock& clock = bench::FrameClock();
    ++clock.swaps;
    if (clock.open) {
        clock.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - clock.start).count();
        clock.cpuSeconds += bench::DrawingThreadCpu() - clock.cpuStart;
        clock.open = false;
    }
}
