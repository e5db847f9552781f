/*
 * Checks how a location is written to a map file or to the shared serialization stream and read
 * back. Build assembles a location from chosen parts, and the round-trip test saves it, loads it,
 * compares both with ExpectSameLocation and then compares the bytes of a second save. Other tests
 * pin byte offsets, what a load rebuilds instead of trusting the record, the one-location test
 * world, and the refusal of damaged input through LoadError. The tests share the fixture's game
 * context, whose NPC list is cleared between builds and loads, and the files they write below
 * Data.
 */
#include "common/WorldTestSupport.h"

#include "common/FixedNpcScriptHost.h"

#include "QVLib/Files.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "items/CItem.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using wtest::Bytes;
using wtest::CWorldContext;

// The fixed fields get values that mostly differ from one another and from zero, so a field that
// is dropped or swapped on the way through the file shows up in ExpectSameItems.
CItem MakeItem(uint16_t type, uint32_t count, uint8_t flags, uint8_t material)
{
    CItem item;
    item.m_Type = type;
    item.m_Count = count;
    item.m_Durability = 17;
    item.m_Weight = 3;
    item.m_Dmg1 = 1;
    item.m_Dmg2 = 4;
    item.m_AC = 2;
    item.m_Flags = flags;
    item.m_Material = material;
    item.m_Extra = 0xABCDEF;
    return item;
}

// Enters a creature by hand, with the slot it is about to take as its local index. In an empty
// location the first one gets index 0 and id 0x10000, the second index 1 and id 0x10001; the upper
// half matches world cell (1, 0). The index must be taken before the push, and the monster map is
// rebuilt after it so that the cell shows the newcomer.
CMonster* AddCreature(CLoc& loc, uint16_t type, uint16_t x, uint16_t y, bool npc)
{
    CMonster* creature = npc ? new CNpc(L"Brisca", L"npc.k", type, x, y, AI_IDLE) : new CMonster;
    // The CNpc constructor already received type and cell; a plain CMonster gets them here.
    if (!npc)
        creature->Create(type, x, y);
    creature->m_LocalIndex = static_cast<uint16_t>(loc.m_Monsters.size());
    creature->m_ID = 0x10000u | creature->m_LocalIndex;
    loc.m_Monsters.push_back(creature);
    loc.CreateMonsterMap(true);
    return creature;
}

// The pieces a test location may carry.
enum EPart { P_LAYERS = 1, P_ITEMS = 2, P_SPECIALS = 4, P_MONSTERS = 8, P_NPCS = 16, P_EFFECTS = 32 };

