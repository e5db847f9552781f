/*
 * Checks how a saved level is merged into another one. A helper saves a small template level to
 * disk, and LoadTemplate then copies its terrain, objects or special objects into the fixture's 20
 * x 15 target, as three flags ask, with the offset applied to objects alone. The target starts
 * with uniform values that differ from the template's numbered entries, so a changed cell shows up
 * at once. Failed loads must leave the target unchanged, and loading a template with an NPC must
 * leave the world's shared NPC list as it was.
 */
#include "common/LevelDump.h"
#include "common/WorldTestSupport.h"

#include "QVLib/CException.h"
#include "creatures/CNpc.h"
#include "world/CLoc.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using wtest::CWorldContext;

class CLocTemplateTest : public testing::Test {
protected:
    void SetUp() override
    {
        // SaveTemplate writes into this directory, so it has to exist first. The empty npc.k is
        // the script that the NPCs below name.
        std::filesystem::create_directories("Data/Templates");
        wtest::Write("Data/Scripts/npc.k", "");
        // The target: terrain 2 and object 1 everywhere.
        m_Loc.CreateLoc(L"Odrenholm", 20, 15, 2, LF_LOADED);
        for (uint16_t y = 0; y < 15; ++y)
            for (uint16_t x = 0; x < 20; ++x) {
                m_Loc.m_TerrainMap.At(x, y) = 2;
                m_Loc.m_ObjectMap.At(x, y) = 1;
            }
    }

    // A template whose terrain is 10 + x and whose object is 20 + x, but for a last row
    // without objects; with an NPC when asked.
    static void SaveTemplate(const std::string& name, uint16_t width, uint16_t height, bool npc = false)
    {
        CLoc t;
        t.CreateLoc(L"template", width, height, 0, 0);
        for (uint16_t y = 0; y < height; ++y)
            for (uint16_t x = 0; x < width; ++x) {
                t.m_TerrainMap.At(x, y) = static_cast<uint16_t>(10 + x % 16); // entries of the test tables
                t.m_ObjectMap.At(x, y) = y + 1 < height ? static_cast<uint16_t>(20 + x) : NO_OBJECT;
            }
        // The portal, the sign and the NPC sit at (1, 1), (2, 2) and (3, 3), so a template needs
        // at least 4 x 4 cells.
        t.AddPortal(18, 1, 1, L"down", 7);
        t.AddRoadSign(2, 2, 19, L"Fens");
        if (npc) {
            CMonster* creature = new CNpc(L"Brisca", L"npc.k", 1, 3, 3, AI_IDLE);
            t.m_Monsters.push_back(creature);
            t.CreateMonsterMap(true);
        }
        t.SaveToFile(qv::StrToUnicode("Data/Templates/" + name), true);
    }

    // Declared before m_Loc, so the world is constructed first and destroyed last.
    CWorldContext m_Game;
    CLoc m_Loc;
};

TEST_F(CLocTemplateTest, ObjectsAreShiftedAndClampedToColumnZero)
{
    SaveTemplate("t.map", 10, 8);
    m_Loc.LoadTemplate(L"t.map", false, true, false, qv::CPoint(-2, 0));
    for (uint16_t y = 0; y < 15; ++y)
        for (uint16_t x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Template columns 0 to 2 land in column 0, the last one written wins.
            const uint16_t expected = y < 7 && x < 8 ? static_cast<uint16_t>(20 + x + 2) : 1;
            // With offset -2 the ten template columns fill columns 0 to 7: column 0 ends with 22
            // from template column 2, and column 7 gets 29. Template row 7 has no objects, and
            // such cells leave the target's 1 in place.
            ASSERT_EQ(m_Loc.m_ObjectMap.At(x, y), expected);
            ASSERT_EQ(m_Loc.m_TerrainMap.At(x, y), 2);
            ASSERT_FALSE(m_Loc.m_SpecialMap.At(x, y).m_Present);
        }
    // A shift beyond the map drops the objects that leave it.
    m_Loc.LoadTemplate(L"t.map", false, true, false, qv::CPoint(15, 10));
    // Template cell (0, 0) lands on (15, 10), so the corner (19, 14) receives template column 4,
    // which is 24.
    EXPECT_EQ(m_Loc.m_ObjectMap.At(15, 10), 20);
    EXPECT_EQ(m_Loc.m_ObjectMap.At(19, 14), 24);
    EXPECT_EQ(m_Loc.m_ObjectMap.At(14, 10), 1);
}

