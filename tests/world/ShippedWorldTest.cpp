// Loads the shipped world and every shipped location through the game's own
// loaders with the shipped tables, checks the rules the game relies on (portal
// targets, scripts, the cells that must stay open) and that saving them again
// gives the same bytes; then runs the content tool on the sources and compares
// what it writes with the shipped files.

#include "common/ScratchDir.h"
#include "common/TestGameContext.h"

#include "QVLib/CException.h"
#include "QVLib/qvstring.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "game/base/KestruneDefs.h"
#include "items/CItem.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/GameStruct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// This directory comes from the build. SetUp makes it the working directory, so paths such as
// "Data/big.world" and "Source" further down are relative to it.
const std::string Content = KESTRUNE_CONTENT_DIR;

// The shipped configuration, the tables in the script language (the one the NPC
// scripts and the expectations below use) and the interface texts.
class CShippedContext : public CTestGameContext {
public:
    // The base class reaches the configuration and the texts through pointers, and here they point
    // at this object's own members. An instance must therefore stay at its address; the fixture
    // keeps it on the heap behind a unique_ptr.
    CShippedContext() : m_Config(L"config")
    {
        m_Config.SetFileName(qvstring(Dir_Data) + L"game.ini");
        // Loading comes before the lines below because the table language and the name of the
        // texts file are both looked up in the configuration.
        m_Config.Load();
        m_pConfig = &m_Config;
        m_pStrings = &m_Strings;
        // Two separate keys are in play: lang_script picks the language of the tables, lang that
        // of the interface texts, so the two may differ.
        const qvstring script = m_Config.GetValue(L"lang_script").ToString();
        GetMonsterInfo(Dir_Data, script, m_Info.monsters, false);
        GetItemInfo(Dir_Data, script, m_Info.items, false);
        GetTerrainInfo(Dir_Data, script, m_Info.terrains, false);
        GetObjectInfo(Dir_Data, script, m_Info.objects, false);
        GetSpellInfo(Dir_Data, script, m_Info.spells, false);
        GetMatInfo(Dir_Data, script, m_Info.materials, false);
        GetEncounterInfo(Dir_Data, script, m_Info.encounters, false);
        m_Strings.LoadFile(qvstring(Dir_Data) + L"strings." + m_Config.GetValue(L"lang").ToString() + L".txt",
                           nullptr);
    }

    CKestruneConfig m_Config;
    CStringResource m_Strings;
};

// Googletest builds a new fixture for each test, so every test starts with its own game context,
// world and scratch directory. The world is destroyed before the context, since members go in
// reverse order of declaration.
class ShippedWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process and is not put back afterwards. A
        // relative content path would be resolved from wherever the previous test left the
        // process, so it has to be absolute when several tests run in one process.
        ASSERT_EQ(chdir(Content.c_str()), 0) << Content;
        try {
            // The context is created first, so the tables and texts are in place when the world is
            // read. A qv::CException from either step becomes a failure carrying its text, and a
            // fatal failure in SetUp keeps the test body from running.
            m_pGame = std::make_unique<CShippedContext>();
            m_World.Load(L"big.world", false);
        } catch (const qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
        // Cells are visited row by row from the top, and a file name is added only at its first
        // appearance. Odrenholm fills cells (1, 0) and (2, 0) but gives one entry, so each map is
        // loaded and checked once by the tests that walk this list.
        for (uint16_t y = 0; y < m_World.m_Height; ++y)
            for (uint16_t x = 0; x < m_World.m_Width; ++x) {
                const TWorldLocInfo& cell = m_World.m_Cells.At(x, y);
                if (!cell.IsRandom() && std::find(m_Maps.begin(), m_Maps.end(), cell.m_FileName) == m_Maps.end())
                    m_Maps.push_back(cell.m_FileName);
            }
    }

    // The location as the game reads it, with an empty NPC list and the stored name.
    void LoadMap(const qvstring& file, CLoc& loc)
    {
        // The NPC list belongs to the shared context, not to the location, so what an earlier load
        // put there is dropped first. The tests look at creatures through the location's
        // m_Monsters instead. Exceptions from the loader pass through to the caller, which has to
        // turn them into a failure.
        m_pGame->m_NPCs.clear();
        loc.LoadFromFile(Dir_Maps, file, true, false, false, true);
    }

    // Bit 1 of the object's flags means it can be walked onto. NO_OBJECT is tested first because
    // it is a marker for an empty cell and must not be used as an index into the object table.
    bool IsPassable(uint16_t object) const
    {
        return object == NO_OBJECT || (m_pGame->m_Info.objects.at(object).flags & 1) != 0;
    }

    // Stricter than IsPassable, as a creature on the cell also blocks it. Items and special
    // objects do not count, so a cell with a trigger or a mould on it can still be open.
    bool IsOpen(CLoc& loc, uint16_t x, uint16_t y) const
    {
        return IsPassable(loc.m_ObjectMap.At(x, y)) && loc.m_MonsterMap.At(x, y) == NO_MONSTER;
    }

    std::string Scratch(const std::string& name) const { return m_Dir.path() + "/" + name; }

    ktest::ScratchDir m_Dir;
    // Null until SetUp has run, so nothing may use it in a constructor or initialiser of the
    // fixture.
    std::unique_ptr<CShippedContext> m_pGame;
    CWorld m_World;
    std::vector<qvstring> m_Maps; // the location files the world names
};

