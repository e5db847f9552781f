// The hero's carried items: adding, wearing, taking off and taking away, the queries of scripts
// and quests, the weight and its limit, the gold, and the bonuses of unique items.

#include "creatures/CHero.h"

#include "QVLib/CException.h"
#include "items/CItemRef.h"
#include "script/TQuestItem.h"
#include "world/CLoc.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint32_t MinLoadLimit = 8;   // the limit below STR level 1
constexpr uint32_t MaxLoadLimit = 255; // the limit above STR level 30
constexpr uint8_t ItemFlagSack = 0x02;   // item types kept in the sack
constexpr uint32_t MaxCount = std::numeric_limits<uint32_t>::max();
constexpr uint16_t SlotAmulet = 2;
constexpr uint16_t SlotSecondRing = 7;
constexpr uint16_t SlotFirstRing = 12;
constexpr uint16_t HeroFlagNoVampire = 0x0001;

// The count is widened to 64 bits before the multiplication, so a large stack of heavy pieces
// cannot wrap round to a small weight and slip under the load limit.
uint64_t StackWeight(const CItem& item)
{
    return static_cast<uint64_t>(item.m_Count) * item.m_Weight;
}

// Totals are summed in 64 bits and cut to 4294967295 here, so an overflowing sum reads as very
// large rather than as a small remainder.
uint32_t Saturated(uint64_t value)
{
    return value > MaxCount ? MaxCount : static_cast<uint32_t>(value);
}

// The record of an item type (corpses have none); null outside the table or without a context.
const TItemInfo* ItemType(uint16_t type)
{
    const CGameContext* game = GameContext();
    if (!game || type >= CItem::CorpseBase || type >= game->m_Info.items.size())
        return nullptr;
    return &game->m_Info.items[type];
}

// A type without a record counts as not kept in the sack.
bool IsSackType(uint16_t type)
{
    const TItemInfo* info = ItemType(type);
    return info && (info->flags & ItemFlagSack) != 0;
}

// Whether the stack can take count more pieces without passing the 32-bit limit.
bool Joins(const CItem& stack, const CItem& item)
{
    // The room left is compared instead of the sum, which could wrap: a stack of 4294967290 takes
    // 5 more pieces but not 6.
    return stack == item && item.m_Count <= MaxCount - stack.m_Count;
}

// A byte value moved by s and kept to 0..100.
uint8_t Percent(uint8_t value, int64_t s)
{
    // The sum is made in 64 bits before the cut: 95 moved by 10 gives 100, and 5 moved by -10
    // gives 0.
    return static_cast<uint8_t>(std::clamp<int64_t>(value + s, 0, 100));
}

} // namespace

// Worn items weigh as much as packed ones. A count of 0 marks an empty slot, whose other fields
// may be left over from an earlier item.
uint32_t CHero::CurLoad() const
{
    uint64_t load = 0;
    for (const CItem& item : m_Equip)
        if (item.m_Count != 0)
            load += StackWeight(item);
    for (const CItem& item : m_Inv)
        if (item.m_Count != 0)
            load += StackWeight(item);
    for (const CItem& item : m_Sack)
        if (item.m_Count != 0)
            load += StackWeight(item);
    return Saturated(load);
}

uint32_t CHero::MaxLoad() const
{
    const uint32_t level = GetAttr(ATTR_STR);
    if (level < 1)
        return MinLoadLimit;
    if (level > MaxAttrLevel)
        return MaxLoadLimit;
    // Multiplying before halving keeps the half steps: level 1 gives 8, level 5 gives 42 and level
    // 30 gives 255, so the curve meets both fixed limits without a jump.
    return level * 17 / 2;
}

// A load exactly at the limit is allowed. The item must not be in the hero's possession yet, or
// its weight counts twice.
bool CHero::CanCarry(const CItem& item) const
{
    return static_cast<uint64_t>(CurLoad()) + StackWeight(item) <= MaxLoad();
}

