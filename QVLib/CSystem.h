#pragma once

// Static system services: sleeping, console messages and well-known
// directories. No state.

#include "QVLib/qvstring.h"

#include <cstdint>

namespace qv {

enum ESystemDirectory {
    ESD_FONTS = 0,
    ESD_PROGRAMS = 1,
    ESD_HOME = 2,
};

class CSystem {
public:
    static void Sleep(uint32_t milliseconds);
    // Prints the text and a line feed on stdout; always answers 1 (Abort).
    static int Message(const qvstring& text, const qvstring& caption);
    // Fonts and programs directories, or $HOME + "/" ("/" when HOME is unset);
    // "" for any other kind.
    static qvstring GetDir(ESystemDirectory kind);
    static void SetCurrentDir(const qvstring& path);
};

} // namespace qv
