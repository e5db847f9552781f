/*
 * Exercises the one byte stream that ISerializable objects share through static members, and the
 * string, vector, byte stream and file handling on top of it. Writes append at the end; reads
 * advance a position, and a read that does not fit copies nothing, leaves the position alone and
 * sets a short-read flag. The fixture calls Start before and End after each test, because buffer,
 * position, flag and counters outlive any single object. Loading means Start followed by
 * SetStream, which takes over a buffer made with array new.
 */
#include "QVLib/CException.h"
#include "QVLib/CLogger.h"
#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "QVLib/IByteStream.h"
#include "QVLib/Serialization.h"

#include "common/ScratchDir.h"

#include <gtest/gtest.h>

#include "common/Bytes.h"

#include <cstring>

namespace {

using qv::ISerializable;

// A value outside the named encodings.
const qv::ECharEncoding kUnknownEncoding = static_cast<qv::ECharEncoding>(7);

// The size is passed explicitly because the images contain zero bytes, which would end a C string
// early.
std::string Stream()
{
    return std::string(reinterpret_cast<const char*>(ISerializable::GetStream()), ISerializable::GetStreamSize());
}

using ktest::Bytes;

// Starts a load of the given bytes.
void Load(const std::string& bytes)
{
    // Start must come first: SetStream on its own keeps the old read position. The bytes are a
    // separate string, so Load(Stream()) still has them after the restart.
    ISerializable::Start();
    // Must be array new, as the stream owns the buffer from SetStream on. The spare byte stays
    // outside the stream, which is told the plain size.
    unsigned char* buffer = new unsigned char[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    ISerializable::SetStream(buffer, static_cast<uint32_t>(bytes.size()));
}

// A record with two fields, written and read side by side.
struct TRecord : public ISerializable {
    uint32_t a = 0;
    uint16_t b = 0;
    // Not const, so it does not override the const Serialize of the base: a direct call on a
    // TRecord gets here, a call through a base pointer does not.
    void Serialize()
    {
        // The stream holds no tags or padding, so Deserialize must read the same sizes in the same
        // order. One record takes 4 + 2 = 6 bytes.
        SerializeAddress(&a, 4);
        SerializeAddress(&b, 2);
        // The base call is what counts the record in GetSerializedCount.
        ISerializable::Serialize();
    }
    // This one does override, so loads through the base class reach the fields.
    void Deserialize() override
    {
        DeserializeAddress(&a, 4);
        DeserializeAddress(&b, 2);
        ISerializable::Deserialize();
    }
};

// Resets the static stream around each test so that nothing leaks from one into the next. The
// member s gives access to the non-static calls and is itself a live object in the object count.
class SerializationTest : public ::testing::Test {
protected:
    void SetUp() override { ISerializable::Start(); }
    void TearDown() override { ISerializable::End(); }
    ISerializable s;
};

TEST_F(SerializationTest, AppendsRawLittleEndianImages)
{
    // 258 is 0x0102, so the low byte 2 comes first.
    const uint32_t v = 258;
    s.SerializeAddress(&v, 4);
    EXPECT_EQ(Bytes({2, 1, 0, 0}), Stream());
    // When a write does not fit, the capacity grows by twice the size then needed: 0 + 2 * 4 = 8.
    EXPECT_EQ(8u, ISerializable::GetStreamCapacity());
    const unsigned char one = 9;
    s.SerializeAddress(&one, 1);
    EXPECT_EQ(8u, ISerializable::GetStreamCapacity());
    s.SerializeBlock(&v, reinterpret_cast<const unsigned char*>(&v) + 4);
    // The fifth byte still fitted into 8. These four need 9 in total, so the capacity becomes 8 +
    // 2 * 9 = 26.
    EXPECT_EQ(26u, ISerializable::GetStreamCapacity());
    ISerializable::FillBufferInternal("z", 1);
    EXPECT_EQ(Bytes({2, 1, 0, 0, 9, 2, 1, 0, 0, 'z'}), Stream());
}

// Fields of every size, at odd offsets, through sizes known when compiling and a size
// known only at run time; each image is read back right after it was written.
TEST_F(SerializationTest, FieldImagesOfEverySizeAtAnyOffset)
{
    const unsigned char lead = 0xEE;
    s.SerializeAddress(&lead, 1);
    const uint8_t u8 = 0x81;
    const uint16_t u16 = 0x8382;
    const uint32_t u32 = 0x87868584u;
    const uint64_t u64 = 0x8F8E8D8C8B8A8988ull;
    const float f = -1.5f; // 0xBFC00000
    const unsigned char three[3] = {0x90, 0x91, 0x92};
    s.SerializeAddress(&u8, 1);
    EXPECT_EQ(Bytes({0xEE, 0x81}), Stream());
    s.SerializeAddress(&u16, 2);
    EXPECT_EQ(Bytes({0xEE, 0x81, 0x82, 0x83}), Stream());
    // This second single byte moves the next fields to odd offsets: the 4-byte value to 5, the
    // 8-byte value to 9 and the float to 17.
    s.SerializeAddress(&lead, 1);
    s.SerializeAddress(&u32, 4);
    s.SerializeAddress(&u64, 8);
    s.SerializeAddress(&f, 4);
    s.SerializeAddress(three, 3);
    // Being volatile, the size cannot be folded into a constant, so these calls take the run-time
    // path.
    volatile uint32_t runtime = 4;
    s.SerializeAddress(&u32, runtime);
    runtime = 2;
    s.SerializeAddress(&u16, runtime);
    EXPECT_EQ(Bytes({0xEE, 0x81, 0x82, 0x83, 0xEE, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
                     0x8D, 0x8E, 0x8F, 0x00, 0x00, 0xC0, 0xBF, 0x90, 0x91, 0x92, 0x84, 0x85, 0x86, 0x87,
                     0x82, 0x83}),
              Stream());

    // The same images read back field by field.
    Load(Stream());
    unsigned char lead2 = 0;
    uint8_t r8 = 0;
    uint16_t r16 = 0;
    uint32_t r32 = 0;
    uint64_t r64 = 0;
    float rf = 0;
    unsigned char rthree[3] = {};
    s.DeserializeAddress(&lead2, 1);
    s.DeserializeAddress(&r8, 1);
    s.DeserializeAddress(&r16, 2);
    s.DeserializeAddress(&lead2, 1);
    s.DeserializeAddress(&r32, 4);
    s.DeserializeAddress(&r64, 8);
    s.DeserializeAddress(&rf, 4);
    s.DeserializeAddress(rthree, 3);
    EXPECT_EQ(u8, r8);
    EXPECT_EQ(u16, r16);
    EXPECT_EQ(u32, r32);
    EXPECT_EQ(u64, r64);
    EXPECT_EQ(f, rf);
    EXPECT_EQ(0x92, rthree[2]);
    // 1 + 1 + 2 + 1 + 4 + 8 + 4 + 3 bytes have been read of the 30 written.
    EXPECT_EQ(24u, ISerializable::GetStreamPos());
    // The last 6 bytes: a read of exactly what is left, then nothing more.
    unsigned char six[6] = {};
    s.DeserializeAddress(six, 6);
    EXPECT_EQ(0x83, six[5]);
    EXPECT_EQ(0u, ISerializable::GetBytesLeft());
    // A read of zero bytes at the very end still succeeds; asking for one byte more sets the flag
    // and leaves the position at 30.
    s.DeserializeAddress(six, 0);
    EXPECT_FALSE(ISerializable::HadShortRead());
    s.DeserializeAddress(six, 1);
    EXPECT_TRUE(ISerializable::HadShortRead());
    EXPECT_EQ(30u, ISerializable::GetStreamPos());
}

// A loaded stream that is written to grows out of the adopted buffer (array new) into one of its
// own; both are released the way they were allocated (the sanitizer build checks the pairing).
TEST_F(SerializationTest, WritingAfterALoadKeepsTheLoadedBytes)
{
    Load(Bytes({1, 2, 3}));
    const uint32_t v = 0x07060504u;
    s.SerializeAddress(&v, 4);
    EXPECT_EQ(Bytes({1, 2, 3, 4, 5, 6, 7}), Stream());
    // The adopted buffer had a capacity of exactly 3, and 7 bytes are needed.
    EXPECT_EQ(3u + 2u * 7u, ISerializable::GetStreamCapacity());
    for (uint32_t i = 0; i < 5000; ++i) {
        ISerializable::Reserve(4);
        s.SerializeAddress(&i, 4);
    }
    ASSERT_EQ(7u + 20000u, ISerializable::GetStreamSize());
    EXPECT_EQ(Bytes({1, 2, 3, 4, 5, 6, 7}), Stream().substr(0, 7));
    uint32_t last = 0;
    // Copied with memcpy because offset 7 + 4 * 4999 is not aligned for a uint32_t.
    std::memcpy(&last, ISerializable::GetStream() + 7 + 4 * 4999, 4);
    EXPECT_EQ(4999u, last);

    Load(Bytes({9}));
    ISerializable::Reserve(100);
    EXPECT_EQ(Bytes({9}), Stream());
    // Reserve counts from the bytes already stored: 1 + 100.
    EXPECT_GE(ISerializable::GetStreamCapacity(), 101u);
}

TEST_F(SerializationTest, ReserveMakesRoomOnlyWhenNeeded)
{
    ISerializable::Reserve(100);
    EXPECT_GE(ISerializable::GetStreamCapacity(), 100u);
    const uint32_t cap = ISerializable::GetStreamCapacity();
    // Kept to show that the buffer does not move while the reserved room lasts.
    const unsigned char* buffer = ISerializable::GetStream();
    for (int i = 0; i < 25; ++i)
        s.SerializeAddress(&i, 4);
    // The 25 values fill 100 bytes, and asking for no further room must leave the buffer as it is.
    ISerializable::Reserve(0);
    EXPECT_EQ(cap, ISerializable::GetStreamCapacity());
    EXPECT_EQ(buffer, ISerializable::GetStream());
    ISerializable::Reserve(1);
    EXPECT_GE(ISerializable::GetStreamCapacity(), 101u);
    EXPECT_EQ(100u, ISerializable::GetStreamSize());
    int last = 0;
    std::memcpy(&last, ISerializable::GetStream() + 96, 4);
    EXPECT_EQ(24, last);
}

// An image is a 4-byte count of characters followed by 16-bit units. CE_UTF8 and CE_NONE write the
// count alone, and a character above 16 bits becomes a zero unit. An empty text never gets as far
// as its encoding, so even an unknown one passes.
TEST_F(SerializationTest, StringImages)
{
    struct Row {
        qvstring text;
        qv::ECharEncoding encoding;
        std::string bytes;
    } rows[] = {
        {L"ab", qv::CE_UTF16, Bytes({2, 0, 0, 0, 'a', 0, 'b', 0})},
        {L"", qv::CE_UTF16, Bytes({0, 0, 0, 0})},
        {L"", qv::CE_ANSI, Bytes({0, 0, 0, 0})},
        {L"ab", qv::CE_UTF8, Bytes({2, 0, 0, 0})},
        {L"ab", qv::CE_NONE, Bytes({2, 0, 0, 0})},
        {L"\u20AC", qv::CE_UTF16, Bytes({1, 0, 0, 0, 0xAC, 0x20})},
        {qvstring(1, static_cast<qvchar>(0x1F600)), qv::CE_UTF16, Bytes({1, 0, 0, 0, 0, 0})},
        {L"", kUnknownEncoding, Bytes({0, 0, 0, 0})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.bytes));
        // Writes append, so each row needs an empty stream.
        ISerializable::Start();
        s.SerializeString(r.text, r.encoding);
        EXPECT_EQ(r.bytes, Stream());
    }
}

// The encoding is checked after the count has been handled, so a failed write leaves 4 bytes
// behind and a failed read leaves the position at 4.
TEST_F(SerializationTest, UnknownEncodingThrowsAfterTheCount)
{
    try {
        s.SerializeString(L"ab", kUnknownEncoding);
        FAIL() << "no exception";
    } catch (const qv::CException& e) {
        EXPECT_EQ(L"Unknown encoding!", e.GetShortMessage());
        EXPECT_NE(qvstring::npos, e.GetMesage().find(L"Source file: Serialization\r\nFunction: SerializeString"));
    }
    EXPECT_EQ(Bytes({2, 0, 0, 0}), Stream());

    Load(Bytes({2, 0, 0, 0, 'a', 0, 'b', 0}));
    qvstring text;
    EXPECT_THROW(s.DeserializeString(text, kUnknownEncoding), qv::CException);
    EXPECT_EQ(4u, ISerializable::GetStreamPos());
}

// A text that cannot be read keeps its old value. A missing count leaves the position at 0,
// missing characters leave it at 4, just after the count. A non-empty CE_ANSI text consumes its
// count, changes nothing and is not a short read.
TEST_F(SerializationTest, ReadsStrings)
{
    struct Row {
        std::string bytes;
        qv::ECharEncoding encoding;
        qvstring expected;
        uint32_t pos;
        bool shortRead;
    } rows[] = {
        {Bytes({2, 0, 0, 0, 'a', 0, 'b', 0}), qv::CE_UTF16, L"ab", 8, false},
        {Bytes({0, 0, 0, 0}), qv::CE_ANSI, L"", 4, false},
        {Bytes({2, 0, 0, 0}), qv::CE_ANSI, L"old", 4, false},
        {Bytes({0xFF, 0xFF, 0, 0}), qv::CE_UTF16, L"\uFFFF", 4, false},
        // Truncated: the count or the characters are missing.
        {Bytes({2, 0, 0}), qv::CE_UTF16, L"old", 0, true},
        {Bytes({2, 0, 0, 0, 'a', 0}), qv::CE_UTF16, L"old", 4, true},
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}), qv::CE_UTF16, L"old", 4, true},
    };
    // Replaces the bytes given in the table: one character, 0xFFFF, which must widen to 0xFFFF
    // without sign extension. Count and unit together take 6 bytes.
    rows[3].bytes = Bytes({1, 0, 0, 0, 0xFF, 0xFF});
    rows[3].pos = 6;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.bytes));
        Load(r.bytes);
        qvstring text = L"old";
        s.DeserializeString(text, r.encoding);
        EXPECT_EQ(r.expected, text);
        EXPECT_EQ(r.pos, ISerializable::GetStreamPos());
        EXPECT_EQ(r.shortRead, ISerializable::HadShortRead());
    }
}