TEST_F(ShippedWorldTest, WorldCells)
{
    ASSERT_EQ(m_World.m_Width, 7);
    ASSERT_EQ(m_World.m_Height, 3);
    // A sample of cells with their expected fields. An empty file name stands for a random cell,
    // which the loop checks against IsRandom. Odrenholm has two rows because it covers two
    // neighbouring cells that share one UID and one file.
    struct Row {
        uint16_t x, y;
        const wchar_t* uid;
        const wchar_t* file;
        uint16_t terrain;
        int32_t flags;
        uint16_t level;
    } rows[] = {
        {0, 0, L"cressel", L"", 0, WLF_DEFAULT, 3},
        {1, 0, L"odrenholm", L"odrenholm.map", 0, WLF_DEFAULT | WLF_CITY, 10},
        {2, 0, L"odrenholm", L"odrenholm.map", 0, WLF_DEFAULT | WLF_CITY, 10},
        {3, 0, L"wyrlace", L"", 6, WLF_DEFAULT, 6},
        {4, 0, L"barrow", L"barrow.map", 0, WLF_DEFAULT, 10},
        {5, 0, L"sea1", L"", 21, WLF_DEFAULT, 10},
        {6, 1, L"sea9", L"", 21, WLF_DEFAULT, 10},
        {0, 2, L"tower_0", L"", 4, WLF_DEFAULT, 10},
        {5, 2, L"tower_5", L"", 4, WLF_DEFAULT, 10},
        {6, 2, L"delve", L"", 0xFFFF, WLF_DEFAULT, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.uid));
        const TWorldLocInfo& cell = m_World.m_Cells.At(row.x, row.y);
        EXPECT_EQ(cell.m_UID, row.uid);
        EXPECT_EQ(cell.m_FileName, row.file);
        EXPECT_EQ(cell.IsRandom(), row.file[0] == 0);
        EXPECT_EQ(cell.m_Terrain, row.terrain);
        EXPECT_EQ(cell.m_Flags, row.flags);
        EXPECT_EQ(cell.m_Level, row.level);
        EXPECT_EQ(cell.m_X, row.x);
        EXPECT_EQ(cell.m_Y, row.y);
        EXPECT_EQ(cell.m_WorldPart, L"worldpart0");
    }
    // The whole grid is scanned to check the numbering of the UIDs. Seas count from 1, so the
    // counter is raised before the comparison; tower floors count from 0, so it is raised after.
    // The first sea is at (5, 0) and the ninth at (6, 1), which makes every cell between them in
    // scan order a sea: two in row 0 and seven in row 1.
    int seas = 0, towers = 0;
    for (uint16_t y = 0; y < 3; ++y)
        for (uint16_t x = 0; x < 7; ++x) {
            const TWorldLocInfo& cell = m_World.m_Cells.At(x, y);
            if (cell.IsRandom() && cell.m_Terrain == 21) {
                ++seas;
                EXPECT_EQ(cell.m_UID, L"sea" + std::to_wstring(seas));
            }
            if (qv::begins_with(cell.m_UID, L"tower")) {
                EXPECT_EQ(cell.m_UID, L"tower_" + std::to_wstring(towers));
                ++towers;
            }
        }
    EXPECT_EQ(seas, 9);
    EXPECT_EQ(towers, 6);
    // This also pins the scan order and the dropping of duplicates in SetUp, since Odrenholm is
    // named by two cells and must appear once.
    EXPECT_EQ(m_Maps, (std::vector<qvstring>{L"odrenholm.map", L"barrow.map"}));
}

