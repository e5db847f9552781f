/*
 * Converts between typed values and their text form. Each constructor sets the type tag and fills
 * either the string or the shared 64-bit slot; ConvertToString, GetPtr and GetSize switch on that
 * tag. ConvertToNumber and ConvertToBool instead parse the string member, whatever the tag says.
 */
#include "QVLib/CVariant.h"

#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

namespace qv {

CVariant::CVariant(const qvchar* text) : m_Type(VT_STRING), m_String(text ? text : L"") {}
CVariant::CVariant(const qvstring& text) : m_Type(VT_STRING), m_String(text) {}
CVariant::CVariant(bool v) : m_Type(VT_BOOL), m_Value(v ? 1u : 0u) {}
// Going through uint32_t keeps the upper half zero: -1 is stored as 0x00000000FFFFFFFF, and ToInt
// turns it back into -1.
CVariant::CVariant(int v) : m_Type(VT_INT), m_Value(static_cast<uint32_t>(v)) {}
CVariant::CVariant(unsigned char v) : m_Type(VT_UCHAR), m_Value(v) {}
CVariant::CVariant(unsigned short v) : m_Type(VT_WORD), m_Value(v) {}
CVariant::CVariant(unsigned int v) : m_Type(VT_DWORD), m_Value(v) {}
CVariant::CVariant(unsigned long v) : m_Type(VT_DWORD64), m_Value(v) {}
CVariant::CVariant(unsigned long long v) : m_Type(VT_DWORD64), m_Value(v) {}

CVariant::CVariant(float v) : m_Type(VT_FLOAT)
{
    uint32_t bits;
    // Copies the bit pattern, not the number: 1.0f is stored as 0x3F800000, and ToFloat restores
    // it exactly.
    std::memcpy(&bits, &v, sizeof bits);
    m_Value = bits;
}

CVariant::CVariant(const qvstring& text, EValueType type) : m_Type(type)
{
    const qvchar* s = text.c_str();
    switch (type) {
    case VT_STRING: m_String = text; break;
    case VT_BOOL: m_Value = val(s) != 0 ? 1u : 0u; break;
    case VT_INT:
    case VT_DWORD: m_Value = val(s); break;
    // The mask keeps the unused bytes zero, which lets ConvertToString print the narrow types
    // through ToDWord; 300 becomes 44.
    case VT_UCHAR: m_Value = val(s) & 0xFFu; break;
    case VT_WORD: m_Value = val(s) & 0xFFFFu; break;
    case VT_DWORD64: m_Value = val64(s); break;
    // This replaces the whole object, and the temporary already carries the tag VT_FLOAT.
    case VT_FLOAT: *this = CVariant(_qvwtof(s)); break;
    default: break;
    }
}

float CVariant::ToFloat() const
{
    const uint32_t bits = static_cast<uint32_t>(m_Value);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

qvstring CVariant::ConvertToString() const
{
    switch (m_Type) {
    case VT_STRING: return m_String;
    case VT_BOOL: return ToBool() ? L"1" : L"0";
    case VT_INT: return strf(L"%i", ToInt());
    case VT_UCHAR:
    case VT_WORD:
    case VT_DWORD: return strf(L"%u", ToDWord());
    case VT_DWORD64: return strf(L"%llu", ToDWord64());
    case VT_FLOAT: {
        // The "C" numeric form whatever the process locale: "0.50", never "0,50".
        std::wostringstream os;
        os.imbue(std::locale::classic());
        os << std::fixed << std::setprecision(2) << ToFloat();
        return os.str();
    }
    default: return qvstring();
    }
}

unsigned long long CVariant::ConvertToNumber() const { return val64(m_String.c_str()); }

bool CVariant::ConvertToBool() const
{
    if (equals(m_String, L"true", false))
        return true;
    if (equals(m_String, L"false", false))
        return false;
    // Other text counts by its number, so "2" is true and text without a number is false.
    return val(m_String.c_str()) != 0;
}

const void* CVariant::GetPtr() const
{
    switch (m_Type) {
    case VT_NONE: return nullptr;
    // Points to the string object, not to its characters, so GetSize does not describe the bytes
    // found here.
    case VT_STRING: return &m_String;
    default: return &m_Value;
    }
}

uint32_t CVariant::GetSize() const
{
    switch (m_Type) {
    // Four bytes for each character, without a terminator: "abc" gives 12.
    case VT_STRING: return static_cast<uint32_t>(4 * m_String.size());
    case VT_BOOL:
    case VT_UCHAR: return 1;
    case VT_WORD: return 2;
    case VT_INT:
    case VT_DWORD:
    case VT_FLOAT: return 4;
    case VT_DWORD64: return 8;
    default: return 0;
    }
}

} // namespace qv
