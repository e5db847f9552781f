/*
 * Decides whether an item satisfies a quest descriptor. Matches settles the type first, by number
 * or, for a corpse alias, by monster name, and then leaves the condition to AcceptsDurability.
 * Serialize and Deserialize must keep the same field order and widths.
 */
#include "script/TQuestItem.h"

#include "script/CVariable.h"

TQuestItem::TQuestItem(unsigned short type) : m_Type(type)
{
}

bool TQuestItem::IsCorpse() const
{
    return m_Alias.size() >= 2 && m_Alias[0] == L'#' && m_Alias[1] == L'#';
}

bool TQuestItem::Matches(unsigned short itemType, unsigned durability, unsigned fullDurability,
                         const std::wstring& corpseMonsterName) const
{
    if (IsCorpse()) {
        // A corpse descriptor ignores m_Type; the name counts only for types from 50000 up.
        if (itemType < 50000 || !CVariable::NamesEqual(corpseMonsterName, m_ItemName))
            return false;
    } else if (itemType != m_Type) {
        return false;
    }
    return AcceptsDurability(durability, fullDurability);
}

bool TQuestItem::AcceptsDurability(unsigned durability, unsigned fullDurability) const
{
    switch (m_Condition) {
    case 1:
        // With a full durability of 25 the limit is 12.5, cut to 12, so 12 passes and 11 does not.
        return durability >= static_cast<unsigned>(fullDurability * 0.5);
    case 2:
        return durability >= static_cast<unsigned>(fullDurability * 0.75);
    case 3:
        return durability >= fullDurability;
    default:
        return true;
    }
}

void TQuestItem::Serialize()
{
    SerializeAddress(&m_Type, 2);
    SerializeAddress(&m_Count, 4);
    SerializeAddress(&m_Condition, 4);
    SerializeString(m_ItemName, qv::CE_UTF16);
    SerializeString(m_Alias, qv::CE_UTF16);
    qv::ISerializable::Serialize();
}

void TQuestItem::Deserialize()
{
    DeserializeAddress(&m_Type, 2);
    DeserializeAddress(&m_Count, 4);
    DeserializeAddress(&m_Condition, 4);
    DeserializeString(m_ItemName, qv::CE_UTF16);
    DeserializeString(m_Alias, qv::CE_UTF16);
    qv::ISerializable::Deserialize();
}
