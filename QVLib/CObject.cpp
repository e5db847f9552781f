/*
 * Tests an object's class by walking from its own type record along the m_pBase links to the null
 * after the root. A null object or record never matches, and the links must not form a cycle, or
 * the walk would not end.
 */
#include "QVLib/CObject.h"

namespace qv {

const SRunTimeTypeInfo CObject::m_TypeInfo = {qvT("CObject"), nullptr, 0, &CObject::NewObject};
std::vector<const SRunTimeTypeInfo*> CObject::m_RegisteredTypes;

void CObject::RegisterType(const SRunTimeTypeInfo* record) { m_RegisteredTypes.push_back(record); }

bool CObject::IsDerivedFrom(const CObject* object, const SRunTimeTypeInfo* record)
{
    if (!object)
        return false;
    for (const SRunTimeTypeInfo* info = object->GetRuntimeType(); info; info = info->m_pBase)
        if (info == record)
            return true;
    return false;
}

bool CObject::IsClass(const SRunTimeTypeInfo* record) const
{
    return record && GetRuntimeType() == record;
}

} // namespace qv
