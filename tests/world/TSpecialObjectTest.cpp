/*
 * Checks the stored bytes of two world records against hand-written layouts and reads them back.
 * Store runs a record through the shared qv::ISerializable stream into a byte vector; Restore
 * feeds such a vector, whole or cut, to another record and answers whether the read fell short.
 * The stream state is static, so each helper brackets its work with Start and End and takes its
 * result out before End.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "world/TLocEffect.h"
#include "world/TSpecialObject.h"

namespace {

using Bytes = std::vector<unsigned char>;

template <typename T> Bytes Store(T& record)
{
    qv::ISerializable::Start();
    record.Serialize();
    const unsigned char* b = qv::ISerializable::GetStream();
    Bytes out(b, b + qv::ISerializable::GetStreamSize());
    qv::ISerializable::End();
    return out;
}

// Reads one record from the bytes; answers whether the stream reported a short read.
template <typename T> bool Restore(T& record, const Bytes& bytes)
{
    qv::ISerializable::Start();
    // One byte more than needed, so even an empty vector gives a real buffer; the size handed to
    // the stream leaves that byte out.
    unsigned char* copy = new unsigned char[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), copy);
    qv::ISerializable::SetStream(copy, static_cast<uint32_t>(bytes.size()));
    record.Deserialize();
    const bool shortRead = qv::ISerializable::HadShortRead();
    qv::ISerializable::End();
    return shortRead;
}

TEST(TSpecialObjectTest, PortalStoredForm)
{
    TSpecialObject portal;
    portal.m_Present = 1;
    portal.m_Type = SOT_PORTAL;
    portal.m_Value = 19;
    portal.m_Param = (7u << 16) | 5u;
    portal.SetText(L"Town.map");
    const Bytes b = Store(portal);
    // A 16-byte head, then 4 bytes for each of the 8 characters. The text itself is packed in
    // two-byte units, low byte first, and so fills 16 of the 32; the rest is zero.
    ASSERT_EQ(b.size(), 16u + 32u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(Bytes(b.begin() + 2, b.begin() + 6), (Bytes{0x01, 0x00, 19, 0x00}));
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 16), (Bytes{0x05, 0x00, 0x07, 0x00, 32, 0, 0, 0}));
    EXPECT_EQ(b[16], 'T');
    EXPECT_EQ(b[17], 0);
    EXPECT_EQ(b[18], 'o');
    EXPECT_TRUE(std::all_of(b.begin() + 32, b.end(), [](unsigned char c) { return c == 0; }));

    TSpecialObject back;
    // A stale position shows that reading a record sets it back to 0.
    back.m_Position = 9;
    EXPECT_FALSE(Restore(back, b));
    EXPECT_EQ(back.m_Present, 1);
    EXPECT_EQ(back.m_Type, SOT_PORTAL);
    EXPECT_EQ(back.m_Value, 19);
    EXPECT_EQ(back.m_Param, portal.m_Param);
    EXPECT_EQ(back.GetText(), L"Town.map");
    EXPECT_EQ(back.m_Position, 0u);
}

TEST(TSpecialObjectTest, DoorAndGeneratorData)
{
    TSpecialObject door;
    door.m_Present = 1;
    door.m_Type = SOT_DOOR;
    door.m_Value = 30;
    door.m_Param = 0xFFFEu | DOOR_CLOSED | DOOR_LOCKED | DOOR_TRAPPED;
    door.m_Bytes = {2, 0, 0, 0, 1};
    Bytes b = Store(door);
    // The low word 0xFFFE gives FE FF and the three door flags together give the 07. The byte
    // count 5 comes next, then the data unchanged.
    EXPECT_EQ(Bytes(b.begin() + 8, b.end()), (Bytes{0xFE, 0xFF, 0x07, 0x00, 5, 0, 0, 0, 2, 0, 0, 0, 1}));

    TSpecialObject gen;
    gen.m_Present = 1;
    gen.m_Type = SOT_GENERATOR;
    gen.m_Value = 99;
    gen.m_Bytes = {1, 0, 0, 0, 0x0C, 0, 2, 0, 5, 0};
    b = Store(gen);
    TSpecialObject back;
    EXPECT_FALSE(Restore(back, b));
    EXPECT_EQ(back.m_Value, 99);
    EXPECT_EQ(back.m_Bytes, gen.m_Bytes);
}

TEST(TSpecialObjectTest, TruncatedRecordsAreShortReads)
{
    TSpecialObject sign;
    sign.m_Present = 1;
    sign.m_Type = SOT_SIGN;
    sign.SetText(L"STR_SIGN_ODRENHOLM");
    const Bytes full = Store(sign);
    // Cuts inside the head, right after it (16), and one byte before the end of the data.
    for (size_t cut : {size_t(0), size_t(5), size_t(12), size_t(15), size_t(16), full.size() - 1}) {
        SCOPED_TRACE(cut);
        TSpecialObject back;
        // Old data must be gone after a failed read, not left in place.
        back.m_Bytes = {9, 9};
        EXPECT_TRUE(Restore(back, Bytes(full.begin(), full.begin() + cut)));
        EXPECT_TRUE(back.m_Bytes.empty());
    }
    // A count far beyond the stream allocates nothing.
    Bytes huge(full.begin(), full.begin() + 12);
    huge.insert(huge.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    TSpecialObject back;
    EXPECT_TRUE(Restore(back, huge));
    EXPECT_TRUE(back.m_Bytes.empty());
}

TEST(TSpecialObjectTest, TextsBeyondTheBasicPlaneBecomeZero)
{
    TSpecialObject s;
    s.SetText(std::wstring(L"a") + static_cast<wchar_t>(0x1F600) + L"\u0142");
    ASSERT_EQ(s.m_Bytes.size(), 12u);
    EXPECT_EQ(s.GetText(), std::wstring(L"a") + L'\0' + L"\u0142");
    // 6 / 4 gives one whole character, the "a".
    s.m_Bytes.resize(6); // a reader takes size / 4 characters
    EXPECT_EQ(s.GetText(), L"a");
}

TEST(TLocEffectTest, TwentyByteRecord)
{
    TLocEffect light(LET_LIGHT, 0x80FF8040u);
    const Bytes b = Store(light);
    ASSERT_EQ(b.size(), 20u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), (Bytes{0, 0, 0, 0, 0x40, 0x80, 0xFF, 0x80}));
    EXPECT_TRUE(std::all_of(b.begin() + 8, b.end(), [](unsigned char c) { return c == 0; }));
    TLocEffect back(5, 5);
    EXPECT_FALSE(Restore(back, b));
    EXPECT_EQ(back.m_Type, 0u);
    EXPECT_EQ(back.m_Value, 0x80FF8040u);
    // Byte 19 of 20 is missing: the value's own bytes are there, yet the old 5 stays.
    TLocEffect cut(5, 5);
    EXPECT_TRUE(Restore(cut, Bytes(b.begin(), b.begin() + 19)));
    EXPECT_EQ(cut.m_Value, 5u);
}

} // namespace
