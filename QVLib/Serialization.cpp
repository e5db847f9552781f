/*
 * Holds one byte buffer for the whole process: saving appends field images at m_Size and loading
 * takes them from m_Pos, so a class must read its fields in the order and widths it wrote. The
 * header's inline reads and writes fall through to Append, ReserveGrow and ReadSlow here when the
 * buffer must grow or the bytes run out. Perform runs the whole cycle for a disk file: open,
 * Start, serialize or deserialize, close, End. The state has no lock, and a nested Perform would
 * wipe the outer one's stream.
 */
#include "QVLib/Serialization.h"

#include "QVLib/CException.h"
#include "QVLib/CLogger.h"
#include "QVLib/FileNames.h"
#include "QVLib/Files.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace qv {

serialization_detail::TStream serialization_detail::g_Stream;

namespace {

using serialization_detail::g_Stream;
// The stream's fields under their own names.
uint32_t& m_ObjCount = g_Stream.m_ObjCount;
uint32_t& m_SerializedCount = g_Stream.m_SerializedCount;
uint32_t& m_Capacity = g_Stream.m_Capacity;
uint32_t& m_Size = g_Stream.m_Size;
uint32_t& m_Pos = g_Stream.m_Pos;
unsigned char*& m_SerialBuffer = g_Stream.m_SerialBuffer;
bool& m_ShortRead = g_Stream.m_ShortRead;
bool& m_Adopted = g_Stream.m_Adopted;

// Releases the buffer the way it was allocated.
void ReleaseBuffer()
{
    // Memory from array new must go back through delete[] and memory from malloc through free;
    // mixing them is undefined. Both accept null, so releasing twice does no harm.
    if (m_Adopted)
        delete[] m_SerialBuffer;
    else
        std::free(m_SerialBuffer);
    // Null lets the next Regrow call realloc on it, which then acts as malloc.
    m_SerialBuffer = nullptr;
    m_Adopted = false;
}

// Records write many 1-, 2- and 4-byte fields; fixed-size copies avoid a library call each.
inline void CopyBytes(unsigned char* dst, const unsigned char* src, uint32_t n)
{
    switch (n) {
    case 1: *dst = *src; return;
    case 2: std::memcpy(dst, src, 2); return;
    case 4: std::memcpy(dst, src, 4); return;
    case 8: std::memcpy(dst, src, 8); return;
    default: std::memcpy(dst, src, n); return;
    }
}

const qvchar* const kSource = L"Serialization";

[[noreturn]] void Fail(const qvchar* message, int line, const char* function)
{
    throw CException(message, line, kSource, StrToUnicode(function), true);
}

// Whether a string image carries its characters after the count: only the
// wide encoding does; 1, 2 and 4 store the count alone, anything else throws.
bool StoresCharacters(ECharEncoding encoding, int line, const char* function)
{
    switch (encoding) {
    case CE_UTF16:
        return true;
    case CE_ANSI:
    case CE_UTF8:
    case CE_NONE:
        return false;
    default:
        Fail(L"Unknown encoding!", line, function);
    }
}

} // namespace

unsigned char* ISerializable::GetStream() { return m_SerialBuffer; }
uint32_t ISerializable::GetStreamSize() { return m_Size; }
uint32_t ISerializable::GetStreamCapacity() { return m_Capacity; }
uint32_t ISerializable::GetObjectCount() { return m_ObjCount; }
uint32_t ISerializable::GetSerializedCount() { return m_SerializedCount; }
uint32_t ISerializable::GetStreamPos() { return m_Pos; }
// A position past the end (SetStream without Start) leaves nothing to read.
uint32_t ISerializable::GetBytesLeft() { return m_Pos < m_Size ? m_Size - m_Pos : 0u; }
bool ISerializable::HadShortRead() { return m_ShortRead; }
void ISerializable::MarkShortRead() { m_ShortRead = true; }

ISerializable::ISerializable() { ++m_ObjCount; }
// A copy is one more living object, so the decrement in the destructor stays balanced; assignment
// creates nothing and leaves the count alone.
ISerializable::ISerializable(const ISerializable&) { ++m_ObjCount; }
ISerializable::~ISerializable() { --m_ObjCount; }