// The answer tells why an add failed: InvTooHeavy for the weight, InvNoRoom when no stack and no
// free slot can take the item. Nothing is changed on failure, and a stack is never split over
// several slots.
uint16_t CHero::InvAdd(const CItem& item)
{
    if (!CanCarry(item))
        return InvTooHeavy;
    // SackAdd repeats the weight test, which has just passed, so sack types end here and do not
    // use up inventory slots.
    if (!item.IsCorpse() && IsSackType(item.m_Type) && SackAdd(item) == InvAdded)
        return InvAdded;
    // Equal stacks are tried before free slots, so that pieces of one kind gather in one slot. A
    // stack too full to take the whole count is passed over.
    for (CItem& slot : m_Inv)
        if (Joins(slot, item)) {
            slot.m_Count += item.m_Count;
            return InvAdded;
        }
    for (CItem& slot : m_Inv)
        if (slot.m_Count == 0) {
            slot = item;
            return InvAdded;
        }
    return InvNoRoom;
}

// The weight is the only limit, as the sack grows when needed. The type is not checked here;
// InvAdd does that before it calls.
uint16_t CHero::SackAdd(const CItem& item)
{
    if (!CanCarry(item))
        return InvTooHeavy;
    for (CItem& entry : m_Sack)
        if (Joins(entry, item)) {
            entry.m_Count += item.m_Count;
            return InvAdded;
        }
    // Growing the sack may move its entries, so pointers into it from PlacedItem or FindInvItem
    // should not be kept across an add.
    m_Sack.push_back(item);
    return InvAdded;
}

// The category picks the slot, and the item is copied there only if the slot is free; nothing worn
// is replaced. The weight is not tested and the source stack stays as it was, so both are the
// caller's business.
bool CHero::EquipAdd(const CItem& item)
{
    if (item.IsCorpse() || !ItemType(item.m_Type))
        return false;
    const uint8_t category = item.GetCateg();
    const auto freeSlot = [this](uint16_t slot) { return m_Equip[slot].m_Count == 0; };
    uint16_t slot = 0;
    // These categories go into a hand, the right one first.
    if ((category >= 1 && category <= 9) || category == 21 || category == 22) {
        if (freeSlot(SlotRightHand))
            slot = SlotRightHand;
        else if (freeSlot(SlotLeftHand))
            slot = SlotLeftHand;
        else
            return false;
    } else if (category == 10 || category == 11 || category == 13) {
        slot = category == 10 ? SlotHead : category == 11 ? SlotBody : SlotAmulet;
        if (!freeSlot(slot))
            return false;
    } else if (category == 12) {
        if (freeSlot(SlotFirstRing))
            slot = SlotFirstRing;
        else if (freeSlot(SlotSecondRing))
            slot = SlotSecondRing;
        else
            return false;
    } else {
        return false;
    }
    m_Equip[slot] = item;
    // The bonuses are applied from the copy in the slot, once it is in place.
    Wield(m_Equip[slot]);
    return true;
}

// This only switches a unique item's bonuses on and does not move the item. Each call adds them
// again, so it must be paired with one removal.
void CHero::Wield(const CItem& item)
{
    if (item.IsCorpse())
        throw qv::CException(L"Wield called on corpse.", 3107, L"Hero.cpp", L"Wield", true);
    if (item.IsUnique())
        ProcessUniqueBonuses(item, true);
}

// Answers whether the item may come off and, if so, removes its bonuses; emptying the slot is left
// to the caller. The bless state becomes known even when a curse refuses, and curseFound is set
// only if the hero learns of the curse now.
bool CHero::Unwield(CItem& item, bool& curseFound)
{
    if (item.IsCorpse())
        throw qv::CException(L"Unwield called on corpse.", 3117, L"Hero.cpp", L"Unwield", true);
    curseFound = false;
    // The old flags are kept because Identify can change the very bit that curseFound depends on.
    const uint8_t before = item.m_Flags;
    item.Identify(FLG_BLESS_KNOWN);
    if (item.m_Flags & FLG_CURSED) {
        curseFound = (before & FLG_BLESS_KNOWN) == 0;
        return false;
    }
    if (item.IsUnique())
        ProcessUniqueBonuses(item, false);
    return true;
}

