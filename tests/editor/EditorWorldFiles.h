#pragma once

// Location files and world files of the editor's tests, written into the working directory's
// "Data/" by the game's own writers (a game context must be installed).

#include "game/base/KestruneDefs.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <cstdint>
#include <vector>

namespace ktest {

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
