// The inventory window: construction, modes, event routing, slot geometry, hover information,
// drawing and the selection. The rules behind the clicks are in CInvRules.cpp, the box of unique
// items in CInvUnique.cpp.

#include "windows/CInv.h"

#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/IGUIWindow.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "windows/IInvHost.h"
#include "windows/WindowHelpers.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

namespace eng {
namespace gui {

using windowhelpers::Box;
using windowhelpers::Text;

// Ties one set of cell ids to the screen, the hero's lists and the pointer. DetectID turns a
// window point into an id, IDToRef turns the id and the scroll bar's page into an item, and
// GetIDPos turns the id back into pixels for drawing. Init sets the mode. OnEvent offers input to
// the base window first and routes what is left to the handlers, where OnMouseMove leaves the
// hover and drop state that RefreshItem paints. SetSel records place, index and cell beside the
// pointer, so ResolveRef and SelDestroy can find the item again after the lists have changed.
const qv::CRect CInv::InvMainRect(101, 190, 320, 96);
// Two columns by four rows of 32 pixels make the 8 cells of a page; in the same way the main pane
// is 10 by 3 and the floor pane 2 by 8. DetectID and GetIDPos repeat these corners as plain
// numbers, so moving a pane means changing all three places.
const qv::CRect CInv::InvSackRect(340, 30, 64, 128);
const qv::CRect CInv::InvFloorRect(10, 30, 64, 256);
const qv::CRect CInv::InvHeadRect(205, 25, 32, 32);
const qv::CRect CInv::InvNeckRect(165, 50, 32, 32);
const qv::CRect CInv::InvChestRect(210, 75, 32, 32);
const qv::CRect CInv::InvRHandRect(135, 90, 32, 32);
const qv::CRect CInv::InvLHandRect(270, 120, 32, 32);
const qv::CRect CInv::InvRRingRect(130, 140, 32, 32);
const qv::CRect CInv::InvLRingRect(275, 80, 32, 32);
const CItem CInv::EMPTY_ITEM;
CItemRef CInv::m_Sel;
CInv* CInv::CInvEntry::Inv = nullptr;
IInvHost* CInv::s_pHost = nullptr;

namespace {

constexpr int FirstToolTip = 70000;
// The constructor's table and GetActionButton must list the buttons in the same order. The
// position added to FirstToolTip is the tooltip's id, so dip, at position 2, is registered and
// later removed as 70002.
constexpr int ButtonCount = 5;

// A copy handed out for cells without an item; whatever a caller writes into it is undone on the
// next call.
CItem& EmptySlot()
{
    static CItem empty;
    empty = CInv::EMPTY_ITEM;
    return empty;
}

} // namespace

void CInv::SetHost(IInvHost* host)
{
    s_pHost = host;
}

IInvHost* CInv::Host()
{
    return s_pHost;
}

CInv::CInv(EInvMode mode, IGUIEnvironment* env, IGUIElement* parent, const wchar_t* caption, int id)
    : CGUIKestruneWindow(env, parent, caption, Box(30, 100, 565, 350), id, true)
{
    // The panes reach the pages and the hover state through this pointer. The window made last
    // takes it over, so the destructor clears it only while it still points to the window being
    // destroyed.
    CInvEntry::Inv = this;
    m_MousePos = qv::CPoint(0, 0);
    m_pFloorBar = env->addScrollBar(false, Box(75, 30, 16, 256), this, -1);
    m_pSackBar = env->addScrollBar(false, Box(405, 30, 16, 128), this, -1);
    m_pCloseBtn = env->addButton(Box(430, 296, 125, 40), this, -1, Text(L"STR_DLG_BTN_CLOSE").c_str());
    m_pStatusLine = env->addStaticText(L"", Box(101, 291, 320, 20), false, false, this, -1, false);
    m_pHelpLine = env->addStaticText(L"", Box(10, 316, 411, 20), false, true, this, -1, false);
    m_pInfoBox = new CGUITextBox(s_pHost ? s_pHost->TextFont() : nullptr, L"", env, Box(431, 190, 124, 96), this,
                                 -1, false, 10);
    m_pInfoBox->setOverrideColor(video::SColor(0xFFFFFF00));
    m_pInfoBox->setBackgroundColor(video::SColor(0x80000000));
    m_pInfoBox->drop();

    struct TButton {
        CGUIXButton** member;
        int x, picX;
        const wchar_t* tip;
    };
    const TButton buttons[ButtonCount] = {
        {&m_pReadButton, 340, 18, L"STR_TOOLTIP_INV_READ"}, {&m_pEatButton, 365, 36, L"STR_TOOLTIP_INV_EAT"},
        {&m_pDipButton, 390, 54, L"STR_TOOLTIP_INV_DIP"},   {&m_pUseButton, 415, 72, L"STR_TOOLTIP_INV_USE"},
        {&m_pCancelButton, 440, 0, L"STR_TOOLTIP_INV_CANCEL"},
    };
    video::ITexture* picture = s_pHost ? s_pHost->ButtonTexture() : nullptr;
    for (int k = 0; k < ButtonCount; ++k) {
        CGUIXButton* button =
            new CGUIXButton(env, this, -1, Box(buttons[k].x, 164, 20, 20), false, video::SColor(0xFFFF0000));
        if (picture)
            button->setImage(picture, Box(buttons[k].picX, 0, 18, 18));
        button->setUseAlphaChannel(true);
        *buttons[k].member = button;
        if (s_pHost)
            s_pHost->AddToolTip(Text(buttons[k].tip).c_str(), button, FirstToolTip + k);
    }
    // Comes last because Init writes to the help line, the buttons and both scroll bars, which
    // must exist by then.
    Init(mode);
}

CInv::~CInv()
{
    // Removal repeats the button and id pairs of the registration, while the button pointers are
    // still at hand.
    if (s_pHost)
        for (int k = 0; k < ButtonCount; ++k)
            s_pHost->RemoveToolTip(GetActionButton(k), FirstToolTip + k);
    if (CInvEntry::Inv == this)
        CInvEntry::Inv = nullptr;
}

CGUIXButton* CInv::GetActionButton(int k) const
{
    CGUIXButton* const buttons[ButtonCount] = {m_pReadButton, m_pEatButton, m_pDipButton, m_pUseButton,
                                               m_pCancelButton};
    return k >= 0 && k < ButtonCount ? buttons[k] : nullptr;
}

// Runs at construction, on the action buttons and after a click that asks for a new mode. It ends
// in UpdateScrollbars, which turns both panes back to page 0; a page that matters later, such as
// that of the item to dip, has to be saved before the call.
void CInv::Init(EInvMode mode)
{
    m_HoverTime = s_pHost ? s_pHost->RealTime() : 0;
    m_bStatusShown = false;
    m_HoverID = 0;
    m_DragSource = 0;
    // The item to dip survives just the step from choosing it to choosing the liquid; a change to
    // another mode forgets it.
    if (mode != INV_DIP_LIQUID)
        m_DipItemID = 0;
    // Empties the drag without putting the item back, so a drag has to be finished through EndDrag
    // before the mode changes.
    m_DragItem.m_Count = 0;
    m_Mode = mode;
    m_bDropMark = false;
    // A choice starts with nothing chosen, so closing without a click picks nothing.
    if (mode >= INV_CHOOSE)
        m_Sel.Clear();
    setText(Text(L"STR_DLG_TITLE_INV").c_str());

    // Indexed by the mode's number, so the entries must follow the order of EInvMode. A null
    // entry, like the choice modes, leaves the help line as it was.
    static const wchar_t* const HelpIds[] = {nullptr,
                                             L"STR_HELP_READ",
                                             L"STR_HELP_EATDRINK",
                                             L"STR_HELP_REPAIR",
                                             L"STR_HELP_IDENTIFY",
                                             nullptr,
                                             L"STR_HELP_DIP1",
                                             L"STR_HELP_DIP2"};
    if (mode == INV_BROWSE)
        m_pHelpLine->setText(L"");
    else if (mode > INV_BROWSE && mode < INV_CHOOSE && HelpIds[mode])
        m_pHelpLine->setText(Text(HelpIds[mode]).c_str());
    // Cursor 1 is the one EndDrag also restores; cursor 2 marks a mode that waits for a click on
    // an item. Uncursing and the modes beyond INV_CHOOSE leave the cursor alone.
    if (s_pHost && mode != INV_UNCURSE && mode <= INV_CHOOSE)
        s_pHost->ChangeCursor(mode == INV_BROWSE ? 1 : 2);
    // Reading, eating and dipping stay hidden while the game has no hero's item uses for them.
    const bool itemUse = s_pHost && s_pHost->ItemUse();
    // The action buttons vanish while the liquid is being chosen and in the repair, identify,
    // uncurse and choice modes. Cancel stays, and leads back to browsing.
    const bool actions = mode == INV_BROWSE || mode == INV_READ || mode == INV_EATDRINK || mode == INV_DIP_ITEM;
    m_pReadButton->setVisible(actions && itemUse);
    m_pEatButton->setVisible(actions && itemUse);
    m_pDipButton->setVisible(actions && itemUse);
    m_pUseButton->setVisible(actions);
    m_pCancelButton->setVisible(true);
    setVisible(true);
    UpdateScrollbars();
}

bool CInv::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_GUI_EVENT:
        return OnGUIEvent(event);
    case EK_MOUSE_INPUT:
        switch (event.Mouse.Event) {
        case MK_LEFT_DOWN:
            return OnMouseLButtonDown(event);
        case MK_LEFT_UP:
            return OnMouseLButtonUp(event);
        case MK_MOVED:
            return OnMouseMove(event);
        case MK_RIGHT_DOWN:
            return true;
        default:
            return false;
        }
    default:
        return CloseOrAbsorb(event, nullptr);
    }
}

