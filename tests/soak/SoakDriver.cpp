/*
 * Runs a program on a private Xvfb display, feeds it a seeded random mix of keys, clicks, drags
 * and close requests, and checks after each batch whether it drew a frame, ended or failed.
 * RunSoak hands the result to CSoak, whose Run loop calls StartProgram when no window is known and
 * then Batch; both end in WaitFrame, which listens for DAMAGE events and asks CProgram::Look about
 * the process. The string why travels along that path, and Run takes a non-empty one as failure.
 * Outside a replay, KeepStart saves the game folder and the random generator's state before a
 * start, so that a run with replayDir set can repeat that start alone.
 */
#include "common/SoakDriver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <memory>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace soak {

namespace {

using Clock = std::chrono::steady_clock;

// The client side of XTest and DAMAGE, loaded at run time: only the soak needs them.
struct SExtensions {
    // These signatures are written by hand and must match the libraries' C functions, since dlsym
    // checks no types. The last argument of the three fake calls is a delay in milliseconds; the
    // callers pass CurrentTime, which is 0, so the events go out at once.
    int (*fakeKey)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fakeButton)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fakeMotion)(Display*, int, int, int, unsigned long) = nullptr;
    Bool (*damageQuery)(Display*, int*, int*) = nullptr;
    XID (*damageCreate)(Display*, Drawable, int) = nullptr;
    void (*damageSubtract)(Display*, XID, XID, XID) = nullptr;

    // Fills in the pointers or says in why what is missing. The handles are not closed, because
    // the pointers stay valid only while the libraries are loaded.
    bool Load(std::string& why)
    {
        void* xtest = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
        void* damage = dlopen("libXdamage.so.1", RTLD_NOW | RTLD_GLOBAL);
        if (!xtest || !damage) {
            why = "libXtst.so.6 or libXdamage.so.1 cannot be loaded";
            return false;
        }
        fakeKey = reinterpret_cast<decltype(fakeKey)>(dlsym(xtest, "XTestFakeKeyEvent"));
        fakeButton = reinterpret_cast<decltype(fakeButton)>(dlsym(xtest, "XTestFakeButtonEvent"));
        fakeMotion = reinterpret_cast<decltype(fakeMotion)>(dlsym(xtest, "XTestFakeMotionEvent"));
        damageQuery = reinterpret_cast<decltype(damageQuery)>(dlsym(damage, "XDamageQueryExtension"));
        damageCreate = reinterpret_cast<decltype(damageCreate)>(dlsym(damage, "XDamageCreate"));
        damageSubtract = reinterpret_cast<decltype(damageSubtract)>(dlsym(damage, "XDamageSubtract"));
        if (!fakeKey || !fakeButton || !fakeMotion || !damageQuery || !damageCreate || !damageSubtract) {
            why = "the XTest or DAMAGE client library lacks a function";
            return false;
        }
        return true;
    }
};

// One damage report for every change of the window's contents until it is subtracted.
constexpr int DamageReportNonEmpty = 3;

// Windows and pointers of a finished program are gone before the soak notices: the errors of
// requests on them are expected.
int IgnoreXError(Display*, XErrorEvent*)
{
    // Xlib's default handler ends the process on such an error. Returning lets the call that asked
    // for a reply report failure instead, which FindWindow tests for.
    return 0;
}

