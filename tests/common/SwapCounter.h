#pragma once

// Counts the frames a benchmark's game object shows: this program's own glXSwapBuffers, which the
// statically linked video driver calls in place of the GL library's, counts each swap and passes
// it on. Include it in exactly one source file of a benchmark program.

#include <GL/glx.h>
#include <dlfcn.h>

namespace bench {

inline unsigned long& SwapCount()
{
    static unsigned long count = 0;
    return count;
}

} // namespace bench

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    using TSwap = void (*)(Display*, GLXDrawable);
    static const TSwap real = reinterpret_cast<TSwap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    ++bench::SwapCount();
    if (real)
        real(display, drawable);
}