void ISerializable::Start()
{
    // Must run before m_Adopted or the pointer changes, since both decide how the memory is freed.
    // m_ObjCount is not reset below because it counts living objects, not stream content.
    ReleaseBuffer();
    m_SerializedCount = 0;
    m_Capacity = 0;
    m_Size = 0;
    m_Pos = 0;
    m_ShortRead = false;
}

void ISerializable::End() { Start(); }

namespace {
// Moves the size bytes held into a buffer of wanted bytes (at most 4 GiB - 1). An own
// buffer is reallocated, which extends it in place where the allocator can.
void Regrow(unsigned char*& buffer, uint32_t size, uint32_t& capacity, uint64_t wanted)
{
    // Callers have checked that the bytes needed fit in 32 bits, so the clamp trims only the spare
    // room.
    if (wanted > UINT32_MAX)
        wanted = UINT32_MAX;
    unsigned char* fresh;
    if (m_Adopted) {
        // realloc may not be given memory from array new, so an adopted buffer is copied once into
        // a malloc block; later growth takes the other branch.
        fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(wanted)));
        if (!fresh)
            throw std::bad_alloc();
        if (size)
            std::memcpy(fresh, buffer, size);
        delete[] buffer;
        m_Adopted = false;
    } else {
        // A failed realloc leaves the old block valid, and the fields are set only after the
        // check, so bad_alloc leaves the stream as it was.
        fresh = static_cast<unsigned char*>(std::realloc(buffer, static_cast<size_t>(wanted)));
        if (!fresh)
            throw std::bad_alloc();
    }
    buffer = fresh;
    capacity = static_cast<uint32_t>(wanted);
}
} // namespace

void ISerializable::ReserveGrow(uint32_t n)
{
    // Grows only when the room is missing, at least doubling, so that a save
    // whose every record reserves stays linear.
    const uint64_t needed = static_cast<uint64_t>(m_Size) + n;
    if (needed <= m_Capacity)
        return;
    if (needed > UINT32_MAX)
        Fail(L"Out of memory.", __LINE__, "Reserve");
    // With 90 bytes held in a capacity of 100, reserving 20 needs 110 and gets 200; reserving 500
    // needs 590 and gets exactly that.
    uint64_t wanted = static_cast<uint64_t>(m_Capacity) * 2u;
    if (wanted < needed)
        wanted = needed;
    Regrow(m_SerialBuffer, m_Size, m_Capacity, wanted);
}

void ISerializable::SetStream(unsigned char* buffer, uint32_t n)
{
    // The previous pointer is overwritten without being released and m_Pos is kept, so the caller
    // has to deal with both, as Perform does.
    m_SerialBuffer = buffer;
    m_Adopted = buffer != nullptr;
    m_Capacity = n;
    m_Size = n;
    m_ShortRead = false;
}

void ISerializable::Append(const void* source, uint32_t n)
{
    // Summed in 64 bits so that the limit test cannot wrap. The source must not lie inside the
    // stream's own buffer, because growing may move it.
    const uint64_t needed = static_cast<uint64_t>(m_Size) + n;
    if (needed > UINT32_MAX)
        Fail(L"Out of memory.", __LINE__, "SerializeAddress");
    // The new capacity is more than three times the old: an empty stream given 4 bytes gets 8, and
    // the third 4-byte field needs 12 and gets 8 + 24 = 32.
    if (needed > m_Capacity)
        Regrow(m_SerialBuffer, m_Size, m_Capacity, static_cast<uint64_t>(m_Capacity) + 2u * needed);
    if (n)
        CopyBytes(m_SerialBuffer + m_Size, static_cast<const unsigned char*>(source), n);
    m_Size += n;
}

void ISerializable::FillBufferInternal(const void* source, uint32_t n) { Append(source, n); }

void ISerializable::SerializeBlock(const void* first, const void* last) const
{
    // last is one past the final byte, and the distance must fit in 32 bits.
    const unsigned char* a = static_cast<const unsigned char*>(first);
    const unsigned char* b = static_cast<const unsigned char*>(last);
    Append(a, static_cast<uint32_t>(b - a));
}

void ISerializable::ReadSlow(void* address, uint32_t n)
{
    // Nothing is consumed on a short read, so with 3 bytes left a 4-byte read sets the flag while
    // a following 2-byte read still succeeds. The flag stays set, which lets a loader test once at
    // the end.
    if (n > GetBytesLeft()) {
        m_ShortRead = true;
        return;
    }
    if (n)
        CopyBytes(static_cast<unsigned char*>(address), m_SerialBuffer + m_Pos, n);
    m_Pos += n;
}

