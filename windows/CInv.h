#pragma once

// The inventory window (window 1025): the hero's 30 inventory slots, his equipment slots on a
// figure, his sack and the items on his map cell, in four panes. One window serves every item
// operation that needs the player to point at an item; the mode (EInvMode) says what a left click
// does: drag and drop, reading, eating, repairing, identifying, uncursing, dipping or choosing.
// Made modal by the game's window dispatcher on a modal screen, which owns it; it hides itself
// when the click of its mode is done, by its close button or by Escape. CInv::m_Sel outlives the
// window: callers read the chosen item after it closed.
//
// Cell ids: equipment 1, 2, 4, 5, 6, 7, 12 (the hero's slot numbers), inventory 17..46, sack
// 47..54 (a page of 8), floor 55..70 (a page of 16); 0 is no cell. The shell's services come
// through the host (IInvHost), installed with SetHost before a window is made.

#include "QVLib/CPoint.h"
#include "QVLib/CRect.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "items/CItem.h"
#include "items/CItemRef.h"
#include "items/TInvActionFlags.h"

#include <cstdint>
#include <string>

namespace eng {
namespace gui {

class IGUIScrollBar;
class IGUIStaticText;
class IInvHost;
class CGUITextBox;
class CGUIXButton;

class CInv : public CGUIKestruneWindow {
public:
    // A pane: takes items out of and puts them into one kind of place. Panes have no data of their
    // own; they work for the window in Inv and on the hero of the game context.
    class CInvEntry {
    public:
        virtual ~CInvEntry() = default;
        // Puts the item in; item.m_Count drops by what was placed when not all of it was.
        virtual bool Receive(CItem& item, uint16_t id) = 0;
        // Takes count pieces (0xFFFFFFFF the whole stack) out of cell id; answers a copy.
        virtual CItem Remove(uint16_t id, uint32_t count) = 0;
        virtual void CountChange() {}
        static CInv* Inv;
    };
    class CMain : public CInvEntry {
    public:
        bool Receive(CItem& item, uint16_t id) override;
        CItem Remove(uint16_t id, uint32_t count) override;
    };
    class CEquip : public CInvEntry {
    public:
        bool Receive(CItem& item, uint16_t id) override;
        CItem Remove(uint16_t id, uint32_t count) override;
    };
    class CSack : public CInvEntry {
    public:
        bool Receive(CItem& item, uint16_t id) override;
        CItem Remove(uint16_t id, uint32_t count) override;
        void CountChange() override;
    };
    class CFloor : public CInvEntry {
    public:
        bool Receive(CItem& item, uint16_t id) override;
        CItem Remove(uint16_t id, uint32_t count) override;
        void CountChange() override;
    };

    static const qv::CRect InvMainRect;
    static const qv::CRect InvSackRect;
    static const qv::CRect InvFloorRect;
    static const qv::CRect InvHeadRect;
    static const qv::CRect InvNeckRect;
    static const qv::CRect InvChestRect;
    static const qv::CRect InvRHandRect;
    static const qv::CRect InvLHandRect;
    static const qv::CRect InvRRingRect;
    static const qv::CRect InvLRingRect;
    static const CItem EMPTY_ITEM;
    // The item last clicked in a window; empty at program start and whenever a window opens in
    // choice mode.
    static CItemRef m_Sel;

    // The window at (30, 100), 565 x 350, modal, started in mode. Needs an installed host.
    CInv(EInvMode mode, IGUIEnvironment* env, IGUIElement* parent, const wchar_t* caption, int id);
    ~CInv() override;

    // The shell's services for every window made afterwards; not owned.
    static void SetHost(IInvHost* host);
    static IInvHost* Host();

    void Init(EInvMode mode);
    bool OnEvent(const SEvent& event) override;
    bool OnGUIEvent(const SEvent& event);
    bool OnMouseMove(const SEvent& event);
    bool OnKeyEvent(const SEvent& event);
    bool OnMouseLButtonDown(const SEvent& event);
    bool OnMouseLButtonUp(const SEvent& event);
    // Works out the hover information again for the pointer at screenPos.
    void RefreshInfo(const qv::CPoint& screenPos);
    void draw() override;
    void RefreshItem(uint16_t id);
    // Puts a dragged item back first.
    void Hide() override;