// Every world cell and the two defaults have a name in both languages.
TEST_F(ShippedWorldTest, LocationNamesInBothLanguages)
{
    for (const wchar_t* lang : {L"pl", L"en"}) {
        SCOPED_TRACE(qv::UnicodeToStr(lang));
        try {
            // The call is made on the world, but the names are read back from the context's string
            // resource. English comes second, so the check after the loop sees the English names.
            m_World.LoadLocNames(qvstring(Dir_Data) + L"locations." + lang + L".ini");
        } catch (const qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
        for (uint16_t y = 0; y < m_World.m_Height; ++y)
            for (uint16_t x = 0; x < m_World.m_Width; ++x) {
                const qvstring& uid = m_World.m_Cells.At(x, y).m_UID;
                EXPECT_FALSE(m_pGame->m_Strings.GetLocName(uid).empty()) << qv::UnicodeToStr(uid);
            }
        EXPECT_FALSE(m_pGame->m_Strings.GetLocName(L"default_unknown").empty());
        EXPECT_FALSE(m_pGame->m_Strings.GetLocName(L"worldpart0_b").empty());
        // The first "%u" must also be the last percent sign, so the text has one place for a
        // number and no further placeholder behind it. "Level %u" passes with both searches giving
        // 6; "%u of %u" fails with 0 against 6.
        const qvstring dungeon = m_pGame->m_Strings.GetLocName(L"default_random_dungeon");
        EXPECT_NE(dungeon.find(L"%u"), qvstring::npos);
        EXPECT_EQ(dungeon.find(L"%u"), dungeon.rfind(L"%"));
    }
    EXPECT_EQ(m_pGame->m_Strings.GetLocName(L"odrenholm"), L"Odrenholm");
}

TEST_F(ShippedWorldTest, LocationContents)
{
    // The numbers after the name are the expected counts of cells with items, of special objects
    // by type, and of creatures split into monsters and NPCs. The last field is a cell that must
    // be open.
    struct Row {
        const wchar_t* file;
        uint16_t width, height;
        const wchar_t* name;
        size_t itemCells, portals, signs, doors, gemSites, triggers, monsters, npcs;
        qv::CPoint open;
    } rows[] = {
        {L"odrenholm.map", 40, 15, L"Odrenholm", 4, 1, 1, 4, 0, 0, 0, 5, qv::CPoint(20, 7)},
        {L"barrow.map", 20, 15, L"Barrow of Ninefold Reeds", 2, 0, 1, 0, 1, 1, 4, 0, qv::CPoint(10, 7)},
    };
    // A map added to the world without a row here fails at this point, so its contents cannot go
    // unchecked.
    ASSERT_EQ(m_Maps.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.file));
        CLoc loc;
        try {
            LoadMap(row.file, loc);
        } catch (const qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
        EXPECT_EQ(loc.m_Width, row.width);
        EXPECT_EQ(loc.m_Height, row.height);
        EXPECT_EQ(loc.m_Name, row.name);
        EXPECT_EQ(loc.m_Flags, LF_OUTSIDE | LF_LOADED);
        TWorldLocInfo cell;
        // The size the world holds for a location must equal the size in the map file. For
        // Odrenholm that is the full 40 by 15, although the town is spread over two world cells.
        ASSERT_TRUE(m_World.FindLoc(row.file, cell, FLT_FILENAME));
        EXPECT_EQ(cell.m_Width, row.width);
        EXPECT_EQ(cell.m_Height, row.height);

        // Indexed by special object type. The test for a type below 7 keeps the index inside the
        // array, and the presence flag is tested first so that cells without a special object are
        // not counted.
        size_t counts[7] = {};
        size_t itemCells = 0;
        for (uint16_t y = 0; y < loc.m_Height; ++y)
            for (uint16_t x = 0; x < loc.m_Width; ++x) {
                // Cells are counted, not items: a pile of several items on one cell adds 1.
                itemCells += loc.m_ItemMap.At(x, y).empty() ? 0 : 1;
                const TSpecialObject& special = loc.m_SpecialMap.At(x, y);
                if (special.m_Present && special.m_Type < 7)
                    ++counts[special.m_Type];
            }
        EXPECT_EQ(itemCells, row.itemCells);
        EXPECT_EQ(counts[SOT_PORTAL], row.portals);
        EXPECT_EQ(counts[SOT_SIGN], row.signs);
        EXPECT_EQ(counts[SOT_DOOR], row.doors);
        EXPECT_EQ(counts[SOT_GEMSITE], row.gemSites);
        EXPECT_EQ(counts[SOT_TRIGGER], row.triggers);
        EXPECT_EQ(counts[SOT_GENERATOR], 0u);
        // Monsters and NPCs share one list, so the NPCs are counted by class and the monsters are
        // what remains.
        size_t npcs = 0;
        for (CMonster* creature : loc.m_Monsters)
            npcs += creature->Class() == CLASS_NPC ? 1 : 0;
        EXPECT_EQ(loc.m_Monsters.size() - npcs, row.monsters);
        EXPECT_EQ(npcs, row.npcs);

        EXPECT_TRUE(IsOpen(loc, static_cast<uint16_t>(row.open.x), static_cast<uint16_t>(row.open.y)));
        // The hero's random start cell is drawn from columns 1-18, rows 1-13.
        int open = 0;
        for (uint16_t y = 1; y <= 13; ++y)
            for (uint16_t x = 1; x <= 18; ++x)
                open += IsOpen(loc, x, y) ? 1 : 0;
        // The area has 18 * 13 = 234 cells, and integer division by 4 gives 58. With at least that
        // many open cells, a random draw hits one about once in four tries or better.
        EXPECT_GE(open, 18 * 13 / 4);
    }
}

