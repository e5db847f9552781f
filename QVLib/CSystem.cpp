/*
 * Wraps a few system services as static calls that keep no state between them. The directories it
 * names end in a slash, so a file name can be appended directly.
 */
#include "QVLib/CSystem.h"

#include <cstdlib>
#include <unistd.h>

namespace qv {

void CSystem::Sleep(uint32_t milliseconds)
{
    usleep(static_cast<useconds_t>(milliseconds * 1000u));
}

int CSystem::Message(const qvstring& text, const qvstring&)
{
    // The text is passed as an argument and not as the format, so a percent sign in it has no
    // special meaning.
    qvwprintf(L"%ls\n", text);
    return 1;
}

qvstring CSystem::GetDir(ESystemDirectory kind)
{
    switch (kind) {
    case ESD_FONTS:
        return L"/usr/share/fonts/ttf/";
    case ESD_PROGRAMS:
        return L"/usr/bin/";
    case ESD_HOME: {
        const char* home = std::getenv("HOME");
        return StrToUnicode(home ? home : "") + L"/";
    }
    default:
        return qvstring();
    }
}

void CSystem::SetCurrentDir(const qvstring&) {}

} // namespace qv