TEST_F(SerializationTest, ShortReadCopiesNothingAndIsRecorded)
{
    Load(Bytes({1, 2, 3}));
    uint32_t v = 0xAABBCCDD;
    // Three bytes are there and four are wanted; the target must not be filled in part.
    s.DeserializeAddress(&v, 4);
    EXPECT_EQ(0xAABBCCDDu, v);
    EXPECT_EQ(0u, ISerializable::GetStreamPos());
    EXPECT_TRUE(ISerializable::HadShortRead());
    try {
        // Reads do not throw by themselves. This call turns the recorded flag into an exception
        // that carries the file name.
        ISerializable::ThrowIfShortRead(L"Save/a.sav");
        FAIL() << "no exception";
    } catch (const qv::CFileException& e) {
        EXPECT_EQ(qv::FET_INVALID_CONTENT, e.GetType());
        EXPECT_EQ(L"Invalid file content (Save/a.sav)", e.GetShortMessage());
    }
    // Start and SetStream clear the record.
    Load(Bytes({1, 2, 3}));
    EXPECT_FALSE(ISerializable::HadShortRead());
    unsigned char three[3];
    // The end pointer is exclusive, so this asks for exactly the three bytes present.
    s.DeserializeBlock(three, three + 3);
    EXPECT_EQ(3u, ISerializable::GetStreamPos());
    EXPECT_FALSE(ISerializable::HadShortRead());
    EXPECT_NO_THROW(ISerializable::ThrowIfShortRead(L"x"));
}

