#pragma once

// One item or one stack of like items, kept by value wherever items live: the hero's slots and
// sack, an NPC's stock, the item lists of a location's cells, the trade panes and temporary lists.
// Stacks merge when operator== holds (every field but the count); an item is taken away by clearing
// it (count 0, an empty slot) or erasing it from its list. Types from 50000 up are corpses of the
// monster type (type - 50000). Defaults, names and factors come from the game-data tables of the
// installed game context (items, monsters, materials); without a context no table is read.
//
// Stored form: 19 bytes, little-endian, no padding: type u16, count u32, durability u16, weight
// u16, dmg1, dmg2, ac, flags, material (u8 each), extra u32. Inside a raw block (the hero's save
// block) an item takes 24 bytes: 4 bytes without data, the 19-byte record, 1 byte without data.

#include "QVLib/Serialization.h"
#include "engine/SColor.h"
#include "items/CItemRef.h"
#include "items/EGrammarCase.h"

#include <cstdint>
#include <string>
#include <vector>

struct TItemInfo;
struct TMonsterInfo;
struct TMatInfo;
class TQuestItem;

// Bits of CItem::m_Flags.
enum flg : uint8_t {
    FLG_BLESS_KNOWN = 0x01, // the player sees whether the item is blessed or cursed
    FLG_BLESSED = 0x02,
    FLG_CURSED = 0x04,
    FLG_IDENTIFIED = 0x08,
    FLG_CORPSE_PIC_B = 0x10, // a corpse drawn with its second picture
    FLG_POISONED = 0x20,
};

// A row of the material table; 0 is no material, and 1 given to the typed constructor asks for a
// random row from 2 to 9.
enum EMatType : uint8_t {
    MAT_NONE = 0,
    MAT_RANDOM = 1,
};

class CItem : public qv::ISerializable {
public:
    static constexpr uint16_t CorpseBase = 50000;
    static constexpr uint16_t Gold = 9;
    static constexpr uint16_t Cast = 146;
    static constexpr uint16_t Mould = 158;
    static constexpr uint32_t StoredSize = 19;
    static constexpr uint32_t ImageSize = 24;

    // A function object applied to every item of the hero; the base does nothing.
    class Functor {
    public:
        virtual void operator()(CItem& item) const;
        virtual ~Functor() = default;
    };

    // Empty item: every stored field 0.
    CItem() = default;
    // Each 0 among durability, weight, dmg1, dmg2 and ac takes the item type's default (a corpse's
    // durability and weight are its monster type's weight; a corpse has no damage or armour); then
    // the material's factors apply. A material outside the table is taken as no material. Without a
    // game context only the type and the count are set.
    CItem(uint16_t type, uint32_t count, uint16_t durability, uint16_t weight, uint8_t dmg1, uint8_t dmg2, uint8_t ac,
          uint8_t flags, uint8_t material);
    // Every parameter from the tables. With randomBless (and a type other than gold) the flags are
    // replaced by a roll of qv::CRnd::Rand(1, 10): 1 blessed, 2 cursed, else none; material 1 draws
    // Rand(2, 9), kept inside the material table. extra is stored last.
    CItem(uint16_t type, uint32_t count, bool randomBless, int flags, uint32_t extra, EMatType material);
    CItem(const CItem&) = default;
    CItem& operator=(const CItem&) = default;
    ~CItem() override = default;

    // Scales weight, durability, dmg2 and ac by the material's factors (rounded half up, clamped).
    void SetupParams();

    // Every field but the count: the test for stacking.
    bool operator==(const CItem& other) const;
    bool operator!=(const CItem& other) const { return !(*this == other); }

    bool IsValid() const { return m_Count != 0; }
    bool IsCorpse() const { return m_Type >= CorpseBase; }
    // Whether the item's type has the unique flag (its bonuses apply while it is worn); never for
    // a corpse or a type outside the table.
    bool IsUnique() const;
    // The type's category; 19 (food) for a corpse, 0 for a type outside the table.
    uint8_t GetCateg() const;
    // Full durability: a corpse's monster weight, else the type's durab scaled by the material's
    // diffmod (row 0 when no material). 0 for a type outside the tables.
    uint16_t GetMaxDurability() const;
    bool IsDamaged() const;
    // White while the bless state is unknown; then red cursed, green blessed, else yellow.
    eng::video::SColor GetColor() const;

    void Clear();
    // A copy of the item; the item itself is cleared.
    CItem Remove();

