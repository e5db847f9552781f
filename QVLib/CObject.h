#pragma once

// The library's own run-time type system. A class derived from CObject
// describes itself with a static SRunTimeTypeInfo (name, base record, factory)
// and returns it from GetRuntimeType. Records are compared by address. The
// registry lists records handed to RegisterType; it does not own them.

#include <cstdint>
#include <vector>

#include "QVLib/qvstring.h"

namespace qv {

class CObject;

struct SRunTimeTypeInfo {
    qvstring m_Name;
    // Null for the root class.
    const SRunTimeTypeInfo* m_pBase = nullptr;
    // Unused; 0.
    uint32_t m_Reserved = 0;
    // Makes a new object of the class, or null.
    CObject* (*m_pFactory)() = nullptr;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const SRunTimeTypeInfo* GetRuntimeType() const { return &m_TypeInfo; }

    // Appends the record; a record given twice is listed twice.
    static void RegisterType(const SRunTimeTypeInfo* record);
    // True when the record is the object's class record or one of its bases.
    static bool IsDerivedFrom(const CObject* object, const SRunTimeTypeInfo* record);
    bool IsDerivedFrom(const SRunTimeTypeInfo* record) const { return IsDerivedFrom(this, record); }
    // True when the object's class record is exactly this one; false for null.
    bool IsClass(const SRunTimeTypeInfo* record) const;
    // The root class is not made from its record: null.
    static CObject* NewObject() { return nullptr; }

    static const SRunTimeTypeInfo m_TypeInfo;
    static std::vector<const SRunTimeTypeInfo*> m_RegisteredTypes;
};

} // namespace qv
