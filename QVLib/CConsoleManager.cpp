/*
 * Constructing the static m_Inst swaps the buffer of std::wcout for one that encodes each
 * character and hands the bytes to stdout. Init then selects the locale for that encoding; text
 * written earlier is encoded by the locale in force at the time. The colour manipulators share one
 * helper that does no more than flush std::wcout, and eendl adds the line feed.
 */
#include "QVLib/CConsoleManager.h"

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <streambuf>

namespace qv {

namespace {

// Wide stream buffer that encodes each character for the process locale and
// writes the bytes to stdout at once, so that it interleaves correctly with
// narrow C library output.
class CNarrowStdoutBuf : public std::wstreambuf {
protected:
    // No put area is set, so single characters arrive here and none waits in this buffer. An eof
    // argument carries no character, and the answer must differ from eof, which would signal
    // failure.
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        Put(traits_type::to_char_type(c));
        return c;
    }

    std::streamsize xsputn(const char_type* s, std::streamsize n) override
    {
        for (std::streamsize i = 0; i < n; ++i)
            Put(s[i]);
        return n;
    }

    // The bytes may still wait in the C library's own buffer, so a flush of the stream has to be
    // passed on to stdout.
    int sync() override { return std::fflush(stdout) == 0 ? 0 : -1; }

private:
    static void Put(wchar_t c)
    {
        char bytes[MB_LEN_MAX];
        // A fresh state for each character means nothing carries over. In a UTF-8 locale U+00E9
        // gives n = 2 and the bytes C3 A9; in a locale without that character wcrtomb returns -1
        // and one '?' goes out.
        std::mbstate_t state = std::mbstate_t();
        const size_t n = std::wcrtomb(bytes, c, &state);
        if (n == static_cast<size_t>(-1))
            std::fputc('?', stdout);
        else
            std::fwrite(bytes, 1, n, stdout);
    }
};

// Never destroyed: std::wcout is flushed at exit after the statics of this file are gone.
CNarrowStdoutBuf* g_pWcoutBuf = nullptr;

// Compares addresses, so only std::wcout is flushed; a string or file stream passes through
// untouched.
std::wostream& Mark(std::wostream& s)
{
    if (&s == &std::wcout)
        s.flush();
    return s;
}

} // namespace

CConsoleManager CConsoleManager::m_Inst;

CConsoleManager::CConsoleManager()
{
    // m_Inst is constructed during static initialisation; the Init object makes sure that
    // std::wcout exists before its buffer is replaced.
    static std::ios_base::Init iostreamInit;
    if (!g_pWcoutBuf)
        g_pWcoutBuf = new CNarrowStdoutBuf;
    std::wcout.rdbuf(g_pWcoutBuf);
}

void CConsoleManager::Init(const qvchar* localeName)
{
    // LC_ALL covers number formats too, so the decimal point of the C library's output may change
    // along with the encoding.
    std::setlocale(LC_ALL, UnicodeToStr(localeName ? localeName : L"").c_str());
}

void CConsoleManager::SetTitle(const qvstring&) {}
void CConsoleManager::SetColor(uint16_t) {}
void CConsoleManager::ResetColor() {}

void CConsoleManager::Clear()
{
    const int r = std::system("clear");
    (void)r;
}

void CConsoleManager::Pause(const qvchar* text)
{
    if (text) {
        const std::string narrow = UnicodeToStr(text);
        std::fwrite(narrow.data(), 1, narrow.size(), stdout);
        std::fputc('\n', stdout);
    } else {
        std::fputs("Press ENTER to continue...\n", stdout);
    }
    // Without the flush the prompt could stay in the buffer while getchar waits. Only one
    // character is taken: typing "ab" and ENTER leaves "b" and the line feed for the next read.
    std::fflush(stdout);
    std::getchar();
}

std::wostream& white(std::wostream& s) { return Mark(s); }
std::wostream& dred(std::wostream& s) { return Mark(s); }
std::wostream& dgreen(std::wostream& s) { return Mark(s); }
std::wostream& dblue(std::wostream& s) { return Mark(s); }
std::wostream& dmagenta(std::wostream& s) { return Mark(s); }
std::wostream& dyellow(std::wostream& s) { return Mark(s); }
std::wostream& dcyan(std::wostream& s) { return Mark(s); }
std::wostream& red(std::wostream& s) { return Mark(s); }
std::wostream& green(std::wostream& s) { return Mark(s); }
std::wostream& blue(std::wostream& s) { return Mark(s); }
std::wostream& magenta(std::wostream& s) { return Mark(s); }
std::wostream& yellow(std::wostream& s) { return Mark(s); }
std::wostream& cyan(std::wostream& s) { return Mark(s); }
std::wostream& normal(std::wostream& s) { return Mark(s); }

std::wostream& eendl(std::wostream& s)
{
    if (&s == &std::wcout)
        s.flush();
    s.put(s.widen('\n'));
    s.flush();
    return s;
}

} // namespace qv
