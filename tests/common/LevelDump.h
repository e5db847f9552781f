#pragma once

// Generated levels as text, for the seed catalogue: a game context holding the shipped game-data
// tables (Polish for the scripts, English for the player), a readable dump of a location's layers,
// creatures and items, and the comparison with a committed golden file. Setting
// KESTRUNE_UPDATE_GOLDEN=1 in the environment rewrites the golden files instead of comparing (review
// the diff before committing it).

#include "common/TestGameContext.h"
#include "creatures/CMonster.h"
#include "items/CItem.h"
#include "world/CLoc.h"
#include "world/GameTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace ktest {

// A test game context with the shipped tables, as start-up loads them with the shipped languages:
// the scripts' names in Polish, the English interface laid over them.
class CContentContext : public CTestGameContext {
public:
    CContentContext()
    {
        TGameTables tables;
        LoadGameTables(tables, qv::StrToUnicode(KESTRUNE_CONTENT_DIR "/Data/"), L"pl", L"en");
        m_Info = std::move(tables.info);
        m_HeroInfo = std::move(tables.heroes);
        m_MonStrength = std::move(tables.strengths);
        m_ScriptInfo = std::move(tables.scriptInfo);
        m_bScriptLangDiffers = tables.scriptLangDiffers;
    }
};

// One line per row for the terrain ("tt" two hex digits, low byte) and the objects ("oo" two hex
// digits of the low byte, ".." none), then one line per special object, creature and item stack.
inline std::string DumpLevel(CLoc& loc)
{
    std::ostringstream out;
    char buf[160];
    std::snprintf(buf, sizeof buf, "size %u x %u flags 0x%x base %u\n", loc.m_Width, loc.m_Height, loc.m_Flags,
                  loc.m_BaseTerrain);
    out << buf << "terrain\n";
    for (uint16_t y = 0; y < loc.m_Height; ++y) {
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            std::snprintf(buf, sizeof buf, "%02x", loc.m_TerrainMap.At(x, y) & 0xFF);
            out << buf;
        }
        out << '\n';
    }
    out << "objects\n";
    for (uint16_t y = 0; y < loc.m_Height; ++y) {
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            const uint16_t o = loc.m_ObjectMap.At(x, y);
            if (o >= NO_OBJECT) {
                out << "..";
            } else {
                std::snprintf(buf, sizeof buf, "%02x", o & 0xFF);
                out << buf;
            }
        }
        out << '\n';
    }
    out << "special\n";
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            TSpecialObject& s = loc.m_SpecialMap.At(x, y);
            if (!s.m_Present)
                continue;
            std::snprintf(buf, sizeof buf, "(%u,%u) type %u value %u param 0x%x text \"%s\"\n", x, y, s.m_Type,
                          s.m_Value, s.m_Param, qv::UnicodeToStr(s.GetText()).c_str());
            out << buf;
        }
    out << "creatures\n";
    for (size_t i = 0; i < loc.m_Monsters.size(); ++i) {
        const CMonster* m = loc.m_Monsters[i];
        if (!m)
            continue;
        std::snprintf(buf, sizeof buf, "#%zu type %u at (%d,%d) ai %u present %u\n", i, m->m_MonType, m->m_Pos.x,
                      m->m_Pos.y, m->m_Activity, m->m_Present);
        out << buf;
    }
    out << "items\n";
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x)
            for (const CItem& item : loc.m_ItemMap.At(x, y)) {
                std::snprintf(buf, sizeof buf, "(%u,%u) type %u count %u flags 0x%x material %u extra %u\n", x, y,
                              item.m_Type, item.m_Count, item.m_Flags, item.m_Material, item.m_Extra);
                out << buf;
            }
    return out.str();
}

// Compares text with tests/data/levels/<name>.txt; KESTRUNE_UPDATE_GOLDEN=1 writes it instead.
inline void ExpectGolden(const std::string& name, const std::string& text)
{
    const std::string path = std::string(KESTRUNE_TEST_DATA) + "/levels/" + name + ".txt";
    const char* update = std::getenv("KESTRUNE_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        ASSERT_TRUE(file.good()) << "cannot write " << path;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << "missing golden file " << path << " (run with KESTRUNE_UPDATE_GOLDEN=1)";
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(golden.str(), text) << "level differs from " << path;
}

} // namespace ktest