    // Wears the item by points; at 0 it is destroyed: reported in the message log by its place,
    // then emptied (durability and count 0). attackType 0 reports destroyed food as rotten. A type
    // that never wears (durab 0, not a corpse) is untouched. A destroyed floor stack (place 4) leaves
    // its cell of the current location when ref is given and removeFromFloor is set; everywhere else
    // the emptied item stays and its owner drops it. The item may be gone after that call.
    void AlterDurability(uint16_t points, uint32_t attackType, CItemRef::EItemRefPlace place, CItemRef* ref,
                         bool removeFromFloor);
    // f with FLG_BLESSED blesses (a cursed item becomes plain), with FLG_CURSED curses (a blessed
    // item becomes plain); any other f replaces the whole flags byte. The bless-known bit stays.
    void AlterBlessState(uint8_t f);
    // ORs the bless-known and identified bits of f into the flags.
    void Identify(uint8_t f);
    // Ages food and corpses by elapsed game seconds: one durability point per period of 1800 s
    // (slowdown x 1800 when slowdown is above 1); the rest stays in m_Extra.
    void TimeEffects(int elapsed, int slowdown, CItemRef::EItemRefPlace place, CItemRef* ref, bool removeFromFloor);

    static bool CmpTypes(const CItem& a, const CItem& b) { return a.m_Type < b.m_Type; }

    // Random item types from the item table of the game context (CItemRandom.cpp); every draw
    // goes through qv::CRnd in a fixed order. GetRndItemFromCategory draws a category of the
    // list (up to 1000 times) and gives the first type of the table in it whose occurrence lies
    // in min..max; after 1000 misses the first fitting type of any listed category, else gold
    // (9). An empty list gives gold without a draw.
    static uint16_t GetRndItemFromCategory(const std::vector<uint8_t>& categories, uint16_t minOccurrence,
                                           uint16_t maxOccurrence);
    static uint16_t GetRndItemFromCategory(uint8_t category, uint16_t minOccurrence, uint16_t maxOccurrence);
    // A type of one random category (1..22, or 12..22 most of the time with preferUpper, or one
    // of the list when it is not empty) worth at most maxValue, that occurs at random and is not
    // unique, searched outward from a random start; 0 when there is none.
    static uint16_t GetRndItem(const std::vector<uint8_t>& categories, uint32_t maxValue, bool preferUpper);

    // The display name in a grammatical case (CASE_NA, CASE_M, CASE_B; others give "GetStatName
    // error"). capitalise upper-cases the first letter of a singular name, singular forces the
    // singular form, article puts the indefinite article of the language before a singular name.
    std::wstring GetStatName(EGrammarCase grammarCase, bool capitalise, bool singular, bool article) const;
    // Replaces text with the description: the name, then material, poison, damage, armour,
    // durability and weight; shortForm on one line, else the name on a line of its own and each
    // labelled value on a line of its own.
    void GetStatDesc(std::wstring& text, bool shortForm) const;
    // True when the item satisfies a script item query (its type, or the corpse of a named
    // monster type, and the query's condition).
    bool Matches(const TQuestItem& query) const;

    using qv::ISerializable::Serialize;
    // Reads the 19-byte record. Too few bytes: a short read of the stream, the item cleared. A type,
    // corpse type or material outside the tables throws qv::CException, the item unchanged.
    void Deserialize() override;
    // Appends the 19-byte record.
    virtual void Serialize();

    // The 24-byte image inside a raw block, and its reading (checked as Deserialize checks).
    void WriteImage(unsigned char* image) const;
    void ReadImage(const unsigned char* image);

    uint16_t m_Type = 0;
    uint32_t m_Count = 0;
    uint16_t m_Durability = 0;
    uint16_t m_Weight = 0;
    uint8_t m_Dmg1 = 0;
    uint8_t m_Dmg2 = 0;
    uint8_t m_AC = 0;
    uint8_t m_Flags = 0;
    uint8_t m_Material = 0;
    uint32_t m_Extra = 0;

private:
    // The records behind the item; null outside the tables or without a game context.
    const TItemInfo* TypeInfo() const;
    const TMonsterInfo* CorpseInfo() const;
    static const TMatInfo* MatInfo(unsigned row);
    void WriteRecord(unsigned char* record) const;
    void ReadRecord(const unsigned char* record);
    void ReportDestroyed(uint32_t attackType, CItemRef::EItemRefPlace place) const;
};

// Sets the bless-known and identified bits of an item.
class Identify : public CItem::Functor {
public:
    void operator()(CItem& item) const override;
};

// Lifts the curse of a cursed item (it becomes plain); other items are untouched.
class Uncurse : public CItem::Functor {
public:
    void operator()(CItem& item) const override;
};
