// The probe that the load and picture benchmarks preload into the program they start
// (ProgramProbe.h says what it notes and how it is told what to do). It stands in front of the
// program's calls of XNextEvent, glClear, glXSwapBuffers and the C library's stdout writers,
// notes what it sees on the main thread and passes every call on unchanged. Other threads pass
// straight through.

#define KESTRUNE_PROBE_LIBRARY 1
#include "common/ProgramProbe.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

probe::SProbeNotes* g_Notes = nullptr;
bool g_FrameOpen = false;

// The watched texts, the reference's line and its files, from the environment.
constexpr int MaxTexts = 16;
char g_TextStore[2048];
const char* g_Texts[MaxTexts];
int g_TextCount = 0;
int g_ReferenceLine = -1;
bool g_ReferenceRun = false;
constexpr int MaxFiles = 64;
char g_FileStore[8192];
const char* g_Files[MaxFiles];
int g_FileCount = 0;

// The console line being written.
char g_Line[512];
size_t g_LineLength = 0;

int64_t Now(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool OnMainThread()
{
    static __thread int main = -1;
    if (main < 0)
        main = static_cast<pid_t>(syscall(SYS_gettid)) == getpid() ? 1 : 0;
    return main == 1;
}

void Note(uint32_t kind, uint32_t arg)
{
    if (!g_Notes)
        return;
    const int64_t cpu = Now(CLOCK_THREAD_CPUTIME_ID);
    const int64_t wall = Now(CLOCK_MONOTONIC);
    const uint32_t at = g_Notes->count.load(std::memory_order_relaxed);
    if (at >= probe::NoteCapacity) {
        ++g_Notes->overflow;
        return;
    }
    g_Notes->notes[at] = probe::SNote{kind, arg, wall, cpu};
    g_Notes->count.store(at + 1, std::memory_order_release);
}

// Splits the text of variable name at '|' into store, the pieces into parts; their number.
int Split(const char* name, char* store, size_t size, const char** parts, int most)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return 0;
    std::strncpy(store, value, size - 1);
    store[size - 1] = 0;
    int count = 0;
    for (char* p = store; count < most;) {
        parts[count++] = p;
        char* bar = std::strchr(p, '|');
        if (!bar)
            break;
        *bar = 0;
        p = bar + 1;
    }
    return count;
}

