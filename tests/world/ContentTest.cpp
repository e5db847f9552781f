// Loads the shipped content/Data through the real loaders, as start-up does,
// so that the data set and the code that reads it cannot drift apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "QVLib/CException.h"
#include "QVLib/CVariant.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "world/GameProperties.h"
#include "world/GameStruct.h"
#include "world/GameTables.h"

namespace {

// Ends with a slash because file names are appended to it directly.
const qvstring Data = qv::StrToUnicode(KESTRUNE_CONTENT_DIR "/Data/");

// The tables exactly as start-up loads them.
void LoadLikeStartUp(TGameTables& t, const qvstring& langScript, const qvstring& lang)
{
    // The script language comes first and supplies the numbers, the player's language is laid over
    // it. Passing the same language twice loads that language alone.
    LoadGameTables(t, Data, langScript, lang);
}

// Exact counts, because the tests below address records by their index: objects[221], for example,
// is the last of 222. A record added to the shipped files has to be added here too.
void ExpectShippedCounts(const TGameObjInfo& t)
{
    EXPECT_EQ(t.monsters.size(), 37u);
    EXPECT_EQ(t.items.size(), 206u);
    EXPECT_EQ(t.terrains.size(), 27u);
    EXPECT_EQ(t.objects.size(), 222u);
    EXPECT_EQ(t.spells.size(), 17u);
    EXPECT_EQ(t.materials.size(), 10u);
    EXPECT_EQ(t.encounters.size(), 2u);
}

// The shipped game.ini and the defaults a missing one leaves (the file "-writecfg" writes) load the
// same game: the scripts' language is Polish, the player reads English through the overlay.
TEST(ContentTest, LoadsAsConfigured)
{
    // The second file deliberately does not exist. Load must then leave usable defaults and not
    // throw.
    const struct {
        const char* name;
        qvstring file;
    } rows[] = {{"the shipped game.ini", Data + L"game.ini"}, {"no game.ini", Data + L"no-such-game.ini"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CKestruneConfig config(L"config");
        config.SetFileName(row.file);
        TGameTables t;
        try {
            config.Load();
            // The stored text must start with a number, since stoi throws on anything else, and a
            // limit of 0 is refused as well.
            EXPECT_GE(std::stoi(config.GetValue(L"fps_limit").ConvertToString()), 1);
            EXPECT_EQ(config.GetLangCount(), 2u);
            EXPECT_EQ(config.GetLangID(L"pl"), 0u);
            EXPECT_EQ(config.GetValue(L"lang").ToString(), L"en");
            EXPECT_EQ(config.GetValue(L"lang_script").ToString(), L"pl");
            // Follows from the two values above: "en" for the player and "pl" for the scripts.
            EXPECT_TRUE(config.m_ScriptLangDiffers);
            LoadLikeStartUp(t, config.GetValue(L"lang_script").ToString(), config.GetValue(L"lang").ToString());
        } catch (qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
        ExpectShippedCounts(t.info);
        // With two different languages a second complete set of tables is kept for the scripts, so
        // both sets must have the full counts.
        ExpectShippedCounts(t.scriptInfo);
        EXPECT_EQ(t.heroes.size(), 2u);
    }
}

// Each language laid over the other keeps the numbers of the script language and shows the other's names.
TEST(ContentTest, EachLanguageOverTheOther)
{
    // One record from each named table. The names are those of the overlaid language, at an index
    // where the two languages must agree.
    struct Row {
        const wchar_t *script, *lang;
        const wchar_t *monster0, *item50, *spell0, *terrain21, *object104, *material5;
    };
    const Row rows[] = {
        {L"en", L"pl", L"ropucha mroczna", L"posrebrzany nóż", L"Wybuch Żaru", L"morze", L"otwarta brama wieży", L"brąz"},
        {L"pl", L"en", L"gloam toad", L"silvered knife", L"Cinder Burst", L"sea", L"open tower gate", L"bronze"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(r.lang));
        // "mixed" has the other language laid over the scripts' one, "plain" is the script
        // language alone and serves as the reference.
        TGameTables mixed, plain;
        try {
            LoadLikeStartUp(mixed, r.script, r.lang);
            LoadLikeStartUp(plain, r.script, r.script);
        } catch (qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
        ExpectShippedCounts(mixed.info);
        EXPECT_EQ(mixed.info.monsters[0].name, r.monster0);
        EXPECT_EQ(mixed.info.items[50].name, r.item50);
        EXPECT_EQ(mixed.info.spells[0].name, r.spell0);
        EXPECT_EQ(mixed.info.terrains[21].name, r.terrain21);
        EXPECT_EQ(mixed.info.objects[104].name, r.object104);
        EXPECT_EQ(mixed.info.materials[5].name, r.material5);
        // Numbers and brains must equal those of the script language. The description does so as
        // well: the overlay replaces names but not descriptions.
        for (size_t i = 0; i < mixed.info.monsters.size(); ++i) {
            EXPECT_EQ(mixed.info.monsters[i].hp, plain.info.monsters[i].hp) << i;
            EXPECT_EQ(mixed.info.monsters[i].brain, plain.info.monsters[i].brain) << i;
            EXPECT_EQ(mixed.info.monsters[i].description, plain.info.monsters[i].description) << i;
        }
        for (size_t i = 0; i < mixed.info.items.size(); ++i) {
            EXPECT_EQ(mixed.info.items[i].category, plain.info.items[i].category) << i;
            EXPECT_EQ(mixed.info.items[i].value, plain.info.items[i].value) << i;
        }
        // The scripts name entities in their own language.
        EXPECT_TRUE(mixed.scriptLangDiffers);
        ExpectShippedCounts(mixed.scriptInfo);
        EXPECT_EQ(mixed.scriptInfo.monsters[0].name, plain.info.monsters[0].name);
        EXPECT_EQ(mixed.scriptInfo.items[50].name, plain.info.items[50].name);
        EXPECT_FALSE(plain.scriptLangDiffers);
        // With a single language the second set stays empty. Code that wants script names must
        // therefore look at scriptLangDiffers first and use info when it is false.
        EXPECT_TRUE(plain.scriptInfo.monsters.empty());
    }
}

// Whichever language the scripts use, the numbers come from its files: both
// languages must hold the same numbers, brains and scripts.
bool SameField(const TInfoProperty& a, const TInfoProperty& b, int flagBytes)
{
    // Both fields come from the same enumerator at the same position, so the type of the first
    // stands for both. Each case must read the width the field really has: a wider cast would also
    // compare the bytes of its neighbour.
    switch (a.type) {
    case PT_STRING: return *static_cast<const qvstring*>(a.address) == *static_cast<const qvstring*>(b.address);
    case PT_NEUTRALITY: return *static_cast<const int32_t*>(a.address) == *static_cast<const int32_t*>(b.address);
    case PT_U32:
    case PT_COLOR: return *static_cast<const uint32_t*>(a.address) == *static_cast<const uint32_t*>(b.address);
    case PT_U16: return *static_cast<const uint16_t*>(a.address) == *static_cast<const uint16_t*>(b.address);
    case PT_U8: return *static_cast<const uint8_t*>(a.address) == *static_cast<const uint8_t*>(b.address);
    case PT_BOOL: return *static_cast<const bool*>(a.address) == *static_cast<const bool*>(b.address);
    // The type alone does not tell the width of a flags field, so the caller passes it in bytes: 2
    // for spells, 1 for the other tables.
    case PT_FLAGS:
        return flagBytes == 2 ? *static_cast<const uint16_t*>(a.address) == *static_cast<const uint16_t*>(b.address)
                              : *static_cast<const uint8_t*>(a.address) == *static_cast<const uint8_t*>(b.address);
    case PT_FLOAT: return *static_cast<const float*>(a.address) == *static_cast<const float*>(b.address);
    }
    // A field type without a case of its own counts as different, so adding one makes the test
    // fail until it is handled here.
    return false;
}

// Compares two language versions of one table record by record. The enumerator lists a record's
// fields with type, label and address, so a field added to its list is compared without a change
// here. Translated fields are passed over.
template <typename T, typename Enum>
void ExpectSameNumbers(const char* table, const std::vector<T>& en, const std::vector<T>& pl, Enum enumerate,
                       int flagBytes = 1)
{
    // Records are paired by index, so the loop makes sense only for tables of equal length. The
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(en.size(), pl.size()) << table;
    for (size_t i = 0; i < en.size(); ++i) {
        // The two lists hold addresses inside en[i] and pl[i], so they are built anew for each
        // pair of records.
        std::vector<TInfoProperty> a, b;
        enumerate(a, en[i]);
        enumerate(b, pl[i]);
        for (size_t f = 0; f < a.size(); ++f) {
            // Descriptions are translated, though only the script language's are shown.
            if (a[f].localized || a[f].label == L"description")
                continue;
            EXPECT_TRUE(SameField(a[f], b[f], flagBytes)) << table << " " << i << " " << qv::UnicodeToStr(a[f].label);
        }
    }
}

TEST(ContentTest, BothLanguagesHoldTheSameNumbers)
{
    TGameTables en, pl;
    try {
        LoadLikeStartUp(en, L"en", L"en");
        LoadLikeStartUp(pl, L"pl", L"pl");
    } catch (qv::CException& e) {
        FAIL() << qv::UnicodeToStr(e.GetMesage());
    }
    ExpectSameNumbers("monsters", en.info.monsters, pl.info.monsters, EnumMonsterProperties);
    ExpectSameNumbers("items", en.info.items, pl.info.items, EnumItemProperties);
    ExpectSameNumbers("terrain", en.info.terrains, pl.info.terrains, EnumTerrainProperties);
    ExpectSameNumbers("objects", en.info.objects, pl.info.objects, EnumObjectProperties);
    // Spell flags are 16 bits wide. With the default of one byte, a difference in half of the bits
    // would go unnoticed.
    ExpectSameNumbers("spells", en.info.spells, pl.info.spells, EnumSpellProperties, 2);
    ExpectSameNumbers("materials", en.info.materials, pl.info.materials, EnumMatProperties);
    // Both sizes bound the loop because a mismatch reported by the helper above does not end this
    // test. Comparing the three factors directly makes the check independent of what
    // EnumMatProperties lists.
    for (size_t i = 0; i < en.info.materials.size() && i < pl.info.materials.size(); ++i) {
        EXPECT_EQ(en.info.materials[i].weighmod, pl.info.materials[i].weighmod) << i;
        EXPECT_EQ(en.info.materials[i].parammod, pl.info.materials[i].parammod) << i;
        EXPECT_EQ(en.info.materials[i].nugget, pl.info.materials[i].nugget) << i;
    }
    ASSERT_EQ(en.info.encounters.size(), pl.info.encounters.size());
    for (size_t i = 0; i < en.info.encounters.size(); ++i) {
        // Encounters are compared field by field here, without an enumerator. Each has three
        // groups, and a group's script is language-neutral just like its numbers.
        const TEncounterInfo &a = en.info.encounters[i], &b = pl.info.encounters[i];
        EXPECT_EQ(a.MonAttitude, b.MonAttitude) << i;
        EXPECT_EQ(a.DifficultyLevel, b.DifficultyLevel) << i;
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(a.Groups[g].MonType, b.Groups[g].MonType) << i << " " << g;
            EXPECT_EQ(a.Groups[g].MonNumLow, b.Groups[g].MonNumLow) << i << " " << g;
            EXPECT_EQ(a.Groups[g].NumberHigh, b.Groups[g].NumberHigh) << i << " " << g;
            EXPECT_EQ(a.Groups[g].Script, b.Groups[g].Script) << i << " " << g;
        }
    }
}

class ShippedTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Catching the exception turns it into a failure that shows the loader's message. A fatal
        // failure in SetUp keeps the test body from running on half-loaded tables.
        try {
            LoadLikeStartUp(m_Tables, L"en", L"en");
        } catch (qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
    }
    TGameTables m_Tables;
    // Bound when the fixture is built, before SetUp has loaded anything. It shows the loaded data
    // because loading fills m_Tables in place. It must stay declared after m_Tables.
    const TGameObjInfo& m_T = m_Tables.info;
};

TEST_F(ShippedTables, NamedRecords)
{
    // Ties indices to names, so that a record inserted or removed in the middle of a table is
    // noticed even if the total count is put right. Flags compared as a whole admit no other bit,
    // those masked first may have more bits set.
    const auto& m = m_T.monsters;
    EXPECT_EQ(m[3].name, L"gloaming bat");
    EXPECT_EQ(m[4].name, L"bramble hound");
    EXPECT_TRUE(m[4].flags & 0x10);
    EXPECT_EQ(m[22].name, L"loom spider");
    EXPECT_EQ(m[24].name, L"fen adder");
    EXPECT_EQ(m[31].name, L"mud slug");
    EXPECT_EQ(m[36].name, L"Tull");
    EXPECT_EQ(m[36].brain, L"npcwander.k");
    const auto& it = m_T.items;
    EXPECT_EQ(it[7].name, L"Iron Vault Key");
    EXPECT_EQ(it[9].name, L"gold coin");
    EXPECT_EQ(it[37].name, L"tallow loaf");
    EXPECT_EQ(it[163].name, L"Heron's Eye");
    EXPECT_EQ(it[163].flags, 1);
    EXPECT_EQ(it[163].data, 5u);
    EXPECT_EQ(it[162].name, L"Reeve's Seal");
    EXPECT_EQ(it[161].flags & 8, 8);
    EXPECT_EQ(it[84].flags, 0x20);
    EXPECT_EQ(it[85].flags, 0x40);
    EXPECT_EQ(it[143].flags & 0x80, 0x80);
    EXPECT_EQ(it[96].flags & 0x80, 0x80); // the poison weapons are dipped into
    EXPECT_EQ(m_Tables.heroes[0].gender, 0);
    EXPECT_NE(m_Tables.heroes[1].gender, 0);
    std::vector<uint16_t> families;
    // The 27 terrains form nine families of three, and the list gives the first index of each.
    GetTerrainList(families, m_T.terrains);
    EXPECT_EQ(families, (std::vector<uint16_t>{0, 3, 6, 9, 12, 15, 18, 21, 24}));
}

// Every shipped type has a picture, so every type is ranked; the fen adder's rank is fixed.
TEST_F(ShippedTables, StrengthListRanksEveryType)
{
    const auto& list = m_Tables.strengths;
    ASSERT_EQ(list.size(), m_T.monsters.size());
    // Readers of the list may rely on its order, so it is checked with the comparison function of
    // the game's own code.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), cmp_monstrengthinfo));
    // As many different types as entries means that no type is listed twice. Together with the
    // size check above, each of the 37 monsters has one entry.
    std::set<uint16_t> types;
    for (const TMonStrengthInfo& s : list) {
        types.insert(s.type);
        if (s.type == 24) {
            EXPECT_FLOAT_EQ(s.strength, 11.0f);
        }
    }
    EXPECT_EQ(types.size(), list.size());
}

TEST_F(ShippedTables, MonsterRules)
{
    // Collects name and description of each person. Scripts address a person by this pair, so two
    // persons with the same pair could not be told apart.
    std::set<qvstring> npcIdentities;
    for (size_t i = 0; i < m_T.monsters.size(); ++i) {
        const TMonsterInfo& m = m_T.monsters[i];
        SCOPED_TRACE(qv::UnicodeToStr(m.name));
        EXPECT_GE(m.hp, 1);
        EXPECT_LE(m.dmg1, m.dmg2);
        EXPECT_GE(m.weight, 1);
        EXPECT_LE(m.dexterity, 92);
        EXPECT_GE(m.picindex, 1);
        EXPECT_NE(m.picindex, 255);
        EXPECT_EQ(m.flags & 2, 0) << "no large types until the block is checked against the map edge";
        // Five forms of the name are used in texts. The search for a character other than a blank
        // fails for an empty form and for one made of blanks alike.
        for (const qvstring* n : {&m.name, &m.named, &m.nameb, &m.namem, &m.namemd})
            EXPECT_NE(n->find_first_not_of(L' '), qvstring::npos);
        // Types 0 to 31 are creatures with a family. From 32 on come the persons, marked by family
        // 255, each with at least one of the flag bits 4 and 8.
        if (i < 32) {
            EXPECT_NE(m.family, 255);
        } else {
            EXPECT_EQ(m.family, 255);
            EXPECT_NE(m.flags & (4 | 8), 0);
            // insert reports false in its second member when the pair is already there.
            EXPECT_TRUE(npcIdentities.insert(m.name + L" " + m.description).second);
        }
    }
    EXPECT_EQ(m_T.monsters[2].family, 2);
    EXPECT_EQ(m_T.monsters[11].family, 2);
}

TEST_F(ShippedTables, ItemRules)
{
    // Starts far above any sensible factor so that the first material replaces it. The loop over
    // the materials must be finished before the items are checked against the smallest factor.
    float smallestParam = 1e9f;
    for (const TMatInfo& mat : m_T.materials) {
        EXPECT_GT(mat.diffmod, 0.0f);
        EXPECT_GT(mat.weighmod, 0.0f);
        smallestParam = std::min(smallestParam, mat.parammod);
    }
    EXPECT_FLOAT_EQ(m_T.materials[0].diffmod, 1.0f);
    for (size_t i = 0; i < m_T.items.size(); ++i) {
        const TItemInfo& it = m_T.items[i];
        SCOPED_TRACE(qv::UnicodeToStr(it.name) + " #" + std::to_string(i));
        // The lower damage may not pass the upper one even when the upper one is scaled by 0.8 and
        // by the weakest material. With dmg2 = 10 and a smallest factor of 0.5, dmg1 may be 4 at
        // most.
        EXPECT_LE(it.dmg1, it.dmg2 * 0.8f * smallestParam);
        EXPECT_NE(it.invpicindex, 12) << "cell 11 is the heap picture";
        // Inventory pictures count from 1, so 0 names no cell, and the 12 refused above is cell
        // 11.
        EXPECT_GE(it.invpicindex, 1);
        EXPECT_GE(it.durab, 1);
        // For these two categories a data value of 0 is allowed and left out of the check. Any
        // other value must lie between 1 and 17.
        if ((it.category == 14 || it.category == 15) && it.data != 0) {
            EXPECT_GE(it.data, 1u);
            EXPECT_LE(it.data, 17u);
        }
        // Items with this placeholder name must never turn up by chance, hence the occurrence of
        // 0.
        if (it.name == L"???") {
            EXPECT_EQ(it.occurrence, 0);
        }
    }
    for (int drink : {35, 47, 48, 57, 58, 95, 96, 133})
        EXPECT_EQ(m_T.items[drink].category, IT_POTION) << drink;
    for (int notFood : {8, 46, 54})
        EXPECT_NE(m_T.items[notFood].category, IT_FOOD) << notFood;
    EXPECT_EQ(m_T.items[50].category, IT_WPN_KNIFE);
    EXPECT_EQ(m_T.items[49].category, IT_FOOD);
}

TEST_F(ShippedTables, ObjectsSpellsAndTerrainRules)
{
    // Pairs of object index and the complete flags value: 0x21 is 0x20 with bit 0, 0x41 is 0x40
    // with bit 0. An extra bit on one of these objects fails, while the two loops further down
    // look at bit 0 only.
    const std::pair<int, int> fixedFlags[] = {{0, 0x21}, {1, 0x20}, {2, 0x20}, {18, 1}, {19, 1}, {35, 1}, {36, 1},
                                              {30, 0x40}, {31, 0x40}, {32, 0x41}, {33, 0x41}, {163, 0x40},
                                              {164, 0x40}, {165, 0x41}, {166, 0x41}, {104, 1}, {95, 1},
                                              {96, 1}, {114, 1}, {152, 1}, {220, 0}, {221, 0}};
    for (const auto& f : fixedFlags)
        EXPECT_EQ(m_T.objects[f.first].flags, f.second) << f.first;
    for (int sea : {53, 54, 55})
        EXPECT_EQ(m_T.objects[sea].flags & 1, 0);
    // Both ends belong to the run, which makes 21 objects. The two that follow, 220 and 221, are
    // listed above with no flags at all.
    for (int lode = 199; lode <= 219; ++lode)
        EXPECT_EQ(m_T.objects[lode].flags & 1, 1);
    for (size_t i = 0; i < m_T.objects.size(); ++i) {
        EXPECT_NE(m_T.objects[i].picindex, 94) << i;
        EXPECT_NE(m_T.objects[i].picindex, 95) << i;
    }
    // The comparison yields the expected value itself: true for each spell but numbers 3 and 10.
    for (size_t i = 0; i < m_T.spells.size(); ++i)
        EXPECT_EQ(m_T.spells[i].needaim, i != 3 && i != 10) << i;
    for (int outdoor : {0, 6, 12, 15, 18, 21})
        EXPECT_NE(m_T.terrains[outdoor].name, L"???");
}

// Each distinct brain of the monster table is a script file of its own.
TEST_F(ShippedTables, EveryBrainHasItsScript)
{
    // The slash at the end lets the same string serve for the directory test and as the prefix of
    // the script names.
    const std::string brains = KESTRUNE_CONTENT_DIR "/Data/Scripts/Brains/";
    struct stat st;
    // Without the directory the test is skipped, not failed. Once it exists, each brain has to be
    // there.
    if (stat(brains.c_str(), &st) != 0)
        GTEST_SKIP() << "no brain scripts shipped yet";
    // Many monsters share a brain, and the set leaves each file to be looked for once.
    std::set<qvstring> names;
    for (const TMonsterInfo& m : m_T.monsters)
        names.insert(m.brain);
    // Only the result of stat counts here. On a file system that tells case apart, the name in the
    // table must match the file's spelling.
    for (const qvstring& name : names)
        EXPECT_EQ(stat((brains + qv::UnicodeToStr(name)).c_str(), &st), 0) << qv::UnicodeToStr(name);
}

// Encounter groups name real types and stay small; a group of persons names a shipped script.
TEST_F(ShippedTables, EncounterGroups)
{
    for (size_t i = 0; i < m_T.encounters.size(); ++i) {
        const TEncounterInfo& e = m_T.encounters[i];
        SCOPED_TRACE(qv::UnicodeToStr(e.InternalText));
        EXPECT_GE(e.MonAttitude, 0);
        EXPECT_LE(e.MonAttitude, 2);
        for (const TEncounterGroup& g : e.Groups) {
            // A group with no lower number, or with an upper number below it, is an unused slot.
            // Its type and script mean nothing and are not checked.
            if (g.MonNumLow == 0 || g.NumberHigh < g.MonNumLow)
                continue;
            // Has to stop the test, because the type is used as an index into the monsters just
            // below.
            ASSERT_LT(g.MonType, m_T.monsters.size());
            EXPECT_LE(g.NumberHigh, 8);
            if (m_T.monsters[g.MonType].family == 255) {
                // The encounter brings the person through AddNPC, which needs the script file.
                EXPECT_FALSE(g.Script.empty());
                struct stat st;
                // Group scripts lie directly under Scripts/, unlike the brains, which have their
                // own directory.
                const std::string script = KESTRUNE_CONTENT_DIR "/Data/Scripts/" + qv::UnicodeToStr(g.Script);
                EXPECT_EQ(stat(script.c_str(), &st), 0) << script;
            }
        }
    }
}

// Picture indices stay inside the sheets they are drawn from (cells of 32 x 32).
TEST_F(ShippedTables, PicturesStayInsideTheirSheets)
{
    // Columns times rows for each sheet: 32 terrain cells, 256 for objects and for items, 64 for
    // spells and 128 for heroes.
    const unsigned terrainCells = 8 * 4, objectCells = 16 * 16, itemCells = 16 * 16, spellCells = 8 * 8,
                   heroCells = 8 * 16;
    for (const TTerrainInfo& t : m_T.terrains)
        EXPECT_LT(t.picindex, terrainCells) << qv::UnicodeToStr(t.name);
    for (const TObjectInfo& o : m_T.objects)
        EXPECT_LT(o.picindex, objectCells) << qv::UnicodeToStr(o.name);
    for (const TItemInfo& it : m_T.items) {
        SCOPED_TRACE(qv::UnicodeToStr(it.name));
        // Inventory pictures count from 1, so 256 itself is the last valid one. The worn picture
        // below counts from 0 and must stay under 128. For categories 10 and 11 the added 44
        // leaves 83 as the highest index.
        EXPECT_LE(it.invpicindex, itemCells);
        // Worn helms and armour of a female hero are drawn 44 cells further on.
        EXPECT_LT(it.picindex + (it.category == 10 || it.category == 11 ? 44u : 0u), heroCells);
    }
    for (const TSpellInfo& sp : m_T.spells) {
        SCOPED_TRACE(qv::UnicodeToStr(sp.name));
        EXPECT_GE(sp.piccount, 1);
        // The last frame is picstart + piccount - 1, so the sum may equal the cell count: 60 with
        // 4 frames ends at cell 63.
        EXPECT_LE(sp.picstart + sp.piccount, spellCells);
        EXPECT_LT(sp.icon, spellCells);
    }
    for (const THeroInfo& h : m_Tables.heroes) {
        EXPECT_LT(h.pic, heroCells);
        EXPECT_LT(h.picfrozen, heroCells);
    }
    // npc.bmp: five cells from p - 1.
    for (const TMonsterInfo& m : m_T.monsters) {
        if (m.family == 255) {
            EXPECT_LE(m.picindex + 3u, 4u * 16u) << qv::UnicodeToStr(m.name);
        }
    }
}

// A string file in load order: ids and texts by entry number.
std::vector<std::pair<qvstring, qvstring>> Entries(CStringResource& r)
{
    // Sized by the strings and filled by entry number, because the ids alone do not come with a
    // promise of file order. A number without an id would keep two empty texts.
    std::vector<std::pair<qvstring, qvstring>> out(r.GetStrings().size());
    for (const auto& id : r.GetIds())
        out[id.second] = {id.first, r.GetString(id.second)};
    return out;
}

// The printf conversions of a text, flags and widths dropped ("%02u" counts as "%u").
std::vector<std::string> Conversions(const qvstring& text)
{
    // Reads each conversion from its "%" to its letter. "%02u" drops "02" and becomes "%u", "%lu"
    // stays "%lu", and "%%" comes out as "%%", which a caller has to remove if it wants real
    // arguments only. A lone "%" at the end of a text gives "%".
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%')
            continue;
        size_t j = i + 1;
        while (j < text.size() && (text[j] == L'-' || text[j] == L'.' || (text[j] >= L'0' && text[j] <= L'9')))
            ++j;
        std::string conv = "%";
        // The size letters are kept, since they change the type of the argument that has to be
        // passed.
        while (j < text.size() && (text[j] == L'h' || text[j] == L'l'))
            conv += static_cast<char>(text[j++]);
        if (j < text.size())
            conv += static_cast<char>(text[j++]);
        out.push_back(conv);
        // The loop adds one, so scanning resumes right behind the conversion. Otherwise the second
        // sign of "%%" would be taken for the start of another one.
        i = j - 1;
    }
    return out;
}

TEST(ContentStrings, BothLanguagesHoldEveryIdInTheSameOrder)
{
    std::vector<qvstring> required;
    // If the list cannot be opened, no ids are read and the count of 476 below reports it.
    std::ifstream list(KESTRUNE_TEST_DATA "/strings/required-ids.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            required.push_back(qv::StrToUnicode(line));
    ASSERT_EQ(required.size(), 476u);

    std::vector<std::pair<qvstring, qvstring>> entries[2];
    const wchar_t* langs[2] = {L"pl", L"en"};
    for (int l = 0; l < 2; ++l) {
        SCOPED_TRACE(qv::UnicodeToStr(langs[l]));
        CStringResource r;
        r.SetQuiet(true);
        // Loaded first, so its entries take the lowest numbers and the language's strings follow.
        // The numbers checked below depend on this order.
        r.LoadFile(Data + L"errors.txt", nullptr);
        const int errors = static_cast<int>(r.GetStrings().size());
        // Error texts are reached by adding the error code to this number, so codes 1 to 71 must
        // each have a text behind it without a gap.
        const int base = r.GetIntID(L"ERR_SCRIPT_FILE_OPEN");
        for (int code = 1; code <= 71; ++code)
            EXPECT_FALSE(r.GetString(base + code).empty()) << code;
        r.LoadFile(Data + L"strings." + langs[l] + L".txt", nullptr);
        for (const qvstring& id : required)
            EXPECT_TRUE(r.IsValidID(id)) << qv::UnicodeToStr(id);
        // The skill names open the string file, so the first one gets the number right after the
        // errors. 27 of them stand before the battle skills.
        EXPECT_EQ(r.GetIntID(L"STR_OTHER_SKILL_SIDEARMS"), errors);
        EXPECT_EQ(r.GetIntID(L"STR_OTHER_BATTLE_SKILLS"), errors + 27);
        // Distances between ids are checked here and below, not the ids alone: one entry put in
        // between would shift what is found by adding to the first number.
        const int year = r.GetIntID(L"STR_STATS_DATE_YEAR1");
        EXPECT_EQ(r.GetIntID(L"STR_STATS_DATE_MINUTE1"), year + 12);
        const int state = r.GetIntID(L"STR_GAME_STATE_BEGIN");
        // Each of the 19 states has three texts in a row. State 1 uses offsets 1, 2 and 3, state
        // 19 uses 55, 56 and 57. The first takes no argument, the second exactly one "%s", and the
        // third only has to be there.
        for (int t = 1; t <= 19; ++t) {
            EXPECT_EQ(Conversions(r.GetString(state + 3 * t - 2)).size(), 0u) << t;
            EXPECT_EQ(Conversions(r.GetString(state + 3 * t - 1)), std::vector<std::string>{"%s"}) << t;
            EXPECT_FALSE(r.GetString(state + 3 * t).empty()) << t;
        }
        const int atr = r.GetIntID(L"STR_GAME_ATR_N_STR");
        // These five must follow the entry for STR directly and in this order, at offsets 1 to 5.
        const wchar_t* attrs[] = {L"DEX", L"VIT", L"INT", L"APP", L"REP"};
        for (int a = 0; a < 5; ++a)
            EXPECT_EQ(r.GetIntID(qvstring(L"STR_GAME_ATR_N_") + attrs[a]), atr + a + 1);
        const int res = r.GetIntID(L"STR_GAME_RES_N_COLD");
        EXPECT_EQ(r.GetIntID(L"STR_GAME_RES_N_MELEE"), res + 3);
        EXPECT_FALSE(r.GetString(r.GetIntID(L"STR_TRAP_NAME_EXPLODE") + 3).empty());
        const qvstring yes = r.GetString(L"STR_OTHER_YES_KEY");
        // Index 0 is Polish, whose key is "T", and index 1 is English with "Y". Only the first
        // character is compared.
        EXPECT_EQ(yes.substr(0, 1), l == 0 ? L"T" : L"Y");
        entries[l] = Entries(r);
    }
    ASSERT_EQ(entries[0].size(), entries[1].size());
    for (size_t i = 0; i < entries[0].size(); ++i) {
        SCOPED_TRACE(qv::UnicodeToStr(entries[0][i].first));
        // Comparing position by position means that a number taken from one language file names
        // the same entry in the other. Equal conversions matter because the same arguments are
        // formatted into either text, and a "%s" facing a number would read it as a pointer.
        EXPECT_EQ(entries[0][i].first, entries[1][i].first);
        EXPECT_EQ(Conversions(entries[0][i].second), Conversions(entries[1][i].second));
    }
}

// The arguments the game formats into its texts; every other text holds no conversion.
TEST(ContentStrings, FormatTextsTakeTheGamesArguments)
{
    // The table below and the map built from it hold pointers to these lists, so the lists must
    // outlive both.
    const std::vector<std::string> none, s1{"%s"}, s2{"%s", "%s"}, u1{"%u"}, u2{"%u", "%u"},
        u5{"%u", "%u", "%u", "%u", "%u"};
    struct Row {
        const std::vector<std::string>* conversions;
        std::vector<const wchar_t*> ids;
    };
    const Row rows[] = {
        {&u5, {L"STR_GAME_DATE"}},
        {&u1, {L"STR_STATS_EPITAPTH2", L"STR_OTHER_ITEM_AC", L"STR_OTHER_ITEM_WEIGHT", L"STR_OTHER_PRICE_TOTAL",
               L"STR_OTHER_CURRENCY_SHORT", L"STR_OTHER_REPAIR_COST"}},
        {&u2, {L"STR_OTHER_ITEM_DMG", L"STR_OTHER_ITEM_DUR", L"STR_OTHER_PRICE_PER_UNIT"}},
        {&s2, {L"STR_GAME_MSG_MON_MISS", L"STR_GAME_MSG_MON_ATTACKS", L"STR_GAME_MSG_RANGEDMISS",
               L"STR_GAME_MSG_RANGEDHIT", L"STR_GAME_MSG_DIP", L"STR_OTHER_ORDER_ATTACK", L"STR_BESTIARY_RES2"}},
        {&s1, {L"STR_GAME_SAVE_REPLACE", L"STR_GAME_MSG_PICKUP", L"STR_GAME_MSG_NO_KEY", L"STR_GAME_MSG_DOOR_UNLOCK",
               L"STR_GAME_MSG_GO_DOWNSTAIRS", L"STR_GAME_MSG_GO_UPSTAIRS", L"STR_GAME_MSG_FOLLOW",
               L"STR_GAME_MSG_COMP_LEFT_BEHIND", L"STR_GAME_MSG_BITE", L"STR_GAME_MSG_WEAPON_FALL",
               L"STR_GAME_MSG_MELEE_MISS", L"STR_GAME_MSG_ATTACK", L"STR_GAME_MSG_ATTACK_LITTLE_DMG",
               L"STR_GAME_MSG_ATTACK_MOD_DMG", L"STR_GAME_MSG_ATTACK_SER_DMG", L"STR_GAME_MSG_ATTACK_CRIT_DMG",
               L"STR_GAME_MSG_MON_DEATH", L"STR_GAME_MSG_MON_ESCAPES", L"STR_GAME_MSG_MON_HEALED",
               L"STR_GAME_MSG_HERO_EAT", L"STR_GAME_MSG_HERO_DRINK", L"STR_GAME_MSG_HERO_TELEKINESIS",
               L"STR_GAME_MSG_READ_START", L"STR_GAME_MSG_READ_SUCCESS", L"STR_GAME_MSG_BOOK_DISAPPEARS",
               L"STR_GAME_MSG_REPAIR", L"STR_GAME_MSG_ITEM_CURSED", L"STR_GAME_MSG_ITEM_CURSED_FOUND_OUT",
               L"STR_GAME_MSG_RANGEDOBSTACLE", L"STR_GAME_MSG_INV_ITEM_ROTTEN", L"STR_GAME_MSG_INV_ITEM_DESTROYED",
               L"STR_GAME_MSG_ITEM_ROTTEN", L"STR_GAME_MSG_ITEM_ROTTEN_PLURAL", L"STR_GAME_MSG_ITEM_DESTROYED",
               L"STR_GAME_MSG_ITEM_DESTROYED_PLURAL", L"STR_MSG_NPC_ANIMATE", L"STR_OTHER_SKILL_LEARN",
               L"STR_OTHER_SKILL_LEVEL", L"STR_OTHER_SKILL_LOW_LEVEL", L"STR_OTHER_SPELL_LEARN", L"STR_OTHER_KICK",
               L"STR_OTHER_RANGED_AIM", L"STR_OTHER_THROW", L"STR_OTHER_DIVIDE_ITEMS", L"STR_OTHER_CORPSEOF",
               L"STR_OTHER_CORPSESOF", L"STR_OTHER_CORPSESOF_PL_D", L"STR_OTHER_ORDER_WAIT",
               L"STR_OTHER_ORDER_GOODBYE", L"STR_OTHER_ORDER_FOLLOW", L"STR_CONSTRUCT_SUCCESS"}},
    };
    for (const wchar_t* lang : {L"pl", L"en"}) {
        SCOPED_TRACE(qv::UnicodeToStr(lang));
        CStringResource r;
        r.SetQuiet(true);
        r.LoadFile(Data + L"strings." + lang + L".txt", nullptr);
        // Expected conversions by entry number. A text whose number is missing from the map must
        // have none, so a new text with an argument fails until its id is added to the table
        // above.
        std::map<int, const std::vector<std::string>*> expected;
        for (const Row& row : rows)
            for (const wchar_t* id : row.ids) {
                ASSERT_TRUE(r.IsValidID(id)) << qv::UnicodeToStr(id);
                expected[r.GetIntID(id)] = row.conversions;
            }
        const int state = r.GetIntID(L"STR_GAME_STATE_BEGIN");
        // The middle text of each state takes one string. These are added by position, with the
        // same arithmetic as in the test of the ids.
        for (int t = 1; t <= 19; ++t)
            expected[state + 3 * t - 1] = &s1;
        for (const auto& entry : Entries(r)) {
            const int number = r.GetIntID(entry.first);
            std::vector<std::string> found = Conversions(entry.second);
            // "%%" prints a percent sign and uses no argument, so it must not count against the
            // expected list.
            found.erase(std::remove(found.begin(), found.end(), "%%"), found.end());
            const auto e = expected.find(number);
            EXPECT_EQ(found, e == expected.end() ? none : *e->second) << qv::UnicodeToStr(entry.first);
        }
        // Texts the game appends to others, and the two-column key rows.
        EXPECT_EQ(r.GetString(L"STR_OTHER_HERO").substr(0, 2), L"\r\n");
        EXPECT_EQ(r.GetString(L"STR_OTHER_ITEMS").substr(0, 2), L"\r\n");
        EXPECT_EQ(r.GetString(L"STR_OTHER_SPELL_POINT_TARGET").substr(0, 2), L": ");
        // The trailing blank is needed because the pronoun is joined on directly behind this text.
        EXPECT_EQ(r.GetString(L"STR_GAME_MSG_ATTACK_NO_DMG").back(), L' ');
        for (const auto& entry : Entries(r)) {
            // The key list's title is one centred text over both columns.
            if (entry.first.rfind(L"STR_KEYB_", 0) == 0) {
                // The bar separates the key from its description. Exactly one gives the two
                // columns, and the title row has none.
                EXPECT_EQ(std::count(entry.second.begin(), entry.second.end(), L'|'),
                          entry.first == L"STR_KEYB_HELP" ? 0 : 1)
                    << qv::UnicodeToStr(entry.first);
            }
            // Meter labels get their colon from the game.
            if (entry.first.rfind(L"STR_TOOLTIP_GUI_", 0) == 0 || entry.first == L"STR_TOOLTIP_BURDEN" ||
                entry.first == L"STR_TOOLTIP_WEALTH") {
                EXPECT_NE(entry.second.back(), L':') << qv::UnicodeToStr(entry.first);
            }
        }
    }
}

// The combat lines the game puts together from several texts, in English and Polish: a blow at the hero (the
// attack text with the helm, armour or no-harm ending, the head hit, or the full stop the game
// adds), a blow at a creature (the hero's, another creature's or a missile's text with the wound or
// the no-harm ending, the pronoun and the game's full stop after it), and the texts shown alone.
// Each reads as one sentence: one full stop at the end, no stray spaces or doubled marks.
TEST(ContentStrings, ComposedCombatLinesEndWithOneFullStop)
{
    for (const wchar_t* lang : {L"en", L"pl"}) {
        SCOPED_TRACE(qv::UnicodeToStr(lang));
        CStringResource r;
        r.SetQuiet(true);
        r.LoadFile(Data + L"strings." + lang + L".txt", nullptr);
        const auto S = [&r](const wchar_t* id) { return r.GetString(id); };
        // Stands in for the game's formatting: the first "%s" becomes a, the next one b. For a
        // text with a single conversion, b finds nothing to replace and is ignored.
        const auto F = [&r](const wchar_t* id, const std::wstring& a, const std::wstring& b = std::wstring()) {
            std::wstring text = r.GetString(id);
            for (const std::wstring* arg : {&a, &b}) {
                const size_t at = text.find(L"%s");
                if (at != std::wstring::npos)
                    text.replace(at, 2, *arg);
            }
            return text;
        };
        const std::wstring toad = L"gloam toad", you = S(L"STR_GAME_MSG_YOU"), it = S(L"STR_PRONOUN_IT");
        std::vector<std::wstring> lines;
        // This text must come without a full stop of its own. The ending joined to it brings one,
        // or the plain "." stands for the one the game adds.
        const std::wstring atHero = F(L"STR_GAME_MSG_MON_ATTACKS", L"Gloam toad", you);
        const std::wstring atHead = atHero + L" " + S(L"STR_GAME_MSG_HITS_HEAD");
        for (const std::wstring& line :
             {atHero + S(L"STR_GAME_MSG_HELM_BLOCK"), atHero + S(L"STR_GAME_MSG_ARMOR_BLOCK"),
              atHero + S(L"STR_GAME_MSG_NO_DMG"), atHero + L".", atHead + S(L"STR_GAME_MSG_NO_DMG"), atHead + L"."})
            lines.push_back(line);
        // Three beginnings, each joined with five endings. The missile's text is followed by a
        // comma and a blank, the other two by a blank only.
        for (const std::wstring& start :
             {F(L"STR_GAME_MSG_ATTACK", toad) + L" ", F(L"STR_GAME_MSG_MON_ATTACKS", L"Wolf", toad) + L" ",
              F(L"STR_GAME_MSG_RANGEDHIT", L"Arrow", toad) + L", "}) {
            for (const wchar_t* wound : {L"STR_GAME_MSG_ATTACK_LITTLE_DMG", L"STR_GAME_MSG_ATTACK_MOD_DMG",
                                         L"STR_GAME_MSG_ATTACK_SER_DMG", L"STR_GAME_MSG_ATTACK_CRIT_DMG"})
                lines.push_back(start + F(wound, it));
            // Unlike the wound texts, which hold the pronoun and the stop themselves, this ending
            // gets both from the code.
            lines.push_back(start + S(L"STR_GAME_MSG_ATTACK_NO_DMG") + it + L".");
        }
        for (const std::wstring& line :
             {S(L"STR_GAME_MSG_SHIELD_BLOCK"), S(L"STR_GAME_MSG_HIT_FROZEN_THING"),
              F(L"STR_GAME_MSG_MON_MISS", L"Gloam toad", you), F(L"STR_GAME_MSG_MELEE_MISS", toad),
              F(L"STR_GAME_MSG_RANGEDMISS", L"Arrow", toad), F(L"STR_GAME_MSG_MON_DEATH", L"Gloam toad"),
              F(L"STR_GAME_MSG_MON_ESCAPES", L"Gloam toad"), F(L"STR_GAME_MSG_WEAPON_FALL", L"a dagger"),
              S(L"STR_GAME_MSG_BOX_FATAL"), S(L"STR_GAME_MSG_NOMELEE"), S(L"STR_GAME_MSG_MELEE_FATAL_MISS"),
              S(L"STR_GAME_MSG_BITE_MISS"), S(L"STR_GAME_MSG_DEATH")})
            lines.push_back(line);
        for (const std::wstring& line : lines) {
            SCOPED_TRACE(qv::UnicodeToStr(line));
            // front() and back() below are undefined for an empty text, so a missing one has to
            // stop the test here.
            ASSERT_FALSE(line.empty());
            EXPECT_EQ(L'.', line.back());
            // Exactly one stop also rules out three dots and a stop left inside one of the joined
            // pieces.
            EXPECT_EQ(1, std::count(line.begin(), line.end(), L'.'));
            EXPECT_NE(L' ', line.front());
            // These pairs arise where two pieces each bring a blank or a mark, or where a blank
            // slips in before a mark.
            for (const wchar_t* fault : {L"  ", L" .", L" ,", L",,", L",.", L"!."})
                EXPECT_EQ(std::wstring::npos, line.find(fault)) << qv::UnicodeToStr(fault);
        }
    }
}

TEST(ContentStrings, ScriptLanguageSkillNamesStopAtTheBattleSkills)
{
    for (const wchar_t* lang : {L"pl", L"en"}) {
        CStringResource r;
        r.LoadFile(Data + L"strings." + lang + L".txt", L"STR_OTHER_BATTLE_SKILLS");
        // The id passed to LoadFile is the last entry read, itself included: 27 skill names and
        // the battle skills entry make 28. The other tests pass nullptr and get the whole file. No
        // error texts are loaded first, so the numbers start at 0.
        EXPECT_EQ(r.GetStrings().size(), 28u);
        EXPECT_EQ(r.GetIntID(L"STR_OTHER_SKILL_SIDEARMS"), 0);
    }
}

TEST(ContentStrings, BestiaryCoversEveryMonsterType)
{
    // One language's table is enough for the count, since another test holds both to the same
    // length.
    std::vector<TMonsterInfo> monsters;
    GetMonsterInfo(Data, L"en", monsters, false);
    for (const wchar_t* lang : {L"pl", L"en"}) {
        CStringResource r;
        r.LoadFile(Data + L"bestiary." + lang + L".txt", nullptr);
        // Bestiary ids count from 1, so monster type 0 is "STR_BESTIARY_MON_1". Each type has
        // three parts, which makes 111 ids for 37 types.
        for (size_t n = 1; n <= monsters.size(); ++n)
            for (int part = 1; part <= 3; ++part)
                EXPECT_TRUE(r.IsValidID(qv::strf(L"STR_BESTIARY_MON_%u_LVL%i", static_cast<unsigned>(n), part)))
                    << n << " " << part;
    }
}

// A shipped script as the game's reader takes it: the UTF-8 text decoded strictly; valid is false at
// the first byte that is no part of a well-formed character.
struct TShippedScript {
    std::string name; // under Data/Scripts/, with "/"
    // Kept beside the decoded text because the test for a byte-order mark looks at the raw bytes.
    std::string bytes;
    // Holds what came before the first bad byte if valid is false, so check valid before relying
    // on it.
    std::wstring text;
    bool valid = true;
};

std::wstring DecodeUtf8(const std::string& bytes, bool& valid)
{
    std::wstring out;
    valid = true;
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The top bits of the first byte tell how many bytes follow. 0x80 to 0xBF can only
        // continue a character, and 0xF8 and above start none, so both give -1.
        const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // The last following byte lies at i + extra, so the character is cut off if that index is
        // not inside the text.
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= bytes.size())) {
            valid = false;
            return out;
        }
        // The mask keeps the payload bits of the first byte: 0x1F for one following byte, 0x0F for
        // two, 0x07 for three.
        uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                valid = false;
                return out;
            }
            // Each following byte adds six bits. For "ą", the bytes C4 85, the first gives 4 and
            // the result is 4 * 64 + 5 = 0x105.
            c = (c << 6) | (n & 0x3F);
        }
        // The smallest value that needs each length. A smaller one was written with too many
        // bytes: C0 80 would decode to 0, which is under 0x80, and is refused.
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        // Also refuses values past the end of Unicode and the surrogate range, which UTF-8 must
        // not encode.
        if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            valid = false;
            return out;
        }
        out += static_cast<wchar_t>(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::vector<TShippedScript> ShippedScripts()
{
    namespace fs = std::filesystem;
    const fs::path root = KESTRUNE_CONTENT_DIR "/Data/Scripts";
    std::vector<TShippedScript> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".k")
            continue;
        TShippedScript s;
        // Relative to Scripts and with forward slashes on each platform, so a brain is named
        // "Brains/..." in the same way everywhere.
        s.name = entry.path().lexically_relative(root).generic_string();
        // Binary mode keeps line ends and a possible byte-order mark as they are in the file.
        std::ifstream in(entry.path(), std::ios::binary);
        s.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        s.text = DecodeUtf8(s.bytes, s.valid);
        out.push_back(std::move(s));
    }
    // Directories are walked in no fixed order. Sorting gives the same sequence of failures in
    // each run.
    std::sort(out.begin(), out.end(), [](const TShippedScript& a, const TShippedScript& b) { return a.name < b.name; });
    return out;
}