// The parts are bits of EPart and can be combined; 0 gives bare ground of terrain 2. Items and
// specials use fixed columns up to 7, monsters go up to cell (10, 8), so a smaller size must still
// hold the cells of the chosen parts. P_NPCS needs a live game context, since the NPC is entered
// in its list.
void Build(CLoc& loc, int parts, uint16_t width = 20, uint16_t height = 15)
{
    loc.CreateLoc(L"Odrenholm", width, height, 2, LF_OUTSIDE | LF_VISITED | LF_LOADED);
    loc.m_FileName = L"a.map";
    loc.m_Spare1 = 5;
    loc.m_Spare2 = 6;
    loc.m_Spare3 = -7;
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            // With layers the terrain cycles through 0, 1 and 2: cell (5, 3) gives (35 + 3) % 3 =
            // 2, its right neighbour (42 + 3) % 3 = 0. Neighbours differ, so a shifted or
            // transposed read does not pass unnoticed.
            loc.m_TerrainMap.At(x, y) = static_cast<uint16_t>((parts & P_LAYERS) ? (x * 7 + y) % 3 : 2);
            if ((parts & P_LAYERS) && (x + y) % 5 == 0)
                loc.m_ObjectMap.At(x, y) = static_cast<uint16_t>(x % 3);
            if ((parts & P_LAYERS) && x == y)
                loc.m_ExploredMap.At(x, y) = 255;
        }
    if (parts & P_ITEMS) {
        // One stack per flag value, in cells (0, 1) to (7, 1): the stack at x = 2 has type 12,
        // count 3, material 2 and FLG_BLESSED. The last value sets six bits together.
        const uint8_t flags[] = {0, FLG_BLESS_KNOWN, FLG_BLESSED, FLG_CURSED, FLG_IDENTIFIED, FLG_CORPSE_PIC_B,
                                 FLG_POISONED, 0x3F};
        for (uint8_t i = 0; i < sizeof flags; ++i)
            loc.m_ItemMap.At(i, 1).push_back(MakeItem(static_cast<uint16_t>(10 + i), i + 1u, flags[i], i));
        // Two stacks in one cell check that their order and number survive; the second has a
        // corpse type, which lies far above the ordinary item types.
        loc.m_ItemMap.At(3, 4).push_back(MakeItem(9, 40, 0, 0));
        loc.m_ItemMap.At(3, 4).push_back(MakeItem(50002, 1, FLG_CORPSE_PIC_B, 0));
    }
    if (parts & P_SPECIALS) {
        // The parameter packs the arrival cell, y in the upper half and x in the lower: this one
        // is (5, 7).
        loc.AddPortal(19, 1, 2, L"town.map", (7u << 16) | 5u);
        loc.AddGenerator(2, 2, GT_FIRECAMP, 1, 2, 5);
        loc.AddRoadSign(3, 2, 1, L"STR_SIGN_ODRENHOLM");
        loc.AddDoor(4, 2, 30, 7, true, true, true, TT_GAS);
        loc.AddSpecialObject(5, 2, SOT_GEMSITE, 1, L"", 0);
        loc.AddSpecialObject(6, 2, SOT_TRIGGER, 1, L"barrow_rune.k", 0);
        // Added and removed again, so the cell has been used but must be saved and read back as
        // having no special object.
        loc.AddSpecialObject(7, 2, SOT_PORTAL, 19, L"gone", 0);
        loc.RemoveSpecialObject(7, 2);
    }
    if (parts & P_MONSTERS) {
        CMonster* rat = AddCreature(loc, 0, 5, 6, false);
        rat->AddEnemy(HERO_ID);
        rat->m_Activity = AI_ATTACK;
        // The id 0x10000 is that of the rat added just before, provided the location held no
        // creatures yet. The friendship therefore refers to slot 0 and has to survive the load.
        AddCreature(loc, 2, 10, 8, false)->AddFriend(0x10000u);
        // A creature that is not present still keeps its record and slot, unlike one with no hit
        // points, which saving drops.
        AddCreature(loc, 0, 3, 3, false)->m_Present = 0;
    }
    if (parts & P_NPCS) {
        CNpc* npc = static_cast<CNpc*>(AddCreature(loc, 1, 8, 3, true));
        npc->m_HomeLocFile = L"odrenholm.map";
        npc->m_Stock.push_back(MakeItem(12, 3, FLG_IDENTIFIED, 1));
        npc->m_Focus = 12;
        CGameContext* game = GameContext();
        // The index is the list's size before the push, so it equals the slot the NPC gets. A list
        // that is not cleared between builds would give higher indices.
        npc->m_NpcIndex = static_cast<uint16_t>(game->m_NPCs.size());
        game->m_NPCs.push_back(npc);
    }
    if (parts & P_EFFECTS)
        loc.m_Effects.emplace_back(LET_LIGHT, 0x80102030u);
}

void ExpectSameItems(const std::vector<CItem>& a, const std::vector<CItem>& b)
{
    // A fatal assertion leaves just this helper, not the calling test; it keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(a[i] == b[i]) << "stack " << i;
        EXPECT_EQ(a[i].m_Count, b[i].m_Count);
    }
}

