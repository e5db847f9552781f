/*
 * Registers the game's settings with their defaults, then turns what was read into forms that are
 * cheap to use: four plain flags and a list of language codes. Load must run before GetLangID or
 * GetLangCount is of use, since the constructor leaves the list empty and the flags false. A value
 * changed after Load reaches the flags and the list only at the next Load.
 */
#include "game/base/CKestruneConfig.h"

#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "QVLib/qvstring.h"

namespace {
const wchar_t* const kSource = L"KConfig";
}

CKestruneConfig::CKestruneConfig(const std::wstring& baseName) : qv::CConfig(baseName)
{
    AddValue(L"lang", qv::CVariant(L"en"));
    AddValue(L"lang_script", qv::CVariant(L"pl"));
    AddValue(L"fps_limit", qv::CVariant(static_cast<unsigned short>(30)));
    AddValue(L"center_radius", qv::CVariant(static_cast<unsigned short>(1)));
    AddValue(L"one_line_log", qv::CVariant(false));
    AddValue(L"log_colors", qv::CVariant(true));
    AddValue(L"log_images", qv::CVariant(true));
    AddValue(L"all_available_langs", qv::CVariant(L"pl|en"));
    AddValue(L"cmd_line", qv::CVariant(L""));
    AddValue(L"opengl", qv::CVariant(false));
    AddValue(L"world", qv::CVariant(L"big.world"));
}

void CKestruneConfig::Load()
{
    if (qv::FileExists(GetFileName().c_str()))
        qv::CConfig::Load(false);
    else
        Reset();
    m_OneLineLog = GetValue(L"one_line_log").ToBool();
    m_LogColors = GetValue(L"log_colors").ToBool();
    m_LogImages = GetValue(L"log_images").ToBool();
    m_ScriptLangDiffers = !qv::equals(GetValue(L"lang").ConvertToString(), GetValue(L"lang_script").ConvertToString(), false);
    // A code's position here is its language number: the default "pl|en" makes pl 0 and en 1, so
    // reordering the setting renumbers the languages. Flags and list are already replaced when a
    // check below raises.
    m_Langs = qv::divide_string(GetValue(L"all_available_langs").ConvertToString(), L'|');
    if (m_Langs.empty())
        throw qv::CException(qv::DataFileMessage(GetFileName(), 0, L"No languages found."), __LINE__, kSource, L"Load",
                             true);
    for (const std::wstring& code : m_Langs)
        if (code.size() != 2)
            throw qv::CException(qv::DataFileMessage(GetFileName(), 0, L"Incorrect language identifier " + code),
                                 __LINE__, kSource, L"Load", true);
}

unsigned CKestruneConfig::GetLangID(const std::wstring& code) const
{
    for (size_t i = 0; i < m_Langs.size(); ++i)
        if (qv::equals(m_Langs[i], code, false))
            return static_cast<unsigned>(i);
    throw qv::CException(L"Language not defined: " + code, __LINE__, kSource, L"GetLangID", true);
}
