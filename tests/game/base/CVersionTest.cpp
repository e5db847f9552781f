/*
 * Checks the version number of the game: its current value, which saved versions are accepted, and
 * the order of versions. A default-constructed version is the current one, and the other tests
 * compare against it or against literal triples. The last test runs the module's built-in cases
 * and reads their counts.
 */
#include "game/base/CVersion.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(CVersionTest, CurrentVersionAndSaveCompatibility)
{
    // A new game version changes these three numbers, the compatibility rows below and the
    // equality checks in the next test.
    const CVersion current;
    EXPECT_EQ(0, current.m_Major);
    EXPECT_EQ(7, current.m_Minor);
    EXPECT_EQ(5, current.m_Build);
    struct Row {
        CVersion version;
        bool compatible;
    };
    // Only an exact match is compatible; neither an older nor a newer build will do. The build 5 +
    // 256 has the same low byte as 5, so a comparison cut to one byte would fail here.
    const Row rows[] = {
        {CVersion(0, 7, 5), true}, {CVersion(0, 7, 4), false}, {CVersion(0, 7, 6), false},
        {CVersion(0, 6, 5), false}, {CVersion(1, 7, 5), false}, {CVersion(9999, 0, 0), false},
        {CVersion(0, 0, 0), false}, {CVersion(-1, 7, 5), false}, {CVersion(0, 7, 5 + 256), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.version.m_Major) + "." + std::to_string(row.version.m_Minor) + "." +
                     std::to_string(row.version.m_Build));
        EXPECT_EQ(row.compatible, CVersion::IsSaveCompatible(row.version));
    }
}

TEST(CVersionTest, LexicographicOrder)
{
    // Each pair a < b; every operator is checked both ways.
    const std::pair<CVersion, CVersion> less[] = {
        {CVersion(0, 1, 2), CVersion(0, 7, 5)},   {CVersion(0, 99, 99), CVersion(1, 0, 0)},
        {CVersion(0, 7, 4), CVersion(0, 7, 5)},   {CVersion(0, 7, 99), CVersion(0, 8, 0)},
        {CVersion(-1, 50, 50), CVersion(0, 0, 0)}, {CVersion(2, 0, -3), CVersion(2, 0, 0)},
    };
    // Major decides first, then minor, then build: 0.99.99 comes before 1.0.0. The parts are
    // signed, so -1.50.50 comes before 0.0.0.
    for (const auto& [a, b] : less) {
        SCOPED_TRACE(std::to_string(a.m_Major) + "." + std::to_string(a.m_Minor) + "." + std::to_string(a.m_Build));
        EXPECT_TRUE(a < b);
        EXPECT_TRUE(a <= b);
        EXPECT_FALSE(a > b);
        EXPECT_FALSE(a >= b);
        EXPECT_TRUE(b > a);
        EXPECT_TRUE(b >= a);
        EXPECT_FALSE(b < a);
        EXPECT_FALSE(b <= a);
        EXPECT_TRUE(a != b);
        EXPECT_FALSE(a == b);
    }
    // Equal versions: the two operators that allow equality hold, the strict ones don't.
    const CVersion v;
    EXPECT_TRUE(v == CVersion(0, 7, 5));
    EXPECT_FALSE(v != CVersion(0, 7, 5));
    EXPECT_TRUE(v <= v);
    EXPECT_TRUE(v >= v);
    EXPECT_FALSE(v < v);
    EXPECT_FALSE(v > v);
}

TEST(CVersionTest, ModuleTestPassesEveryCase)
{
    std::wostringstream out;
    CModuleTestVersion test(&out);
    EXPECT_EQ("Version", test.GetName());
    test.Run();
    // Adding a case to the module's own test changes this count.
    EXPECT_EQ(13, test.GetNumPassed());
    EXPECT_EQ(0, test.GetNumFailed());
    EXPECT_EQ(std::wstring::npos, out.str().find(L"failure")) << out.str();
}

} // namespace
