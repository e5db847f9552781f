/*
 * Exercises the loaders that fill game tables from ini files, and the small records and errors
 * around them. Broken fixtures are checked for the exact error text, then tables written on the
 * spot show defaults, section numbering, number formats and language rules. The overlay tests load
 * twice into the same vector: a call with false fills it, and a later one with true lays the texts
 * of another language over it, so that order matters. The last tests cover record copies, the
 * shared serialization stream, sorting and the text of entity errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "QVLib/CException.h"
#include "QVLib/Files.h"
#include "common/ScratchDir.h"
#include "world/CEntityError.h"
#include "world/GameStruct.h"

namespace {

const qvstring Fixtures = qv::StrToUnicode(KESTRUNE_TEST_DATA "/tables/");

// Runs the loader of one table family on dir + family + lang + ".ini" into a fresh table.
bool LoadFresh(const std::string& family, const qvstring& dir, const qvstring& lang)
{
    // The record type differs per family, so each branch needs its own vector; it is thrown away
    // on return because the caller looks only at the exception.
    if (family == "monsters") {
        std::vector<TMonsterInfo> t;
        return GetMonsterInfo(dir, lang, t, false);
    }
    if (family == "items") {
        std::vector<TItemInfo> t;
        return GetItemInfo(dir, lang, t, false);
    }
    if (family == "terrain") {
        std::vector<TTerrainInfo> t;
        return GetTerrainInfo(dir, lang, t, false);
    }
    if (family == "objects") {
        std::vector<TObjectInfo> t;
        return GetObjectInfo(dir, lang, t, false);
    }
    if (family == "mat") {
        std::vector<TMatInfo> t;
        return GetMatInfo(dir, lang, t, false);
    }
    if (family == "enc") {
        std::vector<TEncounterInfo> t;
        return GetEncounterInfo(dir, lang, t, false);
    }
    // There is no test for the name here: a family not matched above is loaded as spells, a
    // mistyped one included.
    std::vector<TSpellInfo> t;
    return GetSpellInfo(dir, lang, t, false);
}

// Each fixture is named after its fault; the fault name stands where the language code goes.
// Every message names the fixture, and the line where the reader knows it.
TEST(GameStructTest, MalformedTablesRaiseTheReadersErrors)
{
    struct Row {
        const char* family;
        const wchar_t* fault;
        unsigned line; // 0: the message names no line
        const wchar_t* message;
    };
    const Row rows[] = {
        {"monsters", L"no-header", 0, L"Section not found: header"},
        {"monsters", L"too-few-sections", 0, L"Section not found: mon12"},
        {"monsters", L"unquoted-name", 5, L"Quotation mark expected"},
        {"monsters", L"hp-too-high", 6, L"Invalid type: hp (too high numeric value for unsigned short variable"},
        {"monsters", L"empty", 0, L"Buffer not ready"},
        {"items", L"dmg-too-high", 6, L"Invalid type: dmg1 (too high numeric value for unsigned char variable"},
        {"items", L"value-with-bar", 6, L"Invalid type: value"},
        {"items", L"orphan-value", 1, L"Orphan value"},
        {"spells", L"flags-with-bar", 6, L"Invalid type: flags"},
        {"spells", L"needaim-word", 6, L"Invalid type: needaim"},
        {"spells", L"underscore-header", 4, L"Invalid section header"},
        {"terrain", L"broken-family", 0, L"Terrain verification failed for Sand"},
        {"terrain", L"unfinished-family", 0, L"Terrain verification failed for Sand"},
        {"objects", L"blank-line", 6, L"Invalid expression found in section: Terrain0"},
        {"objects", L"colour-too-high", 6,
         L"Invalid type: automapcolor (too high numeric value for unsigned int variable"},
        {"enc", L"attitude-too-low", 5, L"Invalid type: MonAttitude (too low numeric value for signed int variable"},
        {"mat", L"negative-factor", 5, L"Invalid type: valuemod"},
        {"mat", L"crlf-nugget-with-bar", 7, L"Invalid type: nugget"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(r.fault));
        qvstring expected = Fixtures + qv::StrToUnicode(r.family) + L"." + r.fault + L".ini";
        expected += r.line ? L", line " + std::to_wstring(r.line) + L": " : L": ";
        expected += r.message;
        // EXPECT_THROW would not hand over the exception, and its text is what counts here.
        // ADD_FAILURE reports a loader that returns normally.
        try {
            LoadFresh(r.family, Fixtures, r.fault);
            ADD_FAILURE() << "no exception";
        } catch (const qv::CException& e) {
            EXPECT_EQ(e.GetShortMessage(), expected);
            EXPECT_NE(e.GetMesage().find(L"\r\nSource file: "), qvstring::npos);
        }
    }
}

TEST(GameStructTest, MissingFileIsAFileError)
{
    std::vector<TSpellInfo> t;
    EXPECT_THROW(GetSpellInfo(Fixtures, L"xx", t, false), qv::CFileException);
    std::vector<THeroInfo> h;
    EXPECT_THROW(GetHeroInfo(Fixtures, h), qv::CFileException);
}

TEST(GameStructTest, OverlayOfAnotherLengthNamesBothCounts)
{
    std::vector<TMonsterInfo> t;
    ASSERT_TRUE(GetMonsterInfo(Fixtures, L"two", t, false));
    try {
        GetMonsterInfo(Fixtures, L"one", t, true);
        ADD_FAILURE() << "no exception";
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(),
                  L"File " + Fixtures + L"monsters.one.ini was expected to have 2 entries, but actually has 1.");
        EXPECT_EQ(e.GetFile(), L"GameStruct");
        EXPECT_EQ(e.GetFunction(), L"GetMonsterInfo");
    }
    // The row count has to be checked before the table is resized: after the failed overlay the
    // second monster must still be there.
    EXPECT_EQ(t[1].name, L"rat");
}

// Tables written into a scratch directory for the behaviour of the loaders.
class GameStructFiles : public ::testing::Test {
protected:
    // ASSERT_TRUE inside a helper returns from the helper only, so after a failed write the test
    // is marked as failed but goes on to the loader.
    void Write(const std::string& name, const std::string& utf8) { ASSERT_TRUE(ktest::WriteBytes(name, utf8)); }

    ktest::ScratchDir m_Dir;
    // The loaders put the file name straight behind this, so the closing slash is needed. It also
    // shows up in error texts, as in "./terrain.en.ini: ...".
    const qvstring m_Data = L"./";
};

TEST_F(GameStructFiles, EmptyHeaderLeavesTheTableAndAnswersFalse)
{
    Write("monsters.pl.ini", "[header]\nmonsters = 0\n");
    Write("hero.ini", "[header]\nheroes = 0\n");
    // Two rows are put in first to show that a count of 0 neither clears nor resizes the table;
    // the false result tells the caller that nothing was loaded.
    std::vector<TMonsterInfo> m(2);
    m[0].name = L"kept";
    EXPECT_FALSE(GetMonsterInfo(m_Data, L"pl", m, false));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].name, L"kept");
    std::vector<THeroInfo> h;
    EXPECT_FALSE(GetHeroInfo(m_Data, h));
    EXPECT_TRUE(h.empty());
}

TEST_F(GameStructFiles, MissingKeysGiveTheDefaults)
{
    Write("monsters.pl.ini", "[header]\nmonsters = 1\n[mon1]\nname = \"toad\"\n");
    Write("items.pl.ini", "[header]\nitems = 1\n[item1]\n");
    Write("spells.pl.ini", "[header]\nspells = 1\n[Spell1]\n");
    Write("mat.pl.ini", "[header]\nmaterials = 1\n[Mat0]\n");
    // Only the first group names a monster, and that decides the defaults of its counts: low and
    // high become 1 there, while groups without a type stay at 0.
    Write("enc.pl.ini", "[header]\nencounters = 1\n[Enc0]\nMonType1 = 7\n");

    std::vector<TMonsterInfo> m;
    ASSERT_TRUE(GetMonsterInfo(m_Data, L"pl", m, false));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].name, L"toad");
    for (const qvstring* t : {&m[0].named, &m[0].nameb, &m[0].namem, &m[0].namemd, &m[0].description})
        EXPECT_EQ(*t, L"New Monster");
    EXPECT_EQ(m[0].brain, L"monbase.k");
    EXPECT_EQ(m[0].occurrence, 5);
    EXPECT_EQ(m[0].hp + m[0].dmg1 + m[0].dmg2 + m[0].weight + m[0].picindex + m[0].family + m[0].flags, 0);

    std::vector<TItemInfo> it;
    ASSERT_TRUE(GetItemInfo(m_Data, L"pl", it, false));
    EXPECT_EQ(it[0].name, L"New Item");
    EXPECT_EQ(it[0].category, 18);
    EXPECT_EQ(it[0].occurrence, 3);
    EXPECT_EQ(it[0].value, 1u);

    std::vector<TSpellInfo> sp;
    ASSERT_TRUE(GetSpellInfo(m_Data, L"pl", sp, false));
    EXPECT_EQ(sp[0].name, L"New Spell");
    EXPECT_EQ(sp[0].piccount, 1);
    EXPECT_EQ(sp[0].energyamount, 1);
    EXPECT_EQ(sp[0].focuscostbase, 5);
    EXPECT_EQ(sp[0].neutrality, 1);
    EXPECT_TRUE(sp[0].needaim);

    std::vector<TMatInfo> mat;
    ASSERT_TRUE(GetMatInfo(m_Data, L"pl", mat, false));
    EXPECT_EQ(mat[0].name, L"New Material");
    for (float f : {mat[0].valuemod, mat[0].diffmod, mat[0].weighmod, mat[0].parammod, mat[0].rarmod, mat[0].vampmod})
        EXPECT_FLOAT_EQ(f, 1.0f);

    std::vector<TEncounterInfo> e;
    ASSERT_TRUE(GetEncounterInfo(m_Data, L"pl", e, false));
    EXPECT_EQ(e[0].EncounterText, L"EncounterText");
    EXPECT_EQ(e[0].InternalText, L"New Encounter");
    EXPECT_EQ(e[0].MonAttitude, 2);
    EXPECT_EQ(e[0].Groups[0].MonType, 7);
    EXPECT_EQ(e[0].Groups[0].MonNumLow, 1);
    EXPECT_EQ(e[0].Groups[0].NumberHigh, 1);
    EXPECT_EQ(e[0].Groups[1].MonNumLow, 0);
    EXPECT_EQ(e[0].Groups[2].NumberHigh, 0);
}

TEST_F(GameStructFiles, SectionsAreNumberedPerTableAndSurplusIsIgnored)
{
    // The header's count rules: [mon4] is left unread, and the five rows prepared below shrink to
    // three. Monster sections start at 1, so mon1 fills index 0 and mon3 index 2.
    Write("monsters.pl.ini", "[header]\nmonsters = 3\n[mon1]\nhp = 1\n[mon2]\nhp = 2\n[mon3]\nhp = 3\n[mon4]\nhp = 4\n");
    // Terrain sections start at 0. The shared name "g" satisfies the family check, which wants
    // names in runs of three.
    Write("terrain.pl.ini",
          "[header]\nterrains = 3\n[Terrain0]\nname = \"g\"\npicindex = 10\n[Terrain1]\nname = \"g\"\npicindex = 11\n"
          "[Terrain2]\nname = \"g\"\npicindex = 12\n");
    // Object sections are called Terrain too, so [Object0] is passed over although it comes first.
    Write("objects.pl.ini", "[header]\nobjects = 1\n[Object0]\nname = \"wrong\"\n[Terrain0]\nname = \"right\"\n");
    Write("hero.ini", "[header]\nheroes = 2\n[Hero1]\npic = 3\n[Hero2]\npic = 5\ngender = 1\npicdead = 7\n");

    std::vector<TMonsterInfo> m(5);
    ASSERT_TRUE(GetMonsterInfo(m_Data, L"pl", m, false));
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].hp, 1);
    EXPECT_EQ(m[2].hp, 3);
    std::vector<TTerrainInfo> t;
    ASSERT_TRUE(GetTerrainInfo(m_Data, L"pl", t, false));
    EXPECT_EQ(t[0].picindex, 10);
    EXPECT_EQ(t[2].picindex, 12);
    std::vector<TObjectInfo> o;
    ASSERT_TRUE(GetObjectInfo(m_Data, L"pl", o, false));
    EXPECT_EQ(o[0].name, L"right");
    std::vector<THeroInfo> h;
    ASSERT_TRUE(GetHeroInfo(m_Data, h));
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].pic, 3);
    EXPECT_EQ(h[1].gender, 1);
    EXPECT_EQ(h[1].picdead, 7);
}

TEST_F(GameStructFiles, FlagsSumDistinctPiecesAndColoursGetTheirAlpha)
{
    // Pieces joined by a bar are added once each: 2|8 gives 10, but 8|8 stays 8 instead of
    // becoming 16.
    Write("monsters.pl.ini", "[header]\nmonsters = 2\n[mon1]\nflags = 2|8\n[mon2]\nflags = 8|8\n");
    Write("objects.pl.ini",
          "[header]\nobjects = 3\n[Terrain0]\nautomapcolor = #dead\n[Terrain1]\nautomapcolor = #ff8000\n"
          "[Terrain2]\nflags = 1|64\nautomapcolor = 255\n");
    Write("terrain.pl.ini",
          "[header]\nterrains = 3\n[Terrain0]\nautomapcolor = #dead\n[Terrain1]\n[Terrain2]\nautomapcolor = #123456\n");
    std::vector<TMonsterInfo> m;
    ASSERT_TRUE(GetMonsterInfo(m_Data, L"pl", m, false));
    EXPECT_EQ(m[0].flags, 10);
    EXPECT_EQ(m[1].flags, 8);
    std::vector<TObjectInfo> o;
    ASSERT_TRUE(GetObjectInfo(m_Data, L"pl", o, false));
    // The four-digit colour stays without alpha in the object table, while the six-digit and
    // decimal ones get 0xC0 in the top byte: 255 becomes 0xC00000FF.
    EXPECT_EQ(o[0].automapcolor, 0x0000DEADu);
    EXPECT_EQ(o[1].automapcolor, 0xC0FF8000u);
    EXPECT_EQ(o[2].automapcolor, 0xC00000FFu);
    EXPECT_EQ(o[2].flags, 0x41);
    std::vector<TTerrainInfo> t;
    ASSERT_TRUE(GetTerrainInfo(m_Data, L"pl", t, false));
    // Terrain treats the same #dead differently and adds 0xC0 to it. An absent key gets the alpha
    // as well, so 0 becomes 0xC0000000.
    EXPECT_EQ(t[0].automapcolor, 0xC000DEADu);
    EXPECT_EQ(t[1].automapcolor, 0xC0000000u);
    EXPECT_EQ(t[2].automapcolor, 0xC0123456u);
}

TEST_F(GameStructFiles, ItemNameFormsDependOnTheLanguage)
{
    const std::string section = "[header]\nitems = 2\n[item1]\nname = \"a\"\nnameb = \"b\"\nnamem = \"m\"\n"
                                "namemd = \"md\"\nindefinite = \"an\"\nvalue = 0\n[item2]\nname = \"x\"\n";
    for (const char* lang : {"pl", "PL", "en", "de"})
        Write(std::string("items.") + lang + ".ini", section);
    struct Row {
        const wchar_t* lang;
        const wchar_t *nameb, *namemd, *indefinite, *secondIndefinite;
    };
    // Outside pl, nameb and namemd are not taken from the file but copied from name and namem, so
    // "b" gives way to "a" and "md" to "m". The case of the code does not matter. The indefinite
    // form is kept for en only, with "a" where the key is absent.
    const Row rows[] = {
        {L"pl", L"b", L"md", L"", L""},
        {L"PL", L"b", L"md", L"", L""},
        {L"en", L"a", L"m", L"an", L"a"},
        {L"de", L"a", L"m", L"", L""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(r.lang));
        std::vector<TItemInfo> it;
        ASSERT_TRUE(GetItemInfo(m_Data, r.lang, it, false));
        EXPECT_EQ(it[0].name, L"a");
        EXPECT_EQ(it[0].namem, L"m");
        EXPECT_EQ(it[0].nameb, r.nameb);
        EXPECT_EQ(it[0].namemd, r.namemd);
        EXPECT_EQ(it[0].indefinite, r.indefinite);
        EXPECT_EQ(it[1].indefinite, r.secondIndefinite);
        EXPECT_EQ(it[0].value, 1u);
    }
}

TEST_F(GameStructFiles, OverlayReplacesOnlyTheLanguageTexts)
{
    // The overlay file gives brain and hp values of its own, so a loader that took them over would
    // be caught by the checks below.
    Write("monsters.pl.ini", "[header]\nmonsters = 1\n[mon1]\nname = \"ropucha\"\nnamed = \"ropuchy\"\n"
                             "description = \"opis\"\nbrain = \"toad.k\"\nhp = 9\n");
    Write("monsters.en.ini", "[header]\nmonsters = 1\n[mon1]\nname = \"toad\"\nnamed = \"toads\"\n"
                             "description = \"text\"\nbrain = \"other.k\"\nhp = 1\n");
    Write("items.pl.ini", "[header]\nitems = 1\n[item1]\nname = \"kij\"\nnameb = \"kija\"\ndmg2 = 6\n");
    Write("items.en.ini", "[header]\nitems = 1\n[item1]\nname = \"staff\"\nnamem = \"staves\"\nindefinite = \"a\"\n"
                          "dmg2 = 1\n");
    Write("enc.pl.ini", "[header]\nencounters = 1\n[Enc0]\nEncounterText = \"Psy!\"\nInternalText = \"psy\"\n"
                        "MonType1 = 4\n");
    Write("enc.en.ini", "[header]\nencounters = 1\n[Enc0]\nEncounterText = \"Hounds!\"\nInternalText = \"x\"\n");
    Write("terrain.pl.ini", "[header]\nterrains = 3\n[Terrain0]\nname = \"laka\"\npicindex = 4\n[Terrain1]\n"
                            "name = \"Laka\"\n[Terrain2]\nname = \"LAKA\"\n");
    Write("terrain.en.ini", "[header]\nterrains = 3\n[Terrain0]\nname = \"meadow\"\n[Terrain1]\nname = \"meadow\"\n"
                            "[Terrain2]\nname = \"heath\"\n");

    std::vector<TMonsterInfo> m;
    ASSERT_TRUE(GetMonsterInfo(m_Data, L"pl", m, false));
    // This spell is in neither file. It shows that the overlay changes the existing row instead of
    // starting from a fresh one.
    m[0].AddSpell(3, 2);
    ASSERT_TRUE(GetMonsterInfo(m_Data, L"en", m, true));
    EXPECT_EQ(m[0].name, L"toad");
    EXPECT_EQ(m[0].named, L"toads");
    EXPECT_EQ(m[0].nameb, L"New Monster");
    // description is text, yet it stays "opis": it is kept like brain and hp, and only the name
    // forms are replaced.
    EXPECT_EQ(m[0].description, L"opis");
    EXPECT_EQ(m[0].brain, L"toad.k");
    EXPECT_EQ(m[0].hp, 9);
    ASSERT_EQ(m[0].spells.size(), 1u);

    std::vector<TItemInfo> it;
    ASSERT_TRUE(GetItemInfo(m_Data, L"pl", it, false));
    ASSERT_TRUE(GetItemInfo(m_Data, L"en", it, true));
    EXPECT_EQ(it[0].name, L"staff");
    // The copy rule for en holds in the overlay as well: nameb becomes "staff" from name,
    // replacing "kija", and namemd becomes "staves" from namem.
    EXPECT_EQ(it[0].nameb, L"staff");
    EXPECT_EQ(it[0].namemd, L"staves");
    EXPECT_EQ(it[0].indefinite, L"a");
    EXPECT_EQ(it[0].dmg2, 6);

    std::vector<TEncounterInfo> e;
    ASSERT_TRUE(GetEncounterInfo(m_Data, L"pl", e, false));
    ASSERT_TRUE(GetEncounterInfo(m_Data, L"en", e, true));
    EXPECT_EQ(e[0].EncounterText, L"Hounds!");
    EXPECT_EQ(e[0].InternalText, L"psy");
    EXPECT_EQ(e[0].Groups[0].MonType, 4);

    // The family check runs again on the overlaid names.
    std::vector<TTerrainInfo> t;
    ASSERT_TRUE(GetTerrainInfo(m_Data, L"pl", t, false));
    EXPECT_EQ(t[0].picindex, 4);
    // The overlaid names are meadow, meadow, heath. The pl file passed because its three names are
    // equal apart from case; here the third breaks the run and is the one named in the message.
    try {
        GetTerrainInfo(m_Data, L"en", t, true);
        ADD_FAILURE() << "no exception";
    } catch (const qv::CException& ex) {
        EXPECT_EQ(ex.GetShortMessage(), L"./terrain.en.ini: Terrain verification failed for heath");
    }
}

// Spells, materials and objects take only their names from the overlay.
TEST_F(GameStructFiles, OverlayOfTheSmallerTablesKeepsTheNumbers)
{
    Write("spells.pl.ini", "[header]\nspells = 1\n[Spell1]\nname = \"Ogien\"\npicstart = 4\nneedaim = 0\nflags = 1\n");
    Write("spells.en.ini", "[header]\nspells = 1\n[Spell1]\nname = \"Fire\"\npicstart = 9\nneedaim = 1\nflags = 0\n");
    Write("mat.pl.ini", "[header]\nmaterials = 1\n[Mat0]\nname = \"cyna\"\ndiffmod = 0.5\nnugget = 150\n");
    Write("mat.en.ini", "[header]\nmaterials = 1\n[Mat0]\nname = \"tin\"\ndiffmod = 2.0\nnugget = 1\n");
    Write("objects.pl.ini", "[header]\nobjects = 1\n[Terrain0]\nname = \"drzwi\"\nnameb = \"drzwiami\"\n"
                            "flags = 64\ngroup = 19\nautomapcolor = #dead\n");
    Write("objects.en.ini", "[header]\nobjects = 1\n[Terrain0]\nname = \"door\"\nnameb = \"the door\"\n"
                            "flags = 1\ngroup = 2\nautomapcolor = #ffffff\n");

    std::vector<TSpellInfo> sp;
    ASSERT_TRUE(GetSpellInfo(m_Data, L"pl", sp, false));
    ASSERT_TRUE(GetSpellInfo(m_Data, L"en", sp, true));
    EXPECT_EQ(sp[0].name, L"Fire");
    EXPECT_EQ(sp[0].picstart, 4);
    EXPECT_FALSE(sp[0].needaim);
    EXPECT_EQ(sp[0].flags, 1);

    std::vector<TMatInfo> mat;
    ASSERT_TRUE(GetMatInfo(m_Data, L"pl", mat, false));
    ASSERT_TRUE(GetMatInfo(m_Data, L"en", mat, true));
    EXPECT_EQ(mat[0].name, L"tin");
    EXPECT_FLOAT_EQ(mat[0].diffmod, 0.5f);
    EXPECT_EQ(mat[0].nugget, 150);

    std::vector<TObjectInfo> o;
    ASSERT_TRUE(GetObjectInfo(m_Data, L"pl", o, false));
    ASSERT_TRUE(GetObjectInfo(m_Data, L"en", o, true));
    EXPECT_EQ(o[0].name, L"door");
    EXPECT_EQ(o[0].nameb, L"the door");
    EXPECT_EQ(o[0].flags, 64);
    EXPECT_EQ(o[0].group, 19);
    // Had the overlay's colour been taken, #ffffff would have given 0xC0FFFFFF.
    EXPECT_EQ(o[0].automapcolor, 0x0000DEADu);
}

TEST_F(GameStructFiles, TerrainFamiliesAndTheirFirstIds)
{
    struct Row {
        std::vector<const char*> names;
        const wchar_t* failure; // null when the check passes
        std::vector<uint16_t> firsts;
    };
    const Row rows[] = {
        {{"Grass", "Grass", "Grass", "???", "Sand", "sand", "SAND"}, nullptr, {0, 4}},
        {{"Grass", "Grass", "Sand"}, L"./terrain.pl.ini: Terrain verification failed for Sand", {}},
        {{"Grass", "Grass", "???", "Sand", "Sand", "Sand"}, nullptr, {3}},
        {{"Grass", "Grass", "Grass", "Sand", "Sand"}, L"./terrain.pl.ini: Terrain verification failed for Sand", {}},
        {{"???", "???"}, nullptr, {}},
    };
    for (const Row& r : rows) {
        std::string text = "[header]\nterrains = " + std::to_string(r.names.size()) + "\n";
        for (size_t i = 0; i < r.names.size(); ++i)
            text += "[Terrain" + std::to_string(i) + "]\nname = \"" + r.names[i] + "\"\n";
        SCOPED_TRACE(text);
        Write("terrain.pl.ini", text);
        std::vector<TTerrainInfo> t;
        if (r.failure) {
            try {
                GetTerrainInfo(m_Data, L"pl", t, false);
                ADD_FAILURE() << "no exception";
            } catch (const qv::CException& e) {
                EXPECT_EQ(e.GetShortMessage(), r.failure);
            }
            continue;
        }
        ASSERT_TRUE(GetTerrainInfo(m_Data, L"pl", t, false));
        // The 99 must be gone afterwards: GetTerrainList replaces what the list held before.
        std::vector<uint16_t> firsts = {99};
        GetTerrainList(firsts, t);
        EXPECT_EQ(firsts, r.firsts);
    }
}

TEST(GameStructRecords, MonsterSpellsAndCopies)
{
    TMonsterInfo m;
    // 0xFFFE is refused without an error and adds no entry, whereas the same spell given twice,
    // below, is kept twice.
    m.AddSpell(0xFFFE, 1);
    EXPECT_TRUE(m.spells.empty());
    m.AddSpell(4, 2);
    m.AddSpell(4, 2);
    ASSERT_EQ(m.spells.size(), 2u);
    m.inventory.push_back({9, 40});
    // The copy has lists of its own: adding to them or clearing them must not reach m. The new
    // spell goes behind the copied ones, so index 0 is still spell 4.
    TMonsterInfo copy = m;
    copy.AddSpell(1, 1);
    copy.inventory.clear();
    EXPECT_EQ(m.spells.size(), 2u);
    EXPECT_EQ(m.inventory.size(), 1u);
    EXPECT_EQ(copy.spells[0].m_Spell, 4);
}

TEST(GameStructRecords, NpcSpellIsOneFourByteBlock)
{
    // The stream is static state shared by all records, so Start has to come before a record is
    // written or read and End after it, once for each direction.
    qv::ISerializable::Start();
    TNPCSpell(0x0102, 0x0304).Serialize();
    ASSERT_EQ(qv::ISerializable::GetStreamSize(), 4u);
    const unsigned char* b = qv::ISerializable::GetStream();
    // Both numbers take two bytes, low byte first: 0x0102 is stored as 02 01.
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{0x02, 0x01, 0x04, 0x03}));
    // b points into the stream's own buffer, so the bytes are copied out before End and handed to
    // the next stream by SetStream.
    unsigned char* copy = new unsigned char[4];
    std::copy(b, b + 4, copy);
    qv::ISerializable::End();
    qv::ISerializable::Start();
    qv::ISerializable::SetStream(copy, 4);
    TNPCSpell back;
    back.Deserialize();
    EXPECT_EQ(back.m_Spell, 0x0102);
    EXPECT_EQ(back.m_Level, 0x0304);
    // back has used up the four bytes. The record starts with values other than 0, so a read past
    // the end that stored zeros would show.
    TNPCSpell truncated(7, 8);
    truncated.Deserialize(); // nothing left: unchanged
    EXPECT_EQ(truncated.m_Spell, 7);
    qv::ISerializable::End();
}

TEST(GameStructRecords, StrengthOrderAndItemValue)
{
    std::vector<TMonStrengthInfo> list = {{0, 3.5f}, {1, 0.5f}, {2, 9.0f}, {3, 1.0f}};
    // Ascending strengths 0.5, 1.0, 3.5, 9.0 put the types in the order 1, 3, 0, 2.
    std::sort(list.begin(), list.end(), cmp_monstrengthinfo);
    EXPECT_EQ(list[0].type, 1);
    EXPECT_EQ(list[3].type, 2);
    // std::sort needs a strict order: for equal strengths the comparison has to answer false, or
    // the sort has undefined behaviour.
    EXPECT_FALSE(cmp_monstrengthinfo({0, 1.0f}, {1, 1.0f}));
    EXPECT_EQ(CalculateItemValue(0), 1u);
    EXPECT_EQ(CalculateItemValue(65535), 1u);
}

TEST(CEntityErrorTest, TextNamesTheKind)
{
    const std::pair<int, const wchar_t*> rows[] = {{0, L"Item"}, {1, L"Monster"}, {2, L"NPC"}, {3, L"Spell"},
                                                   {4, L"Terrain"}, {5, L"Object"}, {7, L"Unknown"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.first);
        CEntityError e(static_cast<EEntityID>(r.first), L"fen toad", 42, L"Game", L"FindEntity");
        const qvstring text = e.GetMesage();
        // rfind with start 0 can match only at the beginning, so this tests the prefix, its
        // leading space included.
        EXPECT_EQ(text.rfind(qvstring(L" entity not found: ") + r.second, 0), 0u) << qv::UnicodeToStr(text);
        EXPECT_NE(text.find(L"fen toad"), qvstring::npos);
        EXPECT_EQ(e.GetLine(), 42);
        EXPECT_EQ(e.GetFunction(), L"FindEntity");
    }
    // A handler for qv::CException must catch entity errors too.
    EXPECT_THROW(throw CEntityError(EID_MONSTER, L"x", 1, L"f", L"g"), qv::CException);
}

} // namespace