TEST_F(CLocTemplateTest, TerrainAndSpecialsIgnoreTheOffsetAndKeepExistingSpecials)
{
    SaveTemplate("t.map", 10, 8);
    // Occupies the cell of the template's own sign, whose value is 19, to show which of the two
    // survives.
    m_Loc.AddRoadSign(2, 2, 5, L"Odrenholm");
    m_Loc.LoadTemplate(L"t.map", true, false, true, qv::CPoint(4, 4));
    for (uint16_t y = 0; y < 15; ++y)
        for (uint16_t x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Had the offset (4, 4) counted, the copied block would start at (4, 4) instead of the
            // origin.
            ASSERT_EQ(m_Loc.m_TerrainMap.At(x, y), x < 10 && y < 8 ? 10 + x : 2);
            ASSERT_EQ(m_Loc.m_ObjectMap.At(x, y), 1);
        }
    const TSpecialObject& portal = m_Loc.m_SpecialMap.At(1, 1);
    ASSERT_TRUE(portal.m_Present);
    EXPECT_EQ(portal.m_Value, 18);
    EXPECT_EQ(portal.m_Param, 7u);
    EXPECT_EQ(portal.GetText(), L"down");
    EXPECT_EQ(m_Loc.m_SpecialMap.At(2, 2).GetText(), L"Odrenholm");
    EXPECT_EQ(m_Loc.m_SpecialMap.At(2, 2).m_Value, 5);
    EXPECT_EQ(m_Loc.m_Name, L"Odrenholm");
    EXPECT_TRUE(m_Loc.m_Monsters.empty());
}

TEST_F(CLocTemplateTest, TooLargeOrMissingTemplatesChangeNothing)
{
    // One template exceeds only the width of 20, the other only the height of 15, so each limit is
    // tested alone.
    SaveTemplate("wide.map", 25, 15, true);
    SaveTemplate("high.map", 20, 16);
    const std::string before = ktest::DumpLevel(m_Loc);
    for (const wchar_t* name : {L"wide.map", L"high.map"}) {
        SCOPED_TRACE(testing::Message() << qv::UnicodeToStr(name));
        try {
            m_Loc.LoadTemplate(name, true, true, true, qv::CPoint(0, 0));
            FAIL() << "no exception";
        } catch (const qv::CException& e) {
            EXPECT_EQ(e.GetShortMessage(), L"Template size is too large for the current location.");
        }
        EXPECT_EQ(ktest::DumpLevel(m_Loc), before);
    }
    try {
        m_Loc.LoadTemplate(L"none.map", true, true, true, qv::CPoint(0, 0));
        FAIL() << "no exception";
    } catch (const qv::CFileException& e) {
        EXPECT_EQ(e.GetType(), qv::FET_NOT_FOUND);
    }
    EXPECT_EQ(ktest::DumpLevel(m_Loc), before);
}

// A template's NPCs are registered while it loads; the list is left as it was found.
TEST_F(CLocTemplateTest, TemplateNpcsLeaveTheNpcListAsItWas)
{
    SaveTemplate("npc.map", 10, 8, true);
    SaveTemplate("wide.map", 25, 15, true);
    CNpc resident(L"Ardo", L"npc.k", 1, 5, 5, AI_IDLE);
    // The null entry must survive too, so the comparison covers positions as well as pointers.
    m_Game.m_NPCs.assign({nullptr, &resident});
    m_Loc.LoadTemplate(L"npc.map", true, true, true, qv::CPoint(0, 0));
    EXPECT_THROW(m_Loc.LoadTemplate(L"wide.map", true, true, true, qv::CPoint(0, 0)), qv::CException);
    EXPECT_EQ(m_Game.m_NPCs, (std::vector<CNpc*>{nullptr, &resident}));
    EXPECT_TRUE(m_Loc.m_Monsters.empty());
    EXPECT_EQ(m_Loc.m_MonsterMap.At(3, 3), NO_MONSTER);
    // The resident is a local and dies before the fixture's world, which must not keep a pointer
    // to it.
    m_Game.m_NPCs.clear();
}

} // namespace
