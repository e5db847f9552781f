// The rules of the inventory window: the four panes, drag and drop with stack division, which item
// may be dropped where (cursed equipment, the hands, rings, the sack), the left click of every mode
// and the smith's repair price.
//
// Items move by value. A pointer to an item is used only until the list that holds it changes:
// whatever is needed of an item after a call that may move it (InvAdd, TakeItem, a modal window)
// is copied first.

#include "windows/CInv.h"

#include "QVLib/qvstring.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "creatures/IHeroItemUse.h"
#include "engine/SEvent.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "script/TQuestItem.h"
#include "windows/IInvHost.h"
#include "windows/WindowHelpers.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <climits>

namespace eng {
namespace gui {

using windowhelpers::Hero;
using windowhelpers::Text;

namespace {

constexpr uint32_t WholeStack = 0xFFFFFFFFu;
constexpr uint8_t FlagSack = 0x02;
constexpr uint8_t FlagTwoHanded = 0x04;
constexpr uint8_t FlagPairA = 0x20;
constexpr uint8_t FlagPairB = 0x40;
constexpr uint16_t AmmoTypeA = 84;
constexpr uint16_t AmmoTypeB = 85;
constexpr uint8_t CorpseCategory = 19;

const TItemInfo* TypeOf(const CItem& item)
{
    const CGameContext* game = GameContext();
    if (!game || item.IsCorpse() || item.m_Type >= game->m_Info.items.size())
        return nullptr;
    return &game->m_Info.items[item.m_Type];
}

uint8_t Flags(const CItem& item)
{
    const TItemInfo* info = TypeOf(item);
    return info ? info->flags : 0;
}

uint8_t Category(const CItem& item)
{
    if (item.IsCorpse())
        return CorpseCategory;
    const TItemInfo* info = TypeOf(item);
    return info ? info->category : 0;
}

bool Held(const CItem& item)
{
    return item.m_Count != 0;
}

// A stack of the same kind that can take the item's count without passing 0xFFFFFFFF.
bool Joins(const CItem& stack, const CItem& item)
{
    return Held(stack) && stack == item && stack.m_Count <= WholeStack - item.m_Count;
}

// Puts an item onto a cell: onto the first stack of its kind that can take the count, else as a
// stack of its own. The location's AddItem would cut a sum above 0xFFFFFFFF pieces to the limit,
// so beside a stack at the limit the item is appended to the cell's list directly. Answers
// whether the cell's number of stacks grew.
bool PutOnCell(CLoc& loc, uint16_t x, uint16_t y, const CItem& item)
{
    std::vector<CItem>& cell = loc.m_ItemMap.At(x, y);
    bool equal = false;
    for (CItem& stack : cell) {
        if (Joins(stack, item)) {
            stack.m_Count += item.m_Count;
            return false;
        }
        equal = equal || stack == item;
    }
    if (equal)
        cell.push_back(item);
    else
        loc.AddItem(x, y, item);
    return true;
}

// Puts an item that has no other place onto the hero's map cell.
void DropOnHeroCell(const CItem& item)
{
    CGameContext* game = GameContext();
    CHero* hero = Hero();
    if (!hero || item.m_Count == 0)
        return;
    if (game->m_pCurLoc && hero->m_PosX < game->m_pCurLoc->m_Width && hero->m_PosY < game->m_pCurLoc->m_Height)
        PutOnCell(*game->m_pCurLoc, hero->m_PosX, hero->m_PosY, item);
}

// Adds to the hero's inventory; what InvAdd refuses goes onto the hero's cell.
void InvAddOrDrop(const CItem& item)
{
    CHero* hero = Hero();
    if (!hero)
        return;
    if (hero->InvAdd(item) != CHero::InvAdded)
        DropOnHeroCell(item);
}

} // namespace

// --- Panes ---

bool CInv::CMain::Receive(CItem& item, uint16_t id)
{
    CHero* hero = Hero();
    if (!hero || !IsInv(id))
        return false;
    CItem& slot = hero->m_Inv[id - 17];
    if (Held(slot)) {
        if (!Joins(slot, item))
            return false;
        slot.m_Count += item.m_Count;
        return true;
    }
    slot = item;
    return true;
}

CItem CInv::CMain::Remove(uint16_t id, uint32_t count)
{
    CHero* hero = Hero();
    if (!hero || !IsInv(id))
        return EMPTY_ITEM;
    CItem& slot = hero->m_Inv[id - 17];
    const CItem copy = slot;
    if (count != WholeStack && count <= slot.m_Count)
        slot.m_Count -= count;
    else
        slot.m_Count = 0;
    return copy;
}

CItem CInv::CEquip::Remove(uint16_t id, uint32_t)
{
    CHero* hero = Hero();
    if (!hero || !IsEquip(id))
        return EMPTY_ITEM;
    CItem& slot = hero->m_Equip[id];
    const CItem copy = slot;
    bool curseFound = false;
    if (hero->Unwield(slot, curseFound)) {
        slot.m_Count = 0;
        return copy;
    }
    if (curseFound)
        if (CGameContext* game = GameContext())
            game->ImportantMsg(CheckedStrf(Text(L"STR_GAME_MSG_ITEM_CURSED_FOUND_OUT"), L"%s is cursed!",
                                           copy.GetStatName(CASE_M, false, true, false)),
                               false);
    if (Inv) {
        Inv->m_HoverID = 0;
        Inv->RefreshInfo(Inv->m_MousePos);
    }
    return EMPTY_ITEM;
}

bool CInv::CEquip::Receive(CItem& item, uint16_t id)
{
    CHero* hero = Hero();
    if (!hero || !IsEquip(id))
        return false;
    CItem& slot = hero->m_Equip[id];
    const uint8_t category = Category(item);
    const bool stackable = category == 5 || category == 22 || category == 16;
    if (item.m_Count >= 2 && !stackable) {
        slot = item;
        slot.m_Count = 1;
        item.m_Count -= 1;
        hero->Wield(slot);
        return false;
    }
    if (Held(slot) && stackable) {
        if (!Joins(slot, item))
            return false;
        const uint32_t total = slot.m_Count + item.m_Count;
        slot = item;
        slot.m_Count = total;
        item.m_Count = 0;
    } else {
        slot = item;
    }
    hero->Wield(slot);
    return true;
}

bool CInv::CSack::Receive(CItem& item, uint16_t)
{
    CHero* hero = Hero();
    if (!hero)
        return false;
    for (CItem& entry : hero->m_Sack)
        if (Joins(entry, item)) {
            entry.m_Count += item.m_Count;
            return true;
        }
    hero->m_Sack.push_back(item);
    CountChange();
    return true;
}

CItem CInv::CSack::Remove(uint16_t id, uint32_t count)
{
    CHero* hero = Hero();
    if (!hero || !Inv || !IsSack(id))
        return EMPTY_ITEM;
    const uint16_t n = static_cast<uint16_t>(id - 47 + 8 * Inv->SackPage());
    if (n >= hero->m_Sack.size())
        return EMPTY_ITEM;
    const CItem copy = hero->m_Sack[n];
    if (count != WholeStack && count < copy.m_Count)
        hero->m_Sack[n].m_Count -= count;
    else
        hero->m_Sack.erase(hero->m_Sack.begin() + n);
    CountChange();
    return copy;
}

void CInv::CSack::CountChange()
{
    if (Inv)
        Inv->UpdateScrollbars();
}

bool CInv::CFloor::Receive(CItem& item, uint16_t)
{
    uint16_t x, y;
    if (!HeroCell(x, y))
        return false;
    if (PutOnCell(*GameContext()->m_pCurLoc, x, y, item))
        CountChange();
    return true;
}

CItem CInv::CFloor::Remove(uint16_t id, uint32_t count)
{
    uint16_t x, y;
    if (!Inv || !IsFloor(id) || !HeroCell(x, y))
        return EMPTY_ITEM;
    CLoc* loc = GameContext()->m_pCurLoc;
    const uint16_t n = static_cast<uint16_t>(id - 55 + 16 * Inv->FloorPage());
    if (n >= loc->GetItemCount(x, y))
        return EMPTY_ITEM;
    const CItem* stack = loc->GetItem(x, y, n);
    if (!stack)
        return EMPTY_ITEM;
    const CItem copy = *stack;
    loc->RemoveItem(x, y, n, count);
    CountChange();
    return copy;
}

void CInv::CFloor::CountChange()
{
    if (Inv)
        Inv->UpdateScrollbars();
}

CInv::CInvEntry* CInv::PaneOf(uint16_t id)
{
    if (IsEquip(id))
        return &m_EquipPane;
    if (IsInv(id))
        return &m_MainPane;
    if (IsSack(id))
        return &m_SackPane;
    if (IsFloor(id))
        return &m_FloorPane;
    return nullptr;
}

// --- Drop rules ---

bool CInv::CanBeDropped(uint16_t id)
{
    CHero* hero = Hero();
    if (!hero)
        return false;
    const CItem& d = m_DragItem;
    if (IsFloor(m_DragSource) && !hero->CanCarry(d))
        return false;
    if (IsSack(id) && !d.IsCorpse())
        return (Flags(d) & FlagSack) != 0;
    if (IsFloor(id))
        return true;
    const CItem& t = *IDToRef(id);
    const uint8_t category = Category(d);
    if (Held(t)) {
        if (!Joins(t, d))
            return false;
        return !IsEquip(id) || category == 5 || category == 22;
    }
    if (!IsEquip(id))
        return true;
    if (d.IsCorpse())
        return false;
    switch (id) {
    case 1:
        if (category != 10)
            return false;
        break;
    case 2:
        if (category != 13)
            return false;
        break;
    case 4:
        if (category != 11)
            return false;
        break;
    case 7:
    case 12:
        if (category != 12)
            return false;
        break;
    default:
        break;
    }
    const CItem& r = hero->m_Equip[CHero::SlotRightHand];
    const CItem& l = hero->m_Equip[CHero::SlotLeftHand];
    const uint8_t flags = Flags(d);
    const bool a = (flags & FlagPairA) != 0 || d.m_Type == AmmoTypeA;
    const bool b = (flags & FlagPairB) != 0 || d.m_Type == AmmoTypeB;
    if ((flags & FlagTwoHanded) && (Held(l) || Held(r)) && !a && !b)
        return false;
    if (category <= 8) {
        if (id == CHero::SlotLeftHand && Held(r) && Category(r) <= 8)
            return false;
        if (id == CHero::SlotRightHand && Held(l) && Category(l) <= 8)
            return false;
    }
    for (const CItem* hand : {&l, &r}) {
        if (!Held(*hand))
            continue;
        const uint8_t handFlags = Flags(*hand);
        if ((handFlags & FlagTwoHanded) && !a && !b)
            return false;
        if ((handFlags & FlagPairA) && b)
            return false;
        if ((handFlags & FlagPairB) && a)
            return false;
    }
    if (id == CHero::SlotRightHand && Held(l) && (Category(l) == 5 || category == 5))
        return false;
    if (id == CHero::SlotLeftHand && Held(r) && (Category(r) == 5 || category == 5))
        return false;
    return true;
}

// --- Drag and drop ---

void CInv::BeginDrag(uint16_t id)
{
    if (IsEquip(id)) {
        m_DragItem = m_EquipPane.Remove(id, WholeStack);
    } else if (IsInv(id)) {
        m_DragItem = m_MainPane.Remove(id, WholeStack);
    } else if (IsSack(id)) {
        m_DragItem = m_SackPane.Remove(id, WholeStack);
    } else if (IsFloor(id)) {
        m_DragItem = m_FloorPane.Remove(id, WholeStack);
    } else {
        return;
    }
    if (m_DragItem.m_Count == 0)
        return;
    m_DragSource = id;
    if (s_pHost)
        s_pHost->ShowItemCursor(m_DragItem);
    m_bDropMark = true;
    m_bDropRefused = !CanBeDropped(id);
}

void CInv::ReturnDragItem()
{
    CHero* hero = Hero();
    const uint16_t source = m_DragSource;
    bool done = false;
    if (hero && IsEquip(source)) {
        const CItem& slot = hero->m_Equip[source];
        if (!Held(slot) || Joins(slot, m_DragItem))
            done = m_EquipPane.Receive(m_DragItem, source);
    } else if (IsInv(source)) {
        done = m_MainPane.Receive(m_DragItem, source);
    } else if (IsSack(source)) {
        done = m_SackPane.Receive(m_DragItem, source);
    } else if (IsFloor(source)) {
        done = m_FloorPane.Receive(m_DragItem, source);
    }
    // The slot it came from holds another kind now: the item is not lost.
    if (!done)
        DropOnHeroCell(m_DragItem);
}

void CInv::EndDrag(uint16_t id)
{
    m_bDropMark = false;
    bool done = false;
    if (id != 0 && CanBeDropped(id))
        if (CInvEntry* pane = PaneOf(id))
            done = pane->Receive(m_DragItem, id);
    if (!done && m_DragItem.m_Count != 0)
        ReturnDragItem();
    m_DragItem.m_Count = 0;
    if (s_pHost)
        s_pHost->ChangeCursor(1);
}

bool CInv::OnMouseLButtonUp(const SEvent& event)
{
    const uint16_t id = DetectID(qv::CPoint(event.Mouse.X - GetWndX(), event.Mouse.Y - GetWndY()));
    if (s_pHost && s_pHost->IsShiftDown() && m_DragItem.m_Count >= 2) {
        s_pHost->ChangeCursor(1);
        m_HoverID = id;
        const std::wstring prompt =
            CheckedStrf(Text(L"STR_OTHER_DIVIDE_ITEMS"), L"How many of %s?",
                        m_DragItem.GetStatName(CASE_NA, false, false, false));
        const uint32_t count = m_DragItem.m_Count;
        const unsigned n = s_pHost->GetNumber(0, count, 1, prompt);
        if (n == 0) {
            EndDrag(m_DragSource);
            return true;
        }
        if (n < count) {
            m_DragItem.m_Count = count - n;
            EndDrag(m_DragSource);
            m_DragItem.m_Count = n;
        }
    }
    if (m_DragItem.m_Count != 0)
        EndDrag(id);
    return false;
}

// --- Clicks ---

bool CInv::OnMouseLButtonDown(const SEvent& event)
{
    const uint16_t id = DetectID(qv::CPoint(event.Mouse.X - GetWndX(), event.Mouse.Y - GetWndY()));
    if (id == 0)
        return false;
    // An item still on the cursor (its release happened outside the window) goes back first.
    if (m_DragItem.m_Count != 0)
        EndDrag(0);
    CItem* item = IDToRef(id);
    if (item->m_Count == 0)
        return false;
    TInvActionFlags flags;
    SetSel(id);
    // What was clicked, to find it again after calls that may move it.
    const CItem picked = *item;
    IHeroItemUse* use = s_pHost ? s_pHost->ItemUse() : nullptr;
    CGameContext* game = GameContext();
    const qv::CPoint at(event.Mouse.X, event.Mouse.Y);
    switch (m_Mode) {
    case INV_BROWSE:
        flags.m_bClose = false;
        BeginDrag(id);
        break;
    case INV_READ:
        if (use)
            use->Read(*item, flags);
        if (game && game->m_State == GS_EXITING)
            return true;
        break;
    case INV_EATDRINK:
        if (use && use->Eat(*item, id >= 55, true))
            flags.m_bDestroy = true;
        break;
    case INV_REPAIR:
        DoRepair(*item, event);
        break;
    case INV_IDENTIFY:
        item->Identify(9);
        RefreshInfo(at);
        flags.m_NewMode = INV_BROWSE;
        flags.m_bClose = false;
        break;
    case INV_UNCURSE:
        item->AlterBlessState(static_cast<uint8_t>(item->m_Flags & ~FLG_CURSED));
        RefreshInfo(at);
        flags.m_NewMode = INV_BROWSE;
        flags.m_bClose = false;
        break;
    case INV_DIP_ITEM:
        m_DipItemID = id;
        m_DipItemPage = IsFloor(id) ? FloorPage() : IsSack(id) ? SackPage() : 0;
        flags.m_NewMode = INV_DIP_LIQUID;
        flags.m_bClose = false;
        break;
    case INV_DIP_LIQUID:
        DoDip(*item, flags);
        break;
    default:
        break;
    }
    if (m_DragItem.m_Count == 0) {
        const bool aiming = game && game->m_pCurLoc && game->m_pCurLoc->m_pDirection &&
                            game->m_pCurLoc->m_pDirection->GetType() == DK_AIM;
        if (!aiming && s_pHost)
            s_pHost->ChangeCursor(1);
    }
    if (flags.m_bDestroy) {
        // Reading or eating may have opened windows and moved items: remove a piece only when the
        // selection still names an item of the kind that was clicked.
        if (const CItem* now = ResolveRef(m_Sel); now && now->m_Type == picked.m_Type)
            SelDestroy();
    }
    if (flags.m_NewMode != -1)
        Init(static_cast<EInvMode>(flags.m_NewMode));
    else if (flags.m_bClose)
        Hide();
    return true;
}

void CInv::DoDip(CItem& liquid, TInvActionFlags& flags)
{
    IHeroItemUse* use = s_pHost ? s_pHost->ItemUse() : nullptr;
    CHero* hero = Hero();
    const uint16_t id = m_DipItemID;
    if (!use || !hero || !(id == 5 || id == 6 || (id >= 17 && id <= 70)))
        return;
    // The chosen item on the page its pane showed when it was clicked.
    CItemRef ref;
    if (IsFloor(id)) {
        uint16_t x, y;
        if (!HeroCell(x, y))
            return;
        ref.Set(nullptr, CItemRef::IRP_FLOOR, static_cast<uint16_t>(id - 55 + 16 * m_DipItemPage), x, y);
    } else if (IsSack(id)) {
        ref.Set(nullptr, CItemRef::IRP_SACK, static_cast<uint16_t>(id - 47 + 8 * m_DipItemPage), 0, 0);
    } else if (IsInv(id)) {
        ref.Set(nullptr, CItemRef::IRP_INVENTORY, id - 17u, 0, 0);
    } else {
        ref.Set(nullptr, CItemRef::IRP_EQUIPMENT, id, 0, 0);
    }
    CItem* chosen = ResolveRef(ref);
    if (!chosen || chosen == &liquid)
        return;
    use->Dip(*chosen, liquid, flags.m_bDestroy);
}

// --- Repair ---

bool CInv::IsRepairable(const CItem& item)
{
    if (item.IsCorpse())
        return false;
    const TItemInfo* info = TypeOf(item);
    if (!info || info->durab == 0)
        return false;
    // An item above its type's durability (a strong material) has nothing to mend.
    if (item.m_Durability >= info->durab)
        return false;
    const uint8_t category = info->category;
    return category <= 13 || category == 21;
}

uint32_t CInv::GetRepairCost(const CItem& item)
{
    if (!IsRepairable(item))
        return WholeStack;
    const TItemInfo* info = TypeOf(item);
    const uint64_t price = static_cast<uint64_t>(info->value / info->durab) * 2;
    // 0xFFFFFFFF means "not repairable"; a price that large saturates just below it.
    return price >= WholeStack ? WholeStack - 1 : static_cast<uint32_t>(price);
}

uint32_t CInv::CalcRepairPayment(uint32_t money, const CItem& item)
{
    const uint32_t price = GetRepairCost(item);
    if (price == WholeStack)
        return 0;
    const uint16_t full = TypeOf(item)->durab;
    const uint64_t missing = static_cast<uint64_t>(full - item.m_Durability);
    const uint64_t all = missing * price;
    if (all > money) {
        // price is not 0 here: a price of 0 makes every repair free and whole.
        const uint16_t points = static_cast<uint16_t>(money / price);
        return static_cast<uint32_t>(static_cast<uint64_t>(points) * price);
    }
    return static_cast<uint32_t>(all);
}

void CInv::DoRepair(CItem& item, const SEvent& event)
{
    CHero* hero = Hero();
    if (!hero || !IsRepairable(item))
        return;
    const uint32_t gold = hero->GetTotalGoldAmount();
    const uint32_t price = GetRepairCost(item);
    // The window closes after the click, so the messages go to the game's log as well.
    CGameContext* game = GameContext();
    if (gold < price) {
        const std::wstring text = Text(L"STR_GAME_MSG_NO_GOLD");
        Msg(text);
        game->LogMsg(text.c_str(), LMT_INFO, false);
        return;
    }
    const uint16_t full = TypeOf(item)->durab;
    const uint64_t missing = static_cast<uint64_t>(full - item.m_Durability);
    uint16_t repaired = full;
    if (missing * price > gold)
        repaired = static_cast<uint16_t>(item.m_Durability + gold / price);
    const uint32_t payment = CalcRepairPayment(gold, item);

    // The item is changed before the gold goes: taking gold may erase sack entries and move the
    // clicked item.
    CItem piece = item;
    piece.m_Durability = repaired;
    const bool split = item.m_Count >= 2;
    if (split) {
        item.m_Count -= 1;
        piece.m_Count = 1;
    } else {
        item.m_Durability = repaired;
    }
    const std::wstring name = piece.GetStatName(CASE_B, false, true, false);
    for (uint32_t left = payment; left != 0;) {
        const uint32_t part = left > static_cast<uint32_t>(INT_MAX) ? static_cast<uint32_t>(INT_MAX) : left;
        TQuestItem query(CItem::Gold);
        query.m_Count = static_cast<int>(part);
        query.m_Condition = 0;
        hero->TakeItem(query);
        left -= part;
    }
    if (split)
        InvAddOrDrop(piece);

    m_HoverID = 0;
    SEvent move = event;
    move.Mouse.Event = MK_MOVED;
    OnEvent(move);
    const std::wstring text = CheckedStrf(Text(L"STR_GAME_MSG_REPAIR"), L"%s is repaired.", name);
    Msg(text);
    game->LogMsg(text.c_str(), LMT_INFO, false);
}

} // namespace gui
} // namespace eng
