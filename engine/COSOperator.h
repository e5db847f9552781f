#pragma once

// The OS services of the X11 device. It keeps the system text the device built; the
// clipboard is not connected (nothing is copied, nothing can be pasted).

#include "engine/IOSOperator.h"
#include "engine/engString.h"

namespace eng {

class COSOperator : public IOSOperator {
public:
    // Each byte of osVersion becomes one wide character.
    explicit COSOperator(const char* osVersion);

    const wchar_t* getOperationSystemVersion() const override;
    void copyToClipboard(const char* text) const override;
    const char* getTextFromClipboard() const override;

private:
    core::string<wchar_t> OperatingSystem;
};

} // namespace eng
