/*
 * Exercises a named list of settings in which an entry has a default and, beside it, a current
 * value that GetValue answers with. AddValue supplies the default, Reset makes it current, and
 * SetValue replaces the current value. SetType picks the INI or XML form and must come before Save
 * or Load. Load(false) fills settings that are already declared, while Load(true) takes the list
 * itself from the file. Tests that save or load hold a ScratchDir until they end, and several
 * share the six settings of AddGameSettings.
 */
#include "QVLib/CConfig.h"

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "common/ScratchDir.h"

namespace {

using qv::CConfig;
using qv::CVariant;

// The settings of the game's own configuration, a few of each type.
void AddGameSettings(CConfig& config)
{
    // The order matters to the callers: IniSaveAndLoad compares the saved text line by line, and
    // the look-up test expects lang at index 0 and a later LANG at index 6.
    config.AddValue(L"lang", CVariant(L"en"));
    config.AddValue(L"fps_limit", CVariant(static_cast<unsigned short>(30)));
    config.AddValue(L"one_line_log", CVariant(false));
    config.AddValue(L"center_radius", CVariant(static_cast<unsigned char>(5)));
    config.AddValue(L"scale", CVariant(1.5f));
    // Larger than 4294967295, so a path that narrowed it to 32 bits would change it.
    config.AddValue(L"seed", CVariant(12345678901ull));
}

std::wstring ErrorOf(CConfig& config, bool load)
{
    // Returns an empty string when nothing was thrown, so callers compare with L"" to tell success
    // from failure. Another kind of exception is not caught here and fails the test that called.
    try {
        if (load)
            config.Load(false);
        else
            config.Save();
    } catch (const qv::CException& e) {
        return e.GetShortMessage();
    }
    return L"";
}

TEST(CConfigTest, ValuesDefaultsAndNames)
{
    CConfig config(L"config");
    EXPECT_EQ(config.GetFileName(), L"config.cfg");
    config.AddValue(L"Lang", CVariant(L"en"));
    // A name that differs only in case is kept as a second entry, but look-ups and SetValue reach
    // the first one.
    config.AddValue(L"lang", CVariant(L"second"));
    EXPECT_EQ(config.GetValue(L"lang").GetType(), qv::VT_NONE);
    config.Reset();
    EXPECT_EQ(config.GetValue(L"LANG").ToString(), L"en");

    // The new value brings its own type: a setting declared as text becomes VT_INT.
    config.SetValue(L"LaNg", CVariant(7));
    EXPECT_EQ(config.GetValue(L"lang").GetType(), qv::VT_INT);
    EXPECT_EQ(config.GetValues()[1].value.ToString(), L"second");
    // An unknown name is ignored and not added, so the count stays at 2.
    config.SetValue(L"unknown", CVariant(1));
    EXPECT_EQ(config.GetValues().size(), 2u);
    EXPECT_EQ(config.GetValue(L"unknown").GetType(), qv::VT_NONE);

    // The last row casts the bare number 2 to the enum: the name still ends in .xml and GetType
    // gives the number back unchanged.
    const struct {
        qv::EConfigType type;
        const wchar_t* fileName;
    } rows[] = {{qv::CT_INI, L"config.ini"}, {qv::CT_XML, L"config.xml"},
                {static_cast<qv::EConfigType>(2), L"config.xml"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        config.SetType(row.type, qv::CE_UTF8);
        EXPECT_EQ(config.GetType(), row.type);
        EXPECT_EQ(config.GetFileName(), row.fileName);
    }
    config.RemoveAllValues();
    EXPECT_TRUE(config.GetValues().empty());
}

// Look-ups go through an index of the names: it must give what a scan of the list in order gives
// after every change of the names, in every instance.
TEST(CConfigTest, LookUpsFollowEveryChangeOfTheNames)
{
    ktest::ScratchDir dir;
    // The reference answer: the first entry in list order whose name is equal without regard to
    // case, or "(none)" when there is no such entry.
    const auto scan = [](const CConfig& config, const std::wstring& name) {
        for (const qv::SConfigValue& v : config.GetValues())
            if (qv::equals(v.name, name, false))
                return v.value.ConvertToString();
        return std::wstring(L"(none)");
    };
    const auto expectAsScan = [&scan](const CConfig& config, const char* step) {
        SCOPED_TRACE(step);
        // U+0104 and U+0105 are the capital and small forms of one letter, so the index and the
        // scan must also agree on case beyond ASCII. An empty name is looked up as well.
        for (const wchar_t* name : {L"lang", L"LANG", L"Fps_Limit", L"seed", L"\u0104b", L"\u0105B", L"new", L""}) {
            const CVariant value = config.GetValue(name);
            EXPECT_EQ(value.GetType() == qv::VT_NONE ? std::wstring(L"(none)") : value.ConvertToString(),
                      scan(config, name))
                << qv::UnicodeToStr(name);
        }
    };
    CConfig config(L"config");
    expectAsScan(config, "empty");
    AddGameSettings(config);
    // Values must be current before they are compared: GetValue answers VT_NONE for an unset one,
    // which reads as "(none)" here, while the scan returns the text of any entry it finds.
    config.Reset();
    expectAsScan(config, "the game's settings");
    // Added after look-ups have already run, so an index built by them and not refreshed would
    // miss the new names.
    config.AddValue(L"LANG", CVariant(L"second"));
    config.AddValue(L"\u0104B", CVariant(L"upper"));
    config.AddValue(L"\u0105b", CVariant(L"lower"));
    config.Reset();
    EXPECT_EQ(config.GetValue(L"Lang").ToString(), L"en") << "the first of equal names wins";
    config.SetValue(L"lAnG", CVariant(L"pl"));
    EXPECT_EQ(config.GetValues()[0].value.ToString(), L"pl");
    EXPECT_EQ(config.GetValues()[6].value.ToString(), L"second");
    expectAsScan(config, "names added after a look-up");

    // The copy gains a name and the original loses them all, so an index shared between the two
    // would give wrong answers in at least one of them.
    CConfig copy = config;
    copy.AddValue(L"new", CVariant(1));
    copy.Reset();
    config.RemoveAllValues();
    expectAsScan(config, "removed");
    expectAsScan(copy, "a copy, its original emptied");
    // The step before looked up "new" and missed; that miss must not be remembered once the name
    // exists.
    config.AddValue(L"new", CVariant(2));
    config.Reset();
    expectAsScan(config, "added again");

    for (const qv::EConfigType type : {qv::CT_INI, qv::CT_XML}) {
        copy.SetType(type, qv::CE_UTF8);
        copy.Save();
        CConfig imported(L"config");
        imported.AddValue(L"seed", CVariant(1));
        // This look-up runs against the list as it was before the import, so Load(true) has to
        // discard whatever the look-up built.
        EXPECT_EQ(imported.GetValue(L"seed").GetType(), qv::VT_NONE);
        imported.SetType(type, qv::CE_UTF8);
        imported.Load(true);
        imported.Reset();
        expectAsScan(imported, type == qv::CT_INI ? "imported from INI" : "imported from XML");
        EXPECT_EQ(imported.GetValue(L"new").ToString(), L"1");
    }
}

TEST(CConfigTest, IniSaveAndLoad)
{
    ktest::ScratchDir dir;
    CConfig out(L"config");
    AddGameSettings(out);
    out.SetType(qv::CT_INI, qv::CE_DETECT);
    // Reset comes before SetValue, so the other five settings are written with their defaults and
    // lang with the new text.
    out.Reset();
    out.SetValue(L"lang", CVariant(L"pl pl"));
    out.Save();
    // Encoding 0 saves in the 8-bit form, without a mark.
    EXPECT_EQ(ktest::ReadBytes("config.ini"), "[config]\r\nlang = \"pl pl\"\r\nfps_limit = 30\r\none_line_log = 0\r\n"
                                              "center_radius = 5\r\nscale = 1.50\r\nseed = 12345678901\r\n");

    CConfig in(L"config");
    AddGameSettings(in);
    // Not in the saved file: after Load(false) it answers with its default, 9, although Reset was
    // not called.
    in.AddValue(L"absent", CVariant(static_cast<unsigned int>(9)));
    in.SetType(qv::CT_INI, qv::CE_DETECT);
    in.Load(false);
    EXPECT_EQ(in.GetValue(L"lang").ToString(), L"pl pl");
    EXPECT_EQ(in.GetValue(L"fps_limit").ToWord(), 30);
    // The file holds only the text 30; the type comes from the default declared in
    // AddGameSettings.
    EXPECT_EQ(in.GetValue(L"fps_limit").GetType(), qv::VT_WORD);
    EXPECT_FLOAT_EQ(in.GetValue(L"scale").ToFloat(), 1.5f);
    EXPECT_EQ(in.GetValue(L"seed").ToDWord64(), 12345678901ull);
    EXPECT_EQ(in.GetValue(L"absent").ToDWord(), 9u);

    // The import form makes every entry a setting with its raw text.
    CConfig imported(L"config");
    imported.AddValue(L"dropped", CVariant(1));
    imported.SetType(qv::CT_INI, qv::CE_DETECT);
    imported.Load(true);
    // Six entries from the file and no "dropped": the import replaces the list and does not add to
    // it.
    ASSERT_EQ(imported.GetValues().size(), 6u);
    EXPECT_EQ(imported.GetValue(L"lang").GetType(), qv::VT_NONE);
    imported.Reset();
    // The quotation marks stay because the raw text is taken unparsed, whereas the typed load
    // above removed them.
    EXPECT_EQ(imported.GetValue(L"lang").ToString(), L"\"pl pl\"");
    EXPECT_EQ(imported.GetValue(L"fps_limit").ToString(), L"30");
}

TEST(CConfigTest, IniLoadErrors)
{
    ktest::ScratchDir dir;
    CConfig config(L"config");
    AddGameSettings(config);
    config.SetType(qv::CT_INI, qv::CE_ANSI);

    // A missing file leaves every setting at its default.
    config.Load(false);
    EXPECT_EQ(config.GetValue(L"fps_limit").ToWord(), 30);

    ASSERT_TRUE(ktest::WriteBytes("config.ini", "[config]\nfps_limit = fast\n"));
    EXPECT_EQ(ErrorOf(config, true), L"config.ini, line 2: Invalid type: fps_limit");
    ASSERT_TRUE(ktest::WriteBytes("config.ini", "[other]\nfps_limit = 1\n"));
    // The section is looked up by the config's own name. No line is given, as a missing section
    // has none to point to.
    EXPECT_EQ(ErrorOf(config, true), L"config.ini: Section not found: config");
    ASSERT_TRUE(ktest::WriteBytes("config.ini", "[config]\nfps_limit = \n"));
    EXPECT_EQ(ErrorOf(config, true), L"config.ini, line 2: Invalid expression found in section: config");

    CConfig imported(L"config");
    imported.AddValue(L"x", CVariant(1));
    imported.SetType(qv::CT_INI, qv::CE_ANSI);
    qv::RemoveFile(L"config.ini");
    imported.Load(true);
    // An INI import of a missing file empties the list; the XML import at the end of
    // XmlSaveAndLoad keeps it.
    EXPECT_TRUE(imported.GetValues().empty());
}

TEST(CConfigTest, IniSaveNeverWritesWhatLoadRefuses)
{
    ktest::ScratchDir dir;
    // A setting never set is written with its default's text.
    CConfig config(L"config");
    AddGameSettings(config);
    config.AddValue(L"name", CVariant());
    config.SetType(qv::CT_INI, qv::CE_UTF8);
    // Reset was not called, so no setting is current at this point; the untyped "name" has to come
    // back as an empty string.
    config.Save();
    CConfig back(L"config");
    AddGameSettings(back);
    back.AddValue(L"name", CVariant());
    back.SetType(qv::CT_INI, qv::CE_UTF8);
    back.Load(false);
    EXPECT_EQ(back.GetValue(L"lang").ToString(), L"en");
    EXPECT_EQ(back.GetValue(L"fps_limit").ToWord(), 30);
    EXPECT_EQ(back.GetValue(L"name").ToString(), L"");

    // Each row would fail or change on the way back: quotation marks, semicolons, brackets and
    // line ends disturb the line, 255 is above the 254 that the unsigned char reader accepts,
    // "fast" is no number for a word setting, and the float reader takes no minus sign.
    const struct {
        const wchar_t* name;
        CVariant value;
    } refused[] = {
        {L"lang", CVariant(L"say \"hi\"")},
        {L"lang", CVariant(L"a;b")},
        {L"lang", CVariant(L"[x]")},
        {L"lang", CVariant(L"two\nlines")},
        {L"center_radius", CVariant(static_cast<unsigned char>(255))},
        {L"fps_limit", CVariant(L"fast")},
        {L"scale", CVariant(-1.0f)},
    };
    for (const auto& row : refused) {
        const std::wstring text = row.value.ConvertToString();
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        // Removed first, so that the FileExists check below shows that the refused Save left no
        // file.
        qv::RemoveFile(L"config.ini");
        CConfig c(L"config");
        AddGameSettings(c);
        c.SetType(qv::CT_INI, qv::CE_UTF8);
        c.Reset();
        c.SetValue(row.name, row.value);
        EXPECT_NE(ErrorOf(c, false), L"");
        EXPECT_FALSE(qv::FileExists(L"config.ini"));
    }

    // The name becomes the section header, and the parser refuses an underscore there.
    CConfig badSection(L"my_config");
    badSection.AddValue(L"k", CVariant(1));
    badSection.SetType(qv::CT_INI, qv::CE_UTF8);
    EXPECT_NE(ErrorOf(badSection, false), L"");
}

TEST(CConfigTest, XmlSaveAndLoad)
{
    ktest::ScratchDir dir;
    CConfig out(L"config");
    AddGameSettings(out);
    out.SetType(qv::CT_XML, qv::CE_UTF8);
    out.Reset();
    // Angle brackets and the ampersand are XML markup, so they come back intact only if the writer
    // escapes them.
    out.SetValue(L"lang", CVariant(L"a <b> & c"));
    out.Save();
    // The UTF-8 byte order mark; the reader below is given CE_DETECT and no explicit encoding.
    EXPECT_EQ(ktest::ReadBytes("config.xml").substr(0, 3), "\xEF\xBB\xBF");

    CConfig in(L"config");
    AddGameSettings(in);
    in.AddValue(L"absent", CVariant(3));
    in.SetType(qv::CT_XML, qv::CE_DETECT);
    in.SetValue(L"absent", CVariant(4)); // no setting is current before a reset
    in.Load(false);
    EXPECT_EQ(in.GetValue(L"lang").ToString(), L"a <b> & c");
    EXPECT_EQ(in.GetValue(L"fps_limit").ToWord(), 30);
    EXPECT_EQ(in.GetValue(L"fps_limit").GetType(), qv::VT_WORD);
    EXPECT_FLOAT_EQ(in.GetValue(L"scale").ToFloat(), 1.5f);
    EXPECT_EQ(in.GetValue(L"absent").GetType(), qv::VT_INT);
    // The file has no such entry, so the value set before the load stays, not the default 3.
    EXPECT_EQ(in.GetValue(L"absent").ToInt(), 4);

    CConfig imported(L"config");
    imported.SetType(qv::CT_XML, qv::CE_UTF8);
    imported.Load(true);
    ASSERT_EQ(imported.GetValues().size(), 6u);
    imported.Reset();
    EXPECT_EQ(imported.GetValue(L"center_radius").ToString(), L"5");

    // A missing file changes nothing in either form.
    CConfig missing(L"absentfile");
    missing.AddValue(L"k", CVariant(1));
    missing.SetType(qv::CT_XML, qv::CE_UTF8);
    missing.Load(true);
    EXPECT_EQ(missing.GetValues().size(), 1u);
}

TEST(CConfigTest, OtherTypesDoNothing)
{
    ktest::ScratchDir dir;
    CConfig config(L"config");
    config.AddValue(L"k", CVariant(1));
    // With this type Save writes no config.cfg, and even the import form of Load leaves the list
    // alone.
    config.SetType(static_cast<qv::EConfigType>(5), qv::CE_UTF8);
    config.Save();
    config.Load(true);
    EXPECT_FALSE(qv::FileExists(L"config.cfg"));
    EXPECT_EQ(config.GetValues().size(), 1u);
}

} // namespace
