#pragma once

// The game's configuration "game.ini": the eleven keys with their types and
// defaults in one INI section named by the base name ("config"), the list of
// available languages taken from "all_available_langs", and four flags cached
// by Load for code that reads them on every message. Owned by the game object;
// "-writecfg" makes a second, short-lived instance to write the defaults.

#include "QVLib/CConfig.h"

#include <string>
#include <vector>

class CKestruneConfig : public qv::CConfig {
public:
    explicit CKestruneConfig(const std::wstring& baseName);
    ~CKestruneConfig() override = default;

    using qv::CConfig::Load;
    // Reads the file when it exists (defaults otherwise), caches the flags and
    // rebuilds the language list; raises qv::CException for an empty list or a
    // code that is not two characters long.
    virtual void Load();

    // Index of the code in the language list (case ignored); qv::CException when absent.
    unsigned GetLangID(const std::wstring& code) const;
    unsigned GetLangCount() const { return static_cast<unsigned>(m_Langs.size()); }
    const std::vector<std::wstring>& GetLangs() const { return m_Langs; }

    bool m_OneLineLog = false;
    bool m_LogColors = false;
    bool m_LogImages = false;
    bool m_ScriptLangDiffers = false;

private:
    std::vector<std::wstring> m_Langs;
};