// Compares field by field, so a failure names the cell or creature. m_PendingTarget and
// m_LastExitTime are left out because a load from a file resets them to -1 and 0; the file name is
// checked by the tests themselves.
void ExpectSameLocation(CLoc& a, CLoc& b)
{
    EXPECT_EQ(a.m_Name, b.m_Name);
    EXPECT_EQ(a.m_Flags, b.m_Flags);
    EXPECT_EQ(a.m_Spare1, b.m_Spare1);
    EXPECT_EQ(a.m_Spare2, b.m_Spare2);
    EXPECT_EQ(a.m_Spare3, b.m_Spare3);
    EXPECT_EQ(a.m_BaseTerrain, b.m_BaseTerrain);
    // Sizes are fatal checks, since the loops below use the size of the first location to index
    // both.
    ASSERT_EQ(a.m_Width, b.m_Width);
    ASSERT_EQ(a.m_Height, b.m_Height);
    for (uint16_t y = 0; y < a.m_Height; ++y)
        for (uint16_t x = 0; x < a.m_Width; ++x) {
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
            EXPECT_EQ(a.m_TerrainMap.At(x, y), b.m_TerrainMap.At(x, y));
            EXPECT_EQ(a.m_ObjectMap.At(x, y), b.m_ObjectMap.At(x, y));
            EXPECT_EQ(a.m_ExploredMap.At(x, y), b.m_ExploredMap.At(x, y));
            EXPECT_EQ(a.m_MonsterMap.At(x, y), b.m_MonsterMap.At(x, y));
            ExpectSameItems(a.m_ItemMap.At(x, y), b.m_ItemMap.At(x, y));
            const TSpecialObject& p = a.m_SpecialMap.At(x, y);
            const TSpecialObject& q = b.m_SpecialMap.At(x, y);
            EXPECT_EQ(p.m_Present, q.m_Present);
            // An absent object's remaining fields carry no meaning, so they are compared just
            // where one is present.
            if (p.m_Present) {
                EXPECT_EQ(p.m_Type, q.m_Type);
                EXPECT_EQ(p.m_Value, q.m_Value);
                EXPECT_EQ(p.m_Param, q.m_Param);
                EXPECT_EQ(p.m_Bytes, q.m_Bytes);
            }
        }
    ASSERT_EQ(a.m_Monsters.size(), b.m_Monsters.size());
    for (size_t i = 0; i < a.m_Monsters.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "creature " << i);
        const CMonster& p = *a.m_Monsters[i];
        const CMonster& q = *b.m_Monsters[i];
        EXPECT_EQ(p.Class(), q.Class());
        EXPECT_EQ(p.m_MonType, q.m_MonType);
        EXPECT_EQ(p.m_HP, q.m_HP);
        EXPECT_EQ(p.m_Pos, q.m_Pos);
        EXPECT_EQ(p.m_Present, q.m_Present);
        EXPECT_EQ(p.m_Activity, q.m_Activity);
        EXPECT_EQ(p.m_LocalIndex, q.m_LocalIndex);
        EXPECT_EQ(p.m_ID, q.m_ID);
        EXPECT_EQ(p.m_Friends, q.m_Friends);
        EXPECT_EQ(p.m_Enemies, q.m_Enemies);
        if (p.Class() == CLASS_NPC) {
            const CNpc& n = static_cast<const CNpc&>(p);
            const CNpc& m = static_cast<const CNpc&>(q);
            EXPECT_EQ(n.m_Name, m.m_Name);
            EXPECT_EQ(n.m_ScriptFile, m.m_ScriptFile);
            EXPECT_EQ(n.m_HomeLocFile, m.m_HomeLocFile);
            EXPECT_EQ(n.m_Focus, m.m_Focus);
            ExpectSameItems(n.m_Stock, m.m_Stock);
        }
    }
    ASSERT_EQ(a.m_Effects.size(), b.m_Effects.size());
    for (size_t i = 0; i < a.m_Effects.size(); ++i) {
        EXPECT_EQ(a.m_Effects[i].m_Type, b.m_Effects[i].m_Type);
        EXPECT_EQ(a.m_Effects[i].m_Value, b.m_Effects[i].m_Value);
    }
}

// The file and the details of the last refusal LoadError saw.
qvstring LastErrorFile;
// Both texts are set by a CFileException alone; after a success or another exception they still
// hold the values of an earlier refusal.
qvstring LastErrorText;

// Turns the outcome of a load into a value that table rows can compare. FET_OTHER means that the
// load succeeded, FET_NO_RIGHTS that an exception other than a file exception came; otherwise it
// is the kind the file exception carries.
qv::EFileExceptionType LoadError(CLoc& loc, const std::string& path)
{
    try {
        // The folder is empty and the whole path goes in as the file name, so the path in the
        // error can be compared with the one given.
        loc.LoadFromFile(L"", qv::StrToUnicode(path), true, false, false, true);
    } catch (const qv::CFileException& e) {
        LastErrorFile = e.GetFileName();
        LastErrorText = e.GetMesage();
        return e.GetType();
    } catch (const qv::CException&) {
        return qv::FET_NO_RIGHTS; // stands for "another error"
    }
    return qv::FET_OTHER;
}

class CLocFileTest : public testing::Test {
protected:
    // The NPCs that Build adds name npc.k, and a location whose NPC script does not exist is
    // refused with FET_NOT_FOUND, so an empty script has to be there first.
    void SetUp() override { wtest::Write("Data/Scripts/npc.k", ""); }

    CWorldContext m_Game;
};

