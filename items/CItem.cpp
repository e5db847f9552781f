/*
 * Keeps the state of one stack of items or one corpse and changes it as it ages, wears, is blessed
 * or is stored. The type number selects a row of the item table or, from CorpseBase up, of the
 * monster table; the lookups go through GameContext and give null when there is no such row, which
 * their callers check. Construction fills zero values from the row and then scales them once by
 * material. TimeEffects turns the age of food into wear for AlterDurability, which reports and
 * clears what is used up. Stored records hold values already scaled, so reading one must not scale
 * again.
 */
#include "items/CItem.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "game/base/CGrammar.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/GameStruct.h"

#include <algorithm>
#include <cstring>

namespace {

const wchar_t* const kSource = L"CItem.cpp";
const uint8_t FoodCategory = 19;
const uint32_t AgeingPeriod = 1800;
const uint8_t UniqueTypeFlag = 0x01; // TItemInfo flags: the bonuses of the type apply while it is worn

// Prefers the texts of the current context and falls back to the shared table, so a message can be
// looked up even without a context.
CStringResource& Strings()
{
    CGameContext* context = GameContext();
    return context && context->m_pStrings ? *context->m_pStrings : CStringResource::Game();
}

uint8_t ScaleByte(uint8_t value, float factor)
{
    // The product is formed as an unsigned int and capped before it is narrowed: 200 times 1.5
    // gives 300, stored as 255, where a plain cast would wrap to 44.
    return static_cast<uint8_t>(std::min(qv::fmultiply(static_cast<unsigned int>(value), factor), 255u));
}

// A row drawn from 2 to 9 stays inside a table of fewer rows; a table without a real material
// (rows 0 and 1 only) gives no material.
uint8_t ClampDrawnMaterial(int row)
{
    CGameContext* context = GameContext();
    const size_t rows = context ? context->m_Info.materials.size() : 0;
    if (static_cast<size_t>(row) < rows)
        return static_cast<uint8_t>(row);
    // With 5 rows a drawn 7 becomes row 4, the last one.
    return rows > 2 ? static_cast<uint8_t>(rows - 1) : 0;
}

} // namespace

void CItem::Functor::operator()(CItem&) const
{
}

void Identify::operator()(CItem& item) const
{
    item.Identify(FLG_BLESS_KNOWN | FLG_IDENTIFIED);
}

// Blessing a cursed item only cancels the curse, so the item ends up neutral and not blessed. The
// test keeps items that are not cursed from gaining a blessing here.
void Uncurse::operator()(CItem& item) const
{
    if (item.m_Flags & FLG_CURSED)
        item.AlterBlessState(FLG_BLESSED);
}

// A zero for durability, weight, damage or armour means "take it from the type's row", so a real
// zero cannot be asked for when the row has another value. A corpse ignores the damage and armour
// arguments and takes its monster's weight for both weight and durability. Without a context only
// type and count are set.
CItem::CItem(uint16_t type, uint32_t count, uint16_t durability, uint16_t weight, uint8_t dmg1, uint8_t dmg2,
             uint8_t ac, uint8_t flags, uint8_t material)
    : m_Type(type), m_Count(count)
{
    if (!GameContext())
        return;
    m_Durability = durability;
    m_Weight = weight;
    if (IsCorpse()) {
        if (const TMonsterInfo* monster = CorpseInfo()) {
            if (!m_Durability)
                m_Durability = monster->weight;
            if (!m_Weight)
                m_Weight = monster->weight;
        }
    } else {
        m_Dmg1 = dmg1;
        m_Dmg2 = dmg2;
        m_AC = ac;
        if (const TItemInfo* info = TypeInfo()) {
            if (!m_Durability)
                m_Durability = info->durab;
            if (!m_Weight)
                m_Weight = info->weight;
            if (!m_Dmg1)
                m_Dmg1 = info->dmg1;
            if (!m_Dmg2)
                m_Dmg2 = info->dmg2;
            if (!m_AC)
                m_AC = info->ac;
        }
    }
    m_Flags = flags;
    // A material without a row becomes 0, so later lookups do not start from a bad index.
    m_Material = MatInfo(material) ? material : 0;
    // Has to come last: it multiplies the values filled in above, those passed by the caller as
    // well as those from the table.
    SetupParams();
}

