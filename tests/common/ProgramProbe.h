#pragma once

// What the probe (ProgramProbe.cpp, a library preloaded into the program a benchmark starts) notes
// on the program's main thread, and the side of the benchmark or test that started the program. The
// probe notes, each with the monotonic time and the CPU time of the main thread: every key and mouse
// button press and release the program takes from the X server (XNextEvent), the start of each frame (its first glClear) and the end of its swap
// (glXSwapBuffers returned), and the end of each console line that is one of the texts the
// benchmark names. At one such line it can run a reference of the benchmark's own before the
// program goes on: read() of the named files into fresh buffers and one memcpy of each into a
// fresh buffer. The notes go into a file both processes map, so the benchmark can follow them while
// the program runs.
//
// The program's environment: KESTRUNE_PROBE_OUT the notes' file (made by the benchmark,
// SProbeNotes large); KESTRUNE_PROBE_LINES the texts, separated by '|'; KESTRUNE_PROBE_REFERENCE the
// index of the text at whose line the reference runs; KESTRUNE_PROBE_FILES its files, separated
// by '|'.

#include <atomic>
#include <cstdint>

#if !defined(KESTRUNE_PROBE_LIBRARY)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>
#endif

namespace probe {

enum EKind : uint32_t {
    PK_KEY = 1,          // a key press taken by the program; arg: its key symbol
    PK_FRAME_BEGIN = 2,  // the frame's first clear
    PK_FRAME_END = 3,    // its swap returned
    PK_LINE = 4,         // the end of a console line; arg: the index of the text it is
    PK_REFERENCE_BEGIN = 5,
    PK_REFERENCE_END = 6, // arg: the bytes read (and copied)
    PK_KEY_UP = 7,        // a key release taken by the program; arg: its key symbol
    PK_BUTTON = 8,        // a mouse button press taken; arg: the button's number
    PK_BUTTON_UP = 9,     // its release
};

struct SNote {
    uint32_t kind;
    uint32_t arg;
    int64_t wallNs; // CLOCK_MONOTONIC
    int64_t cpuNs;  // CLOCK_THREAD_CPUTIME_ID of the main thread
};

constexpr uint32_t NoteCapacity = 1u << 16;

struct SProbeNotes {
    std::atomic<uint32_t> count;
    uint32_t overflow;
    SNote notes[NoteCapacity];
};

#if !defined(KESTRUNE_PROBE_LIBRARY)

// The benchmark's side: the notes' file made and mapped, read while the program runs.
class CProbeNotes {
public:
    explicit CProbeNotes(const std::string& path) : m_Path(path)
    {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        if (ftruncate(fd, sizeof(SProbeNotes)) == 0) {
            void* map = mmap(nullptr, sizeof(SProbeNotes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED)
                m_Notes = static_cast<SProbeNotes*>(map);
        }
        close(fd);
    }
    ~CProbeNotes()
    {
        if (m_Notes)
            munmap(m_Notes, sizeof(SProbeNotes));
        unlink(m_Path.c_str());
    }
    CProbeNotes(const CProbeNotes&) = delete;
    CProbeNotes& operator=(const CProbeNotes&) = delete;

    bool Ok() const { return m_Notes != nullptr; }
    const std::string& Path() const { return m_Path; }
    uint32_t Count() const { return m_Notes ? m_Notes->count.load(std::memory_order_acquire) : 0; }
    const SNote& operator[](uint32_t i) const { return m_Notes->notes[i]; }

    // The index of the first note of kind (and arg, unless any) at or after from, or Count().
    uint32_t Find(uint32_t from, uint32_t kind, uint32_t arg = AnyArg) const
    {
        const uint32_t n = Count();
        for (uint32_t i = from; i < n; ++i)
            if (m_Notes->notes[i].kind == kind && (arg == AnyArg || m_Notes->notes[i].arg == arg))
                return i;
        return n;
    }

    // Waits (at most timeoutMs) for such a note; its index, or Count() when none came.
    uint32_t WaitFor(uint32_t from, uint32_t kind, uint32_t arg = AnyArg, int timeoutMs = 30000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const uint32_t at = Find(from, kind, arg);
            if (at < Count() || std::chrono::steady_clock::now() > end)
                return at;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The number of whole frames (ends) noted after from.
    uint32_t FramesSince(uint32_t from) const
    {
        uint32_t frames = 0;
        for (uint32_t i = from, n = Count(); i < n; ++i)
            frames += m_Notes->notes[i].kind == PK_FRAME_END;
        return frames;
    }

    static constexpr uint32_t AnyArg = 0xFFFFFFFFu;

private:
    std::string m_Path;
    SProbeNotes* m_Notes = nullptr;
};

// The program's environment entries for the probe: the library preloaded, the notes' file, the
// texts, the reference's line and files.
inline std::vector<std::string> ProbeEnvironment(const std::string& library, const CProbeNotes& notes,
                                                 const std::vector<std::string>& lines, int referenceLine = -1,
                                                 const std::vector<std::string>& files = {})
{
    auto join = [](const std::vector<std::string>& parts) {
        std::string all;
        for (const std::string& p : parts)
            all += (all.empty() ? "" : "|") + p;
        return all;
    };
    std::vector<std::string> env = {"LD_PRELOAD=" + library, "KESTRUNE_PROBE_OUT=" + notes.Path(),
                                    "KESTRUNE_PROBE_LINES=" + join(lines)};
    if (referenceLine >= 0) {
        env.push_back("KESTRUNE_PROBE_REFERENCE=" + std::to_string(referenceLine));
        env.push_back("KESTRUNE_PROBE_FILES=" + join(files));
    }
    return env;
}

#endif

} // namespace probe