TEST_F(SerializationTest, PositionBeyondANewStreamReadsNothing)
{
    Load(std::string(8, 'a'));
    unsigned char eight[8];
    s.DeserializeAddress(eight, 8);
    // A second, shorter stream adopted without Start keeps the old position.
    unsigned char* shorter = new unsigned char[2]{'b', 'b'};
    // Without Start the old array is released here, while the stream still points to it. SetStream
    // must not release it again.
    delete[] ISerializable::GetStream();
    ISerializable::SetStream(shorter, 2);
    unsigned char c = 'z';
    s.DeserializeAddress(&c, 1);
    EXPECT_EQ('z', c);
    // The position is 8 and the size 2, so an unsigned 2 - 8 would wrap to a huge count; it has to
    // come out as 0.
    EXPECT_EQ(0u, ISerializable::GetBytesLeft());
    EXPECT_TRUE(ISerializable::HadShortRead());
}

TEST_F(SerializationTest, SetStreamAdoptsTheBuffer)
{
    Load(std::string(10, 'q'));
    EXPECT_EQ(10u, ISerializable::GetStreamSize());
    // The capacity is the size handed over, although Load allocated one byte more.
    EXPECT_EQ(10u, ISerializable::GetStreamCapacity());
    EXPECT_EQ(0u, ISerializable::GetStreamPos());
    unsigned char c = 0;
    s.DeserializeAddress(&c, 1);
    EXPECT_EQ('q', c);
}

