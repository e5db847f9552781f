/*
 * Saves and restores a condition node's kind, name, text and value; both methods must list the
 * fields in the same order and sizes.
 */
#include "script/TNode.h"

void TNode::Serialize()
{
    SerializeAddress(&m_Kind, 4);
    SerializeString(m_Name, qv::CE_UTF16);
    SerializeString(m_Text, qv::CE_UTF16);
    SerializeAddress(&m_Value, 8);
    qv::ISerializable::Serialize();
}

void TNode::Deserialize()
{
    DeserializeAddress(&m_Kind, 4);
    DeserializeString(m_Name, qv::CE_UTF16);
    DeserializeString(m_Text, qv::CE_UTF16);
    DeserializeAddress(&m_Value, 8);
    qv::ISerializable::Deserialize();
}
