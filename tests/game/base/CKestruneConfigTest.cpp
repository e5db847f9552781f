/*
 * Loads, saves and queries the game's settings with small ini files, covering the defaults, the
 * language lists and failed loads. A test makes its scratch directory first, then names the
 * settings file and calls Load. Values are compared as text and failures by the exception's short
 * message, and some results are checked after a failed load too, which pins down how far loading
 * got.
 */
#include "game/base/CKestruneConfig.h"

#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "common/ScratchDir.h"

#include <gtest/gtest.h>

namespace {

TEST(CKestruneConfigTest, DefaultsWithoutAFile)
{
    ktest::ScratchDir dir;
    CKestruneConfig cfg(L"config");
    cfg.SetFileName(L"Data/game.ini");
    // A file that doesn't exist is no error: Load returns normally with the defaults in place.
    cfg.Load();
    EXPECT_EQ(cfg.GetValue(L"lang").ConvertToString(), L"en");
    EXPECT_EQ(cfg.GetValue(L"lang_script").ConvertToString(), L"pl");
    EXPECT_EQ(cfg.GetValue(L"fps_limit").ConvertToString(), L"30");
    EXPECT_EQ(cfg.GetValue(L"world").ConvertToString(), L"big.world");
    EXPECT_EQ(cfg.GetLangCount(), 2u);
    // The lookup ignores case: the language is listed as en.
    EXPECT_EQ(cfg.GetLangID(L"EN"), 1u);
    EXPECT_FALSE(cfg.m_OneLineLog);
    EXPECT_TRUE(cfg.m_LogColors);
    EXPECT_TRUE(cfg.m_LogImages);
    // The default lang is en and the default lang_script is pl, so the two differ.
    EXPECT_TRUE(cfg.m_ScriptLangDiffers);
    try {
        cfg.GetLangID(L"de");
        FAIL();
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"Language not defined: de");
    }
}

TEST(CKestruneConfigTest, FileValuesAndLanguageLists)
{
    struct {
        const char* ini;
        const wchar_t* error; // nullptr: loads
        // Compared only when the load succeeds, so the number has no effect in rows that name an
        // error.
        unsigned langs;
        // Checked after a failed load as well. A bad language list is found after this flag is
        // set, so en against pl gives true there, while a reader error leaves it false.
        bool differs;
        const wchar_t* fps;
    } rows[] = {
        {"[config]\nfps_limit = 60\n", nullptr, 2, true, L"60"},
        {"[config]\nlang = \"PL\"\n", nullptr, 2, false, L"30"},
        {"[config]\nall_available_langs = \"pl||en\"\n", L"game.ini: Incorrect language identifier ", 0, true, L"30"},
        {"[config]\nall_available_langs = \"pl|\"\n", L"game.ini: Incorrect language identifier ", 0, true, L"30"},
        {"[config]\nall_available_langs = \"pl|eng\"\n", L"game.ini: Incorrect language identifier eng", 0, true,
         L"30"},
        {"[config]\nall_available_langs = \"\"\n", L"game.ini: No languages found.", 0, true, L"30"},
        // The reader's errors name the file and line; they stop the loading before the flags are set, a
        // bad value after the reset to the defaults, a bad line before it.
        {"[config]\nlang = \"en\"\nfps_limit = fast\n", L"game.ini, line 3: Invalid type: fps_limit", 2, false,
         L"30"},
        {"", L"game.ini: Buffer not ready", 2, false, L""},
        {"lang = \"en\"\n", L"game.ini, line 1: Orphan value", 2, false, L""},
        {"[config]\nall_available_langs = \"de|fr|pl\"\n", nullptr, 3, true, L"30"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.ini);
        ktest::ScratchDir dir;
        ASSERT_TRUE(ktest::WriteBytes("game.ini", r.ini));
        CKestruneConfig cfg(L"config");
        cfg.SetFileName(L"game.ini");
        try {
            cfg.Load();
            // Reached only when Load didn't throw, so a row that expects an error fails here.
            EXPECT_EQ(r.error, nullptr);
            EXPECT_EQ(cfg.GetLangCount(), r.langs);
        } catch (const qv::CException& e) {
            ASSERT_NE(r.error, nullptr);
            EXPECT_EQ(e.GetShortMessage(), r.error);
        }
        EXPECT_EQ(cfg.m_ScriptLangDiffers, r.differs);
        EXPECT_EQ(cfg.GetValue(L"fps_limit").ConvertToString(), r.fps);
    }
}

TEST(CKestruneConfigTest, WrittenDefaultsReadBack)
{
    ktest::ScratchDir dir;
    CKestruneConfig out(L"config");
    // Reset fills in the defaults, because no Load has run on this object.
    out.Reset();
    out.SetFileName(L"game.ini");
    out.Save();
    ASSERT_TRUE(qv::FileExists(L"game.ini"));
    CKestruneConfig in(L"config");
    in.SetFileName(L"game.ini");
    in.Load();
    // Stops the test before the loop reads by index. The loop's bound repeats the 11, so a new
    // setting changes both.
    ASSERT_EQ(in.GetValues().size(), 11u);
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(in.GetValues()[i].value.ConvertToString(), out.GetValues()[i].value.ConvertToString()) << i;
}

} // namespace