TEST_F(SerializationTest, CountsObjectsAndRecords)
{
    // Other objects are alive too, among them the fixture's own, so the test compares with this
    // starting value.
    const uint32_t alive = ISerializable::GetObjectCount();
    {
        TRecord r;
        TRecord copy = r;
        // Copying counts as well as constructing, otherwise the destructors would bring the count
        // too low.
        EXPECT_EQ(alive + 2, ISerializable::GetObjectCount());
        r.Serialize();
        copy.Serialize();
        EXPECT_EQ(2u, ISerializable::GetSerializedCount());
    }
    EXPECT_EQ(alive, ISerializable::GetObjectCount());
    // TearDown calls End again, so a repeated End must be harmless.
    ISerializable::End();
    EXPECT_EQ(0u, ISerializable::GetSerializedCount());
    EXPECT_EQ(nullptr, ISerializable::GetStream());
}

TEST_F(SerializationTest, VectorOfObjects)
{
    // Count 2, then two records of 6 bytes each.
    std::string bytes = Bytes({2, 0, 0, 0});
    bytes += Bytes({1, 0, 0, 0, 5, 0}) + Bytes({2, 0, 0, 0, 6, 0});
    Load(bytes);
    std::vector<TRecord> v(3);
    v[0].b = 99;
    // Three elements shrink to two without reallocation, so this address must still hold
    // afterwards.
    const TRecord* first = v.data();
    s.DeserializeVectorOfObjects(v);
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ(first, v.data()); // read in place
    EXPECT_EQ(1u, v[0].a);
    EXPECT_EQ(5, v[0].b);
    EXPECT_EQ(2u, v[1].a);
    EXPECT_EQ(2u, ISerializable::GetSerializedCount());
    EXPECT_FALSE(ISerializable::HadShortRead());

    Load(Bytes({0, 0, 0, 0}));
    s.DeserializeVectorOfObjects(v);
    EXPECT_TRUE(v.empty());
}

