#pragma once

// The trade window (window 1033): the hero trades with a merchant NPC of the current location. Five
// panes of 32 x 32 cells: the merchant's goods (pages of 30, by a scroll bar), a buy pane of the
// goods the hero wants, a sell pane of what he offers, his 30 inventory slots and his sack (pages
// of 10). A left press moves one piece of the stack under the pointer, a right press the whole
// stack, with Shift held the number prompt asks how many: goods to the buy pane and back, the
// hero's items to the sell pane and back (sack-type items to the sack). Exchange gives the sell
// pane to the merchant and the buy pane to the hero when the offer is worth at least the price;
// Sell makes the merchant pay the difference in gold first. Closing puts every item back where it
// came from.
//
// The window works on a copy of the NPC's stock (the merchant goods) and writes that copy back into
// the NPC's stock after each completed deal, so the stock and the merchant's gold are what the deal
// left. The window's own moves (closing, Exchange, Sell) never ask for a number and move whole
// stacks, except the merchant's payment, which moves exactly the pieces owed and takes the gold by
// its place in the goods list. Stacks never join past 0xFFFFFFFF pieces; prices and totals are
// worked out in 64 bits and saturate. What finds no place with the hero goes onto his cell: items
// never leave with the window, also when it is destroyed without closing.
//
// Modal, made by the game's window dispatcher for each opening; the hero and the location are the
// game context's. The NPC is kept by its creature id and found again at each use.

#include "QVLib/CPoint.h"
#include "QVLib/CRect.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "items/CItem.h"
#include "items/TTradeInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CLoc;
class CNpc;

namespace eng {
namespace gui {

class IConstructHost;
class IGUIScrollBar;
class IGUIStaticText;

class CTrade : public CGUIKestruneWindow {
public:
    static constexpr uint16_t MerchantPane = 100;
    static constexpr uint16_t BuyPane = 200;
    static constexpr uint16_t SellPane = 300;
    static constexpr uint16_t HeroPane = 400;
    static constexpr uint16_t SackPane = 500;
    static constexpr uint16_t NoPlace = 0xFFFF;
    static constexpr size_t NoEntry = static_cast<size_t>(-1);
    static constexpr int DealSlots = 14;
    static constexpr int MerchantCells = 30;
    static constexpr int SackCells = 10;
    static constexpr uint16_t GoldType = 9;

    // Relative to the window.
    static const qv::CRect MerchantRect;
    static const qv::CRect HeroRect;
    static const qv::CRect HeroSackRect;
    static const qv::CRect BuyRect;
    static const qv::CRect SellRect;

    // 512 x 485 at (165, 50) of parent. host draws the cells, pictures and frames and asks for
    // numbers; it is not owned and must outlive the window (null: nothing is drawn, nothing asked).
    CTrade(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id, IConstructHost* host);
    // Gives back what still lies in the buy and sell panes.
    ~CTrade() override;

    // Binds the window to creature number index (16 bits) of the current location. Throws
    // qv::CException for an index beyond the list, a creature that is not an NPC and an NPC that
    // does not trade.
    void Init(uint32_t index);

    // The item a cell shows; the empty item for a cell past the end of its list and for 430 to
    // 499. Throws qv::CException for an id that is no cell id.
    CItem& IDToRef(uint16_t id);
    // A cell's top-left corner relative to the window; (-1, -1) for other ids.
    qv::CPoint GetIDPos(uint16_t id) const;
    // The cell under a point relative to the window; 0 for none.
    uint16_t DetectID(const qv::CPoint& point) const;
    void RefreshItem(uint16_t id);
    // Where an item moved into a pane goes: for 200, 300 and 400 an equal stack that can take all
    // of it, else an empty slot; for 500 such a stack among the sack entries shown; for 100 the cell
    // of the goods entry FindGoodsPlace gives when that entry lies on the page shown. NoPlace for
    // none.
    uint16_t FindFreePlace(uint16_t pane, const CItem& item);
    // The goods entry an item given to the merchant joins: from the first entry of the page shown
    // on, an equal stack that can take all of it, else an empty entry; NoEntry for none.
    size_t FindGoodsPlace(const CItem& item) const;
    // Moves count pieces (0: the whole stack) from a cell into a pane; with Shift held the number
    // prompt asks how many. True when something moved.
    bool MoveItem(uint16_t from, uint16_t toPane, uint32_t count);
    void UpdateScrollbars();

