#include "script/CParseResults.h"

#include <cstdint>

void CParseResults::Clear()
{
    m_Variables.clear();
    m_Commands.clear();
    m_Expressions.clear();
}

void CParseResults::Serialize()
{
    const uint32_t count = static_cast<uint32_t>(m_Variables.size());
    Reserve(4 + 35 * count);
    SerializeAddress(&count, 4);
    for (CVariable& v : m_Variables)
        v.Serialize();
    qv::ISerializable::Serialize();
}

void CParseResults::Deserialize()
{
    // A count that the bytes left cannot hold is refused as a short read.
    DeserializeVectorOfObjects(m_Variables);
    qv::ISerializable::Deserialize();
}