CItem::CItem(uint16_t type, uint32_t count, bool randomBless, int flags, uint32_t extra, EMatType material)
{
    // The roll replaces the caller's flags altogether: 1 blesses, 2 curses, 3 to 10 leave none.
    // Gold is never rolled for and keeps the flags it was given.
    if (randomBless && type != Gold) {
        const int roll = qv::CRnd::Rand(1, 10);
        flags = roll == 1 ? FLG_BLESSED : roll == 2 ? FLG_CURSED : 0;
    }
    uint8_t row = material;
    if (material == MAT_RANDOM)
        row = ClampDrawnMaterial(qv::CRnd::Rand(2, 9));
    *this = CItem(type, count, 0, 0, 0, 0, 0, static_cast<uint8_t>(flags), row);
    // Set after the assignment, which overwrites every field of this item with those of the
    // temporary.
    m_Extra = extra;
}

// Null for a corpse, for a type beyond the table and when there is no context, so each caller has
// to test the result. The pointer refers to the table's own row and is not a copy.
const TItemInfo* CItem::TypeInfo() const
{
    CGameContext* context = GameContext();
    if (!context || IsCorpse() || m_Type >= context->m_Info.items.size())
        return nullptr;
    return &context->m_Info.items[m_Type];
}

const TMonsterInfo* CItem::CorpseInfo() const
{
    // IsCorpse is tested before the subtraction; for an ordinary item the difference would be
    // negative and turn into a huge index.
    CGameContext* context = GameContext();
    if (!context || !IsCorpse() || static_cast<size_t>(m_Type - CorpseBase) >= context->m_Info.monsters.size())
        return nullptr;
    return &context->m_Info.monsters[m_Type - CorpseBase];
}

const TMatInfo* CItem::MatInfo(unsigned row)
{
    CGameContext* context = GameContext();
    if (!context || row >= context->m_Info.materials.size())
        return nullptr;
    return &context->m_Info.materials[row];
}

// Multiplies in place, so a second call on the same item would apply the material twice. The lower
// damage bound m_Dmg1 is not scaled. An item without material keeps its values.
void CItem::SetupParams()
{
    if (m_Material == MAT_NONE)
        return;
    const TMatInfo* material = MatInfo(m_Material);
    if (!material)
        return;
    qv::fmultiply(&m_Weight, material->weighmod);
    qv::fmultiply(&m_Durability, material->diffmod);
    m_Dmg2 = ScaleByte(m_Dmg2, material->parammod);
    m_AC = ScaleByte(m_AC, material->parammod);
}

// The count is left out on purpose of the comparison: two stacks of 3 and 10 otherwise identical
// items are equal. Since m_Extra takes part, food of different age is not.
bool CItem::operator==(const CItem& other) const
{
    return m_Type == other.m_Type && m_Durability == other.m_Durability && m_Weight == other.m_Weight &&
           m_Dmg1 == other.m_Dmg1 && m_Dmg2 == other.m_Dmg2 && m_AC == other.m_AC && m_Flags == other.m_Flags &&
           m_Material == other.m_Material && m_Extra == other.m_Extra;
}

uint8_t CItem::GetCateg() const
{
    // Corpses have no row in the item table; counting them as food is what gives them the messages
    // about rotting.
    if (IsCorpse())
        return FoodCategory;
    const TItemInfo* info = TypeInfo();
    return info ? info->category : 0;
}

uint16_t CItem::GetMaxDurability() const
{
    if (IsCorpse()) {
        const TMonsterInfo* monster = CorpseInfo();
        return monster ? monster->weight : 0;
    }
    const TItemInfo* info = TypeInfo();
    if (!info)
        return 0;
    uint16_t full = info->durab;
    // Repeats the scaling SetupParams did at creation, so the two must change together: a base of
    // 40 with a factor of 1.5 gives 60.
    if (const TMatInfo* material = MatInfo(m_Material))
        qv::fmultiply(&full, material->diffmod);
    return full;
}

