/*
 * Filters messages by level and delivers them to the event receiver or the printer. The overloads
 * with a hint or wide text reduce their arguments to one narrow string and end in the two-argument
 * narrow log, the one place where delivery happens.
 */
#include "engine/CLogger.h"

#include "engine/IEventReceiver.h"
#include "engine/engString.h"
#include "engine/os.h"

namespace eng {

namespace {

// Each wide character keeps its low byte; null gives the empty text.
core::string<char> narrow(const wchar_t* text)
{
    core::string<char> s;
    s = text;
    return s;
}

} // namespace

CLogger::CLogger(IEventReceiver* receiver) : Receiver(receiver) {}

ELOG_LEVEL CLogger::getLogLevel() const
{
    return LogLevel;
}

void CLogger::setLogLevel(ELOG_LEVEL level)
{
    LogLevel = level;
}

void CLogger::setReceiver(IEventReceiver* receiver)
{
    Receiver = receiver;
}

void CLogger::log(const char* text, ELOG_LEVEL level)
{
    // A message at exactly the current level still passes.
    if (level < LogLevel)
        return;
    if (!text)
        text = "";
    if (Receiver) {
        SEvent event;
        event.Kind = EK_LOG_TEXT;
        event.Log.Text = text;
        event.Log.Level = level;
        // A receiver that returns true has consumed the message, and it is not printed.
        if (Receiver->OnEvent(event))
            return;
    }
    os::Printer::print(text);
}

void CLogger::log(const char* text, const char* hint, ELOG_LEVEL level)
{
    // Tested here as well as in the final log, so a filtered message costs no string building.
    if (level < LogLevel)
        return;
    core::string<char> s(text ? text : "");
    s.append(": ");
    s.append(hint ? hint : "");
    // "Loaded" with hint "a.bmp" arrives as "Loaded: a.bmp".
    log(s.c_str(), level);
}

void CLogger::log(const char* text, const wchar_t* hint, ELOG_LEVEL level)
{
    if (level < LogLevel)
        return;
    // The narrowed temporary lives until this call returns, so the pointer stays valid throughout.
    log(text, narrow(hint).c_str(), level);
}

void CLogger::log(const wchar_t* text, const wchar_t* hint, ELOG_LEVEL level)
{
    if (level < LogLevel)
        return;
    log(narrow(text).c_str(), narrow(hint).c_str(), level);
}

void CLogger::log(const wchar_t* text, ELOG_LEVEL level)
{
    if (level < LogLevel)
        return;
    log(narrow(text).c_str(), level);
}

} // namespace eng