    // Slot geometry, in window coordinates.
    static qv::CPoint GetIDPos(uint16_t id);
    static uint16_t DetectID(const qv::CPoint& windowPos);
    // The item a cell shows; EMPTY_ITEM (never to be written) for cells without one.
    CItem* IDToRef(uint16_t id);
    static bool IsInv(uint16_t id) { return id >= 17 && id <= 46; }
    static bool IsEquip(uint16_t id);
    static bool IsSack(uint16_t id) { return id >= 47 && id <= 54; }
    static bool IsFloor(uint16_t id) { return id >= 55 && id <= 70; }
    void SetSel(uint16_t id);
    // Removes one piece of the item m_Sel names, at the place and cell the selection was made.
    static void SelDestroy();
    // The item a reference names, found again by its place, index and cell; null when the place
    // holds nothing there now.
    static CItem* ResolveRef(const CItemRef& ref);
    void UpdateScrollbars();
    // Appends a message to the information box.
    void Msg(const std::wstring& text);
    void DrawUniqueItemDesc();

    // The rules of the panes.
    bool CanBeDropped(uint16_t id);
    void BeginDrag(uint16_t id);
    void EndDrag(uint16_t id);
    // Price of one durability point; 0xFFFFFFFF when the item cannot be repaired.
    static uint32_t GetRepairCost(const CItem& item);
    // What a repair costs with that much money.
    static uint32_t CalcRepairPayment(uint32_t money, const CItem& item);
    static bool IsRepairable(const CItem& item);

    EInvMode GetMode() const { return m_Mode; }
    const CItem& GetDragItem() const { return m_DragItem; }
    uint16_t GetHoverID() const { return m_HoverID; }
    uint16_t GetDipItemID() const { return m_DipItemID; }
    bool IsDropRefused() const { return m_bDropRefused; }
    bool IsDropMarked() const { return m_bDropMark; }
    IGUIStaticText* GetStatusLine() const { return m_pStatusLine; }
    IGUIStaticText* GetHelpLine() const { return m_pHelpLine; }
    CGUITextBox* GetInfoBox() const { return m_pInfoBox; }
    IGUIScrollBar* GetFloorBar() const { return m_pFloorBar; }
    IGUIScrollBar* GetSackBar() const { return m_pSackBar; }
    CGUIXButton* GetActionButton(int k) const;
    // The page the floor and sack panes show.
    uint16_t FloorPage() const;
    uint16_t SackPage() const;

private:
    // The pane of a cell id; null for ids without a pane.
    CInvEntry* PaneOf(uint16_t id);
    // Puts the dragged item back into the slot it came from, or onto the hero's cell when that
    // slot holds another kind now.
    void ReturnDragItem();
    // The hero's map cell in the current location; false when there is no hero or location.
    static bool HeroCell(uint16_t& x, uint16_t& y);
    void DoRepair(CItem& item, const SEvent& event);
    void DoDip(CItem& liquid, TInvActionFlags& flags);

    IGUIScrollBar* m_pFloorBar = nullptr;
    IGUIScrollBar* m_pSackBar = nullptr;
    IGUIElement* m_pCloseBtn = nullptr; // the close button below the information box
    IGUIStaticText* m_pStatusLine = nullptr;
    IGUIStaticText* m_pHelpLine = nullptr;
    CGUITextBox* m_pInfoBox = nullptr;
    CGUIXButton* m_pReadButton = nullptr;
    CGUIXButton* m_pEatButton = nullptr;
    CGUIXButton* m_pDipButton = nullptr;
    CGUIXButton* m_pUseButton = nullptr;
    CGUIXButton* m_pCancelButton = nullptr;
    uint32_t m_HoverTime = 0;
    qv::CPoint m_MousePos;
    EInvMode m_Mode = INV_BROWSE;
    bool m_bDropMark = false;
    bool m_bDropRefused = false;
    bool m_bStatusShown = false;
    uint16_t m_DragSource = 0;
    uint16_t m_HoverID = 0;
    CItem m_DragItem;
    uint16_t m_DipItemID = 0;
    // The page of the dip item's pane when it was chosen.
    uint16_t m_DipItemPage = 0;
    CFloor m_FloorPane;
    CMain m_MainPane;
    CEquip m_EquipPane;
    CSack m_SackPane;

    static IInvHost* s_pHost;
};

} // namespace gui
} // namespace eng
