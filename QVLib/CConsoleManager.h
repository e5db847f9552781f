#pragma once

// Console output. The colour and title operations write nothing: they mark the
// kind of a line in the code, and text reaches the console without colour
// codes. The manipulators go into wide streams: std::wcout << qv::red << text << qv::eendl.
//
// std::wcout is routed through the C library's byte-oriented stdout, so that
// it and the narrow output of qvwprintf keep their order and neither turns
// stdout wide (characters the process locale cannot encode become '?').

#include "QVLib/qvstring.h"

#include <cstdint>
#include <ostream>

namespace qv {

class CConsoleManager {
public:
    CConsoleManager();

    // Sets the C library's process locale.
    void Init(const qvchar* localeName);
    void SetTitle(const qvstring& text);
    void SetColor(uint16_t color);
    void ResetColor();
    // Runs "clear".
    void Clear();
    // Prints the text (or "Press ENTER to continue...") and waits for one character.
    void Pause(const qvchar* text);

    static CConsoleManager m_Inst;
};

std::wostream& white(std::wostream& s);
std::wostream& dred(std::wostream& s);
std::wostream& dgreen(std::wostream& s);
std::wostream& dblue(std::wostream& s);
std::wostream& dmagenta(std::wostream& s);
std::wostream& dyellow(std::wostream& s);
std::wostream& dcyan(std::wostream& s);
std::wostream& red(std::wostream& s);
std::wostream& green(std::wostream& s);
std::wostream& blue(std::wostream& s);
std::wostream& magenta(std::wostream& s);
std::wostream& yellow(std::wostream& s);
std::wostream& cyan(std::wostream& s);
std::wostream& normal(std::wostream& s);
// Flushes std::wcout, then writes a line feed and flushes the stream.
std::wostream& eendl(std::wostream& s);

} // namespace qv