// The lines of a script without their comments ("//" starts a word and runs to the end of the line;
// it never stands inside a text).
std::vector<std::wstring> CodeLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    // The equal sign lets a text that ends with a line feed yield one last empty line, and an
    // empty text a single one. Without a further line feed, start ends up past the size and the
    // loop stops.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        // Quotes are tracked so that "//" counts as a comment only outside a text.
        bool quoted = false;
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            if (line[i] == L'"')
                quoted = !quoted;
            if (!quoted && line[i] == L'/' && line[i + 1] == L'/') {
                line.erase(i);
                break;
            }
        }
        // A line that was only a comment is kept, though empty, so that index + 1 remains the line
        // number in the file.
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool HasName(const std::vector<qvstring>& names, const qvstring& name)
{
    return std::any_of(names.begin(), names.end(), [&](const qvstring& n) { return qv::equals(n, name, false); });
}

// The texts in double quotes of a line, in order.
std::vector<std::wstring> Quoted(const std::wstring& line)
{
    std::vector<std::wstring> out;
    // Quotes are taken in pairs, so the search goes on behind the closing one. An opening quote
    // without a partner ends the scan, and "" gives an empty text.
    for (size_t open = line.find(L'"'); open != std::wstring::npos;) {
        const size_t close = line.find(L'"', open + 1);
        if (close == std::wstring::npos)
            break;
        out.push_back(line.substr(open + 1, close - open - 1));
        open = line.find(L'"', close + 1);
    }
    return out;
}

