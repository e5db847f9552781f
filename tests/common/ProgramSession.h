#pragma once

// One run of the program kestrune with its window under the test's Xvfb: the test waits for lines
// of its output, types and clicks into its window through XTest and collects its exit code. The
// probe (ProgramProbe.h) is preloaded into the program, so that each key, click and frame of the
// program can be waited for: a tap returns once the program has taken the key and drawn a frame
// after it. A run still going at the end is killed.
// For the test programs that know KESTRUNE_PROGRAM and KESTRUNE_PROBE. Include it after gtest: it
// pulls in Xlib.

#include "common/ProgramProbe.h"
#include "common/ProgramRun.h"
#include "common/Waiting.h"
#include "common/XTestDisplay.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

namespace ktest {

// How often text occurs in what.
inline size_t Occurrences(const std::string& what, const std::string& text)
{
    size_t n = 0;
    for (size_t at = what.find(text); at != std::string::npos; at = what.find(text, at + text.size()))
        ++n;
    return n;
}

class CProgramSession {
public:
    CProgramSession(CXClient& client, const std::vector<std::string>& args, const std::string& output)
        : CProgramSession(client, KESTRUNE_PROGRAM, args, output)
    {
    }
    // The program started through another (program runs it with its own arguments); probe is the
    // probe library to preload, readable by the user the program runs as.
    CProgramSession(CXClient& client, const std::string& program, const std::vector<std::string>& args,
                    const std::string& output, const std::string& probe = KESTRUNE_PROBE)
        : m_client(client), m_notes(output + ".probe")
    {
        // The program may run as another user, who writes the notes too.
        chmod(m_notes.Path().c_str(), 0666);
        m_run = StartProgram(program, args, output, true, probe::ProbeEnvironment(probe, m_notes, {}));
    }
    ~CProgramSession()
    {
        if (!m_ended) {
            kill(m_run.pid, SIGKILL);
            int status = 0;
            waitpid(m_run.pid, &status, 0);
        }
    }
    CProgramSession(const CProgramSession&) = delete;
    CProgramSession& operator=(const CProgramSession&) = delete;

    std::string Out() const { return ReadBytes(m_run.outputFile); }

    // True once the output holds text count times; false when the program ended first or the
    // wait counts as hung.
    bool WaitFor(const std::string& text, size_t count = 1)
    {
        PollUntil([&] { return Ended() || Occurrences(Out(), text) >= count; }, std::chrono::milliseconds(20));
        return Occurrences(Out(), text) >= count;
    }

    // Waits until the program has drawn count more frames (or has ended).
    bool Frames(uint32_t count = 2) { return FramesAfter(m_notes.Count(), count); }

    // Finds the window (another than except, the test's own game window) and rests the pointer
    // on it, so that its keys reach it.
    bool Window(::Window except = 0)
    {
        PollUntil(
            [&] {
                m_window = m_client.findWindow("Kestrune", except);
                return m_window != 0 || Ended();
            },
            std::chrono::milliseconds(10));
        if (!m_window)
            return false;
        int x = 0, y = 0;
        m_client.windowOrigin(m_window, x, y);
        m_client.movePointer(x + 795, y + 595);
        return true;
    }

    // A tap of the key (with Shift held when shift), once the program has handled it in a frame.
    void Tap(KeySym key, bool shift = false)
    {
        const uint32_t from = m_notes.Count();
        if (shift)
            m_client.key(XK_Shift_L, true);
        m_client.tapKey(key);
        if (shift)
            m_client.key(XK_Shift_L, false);
        Taken(from, probe::PK_KEY_UP, static_cast<uint32_t>(shift ? XK_Shift_L : key));
    }

    // The key with the modifier held, once the program has handled it in a frame.
    void Chord(KeySym modifier, KeySym key)
    {
        const uint32_t from = m_notes.Count();
        m_client.key(modifier, true);
        m_client.tapKey(key);
        m_client.key(modifier, false);
        Taken(from, probe::PK_KEY_UP, static_cast<uint32_t>(modifier));
    }

    // A left click at (x, y) of the window, once the program has handled it in a frame; the
    // pointer rests there afterwards.
    void Click(int x, int y)
    {
        int originX = 0, originY = 0;
        m_client.windowOrigin(m_window, originX, originY);
        const uint32_t from = m_notes.Count();
        m_client.movePointer(originX + x, originY + y);
        m_client.button(1, true);
        m_client.button(1, false);
        Taken(from, probe::PK_BUTTON_UP, 1);
    }

    // How many pixels of the window's rectangle (x, y, width, height), as the X server shows it,
    // pass the test (red, green, blue); -1 when the window cannot be read.
    long CountPixels(int x, int y, int width, int height, const std::function<bool(int, int, int)>& test) const
    {
        XImage* image = XGetImage(m_client.display(), m_window, x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return -1;
        long count = 0;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                const unsigned long pixel = XGetPixel(image, px, py);
                count += test(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)) ? 1 : 0;
            }
        XDestroyImage(image);
        return count;
    }

    void Close() const
    {
        if (m_window)
            m_client.sendDeleteRequest(m_window);
    }

    // The exit code, -1 when the program ended by a signal or hung.
    int Wait()
    {
        if (m_ended)
            return m_code;
        m_code = WaitProgram(m_run);
        m_ended = true;
        return m_code;
    }

    bool Running() { return !Ended(); }

    pid_t Pid() const { return m_run.pid; }

private:
    bool Ended()
    {
        if (m_ended)
            return true;
        int status = 0;
        if (waitpid(m_run.pid, &status, WNOHANG) == m_run.pid) {
            m_ended = true;
            m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m_ended;
    }

    // Waits for count frame ends after the note at from (or the program's end).
    bool FramesAfter(uint32_t from, uint32_t count)
    {
        return PollUntil([&] { return Ended() || m_notes.FramesSince(from) >= count || Full(); });
    }

    // Notes no longer fit: what the program does can no longer be followed.
    bool Full() const { return m_notes.Count() >= probe::NoteCapacity; }

    // Waits until the program has taken the input (the note of that kind and argument at or after
    // from) and drawn two frames after it; a failure when it never took it.
    void Taken(uint32_t from, uint32_t kind, uint32_t arg)
    {
        uint32_t at = m_notes.Count();
        PollUntil([&] { return Ended() || Full() || (at = m_notes.Find(from, kind, arg)) < m_notes.Count(); });
        if (Ended() || Full())
            return;
        if (at >= m_notes.Count()) {
            ADD_FAILURE() << "the program never took the input";
            return;
        }
        FramesAfter(at, 2);
    }

    CXClient& m_client;
    probe::CProbeNotes m_notes;
    SProgramRun m_run;
    ::Window m_window = 0;
    bool m_ended = false;
    int m_code = -1;
};

} // namespace ktest
