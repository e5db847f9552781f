#pragma once

// Describes the items a script or the game asks about: an item type, or the corpse
// of a monster named by m_ItemName when the alias begins with "##"; how many are
// wanted (-1 at least one) and in what condition (0 any, 1 at least half of the
// full durability, 2 three quarters, 3 full; other values count as 0). Scripts
// refer to a descriptor by its alias. The item record itself belongs to the item
// subsystem; Matches takes the item's fields.

#include "QVLib/Serialization.h"

#include <string>

class TQuestItem : public qv::ISerializable {
public:
    explicit TQuestItem(unsigned short type = 0);
    TQuestItem(const TQuestItem& other) = default;
    TQuestItem& operator=(const TQuestItem& other) = default;
    ~TQuestItem() override = default;

    // True when the alias marks a corpse descriptor.
    bool IsCorpse() const;
    // The matching rule for one item, given by its stored fields: its type (50000
    // and above: the corpse of monster type - 50000, whose name the caller looks
    // up), its durability and its type's full durability.
    bool Matches(unsigned short itemType, unsigned durability, unsigned fullDurability,
                 const std::wstring& corpseMonsterName) const;
    // True when an item of this durability, out of the given full durability,
    // meets the condition (the limit truncated to a whole number).
    bool AcceptsDurability(unsigned durability, unsigned fullDurability) const;

    using qv::ISerializable::Serialize;
    virtual void Serialize();
    void Deserialize() override;

    unsigned short m_Type;
    int m_Count = 1;
    int m_Condition = 0;
    std::wstring m_ItemName;
    std::wstring m_Alias;
};
