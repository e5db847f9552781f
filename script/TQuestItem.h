#pragma once

// Describes the items a script or the game asks about: an item type, or the corpse
// of a monster named by m_ItemName when the alias begins with "##"; how many are
// wanted (-1 at least one) and in what condition (0 any, 1 at least half of the
// full durability, 2 three quarters, 3 full; other values count as 0). Scripts
// refer to a descriptor by its alias.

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