bool CItem::IsDamaged() const
{
    const TItemInfo* info = TypeInfo();
    if (!info || info->durab == 0)
        return false;
    // The half is a whole-number division: with a base of 5 it is 2, so 1 left is damaged and 2 is
    // not. A base of 2 has the half 1, which would let only 0 count, hence the separate case for 1
    // left.
    return m_Durability < info->durab / 2 || (info->durab == 2 && m_Durability == 1);
}

eng::video::SColor CItem::GetColor() const
{
    // White hides the state until it is known; after that red is cursed, green blessed and yellow
    // neither.
    if (!(m_Flags & FLG_BLESS_KNOWN))
        return eng::video::SColor(0xFFFFFFFFu);
    if (m_Flags & FLG_CURSED)
        return eng::video::SColor(0xFFFF0000u);
    if (m_Flags & FLG_BLESSED)
        return eng::video::SColor(0xFF00FF00u);
    return eng::video::SColor(0xFFFFFF00u);
}

void CItem::Clear()
{
    m_Type = 0;
    m_Count = 0;
    m_Durability = 0;
    m_Weight = 0;
    m_Dmg1 = 0;
    m_Dmg2 = 0;
    m_AC = 0;
    m_Flags = 0;
    m_Material = 0;
    m_Extra = 0;
}

CItem CItem::Remove()
{
    // The copy is taken before Clear wipes this object, which stays behind as an empty item of
    // type 0 and count 0.
    CItem copy(*this);
    Clear();
    return copy;
}

bool CItem::IsUnique() const
{
    const TItemInfo* info = TypeInfo();
    return info && (info->flags & UniqueTypeFlag) != 0;
}

// Takes points off the durability and destroys the whole stack when none is left. Item types with
// a base durability of 0 cannot wear out; corpses skip that test, as they have no item row.
void CItem::AlterDurability(uint16_t points, uint32_t attackType, CItemRef::EItemRefPlace place, CItemRef* ref,
                            bool removeFromFloor)
{
    if (!IsCorpse()) {
        const TItemInfo* info = TypeInfo();
        if (!info || info->durab == 0)
            return;
    }
    // Strictly greater, so 5 points against 5 left destroy the item, and the subtraction below
    // never goes under zero.
    if (m_Durability > points) {
        m_Durability = static_cast<uint16_t>(m_Durability - points);
        return;
    }
    // A worn item is taken off first: the bonuses of a unique item go with it, also from a cursed
    // item, which Unwield would keep on but which is destroyed all the same.
    CGameContext* game = GameContext();
    if (place == CItemRef::IRP_EQUIPMENT && !IsCorpse() && game && game->m_pHero) {
        bool curseFound = false;
        if (!game->m_pHero->Unwield(*this, curseFound) && IsUnique())
            game->m_pHero->ProcessUniqueBonuses(*this, false);
    }
    // Comes before the fields are zeroed, because the message picks singular or plural from
    // m_Count.
    ReportDestroyed(attackType, place);
    // Unless the floor branch below removes the stack, these zeros are all that marks it as
    // destroyed: the object stays where it is, and its holder has to deal with a count of 0.
    m_Durability = 0;
    m_Count = 0;
    // The floor stack may be this very item: nothing of it is touched after the removal.
    if (place == CItemRef::IRP_FLOOR && ref && removeFromFloor && game && game->m_pCurLoc &&
        ref->m_Index <= 0xFFFFu)
        game->m_pCurLoc->RemoveItem(ref->m_X, ref->m_Y, static_cast<uint16_t>(ref->m_Index), 0xFFFFFFFFu);
}