__attribute__((constructor)) void StartProbe()
{
    const char* out = std::getenv("KESTRUNE_PROBE_OUT");
    if (!out)
        return;
    const int fd = open(out, O_RDWR);
    if (fd < 0)
        return;
    void* map = mmap(nullptr, sizeof(probe::SProbeNotes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return;
    g_Notes = static_cast<probe::SProbeNotes*>(map);
    g_TextCount = Split("KESTRUNE_PROBE_LINES", g_TextStore, sizeof(g_TextStore), g_Texts, MaxTexts);
    g_FileCount = Split("KESTRUNE_PROBE_FILES", g_FileStore, sizeof(g_FileStore), g_Files, MaxFiles);
    if (const char* line = std::getenv("KESTRUNE_PROBE_REFERENCE"))
        g_ReferenceLine = std::atoi(line);
}

// The reference: each file read with read() into a fresh buffer (anonymous pages of its own, never
// touched before) and copied with one memcpy into another fresh buffer. The buffers are given
// back after the end is noted.
void RunReference()
{
    struct SBuffers {
        void* read;
        void* copy;
        size_t size;
    } buffers[MaxFiles] = {};
    uint64_t bytes = 0;
    Note(probe::PK_REFERENCE_BEGIN, static_cast<uint32_t>(g_FileCount));
    for (int i = 0; i < g_FileCount; ++i) {
        const int fd = open(g_Files[i], O_RDONLY);
        if (fd < 0)
            continue;
        struct stat info {};
        if (fstat(fd, &info) != 0 || info.st_size <= 0) {
            close(fd);
            continue;
        }
        const size_t size = static_cast<size_t>(info.st_size);
        void* in = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        void* out = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (in == MAP_FAILED || out == MAP_FAILED) {
            close(fd);
            continue;
        }
        size_t got = 0;
        while (got < size) {
            const ssize_t n = read(fd, static_cast<char*>(in) + got, size - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        close(fd);
        std::memcpy(out, in, got);
        buffers[i] = {in, out, size};
        bytes += got;
    }
    Note(probe::PK_REFERENCE_END, static_cast<uint32_t>(bytes));
    for (SBuffers& b : buffers)
        if (b.size) {
            munmap(b.read, b.size);
            munmap(b.copy, b.size);
        }
}

void EndOfLine()
{
    g_Line[g_LineLength] = 0;
    for (int i = 0; i < g_TextCount; ++i)
        if (std::strcmp(g_Line, g_Texts[i]) == 0) {
            Note(probe::PK_LINE, static_cast<uint32_t>(i));
            if (i == g_ReferenceLine && !g_ReferenceRun) {
                g_ReferenceRun = true;
                RunReference();
            }
        }
    g_LineLength = 0;
}

void Written(const void* data, size_t bytes, FILE* stream)
{
    if (!g_Notes || stream != stdout || !OnMainThread())
        return;
    const char* p = static_cast<const char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        if (p[i] == '\n')
            EndOfLine();
        else if (g_LineLength + 1 < sizeof(g_Line))
            g_Line[g_LineLength++] = p[i];
    }
}

template <typename F> F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int XNextEvent(Display* display, XEvent* event)
{
    using TNext = int (*)(Display*, XEvent*);
    static const TNext real = Real<TNext>("XNextEvent");
    const int result = real(display, event);
    if (!g_Notes || !OnMainThread())
        return result;
    if (event->type == KeyPress || event->type == KeyRelease) {
        using TLookup = KeySym (*)(XKeyEvent*, int);
        static const TLookup lookup = Real<TLookup>("XLookupKeysym");
        Note(event->type == KeyPress ? probe::PK_KEY : probe::PK_KEY_UP,
             lookup ? static_cast<uint32_t>(lookup(&event->xkey, 0)) : 0);
    } else if (event->type == ButtonPress || event->type == ButtonRelease) {
        Note(event->type == ButtonPress ? probe::PK_BUTTON : probe::PK_BUTTON_UP, event->xbutton.button);
    }
    return result;
}

void glClear(GLbitfield mask)
{
    using TClear = void (*)(GLbitfield);
    static const TClear real = Real<TClear>("glClear");
    if (!g_FrameOpen && OnMainThread()) {
        g_FrameOpen = true;
        Note(probe::PK_FRAME_BEGIN, 0);
    }
    real(mask);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    using TSwap = void (*)(Display*, GLXDrawable);
    static const TSwap real = Real<TSwap>("glXSwapBuffers");
    real(display, drawable);
    if (OnMainThread()) {
        // A swap without a clear before it is a frame of its own all the same.
        if (!g_FrameOpen)
            Note(probe::PK_FRAME_BEGIN, 0);
        g_FrameOpen = false;
        Note(probe::PK_FRAME_END, 0);
    }
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    using TWrite = size_t (*)(const void*, size_t, size_t, FILE*);
    static const TWrite real = Real<TWrite>("fwrite");
    const size_t done = real(data, size, count, stream);
    Written(data, done * size, stream);
    return done;
}

int fputc(int c, FILE* stream)
{
    using TPut = int (*)(int, FILE*);
    static const TPut real = Real<TPut>("fputc");
    const int result = real(c, stream);
    const char byte = static_cast<char>(c);
    if (result != EOF)
        Written(&byte, 1, stream);
    return result;
}

int putc(int c, FILE* stream)
{
    using TPut = int (*)(int, FILE*);
    static const TPut real = Real<TPut>("putc");
    const int result = real(c, stream);
    const char byte = static_cast<char>(c);
    if (result != EOF)
        Written(&byte, 1, stream);
    return result;
}

int fputs(const char* text, FILE* stream)
{
    using TPuts = int (*)(const char*, FILE*);
    static const TPuts real = Real<TPuts>("fputs");
    const int result = real(text, stream);
    if (result != EOF)
        Written(text, std::strlen(text), stream);
    return result;
}

} // extern "C"
