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
#include <vector>

namespace qv {

class CLogger;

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
    // For readers that reject a count the bytes left cannot hold.
    static void MarkShortRead();
    // The class-wide state (counters, buffer, position) lives in
    // Serialization.cpp, so that its names stay out of derived classes.
};

} // namespace qv