bool CInv::OnGUIEvent(const SEvent& event)
{
    // Scrolling needs no work here: FloorPage and SackPage read the bars at each lookup, so the
    // next draw shows the new page.
    if (event.Gui.Code == EGET_SCROLL_BAR_CHANGED)
        return event.Gui.Caller == m_pFloorBar;
    if (event.Gui.Code != EGET_BUTTON_CLICKED)
        return false;
    IGUIElement* caller = event.Gui.Caller;
    if (caller == m_pCloseBtn) {
        Hide();
    } else if (caller == m_pReadButton) {
        Init(INV_READ);
    } else if (caller == m_pEatButton) {
        Init(INV_EATDRINK);
    } else if (caller == m_pDipButton) {
        Init(INV_DIP_ITEM);
    } else if (caller == m_pCancelButton) {
        Init(INV_BROWSE);
    } else if (caller == m_pUseButton) {
        // The system's own answer for the use button.
        if (IGUIWindow* box = getEnvironment()->addMessageBox(L"Kestrune", L"Sorry, not implemented yet.", true, 1,
                                                         nullptr, -1))
            box->drop();
    } else {
        return false;
    }
    return true;
}

bool CInv::OnKeyEvent(const SEvent&)
{
    return true;
}

// For a change under a pointer that stands still, such as an item just identified. OnMouseMove
// ignores a move within the same cell, so the remembered id is cleared first to make it build the
// text again.
void CInv::RefreshInfo(const qv::CPoint& screenPos)
{
    m_HoverID = 0;
    SEvent move;
    move.Kind = EK_MOUSE_INPUT;
    move.Mouse.X = screenPos.x;
    move.Mouse.Y = screenPos.y;
    move.Mouse.Wheel = 0;
    move.Mouse.Event = MK_MOVED;
    OnEvent(move);
}

