#pragma once

// For fuzz targets that work in a scratch directory of their own (the game's data paths are
// relative): makes the corpus and artifact paths of the command line absolute before the target
// moves there. Call it from LLVMFuzzerInitialize with its arguments; the new argument list lives
// for the process. False, with the arguments untouched, when the working directory is unknown.
// libFuzzer keeps the program's own name as given: a forked run (-fork=N), whose workers start
// from the scratch directory, needs the program named by an absolute path.

#include <string>
#include <unistd.h>
#include <vector>

inline bool MakeFuzzArgsAbsolute(int* argc, char*** argv)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return false;
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    args.push_back((*argv)[0]);
    // Crashing inputs go where the run started, unless the command line says where (as it does for
    // the workers of a forked run).
    bool prefixGiven = false;
    for (int i = 1; i < *argc; ++i)
        prefixGiven = prefixGiven || std::string((*argv)[i]).rfind("-artifact_prefix=", 0) == 0;
    if (!prefixGiven)
        args.push_back(std::string("-artifact_prefix=") + cwd + "/");
    for (int i = 1; i < *argc; ++i) {
        const std::string arg = (*argv)[i];
        args.push_back(arg.empty() || arg[0] == '-' || arg[0] == '/' ? arg : std::string(cwd) + "/" + arg);
    }
    for (std::string& arg : args)
        pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
    return true;
}