// Portals lead somewhere the game can find; scripts exist; creatures, items and
// special objects stand on cells that can be walked onto.
TEST_F(ShippedWorldTest, TargetsScriptsAndCells)
{
    // The context holds the texts of one language only, so both files are loaded here to check
    // that the sign texts exist in each.
    CStringResource texts[2];
    texts[0].LoadFile(qvstring(Dir_Data) + L"strings.pl.txt", nullptr);
    texts[1].LoadFile(qvstring(Dir_Data) + L"strings.en.txt", nullptr);
    for (const qvstring& file : m_Maps) {
        SCOPED_TRACE(qv::UnicodeToStr(file));
        CLoc loc;
        ASSERT_NO_THROW(LoadMap(file, loc));
        for (uint16_t y = 0; y < loc.m_Height; ++y)
            for (uint16_t x = 0; x < loc.m_Width; ++x) {
                SCOPED_TRACE(testing::Message() << "cell " << x << ", " << y);
                const TSpecialObject& special = loc.m_SpecialMap.At(x, y);
                if (!loc.m_ItemMap.At(x, y).empty()) {
                    // Items must lie where the hero can walk, so an item inside a wall or on a
                    // table fails here.
                    EXPECT_TRUE(IsPassable(loc.m_ObjectMap.At(x, y)));
                }
                if (!special.m_Present)
                    continue;
                const qvstring text = special.GetText();
                if (special.m_Type == SOT_PORTAL) {
                    // A portal differs from the other special objects: its cell in the object map
                    // is empty and its object number is kept in m_Value alone. That number is the
                    // one tested for being passable.
                    EXPECT_EQ(loc.m_ObjectMap.At(x, y), NO_OBJECT);
                    EXPECT_TRUE(IsPassable(special.m_Value));
                    TWorldLocInfo target;
                    // Three kinds of target are accepted: a map file that a world cell names, the
                    // UID of a world cell, or the word DungeonSite. The result is kept in map
                    // because only a map file can be opened below to look for the portal back.
                    const bool map = qv::ends_with(text, L".map") && m_World.FindLoc(text, target, FLT_FILENAME);
                    const bool uid = m_World.FindLoc(text, target, FLT_UID);
                    EXPECT_TRUE(map || uid || text == L"DungeonSite") << qv::UnicodeToStr(text);
                    // A tower is entered at its lowest floor, so a portal naming tower_3 would
                    // fail even though that UID exists in the world.
                    if (qv::begins_with(text, L"tower")) {
                        EXPECT_EQ(special.m_Value, 104);
                        EXPECT_EQ(text, L"tower_0");
                    }
                    // A param of 0xFFFF means no arrival cell is given. Otherwise it packs the
                    // cell, with x in the low 16 bits and y in the high ones: 0x00030005 is column
                    // 5, row 3. Both must be inside the other map before they are used as an
                    // index, and that cell must hold a portal of a matching type leading back.
                    if (map && special.m_Param != 0xFFFFu && special.m_Value != 104) {
                        CLoc other;
                        ASSERT_NO_THROW(LoadMap(text, other));
                        const uint16_t tx = special.m_Param & 0xFFFFu, ty = special.m_Param >> 16;
                        ASSERT_LT(tx, other.m_Width);
                        ASSERT_LT(ty, other.m_Height);
                        const TSpecialObject& back = other.m_SpecialMap.At(tx, ty);
                        EXPECT_TRUE(back.m_Present && back.m_Type == SOT_PORTAL &&
                                    IsMatchingPortalTypes(special.m_Value, back.m_Value));
                    }
                } else if (special.m_Type == SOT_TRIGGER) {
                    EXPECT_TRUE(fs::is_regular_file(qv::UnicodeToStr(Dir_Scripts + text))) << qv::UnicodeToStr(text);
                    EXPECT_TRUE(IsPassable(loc.m_ObjectMap.At(x, y)));
                } else if (special.m_Type == SOT_SIGN) {
                    EXPECT_TRUE(texts[0].IsValidID(text) && texts[1].IsValidID(text)) << qv::UnicodeToStr(text);
                    // Signs, gem sites and doors store their object number twice, in the special
                    // object and in the object map. The two copies must agree, so whoever changes
                    // one has to change the other.
                    EXPECT_EQ(special.m_Value, loc.m_ObjectMap.At(x, y));
                    EXPECT_TRUE(IsPassable(special.m_Value));
                } else if (special.m_Type == SOT_GEMSITE) {
                    EXPECT_EQ(special.m_Value, loc.m_ObjectMap.At(x, y));
                    EXPECT_TRUE(IsPassable(special.m_Value));
                } else if (special.m_Type == SOT_DOOR) {
                    EXPECT_EQ(special.m_Value, loc.m_ObjectMap.At(x, y));
                    // Bit 0x40 is expected on the objects used as doors.
                    EXPECT_TRUE(m_pGame->m_Info.objects.at(special.m_Value).flags & 0x40);
                    // The closed flag and the door's object must tell the same story: a closed
                    // door has an object that blocks the way, an open one an object that can be
                    // walked onto. A flag changed without its object fails in either direction.
                    EXPECT_EQ((special.m_Param & DOOR_CLOSED) != 0, !IsPassable(special.m_Value));
                }
            }
        for (CMonster* creature : loc.m_Monsters) {
            SCOPED_TRACE(testing::Message() << "creature type " << creature->m_MonType);
            const TMonsterInfo& info = m_pGame->m_Info.monsters.at(creature->m_MonType);
            // IsPassable is used and not IsOpen, because the creature itself occupies the cell.
            EXPECT_TRUE(IsPassable(loc.m_ObjectMap.At(static_cast<uint16_t>(creature->m_Pos.x),
                                                      static_cast<uint16_t>(creature->m_Pos.y))));
            // Family 255 in the monster table marks the NPC types. The comparison works both ways:
            // an NPC must have such a type, and a creature of such a type must have been created
            // as an NPC.
            EXPECT_EQ(creature->Class() == CLASS_NPC, info.family == 255);
            EXPECT_EQ(info.flags & 2, 0);
            if (creature->Class() == CLASS_NPC) {
                // The cast is valid only because Class() has just been tested.
                const CNpc& npc = *static_cast<CNpc*>(creature);
                EXPECT_TRUE(fs::is_regular_file(qv::UnicodeToStr(Dir_Scripts + npc.m_ScriptFile)));
                EXPECT_EQ(npc.m_HomeLocFile, file);
            }
        }
    }
}