// The vector is resized only after the count has been weighed against the bytes left. A count of
// 0xFFFFFFFF with two bytes behind it, or a count cut short, leaves the vector as it was.
TEST_F(SerializationTest, VectorCountBeyondTheDataIsRejected)
{
    Load(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2}));
    std::vector<TRecord> v(1);
    s.DeserializeVectorOfObjects(v);
    EXPECT_EQ(1u, v.size());
    EXPECT_TRUE(ISerializable::HadShortRead());

    Load(Bytes({1, 0}));
    s.DeserializeVectorOfObjects(v);
    EXPECT_EQ(1u, v.size());
    EXPECT_TRUE(ISerializable::HadShortRead());
}

TEST_F(SerializationTest, ByteStreams)
{
    qv::IByteStream out;
    out.m_Bytes = {7, 8};
    // The position is not part of the image, which holds just the count and the bytes. Loading
    // therefore keeps the reader's own value, here 4, even though only two bytes arrive.
    out.m_Position = 1;
    out.Serialize();
    EXPECT_EQ(Bytes({2, 0, 0, 0, 7, 8}), Stream());
    EXPECT_EQ(1u, ISerializable::GetSerializedCount());

    Load(Bytes({2, 0, 0, 0, 7, 8}));
    qv::IByteStream in;
    in.m_Bytes = {1, 2, 3, 4, 5};
    in.m_Position = 4;
    in.Deserialize();
    EXPECT_EQ((std::vector<unsigned char>{7, 8}), in.m_Bytes);
    EXPECT_EQ(4u, in.m_Position);
    EXPECT_FALSE(ISerializable::HadShortRead());

    qv::IByteStream copy = in;
    EXPECT_EQ(4u, copy.m_Position);
}