// Looks the place and index up afresh rather than using a stored pointer. An empty slot is still
// returned; floor references and indexes out of range give null.
CItem* CHero::PlacedItem(const CItemRef& ref)
{
    switch (ref.m_Place) {
    case CItemRef::IRP_INVENTORY: return ref.m_Index < InvSlots ? &m_Inv[ref.m_Index] : nullptr;
    case CItemRef::IRP_SACK: return ref.m_Index < m_Sack.size() ? &m_Sack[ref.m_Index] : nullptr;
    case CItemRef::IRP_EQUIPMENT: return ref.m_Index < EquipSlots ? &m_Equip[ref.m_Index] : nullptr;
    default: return nullptr;
    }
}

// Unlike PlacedItem, this also finds items on the floor of the current location and gives null for
// an empty stack.
CItem* CHero::ResolveRef(const CItemRef& ref)
{
    CItem* item = nullptr;
    if (ref.m_Place == CItemRef::IRP_FLOOR) {
        CGameContext* game = GameContext();
        CLoc* loc = game ? game->m_pCurLoc : nullptr;
        if (loc && ref.m_X < loc->m_Width && ref.m_Y < loc->m_Height && ref.m_Index < loc->GetItemCount(ref.m_X, ref.m_Y))
            item = loc->GetItem(ref.m_X, ref.m_Y, static_cast<uint16_t>(ref.m_Index));
    } else {
        item = PlacedItem(ref);
    }
    return item && item->m_Count != 0 ? item : nullptr;
}

// Taking more than there is empties the stack. The emptied slot or sack entry stays in place with
// count 0, so the indexes in other references remain valid, which TakeItem relies on.
void CHero::TakeItem_Partial(const CItemRef& ref, unsigned n)
{
    CItem* stack = PlacedItem(ref);
    if (!stack)
        return;
    // Worn corpses and empty slots are kept away from Unwield, which throws on a corpse.
    if (ref.m_Place != CItemRef::IRP_EQUIPMENT || stack->m_Count == 0 || stack->IsCorpse()) {
        stack->m_Count = n > stack->m_Count ? 0 : stack->m_Count - n;
        return;
    }
    // The pieces go even from a cursed item. A unique item's bonuses stay exactly while pieces of
    // it are worn: they go with the last piece, cursed or not, and stay with the rest of a stack.
    bool curseFound = false;
    const bool off = Unwield(*stack, curseFound);
    stack->m_Count = n > stack->m_Count ? 0 : stack->m_Count - n;
    // One piece off an uncursed stack of 3: Unwield dropped the bonuses, 2 pieces remain, so they
    // are applied again. The last piece of a cursed item: Unwield refused and left them on, so
    // they are removed now.
    if (stack->IsUnique() && off != (stack->m_Count == 0))
        ProcessUniqueBonuses(*stack, stack->m_Count != 0);
}

// Searches the inventory and, for sack types, the sack, but not worn items. References are
// appended to refs, while total is overwritten.
void CHero::FindInvItem(const TQuestItem& query, std::vector<CItemRef>& refs, unsigned& total)
{
    uint64_t sum = 0;
    for (uint32_t i = 0; i < InvSlots; ++i) {
        CItem& item = m_Inv[i];
        if (item.m_Count == 0 || !item.Matches(query))
            continue;
        refs.emplace_back(&item, CItemRef::IRP_INVENTORY, i);
        sum += item.m_Count;
        // The inventory search stops once the count is reached: for 5 wanted, stacks of 3 and 4
        // suffice. A count of -1 stops at the first match. The sack is then searched in full
        // regardless.
        if (query.m_Count == -1 || (query.m_Count >= 0 && sum >= static_cast<uint64_t>(query.m_Count)))
            break;
    }
    if (query.m_Type < CItem::CorpseBase && IsSackType(query.m_Type))
        for (uint32_t i = 0; i < m_Sack.size(); ++i) {
            CItem& item = m_Sack[i];
            if (item.m_Count == 0 || !item.Matches(query))
                continue;
            refs.emplace_back(&item, CItemRef::IRP_SACK, i);
            sum += item.m_Count;
        }
    total = Saturated(sum);
}