// A private X server, ended with the soak (also when the soak is killed).
class CServer {
public:
    ~CServer()
    {
        // The test also keeps kill from getting -1 after a failed fork: kill(-1) signals every
        // process the user may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // On the display number given, or on the first free one when it is negative.
    bool Start(std::string& name, int display)
    {
        // Xvfb writes the display number it took, and a newline, into this pipe once it is ready
        // for clients. Reading it therefore both finds the number and waits for the server.
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            // The request survives execlp, so the server gets SIGTERM when the thread that forked
            // it ends, even if the destructor does not run.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            const std::string number = ":" + std::to_string(display);
            if (display >= 0)
                execlp("Xvfb", "Xvfb", number.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                       "-nolisten", "tcp", static_cast<char*>(nullptr));
            else
                execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit skips the destructors and stdio buffers copied
            // from the parent; the end of the child closes the pipe, which the parent reads as a
            // failed start.
            _exit(127);
        }
        // The parent has to give up its own write end, or read would not see the end of the pipe
        // when Xvfb dies without writing a number.
        close(fds[1]);
        std::string number;
        for (;;) {
            pollfd wait = {fds[0], POLLIN, 0};
            char c;
            // The 20 seconds count anew for each character. A timeout, the end of the pipe and a
            // failed fork leave the loop too, and a number that is still empty then means that the
            // server did not start.
            if (m_pid < 0 || poll(&wait, 1, 20000) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return false;
        name = ":" + number;
        return true;
    }

private:
    pid_t m_pid = -1;
};

// What the watchdog saw at one look at the program.
// ErrorExit: the program showed an error, wrote it to "error.log" and ended with exit code 2, as it
// does for an error it cannot go on after.
enum class EState { Running, Quit, ErrorExit, Failed };

// Look and Output go through these in table order, so the first entry found names the failure,
// even if another one stands earlier in the text.
const char* const ReportMarkers[] = {
    "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer",
    "terminate called", "Segmentation fault",
};

// A file that cannot be opened gives an empty string. TakeErrorLog relies on this when there is no
// error log, and so does Output when no program has been started yet.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Goes back over lines + 1 newlines, the first of them being the one that ends the text. For
// "a\nb\nc\n" and 1 line, at goes from 6 to 5 to 3 and the result is "\nc\n", so a cut text begins
// with a newline. Text without a final newline gives one line more. The test at > 0 keeps at - 1
// from wrapping round.
std::string Tail(const std::string& text, size_t lines)
{
    size_t at = text.size();
    for (size_t n = 0; n <= lines && at > 0; ++n) {
        const size_t nl = text.rfind('\n', at - 1);
        if (nl == std::string::npos) {
            at = 0;
            break;
        }
        at = nl;
    }
    return text.substr(at);
}

// The program in the scratch folder, one start after another.
class CProgram {
public:
    CProgram(const SSoakOptions& options, const std::string& dir, const std::string& display)
        : m_options(options), m_dir(dir), m_display(display)
    {
    }
    // Kills and reaps a program that is still running, so CSoak can delete the folder afterwards.
    ~CProgram() { Stop(); }

    // With argument empty the program starts at its main menu; otherwise it gets that one argument.
    bool Start(int number, const std::string& argument)
    {
        // Three log files are used in turn, so the output of the last three starts stays in the
        // scratch folder. Log and Output read the current one, hence Tally has to count a start's
        // lines before the next Start changes this name.
        m_log = m_dir + "/output-" + std::to_string(number % 3) + ".txt";
        m_pid = fork();
        if (m_pid == 0) {
            // SIGKILL, unlike the server's SIGTERM, also ends a program that hangs.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The working directory changes before execl, so a relative m_options.program would be
            // looked up from the game folder. The log's path is absolute and not affected.
            if (chdir((m_dir + "/game").c_str()) != 0)
                _exit(126);
            const int fd = open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int null = open("/dev/null", O_RDONLY);
            if (fd < 0 || null < 0)
                _exit(126);
            dup2(fd, 1);
            dup2(fd, 2);
            dup2(null, 0);
            // A home inside the scratch folder keeps the user's own settings out of the run, and
            // KeepStart can save it with the game folder.
            setenv("HOME", (m_dir + "/home").c_str(), 1);
            setenv("DISPLAY", m_display.c_str(), 1);
            // Mesa then draws in software, without a graphics card, and with no LP_NUM_THREADS
            // workers llvmpipe draws in the calling thread.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("LP_NUM_THREADS", "0", 1);
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
            // The program's leak check at exit counts the unloaded GL driver's blocks (see the game
            // tests' program runs); a hang is ended by SIGABRT, which prints the stack.
            setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0:handle_abort=1:exitcode=86", 1);
            // Both exit codes, 86 and 87, differ from 0 and 2, which Look takes for a normal quit
            // and for an error exit.
            setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:exitcode=87", 1);
            if (argument.empty())
                execl(m_options.program.c_str(), m_options.program.c_str(), static_cast<char*>(nullptr));
            else
                execl(m_options.program.c_str(), m_options.program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return m_pid > 0;
    }

    // Looks at the program without waiting; on Failed, why says what failed.
    EState Look(std::string& why)
    {
        // Once the end has been seen m_pid is -1, and further looks answer Quit. Without this test
        // waitpid(-1) would wait for any child and could reap the X server.
        if (m_pid <= 0)
            return EState::Quit;
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done != m_pid)
            return EState::Running;
        m_pid = -1;
        // The output is searched before the exit status is read, so a sanitizer report is given as
        // the reason rather than the signal or exit code that followed it.
        const std::string output = ReadFile(m_log);
        for (const char* marker : ReportMarkers)
            if (output.find(marker) != std::string::npos) {
                why = std::string("the program's output shows \"") + marker + "\"";
                return EState::Failed;
            }
        if (WIFSIGNALED(status)) {
            why = std::string("the program ended by signal ") + strsignal(WTERMSIG(status));
            return EState::Failed;
        }
        // Exit code 2 without an entry in the error log is no error exit and falls through to the
        // failure below.
        if (WEXITSTATUS(status) == 2 && TakeErrorLog(why))
            return EState::ErrorExit;
        if (WEXITSTATUS(status) != 0) {
            why = "the program ended with exit code " + std::to_string(WEXITSTATUS(status));
            return EState::Failed;
        }
        return EState::Quit;
    }

    // The entries of the game's error log (UTF-16 text; the entries are plain ASCII), joined; the
    // log is removed. False when the log has none.
    bool TakeErrorLog(std::string& details)
    {
        const std::string path = m_dir + "/game/error.log";
        const std::string bytes = ReadFile(path);
        std::string text;
        // Keeping the printable bytes and newlines turns the UTF-16 text into ASCII: the zero byte
        // of each character, the byte order mark and the carriage returns drop out.
        for (char c : bytes)
            if (c >= ' ' && c < 127)
                text += c;
            else if (c == '\n')
                text += '\n';
        // Removed at once, so that a later start that ends with code 2 is not credited with these
        // entries.
        std::remove(path.c_str());
        details.clear();
        for (size_t at = text.find("Details: "); at != std::string::npos; at = text.find("Details: ", at + 1)) {
            const size_t end = text.find('\n', at);
            // "Details: " has 9 characters, so the entry starts at at + 9 and runs to the end of
            // its line. Two entries "x" and "y" give "x; y".
            details += (details.empty() ? "" : "; ") + text.substr(at + 9, end == std::string::npos ? end : end - at - 9);
        }
        return !details.empty();
    }

    // Ends a hung program with SIGABRT (its sanitizer prints where it stood), then for good.
    void Abort()
    {
        if (m_pid <= 0)
            return;
        // With handle_abort=1 a sanitizer build writes its stack to the log on this signal. Run
        // reads Output after this call, so the stack gets into the report.
        kill(m_pid, SIGABRT);
        // 300 looks 20 ms apart give the program about 6 seconds to print and end before Stop
        // kills it.
        for (int i = 0; i < 300; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Stop();
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        // SIGKILL cannot be caught or blocked, so the blocking waitpid after it has an end to wait
        // for and leaves no zombie.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // The whole output of the current or the last program start.
    std::string Log() const { return ReadFile(m_log); }

    // The end of the output; a sanitizer report from its first line.
    std::string Output() const
    {
        const std::string output = ReadFile(m_log);
        for (const char* marker : ReportMarkers) {
            const size_t at = output.find(marker);
            if (at != std::string::npos) {
                // Goes back to the newline before the marker, so the text in front of it on the
                // same line is kept as well. The report is cut at 12000 characters.
                const size_t line = output.rfind('\n', at);
                return output.substr(line == std::string::npos ? 0 : line, 12000);
            }
        }
        return Tail(output, 60);
    }

private:
    // A reference into CSoak's own copy of the options. m_program is reset in ~CSoak while that
    // copy still exists.
    const SSoakOptions& m_options;
    std::string m_dir;
    std::string m_display;
    std::string m_log;
    pid_t m_pid = -1;
};

// The keys of the game: the commands of a location, the main menu's and the windows' keys, and
// the keys of typing.
const KeySym CommandKeys[] = {
    XK_Left, XK_Right, XK_Up, XK_Down, XK_KP_1, XK_KP_2, XK_KP_3, XK_KP_4, XK_KP_5, XK_KP_6, XK_KP_7, XK_KP_8,
    XK_KP_9, XK_KP_End, XK_KP_Down, XK_KP_Next, XK_KP_Left, XK_KP_Begin, XK_KP_Right, XK_KP_Home, XK_KP_Up,
    XK_KP_Prior, XK_1, XK_2, XK_3, XK_4, XK_5, XK_a, XK_b, XK_c, XK_d, XK_e, XK_f, XK_g, XK_h, XK_i, XK_k, XK_l,
    XK_m, XK_n, XK_p, XK_r, XK_s, XK_t, XK_u, XK_v, XK_w, XK_y, XK_z, XK_slash, XK_comma, XK_period,
    XK_Escape, XK_Return, XK_KP_Enter, XK_space, XK_Tab, XK_BackSpace, XK_Delete, XK_Home, XK_End, XK_Prior,
    XK_Next, XK_F1, XK_F8, XK_F11, XK_plus, XK_minus,
};
// The quit command is rare among the keys (its question, then the statistics, end the program).
// Escape, Return and the answers of a question box come more often: they end windows and boxes.
const KeySym EndingKeys[] = {XK_Escape, XK_Escape, XK_Return, XK_y, XK_n, XK_space};

// A rectangle in window coordinates. Its weight is its share of the hotspot clicks, and its name
// goes into the event list.
struct SHotspot {
    int x, y, w, h;
    int weight;
    const char* name;
};

// The main menu's buttons, the HUD's buttons and the title-bar corners of game windows. The menu's
// Exit is left to the clicks anywhere: every exit costs a program start.
const SHotspot Hotspots[] = {
    {540, 200, 100, 30, 6, "menu new game"}, {540, 240, 100, 30, 4, "menu load game"},
    {540, 280, 100, 30, 2, "menu editor"},   {540, 320, 100, 30, 2, "menu options"},
    {540, 360, 100, 30, 2, "menu credits"},
    {662, 431, 124, 62, 12, "HUD buttons"},  {560, 90, 160, 40, 4, "window close corner"},
    {220, 190, 360, 220, 6, "centre box"},   {0, 0, 800, 24, 3, "menu bar"},
};

// Takes a roll from 0 up to the sum of the weights, 41 for this table, and subtracts weights until
// the rest fits an entry. A roll of 17 becomes 11, 7, 5, 3 and then 1, which is below 12 and picks
// "HUD buttons". The last return is for a roll beyond the sum.
const SHotspot& PickHotspot(int roll)
{
    for (const SHotspot& spot : Hotspots) {
        if (roll < spot.weight)
            return spot;
        roll -= spot.weight;
    }
    return Hotspots[0];
}

// Summed from the table, so a new hotspot needs no second number changed. It does change the
// draws, and with them the events that a given seed produces.
int HotspotWeights()
{
    int total = 0;
    for (const SHotspot& spot : Hotspots)
        total += spot.weight;
    return total;
}

// The shell's quoting of one word.
std::string Quote(const std::string& text)
{
    // Inside single quotes the shell treats every character literally except the quote itself,
    // which is written by closing, escaping and reopening: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The record of a program start in "start/replay.txt": "key value" lines.
std::string StartRecordPath(const std::string& dir)
{
    return dir + "/start/replay.txt";
}

// Owns the server, the display connection, the scratch folder and the program for one run. The
// result is written through a reference and must outlive this object, because the destructor still
// reads it.
class CSoak {
public:
    CSoak(const SSoakOptions& options, SSoakResult& result) : m_options(options), m_result(result), m_random(options.seed) {}

    ~CSoak()
    {
        // The program goes first, while its display and folder still exist. The server is a member
        // and ends after this body, when the connection to it is closed.
        m_program.reset();
        if (m_display)
            XCloseDisplay(m_display);
        // A failed run keeps its folder, since that folder holds the start that can be replayed.
        if (m_result.passed && !m_dir.empty())
            std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    void Run()
    {
        const auto begin = Clock::now();
        std::string why;
        if (!SetUp(why)) {
            m_result.failure = "set-up: " + why;
            return;
        }
        const bool replay = !m_options.replayDir.empty();
        bool ended = false;
        // A replay begins with sent at the record's first event and events at its last one, so the
        // same loop sends just the events of the kept start.
        while (m_result.sent < m_options.events) {
            // A replay is one program start: when it ends, the replay has passed.
            if (!m_window && replay && m_result.starts > 0) {
                ended = true;
                break;
            }
            if (!m_window && !StartProgram(why))
                break;
            // Batch can return true with why set, when the data could not be copied again after an
            // error exit. Hence the second test.
            if (!Batch(why) || !why.empty())
                break;
        }
        m_result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        m_result.seed = m_options.seed;
        // The count alone does not prove success: the last batch may have sent its events and then
        // waited in vain for a frame, which leaves why set.
        if (why.empty() && (ended || m_result.sent >= m_options.events)) {
            m_result.passed = true;
            m_program->Stop();
        } else {
            m_result.failure = why;
            // Does nothing when Look has already seen the program end; it matters for a program
            // that hangs.
            m_program->Abort();
            m_result.programOutput = m_program->Output();
            m_result.workDir = m_dir;
            if (!replay) {
                // Completes the record that KeepStart wrote. Without "last" ReplaySetUp refuses
                // the folder, as it would not know where to stop.
                std::ofstream record(StartRecordPath(m_dir), std::ios::app);
                record << "last " << m_result.sent << "\n";
            }
        }
        // The last start has no following StartProgram to count it, so it is counted here, after
        // the program has ended and its log is complete.
        Tally();
        m_result.lastEvents.assign(m_last.begin(), m_last.end());
    }

private:
    // The order matters: the functions must be loaded before damageQuery is called, and the server
    // must have reported its number before XOpenDisplay can reach it. A false return leaves
    // m_program empty, so Run returns before using it.
    bool SetUp(std::string& why)
    {
        if (!m_ext.Load(why))
            return false;
        std::string display;
        if (!m_server.Start(display, m_options.display)) {
            why = m_options.display >= 0 ? "Xvfb does not start on :" + std::to_string(m_options.display)
                                         : "Xvfb does not start";
            return false;
        }
        m_display = XOpenDisplay(display.c_str());
        if (!m_display) {
            why = "Xvfb does not answer on " + display;
            return false;
        }
        // The handler applies to the whole process, not to this connection alone.
        XSetErrorHandler(IgnoreXError);
        int error = 0;
        // Gives the extension's first event number. The damage event is the first one, so
        // WaitFrame compares event types with this number directly.
        if (!m_ext.damageQuery(m_display, &m_damageEvent, &error)) {
            why = "the X server has no DAMAGE extension";
            return false;
        }
        // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the X
        // characters.
        char dir[] = "/tmp/kestrune-soak.XXXXXX";
        if (!mkdtemp(dir)) {
            why = "no scratch folder";
            return false;
        }
        m_dir = dir;
        if (!m_options.replayDir.empty())
            return ReplaySetUp(display, why);
        // Ending the source in "/." copies the contents of the folder, hidden files included,
        // rather than the folder itself.
        const std::string copy = "mkdir -p '" + m_dir + "/game' '" + m_dir + "/home' && cp -r '" + m_options.content +
                                 "/.' '" + m_dir + "/game/'";
        if (std::system(copy.c_str()) != 0) {
            why = "the content cannot be copied";
            return false;
        }
        m_program.reset(new CProgram(m_options, m_dir, display));
        return true;
    }

    // The replay's scratch folder: the shipped pictures, then the kept start's game folder and
    // home; the event sequence and the counts from its record.
    bool ReplaySetUp(const std::string& display, std::string& why)
    {
        const std::string kept = m_options.replayDir + "/start";
        std::ifstream record(StartRecordPath(m_options.replayDir));
        if (!record) {
            why = "no program start kept in " + m_options.replayDir;
            return false;
        }
        std::string key;
        std::string state;
        uint64_t first = 0, last = 0;
        bool haveState = false, haveLast = false;
        while (record >> key) {
            if (key == "state") {
                // The generator's state is many numbers on one line, so the whole rest of the line
                // is taken. The values of the other keys are single words.
                std::getline(record, state);
                haveState = true;
            } else if (key == "first") {
                record >> first;
            } else if (key == "last") {
                record >> last;
                haveLast = true;
            } else if (key == "seed") {
                record >> m_options.seed;
            } else if (key == "frame") {
                record >> m_options.frameTimeoutMs;
            } else if (key == "batch") {
                record >> m_options.batch;
            } else if (key == "argument") {
                record >> m_startArgument;
                // KeepStart writes "-" for an empty argument, since an empty word could not be
                // read back with >>.
                if (m_startArgument == "-")
                    m_startArgument.clear();
            } else {
                std::getline(record, state);
            }
        }
        if (!haveState || !haveLast || last < first) {
            why = "the record of the kept start is incomplete: " + StartRecordPath(m_options.replayDir);
            return false;
        }
        // The state replaces the seeding done in the constructor, so the next draw is the one that
        // the kept start made first. The seed from the record serves the report.
        std::istringstream(state) >> m_random;
        m_result.sent = first;
        m_result.startEvent = first;
        m_options.events = last;
        // The pictures come from the content folder because KeepStart leaves them out. The rest
        // comes from the kept start, which may hold saves and edits made by earlier starts.
        const std::string copy = "mkdir -p " + Quote(m_dir + "/game") + " " + Quote(m_dir + "/home") + " && cp -r " +
                                 Quote(m_options.content + "/Graphics") + " " + Quote(m_dir + "/game/") + " && cp -a " +
                                 Quote(kept + "/game/.") + " " + Quote(m_dir + "/game/") + " && cp -a " +
                                 Quote(kept + "/home/.") + " " + Quote(m_dir + "/home/");
        if (std::system(copy.c_str()) != 0) {
            why = "the kept start cannot be copied";
            return false;
        }
        m_program.reset(new CProgram(m_options, m_dir, display));
        return true;
    }

    // Keeps the game folder (all but the pictures, which the game never writes), the home and the
    // state of the event sequence as this start finds them.
    bool KeepStart(std::string& why)
    {
        const std::string kept = m_dir + "/start";
        // The old copy is deleted first, so the folder holds one start, the latest. The -t option
        // names the target in front because find wants {} directly before the +.
        const std::string copy = "rm -rf " + Quote(kept) + " && mkdir -p " + Quote(kept + "/game") + " " +
                                 Quote(kept + "/home") + " && cd " + Quote(m_dir + "/game") +
                                 " && find . -mindepth 1 -maxdepth 1 ! -name Graphics -exec cp -a -t " +
                                 Quote(kept + "/game") + " {} + && cp -a " + Quote(m_dir + "/home/.") + " " +
                                 Quote(kept + "/home/");
        if (std::system(copy.c_str()) != 0) {
            why = "the program start cannot be kept";
            return false;
        }
        // Every other start begins a new game at once: from the main menu random input reaches the
        // editor (one key or click) far more often than play (the hero's creation wants its OK).
        m_startArgument = m_result.starts % 2 ? "-new" : "";
        // Opening without append empties the old record, and a "last" line exists only after a
        // failure. The state is written before the start draws anything, and nothing is drawn
        // between here and its first SendOne; a draw in between would shift the replay.
        std::ofstream record(StartRecordPath(m_dir));
        record << "seed " << m_options.seed << "\nfirst " << m_result.sent << "\nframe " << m_options.frameTimeoutMs
               << "\nbatch " << m_options.batch << "\nargument " << (m_startArgument.empty() ? "-" : m_startArgument)
               << "\nstate " << m_random << "\n";
        if (!record) {
            why = "the program start cannot be kept";
            return false;
        }
        m_result.startEvent = m_result.sent;
        return true;
    }

    // Counts what the last program start reached, once for each start.
    void Tally()
    {
        // Makes a second call for the same start harmless, and returns on the first call of the
        // run, when both counts are 0 and no log exists.
        if (m_tallied == m_result.starts)
            return;
        m_tallied = m_result.starts;
        const std::string output = m_program->Log();
        const auto count = [&output](const char* line) {
            int n = 0;
            for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
                ++n;
            return n;
        };
        m_result.editorStarts += count("Editor started.");
        m_result.gameStarts += count("Game started.") + count("Game loaded successfully.");
    }

    // Starts the program and waits for its window and first frame.
    bool StartProgram(std::string& why)
    {
        // Must come before m_program->Start, which moves on to another log file.
        Tally();
        if (m_options.replayDir.empty() && !KeepStart(why))
            return false;
        // The number passed is the count of earlier starts, so the first start is number 0 and
        // writes output-0.txt.
        if (!m_program->Start(m_result.starts, m_startArgument)) {
            why = "the program cannot be started";
            return false;
        }
        ++m_result.starts;
        const auto end = Clock::now() + std::chrono::milliseconds(m_options.startTimeoutMs);
        while (!m_window) {
            if (Clock::now() > end) {
                why = "the program's window did not appear in time";
                return false;
            }
            // Looking before each search lets a program that dies early be reported with its own
            // reason instead of a timeout. An error exit at this stage is a failure, not merely
            // counted, because no window had come up.
            const EState state = m_program->Look(why);
            if (state == EState::Failed)
                return false;
            if (state == EState::Quit || state == EState::ErrorExit) {
                why = "the program ended before its window appeared" + (why.empty() ? "" : ": " + why);
                return false;
            }
            m_window = FindWindow();
            if (!m_window)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // No window manager runs on this display to hand out the focus, and faked keys go to the
        // window that has it.
        XSetInputFocus(m_display, m_window, RevertToPointerRoot, CurrentTime);
        // The damage object belongs to this window, so each start needs a new one.
        m_damage = m_ext.damageCreate(m_display, m_window, DamageReportNonEmpty);
        XSync(m_display, False);
        Window child;
        // Fake motion takes screen coordinates. Move adds this origin to the window coordinates
        // that the events use.
        XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &m_originX, &m_originY, &child);
        m_ext.fakeMotion(m_display, DefaultScreen(m_display), m_originX + 400, m_originY + 300, CurrentTime);
        return WaitFrame(m_options.startTimeoutMs, why);
    }

    // An error exit is counted and its message kept; the game's data is copied anew, since what
    // the soak did in the editor (a location saved without its entrance, say) may be the cause.
    void NoteErrorExit(std::string& why)
    {
        ++m_result.errorExits;
        m_result.errors.insert(why);
        if (m_options.progressEvery)
            std::fprintf(stderr, "soak: error exit after %s: %s\n", m_last.empty() ? "-" : m_last.back().c_str(),
                         why.c_str());
        // Run takes a non-empty why as a failure, so it is cleared to let the soak go on. Only a
        // failed copy sets it again.
        why.clear();
        const std::string copy = "rm -rf '" + m_dir + "/game/Data' && cp -r '" + m_options.content + "/Data' '" + m_dir +
                                 "/game/Data'";
        if (std::system(copy.c_str()) != 0)
            why = "the content's data cannot be copied again";
    }

    Window FindWindow()
    {
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        // The root's direct children are enough, since without a window manager no frame window is
        // put around the program's own.
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes attributes;
                if (XFetchName(m_display, children[i], &name) && name) {
                    // The window must also be viewable: setting the focus to one that is not
                    // mapped yet is an X error.
                    if (std::strcmp(name, "Kestrune") == 0 && XGetWindowAttributes(m_display, children[i], &attributes) &&
                        attributes.map_state == IsViewable)
                        found = children[i];
                    XFree(name);
                }
            }
            if (children)
                XFree(children);
        }
        return found;
    }

    // Waits for the next frame on the window; false with why when the program failed or no frame
    // came in time. A program that quit leaves m_window 0 and returns true.
    bool WaitFrame(int timeoutMs, std::string& why)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == m_damageEvent) {
                    // The server reports again only after the damage has been emptied. Without
                    // this call the first frame would be the last one seen.
                    m_ext.damageSubtract(m_display, m_damage, None, None);
                    XFlush(m_display);
                    ++m_result.frames;
                    return true;
                }
            }
            // Checked after the waiting events, so a frame that arrived before the program ended
            // still counts; the end is then found by the next call.
            const EState state = m_program->Look(why);
            if (state == EState::Failed)
                return false;
            if (state == EState::ErrorExit) {
                NoteErrorExit(why);
                m_window = 0;
                return true;
            }
            if (state == EState::Quit) {
                m_window = 0;
                if (m_options.progressEvery && !m_last.empty())
                    std::fprintf(stderr, "soak: the program ended after %s:%s\n", m_last.back().c_str(),
                                 Tail(m_program->Output(), 3).c_str());
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) {
                // A window that is gone belongs to a program on its way out: it has the start-up
                // time to end.
                if (FindWindow() != m_window && !m_closing) {
                    m_closing = true;
                    const bool ended = WaitFrame(m_options.startTimeoutMs, why) && !m_window;
                    m_closing = false;
                    if (ended || !why.empty())
                        return ended;
                }
                why = "no frame came within " + std::to_string(timeoutMs) + " ms";
                return false;
            }
            pollfd wait = {ConnectionNumber(m_display), POLLIN, 0};
            // XPending has just emptied Xlib's queue, so sleeping on the connection misses no
            // event already read. At most 50 ms pass before the next Look, because the end of the
            // process does not wake this poll.
            poll(&wait, 1, static_cast<int>(std::min<long long>(left, 50)));
        }
    }

    // Sends up to m_options.batch events and then waits for one frame, not one for each event. The
    // batch size thus decides where the program is given time to draw, which is why the record
    // keeps it.
    bool Batch(std::string& why)
    {
        for (int i = 0; i < m_options.batch && m_result.sent < m_options.events; ++i) {
            SendOne();
            ++m_result.sent;
            if (m_options.progressEvery && m_result.sent % m_options.progressEvery == 0)
                std::fprintf(stderr, "soak: %llu events, %d starts, %llu frames\n",
                             static_cast<unsigned long long>(m_result.sent), m_result.starts,
                             static_cast<unsigned long long>(m_result.frames));
        }
        // Waits until the server has handled the faked events, so the frame timeout starts after
        // that.
        XSync(m_display, False);
        return WaitFrame(m_options.frameTimeoutMs, why);
    }

    // Gives 0 to n - 1, so n must be at least 1. The sequence depends on the number and order of
    // these calls: one draw more, or a table of another size, changes the events that follow for
    // the same seed. The standard leaves the distribution's method to the library, so another
    // standard library may give other events.
    int Pick(int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }

    void Note(const std::string& text)
    {
        // Called before sent is raised, so the first event is #1. In a replay sent starts at the
        // record's first, and the numbers match those of the run that kept it.
        m_last.push_back("#" + std::to_string(m_result.sent + 1) + " " + text);
        while (m_last.size() > m_options.tail)
            m_last.pop_front();
    }

    void Key(KeySym key, bool press)
    {
        // Only the keycode is sent, so two keysyms on one key, such as XK_KP_1 and XK_KP_End, give
        // the same press. A keysym without a key gives 0 and is skipped, though the event has been
        // noted.
        const KeyCode code = XKeysymToKeycode(m_display, key);
        if (code)
            m_ext.fakeKey(m_display, code, press, CurrentTime);
    }
    // The modifier encloses the key: pressed before it and released after it, so it does not stay
    // down for later events. 0 means no modifier.
    void Tap(KeySym key, KeySym modifier)
    {
        if (modifier)
            Key(modifier, true);
        Key(key, true);
        Key(key, false);
        if (modifier)
            Key(modifier, false);
    }
    void Move(int x, int y) { m_ext.fakeMotion(m_display, DefaultScreen(m_display), m_originX + x, m_originY + y, CurrentTime); }
    void Button(unsigned button, bool press) { m_ext.fakeButton(m_display, button, press, CurrentTime); }

    void Point(int& x, int& y)
    {
        // Window coordinates, 0 to 799 and 0 to 599.
        x = Pick(800);
        y = Pick(600);
    }

    // One event of the weighted mix, chosen by the seed's sequence alone.
    void SendOne()
    {
        // One in 5000 is the window manager's close.
        const int fine = Pick(5000);
        // A fine of 0 becomes 999, the close. The others wrap to 0 to 998 and cannot reach it:
        // 1400 gives 401, a key with a modifier. The limits below are therefore close to
        // thousandths, 380 being about 38 percent.
        const int roll = fine == 0 ? 999 : fine % 999;
        char text[160];
        int x = 0, y = 0;
        if (roll < 380) {
            // Pick(60) is 0 once in 60 draws, which makes q about 0.6 percent of the events.
            // CommandKeys leaves q out for this reason.
            const KeySym key = Pick(60) ? CommandKeys[Pick(sizeof(CommandKeys) / sizeof(CommandKeys[0]))] : XK_q;
            std::snprintf(text, sizeof(text), "key %s", XKeysymToString(key));
            Note(text);
            Tap(key, 0);
        } else if (roll < 450) {
            const KeySym key = CommandKeys[Pick(sizeof(CommandKeys) / sizeof(CommandKeys[0]))];
            // Shift in two of three cases, Control in the third.
            const KeySym modifier = Pick(3) ? XK_Shift_L : XK_Control_L;
            std::snprintf(text, sizeof(text), "key %s+%s", modifier == XK_Shift_L ? "Shift" : "Control",
                          XKeysymToString(key));
            Note(text);
            Tap(key, modifier);
        } else if (roll < 500) {
            const KeySym key = EndingKeys[Pick(sizeof(EndingKeys) / sizeof(EndingKeys[0]))];
            std::snprintf(text, sizeof(text), "key %s", XKeysymToString(key));
            Note(text);
            Tap(key, 0);
        } else if (roll < 530) {
            // A typed name: a few letters and digits.
            std::string word;
            const int n = 1 + Pick(8);
            for (int i = 0; i < n; ++i)
                word += Pick(5) ? char('a' + Pick(26)) : char('0' + Pick(10));
            Note("type \"" + word + "\"");
            // One character in four goes out with Shift, which the noted word does not show.
            for (char c : word)
                Tap(c >= 'a' ? KeySym(XK_a + (c - 'a')) : KeySym(XK_0 + (c - '0')), Pick(4) ? 0 : XK_Shift_L);
        } else if (roll < 720) {
            Point(x, y);
            std::snprintf(text, sizeof(text), "click %d,%d", x, y);
            Note(text);
            Move(x, y);
            Button(1, true);
            Button(1, false);
        } else if (roll < 820) {
            const SHotspot& spot = PickHotspot(Pick(HotspotWeights()));
            x = spot.x + Pick(spot.w);
            y = spot.y + Pick(spot.h);
            std::snprintf(text, sizeof(text), "click %d,%d (%s)", x, y, spot.name);
            Note(text);
            Move(x, y);
            Button(1, true);
            Button(1, false);
        } else if (roll < 850) {
            Point(x, y);
            std::snprintf(text, sizeof(text), "right click %d,%d", x, y);
            Note(text);
            Move(x, y);
            Button(3, true);
            Button(3, false);
        } else if (roll < 870) {
            Point(x, y);
            std::snprintf(text, sizeof(text), "double click %d,%d", x, y);
            Note(text);
            Move(x, y);
            // No delay is asked for between the four button events, so the two clicks come as
            // close together as the server can deliver them.
            for (int i = 0; i < 2; ++i) {
                Button(1, true);
                Button(1, false);
            }
        } else if (roll < 940) {
            int x2 = 0, y2 = 0;
            Point(x, y);
            Point(x2, y2);
            if (Pick(2)) {
                // Short drags: a stack onto the next slot, a title bar a little further.
                x2 = std::max(0, std::min(799, x + Pick(121) - 60));
                // Each offset lies between -60 and 60 and is held inside the window: x = 780 with
                // an offset of 40 gives 799, not 820.
                y2 = std::max(0, std::min(599, y + Pick(121) - 60));
            }
            const unsigned button = Pick(6) ? 1 : 3;
            std::snprintf(text, sizeof(text), "drag %s %d,%d to %d,%d", button == 1 ? "left" : "right", x, y, x2, y2);
            Note(text);
            Move(x, y);
            Button(button, true);
            const int steps = 1 + Pick(6);
            // Intermediate moves let the program see a drag rather than a jump. Multiplying before
            // dividing makes the last step land exactly on the end: from 100 to 200 in 3 steps
            // gives 133, 166 and 200.
            for (int s = 1; s <= steps; ++s)
                Move(x + (x2 - x) * s / steps, y + (y2 - y) * s / steps);
            Button(button, false);
        } else if (roll < 985) {
            Point(x, y);
            std::snprintf(text, sizeof(text), "move %d,%d", x, y);
            Note(text);
            Move(x, y);
        } else if (roll < 999) {
            // X reports the wheel as buttons, 4 for up and 5 for down; one press and release is
            // one notch.
            const unsigned button = Pick(2) ? 4 : 5;
            Point(x, y);
            std::snprintf(text, sizeof(text), "wheel %s at %d,%d", button == 4 ? "up" : "down", x, y);
            Note(text);
            Move(x, y);
            Button(button, true);
            Button(button, false);
        } else {
            Note("window manager's close");
            SendClose();
        }
    }

    // Does what a window manager does when its close button is used: a WM_PROTOCOLS message
    // carrying WM_DELETE_WINDOW and a time. The program may answer it as it likes, so the window
    // can stay open.
    void SendClose()
    {
        XEvent event;
        std::memset(&event, 0, sizeof(event));
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the message to the client that created the
        // window.
        XSendEvent(m_display, m_window, False, NoEventMask, &event);
    }

    // A copy: the replay mode takes the counts from the kept start.
    SSoakOptions m_options;
    SSoakResult& m_result;
    // Its whole state can be written to and read from a stream, which KeepStart and ReplaySetUp
    // use to continue the sequence in the middle.
    std::mt19937_64 m_random;
    SExtensions m_ext;
    CServer m_server;
    Display* m_display = nullptr;
    int m_damageEvent = 0;
    std::string m_dir;
    std::unique_ptr<CProgram> m_program;
    // 0 means that no program window is known; Run then starts the program again, or ends a
    // replay.
    Window m_window = 0;
    bool m_closing = false;
    XID m_damage = 0;
    int m_originX = 0;
    int m_originY = 0;
    std::deque<std::string> m_last;
    // The value of m_result.starts at the last count (see Tally).
    int m_tallied = 0;
    // The program's argument for the coming start (see KeepStart).
    std::string m_startArgument;
};

} // namespace