// A location script runs only where the game reads it: when a location of the world is loaded
// (a fixed map, a generated outdoor cell or dungeon), the script named by its UID is read; a tower
// floor is built anew at every entry and reads none. So each shipped location script names a world
// cell that is not a floor of a random tower.
TEST_F(ShippedWorldTest, EveryLocationScriptBelongsToALocationThatReadsIt)
{
    const fs::path scripts = qv::UnicodeToStr(Dir_LocScripts);
    int found = 0;
    for (const auto& entry : fs::directory_iterator(scripts)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++found;
        EXPECT_EQ(".k", entry.path().extension().string()) << "only scripts here";
        // The file name without its extension is taken as the UID, so barrow.k belongs to the cell
        // whose UID is barrow. Renaming a cell means renaming its script as well.
        const qvstring uid = qv::StrToUnicode(entry.path().stem().string());
        TWorldLocInfo cell;
        ASSERT_TRUE(m_World.FindLoc(uid, cell, FLT_UID)) << "no world cell has this UID";
        EXPECT_FALSE(cell.IsRandom() && qv::begins_with(cell.m_UID, L"tower"))
            << "a tower floor is built without its script";
    }
    // With an empty directory the loop would check nothing and the test would pass, so a minimum
    // number of scripts is asked for.
    EXPECT_GE(found, 4);
}