void CHero::TakeItem(const TQuestItem& query)
{
    std::vector<CItemRef> refs;
    unsigned total = 0;
    FindInvItem(query, refs, total);
    // Unsigned, so that a wanted count of -1 takes whole stacks.
    const uint32_t wanted = static_cast<uint32_t>(query.m_Count);
    uint32_t taken = 0;
    for (const CItemRef& ref : refs) {
        const CItem* stack = PlacedItem(ref);
        if (!stack)
            continue;
        // With 5 wanted and stacks of 3 and 4, this takes 3, then 2, and 0 from stacks after that.
        // taken never passes wanted, so the subtraction cannot wrap. If too little is found, all
        // of it goes.
        const uint32_t n = std::min(stack->m_Count, wanted - taken);
        TakeItem_Partial(ref, n);
        taken += n;
    }
}

// Items on the hero's own cell count too, although TakeItem does not reach them.
bool CHero::HasItem(const TQuestItem& query) const
{
    // FindInvItem only reads; the references it hands out are not used here.
    std::vector<CItemRef> refs;
    unsigned found = 0;
    const_cast<CHero*>(this)->FindInvItem(query, refs, found);
    uint64_t total = found;
    const CGameContext* game = GameContext();
    if (game && game->m_pCurLoc && m_PosX < game->m_pCurLoc->m_Width && m_PosY < game->m_pCurLoc->m_Height) {
        uint32_t floor = 0;
        refs.clear();
        game->m_pCurLoc->FindItem(m_PosX, m_PosY, query, refs, floor);
        total += floor;
    }
    // FindInvItem may have stopped early, but then its total already meets the wanted count, so
    // the comparison holds. A count of 0 is always met.
    return query.m_Count == -1 ? total > 0 : total >= static_cast<uint64_t>(static_cast<uint32_t>(query.m_Count));
}

// The stacks are walked here because FindInvItem, given a count of -1, would stop at the first
// inventory stack and miss the rest.
uint32_t CHero::GetTotalGoldAmount() const
{
    // The scripts' item query for gold: any count, any condition.
    TQuestItem gold(CItem::Gold);
    gold.m_Count = -1;
    gold.m_Condition = 0;
    uint64_t total = 0;
    for (const CItem& item : m_Sack)
        if (item.Matches(gold))
            total += item.m_Count;
    for (const CItem& item : m_Inv)
        if (item.m_Count != 0 && item.Matches(gold))
            total += item.m_Count;
    return Saturated(total);
}

// Looks only at the two hands; types outside the listed categories answer false whatever is worn.
bool CHero::EquippedItem(unsigned short type) const
{
    const TItemInfo* info = ItemType(type);
    if (!info || !(info->category <= 9 || info->category == 21))
        return false;
    const auto holds = [&](uint16_t slot) { return m_Equip[slot].m_Type == type && m_Equip[slot].m_Count > 0; };
    return holds(SlotLeftHand) || holds(SlotRightHand);
}

// Empty slots are passed as well, so the functor must cope with a count of 0. It must not add to
// the sack while this loop walks it.
void CHero::ForEachItem(CItem::Functor& f)
{
    for (CItem& item : m_Inv)
        f(item);
    for (CItem& item : m_Equip)
        f(item);
    for (CItem& item : m_Sack)
        f(item);
}