// Runs each part alone before all together, so that a failure points to the part that does not
// survive.
TEST_F(CLocFileTest, SaveLoadSaveRoundTrips)
{
    struct Row {
        const char* name;
        int parts;
    } rows[] = {
        {"empty", 0},          {"layers", P_LAYERS},    {"items", P_ITEMS},
        {"specials", P_SPECIALS}, {"monsters", P_MONSTERS}, {"npcs", P_NPCS},
        {"effects", P_EFFECTS}, {"everything", P_LAYERS | P_ITEMS | P_SPECIALS | P_MONSTERS | P_NPCS | P_EFFECTS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Game.m_NPCs.clear();
        CLoc loc;
        Build(loc, row.parts);
        loc.SaveToFile(L"Data/Locations/a.map", true);
        // The load enters its NPCs in the same list; starting empty, the loaded NPC gets the slot
        // that the built one had.
        m_Game.m_NPCs.clear();
        CLoc back;
        back.LoadFromFile(L"Data/Locations/", L"a.map", true, false, false, true);
        ExpectSameLocation(loc, back);
        EXPECT_EQ(back.m_FileName, L"a.map");
        back.SaveToFile(L"Data/Locations/b.map", true);
        // The byte comparison also covers stored data that ExpectSameLocation does not look at.
        EXPECT_TRUE(wtest::Read("Data/Locations/a.map") == wtest::Read("Data/Locations/b.map"));
    }
}

// The second flag of LoadFromFile decides whose state wins once the script has run. Kept, the NPC
// has its saved stock of type 12 and the script variable; afresh, it has the profile's stock of
// type 1 and the variable is gone. The trade permission comes from the profile both times.
TEST_F(CLocFileTest, LoadedNpcsAreReparsed)
{
    ktest::CFixedNpcScriptHost host;
    host.m_Profile.m_CanTrade = 1;
    host.m_Profile.m_Stock = {{1, 1, 2, 2}};
    CLoc loc;
    Build(loc, P_NPCS);
    static_cast<CNpc*>(loc.m_Monsters[0])->GetScript().AddGlobalVariable(L"kept", 9);
    loc.SaveToFile(L"Data/Locations/a.map", true);
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        m_Game.m_NPCs.clear();
        CLoc back;
        back.LoadFromFile(L"Data/Locations/", L"a.map", true, keep, false, false);
        ASSERT_EQ(back.m_Monsters.size(), 1u);
        const CNpc& npc = *static_cast<CNpc*>(back.m_Monsters[0]);
        EXPECT_EQ(npc.m_TradeInfo.m_CanTrade, 1);
        ASSERT_EQ(npc.m_Stock.size(), 1u);
        // Kept: the saved stock and values; afresh: the stock of the profile and the file's variables.
        EXPECT_EQ(npc.m_Stock[0].m_Type, keep ? 12 : 1);
        EXPECT_EQ(const_cast<CNpc&>(npc).GetScript().GetVariable(L"kept", false) != nullptr, keep);
    }
    // One run for each of the two loads: the script runs even when the saved state is kept.
    EXPECT_EQ(host.m_Runs, 2);
}

TEST_F(CLocFileTest, FileLayout)
{
    CLoc loc;
    loc.CreateLoc(L"", 3, 2, 1, 0);
    loc.SaveToFile(L"Data/a.map", true);
    const Bytes empty = wtest::Read("Data/a.map");
    // Magic 3, version 2, two empty strings with a 4-byte length each, and a 26-byte header: 39
    // bytes.
    const size_t layers = 3 + 2 + 4 + 4 + 26;
    // Terrain and objects take 4 bytes of size and 2 per cell, 16 each for 6 cells; the explored
    // layer takes 4 + 6. Five empty lists end the file with a 4-byte count each: 39 + 16 + 16 + 10
    // + 20 = 101.
    ASSERT_EQ(empty.size(), layers + (4 + 12) + (4 + 12) + (4 + 6) + 5 * 4);
    EXPECT_EQ(empty.substr(0, 5), Bytes("MAP\x03\x00", 5));
    EXPECT_EQ(empty.substr(layers, 4), Bytes("\x03\x00\x02\x00", 4));
    EXPECT_EQ(empty.substr(empty.size() - 20), Bytes(20, '\0'));
    // Header: flags, spare, width 3, height 2, base terrain 1, spares, pending target -1, exit time.
    EXPECT_EQ(empty.substr(13, 26),
              Bytes("\x00\x00\x00\x03\x00\x02\x00\x01\x00\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF"
                    "\x00\x00\x00\x00\x00\x00\x00\x00",
                    26));

    loc.AddItem(1, 1, MakeItem(10, 1, 0, 0));
    loc.AddItem(1, 1, MakeItem(11, 1, 0, 0));
    // Pushed directly, because AddLocEffect replaces an earlier light and would leave one effect.
    loc.m_Effects.emplace_back(LET_LIGHT, 1u);
    loc.m_Effects.emplace_back(LET_LIGHT, 2u);
    loc.SaveToFile(L"Data/a.map", true);
    const Bytes two = wtest::Read("Data/a.map");
    const size_t items = empty.size() - 20;
    // One cell with items, at x = 1, y = 1, holding 2 stacks.
    EXPECT_EQ(two.substr(items, 12), Bytes("\x01\x00\x00\x00\x01\x00\x01\x00\x02\x00\x00\x00", 12));
    // The list counts were already there. New are 8 bytes for the cell's position and stack count,
    // 19 per item and 20 per effect: 101 + 8 + 38 + 40 = 187.
    EXPECT_EQ(two.size(), empty.size() + 8 + 2 * 19 + 2 * 20);
    // Effects come last, so their count stands 4 + 2 * 20 = 44 bytes before the end.
    EXPECT_EQ(two.substr(two.size() - 44, 4), Bytes("\x02\x00\x00\x00", 4));
}

