#pragma once

// For the tests of one window on the GUI under Xvfb: SetUp works in a scratch folder, writes the
// test's string file there as "strings.txt", loads it as the game's strings and opens the GUI;
// TearDown takes the strings away again. A test that sets up more adds it in its own SetUp after
// this one's and takes it down in its TearDown before this one's.

#include "game/base/CStringResource.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"
#include "common/ScratchDir.h"

#include <string>

namespace ktest {

class CStringWindowTest : public ::testing::Test {
protected:
    explicit CStringWindowTest(const char* stringFile) : m_StringFile(stringFile) {}

    void SetUp() override
    {
        ASSERT_TRUE(WriteBytes("strings.txt", m_StringFile));
        strings.LoadFile(L"strings.txt", nullptr);
        CStringResource::SetGame(&strings);
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
    }
    void TearDown() override { CStringResource::SetGame(nullptr); }

    ScratchDir dir;
    CStringResource strings;
    CGuiTestDevice gui;

private:
    const char* m_StringFile;
};

} // namespace ktest