// Finds the bonus set through the item type's record and applies every entry, or reverses it when
// apply is false. Without a record, context or set, nothing happens.
void CHero::ProcessUniqueBonuses(const CItem& item, bool apply)
{
    if (item.IsCorpse())
        throw qv::CException(L"ProcessUniqueBonuses called on corpse.", 3139, L"Hero.cpp", L"ProcessUniqueBonuses",
                             true);
    const TItemInfo* info = ItemType(item.m_Type);
    const CGameContext* game = GameContext();
    if (!info || !game)
        return;
    // Only the low 16 bits of the type's data name the bonus set.
    const auto set = game->m_UniqueBonus.find(static_cast<uint16_t>(info->data & 0xFFFFu));
    if (set == game->m_UniqueBonus.end())
        return;
    // Bonuses of this sort are on or off: the state is added without end or deleted by its type,
    // and the bonus value plays no part.
    const auto permanentState = [&](EStateType type) {
        if (apply)
            AddState(type, false, TStateInfo::Permanent, 0);
        else
            m_States.DeleteMatching(type);
    };
    for (const TUniqueBonusData& bonus : set->second) {
        // The sign is turned in 64 bits, since -2147483648 has no positive counterpart in int; the
        // clamp below then makes it 2147483647.
        const int64_t s = apply ? static_cast<int64_t>(bonus.m_Value) : -static_cast<int64_t>(bonus.m_Value);
        const int delta = static_cast<int>(std::clamp<int64_t>(s, std::numeric_limits<int>::min(),
                                                               std::numeric_limits<int>::max()));
        switch (bonus.m_Kind) {
        case 1:
            // The parameter is checked before the cast, so that only an existing attribute is read
            // and set.
            if (bonus.m_Param >= 0 && static_cast<uint32_t>(bonus.m_Param) < AttrCount) {
                const EHeroAttr attr = static_cast<EHeroAttr>(bonus.m_Param);
                const int64_t level = std::clamp<int64_t>(GetAttr(attr) + s, 1, MaxAttrLevel);
                SetAttr(attr, static_cast<uint32_t>(level));
            }
            break;
        case 2:
            // The spell number counts from 0 here, whereas ReadBook subtracts 1 from the number in
            // a book's data.
            AdvanceSkillLevel(static_cast<uint16_t>(SpellBase + bonus.m_Param), delta, true);
            break;
        case 3:
            AdvanceSkillLevel(static_cast<uint16_t>(bonus.m_Param), delta, true);
            break;
        case 4: {
            // Any parameter other than 1, 2, 3 and 5 falls to the melee resistance.
            uint8_t* res = bonus.m_Param == 1   ? &m_FireRes
                           : bonus.m_Param == 2 ? &m_ColdRes
                           : bonus.m_Param == 3 ? &m_MagicRes
                           : bonus.m_Param == 5 ? &m_PoisonRes
                                                : &m_MeleeRes;
            *res = Percent(*res, s);
            break;
        }
        case 5: permanentState(ST_LIFE_DRAIN); break;
        case 6:
            m_MinDamage = static_cast<uint16_t>(m_MinDamage + s);
            m_MaxDamage = static_cast<uint16_t>(m_MaxDamage + s);
            break;
        case 7:
            m_ThrowAccuracy = static_cast<uint16_t>(std::clamp<int64_t>(m_ThrowAccuracy + s, 0, 100));
            break;
        case 8:
            // For a hero with this flag the state is left alone both when the item goes on and
            // when it comes off.
            if (!(m_HeroFlags & HeroFlagNoVampire))
                permanentState(ST_VAMPIRE);
            break;
        case 9: permanentState(ST_NO_HUNGER); break;
        case 10: permanentState(ST_DOUBLE_HUNGER); break;
        case 11: permanentState(ST_ENERGY_DRAIN); break;
        // An unknown kind is skipped, and the rest of the set still takes effect.
        default: break;
        }
    }
}