// Saving changes the location in memory too: the creature without hit points goes, and the third
// moves from slot 2 to slot 1 with its local index.
TEST_F(CLocFileTest, SavingCompactsTheCreatures)
{
    CHero hero;
    hero.m_PosX = 1;
    hero.m_PosY = 1;
    m_Game.m_pHero = &hero;
    CLoc loc;
    Build(loc, 0);
    AddCreature(loc, 0, 2, 2, false);
    AddCreature(loc, 0, 3, 2, false)->m_HP = 0;
    CMonster* third = AddCreature(loc, 0, 4, 2, false);
    // Set after the creatures, since AddCreature rebuilds the monster map. The save must keep the
    // marker because this location becomes the current one.
    loc.m_MonsterMap.At(1, 1) = HERO_MARKER;
    m_Game.m_pCurLoc = &loc;
    loc.SaveToFile(L"Data/a.map", true);
    ASSERT_EQ(loc.m_Monsters.size(), 2u);
    EXPECT_EQ(loc.m_Monsters[1], third);
    EXPECT_EQ(third->m_LocalIndex, 1);
    EXPECT_EQ(loc.m_MonsterMap.At(1, 1), HERO_MARKER);
    // Hero and location are locals of this test while the context is a fixture member that
    // outlives them, so its pointers are cleared first.
    m_Game.m_pCurLoc = nullptr;
    m_Game.m_pHero = nullptr;
    CLoc back;
    back.LoadFromFile(L"", L"Data/a.map", true, false, false, true);
    EXPECT_EQ(back.m_Monsters.size(), 2u);
    // The folder part is cut off, although it was passed within the file name.
    EXPECT_EQ(back.m_FileName, L"a.map");
}

