// kestrune_soak [--display N] [seed [events [frame-timeout-ms [batch]]]]: the long random-input soak of the
// program (see common/SoakDriver.h), on X display :N when given. kestrune_soak [--display N] --replay DIR
// sends again only the events of the failing program start that the failed run kept in its scratch folder DIR.
// Prints the figures, and on failure the seed, the last events and the end of the program's output; exit code
// 0 when the run passed, 1 when it failed, 2 on a bad argument.

#include "common/SoakDriver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Number(const char* text, unsigned long long& value)
{
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end && end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    soak::SSoakOptions options;
    options.program = KESTRUNE_PROGRAM;
    options.content = KESTRUNE_CONTENT_DIR;
    options.events = 1000000;
    options.progressEvery = 10000;
    unsigned long long value = 0;
    const char* const usage = "usage: %s [--display N] [seed [events [frame-timeout-ms [batch]]]]\n"
                              "       %s [--display N] --replay scratch-folder\n";
    const char* program = argv[0];
    while (argc > 2 && std::string(argv[1]).rfind("--", 0) == 0) {
        const std::string option = argv[1];
        if (option == "--display" && Number(argv[2], value) && value < 65536) {
            options.display = static_cast<int>(value);
        } else if (option == "--replay") {
            options.replayDir = argv[2];
        } else {
            std::fprintf(stderr, usage, program, program);
            return 2;
        }
        argc -= 2;
        argv += 2;
    }
    if (argc > 5 || (argc > 1 && !Number(argv[1], value)) || (!options.replayDir.empty() && argc > 1)) {
        std::fprintf(stderr, usage, program, program);
        return 2;
    }
    if (argc > 1)
        options.seed = value;
    if (argc > 2) {
        if (!Number(argv[2], value)) {
            std::fprintf(stderr, "the event count must be a number\n");
            return 2;
        }
        options.events = value;
    }
    if (argc > 3) {
        if (!Number(argv[3], value) || value == 0 || value > 600000) {
            std::fprintf(stderr, "the frame time must be a number of milliseconds\n");
            return 2;
        }
        options.frameTimeoutMs = static_cast<int>(value);
    }
    if (argc > 4) {
        if (!Number(argv[4], value) || value == 0 || value > 1000) {
            std::fprintf(stderr, "the batch must be a number of events from 1 to 1000\n");
            return 2;
        }
        options.batch = static_cast<int>(value);
    }
    if (const char* program = std::getenv("KESTRUNE_SOAK_PROGRAM"))
        options.program = program;
    const soak::SSoakResult result = soak::RunSoak(options);
    std::fputs(soak::Report(options, result).c_str(), stdout);
    return result.passed ? 0 : 1;
}