bool CInv::OnMouseMove(const SEvent& event)
{
    const qv::CPoint pos(event.Mouse.X, event.Mouse.Y);
    const uint16_t id = DetectID(qv::CPoint(pos.x - GetWndX(), pos.y - GetWndY()));
    // Work is done only when the pointer enters another cell. m_MousePos and m_HoverTime therefore
    // hold the point and time of entry, not those of the latest move.
    if (id == m_HoverID)
        return false;
    m_HoverID = id;
    m_HoverTime = s_pHost ? s_pHost->RealTime() : 0;
    m_MousePos = pos;
    // The verdict is reached once on entering the cell and kept for RefreshItem, which runs at
    // each draw and would otherwise repeat the drop rules.
    if (m_DragItem.m_Count != 0 && id != 0) {
        m_bDropMark = true;
        m_bDropRefused = !CanBeDropped(id);
    }
    if (m_bStatusShown) {
        m_pStatusLine->setText(L"");
        m_bStatusShown = false;
    }
    if (id == 0) {
        m_bDropMark = false;
        return false;
    }
    // IDToRef answers an empty item rather than null, so the count can be read without a check.
    const CItem* item = IDToRef(id);
    if (item->m_Count != 0) {
        std::wstring text;
        item->GetStatDesc(text, true);
        // Shows what this hero would pay, not the full price. With a type of value 20 and
        // durability 10, a point costs 20 / 10 * 2 = 4; an item at durability 0 needs 40, but 30
        // gold buys 7 points, so the line says 28.
        if (m_Mode == INV_REPAIR && IsRepairable(*item)) {
            const CGameContext* game = GameContext();
            const uint32_t gold = game && game->m_pHero ? game->m_pHero->GetTotalGoldAmount() : 0;
            text += L" ";
            text += CheckedStrf(Text(L"STR_OTHER_REPAIR_COST"), L"(repair: %u gold)",
                                CalcRepairPayment(gold, *item));
        }
        m_pStatusLine->setOverrideColor(item->GetColor());
        m_pStatusLine->setText(text.c_str());
        // DetectID yields just the equipment ids in this range, so an empty slot on the figure
        // shows its name in grey. Empty cells of the other panes leave the line blank.
        m_bStatusShown = true;
    } else if (id <= 16) {
        const wchar_t* slotText = nullptr;
        switch (id) {
        case 1: slotText = L"STR_INV_HEAD"; break;
        case 2: slotText = L"STR_INV_NECK"; break;
        case 4: slotText = L"STR_INV_CHEST"; break;
        case 5:
        case 6: slotText = L"STR_INV_HAND"; break;
        case 7:
        case 12: slotText = L"STR_INV_RING"; break;
        default: break;
        }
        m_pStatusLine->setOverrideColor(video::SColor(0xFFC0C0C0));
        m_pStatusLine->setText(slotText ? Text(slotText).c_str() : L"");
        m_bStatusShown = true;
    }
    return true;
}

