#pragma once

// For fuzz targets that work in a scratch directory of their own: removes that directory and all
// it holds when the process ends normally, so that long and forked runs leave no trees behind.
// A crashing run keeps it, with the files the crash needs.

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>

inline void RemoveScratchAtExit(const std::string& dir)
{
    static std::string scratch;
    const bool first = scratch.empty();
    scratch = dir;
    if (first)
        std::atexit([] {
            nftw(
                scratch.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); },
                16, FTW_DEPTH | FTW_PHYS);
        });
}
