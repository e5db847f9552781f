/*
 * Every log() overload ends in the one taking a narrow text and a level, which appends to
 * messages; tests read that list or ask has(). The constructor keeps the logger it replaces and
 * the destructor puts it back, so nested objects must end in reverse order of their creation.
 */
#pragma once

// A test logger that records every message it is given, installed in os::Printer for the
// lifetime of the object.

#include "engine/ILogger.h"
#include "engine/os.h"

#include <string>
#include <utility>
#include <vector>

namespace ktest {

class CaptureLogger : public eng::ILogger {
public:
    CaptureLogger() : m_previous(eng::os::Printer::Logger) { eng::os::Printer::Logger = this; }
    ~CaptureLogger() override { eng::os::Printer::Logger = m_previous; }

    // The level is fixed and setLogLevel() has no effect; log() stores messages of any level.
    eng::ELOG_LEVEL getLogLevel() const override { return eng::LL_INFORMATION; }
    void setLogLevel(eng::ELOG_LEVEL) override {}
    void log(const char* text, eng::ELOG_LEVEL level) override { messages.emplace_back(text ? text : "", level); }
    // Joins the two as "text: hint"; a null counts as empty, so a null hint still leaves "text: ".
    void log(const char* text, const char* hint, eng::ELOG_LEVEL level) override
    {
        log((std::string(text ? text : "") + ": " + (hint ? hint : "")).c_str(), level);
    }
    void log(const char* text, const wchar_t* hint, eng::ELOG_LEVEL level) override
    {
        log(text, narrow(hint).c_str(), level);
    }
    void log(const wchar_t* text, const wchar_t* hint, eng::ELOG_LEVEL level) override
    {
        log(narrow(text).c_str(), narrow(hint).c_str(), level);
    }
    void log(const wchar_t* text, eng::ELOG_LEVEL level) override { log(narrow(text).c_str(), level); }

    // True when some message equals text at that level.
    bool has(const std::string& text, eng::ELOG_LEVEL level) const
    {
        for (const auto& m : messages)
            if (m.first == text && m.second == level)
                return true;
        return false;
    }

    std::vector<std::pair<std::string, eng::ELOG_LEVEL>> messages;

private:
    // Keeps only the low byte of each character, so 0x141 becomes "A"; null gives an empty string.
    static std::string narrow(const wchar_t* w)
    {
        std::string s;
        for (; w && *w; ++w)
            s += static_cast<char>(*w);
        return s;
    }

    eng::ILogger* m_previous;
};

} // namespace ktest