// Entry k of the table stands for id k + 1, so ids 3 and 8 to 11 are refused. The hero's m_Equip
// is indexed by the id itself, without that shift.
bool CInv::IsEquip(uint16_t id)
{
    static const bool Valid[12] = {true, true, false, true, true, true, true, false, false, false, false, true};
    return id >= 1 && id <= 12 && Valid[id - 1];
}

// The Inside test has to come before the division, which rounds toward zero and would put a point
// just left of a pane into column 0. Example: (170, 230) gives column 69 / 32 = 2 and row 40 / 32
// = 1, so id 17 + 2 + 10 = 29.
uint16_t CInv::DetectID(const qv::CPoint& p)
{
    if (InvMainRect.Inside(p))
        return static_cast<uint16_t>(17 + (p.x - 101) / 32 + 10 * ((p.y - 190) / 32));
    if (InvFloorRect.Inside(p))
        return static_cast<uint16_t>(55 + (p.x - 10) / 32 + 2 * ((p.y - 30) / 32));
    if (InvSackRect.Inside(p))
        return static_cast<uint16_t>(47 + (p.x - 340) / 32 + 2 * ((p.y - 30) / 32));
    const struct {
        const qv::CRect* rect;
        uint16_t id;
    } equip[] = {{&InvRHandRect, 5}, {&InvLHandRect, 6}, {&InvChestRect, 4}, {&InvHeadRect, 1},
                 {&InvNeckRect, 2},  {&InvRRingRect, 7}, {&InvLRingRect, 12}};
    for (const auto& e : equip)
        if (e.rect->Inside(p))
            return e.id;
    return 0;
}

