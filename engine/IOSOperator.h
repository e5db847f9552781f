#pragma once

// Operating-system services handed to the GUI: the system's name and the clipboard.

#include "engine/IReferenceCounted.h"

namespace eng {

class IOSOperator : public virtual IReferenceCounted {
public:
    ~IOSOperator() override {}

    // Owned by the operator.
    virtual const wchar_t* getOperationSystemVersion() const = 0;
    virtual void copyToClipboard(const char* text) const = 0;
    // Null when there is no text.
    virtual const char* getTextFromClipboard() const = 0;
};

} // namespace eng