void CItem::ReportDestroyed(uint32_t attackType, CItemRef::EItemRefPlace place) const
{
    CGameContext* context = GameContext();
    if (!context)
        return;
    const uint8_t category = GetCateg();
    const wchar_t* id = nullptr;
    const wchar_t* builtIn = L"%s";
    bool named = true;
    ELogMsgType type = LMT_INFO;
    if (place == CItemRef::IRP_EQUIPMENT) {
        // Worn gear is reported by a text without the item's name, which is logged as it stands
        // and never used as a format. Categories outside 1 to 11 return without a message.
        named = false;
        type = LMT_DANGER;
        if (category >= 1 && category <= 8)
            id = L"STR_GAME_MSG_WEAPON_DESTROYED";
        else if (category == 9)
            id = L"STR_GAME_MSG_SHIELD_DESTROYED";
        else if (category == 10)
            id = L"STR_GAME_MSG_HELM_DESTROYED";
        else if (category == 11)
            id = L"STR_GAME_MSG_ARMOR_DESTROYED";
        else
            return;
    } else if (place == CItemRef::IRP_INVENTORY || place == CItemRef::IRP_SACK) {
        const bool rotten = category == FoodCategory;
        id = rotten ? L"STR_GAME_MSG_INV_ITEM_ROTTEN" : L"STR_GAME_MSG_INV_ITEM_DESTROYED";
        builtIn = rotten ? L"%s in your pack has rotted." : L"%s in your pack falls apart.";
    } else {
        // Without a configuration there are no grammar rules to ask, and every count but 1 takes
        // the plural.
        const bool plural = context->m_pConfig ? CGrammar::UsePluralForm(m_Count, *context->m_pConfig) : m_Count != 1;
        // TimeEffects passes attack type 0, so food on the floor that aged away has rotted, while
        // food destroyed with another attack type falls under the general text. In the pack, food
        // is always said to have rotted.
        if (category == FoodCategory && attackType == 0) {
            id = plural ? L"STR_GAME_MSG_ITEM_ROTTEN_PLURAL" : L"STR_GAME_MSG_ITEM_ROTTEN";
            builtIn = plural ? L"%s have rotted." : L"%s has rotted.";
        } else {
            id = plural ? L"STR_GAME_MSG_ITEM_DESTROYED_PLURAL" : L"STR_GAME_MSG_ITEM_DESTROYED";
            builtIn = plural ? L"%s fall apart." : L"%s falls apart.";
        }
    }
    std::wstring text = Strings().GetString(id);
    // The text is a format with the item's name; one that does not fit is replaced by the built-in one.
    if (named)
        text = CheckedStrf(text, builtIn, GetStatName(CASE_M, true, false, false));
    context->LogMsg(text.c_str(), type, false);
}

// Bless and curse cancel each other before they take hold: cursed plus bless is neutral, and a
// second bless makes it blessed. When f holds both bits, the blessing wins. With neither, f
// replaces the whole flag byte, including what is known of the item.
void CItem::AlterBlessState(uint8_t f)
{
    if (f & FLG_BLESSED) {
        if (m_Flags & FLG_CURSED)
            m_Flags = static_cast<uint8_t>(m_Flags & ~FLG_CURSED);
        else
            m_Flags = static_cast<uint8_t>(m_Flags | FLG_BLESSED);
    } else if (f & FLG_CURSED) {
        if (m_Flags & FLG_BLESSED)
            m_Flags = static_cast<uint8_t>(m_Flags & ~FLG_BLESSED);
        else
            m_Flags = static_cast<uint8_t>(m_Flags | FLG_CURSED);
    } else {
        m_Flags = f;
    }
}

void CItem::Identify(uint8_t f)
{
    // The mask lets only the two knowledge bits through, so this call cannot bless or curse, and
    // bits already set stay.
    m_Flags = static_cast<uint8_t>(m_Flags | (f & (FLG_BLESS_KNOWN | FLG_IDENTIFIED)));
}

// Ages food and corpses; other items return at once. m_Extra collects the elapsed time, and each
// full period costs one point of durability. With slowdown 3 the period is 5400: a counter at
// 12000 gives 2 points of wear and keeps 1200 for the next call.
void CItem::TimeEffects(int elapsed, int slowdown, CItemRef::EItemRefPlace place, CItemRef* ref,
                        bool removeFromFloor)
{
    if (!IsCorpse() && GetCateg() != FoodCategory)
        return;
    // Worked out in 64 bits because a large slowdown would overflow 32: 3000000 times 1800 is
    // 5400000000.
    const uint64_t period = slowdown <= 1 ? AgeingPeriod : static_cast<uint64_t>(slowdown) * AgeingPeriod;
    m_Extra += static_cast<uint32_t>(elapsed);
    if (m_Extra < period)
        return;
    const uint64_t periods = m_Extra / period;
    // Years away wear by more than 16 bits can count: the wear saturates instead of wrapping.
    const uint16_t wear = periods > 0xFFFFu ? static_cast<uint16_t>(0xFFFFu) : static_cast<uint16_t>(periods);
    // The counter is kept before the wear: a stack worn away may leave its floor list, and this
    // item with it.
    m_Extra = static_cast<uint32_t>(m_Extra - periods * period);
    AlterDurability(wear, 0, place, ref, removeFromFloor);
}

