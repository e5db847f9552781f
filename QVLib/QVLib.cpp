/*
 * Prints the start-up lines; the flag only chooses the last word and switches nothing on by
 * itself.
 */
#include "QVLib/QVLib.h"

#include "QVLib/qvstring.h"

namespace qv {

const wchar_t* const g_QVLibBanner = L"QVLib foundation library, Kestrune project";

} // namespace qv

void InitQVLib(bool leakDetection)
{
    qv::qvwprintf(L"%ls\n", qv::g_QVLibBanner);
    qv::qvwprintf(L"Detecting memory leaks: ");
    qv::qvwprintf(leakDetection ? L"enabled\n" : L"disabled\n");
}
