#include "QVLib/StringSettings.h"

#include <stdexcept>

namespace qv {

namespace {

std::locale EnvironmentLocale()
{
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        // An environment naming a locale that is not installed: keep going in "C".
        return std::locale::classic();
    }
}

} // namespace

StringSettings& StringSettings::Get()
{
    // Built on first use so that other static initialisers may already convert text.
    static StringSettings instance;
    return instance;
}

StringSettings& StringSettings::Instance = StringSettings::Get();

StringSettings::StringSettings()
    : m_Locale(EnvironmentLocale())
{
    try {
        m_EnUs = std::locale("en_US");
        m_PlPl = std::locale("pl_PL");
    } catch (const std::runtime_error&) {
        m_EnUs = m_Locale;
        m_PlPl = m_Locale;
    }
}

void StringSettings::SetLocale()
{
    m_Locale = EnvironmentLocale();
}

void StringSettings::SetLocale(const std::locale& locale)
{
    m_Locale = locale;
}

} // namespace qv
