#pragma once

// A small tagged value: nothing, a wide string, or one number of eight kinds.
// It carries configuration settings, typed INI values and XML attribute values,
// and converts between its stored form and the text written to those files.
// Numbers share one 64-bit slot, each in its low bytes; the rest stays zero.
// A plain value type, copied freely.

#include <cstdint>

#include "QVLib/qvstring.h"

namespace qv {

enum EValueType : int32_t {
    VT_NONE = 0,
    VT_STRING = 1,
    VT_BOOL = 2,
    VT_INT = 3,
    VT_UCHAR = 4,
    VT_WORD = 5,
    VT_DWORD = 6,
    VT_DWORD64 = 7,
    VT_FLOAT = 8,
};

class CVariant {
public:
    CVariant() = default;
    CVariant(const qvchar* text);
    CVariant(const qvstring& text);
    CVariant(bool v);
    CVariant(int v);
    CVariant(unsigned char v);
    CVariant(unsigned short v);
    CVariant(unsigned int v);
    CVariant(unsigned long v);      // the unsigned 64-bit type under its other name
    CVariant(unsigned long long v);
    CVariant(float v);
    // The value of the given type read from text, without character or range
    // tests: no number gives 0, a too large number keeps its low bits. The tag
    // becomes the type even above 8.
    CVariant(const qvstring& text, EValueType type);

    EValueType GetType() const { return m_Type; }

    qvstring ToString() const { return m_String; }
    // The slot reinterpreted as the type, not converted.
    bool ToBool() const { return (m_Value & 0xFFu) != 0; }
    int ToInt() const { return static_cast<int32_t>(static_cast<uint32_t>(m_Value)); }
    unsigned char ToUChar() const { return static_cast<unsigned char>(m_Value); }
    unsigned short ToWord() const { return static_cast<unsigned short>(m_Value); }
    unsigned int ToDWord() const { return static_cast<uint32_t>(m_Value); }
    unsigned long long ToDWord64() const { return m_Value; }
    float ToFloat() const;

    // The text written to INI and XML files: numbers in decimal, unsigned
    // 64-bit unsigned, floats with two decimals and always a '.' point.
    qvstring ConvertToString() const;
    // The text as an unsigned 64-bit decimal; 0 for a non-string variant.
    unsigned long long ConvertToNumber() const;
    // "true" / "false" ignoring case, else whether the text's number is not 0.
    bool ConvertToBool() const;

    // Address of the value: null for none, the string object for a string,
    // the slot otherwise.
    const void* GetPtr() const;
    // Size of the value in bytes (4 per character for a string).
    uint32_t GetSize() const;

    EValueType m_Type = VT_NONE;
    qvstring m_String;
    uint64_t m_Value = 0;
};

} // namespace qv