// Fills bytes 0 to 18 of the caller's buffer, low byte first, so the layout depends on neither the
// machine's byte order nor the padding of the class. A type of 0x1234 is stored as 34 12.
// ReadRecord uses the same offsets, and the two must change together.
void CItem::WriteRecord(unsigned char* record) const
{
    const auto put = [record](unsigned at, uint32_t value, unsigned bytes) {
        for (unsigned i = 0; i < bytes; ++i)
            record[at + i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFFu);
    };
    put(0, m_Type, 2);
    put(2, m_Count, 4);
    put(6, m_Durability, 2);
    put(8, m_Weight, 2);
    record[10] = m_Dmg1;
    record[11] = m_Dmg2;
    record[12] = m_AC;
    record[13] = m_Flags;
    record[14] = m_Material;
    put(15, m_Extra, 4);
}

void CItem::ReadRecord(const unsigned char* record)
{
    const auto get = [record](unsigned at, unsigned bytes) {
        uint32_t value = 0;
        for (unsigned i = 0; i < bytes; ++i)
            value |= static_cast<uint32_t>(record[at + i]) << (8 * i);
        return value;
    };
    const uint16_t type = static_cast<uint16_t>(get(0, 2));
    const uint8_t material = record[14];
    CGameContext* context = GameContext();
    const size_t items = context ? context->m_Info.items.size() : 0;
    const size_t monsters = context ? context->m_Info.monsters.size() : 0;
    // The type is checked against the table it belongs to. Without a context both sizes are 0 and
    // every record is refused.
    const bool typeKnown = type >= CorpseBase ? static_cast<size_t>(type - CorpseBase) < monsters : type < items;
    if (!typeKnown || !MatInfo(material))
        throw qv::CException(qv::strf(L"Invalid item record: type %u, material %u", static_cast<unsigned>(type),
                                      static_cast<unsigned>(material)),
                             __LINE__, kSource, L"Deserialize", true);
    // Nothing is assigned until type and material have passed, so a refused record leaves the item
    // as it was. The values are taken as stored, with the material already worked in.
    m_Type = type;
    m_Count = get(2, 4);
    m_Durability = static_cast<uint16_t>(get(6, 2));
    m_Weight = static_cast<uint16_t>(get(8, 2));
    m_Dmg1 = record[10];
    m_Dmg2 = record[11];
    m_AC = record[12];
    m_Flags = record[13];
    m_Material = material;
    m_Extra = get(15, 4);
}

void CItem::Serialize()
{
    unsigned char record[StoredSize];
    WriteRecord(record);
    Reserve(StoredSize);
    SerializeAddress(record, StoredSize);
    qv::ISerializable::Serialize();
}

void CItem::Deserialize()
{
    // A record cut short is not read in part: the item becomes empty and the shortage is marked.
    // The base class's step still follows, but an exception from ReadRecord skips it.
    if (GetBytesLeft() < StoredSize) {
        MarkShortRead();
        Clear();
    } else {
        unsigned char record[StoredSize];
        DeserializeAddress(record, StoredSize);
        ReadRecord(record);
    }
    qv::ISerializable::Deserialize();
}

void CItem::WriteImage(unsigned char* image) const
{
    // The record sits 4 bytes into the image, and the rest is zeroed first so that no leftover
    // memory is written out. ReadImage skips the same 4 bytes without looking at them.
    std::memset(image, 0, ImageSize);
    WriteRecord(image + 4);
}

void CItem::ReadImage(const unsigned char* image)
{
    ReadRecord(image + 4);
}