qv::CPoint CInv::GetIDPos(uint16_t id)
{
    switch (id) {
    case 1: return qv::CPoint(InvHeadRect.x, InvHeadRect.y);
    case 2: return qv::CPoint(InvNeckRect.x, InvNeckRect.y);
    case 4: return qv::CPoint(InvChestRect.x, InvChestRect.y);
    case 5: return qv::CPoint(InvRHandRect.x, InvRHandRect.y);
    case 6: return qv::CPoint(InvLHandRect.x, InvLHandRect.y);
    case 7: return qv::CPoint(InvRRingRect.x, InvRRingRect.y);
    case 12: return qv::CPoint(InvLRingRect.x, InvLRingRect.y);
    default: break;
    }
    if (IsInv(id))
        return qv::CPoint(101 + 32 * ((id - 17) % 10), 190 + 32 * ((id - 17) / 10));
    // Sack and floor ids both start at an odd number, so odd ids are the left column. Id 50 is
    // even and lies in row (50 - 47) / 2 = 1, giving (372, 62).
    if (IsSack(id))
        return qv::CPoint(id % 2 ? 340 : 372, 30 + 32 * ((id - 47) / 2));
    if (IsFloor(id))
        return qv::CPoint(id % 2 ? 10 : 42, 30 + 32 * ((id - 55) / 2));
    return qv::CPoint(-1, -1);
}

uint16_t CInv::FloorPage() const
{
    return static_cast<uint16_t>(m_pFloorBar->getPos());
}

uint16_t CInv::SackPage() const
{
    return static_cast<uint16_t>(m_pSackBar->getPos());
}

// x and y may be used only after a true answer: they stay unset without a hero or location, and
// lie outside the map when the last test fails.
bool CInv::HeroCell(uint16_t& x, uint16_t& y)
{
    const CGameContext* game = GameContext();
    if (!game || !game->m_pHero || !game->m_pCurLoc)
        return false;
    x = game->m_pHero->m_PosX;
    y = game->m_pHero->m_PosY;
    return x < game->m_pCurLoc->m_Width && y < game->m_pCurLoc->m_Height;
}

// The pointer leads straight into the hero's or the location's list and holds only until that list
// changes. Cells past the end of a list get the shared empty item.
CItem* CInv::IDToRef(uint16_t id)
{
    CGameContext* game = GameContext();
    CHero* hero = game ? game->m_pHero : nullptr;
    if (!hero)
        return &EmptySlot();
    if (IsEquip(id))
        return &hero->m_Equip[id];
    if (IsInv(id))
        return &hero->m_Inv[id - 17];
    if (IsSack(id)) {
        const uint16_t n = static_cast<uint16_t>(id - 47 + 8 * SackPage());
        return n < hero->m_Sack.size() ? &hero->m_Sack[n] : &EmptySlot();
    }
    uint16_t x, y;
    if (IsFloor(id) && HeroCell(x, y)) {
        // The page shifts the index by 16: id 60 on page 2 is entry 60 - 55 + 32 = 37 of the
        // cell's list.
        const uint16_t n = static_cast<uint16_t>(id - 55 + 16 * FloorPage());
        if (n < game->m_pCurLoc->GetItemCount(x, y))
            if (CItem* item = game->m_pCurLoc->GetItem(x, y, n))
                return item;
    }
    return &EmptySlot();
}

