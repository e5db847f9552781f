/*
 * Shows a failed assertion through CSystem::Message and turns the answer into an exit, a SIGTRAP
 * or a return to the caller.
 */
#include "QVLib/qvassert.h"

#include "QVLib/CSystem.h"

#include <csignal>
#include <cstdlib>

namespace qv {

// The parentheses keep the function-like macro of the same name from expanding here.
int (qvassert)(const qvstring& expression, const qvstring& file, unsigned line)
{
    const qvstring text = strf(L"Assertion failed:\n\n%s\n\nFile: %s\nLine: %u\n\n"
                               L"Press Abort to terminate, Retry to debug or Ignore to continue.",
                               expression, file, line);
    const int answer = CSystem::Message(text, L"Error");
    if (answer == 1)
        std::exit(1);
    if (answer == 2)
        return std::raise(SIGTRAP);
    return answer;
}

void qvterminate() { std::exit(1); }

bool qvdebugbreak()
{
    std::raise(SIGTRAP);
    return true;
}

void __qvcrash() { std::abort(); }

} // namespace qv