// The first word of a line: what stands between its leading blanks and the next blank, "=" or quote.
std::wstring FirstWord(const std::wstring& line)
{
    const size_t start = line.find_first_not_of(L" \t");
    if (start == std::wstring::npos)
        return std::wstring();
    // If no end character follows, find_first_of gives npos. The difference is then larger than
    // the rest of the line, and substr takes everything up to the end. A line starting with a
    // quote gives an empty word.
    return line.substr(start, line.find_first_of(L" \t=\"", start) - start);
}

bool IsNameChar(wchar_t c)
{
    // Compares ASCII ranges directly, so the result does not depend on the locale.
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// A call of a line: the name before a "(" (blanks allowed between), in lower case, and the
// arguments up to the ")": quoted texts and bare words, split at the commas between them.
struct TCall {
    std::wstring name;
    std::vector<std::wstring> args;
};

std::vector<TCall> Calls(const std::wstring& line)
{
    std::vector<TCall> out;
    // Each "(" is tried in turn, and the name is found by walking back from it, first over blanks
    // and then over name characters.
    for (size_t open = line.find(L'('); open != std::wstring::npos; open = line.find(L'(', open + 1)) {
        size_t end = open;
        while (end > 0 && (line[end - 1] == L' ' || line[end - 1] == L'\t'))
            --end;
        size_t start = end;
        while (start > 0 && IsNameChar(line[start - 1]))
            --start;
        // If another "(" comes before the ")", the outer call is passed over. In "if
        // (NpcIsAlive("A", "B"))" the "if" is dropped this way, and the inner parenthesis, tried
        // next, gives "npcisalive" with two arguments.
        const size_t close = line.find_first_of(L"()", open + 1);
        if (start == end || close == std::wstring::npos || line[close] != L')')
            continue;
        TCall call;
        // Scripts may spell a built-in in any case, while the table of built-ins is keyed in lower
        // case.
        for (size_t i = start; i < end; ++i)
            call.name += line[i] >= L'A' && line[i] <= L'Z' ? static_cast<wchar_t>(line[i] - L'A' + L'a') : line[i];
        for (size_t i = open + 1; i < close;) {
            if (line[i] == L',' || line[i] == L' ' || line[i] == L'\t') {
                ++i;
            } else if (line[i] == L'"') {
                const size_t quote = line.find(L'"', i + 1);
                // A quoted argument never runs past the closing parenthesis, even if its second
                // quote is missing or lies beyond it. Stepping to stop + 1 leaves out the quote
                // itself.
                const size_t stop = quote == std::wstring::npos || quote > close ? close : quote;
                call.args.push_back(line.substr(i + 1, stop - i - 1));
                i = stop + 1;
            } else {
                // Without a comma or blank the search gives npos, and the minimum then picks the
                // closing parenthesis.
                const size_t stop = std::min(line.find_first_of(L", \t", i), close);
                call.args.push_back(line.substr(i, stop - i));
                i = stop;
            }
        }
        out.push_back(call);
    }
    return out;
}

// Every name a shipped script hands the game, in an item line or as a literal argument of a built-in
// that looks it up, is a name of the scripts' language: an item, monster or spell of its tables, a
// skill of its string file, a person by name and description. The game looks most of them up only
// when the call runs, so a name of the other language would stop the game in play; the scripts'
// language is the same with the shipped game.ini and without one.
TEST(ContentScripts, EveryNameTheScriptsGiveIsOneOfTheScriptLanguage)
{
    for (const qvstring& file : {Data + L"game.ini", Data + L"no-such-game.ini"}) {
        SCOPED_TRACE(qv::UnicodeToStr(file));
        CKestruneConfig config(L"config");
        config.SetFileName(file);
        TGameTables t;
        CStringResource skillStrings;
        skillStrings.SetQuiet(true);
        // The lambda also loads the configuration, so it has to run before the player's language
        // is read from config below.
        const qvstring langScript = [&] {
            config.Load();
            return config.GetValue(L"lang_script").ToString();
        }();
        try {
            LoadLikeStartUp(t, langScript, config.GetValue(L"lang").ToString());
            skillStrings.LoadFile(Data + L"strings." + langScript + L".txt", L"STR_OTHER_BATTLE_SKILLS");
        } catch (qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
        // The second set of tables is filled only when the two languages differ. Otherwise info
        // already is in the script language.
        const TGameObjInfo& names = t.scriptLangDiffers ? t.scriptInfo : t.info;
        std::vector<qvstring> items, monsters, spells, skills, persons;
        for (const TItemInfo& i : names.items)
            items.push_back(i.name);
        for (const TMonsterInfo& m : names.monsters) {
            monsters.push_back(m.name);
            // Persons are kept as "name|description", the same form in which the call arguments
            // are joined below. They remain in the monster list as well.
            if (m.family == 255)
                persons.push_back(m.name + L"|" + m.description);
        }
        for (const TSpellInfo& s : names.spells)
            spells.push_back(s.name);
        // The 27 skill names stand in a row from this entry. The battle skills entry, loaded with
        // them, is no skill and stays out.
        const int first = skillStrings.GetIntID(L"STR_OTHER_SKILL_SIDEARMS");
        for (int k = 0; k < 27; ++k)
            skills.push_back(skillStrings.GetString(first + k));

        // Built-in: the argument positions that name an item (i), a monster (m), a spell (s), a skill (k)
        // or a person's name with the description after it (p).
        const std::map<std::wstring, std::vector<std::pair<size_t, char>>> calls = {
            {L"equipitem", {{0, 'i'}}}, {L"equipitembs", {{0, 'i'}}}, {L"addinvitem", {{0, 'i'}}},
            {L"addinvitemex", {{0, 'i'}}}, {L"equipammo", {{0, 'i'}}}, {L"equipammobs", {{0, 'i'}}},
            {L"npcaddinvitem", {{0, 'i'}}}, {L"definetradeitem", {{0, 'i'}}}, {L"additem", {{1, 'i'}}},
            {L"deleteitem", {{1, 'i'}}}, {L"addmonster", {{1, 'm'}}}, {L"addmonstertogroup", {{1, 'm'}}},
            {L"addcompanion", {{0, 'm'}}}, {L"npcaddspell", {{0, 's'}}}, {L"herolearnskill", {{0, 'k'}}},
            {L"herogetskilllevel", {{0, 'k'}}}, {L"npcisalive", {{0, 'p'}}}, {L"npcispresentinloc", {{1, 'p'}}},
            {L"npcsetgroup", {{0, 'p'}}}, {L"npcstartchat", {{0, 'p'}}}, {L"npcsetattitude", {{0, 'p'}}},
            {L"npcaddenemy", {{0, 'p'}, {2, 'p'}}}, {L"npcmakeheroenemy", {{0, 'p'}}}, {L"killnpc", {{1, 'p'}}},
            {L"npcsetactivity", {{0, 'p'}}}, {L"npcactivate", {{0, 'p'}}}, {L"npcdeactivate", {{0, 'p'}}},
        };
        // Counts the names seen by kind. Without the minimum counts at the end, a scan that found
        // no calls at all would pass.
        std::map<char, int> checked;
        const auto expect = [&](char kind, const qvstring& name, const std::string& where) {
            ++checked[kind];
            const std::vector<qvstring>& list = kind == 'i' ? items : kind == 'm' ? monsters : kind == 's' ? spells
                                                : kind == 'k' ? skills : persons;
            EXPECT_TRUE(HasName(list, name)) << where << ": " << kind << " \"" << qv::UnicodeToStr(name) << "\"";
        };
        for (const TShippedScript& script : ShippedScripts()) {
            // Decoding stops at the first bad byte, so names behind it would escape the check
            // unnoticed.
            ASSERT_TRUE(script.valid) << script.name;
            const std::vector<std::wstring> lines = CodeLines(script.text);
            for (size_t n = 0; n < lines.size(); ++n) {
                const std::string where = script.name + ":" + std::to_string(n + 1);
                const std::vector<std::wstring> quoted = Quoted(lines[n]);
                // An item line has an alias and then the name it stands for. With fewer than two
                // texts it gives no name to check and is scanned for calls like other lines.
                if (FirstWord(lines[n]) == L"item" && quoted.size() >= 2) {
                    const qvstring &alias = quoted[0], &name = quoted[1];
                    // An alias starting with "##" stands for a monster, other aliases for an item.
                    // A name that itself starts with "#" and goes on is not looked up, while an
                    // empty name or a bare "#" is checked and fails.
                    if (alias.rfind(L"##", 0) == 0)
                        expect('m', name, where);
                    else if (name.size() < 2 || name[0] != L'#')
                        expect('i', name, where);
                    continue;
                }
                for (const TCall& c : Calls(lines[n])) {
                    const auto found = calls.find(c.name);
                    if (found == calls.end())
                        continue;
                    const std::vector<std::wstring>& args = c.args;
                    for (const auto& [index, kind] : found->second) {
                        // A person takes two arguments, so the index after it must exist too. For
                        // npcaddenemy, with persons at 0 and 2, this means at least four
                        // arguments.
                        ASSERT_LT(index + (kind == 'p' ? 1 : 0), args.size()) << where;
                        const qvstring& name = args[index];
                        // An argument such as "#name" is not an item's own name and is no entry of
                        // the table.
                        if (kind == 'i' && name.size() > 1 && name[0] == L'#')
                            continue;
                        expect(kind, kind == 'p' ? name + L"|" + args[index + 1] : name, where);
                    }
                }
            }
        }
        // The scan reaches the shipped names: the starting sets, the stock, the reeve's hound, the lesson.
        EXPECT_GE(checked['i'], 20);
        EXPECT_GE(checked['m'], 1);
        EXPECT_GE(checked['k'], 1);
    }
}

// Polish letters and their plain Latin forms, for telling a word written without its letters.
const std::wstring PolishLetters = L"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
// Goes position by position with PolishLetters, so both must keep the same length and order. "ź"
// and "ż" share the plain "z".
const std::wstring PlainLetters = L"acelnoszzACELNOSZZ";

std::wstring Folded(const std::wstring& word)
{
    std::wstring out;
    for (wchar_t c : word) {
        // The Polish letter is replaced first and the result made lower case after that, so "Ż"
        // becomes "Z" and then "z", and "Żegnaj" ends as "zegnaj".
        const size_t at = PolishLetters.find(c);
        wchar_t plain = at == std::wstring::npos ? c : PlainLetters[at];
        if (plain >= L'A' && plain <= L'Z')
            plain = static_cast<wchar_t>(plain - L'A' + L'a');
        out += plain;
    }
    return out;
}

// Polish words that stand as they are beside a lettered twin.
const std::set<std::wstring> Homographs = {L"ze", L"ja", L"moja", L"twoja", L"swoja", L"ta", L"chce", L"piec"};

// The words of a text: runs of Latin and Polish letters.
std::vector<std::wstring> Words(const std::wstring& text)
{
    std::vector<std::wstring> out;
    std::wstring word;
    // The added blank ends the last word. Without it a text ending in a letter would lose that
    // word.
    for (wchar_t c : text + L" ") {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || PolishLetters.find(c) != std::wstring::npos) {
            word += c;
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    return out;
}

// Every shipped script is UTF-8 without a byte-order mark, and the Polish part of every text and
// answer of a conversation (the first of the "pl|en" parts) keeps its Polish letters: no word of
// it is the plain Latin form of a lettered word the Polish texts use ("Zegnaj" for "Żegnaj", "sie"
// for "się"), unless it is a word of its own: one of the Polish string file's, or one of the few
// the texts use beside a lettered twin ("ze" beside "że", "moja" beside "moją").
TEST(ContentScripts, ScriptsAreUtf8WithoutAMarkAndTheirPolishTextsKeepTheirLetters)
{
    CStringResource polish;
    polish.SetQuiet(true);
    polish.LoadFile(Data + L"strings.pl.txt", nullptr);
    std::set<std::wstring> plainWords;            // words of the Polish texts written without letters
    std::map<std::wstring, std::wstring> letters; // the plain form of a lettered word -> the word
    // Sorts the words of a text by whether they have a Polish letter. emplace keeps the first word
    // found for a plain form, which is enough to name an example in the message.
    const auto learn = [&](const std::wstring& text) {
        for (const std::wstring& w : Words(text)) {
            if (w.find_first_of(PolishLetters) == std::wstring::npos)
                plainWords.insert(Folded(w));
            else
                letters.emplace(Folded(w), w);
        }
    };
    for (const auto& entry : Entries(polish))
        learn(entry.second);

    // The Polish parts of the conversations, by script.
    std::vector<std::pair<std::string, std::wstring>> parts;
    // This pass collects from all scripts before the check starts, so a lettered word in one
    // script also exposes its plain form in a script sorted earlier.
    for (const TShippedScript& script : ShippedScripts()) {
        SCOPED_TRACE(script.name);
        EXPECT_NE(0, script.bytes.rfind("\xEF\xBB\xBF", 0)) << "a byte-order mark";
        EXPECT_TRUE(script.valid) << "not UTF-8";
        for (const std::wstring& line : CodeLines(script.text)) {
            const std::wstring first = FirstWord(line);
            const std::vector<std::wstring> quoted = Quoted(line);
            // Only texts with a bar have two languages. The part before the first bar is the
            // Polish one.
            if ((first == L"text" || first == L"option") && !quoted.empty() &&
                quoted[0].find(L'|') != std::wstring::npos) {
                const std::wstring polish = quoted[0].substr(0, quoted[0].find(L'|'));
                parts.emplace_back(script.name, polish);
                // Only lettered words are learned from the conversations, not plain ones.
                // Otherwise a word written without its letters would put itself on the list of
                // accepted words.
                for (const std::wstring& w : Words(polish))
                    if (w.find_first_of(PolishLetters) != std::wstring::npos)
                        letters.emplace(Folded(w), w);
            }
        }
    }
    // Conversations by number of lettered words. Asking for one that has no entry yields 0, so a
    // conversation that is missing or has lost its letters fails the last check.
    std::map<std::string, int> lettered;
    for (const auto& [name, text] : parts) {
        for (const std::wstring& w : Words(text)) {
            if (w.find_first_of(PolishLetters) != std::wstring::npos) {
                ++lettered[name];
                continue;
            }
            // "Zegnaj" folds to "zegnaj" and finds "Żegnaj". It is reported unless the Polish
            // string file uses the plain form or it is one of the listed homographs.
            const auto twin = letters.find(Folded(w));
            if (twin != letters.end() && plainWords.count(Folded(w)) == 0 && Homographs.count(Folded(w)) == 0)
                ADD_FAILURE() << name << ": \"" << qv::UnicodeToStr(w) << "\" in \"" << qv::UnicodeToStr(text)
                              << "\" is written without its letters (" << qv::UnicodeToStr(twin->second) << ")";
        }
    }
    // Every conversation says something in Polish with Polish letters.
    for (const char* dialog : {"bank.k", "brisca.k", "companion.k", "fenna.k", "ilvo.k", "maudra.k", "tull.k"})
        EXPECT_GT(lettered[dialog], 0) << dialog;
}

// The game's welcome greets the hero wherever the new game starts (the world's town or a single
// location from the command line), so it names no place of the world: no word of a location's
// display name. The place's own greeting is the start-up script's.
TEST(ContentStrings, TheWelcomeNamesNoPlace)
{
    for (const char* lang : {"pl", "en"}) {
        SCOPED_TRACE(lang);
        CStringResource r;
        r.SetQuiet(true);
        r.LoadFile(Data + L"strings." + qv::StrToUnicode(lang) + L".txt", nullptr);
        const std::vector<std::wstring> welcome = Words(r.GetString(L"STR_GAME_WELCOME"));
        // An empty welcome would contain no place name and pass without showing anything.
        ASSERT_FALSE(welcome.empty());
        std::ifstream in(std::string(KESTRUNE_CONTENT_DIR "/Data/locations.") + lang + ".ini", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A byte-order mark is accepted in this file and cut off, unlike in the scripts, where
        // another test refuses it.
        if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
            bytes.erase(0, 3);
        bool valid = false;
        const std::wstring names = DecodeUtf8(bytes, valid);
        ASSERT_TRUE(valid);
        int places = 0;
        // Serves here only to split the file into lines and cut off comments. Lines without a
        // quote or an equals sign, such as section headings, name no place.
        for (const std::wstring& line : CodeLines(names)) {
            const size_t open = line.find(L'"');
            if (open == std::wstring::npos || line.find(L'=') == std::wstring::npos)
                continue;
            for (const std::wstring& word : Words(line.substr(open))) {
                // The proper names: capitalised words of four letters and more.
                if (word.size() < 4 || Folded(word.substr(0, 1)) == word.substr(0, 1))
                    continue;
                ++places;
                // Whole words are compared with their case, so a place name counts only in exactly
                // the form it has in the list.
                EXPECT_EQ(welcome.end(), std::find(welcome.begin(), welcome.end(), word)) << qv::UnicodeToStr(word);
            }
        }
        // A missing or empty location file would leave nothing to compare. The count makes that
        // fail.
        EXPECT_GT(places, 5);
    }
}

} // namespace