SSoakResult RunSoak(const SSoakOptions& options)
{
    SSoakResult result;
    // The temporary is destroyed at the end of this statement, so the program and the server have
    // ended, and the folder of a passed run is deleted, before the result is returned.
    CSoak(options, result).Run();
    return result;
}

std::string Report(const SSoakOptions& options, const SSoakResult& result)
{
    std::ostringstream out;
    // In a replay the seed comes from the record, through the result. The number of events planned
    // is not in the result, so the number sent stands in both places.
    out << "soak: seed " << (options.replayDir.empty() ? options.seed : result.seed) << ", " << result.sent << " of "
        << (options.replayDir.empty() ? options.events : result.sent) << " events sent, "
        << result.frames << " frames, " << result.starts << " program starts (" << result.errorExits
        << " after an error exit), " << result.editorStarts << " editor starts, " << result.gameStarts
        << " game starts, " << result.seconds << " s: "
        << (result.passed ? "passed" : "FAILED") << "\n";
    for (const std::string& error : result.errors)
        out << "error exit: " << error << "\n";
    if (!result.passed) {
        out << "failure: " << result.failure << "\n";
        if (options.replayDir.empty()) {
            // The seed, the number of events sent, the frame timeout and the batch size together
            // repeat the whole run up to the failure.
            out << "replay: scripts/soak.sh " << options.seed << " " << result.sent << " " << options.frameTimeoutMs
                << " " << options.batch << "\n";
            // startEvent counts the events sent before the start, so its first event is one
            // higher: with 120 before it and 150 sent, the range is 121 to 150. A failed set-up
            // leaves workDir empty and has no start to replay.
            if (!result.workDir.empty())
                out << "replay of the failing start alone (events " << result.startEvent + 1 << " to " << result.sent
                    << "): scripts/soak.sh --replay " << result.workDir << "\n";
        } else {
            out << "replayed the start kept in " << options.replayDir << " (events " << result.startEvent + 1
                << " to " << result.sent << ")\n";
        }
        out << "the last events:\n";
        for (const std::string& line : result.lastEvents)
            out << "  " << line << "\n";
        out << "the end of the program's output:\n" << result.programOutput << "\n";
        if (!result.workDir.empty())
            out << "scratch folder kept: " << result.workDir << "\n";
    }
    return out.str();
}

} // namespace soak
