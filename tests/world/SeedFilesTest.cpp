// The seed files of the fuzz targets are written by a small generator of their
// own (tests/fuzz/make_world_seeds.py) from the documented layouts, not by this
// code: each must load, and saving it again must give the same bytes.

#include "common/WorldTestSupport.h"

#include "world/CLoc.h"
#include "world/CWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using wtest::Bytes;
using wtest::CWorldContext;

const std::string Corpus = std::string(KESTRUNE_TEST_DATA) + "/../fuzz/corpus/";

std::vector<std::filesystem::path> Seeds(const std::string& folder)
{
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(Corpus + folder))
        seeds.push_back(entry.path());
    return seeds;
}

TEST(SeedFilesTest, LocationsLoadAndSaveTheSameBytes)
{
    const auto seeds = Seeds("location");
    ASSERT_FALSE(seeds.empty());
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        CWorldContext game;
        wtest::Write("Data/Scripts/npc.k", "");
        const Bytes bytes = wtest::Read(seed.string());
        wtest::Write("Data/Locations/a.map", bytes);
        CLoc loc;
        try {
            loc.LoadFromFile(L"Data/Locations/", L"a.map", true, false, false, true);
        } catch (const qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
        loc.SaveToFile(L"Data/Locations/b.map", true);
        EXPECT_TRUE(wtest::Read("Data/Locations/b.map") == bytes);
    }
}

TEST(SeedFilesTest, WorldsLoadAndSaveTheSameBytes)
{
    const auto seeds = Seeds("world");
    ASSERT_FALSE(seeds.empty());
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        CWorldContext game;
        // Whole world files, head and version included.
        const Bytes bytes = wtest::Read(seed.string());
        wtest::Write("Data/a.world", bytes);
        CWorld world;
        try {
            world.Load(L"a.world", false);
        } catch (const qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
        world.Save(L"Data/b.world", false);
        EXPECT_TRUE(wtest::Read("Data/b.world") == bytes);
    }
}

} // namespace
