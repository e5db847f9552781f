#pragma once

// The check for names that come from data files and become file names under a
// fixed directory (NPC script names, trigger scripts, UIDs used as file titles):
// such a name must not leave its directory.

#include "QVLib/qvstring.h"

// True for a name that is not empty and holds no "/", no "\\" and no "..".
inline bool IsBareName(const qvstring& name)
{
    if (name.empty())
        return false;
    if (name.find(L'/') != qvstring::npos || name.find(L'\\') != qvstring::npos)
        return false;
    return name.find(L"..") == qvstring::npos;
}