// The pieces of the small world that its scripts and quests name.
TEST_F(ShippedWorldTest, OdrenholmAndTheBarrow)
{
    CLoc town, barrow;
    ASSERT_NO_THROW(LoadMap(L"odrenholm.map", town));
    ASSERT_NO_THROW(LoadMap(L"barrow.map", barrow));
    const auto& items = m_pGame->m_Info.items;
    // The size is asserted first because operator[] does no range check. The names are Polish, so
    // these checks hold only while lang_script selects the Polish tables.
    ASSERT_GT(items.size(), 162u);
    EXPECT_EQ(items[7].name, L"Żelazny Klucz Skarbca");
    EXPECT_EQ(items[162].name, L"Pieczęć Wójtowej");

    std::vector<uint16_t> npcTypes;
    for (CMonster* creature : town.m_Monsters)
        npcTypes.push_back(creature->m_MonType);
    // Sorting makes the check independent of the order in the file, while a missing, extra or
    // doubled type still shows.
    std::sort(npcTypes.begin(), npcTypes.end());
    EXPECT_EQ(npcTypes, (std::vector<uint16_t>{32, 33, 34, 35, 36}));

    // These flags are assigned, not accumulated, so the last matching object decides. For the gate
    // and the sign that is the only one, as LocationContents allows the town one portal and one
    // sign.
    bool gate = false, sign = false, vault = false;
    for (uint16_t y = 0; y < town.m_Height; ++y)
        for (uint16_t x = 0; x < town.m_Width; ++x) {
            const TSpecialObject& special = town.m_SpecialMap.At(x, y);
            if (special.m_Type == SOT_PORTAL)
                gate = special.m_Value == 104 && special.GetText() == L"tower_0" && special.m_Param == 0xFFFFu &&
                       y <= 2;
            if (special.m_Type == SOT_SIGN)
                sign = special.GetText() == L"STR_SIGN_ODRENHOLM";
            // The param of a locked door combines the item number of its key with the state flags.
            // Here the key is item 7, the one whose name is checked above, so moving that row in
            // the item table would break the door.
            if (special.m_Type == SOT_DOOR && (special.m_Param & DOOR_LOCKED))
                vault = special.m_Param == (7u | DOOR_CLOSED | DOOR_LOCKED);
        }
    EXPECT_TRUE(gate);
    EXPECT_TRUE(sign);
    EXPECT_TRUE(vault);

    bool seal = false, rune = false;
    for (uint16_t y = 0; y < barrow.m_Height; ++y)
        for (uint16_t x = 0; x < barrow.m_Width; ++x) {
            // Unlike the rune, the seal is accumulated with "or", since later items and cells must
            // not undo a find. Item 162 is the one whose name is checked above.
            for (const CItem& item : barrow.m_ItemMap.At(x, y))
                seal = seal || (item.m_Type == 162 && item.m_Count == 1);
            const TSpecialObject& special = barrow.m_SpecialMap.At(x, y);
            if (special.m_Type == SOT_TRIGGER)
                rune = special.GetText() == L"barrow_rune.k" && barrow.m_ObjectMap.At(x, y) == 119;
        }
    EXPECT_TRUE(seal);
    EXPECT_TRUE(rune);
    // The stairs' cell must hold no special object in the shipped file, and LocationContents
    // requires the same cell to be open.
    EXPECT_EQ(barrow.m_SpecialMap.At(10, 7).m_Present, 0);

    // Beside the cell of the stairs down to Drownroot Delve lies a book of Embers, which teaches
    // Cinder Burst to a hero of intelligence 6 (a book of value up to 100).
    const std::vector<CItem>& atStairs = barrow.m_ItemMap.At(11, 7);
    // Asserted as fatal because the lines below read element 0.
    ASSERT_EQ(1u, atStairs.size());
    const TItemInfo& book = items[atStairs[0].m_Type];
    EXPECT_EQ(L"księga Żaru", book.name);
    EXPECT_EQ(1u, atStairs[0].m_Count);
    EXPECT_EQ(14, book.category);
    EXPECT_EQ(1u, book.data) << "the first spell, Cinder Burst";
    EXPECT_LE(book.value, 100u);
}

