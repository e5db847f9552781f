#include "engine/CEngineDeviceLinux.h"

#include <gtest/gtest.h>

namespace {

using eng::CEngineDeviceLinux;

// A device without a window still builds the key map.
class KeyMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_device = new CEngineDeviceLinux(eng::video::DT_NULL, eng::core::dimension2d<eng::u32>(64, 64), 32, false,
                                          false, false, false, nullptr, "1.7.2");
    }
    void TearDown() override { m_device->drop(); }

    CEngineDeviceLinux* m_device = nullptr;
};

TEST_F(KeyMapTest, TranslatesKeySyms)
{
    struct Row {
        eng::u32 keySym;
        eng::s32 key;
    };
    const Row rows[] = {
        {0x61, 65},     {0x41, 65},     {0x7A, 90},   {0x35, 53},    {0x20, 32},   {0x2C, 188},  {0x2E, 190},
        {0x2F, 191},      {0x2B, 187},    {0x60, 0},    {0xE4, 0},     {0x20AC, 0},  {0xFF0D, 13}, {0xFF1B, 27},
        {0xFF08, 8},    {0xFF09, 9},    {0xFF51, 37}, {0xFF52, 38},  {0xFF53, 39}, {0xFF54, 40}, {0xFF55, 33},
        {0xFF56, 34},   {0xFF50, 36},   {0xFF57, 35}, {0xFFBE, 112}, {0xFFC9, 123}, {0xFFE1, 160}, {0xFFE3, 162},
        {0xFFFF, 46},   {0xFF9E, 45},   {0xFF9F, 46}, {0xFF8D, 13},  {0xFFAB, 107}, {0xFFAF, 111},
        // Keypad digits give the numeric-keypad codes, not the main digits'.
        {0xFFB0, 0x60}, {0xFFB5, 0x65}, {0xFFB9, 0x69},
        // Keypad with Num Lock off: corners and centre as keypad digits, arrows as arrows.
        {0xFF95, 0x67}, {0xFF9A, 0x69}, {0xFF9C, 0x61}, {0xFF9B, 0x63}, {0xFF9D, 0x65}, {0xFF96, 37},
        {0xFF97, 38},   {0xFF98, 39},   {0xFF99, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keySym);
        eng::s32 key = -1;
        ASSERT_TRUE(m_device->translateKeySym(row.keySym, key));
        EXPECT_EQ(row.key, key);
    }
}

TEST_F(KeyMapTest, UnlistedKeySymsAreNotFound)
{
    const eng::u32 unlisted[] = {0xFF63 /* Insert */, 0xFF61 /* Print */, 0xFF7F /* Num_Lock */, 0xFFCA /* F13 */,
                                 0xFFEB /* Super_L */, 0x1F, 0x7B, 0xFFFFFFFFu};
    for (eng::u32 keySym : unlisted) {
        SCOPED_TRACE(keySym);
        eng::s32 key = -1;
        EXPECT_FALSE(m_device->translateKeySym(keySym, key));
    }
}

TEST_F(KeyMapTest, TableHoldsEveryEntryOnce)
{
    // 180 keysyms of the table, five of them entered twice, and the keypad Home key.
    EXPECT_EQ(186u, m_device->getKeyMapSize());
}

} // namespace
