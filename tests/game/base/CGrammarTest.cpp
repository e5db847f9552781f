/*
 * Checks which plural form and which monster pronoun the game's texts get for a language setting.
 * One shared configuration object carries the language into the calls under test. Each pronoun
 * test installs its own string table as the game's table and takes it out again at its end, and
 * the last test runs the module's built-in cases and reads their counts.
 */
#include "game/base/CGrammar.h"

#include "QVLib/CVariant.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// There is one static object, changed and handed back by reference, so a later call also changes
// the language seen through an earlier result. Use the result before calling again.
CKestruneConfig& Config(const wchar_t* lang)
{
    static CKestruneConfig config(L"config");
    config.SetValue(L"lang", qv::CVariant(lang));
    return config;
}

TEST(CGrammarTest, PluralFormByLanguage)
{
    struct Row {
        const wchar_t* lang;
        unsigned n;
        bool plural;
    };
    // Polish takes the plural for a last digit of 2 to 4, except at 12 and 14: 22 gives true, 12
    // false, yet 112 true. The other languages here take it for anything but 1, so false for PL
    // with 5 shows that case is ignored.
    const Row rows[] = {
        {L"pl", 0, false},   {L"pl", 1, false},   {L"pl", 2, true},    {L"pl", 4, true},   {L"pl", 5, false},
        {L"pl", 12, false},  {L"pl", 14, false},  {L"pl", 20, false},  {L"pl", 21, false}, {L"pl", 22, true},
        {L"pl", 24, true},   {L"pl", 25, false},  {L"pl", 28, false},  {L"pl", 34, true},  {L"pl", 100, false},
        {L"pl", 102, true},  {L"pl", 112, true},  {L"pl", 114, true} , {L"pl", 122, true}, {L"pl", 4294967294u, true},
        {L"PL", 3, true},    {L"PL", 5, false},   {L"en", 0, true},    {L"en", 1, false},  {L"en", 2, true},
        {L"en", 22, true},   {L"xx", 1, false},   {L"xx", 7, true},    {L"Pl", 5, false},  {L"pL", 5, false},
        {L"p", 5, true},     {L"pol", 5, true},   {L"", 5, true},      {L"\u0142l", 5, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.n) + " " + qv::UnicodeToStr(r.lang));
        EXPECT_EQ(r.plural, CGrammar::UsePluralForm(r.n, Config(r.lang)));
    }
}

TEST(CGrammarTest, PronounByClassFlagsAndLanguage)
{
    CStringResource strings;
    strings.AddString(L"her", L"STR_PRONOUN_HER");
    strings.AddString(L"him", L"STR_PRONOUN_HIM");
    strings.AddString(L"it", L"STR_PRONOUN_IT");
    CStringResource::SetGame(&strings);
    struct Row {
        bool npc;
        unsigned char flags;
        const wchar_t* lang;
        const wchar_t* pronoun;
    };
    // Bit 0x08 gives "her" and 0x04 "him", and 0x08 wins when both are set (0x0C). With npc false,
    // English gives "it" whatever the flags, while Polish still goes by them.
    const Row rows[] = {
        {false, 0x08, L"en", L"it"}, {false, 0x04, L"en", L"it"}, {false, 0, L"en", L"it"},
        {true, 0x08, L"en", L"her"}, {true, 0x04, L"en", L"him"}, {true, 0x0C, L"en", L"her"},
        {true, 0x02, L"en", L""},    {false, 0x08, L"pl", L"her"}, {false, 0x04, L"PL", L"him"},
        {false, 0x30, L"pl", L""},   {true, 0, L"pl", L""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.npc) + " " + std::to_string(r.flags) + " " + qv::UnicodeToStr(r.lang));
        EXPECT_EQ(r.pronoun, CGrammar::GetMonsterPronoun(r.npc, r.flags, Config(r.lang)));
    }
    // The installed table is a local held by address, so it has to be taken out before it is
    // destroyed.
    CStringResource::SetGame(nullptr);
}

TEST(CGrammarTest, MissingPronounTextGivesTheId)
{
    CStringResource empty;
    CStringResource::SetGame(&empty);
    EXPECT_EQ(L"STR_PRONOUN_IT", CGrammar::GetMonsterPronoun(false, 0, Config(L"en")));
    CStringResource::SetGame(nullptr);
}

TEST(CGrammarTest, ModuleTestPassesEveryCase)
{
    std::wostringstream out;
    CModuleTestGrammar test(&out);
    EXPECT_EQ("Grammar", test.GetName());
    test.Run();
    // Adding a case to the module's own test changes this count.
    EXPECT_EQ(12, test.GetNumPassed());
    EXPECT_EQ(0, test.GetNumFailed());
    EXPECT_EQ(std::wstring::npos, out.str().find(L"failure")) << out.str();
}

} // namespace