// The crafts have their places: lodes in the barrow of an ore that a new hero (founding at level 1,
// a craft factor of 0.5) can found, and in Odrenholm a furnace and an anvil with an open cell beside
// both and moulds lying there, each naming a castable item type.
TEST_F(ShippedWorldTest, TheCraftsHaveTheirPlaces)
{
    CLoc town, barrow;
    ASSERT_NO_THROW(LoadMap(L"odrenholm.map", town));
    ASSERT_NO_THROW(LoadMap(L"barrow.map", barrow));
    const std::vector<TItemInfo>& items = m_pGame->m_Info.items;
    const std::vector<TMatInfo>& materials = m_pGame->m_Info.materials;
    // Lode objects run from 199 to 219, three numbers for each of these seven ores in this order.
    // Object 204 gives (204 - 199) / 3 = 1, so ore 147; object 219 gives 6, so ore 152. The order
    // here must follow the object table.
    const uint16_t ores[] = {145, 147, 148, 149, 150, 151, 152};

    int workable = 0;
    for (uint16_t y = 0; y < barrow.m_Height; ++y)
        for (uint16_t x = 0; x < barrow.m_Width; ++x) {
            const uint16_t object = barrow.m_ObjectMap.At(x, y);
            if (object < 199 || object > 219)
                continue;
            SCOPED_TRACE(testing::Message() << "lode at " << x << ", " << y);
            const uint16_t ore = ores[(object - 199) / 3];
            ASSERT_LT(ore, items.size());
            EXPECT_NE(items[ore].name, L"???");
            // The alloy's ores smelt only together; any other ore gives the first material of its nugget.
            ASSERT_NE(ore, 148);
            ASSERT_NE(ore, 150);
            size_t material = 0;
            // The search stops at the first material with this nugget. Reaching the end means
            // there is none, which the assertion catches before the index is used.
            while (material < materials.size() && materials[material].nugget != ore)
                ++material;
            ASSERT_LT(material, materials.size()) << "no material of ore " << ore;
            EXPECT_LE(materials[material].diffmod, 0.5f) << qv::UnicodeToStr(materials[material].name);
            EXPECT_TRUE(IsPassable(object));
            ++workable;
        }
    EXPECT_GE(workable, 3);

    int forges = 0, moulds = 0;
    // The border cells are left out so that all eight neighbours lie inside the map. Writing y + 1
    // < height rather than y < height - 1 also keeps the comparison right for small sizes.
    for (uint16_t y = 1; y + 1 < town.m_Height; ++y)
        for (uint16_t x = 1; x + 1 < town.m_Width; ++x) {
            bool furnace = false, anvil = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const uint16_t object = town.m_ObjectMap.At(uint16_t(x + dx), uint16_t(y + dy));
                    // The centre, where dx and dy are both 0, is skipped: the furnace and the
                    // anvil must be beside the cell the hero stands on, not under him.
                    furnace = furnace || ((dx || dy) && object == 220);
                    anvil = anvil || ((dx || dy) && object == 221);
                }
            if (!furnace || !anvil || !IsOpen(town, x, y))
                continue;
            // Open cells are counted, not pairs of furnace and anvil, so one pair can add several.
            ++forges;
            for (const CItem& item : town.m_ItemMap.At(x, y)) {
                if (item.m_Type != 158)
                    continue;
                // For item 158, the mould, m_Extra holds the type of the item it makes, as in the
                // source line "item 25 12 158 makes 1". It is checked against the table size
                // before being used as an index.
                ASSERT_LT(item.m_Extra, items.size());
                const TItemInfo& made = items[item.m_Extra];
                EXPECT_TRUE((made.category == 1 || made.category == 7) && made.occurrence != 0)
                    << qv::UnicodeToStr(made.name);
                ++moulds;
            }
        }
    EXPECT_GE(forges, 1) << "an open cell beside a furnace and an anvil";
    EXPECT_GE(moulds, 1);
}

// A location read from its file saves to the file's bytes.
TEST_F(ShippedWorldTest, SavingAgainKeepsTheBytes)
{
    for (const qvstring& file : m_Maps) {
        SCOPED_TRACE(qv::UnicodeToStr(file));
        CLoc loc;
        ASSERT_NO_THROW(LoadMap(file, loc));
        // The copy goes to the scratch directory, so the shipped file stays untouched.
        const std::string copy = Scratch(qv::UnicodeToStr(file));
        loc.SaveToFile(qv::StrToUnicode(copy), true);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files, as
        // EXPECT_EQ would do.
        EXPECT_TRUE(ktest::ReadBytes(copy) == ktest::ReadBytes(qv::UnicodeToStr(Dir_Maps + file)));
    }
    const std::string copy = Scratch("big.world");
    m_World.Save(qv::StrToUnicode(copy), false);
    EXPECT_TRUE(ktest::ReadBytes(copy) == ktest::ReadBytes("Data/big.world"));
}

// The shipped binaries are exactly what the content tool makes of the sources.
TEST_F(ShippedWorldTest, ToolRegeneratesTheShippedFiles)
{
    const std::string out = Scratch("made");
    // The tool gets the content directory and a separate output directory. The single quotes let
    // the shell accept paths with spaces, and both output streams go to the log that is shown when
    // the tool fails.
    const std::string command = std::string("'") + KESTRUNE_CONTENT_TOOL + "' '" + Content + "' '" + out + "' >'" +
                                Scratch("tool.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ktest::ReadBytes(Scratch("tool.log"));
    std::set<std::string> made, shipped;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out + "/Data"))
        if (entry.is_regular_file())
            made.insert(fs::relative(entry.path(), out).generic_string());
    for (const fs::directory_entry& entry : fs::directory_iterator("Data/Locations"))
        if (entry.path().extension() == ".map")
            shipped.insert(entry.path().generic_string());
    shipped.insert("Data/big.world");
    // Equal sets mean the tool makes every shipped map and nothing more. A map left behind after
    // its source was deleted fails here.
    EXPECT_EQ(made, shipped);
    // The same relative name serves twice: under the output directory for the new file, and from
    // the working directory for the shipped one.
    for (const std::string& file : made) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(ktest::ReadBytes(out + "/" + file) == ktest::ReadBytes(file));
    }
}