// The index already includes the page, by the same sums as in IDToRef, so the selection does not
// depend on the scroll bars afterwards. An empty cell still records its place and index, with a
// null item.
void CInv::SetSel(uint16_t id)
{
    CItemRef::EItemRefPlace place = CItemRef::IRP_NONE;
    uint32_t index = CItemRef::NoIndex;
    if (IsFloor(id)) {
        place = CItemRef::IRP_FLOOR;
        index = static_cast<uint16_t>(id - 55 + 16 * FloorPage());
    } else if (IsInv(id)) {
        place = CItemRef::IRP_INVENTORY;
        index = id - 17u;
    } else if (IsEquip(id)) {
        place = CItemRef::IRP_EQUIPMENT;
        index = id;
    } else if (IsSack(id)) {
        place = CItemRef::IRP_SACK;
        index = static_cast<uint16_t>(id - 47 + 8 * SackPage());
    }
    uint16_t x = 0, y = 0;
    if (const CGameContext* game = GameContext(); game && game->m_pHero) {
        x = game->m_pHero->m_PosX;
        y = game->m_pHero->m_PosY;
    }
    CItem* item = IDToRef(id);
    m_Sel.Set(item->m_Count != 0 ? item : nullptr, place, index, x, y);
}

CItem* CInv::ResolveRef(const CItemRef& ref)
{
    CGameContext* game = GameContext();
    CHero* hero = game ? game->m_pHero : nullptr;
    return hero ? hero->ResolveRef(ref) : nullptr;
}

void CInv::SelDestroy()
{
    CGameContext* game = GameContext();
    if (!game || !game->m_pHero)
        return;
    CItem* item = ResolveRef(m_Sel);
    if (!item)
        return;
    if (m_Sel.m_Place == CItemRef::IRP_FLOOR) {
        // The cell the selection was made on, which need not be the hero's cell any more.
        game->m_pCurLoc->RemoveItem(m_Sel.m_X, m_Sel.m_Y, static_cast<uint16_t>(m_Sel.m_Index), 1);
    } else {
        // The stored pointer may be out of date, so a copy of the reference carries the one just
        // resolved. m_Sel itself stays unchanged and may name another item, or none, once the
        // piece is gone.
        CItemRef ref = m_Sel;
        ref.m_pItem = item;
        game->m_pHero->TakeItem_Partial(ref, 1);
    }
}

// The sack and floor panes call this through CountChange when their number of entries may have
// changed. Since it returns to page 0, an id taken on a later page names a different entry
// afterwards.
void CInv::UpdateScrollbars()
{
    uint32_t floor = 0;
    uint16_t x, y;
    if (HeroCell(x, y))
        floor = GameContext()->m_pCurLoc->GetItemCount(x, y);
    // The maximum is the last page's number: 16 stacks give 15 / 16 = 0, 17 give 1. Zero is
    // handled apart because the unsigned subtraction would wrap.
    m_pFloorBar->setMax(floor ? static_cast<s32>((floor - 1) / 16) : 0);
    m_pFloorBar->setPos(0);
    const CGameContext* game = GameContext();
    const size_t sack = game && game->m_pHero ? game->m_pHero->m_Sack.size() : 0;
    m_pSackBar->setMax(sack ? static_cast<s32>((sack - 1) / 8) : 0);
    m_pSackBar->setPos(0);
}

void CInv::Msg(const std::wstring& text)
{
    std::wstring all = m_pInfoBox->getText();
    all += L" ";
    all += text;
    m_pInfoBox->setText(all.c_str());
    m_pInfoBox->scrollToBottom();
}

void CInv::Hide()
{
    // During a drag the panes have already taken the item out, so m_DragItem holds the only copy.
    // Id 0 accepts no drop, which makes EndDrag return the item to its source.
    if (m_DragItem.m_Count != 0)
        EndDrag(0);
    CGUIKestruneWindow::Hide();
}

