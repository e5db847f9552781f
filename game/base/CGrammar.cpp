#include "game/base/CGrammar.h"

#include "QVLib/CVariant.h"
#include "QVLib/qvstring.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"

#include <cwchar>

namespace {

bool IsPolish(const CKestruneConfig& config)
{
    static const std::wstring key = L"lang";
    const std::wstring lang = config.GetValue(key).ConvertToString();
    // Most codes are told apart without the case-insensitive compare and its locale look-ups: no
    // other length, and no ASCII character but "p" and "P", lowers to "pl"'s first letter.
    // (The compare stops at a zero, so the length is counted up to the first one.)
    if (std::wcslen(lang.c_str()) != 2 || (lang[0] < 0x80 && lang[0] != L'p' && lang[0] != L'P'))
        return false;
    return lang == L"pl" || qv::equals(lang, L"pl", false);
}

} // namespace

bool CGrammar::UsePluralForm(unsigned int n, const CKestruneConfig& config)
{
    if (!IsPolish(config))
        return n != 1;
    if (n <= 1)
        return false;
    if (n <= 4)
        return true;
    if (n <= 20)
        return false;
    // From 21 on only the last digit counts, so 112 to 114 take the plural form as 22 to 24 do.
    const unsigned int last = n % 10;
    return last >= 2 && last <= 4;
}

std::wstring CGrammar::GetMonsterPronoun(bool isNpc, unsigned char monsterTypeFlags, const CKestruneConfig& config)
{
    // Read on every blow: the texts are looked up again only when the table changes.
    static CTableText it(L"STR_PRONOUN_IT");
    static CTableText her(L"STR_PRONOUN_HER");
    static CTableText him(L"STR_PRONOUN_HIM");
    if (!isNpc && !IsPolish(config))
        return it.Get(CStringResource::Game());
    if (monsterTypeFlags & PF_FEMALE)
        return her.Get(CStringResource::Game());
    if (monsterTypeFlags & PF_MALE)
        return him.Get(CStringResource::Game());
    return std::wstring();
}

CModuleTestGrammar::CModuleTestGrammar(std::wostream* stream) : qv::CTest("Grammar", stream)
{
}

void CModuleTestGrammar::Run()
{
    CKestruneConfig configPl(L"");
    CKestruneConfig configEn(L"");
    configPl.SetValue(L"lang", qv::CVariant(L"pl"));
    configEn.SetValue(L"lang", qv::CVariant(L"en"));

    struct TCase {
        unsigned int n;
        const CKestruneConfig* config;
        bool plural;
        const char* expression;
    };
    const TCase cases[] = {
        {0, &configPl, false, "CGrammar::UsePluralForm (0, configPl) == false"},
        {1, &configPl, false, "CGrammar::UsePluralForm (1, configPl) == false"},
        {2, &configPl, true, "CGrammar::UsePluralForm (2, configPl) == true"},
        {4, &configPl, true, "CGrammar::UsePluralForm (4, configPl) == true"},
        {5, &configPl, false, "CGrammar::UsePluralForm (5, configPl) == false"},
        {12, &configPl, false, "CGrammar::UsePluralForm (12, configPl) == false"},
        {15, &configPl, false, "CGrammar::UsePluralForm (15, configPl) == false"},
        {22, &configPl, true, "CGrammar::UsePluralForm (22, configPl) == true"},
        {28, &configPl, false, "CGrammar::UsePluralForm (28, configPl) == false"},
        {0, &configEn, true, "CGrammar::UsePluralForm (0, configEn) == true"},
        {1, &configEn, false, "CGrammar::UsePluralForm (1, configEn) == false"},
        {2, &configEn, true, "CGrammar::UsePluralForm (2, configEn) == true"},
    };
    for (const TCase& c : cases)
        DoTest(CGrammar::UsePluralForm(c.n, *c.config) == c.plural, c.expression, "Grammar", __LINE__);
}