// A broken source is refused, naming its file and the line at fault, and nothing is written.
TEST_F(ShippedWorldTest, ToolRefusesBrokenSources)
{
    // Each row makes one change in one source file, replacing the first occurrence of "from" with
    // "to". The text must match the shipped source exactly, so editing a source line quoted here
    // means editing the row too.
    struct Row {
        const char* source;
        const char* from;
        const char* to;
        const char* blamed = nullptr; // the start of the line named, when not the changed one
    } rows[] = {
        {"Locations/odrenholm.txt", "npc 13 6 33 ilvo.k", "npc 13 6 33 nobody.k"},
        {"Locations/odrenholm.txt", "npc 28 6 35 maudra.k", "npc 28 5 35 maudra.k"}, // on the table
        {"Locations/odrenholm.txt", "npc 23 3 36 tull.k", "npc 23 3 4 tull.k"},       // a beast as an NPC
        {"Locations/odrenholm.txt", "portal 20 1 104 tower_0", "portal 20 1 104 tower_3"},
        {"Locations/odrenholm.txt", "portal 20 1 104 tower_0", "portal 20 1 104 nowhere"},
        {"Locations/odrenholm.txt", "sign 2 8 STR_SIGN_ODRENHOLM", "sign 2 8 STR_SIGN_NOWHERE"},
        {"Locations/odrenholm.txt", "door 15 6 key 7 locked", "door 16 6 key 7 locked"},
        {"Locations/odrenholm.txt", "door 6 8", "door 6 8 key 7 locked"}, // an open door
        {"Locations/odrenholm.txt", "item 27 7 161", "item 27 7 206"},
        {"Locations/odrenholm.txt", "item 17 6 9 250", "item 40 6 9 250"},
        {"Locations/odrenholm.txt", "item 25 12 158 makes 1", "item 25 12 158"},         // a mould of nothing
        {"Locations/odrenholm.txt", "item 25 12 158 makes 1", "item 25 12 158 makes 190"}, // an unused row
        {"Locations/odrenholm.txt", "item 27 7 161", "item 27 7 161 makes 1"},            // not a mould
        {"Locations/odrenholm.txt", ".p.Ho....H.#...#..#", ".p.Ho....H.#...#..?"},
        {"Locations/odrenholm.txt", "object W 72", "object W 900"},
        {"Locations/barrow.txt", "trigger 10 12 barrow_rune.k", "trigger 10 12 missing.k"},
        {"Locations/barrow.txt", "monster 14 9 2 hostile", "monster 15 9 2 hostile"}, // in the wall
        {"Locations/barrow.txt", "size 20 15", "size 20 14"},
        {"world.txt", "cell W wyrlace random 6", "cell W wyrlace random 4"},
        {"world.txt", "cell 5 tower_5 tower", "cell 5 tower_6 tower"},
        {"world.txt", "COOWB~~", "COWOB~~", "cell O odrenholm"},
        {"world.txt", "~~~~~~~", "~~~~~~W", "012345f"}, // the wood borders the tower floors
        {"world.txt", "012345f", "012345"},
    };
    const std::string work = Scratch("broken");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.source) + ": " + row.to);
        // Every row starts from a new copy, so one broken line is the only fault the tool can
        // meet.
        fs::remove_all(work);
        fs::create_directories(work);
        fs::copy("Data", work + "/Data", fs::copy_options::recursive);
        fs::copy("Source", work + "/Source", fs::copy_options::recursive);
        // The copied world file is removed so that finding it after the run would mean the tool
        // wrote it.
        fs::remove(work + "/Data/big.world");
        const std::string path = work + "/Source/" + row.source;
        std::string text = ktest::ReadBytes(path);
        // Only the first match is changed. For the row of seven tildes that is the second line of
        // the world grid, as the first, "COOWB~~", has only two.
        const size_t at = text.find(row.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(row.from).size(), row.to);
        ASSERT_TRUE(ktest::WriteBytes(path, text));
        size_t blamed = at;
        if (row.blamed) {
            // The newline in front ties the search to the start of a line. The search runs on the
            // changed text, so the offset fits the file the tool will read.
            blamed = text.find(std::string("\n") + row.blamed);
            ASSERT_NE(blamed, std::string::npos);
            // Steps over the newline onto the line itself; otherwise the count below would stop
            // one short and give the number of the line above.
            ++blamed;
        }
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + blamed, '\n'));

        const std::string log = Scratch("tool.log");
        const std::string command = std::string("'") + KESTRUNE_CONTENT_TOOL + "' '" + work + "' >'" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        // The exit code can be read only if the process ended normally. Asking for exactly 1 tells
        // a refusal from a crash, and from the 127 a shell returns when it cannot find the
        // program.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string output = ktest::ReadBytes(log);
        EXPECT_NE(output.find(row.source + (":" + std::to_string(line) + ":")), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(work + "/Data/big.world"));
    }
}

} // namespace
