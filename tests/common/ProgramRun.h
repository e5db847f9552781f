#pragma once

// Runs a program of the build as a child process in the current directory, its standard output
// and error going to a file, with a time limit that only ends a program that hangs. For the tests
// of the game's command line.

#include "common/ScratchDir.h"
#include "common/Waiting.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <vector>

namespace ktest {

struct SProgramRun {
    pid_t pid = -1;
    std::string outputFile;
};

// Starts program with args; withDisplay false removes DISPLAY from its environment, and each
// "NAME=value" of env is added to it.
inline SProgramRun StartProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& outputFile, bool withDisplay,
                                const std::vector<std::string>& env = {})
{
    SProgramRun run;
    run.outputFile = outputFile;
    run.pid = fork();
    if (run.pid == 0) {
        const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            _exit(126);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) {
            dup2(null, 0);
            close(null);
        }
        if (!withDisplay)
            unsetenv("DISPLAY");
        // The program closes its only GLX connection before it ends, and the GL driver's own blocks
        // then count as leaks of the driver's unloaded code; the game object's own teardown runs
        // with the leak check in the test process itself. A library preloaded into the program
        // (the probe) comes before the sanitizer's run time.
        const char* asan = getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                    "detect_leaks=0:verify_asan_link_order=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        for (const std::string& entry : env) {
            const size_t equals = entry.find('=');
            if (equals != std::string::npos)
                setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return run;
}

// The exit code, or -1 when the process did not end within the time (it is then killed) or
// ended by a signal.
inline int WaitProgram(const SProgramRun& run, int timeoutMs = HungAfterMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(run.pid, &status, WNOHANG);
        if (done == run.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() > end) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Waits until the program's output file holds text: false when the program ends first or the
// wait counts as hung.
inline bool WaitForOutput(const SProgramRun& run, const std::string& text)
{
    const auto holds = [&] { return ReadBytes(run.outputFile).find(text) != std::string::npos; };
    bool ended = false;
    PollUntil(
        [&] {
            int status = 0;
            ended = ended || waitpid(run.pid, &status, WNOHANG) == run.pid;
            return ended || holds();
        },
        std::chrono::milliseconds(10));
    return holds();
}

inline int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile,
                      bool withDisplay, int timeoutMs = HungAfterMs)
{
    return WaitProgram(StartProgram(program, args, outputFile, withDisplay), timeoutMs);
}

} // namespace ktest
