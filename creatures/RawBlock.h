#pragma once

// Packing the fields of a stored raw block: each value goes to (or comes from) the next bytes of
// the block in little-endian order, without padding. The block is owned by the caller; the cursor
// only walks it and must not pass its end.

#include <cstdint>
#include <cstring>

class CRawBlockWriter {
public:
    explicit CRawBlockWriter(unsigned char* block) : m_pNext(block) {}

    template <typename T> void Put(const T& value)
    {
        std::memcpy(m_pNext, &value, sizeof value);
        m_pNext += sizeof value;
    }
    void Skip(unsigned n)
    {
        std::memset(m_pNext, 0, n);
        m_pNext += n;
    }
    // The next n bytes, for a record that writes its own image there.
    unsigned char* Take(unsigned n)
    {
        unsigned char* at = m_pNext;
        m_pNext += n;
        return at;
    }

private:
    unsigned char* m_pNext;
};

class CRawBlockReader {
public:
    explicit CRawBlockReader(const unsigned char* block) : m_pNext(block) {}

    template <typename T> void Get(T& value)
    {
        std::memcpy(&value, m_pNext, sizeof value);
        m_pNext += sizeof value;
    }
    void Skip(unsigned n) { m_pNext += n; }
    // The next n bytes, for a record that reads its own image there.
    const unsigned char* Take(unsigned n)
    {
        const unsigned char* at = m_pNext;
        m_pNext += n;
        return at;
    }

private:
    const unsigned char* m_pNext;
};