void ISerializable::DeserializeBlock(void* first, void* last)
{
    unsigned char* a = static_cast<unsigned char*>(first);
    unsigned char* b = static_cast<unsigned char*>(last);
    DeserializeAddress(a, static_cast<uint32_t>(b - a));
}

void ISerializable::SerializeString(const qvstring& text, ECharEncoding encoding) const
{
    // "ab" in CE_UTF16 takes 8 bytes, the count 2 and two 16-bit units; in CE_UTF8 only the 4
    // bytes of the count are stored. Empty text returns before the encoding is looked at.
    const uint32_t n = static_cast<uint32_t>(text.size());
    Append(&n, 4);
    if (n == 0 || !StoresCharacters(encoding, __LINE__, "SerializeString"))
        return;
    std::vector<uint16_t> units(n);
    static_assert(sizeof(qvchar) == 4, "wide characters are 32-bit");
    UTF32toUTF16(reinterpret_cast<const int32_t*>(text.data()), units.data(), n);
    Append(units.data(), n * 2u);
}

void ISerializable::DeserializeString(qvstring& text, ECharEncoding encoding)
{
    if (GetBytesLeft() < 4) {
        m_ShortRead = true;
        return;
    }
    uint32_t n = 0;
    DeserializeAddress(&n, 4);
    if (n == 0) {
        text.clear();
        return;
    }
    // With a count-only encoding there are no characters to fetch, and text keeps what it held.
    if (!StoresCharacters(encoding, __LINE__, "DeserializeString"))
        return;
    // Dividing the bytes left avoids the overflow of doubling n: 0x80000000 * 2 would wrap to 0
    // and pass. Testing before the vector is made also keeps a damaged count from causing a huge
    // allocation.
    if (n > GetBytesLeft() / 2u) {
        m_ShortRead = true;
        return;
    }
    std::vector<uint16_t> units(n);
    DeserializeAddress(units.data(), n * 2u);
    UTF16toUTF32(units.data(), text, n);
}

void ISerializable::ThrowIfShortRead(const qvstring& fileName)
{
    if (m_ShortRead)
        throw CFileException(fileName, FET_INVALID_CONTENT, L"Unexpected end of data.", __LINE__, kSource,
                             L"ThrowIfShortRead", true);
}

void ISerializable::Perform(EMode mode, ISerializable* object, const qvstring& fileName, CLogger* logger,
                            uint32_t bufferSize)
{
    std::unique_ptr<CVirtualFileBase> file;
    if (mode == M_SAVE)
        file.reset(new CVirtualFileWrite(false, 0));
    else if (mode == M_LOAD)
        file.reset(new CVirtualFileRead(false, bufferSize));
    else
        return;

    try {
        // Opening comes before Start, so a failed open leaves the stream untouched.
        file->Open(fileName);
    } catch (const CFileException&) {
        if (logger)
            logger->Print(L"ISerializable::Perform file open error: " + fileName, true);
        throw;
    }
    Start();
    try {
        if (mode == M_SAVE) {
            if (object)
                object->Serialize();
            CVirtualFileWrite* writer = static_cast<CVirtualFileWrite*>(file.get());
            if (m_Size)
                writer->Write(m_SerialBuffer, m_Size);
            writer->Close();
        } else {
            const uint32_t n = FileSize(fileName.c_str());
            if (n != 0) {
                unsigned char* buffer = new unsigned char[n];
                // The stream gets the number of bytes really read, not the size asked for, so a
                // shorter read shows up as a short read in Deserialize.
                const uint32_t got = static_cast<CVirtualFileRead*>(file.get())->Read(buffer, n);
                ReleaseBuffer();
                SetStream(buffer, got);
                m_Pos = 0;
                if (object)
                    object->Deserialize();
            }
            file->Close();
        }
    } catch (...) {
        // Frees the buffer before the exception leaves.
        End();
        throw;
    }
    // This also clears m_ShortRead, so a truncated file has to be noticed inside the object's own
    // Deserialize; asking after Perform returns gives false.
    End();
}

} // namespace qv
