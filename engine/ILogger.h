#pragma once

// The engine log: messages at or above the level are offered to the application's receiver
// as EK_LOG_TEXT events and printed on standard output when it does not absorb them. Wide
// texts are narrowed to the low byte of each character.

#include "engine/IReferenceCounted.h"
#include "engine/SEvent.h"

namespace eng {

class ILogger : public virtual IReferenceCounted {
public:
    ~ILogger() override {}

    virtual ELOG_LEVEL getLogLevel() const = 0;
    // Messages below this level are dropped.
    virtual void setLogLevel(ELOG_LEVEL level) = 0;
    virtual void log(const char* text, ELOG_LEVEL level = LL_INFORMATION) = 0;
    // Logs text, ": " and hint as one message; a null text or hint counts as empty.
    virtual void log(const char* text, const char* hint, ELOG_LEVEL level = LL_INFORMATION) = 0;
    virtual void log(const char* text, const wchar_t* hint, ELOG_LEVEL level = LL_INFORMATION) = 0;
    virtual void log(const wchar_t* text, const wchar_t* hint, ELOG_LEVEL level = LL_INFORMATION) = 0;
    virtual void log(const wchar_t* text, ELOG_LEVEL level = LL_INFORMATION) = 0;
};

} // namespace eng
