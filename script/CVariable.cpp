/*
 * Keeps a script number either in the variable or in game memory, with m_Value serving both cases:
 * it is the number itself, or the address when m_Bound is set. Bound reads and writes go through
 * that address at the width m_Type gives. Saving and loading pass the same fields in the same
 * order.
 */
#include "script/CVariable.h"

#include "QVLib/qvstring.h"

#include <cstdint>
#include <cstring>

CVariable::CVariable() = default;

CVariable::CVariable(const std::wstring& name, unsigned long long value, EType type)
    : m_Name(name), m_Type(type), m_Value(value)
{
}

CVariable::CVariable(const std::wstring& name, unsigned long long* address, EType type)
    : m_Name(name), m_Type(type)
{
    SetAddress(address);
}

unsigned long long CVariable::GetBoundValue() const
{
    // A variable bound to null stays bound but reads as 0, and SetBoundValue drops writes to it.
    const void* p = reinterpret_cast<const void*>(static_cast<uintptr_t>(m_Value));
    if (!p)
        return 0;
    switch (m_Type) {
    case VT_8: {
        uint8_t v;
        // Copying bytes needs no alignment of the address; the result is zero-extended to 64 bits.
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case VT_16: {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case VT_32: {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case VT_64: {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
    return 0;
}

void CVariable::SetBoundValue(unsigned long long value)
{
    void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(m_Value));
    if (!p)
        return;
    switch (m_Type) {
    case VT_8: {
        // High bits are cut off without an error: 300 stored as VT_8 reads back as 44 (300 - 256).
        const uint8_t v = static_cast<uint8_t>(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case VT_16: {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case VT_32: {
        const uint32_t v = static_cast<uint32_t>(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case VT_64:
        std::memcpy(p, &value, sizeof value);
        break;
    }
}

void CVariable::SetAddress(unsigned long long* address)
{
    // The previous m_Value is overwritten, so a number held until now is lost.
    m_Bound = 1;
    m_Value = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address));
}

void CVariable::Clear()
{
    m_Name.clear();
    m_Type = VT_64;
    m_Bound = 0;
    m_Value = 0;
    m_Reserved = 0xFFFF;
    m_DeclPos = 0;
}

void CVariable::Serialize()
{
    SerializeString(m_Name, qv::CE_UTF16);
    SerializeAddress(&m_Type, 4);
    SerializeAddress(&m_Bound, 1);
    // For a bound variable this writes the address, not the game value behind it. m_DeclPos is not
    // saved.
    SerializeAddress(&m_Value, 8);
    SerializeAddress(&m_Reserved, 2);
    SerializeAddress(&m_Scope.m_First, 4);
    SerializeAddress(&m_Scope.m_Last, 4);
    qv::ISerializable::Serialize();
}

void CVariable::Deserialize()
{
    DeserializeString(m_Name, qv::CE_UTF16);
    DeserializeAddress(&m_Type, 4);
    // Read although it is reset below, so that the following fields stay in step with Serialize.
    DeserializeAddress(&m_Bound, 1);
    DeserializeAddress(&m_Value, 8);
    DeserializeAddress(&m_Reserved, 2);
    DeserializeAddress(&m_Scope.m_First, 4);
    DeserializeAddress(&m_Scope.m_Last, 4);
    // File data never becomes a pointer: the stored number stays a plain value.
    m_Bound = 0;
    qv::ISerializable::Deserialize();
}