// The name depends on the flag, the game state and the file: a world name replaces the stored one
// just in play, and a file that belongs to no cell set up here is named after its base terrain, 2.
// The creatures' indices come from their slots, whatever the record says.
TEST_F(CLocFileTest, LoadingRebuildsWhatIsNotKept)
{
    CWorld world;
    m_Game.m_pWorld = &world;
    world.m_Cells.At(1, 0).m_FileName = L"town.map";
    world.m_Cells.At(1, 0).m_UID = L"town";
    std::map<std::wstring, std::wstring> names{{L"town", L"Odrenholm Town"}};
    m_Game.m_Strings.SetLocNames(names);

    CLoc loc;
    Build(loc, P_MONSTERS);
    loc.m_PendingTarget = 0x1234;
    loc.m_LastExitTime = 99;
    // A record whose local index is not its slot.
    loc.m_Monsters[1]->m_LocalIndex = 0;
    loc.SaveToFile(L"Data/Locations/town.map", true);

    struct Row {
        const char* name;
        bool fromWorld;
        EGameState state;
        const wchar_t* file;
        const wchar_t* expected;
    } rows[] = {
        {"stored name", false, GS_PLAYING, L"town.map", L"Odrenholm"},
        {"world name", true, GS_PLAYING, L"town.map", L"Odrenholm Town"},
        {"editor keeps it", true, GS_EDITOR, L"town.map", L"Odrenholm"},
        {"terrain's default", true, GS_PLAYING, L"other.map", L"Land 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (qvstring(row.file) != L"town.map")
            std::filesystem::copy_file("Data/Locations/town.map", "Data/Locations/other.map",
                                       std::filesystem::copy_options::overwrite_existing);
        m_Game.m_State = row.state;
        CLoc back;
        back.m_pWorldLoc = &world.m_Cells.At(1, 0);
        back.LoadFromFile(L"Data/Locations/", row.file, true, false, row.fromWorld, true);
        EXPECT_EQ(back.m_Name, row.expected);
        EXPECT_EQ(back.m_PendingTarget, -1);
        EXPECT_EQ(back.m_LastExitTime, 0u);
        EXPECT_TRUE(back.m_Flags & LF_LOADED);
        ASSERT_EQ(back.m_Monsters.size(), 3u);
        EXPECT_EQ(back.m_Monsters[1]->m_LocalIndex, 1);
        EXPECT_EQ(back.m_Monsters[1]->m_ID, (1u << 16) | 1u);
        EXPECT_EQ(back.m_MonsterMap.At(10, 8), 1);
        EXPECT_EQ(back.m_MonsterMap.At(5, 6), 0);
    }
    // A save game's stream keeps the time of the last exit.
    qv::ISerializable::Start();
    // With false the bytes stay in the shared stream and no file is written.
    loc.SaveToFile(L"", false);
    const uint32_t n = qv::ISerializable::GetStreamSize();
    // Copied out because the next Start begins the stream anew, and the bytes must outlast that.
    unsigned char* copy = new unsigned char[n];
    std::memcpy(copy, qv::ISerializable::GetStream(), n);
    qv::ISerializable::Start();
    qv::ISerializable::SetStream(copy, n);
    CLoc back;
    back.m_pWorldLoc = &world.m_Cells.At(1, 0);
    // With the third argument false the data comes from the stream; the file name serves as a
    // name.
    back.LoadFromFile(L"Data/Locations/", L"town.map", false, true, false, true);
    qv::ISerializable::End();
    EXPECT_EQ(back.m_LastExitTime, 99u);
    m_Game.m_pWorld = nullptr;
}

TEST_F(CLocFileTest, FailedSaveKeepsTheOldFile)
{
    CLoc loc;
    Build(loc, P_LAYERS);
    loc.SaveToFile(L"Data/a.map", true);
    const Bytes before = wtest::Read("Data/a.map");
    // A directory with something in it can be neither opened for writing nor replaced by a file,
    // which makes the save fail.
    std::filesystem::create_directories("Data/dir.map/inside");
    EXPECT_THROW(loc.SaveToFile(L"Data/dir.map", true), qv::CFileException);
    EXPECT_THROW(loc.SaveToFile(L"Data/none/a.map", true), qv::CFileException);
    EXPECT_EQ(wtest::Read("Data/a.map"), before);
    // The stream is shared by later saves and loads, so a failed save must leave nothing in it.
    EXPECT_EQ(qv::ISerializable::GetStreamSize(), 0u);
}

TEST_F(CLocFileTest, QuickOneTestWorld)
{
    CLoc loc;
    Build(loc, P_LAYERS);
    loc.SaveToFile(L"Data/Locations/q.map", true);
    CWorld world;
    world.QuickOne(L"q.map");
    EXPECT_EQ(world.m_Name, L"TestWorld");
    ASSERT_EQ(world.m_Width, 2);
    CLoc* one = world.m_Cells.At(0, 0).m_pLoc;
    ASSERT_NE(one, nullptr);
    for (uint16_t y = 0; y < 2; ++y)
        for (uint16_t x = 0; x < 2; ++x) {
            // The four cells share a single location, which points back to cell (0, 0). The cells
            // keep the width 40 even though the location has 20 columns.
            EXPECT_EQ(world.m_Cells.At(x, y).m_pLoc, one);
            EXPECT_EQ(world.m_Cells.At(x, y).m_UID, L"Odrenholm");
            EXPECT_EQ(world.m_Cells.At(x, y).m_Width, 40);
        }
    EXPECT_EQ(one->m_pWorldLoc, &world.m_Cells.At(0, 0));
    EXPECT_EQ(one->m_Width, 20);
}

// The test world holds one location of at most 40 x 30 cells: a larger one is refused by name
// and size, and the world stays as it was.
TEST_F(CLocFileTest, QuickOneRefusesALocationLargerThanItsWorld)
{
    struct TRow {
        uint16_t width, height;
        bool fits;
    };
    // Each limit is crossed alone by one: 41 columns with 30 rows, and 40 columns with 31 rows.
    const TRow rows[] = {{40, 30, true}, {20, 15, true}, {41, 30, false}, {40, 31, false}, {100, 75, false}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        CLoc loc;
        loc.CreateLoc(L"Big", row.width, row.height, 0, 0);
        loc.SaveToFile(L"Data/Locations/big.map", true);
        CWorld world;
        if (row.fits) {
            world.QuickOne(L"big.map");
            ASSERT_EQ(world.m_Width, 2);
            ASSERT_NE(world.m_Cells.At(1, 1).m_pLoc, nullptr);
            EXPECT_EQ(world.m_Cells.At(1, 1).m_pLoc->m_Width, row.width);
            continue;
        }
        try {
            world.QuickOne(L"big.map");
            ADD_FAILURE() << "accepted";
        } catch (const qv::CException& e) {
            EXPECT_EQ(qv::strf(L"The location Data/Locations/big.map is %u x %u cells: a game in one location takes a "
                               L"location of at most 40 x 30 cells.",
                               unsigned(row.width), unsigned(row.height)),
                      e.GetShortMessage());
        }
        // A newly made world is 4 cells wide, while QuickOne makes it 2, so 4 shows that the
        // refusal came before the world was altered.
        EXPECT_EQ(world.m_Width, 4);
        EXPECT_EQ(world.m_Cells.At(0, 0).m_pLoc, nullptr);
    }
}

// Every damaged file is refused with kind 5 and leaves an empty location.
TEST_F(CLocFileTest, DamagedFilesAreRefused)
{
    CLoc loc;
    // Neither layers nor the usual items, so the positions up to the first item can be worked out
    // by hand; the single stack is added below.
    Build(loc, P_SPECIALS | P_MONSTERS | P_NPCS | P_EFFECTS, 12, 10);
    loc.m_ItemMap.At(1, 1).push_back(MakeItem(10, 2, 0, 1));
    loc.SaveToFile(L"Data/good.map", true);
    const Bytes good = wtest::Read("Data/good.map");

    // Offsets in the file of the 12 x 10 location.
    const size_t names = 3 + 2 + (4 + 2 * 9) + (4 + 2 * 5);
    const size_t terrain = names + 26;
    // The header ends at 67; two layers of 244 bytes and one of 124 follow, so the item list
    // starts at 679. The assertion below guards this sum.
    const size_t itemCount = terrain + (4 + 240) * 2 + (4 + 120);
    const size_t firstStackCount = itemCount + 4 + 4;
    const size_t firstItem = firstStackCount + 4;
    ASSERT_EQ(good.substr(itemCount, 4), Bytes("\x01\x00\x00\x00", 4));

    // Overwrites as many bytes as it is given, so the length and the later offsets stay the same.
    auto patched = [&good](size_t at, const Bytes& with) {
        Bytes b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    const size_t specials = firstItem + 19;
    const size_t firstSpecialData = specials + 4 + 4 + 12;
    // Special objects carry data of varying length, so the creature section is searched for
    // instead of computed: three monsters of kind 1 and one NPC of kind 2.
    const size_t kinds = [&] {
        // After the specials: find the kinds count of 4 creatures followed by 1, 1, 1, 2.
        const Bytes pattern("\x04\x00\x00\x00\x01\x00\x01\x00\x01\x00\x02\x00", 12);
        return good.find(pattern);
    }();
    ASSERT_NE(kinds, std::string::npos);
    // Skips the count of kinds, four 2-byte kinds and the count of creatures.
    const size_t firstCreature = kinds + 4 + 8 + 4;
    std::vector<std::pair<std::string, Bytes>> rows;
    for (size_t i = 0; i < 3; ++i)
        rows.emplace_back("magic byte " + std::to_string(i), patched(i, Bytes(1, 'X')));
    rows.emplace_back("version 2", patched(3, Bytes("\x02\x00", 2)));
    // The layer claims 4 x 3 cells while the header says 12 x 10.
    rows.emplace_back("terrain size", patched(terrain, Bytes("\x04\x00\x03\x00", 4)));
    rows.emplace_back("huge header", patched(names + 3, Bytes("\xFF\xFF\xFF\xFF", 4)));
    rows.emplace_back("zero width", patched(names + 3, Bytes("\x00\x00", 2)));
    rows.emplace_back("item cells", patched(itemCount, Bytes("\xFF\xFF\x00\x00", 4)));
    // x = 12 is the first column outside a location 12 cells wide.
    rows.emplace_back("item cell outside", patched(itemCount + 4, Bytes("\x0C\x00", 2)));
    rows.emplace_back("stacks per cell", patched(firstStackCount, Bytes("\xFF\xFF\xFF\x0F", 4)));
    rows.emplace_back("item type", patched(firstItem, Bytes("\xC7\x01", 2)));
    rows.emplace_back("corpse type", patched(firstItem, Bytes("\x60\xC3", 2)));
    rows.emplace_back("material", patched(firstItem + 14, Bytes("\x0A", 1)));
    rows.emplace_back("special data", patched(firstSpecialData, Bytes("\xFF\xFF\x00\x00", 4)));
    // The second count says 3 creatures although 4 kinds are listed.
    rows.emplace_back("kinds against creatures", patched(kinds + 12, Bytes("\x03\x00\x00\x00", 4)));
    rows.emplace_back("unknown kind", patched(kinds + 4, Bytes("\x07\x00", 2)));
    rows.emplace_back("monster type", patched(firstCreature + 1, Bytes("\x09\x00", 2)));
    rows.emplace_back("creature outside", patched(firstCreature + 15, Bytes("\x0C\x00\x00\x00", 4)));
    // Tiles beyond the game-data tables (27 terrains, 222 objects): cell 5,3 of each layer.
    const size_t objects = terrain + 4 + 240;
    // Row 3 of 12 columns plus 5 is cell 41, two bytes each after the 4 bytes of size. The
    // little-endian bytes 09 04 make 1033, the index the message test below expects.
    const Bytes badTerrain = patched(terrain + 4 + 2 * (3 * 12 + 5), Bytes("\x09\x04", 2));
    rows.emplace_back("terrain index", badTerrain);
    // 0x1B is 27, one above the last valid index 26; 0xDE below is 222, likewise the first beyond
    // its table.
    rows.emplace_back("first terrain beyond the table", patched(terrain + 4, Bytes("\x1B\x00", 2)));
    rows.emplace_back("object index", patched(objects + 4 + 2 * (3 * 12 + 5), Bytes("\xDE\x00", 2)));
    rows.emplace_back("object 0xFFFF", patched(objects + 4, Bytes("\xFF\xFF", 2)));
    // Starts with an empty file. The odd step lets the cuts fall inside fields as well as between
    // them.
    for (size_t cut = 0; cut < good.size(); cut += 7)
        rows.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        wtest::Write("Data/bad.map", row.second);
        m_Game.m_NPCs.clear();
        CLoc target;
        EXPECT_EQ(LoadError(target, "Data/bad.map"), qv::FET_INVALID_CONTENT);
        EXPECT_EQ(LastErrorFile, L"Data/bad.map");
        EXPECT_EQ(target.m_Width, 0);
        EXPECT_TRUE(target.m_Monsters.empty());
        // NPCs entered before the damage was met must have their slots nulled, or the list would
        // point to creatures of a location that was emptied.
        for (CNpc* npc : m_Game.m_NPCs)
            EXPECT_EQ(npc, nullptr);
    }
    CLoc target;
    EXPECT_EQ(LoadError(target, "Data/none.map"), qv::FET_NOT_FOUND);

    // The refusal of a bad tile says which index and where.
    wtest::Write("Data/bad.map", badTerrain);
    CLoc tile;
    EXPECT_EQ(LoadError(tile, "Data/bad.map"), qv::FET_INVALID_CONTENT);
    EXPECT_NE(LastErrorText.find(L"terrain index 1033 at 5,3"), qvstring::npos) << qv::UnicodeToStr(LastErrorText);
}

// FET_OTHER in the last row stands for a successful load. A name with a folder in it is refused as
// bad content, while a bare name without a file counts as not found.
TEST_F(CLocFileTest, NpcScriptsMustBeBareNamesThatExist)
{
    struct Row {
        const wchar_t* script;
        qv::EFileExceptionType error;
    } rows[] = {
        {L"../../game.ini", qv::FET_INVALID_CONTENT},
        {L"sub/npc.k", qv::FET_INVALID_CONTENT},
        {L"", qv::FET_INVALID_CONTENT},
        {L"missing.k", qv::FET_NOT_FOUND},
        {L"npc.k", qv::FET_OTHER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.script));
        m_Game.m_NPCs.clear();
        CLoc loc;
        Build(loc, P_NPCS);
        // Changed after Build and written by the save as it stands, so the check under test is the
        // one made on loading.
        static_cast<CNpc*>(loc.m_Monsters[0])->m_ScriptFile = row.script;
        loc.SaveToFile(L"Data/npc.map", true);
        m_Game.m_NPCs.clear();
        CLoc back;
        EXPECT_EQ(LoadError(back, "Data/npc.map"), row.error);
        if (row.error == qv::FET_OTHER) {
            ASSERT_EQ(m_Game.m_NPCs.size(), 1u);
            // The list holds the very creature of the location, not a copy.
            EXPECT_EQ(m_Game.m_NPCs[0], back.m_Monsters[0]);
        }
    }
}

} // namespace
