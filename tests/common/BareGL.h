#pragma once

// The bare OpenGL side of the benchmarks that measure the game's drawing against plain GL calls:
// the X server check, a GL window of its own opened with nothing but Xlib and GLX, one textured
// quad as the references send it, and the flush and swap of the current drawable.

#include "common/XTestDisplay.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace bench {

// DISPLAY names a running X server, a private Xvfb started when none is set; otherwise the reason
// is printed and the answer is false. Mesa keeps its threads and shader cache, as for a player.
inline bool HaveXServer()
{
    ktest::PlayerMesa() = true;
    std::string reason;
    if (ktest::EnsureXDisplay(&reason))
        return true;
    std::fprintf(stderr, "no X server: %s\n", reason.c_str());
    return false;
}

// A double-buffered RGBA window of width x height with a direct GL context, mapped and current
// while the object lives; everything is closed again with it, the display connection last.
class CBareGLWindow {
public:
    CBareGLWindow(unsigned width, unsigned height)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        const int screen = DefaultScreen(m_display);
        int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4, GLX_ALPHA_SIZE, 4,
                            GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, None};
        m_visual = glXChooseVisual(m_display, screen, attributes);
        if (!m_visual)
            return;
        m_context = glXCreateContext(m_display, m_visual, nullptr, True);
        XSetWindowAttributes wa;
        std::memset(&wa, 0, sizeof(wa));
        wa.colormap = XCreateColormap(m_display, RootWindow(m_display, m_visual->screen), m_visual->visual, AllocNone);
        wa.border_pixel = 0;
        wa.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
                        | StructureNotifyMask | ExposureMask;
        m_colormap = wa.colormap;
        m_window = XCreateWindow(m_display, RootWindow(m_display, m_visual->screen), 0, 0, width, height, 0,
                                 m_visual->depth, InputOutput, m_visual->visual,
                                 CWBorderPixel | CWEventMask | CWColormap, &wa);
        XMapRaised(m_display, m_window);
        m_current = m_context && glXMakeCurrent(m_display, m_window, m_context);
    }
    CBareGLWindow(const CBareGLWindow&) = delete;
    CBareGLWindow& operator=(const CBareGLWindow&) = delete;
    ~CBareGLWindow()
    {
        if (!m_display)
            return;
        if (m_visual) {
            if (m_current)
                glXMakeCurrent(m_display, None, nullptr);
            if (m_context)
                glXDestroyContext(m_display, m_context);
            XDestroyWindow(m_display, m_window);
            XFreeColormap(m_display, m_colormap);
            XFree(m_visual);
        }
        XCloseDisplay(m_display);
    }

    // The window is up and its context current.
    bool Ok() const { return m_current; }
    void Swap() { glXSwapBuffers(m_display, m_window); }

private:
    Display* m_display = nullptr;
    XVisualInfo* m_visual = nullptr;
    GLXContext m_context = nullptr;
    Colormap m_colormap = 0;
    Window m_window = 0;
    bool m_current = false;
};

// One quad of the rectangle (x0, y0)-(x1, y1) with the texture rectangle (u0, v0)-(u1, v1), corners
// clockwise from the top left; between glBegin(GL_QUADS) and glEnd.
inline void TexturedQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
{
    glTexCoord2f(u0, v0);
    glVertex2f(x0, y0);
    glTexCoord2f(u1, v0);
    glVertex2f(x1, y0);
    glTexCoord2f(u1, v1);
    glVertex2f(x1, y1);
    glTexCoord2f(u0, v1);
    glVertex2f(x0, y1);
}

// Ends a bare frame drawn into the current context: flushed and swapped.
inline void FlushAndSwapCurrent()
{
    glFlush();
    glXSwapBuffers(glXGetCurrentDisplay(), glXGetCurrentDrawable());
}

} // namespace bench