    // The price of the whole stack for the hero's taking (mode 1) or giving (mode 2); 0 for an
    // empty stack and any other mode, otherwise at least 1.
    uint64_t CalcItemPrice(const CItem& item, uint8_t mode) const;
    // The four totals, then their texts.
    void BuySellInfo();
    void CalcPrices();
    void DoExchange();
    void DoSell();

    void Hide() override;
    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // The NPC the window trades with as it is now; null when it has gone.
    CNpc* GetMerchant() const;
    const std::vector<CItem>& GetGoods() const { return m_Goods; }
    const CItem& GetBuySlot(int k) const { return m_Buy[k]; }
    const CItem& GetSellSlot(int k) const { return m_Sell[k]; }
    bool IsRefused(int k) const { return m_Refused[k]; }
    uint64_t GetBuyPrice() const { return m_BuyPrice; }
    uint64_t GetSellPrice() const { return m_SellPrice; }
    uint64_t GetBuyWeight() const { return m_BuyWeight; }
    uint64_t GetSellWeight() const { return m_SellWeight; }
    IGUIButton* getExchangeButton() const { return m_pExchange; }
    IGUIButton* getSellButton() const { return m_pSell; }
    IGUIButton* getBodyCloseButton() const { return m_pClose; }
    IGUIStaticText* getPromptText() const { return m_pPrompt; }
    IGUIStaticText* getDescriptionText() const { return m_pDesc; }
    IGUIStaticText* getPriceText() const { return m_pPrice; }
    IGUIScrollBar* getMerchantScroll() const { return m_pMerchantScroll; }
    IGUIScrollBar* getSackScroll() const { return m_pSackScroll; }

private:
    // A move's source: a cell, or a goods entry by its place in the list.
    struct TSource {
        uint16_t id = 0;
        size_t entry = NoEntry;
    };
    CItem& SourceRef(const TSource& source);
    // The move itself; ask: whether Shift may bring up the number prompt.
    bool Move(const TSource& source, uint16_t toPane, uint32_t count, bool ask);
    // Marks the offered items the merchant does not buy; true when any was marked.
    bool MarkRefusals();
    // Copies the goods into the NPC's stock.
    void WriteBack();
    // Puts an item on the hero's cell; true when the location took it.
    bool DropAtHero(const CItem& item);
    // Both deal panes back to their owners; what finds no place goes onto the hero's cell.
    void ReturnPanes();
    void SetPrompt(const wchar_t* stringId);

    std::vector<CItem> m_Goods;
    CItem m_EmptyItem;
    CLoc* m_pMerchantLoc = nullptr; // null: not bound
    uint32_t m_MerchantId = 0;
    bool m_InfoShown = false;
    uint16_t m_LastID = 0;
    uint64_t m_BuyWeight = 0;
    uint64_t m_SellWeight = 0;
    uint64_t m_BuyPrice = 0;
    uint64_t m_SellPrice = 0;
    std::wstring m_MerchantName;
    TTradeInfo m_Terms; // the NPC's, copied by Init
    CItem m_Buy[DealSlots];
    CItem m_Sell[DealSlots];
    bool m_Refused[DealSlots] = {};

    IGUIScrollBar* m_pMerchantScroll = nullptr;
    IGUIScrollBar* m_pSackScroll = nullptr;
    IGUIButton* m_pExchange = nullptr;
    IGUIButton* m_pSell = nullptr;
    IGUIButton* m_pClose = nullptr;
    IGUIStaticText* m_pName = nullptr;
    IGUIStaticText* m_pBuyWeightText = nullptr;
    IGUIStaticText* m_pSellWeightText = nullptr;
    IGUIStaticText* m_pBuyPriceText = nullptr;
    IGUIStaticText* m_pSellPriceText = nullptr;
    IGUIStaticText* m_pPrompt = nullptr;
    IGUIStaticText* m_pDesc = nullptr;
    IGUIStaticText* m_pPrice = nullptr;
    IConstructHost* m_pHost = nullptr;
};

} // namespace gui
} // namespace eng
