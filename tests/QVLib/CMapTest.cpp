/*
 * Pins down how qv::CMap handles bounds, resizing, copying, cell lifetime and its byte image.
 * Serialize and Deserialize work on one static stream in ISerializable, which the fixture starts
 * before a test and ends after it. To read an image back, a test passes the bytes to LoadStream,
 * which restarts that stream and fills it. Cell lifetime is followed through the counters in
 * TCountedCell and the live object count of ISerializable, compared with a value taken at the
 * start of the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QVLib/IByteStream.h"
#include "QVLib/Map2D"

namespace {

using qv::CMap;
using qv::ISerializable;
using Bytes = std::vector<unsigned char>;

// Hands a copy of the bytes to the stream for reading.
void LoadStream(const Bytes& bytes)
{
    ISerializable::Start();
    // An empty image still gets a one-byte buffer, while the size handed over below stays 0.
    // Nothing here deletes the buffer after SetStream takes it.
    unsigned char* buffer = new unsigned char[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    ISerializable::SetStream(buffer, static_cast<uint32_t>(bytes.size()));
}

// Returns a copy, so the bytes written so far outlive the Start call in LoadStream;
// LoadStream(StreamBytes()) depends on that.
Bytes StreamBytes()
{
    const unsigned char* p = ISerializable::GetStream();
    return Bytes(p, p + ISerializable::GetStreamSize());
}

class CMapTest : public testing::Test {
protected:
    void SetUp() override { ISerializable::Start(); }
    void TearDown() override { ISerializable::End(); }
};

#pragma pack(push, 1)
// Packing removes the padding byte after kind, which would otherwise make the cell 4 bytes and
// change the image size the round trip test expects.
struct TTestCell {
    uint8_t kind;
    uint16_t value;
};
#pragma pack(pop)
static_assert(sizeof(TTestCell) == 3, "packed test cell");

// A record cell that counts its constructions and destructions.
struct TCountedCell : public ISerializable {
    // Shared by all instances, so a test sets both to 0 before it counts. Copy construction counts
    // as making a cell, assignment does not.
    static int s_Made, s_Destroyed;
    TCountedCell() { ++s_Made; }
    TCountedCell(const TCountedCell& o) : ISerializable(o), m_Value(o.m_Value), m_Name(o.m_Name) { ++s_Made; }
    TCountedCell& operator=(const TCountedCell& o) = default;
    ~TCountedCell() override { ++s_Destroyed; }
    // The non-zero default shows whether a cell was really constructed or is just cleared memory.
    int m_Value = 7;
    std::wstring m_Name;
};
int TCountedCell::s_Made = 0;
int TCountedCell::s_Destroyed = 0;

// Runs f and returns the exception it throws, so that its messages can be checked. If nothing is
// thrown, the test is marked as failed but continues with an empty exception.
template <typename F> qv::CException Caught(F f)
{
    try {
        f();
    } catch (const qv::CException& e) {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return qv::CException(L"", 0, L"", L"", true);
}

TEST_F(CMapTest, DefaultMapIsOneByOne)
{
    CMap<unsigned short> map;
    EXPECT_EQ(map.m_Width, 1);
    EXPECT_EQ(map.m_Height, 1);
    map.At(0, 0) = 5;
    EXPECT_EQ(map.At(0, 0), 5);
    EXPECT_THROW(map.At(1, 0), qv::CException);
    EXPECT_THROW(map.At(0, 1), qv::CException);
}

TEST_F(CMapTest, OutOfBoundsNamesCoordinateAndSize)
{
    CMap<unsigned char> map;
    map.Resize(20, 15);
    struct Row { uint16_t x, y; const wchar_t* text; };
    // The first row needs a check on x itself: in row-major order (20, 3) would be index 3 * 20 +
    // 20 = 80, well inside the 300 cells.
    const Row rows[] = {
        {20, 3, L"X=20, Y=3, array size 20x15"},
        {65535, 0, L"X=65535, Y=0, array size 20x15"},
        {0, 15, L"X=0, Y=15, array size 20x15"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const qv::CException e = Caught([&] { map.At(r.x, r.y); });
        EXPECT_EQ(e.GetShortMessage(), std::wstring(L"Invalid array subscript, CMap class\r\n") + r.text);
        // Only the text up to the line number is compared, so edits that move At within Map2D do
        // not break the test.
        EXPECT_NE(e.GetMesage().find(L"\r\nSource file: Map2D\r\nFunction: At\r\nLine: "), std::wstring::npos);
        const CMap<unsigned char>& constMap = map;
        EXPECT_THROW(constMap.At(r.x, r.y), qv::CException);
    }
    EXPECT_NO_THROW(map.At(19, 14));
}

TEST_F(CMapTest, ZeroSizeIsRefusedAndKeepsTheCells)
{
    CMap<unsigned short> map;
    map.Resize(2, 2);
    map.At(1, 1) = 42;
    // The size has to be checked before the old cells are released, otherwise the 42 would be
    // lost.
    for (const auto& size : {std::pair<uint16_t, uint16_t>{0, 5}, {5, 0}, {0, 0}}) {
        const qv::CException e = Caught([&] { map.Resize(size.first, size.second); });
        EXPECT_EQ(e.GetShortMessage(), L"An attempt to create a 0-element array - CMap<T>::Resize");
        EXPECT_NE(e.GetMesage().find(L"Function: Resize"), std::wstring::npos);
        EXPECT_EQ(map.m_Width, 2);
        EXPECT_EQ(map.m_Height, 2);
        EXPECT_EQ(map.At(1, 1), 42);
    }
    // 65535 is the largest size a uint16_t can hold, which makes 65534 the last valid coordinate.
    EXPECT_TRUE(map.Resize(65535, 1));
    EXPECT_NO_THROW(map.At(65534, 0));
}

TEST_F(CMapTest, ImageOfUnsignedShortCells)
{
    CMap<unsigned short> map;
    map.Resize(3, 2);
    unsigned short v = 1;
    for (uint16_t y = 0; y < 2; ++y)
        for (uint16_t x = 0; x < 3; ++x)
            map.At(x, y) = v++;
    map.Serialize();
    // Width and height come first as 16-bit little-endian values, then the cells row by row: 3x2,
    // then 1 to 6, where 4 is the cell at (0, 1). That is 4 + 6 * 2 = 16 bytes.
    const Bytes image = {3, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    EXPECT_EQ(StreamBytes(), image);
    // The map counts as one serialized object, however many plain cells it holds.
    EXPECT_EQ(ISerializable::GetSerializedCount(), 1u);

    LoadStream(image);
    CMap<unsigned short> back;
    back.Deserialize();
    ASSERT_EQ(back.m_Width, 3);
    ASSERT_EQ(back.m_Height, 2);
    for (uint16_t y = 0; y < 2; ++y)
        for (uint16_t x = 0; x < 3; ++x)
            EXPECT_EQ(back.At(x, y), map.At(x, y));
    EXPECT_EQ(ISerializable::GetBytesLeft(), 0u);
    EXPECT_EQ(ISerializable::GetSerializedCount(), 1u);
    EXPECT_FALSE(ISerializable::HadShortRead());
}

TEST_F(CMapTest, RoundTripOfOtherPlainCells)
{
    CMap<TTestCell> cells;
    cells.Resize(2, 3);
    for (uint16_t y = 0; y < 3; ++y)
        for (uint16_t x = 0; x < 2; ++x)
            cells.At(x, y) = TTestCell{uint8_t(x + 1), uint16_t(0x100 * y + x)};
    CMap<bool> mask;
    mask.Resize(3, 1);
    mask.At(0, 0) = true;
    mask.At(1, 0) = false;
    mask.At(2, 0) = true;
    cells.Serialize();
    mask.Serialize();
    // The two images follow each other directly, 22 + 7 = 29 bytes, so they must be read back in
    // the order they were written.
    EXPECT_EQ(ISerializable::GetStreamSize(), 4u + 2 * 3 * 3 + 4u + 3);

    LoadStream(StreamBytes());
    CMap<TTestCell> cellsBack;
    CMap<bool> maskBack;
    cellsBack.Deserialize();
    maskBack.Deserialize();
    ASSERT_EQ(cellsBack.m_Width, 2);
    ASSERT_EQ(cellsBack.m_Height, 3);
    for (uint16_t y = 0; y < 3; ++y)
        for (uint16_t x = 0; x < 2; ++x) {
            const TTestCell cell = cellsBack.At(x, y); // packed: compare copies
            // The int casts give EXPECT_EQ temporaries to bind to, as a reference cannot safely
            // refer to a misaligned packed field. They also print kind as a number.
            EXPECT_EQ(int(cell.kind), x + 1);
            EXPECT_EQ(int(cell.value), 0x100 * y + x);
        }
    ASSERT_EQ(maskBack.m_Width, 3);
    EXPECT_TRUE(maskBack.At(0, 0));
    EXPECT_FALSE(maskBack.At(1, 0));
    EXPECT_TRUE(maskBack.At(2, 0));

    // Any non-zero byte is a true bool cell.
    LoadStream({2, 0, 1, 0, 0, 9});
    // The mask is reused, so this load also replaces its 3x1 cells with 2x1.
    maskBack.Deserialize();
    EXPECT_FALSE(maskBack.At(0, 0));
    EXPECT_TRUE(maskBack.At(1, 0));
}

TEST_F(CMapTest, BadImagesAreRejectedBeforeAllocating)
{
    // The size in the header must be compared with the bytes that are left before any cell is
    // allocated. The huge row asks for 65535 * 65535 cells of 2 bytes, over 8 GB, with 4 bytes
    // present; the 2x2 row needs 8 bytes and has 7.
    struct Row { const char* name; Bytes image; bool zeroSize; };
    const Row rows[] = {
        {"width 0", {0, 0, 1, 0}, true},
        {"height 0", {1, 0, 0, 0, 5}, true},
        {"huge size, few bytes", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, false},
        {"one cell short", {2, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4}, false},
        {"truncated header", {3, 0, 2}, false},
        {"empty stream", {}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CMap<unsigned short> map;
        // The 4x1 map and its 99 are there to show that a rejected image leaves the old contents
        // in place.
        map.Resize(4, 1);
        map.At(3, 0) = 99;
        LoadStream(r.image);
        if (r.zeroSize) {
            const qv::CException e = Caught([&] { map.Deserialize(); });
            EXPECT_EQ(e.GetShortMessage(), L"An attempt to create a 0-element array - CMap<T>::Resize");
        } else {
            // Caught returns a plain CException, but GetType is needed here, so CFileException is
            // caught directly. A different exception type would escape and fail the test.
            try {
                map.Deserialize();
                ADD_FAILURE() << "no exception";
            } catch (const qv::CFileException& e) {
                EXPECT_EQ(e.GetType(), qv::FET_INVALID_CONTENT);
                EXPECT_EQ(e.GetShortMessage().rfind(L"Invalid file content", 0), 0u);
            }
        }
        EXPECT_EQ(map.m_Width, 4);
        EXPECT_EQ(map.m_Height, 1);
        EXPECT_EQ(map.At(3, 0), 99);
    }
}

TEST_F(CMapTest, ExactlyEnoughBytesIsAccepted)
{
    // The accepting side of the size check: a 4-byte header and exactly 2 * 2 * 2 = 8 bytes of
    // cells.
    LoadStream({2, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4, 0});
    CMap<unsigned short> map;
    map.Deserialize();
    EXPECT_EQ(map.At(1, 1), 4);
}

TEST_F(CMapTest, RecordCellsAreMadeAndDestroyedOnce)
{
    const uint32_t liveBefore = ISerializable::GetObjectCount();
    TCountedCell::s_Made = TCountedCell::s_Destroyed = 0;
    {
        CMap<TCountedCell> map;
        EXPECT_EQ(TCountedCell::s_Made, 1);
        map.Resize(4, 3);
        // The default 1x1 map made one cell and Resize makes 4 * 3 = 12 more, 13 in all. Temporary
        // or carried-over copies would raise the count.
        EXPECT_EQ(TCountedCell::s_Made, 13);
        EXPECT_EQ(TCountedCell::s_Destroyed, 1);
        EXPECT_EQ(map.At(3, 2).m_Value, 7);
        // The map and its 12 cells are alive.
        EXPECT_EQ(ISerializable::GetObjectCount(), liveBefore + 13);
        map.Resize(2, 2);
        // The 12 old cells are added to the first one. What stays alive is the map and its 4 new
        // cells, hence 5 below.
        EXPECT_EQ(TCountedCell::s_Destroyed, 13);
        EXPECT_EQ(ISerializable::GetObjectCount(), liveBefore + 5);
        EXPECT_THROW(map.Resize(0, 2), qv::CException);
        // A refused size must not destroy anything; the 4 cells go only with the map, which brings
        // both totals to 1 + 12 + 4 = 17.
        EXPECT_EQ(TCountedCell::s_Destroyed, 13);
    }
    EXPECT_EQ(TCountedCell::s_Made, 17);
    EXPECT_EQ(TCountedCell::s_Destroyed, 17);
    EXPECT_EQ(ISerializable::GetObjectCount(), liveBefore);
}

// A record shaped like the location's special objects: its extra data in a byte stream.
struct TByteRecord : public qv::IByteStream {
    uint8_t m_Present = 0;
};

TEST_F(CMapTest, ByteStreamRecordsAndItemListsLiveAndDieWithTheirCells)
{
    const uint32_t liveBefore = ISerializable::GetObjectCount();
    {
        CMap<TByteRecord> special;
        special.Resize(3, 2);
        // One for the map itself and 3 * 2 = 6 for its records.
        EXPECT_EQ(ISerializable::GetObjectCount(), liveBefore + 1 + 6);
        EXPECT_TRUE(special.At(2, 1).m_Bytes.empty());
        EXPECT_EQ(special.At(2, 1).m_Position, 0u);
        special.At(0, 0).m_Bytes = {1, 2, 3};

        TCountedCell::s_Made = TCountedCell::s_Destroyed = 0;
        CMap<std::vector<TCountedCell>> items;
        items.Resize(2, 2);
        items.At(1, 0).resize(2);
        items.At(0, 1).resize(1);
        const int made = TCountedCell::s_Made;
        // The empty vectors make no records, so only the 2 + 1 added through resize count.
        EXPECT_EQ(made, 3);
        items.Resize(1, 1);
        // Resizing the map must run the destructors of the vectors, which in turn destroy their
        // records.
        EXPECT_EQ(TCountedCell::s_Destroyed, made);
        EXPECT_TRUE(items.At(0, 0).empty());
    }
    EXPECT_EQ(ISerializable::GetObjectCount(), liveBefore);
}

TEST_F(CMapTest, CopyAssignsEveryCell)
{
    CMap<TCountedCell> source;
    source.Resize(3, 2);
    for (uint16_t y = 0; y < 2; ++y)
        for (uint16_t x = 0; x < 3; ++x) {
            // 10 * y + x gives every cell its own value, such as 12 at (2, 1), so swapped or
            // skipped cells show up.
            source.At(x, y).m_Value = 10 * y + x;
            source.At(x, y).m_Name = std::to_wstring(x) + L"," + std::to_wstring(y);
        }
    const CMap<TCountedCell> copy(source);
    ASSERT_EQ(copy.m_Width, 3);
    ASSERT_EQ(copy.m_Height, 2);
    for (uint16_t y = 0; y < 2; ++y)
        for (uint16_t x = 0; x < 3; ++x) {
            EXPECT_EQ(copy.At(x, y).m_Value, 10 * y + x);
            EXPECT_EQ(copy.At(x, y).m_Name, source.At(x, y).m_Name);
        }
    // Changing the source afterwards proves that the copy has its own cells: its (0, 0) stays 0.
    source.At(0, 0).m_Value = -1;
    EXPECT_EQ(copy.At(0, 0).m_Value, 0);
}

TEST_F(CMapTest, RecordCellsHaveNoRawImage)
{
    CMap<std::vector<TCountedCell>> items;
    items.Resize(2, 2);
    EXPECT_TRUE(items.At(1, 1).empty());
    EXPECT_THROW(items.Serialize(), qv::CException);
    // The refusal has to come before the header is written, or the stream would be left with a
    // partial image.
    EXPECT_EQ(ISerializable::GetStreamSize(), 0u);
    // The header is a valid 1x1, so the throw is due to the cell type, and the map must keep its
    // width of 2.
    LoadStream({1, 0, 1, 0, 0});
    EXPECT_THROW(items.Deserialize(), qv::CException);
    EXPECT_EQ(items.m_Width, 2);
}

} // namespace
