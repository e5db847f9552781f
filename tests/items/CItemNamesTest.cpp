/*
 * Checks the texts an item gives about itself: its name by grammatical case, count and article,
 * and its short and long descriptions. One group of tests runs on small hand-made tables held by
 * the test context, where name forms carry suffixes such as "-b" and "-md", so an expected text
 * shows which form was picked. The other group loads the shipped tables and strings into the same
 * context, once per language. In both groups the context must hold its tables, strings and
 * language before a name is asked for, and the suite's locale must be set for capital letters.
 */
#include "items/CItem.h"

#include "QVLib/CException.h"
#include "QVLib/StringSettings.h"
#include "world/GameStruct.h"

#include <gtest/gtest.h>

#include "common/ItemTestTables.h"

#include <iostream>
#include <locale>
#include <sstream>
#include <string>

namespace {

using ktest::CItemTestContext;

// The five zeros leave durability, weight, both damages and armour to the item table, so the
// numbers expected in the descriptions come from there, scaled by the material if one is given.
CItem Make(uint16_t type, uint32_t count, uint8_t flags = 0, uint8_t material = 0)
{
    return CItem(type, count, 0, 0, 0, 0, 0, flags, material);
}

// Names are capitalised with the string functions' locale, which the game sets to Polish.
class CItemNamesTest : public ::testing::Test {
protected:
    // Runs once before the first test of a suite, because the locale belongs to the shared string
    // settings and not to a single test.
    static void SetUpTestSuite()
    {
        // std::locale throws std::runtime_error when the system has no locale of that name. The
        // fallback is not Polish, but it still covers letters such as ł, which the plain C locale
        // would not capitalise.
        try {
            qv::StringSettings::Instance.SetLocale(std::locale("pl_PL"));
        } catch (const std::runtime_error&) {
            qv::StringSettings::Instance.SetLocale(std::locale("C.UTF-8"));
        }
    }
    // The settings object outlives the suite, so the locale chosen above would otherwise stay in
    // force for suites that run later in the same process.
    static void TearDownTestSuite() { qv::StringSettings::Instance.SetLocale(); }
};

class CItemNamesRulesTest : public CItemNamesTest {
protected:
    CItemTestContext context;
};

// Pins the choice of form. A single item follows the grammatical case, while a larger count or
// zero puts the number first and drops the article. From 5 upwards the "-md" plural is used, also
// for 22 and 112. The singular flag hides the count, so 7 swords become "a Sword".
TEST_F(CItemNamesRulesTest, NameFormsByCaseCountAndFlags)
{
    struct Row {
        CItem item;
        EGrammarCase grammarCase;
        bool capitalise, singular, article;
        const wchar_t* lang;
        const wchar_t* name;
    };
    // The last rows cover requests without an answer: a case that GetStatName does not serve, enum
    // values on both sides of the range, an item type past the table, and corpse 50002 when the
    // tables hold only the monsters of 50000 and 50001. They give an error text instead of reading
    // outside an array.
    const Row rows[] = {
        {Make(1, 1), CASE_M, false, false, false, L"en", L"sword"},
        {Make(1, 1), CASE_NA, true, false, false, L"en", L"Sword"},
        {Make(1, 1), CASE_B, false, false, false, L"en", L"sword-b"},
        {Make(1, 1), CASE_M, true, false, true, L"en", L"a Sword"},
        {Make(1, 7), CASE_M, true, true, true, L"en", L"a Sword"},
        {Make(1, 0), CASE_M, true, false, true, L"en", L"0 swords"},
        {Make(1, 3), CASE_B, true, false, false, L"en", L"3 swords"},
        {Make(1, 5), CASE_M, false, false, false, L"en", L"5 swords-md"},
        {Make(1, 22), CASE_M, false, false, false, L"en", L"22 swords-md"},
        {Make(1, 0), CASE_M, false, false, false, L"pl", L"0 swords"},
        {Make(1, 4), CASE_M, false, false, false, L"pl", L"4 swords"},
        {Make(1, 5), CASE_M, false, false, false, L"pl", L"5 swords-md"},
        {Make(1, 22), CASE_B, false, false, false, L"pl", L"22 swords-md"},
        {Make(1, 112), CASE_M, false, false, false, L"pl", L"112 swords-md"},
        {Make(1, 1, 0x0F, 2), CASE_M, false, false, false, L"en", L"sword"},
        {Make(50000, 1), CASE_B, true, false, true, L"en", L"a Corpse of wolf-d"},
        {Make(50000, 1), CASE_M, false, false, true, L"pl", L"corpse of wolf-d"},
        {Make(50000, 2), CASE_M, true, false, true, L"en", L"2 corpses of wolf-d"},
        {Make(50000, 5), CASE_M, false, false, false, L"pl", L"5 corpses-md of wolf-d"},
        {Make(50000, 22), CASE_M, false, false, false, L"pl", L"22 corpses-md of wolf-d"},
        {Make(50001, 1), CASE_M, false, false, false, L"en", L"corpse of Brisca-d"},
        {Make(1, 1), CASE_D, false, false, false, L"en", L"GetStatName error"},
        {Make(1, 3), CASE_MD, false, false, false, L"en", L"GetStatName error"},
        {Make(1, 1), CASE_MM, false, false, false, L"en", L"GetStatName error"},
        {Make(1, 1), static_cast<EGrammarCase>(-1), false, false, false, L"en", L"GetStatName error"},
        {Make(1, 1), static_cast<EGrammarCase>(6), false, false, false, L"en", L"GetStatName error"},
        {Make(999, 1), CASE_M, false, false, false, L"en", L"GetStatName error"},
        {Make(50002, 2), CASE_M, false, false, false, L"en", L"GetStatName error"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(r.name));
        context.SetLang(r.lang);
        EXPECT_EQ(r.name, r.item.GetStatName(r.grammarCase, r.capitalise, r.singular, r.article));
    }
    // A language without articles: no leading blank from an empty indefinite text.
    context.SetLang(L"pl");
    // With the article requested but its text empty, joining the parts blindly would give " sword"
    // with a blank in front.
    context.m_Info.items[1].indefinite.clear();
    EXPECT_EQ(L"sword", Make(1, 1).GetStatName(CASE_M, false, false, true));
}

// Covers which parts a description has. Damage, armour and durability appear just for items that
// have them, so the stone shows its weight alone. Durability is printed as current/full, hence
// 10/20 for the worn sword. Iron raises the sword's full durability from 20 to 30, its weight from
// 30 to 60 and its upper damage from 5 to 8.
TEST_F(CItemNamesRulesTest, ShortAndLongDescriptions)
{
    CItem sword = Make(1, 1);
    sword.m_Durability = 10;
    CItem poisoned = Make(1, 1, 0x20, 2);
    // For casts and moulds m_Extra holds the type of the item they are for. The variants below
    // combine a known type, a number that names no ordinary item, and a present or absent
    // material, since each combination fills the brackets differently.
    CItem cast = Make(CItem::Cast, 1, 0, 2);
    cast.m_Extra = 1;
    CItem castUnknown = Make(CItem::Cast, 1, 0, 2);
    castUnknown.m_Extra = 5000;
    CItem mould = Make(CItem::Mould, 1);
    mould.m_Extra = 7;
    CItem mouldUnknown = Make(CItem::Mould, 1, 0, 2);
    mouldUnknown.m_Extra = 50000;
    // Type 200 lies past the item table and there is no material, so a mould prints "[none]". A
    // cast without a material prints no brackets at all, even though its m_Extra names the sword.
    CItem mouldPlain = Make(CItem::Mould, 1);
    mouldPlain.m_Extra = 200;
    CItem castPlain = Make(CItem::Cast, 1);
    castPlain.m_Extra = 1;
    struct Row {
        const char* what;
        CItem item;
        const wchar_t* shortText;
        const wchar_t* longText;
    };
    // A null longText means that the long form is not checked for that row.
    const Row rows[] = {
        {"plain sword", sword, L"Sword (2-5), 10/20, Weight: 30",
         L"Sword\nDamage: 2-5\nDurability: 10/20\nWeight: 30"},
        {"stone", Make(0, 1), L"Stone, Weight: 1", L"Stone\nWeight: 1"},
        {"shield", Make(2, 2), L"2 shields, AC 3, 40/40, Weight: 50",
         L"2 shields\nAC: 3\nDurability: 40/40\nWeight: 50"},
        {"poisoned iron sword", poisoned, L"Sword [iron] poisoned (2-8), 30/30, Weight: 60",
         L"Sword\n [iron] poisoned\nDamage: 2-8\nDurability: 30/30\nWeight: 60"},
        {"cast of a sword", cast, L"Cast [sword, iron], 15/15, Weight: 10", nullptr},
        {"cast of an unknown type", castUnknown, L"Cast [iron], 15/15, Weight: 10", nullptr},
        {"cast without material", castPlain, L"Cast, 10/10, Weight: 5", nullptr},
        {"mould of an arrow", mould, L"Mould [arrow], 10/10, Weight: 5", nullptr},
        {"mould of a corpse type", mouldUnknown, L"Mould [iron], 15/15, Weight: 10", nullptr},
        {"mould without anything", mouldPlain, L"Mould [none], 10/10, Weight: 5", nullptr},
        {"corpse", Make(50000, 1, 0x20), L"Corpse of wolf-d poisoned, 40/40, Weight: 40",
         L"Corpse of wolf-d\n poisoned\nDurability: 40/40\nWeight: 40"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Starts with old content to prove that GetStatDesc replaces the string and does not
        // append to it. The long form below reuses the string for the same reason.
        std::wstring text = L"old";
        r.item.GetStatDesc(text, true);
        EXPECT_EQ(r.shortText, text);
        if (r.longText) {
            r.item.GetStatDesc(text, false);
            EXPECT_EQ(r.longText, text);
        }
    }
    // Texts that bring their own line breaks keep them.
    context.m_Texts = CStringResource();
    // The stone needs just the weight text, so this one entry is enough. The separating line break
    // is still added before it, which is why the result holds "\n" followed by the text's own
    // "\r\n".
    context.m_Texts.AddString(L"\r\nW%u", L"STR_OTHER_ITEM_WEIGHT");
    std::wstring text;
    Make(0, 1).GetStatDesc(text, false);
    EXPECT_EQ(L"Stone\n\r\nW1", text);
}

// A translated text that does not fit its arguments is never used as a format: the built-in
// English one stands in.
TEST_F(CItemNamesRulesTest, UnfitTextsGiveWayToTheBuiltInFormats)
{
    // Refused texts are reported on std::wcout, so its output is caught here to be searched at the
    // end.
    std::wostringstream out;
    std::wstreambuf* old = std::wcout.rdbuf(out.rdbuf());
    context.m_Texts = CStringResource();
    // Each text fails in its own way: a string or %n where a number is passed, or more
    // placeholders than arguments. "%-9s" has the right type but is refused as well, otherwise
    // "wolf-d" with its 6 characters would be padded with 3 blanks.
    context.m_Texts.AddString(L"Damage: %s-%u", L"STR_OTHER_ITEM_DMG");
    context.m_Texts.AddString(L"AC: %u %n", L"STR_OTHER_ITEM_AC");
    context.m_Texts.AddString(L"Durability: %u/%u/%u", L"STR_OTHER_ITEM_DUR");
    context.m_Texts.AddString(L"Weight: %ls", L"STR_OTHER_ITEM_WEIGHT");
    context.m_Texts.AddString(L"corpse %u of %s", L"STR_OTHER_CORPSEOF");
    context.m_Texts.AddString(L"corpses of %-9s", L"STR_OTHER_CORPSESOF");
    CItem sword = Make(1, 1);
    sword.m_Durability = 10;
    std::wstring text;
    sword.GetStatDesc(text, false);
    EXPECT_EQ(L"Sword\nDamage: 2-5\nDurability: 10/20\nWeight: 30", text);
    Make(2, 1).GetStatDesc(text, true);
    EXPECT_EQ(L"Shield, AC 3, 40/40, Weight: 50", text);
    Make(2, 1).GetStatDesc(text, false);
    // The built-in long text says "Armour" where the context's usual one says "AC:", so this line
    // shows which of the two was used.
    EXPECT_EQ(L"Shield\nArmour: 3\nDurability: 40/40\nWeight: 50", text);
    EXPECT_EQ(L"Corpse of wolf-d", Make(50000, 1).GetStatName(CASE_NA, true, false, false));
    EXPECT_EQ(L"2 corpses of wolf-d", Make(50000, 2).GetStatName(CASE_NA, false, false, false));
    // The buffer belongs to the local stream and dies with it, so std::wcout must get its own back
    // before the test ends. The checks above are EXPECT, which carry on after a failure and so
    // still reach this line.
    std::wcout.rdbuf(old);
    EXPECT_NE(std::wstring::npos, out.str().find(L"AC: %u %n")) << "a refused text is reported";
}

// The shipped tables and strings, loaded as start-up loads them, in each language.
class CItemNamesContentTest : public CItemNamesTest, public ::testing::WithParamInterface<const wchar_t*> {
protected:
    // Replaces the hand-made tables before loading, so no test row can mix with shipped ones. A
    // load error ends in FAIL, a fatal failure, after which the test body is not run.
    void SetUp() override
    {
        const qvstring data = qv::StrToUnicode(KESTRUNE_CONTENT_DIR "/Data/");
        const qvstring lang = GetParam();
        context.m_Info = TGameObjInfo();
        try {
            GetItemInfo(data, lang, context.m_Info.items, false);
            GetMonsterInfo(data, lang, context.m_Info.monsters, false);
            GetMatInfo(data, lang, context.m_Info.materials, false);
            strings.LoadFile(data + L"strings." + lang + L".txt", nullptr);
        } catch (qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
        // The context keeps only a pointer, so the loaded strings are a member of the fixture and
        // stay alive through the test body.
        context.m_pStrings = &strings;
        context.SetLang(lang.c_str());
    }
    std::wstring Name(uint16_t type, uint32_t count, EGrammarCase grammarCase = CASE_M, bool capitalise = false,
                      bool article = false)
    {
        return Make(type, count).GetStatName(grammarCase, capitalise, false, article);
    }
    CItemTestContext context;
    CStringResource strings;
};

// Uses real names, where the irregular forms live. In Polish the counts 0, 2 and 4 give "krótkie
// miecze" and from 5 on "krótkich mieczy", including 21, 22 and 134. Requesting an article changes
// nothing in Polish, while in English it gives "a" or "an" depending on the item.
TEST_P(CItemNamesContentTest, NamesInEveryCaseAndCount)
{
    struct Row {
        const wchar_t* lang;
        uint16_t type;
        uint32_t count;
        EGrammarCase grammarCase;
        bool capitalise, article;
        const wchar_t* name;
    };
    const Row rows[] = {
        {L"pl", 0, 1, CASE_M, false, false, L"łojowa świeca"},
        {L"pl", 0, 1, CASE_B, true, false, L"Łojową świecę"},
        {L"pl", 0, 1, CASE_NA, true, true, L"Łojowa świeca"},
        {L"pl", 1, 0, CASE_M, false, false, L"0 krótkie miecze"},
        {L"pl", 1, 2, CASE_B, false, false, L"2 krótkie miecze"},
        {L"pl", 1, 4, CASE_M, false, false, L"4 krótkie miecze"},
        {L"pl", 1, 5, CASE_M, false, false, L"5 krótkich mieczy"},
        {L"pl", 1, 12, CASE_M, false, false, L"12 krótkich mieczy"},
        {L"pl", 1, 21, CASE_M, false, false, L"21 krótkich mieczy"},
        {L"pl", 1, 22, CASE_M, false, false, L"22 krótkich mieczy"},
        {L"pl", 1, 113, CASE_M, false, false, L"113 krótkich mieczy"},
        {L"pl", 1, 134, CASE_B, false, false, L"134 krótkich mieczy"},
        {L"pl", 49, 25, CASE_M, false, false, L"25 jabłek"},
        {L"pl", 50000, 1, CASE_M, true, true, L"Zwłoki: ropuchy mrocznej"},
        {L"pl", 50000, 3, CASE_B, false, false, L"3 zwłoki: ropuchy mrocznej"},
        {L"pl", 50032, 1, CASE_M, false, false, L"zwłoki: Briski Fenwold"},
        {L"en", 0, 1, CASE_B, false, true, L"a tallow candle"},
        {L"en", 1, 1, CASE_M, true, false, L"Reed-hilt shortsword"},
        {L"en", 49, 1, CASE_M, false, true, L"an apple"},
        {L"en", 1, 0, CASE_M, false, false, L"0 reed-hilt shortswords"},
        {L"en", 1, 3, CASE_B, false, false, L"3 reed-hilt shortswords"},
        {L"en", 1, 22, CASE_M, false, false, L"22 reed-hilt shortswords"},
        {L"en", 50000, 1, CASE_M, false, true, L"a corpse of gloam toad"},
        {L"en", 50000, 7, CASE_M, false, false, L"7 corpses of gloam toad"},
        {L"en", 50032, 2, CASE_M, false, false, L"2 corpses of Brisca Fenwold"},
    };
    for (const Row& r : rows) {
        // One table serves both languages. Wrapping the parameter in std::wstring makes this a
        // comparison of text, not of pointers.
        if (r.lang != std::wstring(GetParam()))
            continue;
        SCOPED_TRACE(qv::UnicodeToStr(r.name));
        EXPECT_EQ(r.name, Name(r.type, r.count, r.grammarCase, r.capitalise, r.article));
    }
}

TEST_P(CItemNamesContentTest, DescriptionsOfASword)
{
    const bool pl = std::wstring(GetParam()) == L"pl";
    std::wstring text;
    CItem sword = Make(1, 1);
    sword.GetStatDesc(text, true);
    EXPECT_EQ(pl ? L"Krótki miecz (3-8), 40/40, Waga: 30" : L"Reed-hilt shortsword (3-8), 40/40, Weight: 30", text);
    sword.GetStatDesc(text, false);
    EXPECT_EQ(pl ? L"Krótki miecz\nObrażenia: 3-8\nWytrzymałość: 40/40\nWaga: 30"
                 : L"Reed-hilt shortsword\nDamage: 3-8\nDurability: 40/40\nWeight: 30",
              text);
    // Only the start of the text is checked, as find must return 0. It stops after "(3-" because
    // the material leaves the lower damage alone but may change the upper one and the numbers
    // after it.
    CItem bronze = Make(1, 3, 0x20, 5);
    bronze.GetStatDesc(text, true);
    EXPECT_EQ(0u, text.find(pl ? L"3 krótkie miecze [brąz] zatruty (3-" : L"3 reed-hilt shortswords [bronze] poisoned (3-"))
        << qv::UnicodeToStr(text);
}

// Every used row of the shipped tables gives real names and fully formatted descriptions.
TEST_P(CItemNamesContentTest, EveryItemTypeAndCorpse)
{
    const size_t items = context.m_Info.items.size(), monsters = context.m_Info.monsters.size();
    // Without these lower bounds, tables that loaded almost empty would let the loop pass with
    // hardly anything checked.
    ASSERT_GT(items, 200u);
    ASSERT_GT(monsters, 30u);
    for (size_t t = 0; t < items + monsters; ++t) {
        // One loop covers both tables. Indexes past the items become corpse types, so with 300
        // items index 302 stands for CorpseBase + 2, the third monster.
        const uint16_t type = static_cast<uint16_t>(t < items ? t : CItem::CorpseBase + (t - items));
        if (t < items && context.m_Info.items[t].name == L"???")
            continue;
        SCOPED_TRACE(type);
        for (EGrammarCase grammarCase : {CASE_NA, CASE_M, CASE_B}) {
            for (uint32_t count : {1u, 0u, 2u, 5u, 22u, 112u}) {
                const std::wstring name = Name(type, count, grammarCase, true, true);
                EXPECT_FALSE(name.empty());
                EXPECT_EQ(std::wstring::npos, name.find(L"New Item"));
                EXPECT_EQ(std::wstring::npos, name.find(L"GetStatName error"));
                // Two blanks in a row, or one at either end, would reveal an empty article or name
                // part that was joined without a check.
                EXPECT_EQ(std::wstring::npos, name.find(L"  "));
                EXPECT_NE(L' ', name.back());
                EXPECT_NE(L' ', name.front());
                // Only here does the name itself come first. Other counts begin with a digit, and
                // English may begin with a lower-case article.
                if (count == 1 && std::wstring(GetParam()) == L"pl") {
                    EXPECT_FALSE(std::islower(name[0], qv::StringSettings::Instance.GetLocale()))
                        << qv::UnicodeToStr(name);
                }
            }
        }
        for (bool shortForm : {true, false}) {
            std::wstring text;
            // Count, poison flag, material and m_Extra are all set so that as many optional parts
            // as possible are printed. m_Extra = 1 gives casts and moulds a real type to name.
            CItem item = Make(type, 2, 0x20, 5);
            item.m_Extra = 1;
            item.GetStatDesc(text, shortForm);
            // A percent sign left over means a format that was not filled in, and "STR_" means an
            // identifier printed in place of its text.
            EXPECT_EQ(std::wstring::npos, text.find(L'%')) << qv::UnicodeToStr(text);
            EXPECT_EQ(std::wstring::npos, text.find(L"STR_")) << qv::UnicodeToStr(text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, CItemNamesContentTest, ::testing::Values(L"pl", L"en"));

} // namespace