// Paints the cell, then the tint, then the item, so the tint stays behind the picture. The host is
// used unchecked here; draw returns early when there is none.
void CInv::RefreshItem(uint16_t id)
{
    const qv::CPoint at = GetIDPos(id);
    const int x = GetWndX() + at.x, y = GetWndY() + at.y;
    s_pHost->DrawPicture(INVPIC_CELL, x, y);
    if (id == m_HoverID && m_DragItem.m_Count != 0 && m_pDriver) {
        // Tested before the mark, because a refused cell is marked as well and would otherwise
        // turn blue instead of red.
        if (m_bDropRefused)
            m_pDriver->draw2DRectangle(video::SColor(0x64FF0000), Box(x, y, 32, 32));
        else if (m_bDropMark)
            m_pDriver->draw2DRectangle(video::SColor(0x644040FF), Box(x, y, 32, 32));
    }
    const CItem* item = IDToRef(id);
    s_pHost->DrawItem(*item, qv::CPoint(x, y), item->m_Count > 1);
}

void CInv::draw()
{
    if (!isVisible())
        return;
    CGUIKestruneWindow::draw();
    if (!s_pHost)
        return;
    const int X = GetWndX(), Y = GetWndY();
    s_pHost->DrawPicture(INVPIC_FIGURE, X + 150, Y + 20);
    s_pHost->DrawFrame(X + 99, Y + 289, 324, 24);
    s_pHost->DrawFrame(X + 429, Y + 188, 128, 100);
    s_pHost->DrawFrame(X + 8, Y + 314, 415, 24);
    s_pHost->DrawFrame(X + 99, Y + 188, 324, 100);
    for (uint16_t id = 17; id <= 46; ++id)
        RefreshItem(id);
    // Frames reach 2 pixels past their content and come before the cells inside them. Here 64
    // pixels of cells, a gap of 1 and the bar's 16 make 81, plus 4 gives the width of 85.
    s_pHost->DrawFrame(X + 8, Y + 28, 85, 260);
    s_pHost->DrawFrame(X + 8, Y + 289, 85, 24);
    for (uint16_t id = 55; id <= 70; ++id)
        RefreshItem(id);
    s_pHost->DrawFrame(X + 338, Y + 28, 85, 132);
    s_pHost->DrawFrame(X + 429, Y + 28, 128, 132);
    for (uint16_t id = 47; id <= 54; ++id)
        RefreshItem(id);
    for (uint16_t id : {1, 2, 4, 5, 6, 7, 12})
        RefreshItem(id);

    const CGameContext* game = GameContext();
    if (const CHero* hero = game ? game->m_pHero : nullptr) {
        uint16_t lo = 0, hi = 0, armour = 0, block = 0;
        hero->GetReport(lo, hi, armour, block);
        s_pHost->DrawValue(Text(L"STR_CHAR_WEIGHT_REPORT"), qv::strf(L"%lu/%lu", static_cast<unsigned long>(hero->CurLoad()),
                                                                      static_cast<unsigned long>(hero->MaxLoad())),
                           qv::CPoint(X + 431, Y + 30));
        s_pHost->DrawValue(Text(L"STR_CHAR_DMG_REPORT"), qv::strf(L"%hu-%hu", lo, hi), qv::CPoint(X + 431, Y + 45));
        s_pHost->DrawValue(Text(L"STR_CHAR_AC_REPORT"), qv::strf(L"%hu", armour), qv::CPoint(X + 431, Y + 60));
        s_pHost->DrawValue(Text(L"STR_CHAR_BLOCK_REPORT"), qv::strf(L"%hu%%", block), qv::CPoint(X + 431, Y + 75));
    }
    // The children follow the frames so that bars, buttons and texts are not painted over, and the
    // unique item's box comes last to lie on top.
    drawChildren();
    DrawUniqueItemDesc();
}

} // namespace gui
} // namespace eng