TEST_F(SerializationTest, TruncatedByteStreams)
{
    // In turn: half a count, one byte fewer than promised, and a huge count with a single byte
    // behind it.
    const std::string cases[] = {Bytes({2, 0}), Bytes({3, 0, 0, 0, 7, 8}), Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1})};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        Load(bytes);
        qv::IByteStream in;
        in.m_Bytes = {1};
        in.Deserialize();
        EXPECT_EQ(std::vector<unsigned char>{1}, in.m_Bytes);
        EXPECT_TRUE(ISerializable::HadShortRead());
    }
}

TEST_F(SerializationTest, PerformSavesAndLoads)
{
    ktest::ScratchDir dir;
    // Saving goes through the const Serialize, which writes no fields.
    TRecord out;
    out.a = 7;
    ISerializable::Perform(ISerializable::M_SAVE, &out, L"empty.bin", nullptr, 0);
    EXPECT_TRUE(qv::FileExists(L"empty.bin"));
    EXPECT_EQ("", ktest::ReadBytes("empty.bin"));
    EXPECT_EQ(nullptr, ISerializable::GetStream());

    ASSERT_TRUE(ktest::WriteBytes("rec.bin", Bytes({4, 3, 2, 1, 6, 5})));
    TRecord in;
    ISerializable::Perform(ISerializable::M_LOAD, &in, L"rec.bin", nullptr, 1024);
    // The low byte comes first in the file, so 4, 3, 2, 1 reads as 0x01020304.
    EXPECT_EQ(0x01020304u, in.a);
    EXPECT_EQ(0x0506, in.b);
    EXPECT_EQ(0u, ISerializable::GetStreamSize());

    ktest::ScratchDir logDir;
    {
        // The inner scope destroys the logger before its file is read below.
        qv::CLogger log(L"p.log", qv::CLogger::LO_FILE, false);
        EXPECT_THROW(ISerializable::Perform(ISerializable::M_LOAD, &in, L"missing.bin", &log, 0),
                     qv::CFileException);
    }
    EXPECT_GT(ktest::ReadBytes("p.log").size(), 2u);
}

} // namespace
