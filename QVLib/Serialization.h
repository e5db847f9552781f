#pragma once

// The process-wide serialization stream and the base of every saved object.
// Saving appends raw little-endian images of the fields to the one stream;
// loading hands the file's bytes to SetStream and reads them back in the same
// order. The stream belongs to the class: Start() begins a save or load, End()
// releases the buffer. One save or load at a time.
//
// A read that finds fewer bytes than asked copies nothing and leaves the
// position; it is recorded, so loaders can reject a truncated file with
// HadShortRead() / ThrowIfShortRead().

#include "QVLib/TextEncoding.h"
#include "QVLib/qvstring.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

class CLogger;

namespace serialization_detail {
// The one stream of the process. Its own namespace keeps the names out of
// derived classes; it is declared here so that the small reads and writes,
// which records make by the million, compile inline.
struct TStream {
    uint32_t m_ObjCount = 0;
    uint32_t m_SerializedCount = 0;
    uint32_t m_Capacity = 0;
    uint32_t m_Size = 0;
    uint32_t m_Pos = 0;
    unsigned char* m_SerialBuffer = nullptr;
    bool m_ShortRead = false; // a read found too few bytes
    // The buffer came from SetStream (array new); the stream's own buffers come
    // from malloc, so that growing can extend them in place.
    bool m_Adopted = false;
};
extern TStream g_Stream;

// The images of 1, 2, 4 and 8 bytes that records write by the million are stored
// into the buffer through these types. An enumeration is a type of its own, so the
// compiler knows that such a store cannot change the stream's counters or its
// buffer pointer and keeps them in registers from one field to the next (a byte
// copy could, for all it knows, and each field would wait for the size the one
// before stored). Everything else reads and writes the buffer as bytes, which
// alias any type, so the order of the accesses holds.
enum class TWire1 : uint8_t {};
enum class TWire2 : uint16_t {};
enum class TWire4 : uint32_t {};
enum class TWire8 : uint64_t {};
// The stream has no alignment.
template <typename W> struct TUnaligned;
template <> struct TUnaligned<TWire1> { typedef TWire1 __attribute__((aligned(1))) Type; };
template <> struct TUnaligned<TWire2> { typedef TWire2 __attribute__((aligned(1))) Type; };
template <> struct TUnaligned<TWire4> { typedef TWire4 __attribute__((aligned(1))) Type; };
template <> struct TUnaligned<TWire8> { typedef TWire8 __attribute__((aligned(1))) Type; };

template <typename W> inline void StoreImage(unsigned char* dst, const void* src)
{
    W image;
    std::memcpy(&image, src, sizeof image);
    *reinterpret_cast<typename TUnaligned<W>::Type*>(dst) = image;
}

// Copies n bytes into the buffer; sizes known when compiling take the typed stores.
inline void StoreBytes(unsigned char* dst, const void* src, uint32_t n)
{
    if (__builtin_constant_p(n)) {
        switch (n) {
        case 1: StoreImage<TWire1>(dst, src); return;
        case 2: StoreImage<TWire2>(dst, src); return;
        case 4: StoreImage<TWire4>(dst, src); return;
        case 8: StoreImage<TWire8>(dst, src); return;
        default: break;
        }
    }
    std::memcpy(dst, src, n);
}
} // namespace serialization_detail

class ISerializable {
public:
    enum EMode {
        M_SAVE = 0,
        M_LOAD = 1,
    };

    ISerializable();
    ISerializable(const ISerializable&);
    ISerializable& operator=(const ISerializable&) = default;
    virtual ~ISerializable();

    // Write nothing; count one record written or read.
    virtual void Serialize() const;
    virtual void Deserialize();

    static void Start();
    static void End();
    // Makes room for n more bytes beyond the bytes held.
    static void Reserve(uint32_t n);
    static unsigned char* GetStream();
    static uint32_t GetStreamSize();
    static uint32_t GetStreamCapacity();
    // Adopts a buffer from array new (End releases it); Start() comes first.
    static void SetStream(unsigned char* buffer, uint32_t n);
    static uint32_t GetObjectCount();
    static uint32_t GetSerializedCount();
    static void FillBufferInternal(const void* source, uint32_t n);
    // Saves or loads one object through a disk file.
    static void Perform(EMode mode, ISerializable* object, const qvstring& fileName, CLogger* logger,
                        uint32_t bufferSize);

    // Read position and bytes left after it.
    static uint32_t GetStreamPos();
    static uint32_t GetBytesLeft();
    // True when a read since Start() or SetStream() found too few bytes.
    static bool HadShortRead();
    // Throws CFileException kind 5 (invalid content) for fileName after a short read.
    static void ThrowIfShortRead(const qvstring& fileName);

    // These act on the class-wide stream.
    void SerializeAddress(const void* address, uint32_t n) const;
    void SerializeBlock(const void* first, const void* last) const;
    void SerializeString(const qvstring& text, ECharEncoding encoding) const;
    void DeserializeAddress(void* address, uint32_t n);
    void DeserializeBlock(void* first, void* last);
    void DeserializeString(qvstring& text, ECharEncoding encoding);

    // Reads a count and that many elements into v, reusing those present.
    // A count that the bytes left cannot hold (each element takes at least
    // one byte) is recorded as a short read and leaves v unchanged.
    template <typename T> void DeserializeVectorOfObjects(std::vector<T>& v)
    {
        uint32_t n = 0;
        if (GetBytesLeft() < 4) {
            MarkShortRead();
            return;
        }
        DeserializeAddress(&n, 4);
        if (n > GetBytesLeft()) {
            MarkShortRead();
            return;
        }
        v.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            v[i].Deserialize();
    }

protected:
    static void Append(const void* source, uint32_t n);
    // The paths of the inline operations that grow the buffer, read past the end or move nothing.
    static void ReserveGrow(uint32_t n);
    static void ReadSlow(void* address, uint32_t n);
    // For readers that reject a count the bytes left cannot hold.
    static void MarkShortRead();
    // The class-wide state (counters, buffer, position) is
    // serialization_detail::g_Stream, so that its names stay out of derived classes.
};

inline void ISerializable::Serialize() const { ++serialization_detail::g_Stream.m_SerializedCount; }
inline void ISerializable::Deserialize() { ++serialization_detail::g_Stream.m_SerializedCount; }

inline void ISerializable::Reserve(uint32_t n)
{
    const serialization_detail::TStream& s = serialization_detail::g_Stream;
    if (static_cast<uint64_t>(s.m_Size) + n > s.m_Capacity)
        ReserveGrow(n);
}

inline void ISerializable::SerializeAddress(const void* address, uint32_t n) const
{
    serialization_detail::TStream& s = serialization_detail::g_Stream;
    const uint32_t size = s.m_Size;
    if (n != 0 && n <= s.m_Capacity - size) {
        s.m_Size = size + n;
        serialization_detail::StoreBytes(s.m_SerialBuffer + size, address, n);
    } else {
        Append(address, n);
    }
}

inline void ISerializable::DeserializeAddress(void* address, uint32_t n)
{
    serialization_detail::TStream& s = serialization_detail::g_Stream;
    const uint32_t pos = s.m_Pos;
    // In 64 bits: a position past the end (SetStream without Start) does not wrap around.
    if (n != 0 && static_cast<uint64_t>(pos) + n <= s.m_Size) {
        s.m_Pos = pos + n;
        std::memcpy(address, s.m_SerialBuffer + pos, n);
    } else {
        ReadSlow(address, n);
    }
}

} // namespace qv
