#pragma once

// Shared set-up of the world and location tests: a game context with small
// game-data tables, a configuration and a string table, working in a scratch
// directory that holds "Data/" with the location-names file.

#include "common/ScratchDir.h"
#include "common/TestGameContext.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wtest {

using Bytes = std::string;

// Object types: 0 a wall, 1 a passable floor object, 18/19 stairs (passable), 30 a
// closed door (not passable), 32 an open door (passable).
// Monster types: 0 a rat, 1 a person, 2 a large beast (flag 2).
class CWorldContext : public CTestGameContext {
public:
    CWorldContext() : m_Config(L"config")
    {
        m_Config.Reset();
        m_pConfig = &m_Config;
        m_pStrings = &m_Strings;
        // As many terrains and objects as the shipped tables: a location file's tiles must name entries.
        m_Info.terrains.resize(27);
        for (size_t i = 0; i < m_Info.terrains.size(); ++i)
            m_Info.terrains[i].deflocname = L"Land " + std::to_wstring(i);
        m_Info.objects.resize(222);
        m_Info.objects[1].flags = 1;
        m_Info.objects[18].flags = 1;
        m_Info.objects[19].flags = 1;
        m_Info.objects[32].flags = 1;
        m_Info.items.resize(200);
        m_Info.items[20].durab = 40;
        m_Info.monsters.resize(3);
        for (auto& m : m_Info.monsters) {
            m.name = L"beast";
            m.hp = 10;
        }
        m_Info.monsters[1].name = L"townsman";
        m_Info.monsters[2].flags = 2;
        m_Info.materials.resize(10);
        std::filesystem::create_directories("Data/Locations");
        std::filesystem::create_directories("Data/Scripts");
        WriteLocNames("[locnames]\ndefault_unknown = \"Somewhere\"\ndefault_random_dungeon = \"Deep %u\"\n"
                      "[worldparts]\nworldpart0 = \"Fens\"\n");
    }

    static void WriteLocNames(const std::string& text)
    {
        ktest::WriteBytes("Data/locations.en.ini", text);
    }

    ktest::ScratchDir m_Dir;
    CKestruneConfig m_Config;
    CStringResource m_Strings;
};

inline Bytes Read(const std::string& path)
{
    return ktest::ReadBytes(path);
}

inline void Write(const std::string& path, const Bytes& bytes)
{
    ASSERT_TRUE(ktest::WriteBytes(path, bytes)) << path;
}

} // namespace wtest
