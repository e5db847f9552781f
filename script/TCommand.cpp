/*
 * Resets a script command and converts it to and from its stored form. Deserialize must read in
 * exactly the order and sizes Serialize writes, so a new field belongs at the same place in both.
 * The lookup cache is left out of the stored form.
 */
#include "script/TCommand.h"

void TCommand::Clear()
{
    m_Type = 0;
    m_Param1 = 0;
    m_Param2 = 0;
    m_Param3 = 0;
    m_Depth = 0;
    m_CharPos = 0;
    m_Overridden = 0;
    m_Name.clear();
    m_ArgText.clear();
    m_Assignee.clear();
    // Lookups belong to the old content, and the parser reuses one record for an assignment and
    // then its call.
    m_Cache = TLookupCache();
}

void TCommand::Serialize()
{
    SerializeAddress(&m_Type, 4);
    SerializeAddress(&m_Param1, 4);
    SerializeAddress(&m_Param2, 4);
    SerializeAddress(&m_Param3, 4);
    SerializeAddress(&m_Depth, 4);
    SerializeAddress(&m_CharPos, 4);
    SerializeAddress(&m_Overridden, 1);
    SerializeString(m_Name, qv::CE_UTF16);
    SerializeString(m_ArgText, qv::CE_UTF16);
    SerializeString(m_Assignee, qv::CE_UTF16);
    qv::ISerializable::Serialize();
}

void TCommand::Deserialize()
{
    DeserializeAddress(&m_Type, 4);
    DeserializeAddress(&m_Param1, 4);
    DeserializeAddress(&m_Param2, 4);
    DeserializeAddress(&m_Param3, 4);
    DeserializeAddress(&m_Depth, 4);
    DeserializeAddress(&m_CharPos, 4);
    DeserializeAddress(&m_Overridden, 1);
    DeserializeString(m_Name, qv::CE_UTF16);
    DeserializeString(m_ArgText, qv::CE_UTF16);
    DeserializeString(m_Assignee, qv::CE_UTF16);
    qv::ISerializable::Deserialize();
}
