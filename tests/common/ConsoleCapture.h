#pragma once

// What the game writes on std::wcout while the object lives, kept instead of shown.

#include <iostream>
#include <sstream>
#include <string>

namespace ktest {

class CConsoleCapture {
public:
    CConsoleCapture() : m_pOld(std::wcout.rdbuf(m_Out.rdbuf())) {}
    ~CConsoleCapture() { std::wcout.rdbuf(m_pOld); }
    CConsoleCapture(const CConsoleCapture&) = delete;
    CConsoleCapture& operator=(const CConsoleCapture&) = delete;
    std::wstring Text() const { return m_Out.str(); }

private:
    std::wostringstream m_Out;
    std::wstreambuf* m_pOld;
};

} // namespace ktest
