#pragma once

// The locales of the string functions. The working locale is the one every
// conversion and case mapping of qvstring.h uses; it starts as the
// environment's locale and main installs "pl_PL" when it exists. The one
// instance lives for the whole process.

#include <locale>

namespace qv {

class StringSettings {
public:
    static StringSettings& Instance;

    // The working locale becomes a fresh environment locale ("").
    void SetLocale();
    // The working locale becomes a copy of the given one.
    void SetLocale(const std::locale& locale);

    const std::locale& GetLocale() const { return m_Locale; }

    static StringSettings& Get();

private:
    StringSettings();

    std::locale m_Locale;
    std::locale m_EnUs;
    std::locale m_PlPl;
};

} // namespace qv
