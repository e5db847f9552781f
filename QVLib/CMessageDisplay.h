#pragma once

// The sink through which CException::Handle shows an error. The program
// implements it once and registers it with CException::SetMessageDisplay;
// the registrant keeps ownership.

#include "QVLib/qvstring.h"

namespace qv {

class CMessageDisplay {
public:
    virtual ~CMessageDisplay() {}
    virtual void DisplayMessage(const qvstring& text) = 0;
};

} // namespace qv
