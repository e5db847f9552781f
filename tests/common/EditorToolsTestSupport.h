#pragma once

// The editor tools' tests (the world validator, the batch location tools): the game with its
// message boxes written down, the game object under Xvfb, a scratch copy of the shipped content for
// runs of the program, and location and world files written into the working directory's "Data/"
// by the game's own writers (a game context must be installed). Include it after gtest: the
// fixture pulls in Xlib.

#include "common/GameWindowFixture.h"
#include "common/ScratchDir.h"
#include "game/CGame.h"
#include "game/base/KestruneDefs.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace ktest {

// The game with its message boxes written down instead of shown.
class CRecordingGame : public CGame {
public:
    void ImportantMsg(const qvstring& text, bool) override { m_Messages.push_back(text); }
    std::vector<qvstring> m_Messages;
};

using CToolGameFixture = CGameWindowFixture<CRecordingGame>;

// For runs of the program under Xvfb: a scratch copy of the shipped content with the Tahoma font
// (where the system has it) and an empty "Save/", the working directory of the test.
class CToolProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(EnsureXDisplay(&reason)) << reason;
        ASSERT_NO_FATAL_FAILURE(CopyContentHere());
    }

    ScratchDir m_dir;
    CXClient m_client;
};

struct SPortal {
    uint16_t x, y, value;
    qvstring text;
    uint32_t param;
};

// A location file of Data/Locations/ with the portals.
inline void WriteMap(const qvstring& name, uint16_t width, uint16_t height, const std::vector<SPortal>& portals)
{
    CLoc loc;
    loc.CreateLoc(name, width, height, 0, 0);
    for (const SPortal& p : portals)
        loc.AddPortal(p.value, p.x, p.y, p.text, p.param);
    loc.SaveToFile(qvstring(Dir_Maps) + name, true);
}

struct SCell {
    const wchar_t* uid;
    const wchar_t* file;
    uint8_t randomKind;
    uint8_t siteMark = 0;
};

// Data/big.world with one row of cells.
inline void WriteWorld(const std::vector<SCell>& cells)
{
    CWorld world;
    world.Resize(static_cast<uint16_t>(cells.size()), 1);
    for (size_t i = 0; i < cells.size(); ++i) {
        TWorldLocInfo& cell = world.m_Cells.At(static_cast<uint16_t>(i), 0);
        cell.m_UID = cells[i].uid;
        cell.m_FileName = cells[i].file;
        cell.m_RandomKind = cells[i].randomKind;
        cell.m_SiteMark = cells[i].siteMark;
        cell.m_X = static_cast<uint16_t>(i);
        cell.m_Y = 0;
    }
    world.Save(qvstring(Dir_Data) + L"big.world", false);
}

} // namespace ktest
