#pragma once

// The device's engine logger. The receiver is not owned and may be null; the device keeps it
// current through setReceiver.

#include "engine/ILogger.h"

namespace eng {

class IEventReceiver;

class CLogger : public ILogger {
public:
    explicit CLogger(IEventReceiver* receiver);

    ELOG_LEVEL getLogLevel() const override;
    void setLogLevel(ELOG_LEVEL level) override;
    void log(const char* text, ELOG_LEVEL level = LL_INFORMATION) override;
    void log(const char* text, const char* hint, ELOG_LEVEL level = LL_INFORMATION) override;
    void log(const char* text, const wchar_t* hint, ELOG_LEVEL level = LL_INFORMATION) override;
    void log(const wchar_t* text, const wchar_t* hint, ELOG_LEVEL level = LL_INFORMATION) override;
    void log(const wchar_t* text, ELOG_LEVEL level = LL_INFORMATION) override;

    void setReceiver(IEventReceiver* receiver);

private:
    ELOG_LEVEL LogLevel = LL_INFORMATION;
    IEventReceiver* Receiver = nullptr;
};

} // namespace eng
