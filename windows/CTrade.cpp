/*
 * Runs a barter between the hero and an NPC, in which stacks pass through a buy pane and a sell
 * pane until a deal moves them on. Init copies the NPC's stock and terms, the window then works on
 * m_Goods, and WriteBack returns that list to the NPC after a deal. DetectID turns a point into a
 * cell id, IDToRef turns the id into an item, and Move shifts pieces for clicks, deals and
 * returns. DoSell can add merchant gold to the buy pane before it settles through DoExchange. Hide
 * and the destructor clear the panes through ReturnPanes.
 */
#include "windows/CTrade.h"

#include "QVLib/CException.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "creatures/CNpc.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/IGUIWindow.h"
#include "game/base/CheckedFormat.h"
#include "windows/IConstructHost.h"
#include "windows/WindowHelpers.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <algorithm>
#include <limits>

namespace eng {
namespace gui {

using namespace windowhelpers;

namespace {

constexpr uint64_t MaxPrice = std::numeric_limits<uint64_t>::max();
constexpr int ArrowCursor = 1;

// Tests against the limit before adding, because a + b itself could wrap: with b = 10, an a above
// MaxPrice - 10 gives MaxPrice.
uint64_t AddSaturated(uint64_t a, uint64_t b)
{
    return a > MaxPrice - b ? MaxPrice : a + b;
}

// A total as the texts show it: the "%u" of the string files, at most 0xFFFFFFFF.
unsigned Shown(uint64_t value)
{
    return static_cast<unsigned>(std::min<uint64_t>(value, MaxCount));
}

bool IsGold(const CItem& item)
{
    return item.m_Type == CTrade::GoldType;
}

} // namespace

// Pane areas as x, y, width and height from the window's corner. The constructor's scroll bars
// stand flush against two of them: 20 + 96 = 116 and 440 + 32 = 472.
const qv::CRect CTrade::MerchantRect(20, 40, 96, 320);
const qv::CRect CTrade::HeroRect(334, 40, 96, 320);
const qv::CRect CTrade::HeroSackRect(440, 40, 32, 320);
const qv::CRect CTrade::BuyRect(146, 40, 64, 224);
const qv::CRect CTrade::SellRect(240, 40, 64, 224);

CTrade::CTrade(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id,
               IConstructHost* host)
    : CGUIKestruneWindow(environment, parent, caption, Box(165, 50, 512, 485), id, true),
      m_EmptyItem(0, 0, 0, 0, 0, 0, 0, 0, 0), m_pHost(host)
{
    m_pMerchantScroll = environment->addScrollBar(false, Box(116, 40, 15, 320), this, -1);
    m_pSackScroll = environment->addScrollBar(false, Box(472, 40, 15, 320), this, -1);
    m_pExchange = environment->addButton(Box(146, 340, 78, 20), this, -1, Text(L"STR_DLG_BTN_EXCHANGE").c_str());
    m_pSell = environment->addButton(Box(240, 340, 78, 20), this, -1, Text(L"STR_DLG_BTN_SELL").c_str());
    m_pClose = environment->addButton(Box(407, 460, 78, 20), this, -1, Text(L"STR_DLG_BTN_CLOSE").c_str());
    auto text = [&](const std::wstring& content, s32 x, s32 y, s32 width, s32 height, bool wrap) {
        return environment->addStaticText(content.c_str(), Box(x, y, width, height), false, wrap, this, -1, false);
    };
    m_pName = text(L"", 20, 22, 96, 15, false);
    text(Text(L"STR_OTHER_YOU"), 334, 22, 96, 15, false);
    text(Text(L"STR_OTHER_BUY"), 146, 22, 64, 15, false);
    text(Text(L"STR_OTHER_SELL"), 240, 22, 64, 15, false);
    m_pBuyWeightText = text(L"", 146, 269, 64, 18, false);
    m_pSellWeightText = text(L"", 240, 269, 64, 18, false);
    m_pBuyPriceText = text(L"", 146, 283, 64, 18, false);
    m_pBuyPriceText->setOverrideColor(video::SColor(0xFF00FFFFu));
    m_pSellPriceText = text(L"", 240, 283, 64, 18, false);
    m_pSellPriceText->setOverrideColor(video::SColor(0xFF00FFFFu));
    m_pPrompt = text(L"", 148, 309, 166, 20, false);
    m_pPrompt->setOverrideColor(video::SColor(0xFFFFFFFFu));
    m_pDesc = text(L"", 21, 375, 472, 80, true);
    m_pDesc->setOverrideColor(video::SColor(0xFFFFFFFFu));
    m_pPrice = text(L"", 21, 427, 472, 32, false);
    m_pPrice->setOverrideColor(video::SColor(0xFF00FFFFu));
    UpdateScrollbars();
}

CTrade::~CTrade()
{
    ReturnPanes();
}

// Binds the window to one NPC of the current location. The low 16 bits of index select the
// creature, so 0x00020005 means entry 5. A missing location, an index past the end, a creature of
// another class and an NPC that does not trade each end in a qv::CException, before the goods are
// replaced.
void CTrade::Init(uint32_t index)
{
    const uint16_t local = static_cast<uint16_t>(index & 0xFFFFu);
    CGameContext* context = GameContext();
    CLoc* loc = context ? context->m_pCurLoc : nullptr;
    if (!loc || local >= loc->m_Monsters.size())
        throw qv::CException(qv::strf(L"Bad NPC index (%hu)", static_cast<unsigned>(local)), __LINE__, L"Trade",
                             L"Init", true);
    CMonster* creature = loc->m_Monsters[local];
    if (!creature || creature->Class() != CLASS_NPC)
        throw qv::CException(qv::strf(L"Bad class (not NPC), monster index = %hu", static_cast<unsigned>(local)),
                             __LINE__, L"Trade", L"Init", true);
    CNpc* npc = static_cast<CNpc*>(creature);
    m_MerchantName = npc->GetStatName(CASE_NA, false);
    m_Terms = npc->m_TradeInfo;
    if (m_Terms.m_CanTrade == 0)
        throw qv::CException(L"Character cannot trade: " + m_MerchantName, __LINE__, L"Trade", L"Init", true);

    // Location and ID are kept rather than the NPC's pointer, so that GetMerchant can look the
    // creature up afresh.
    m_pMerchantLoc = loc;
    m_MerchantId = npc->m_ID;
    m_pName->setText(m_MerchantName.c_str());
    m_Goods = npc->m_Stock;
    std::fill(std::begin(m_Refused), std::end(m_Refused), false);
    m_InfoShown = false;
    m_LastID = 0;
    BuySellInfo();
    UpdateScrollbars();
    SetPrompt(L"STR_TRADE_PROMPT");
    context->SetCursorState(ArrowCursor);
}

// Null once the hero has left the location, or when the NPC is gone or has 0 HP. The stored
// location is compared with the current one first, so that it is not followed after a change of
// location.
CNpc* CTrade::GetMerchant() const
{
    CGameContext* context = GameContext();
    if (!m_pMerchantLoc || !context || context->m_pCurLoc != m_pMerchantLoc)
        return nullptr;
    CMonster* creature = CMonster::CreatureOf(m_pMerchantLoc, m_MerchantId);
    return creature && creature->Class() == CLASS_NPC && creature->m_HP != 0 ? static_cast<CNpc*>(creature)
                                                                              : nullptr;
}

// Merchant and sack ids name visible cells, so the scroll position is added: at position 2, cell 5
// is entry 2 * MerchantCells + 5. Such a reference points into a vector and can become invalid
// when that vector grows. A cell without an entry gives m_EmptyItem, an id outside the panes
// throws.
CItem& CTrade::IDToRef(uint16_t id)
{
    CHero* hero = Hero();
    if (id >= MerchantPane && id < MerchantPane + MerchantCells) {
        const size_t entry = static_cast<size_t>(id - MerchantPane) +
                             MerchantCells * static_cast<size_t>(std::max(m_pMerchantScroll->getPos(), 0));
        return entry < m_Goods.size() ? m_Goods[entry] : m_EmptyItem;
    }
    if (id >= BuyPane && id < BuyPane + DealSlots)
        return m_Buy[id - BuyPane];
    if (id >= SellPane && id < SellPane + DealSlots)
        return m_Sell[id - SellPane];
    if (id >= HeroPane && id < SackPane)
        return hero && id < HeroPane + CHero::InvSlots ? hero->m_Inv[id - HeroPane] : m_EmptyItem;
    if (id >= SackPane && id < SackPane + SackCells) {
        const size_t entry = static_cast<size_t>(id - SackPane) +
                             SackCells * static_cast<size_t>(std::max(m_pSackScroll->getPos(), 0));
        return hero && entry < hero->m_Sack.size() ? hero->m_Sack[entry] : m_EmptyItem;
    }
    throw qv::CException(L"Unknown ID in inventory - " +
                             qv::strf(L"CTrade::IDToRef (ID=%lu)", static_cast<unsigned long>(id)),
                         __LINE__, L"Trade", L"IDToRef", true);
}

qv::CPoint CTrade::GetIDPos(uint16_t id) const
{
    if (id >= MerchantPane && id < MerchantPane + MerchantCells)
        return CellPos(MerchantRect, id - MerchantPane);
    if (id >= BuyPane && id < BuyPane + DealSlots)
        return CellPos(BuyRect, id - BuyPane);
    if (id >= SellPane && id < SellPane + DealSlots)
        return CellPos(SellRect, id - SellPane);
    if (id >= HeroPane && id < HeroPane + static_cast<int>(CHero::InvSlots))
        return CellPos(HeroRect, id - HeroPane);
    if (id >= SackPane && id < SackPane + SackCells)
        return CellPos(HeroSackRect, id - SackPane);
    return qv::CPoint(-1, -1);
}

uint16_t CTrade::DetectID(const qv::CPoint& p) const
{
    if (MerchantRect.Inside(p))
        return static_cast<uint16_t>(MerchantPane + CellAt(MerchantRect, p));
    if (HeroRect.Inside(p))
        return static_cast<uint16_t>(HeroPane + CellAt(HeroRect, p));
    if (HeroSackRect.Inside(p))
        return static_cast<uint16_t>(SackPane + CellAt(HeroSackRect, p));
    if (BuyRect.Inside(p))
        return static_cast<uint16_t>(BuyPane + CellAt(BuyRect, p));
    if (SellRect.Inside(p))
        return static_cast<uint16_t>(SellPane + CellAt(SellRect, p));
    return 0;
}

void CTrade::RefreshItem(uint16_t id)
{
    if (!m_pHost)
        return;
    const qv::CPoint at = Corner(*this) + GetIDPos(id);
    m_pHost->DrawCell(at);
    const CItem& item = IDToRef(id);
    if (item.m_Count == 0)
        return;
    if (id >= SellPane && id < SellPane + DealSlots && m_Refused[id - SellPane] && m_pDriver)
        m_pDriver->draw2DRectangle(video::SColor(0x64FF0000u), Box(at.x, at.y, Cell, Cell));
    m_pHost->DrawItem(item, at, item.m_Count > 1);
}

void CTrade::draw()
{
    if (!isVisible())
        return;
    CGUIKestruneWindow::draw();
    if (m_pHost) {
        const int x0 = Corner(*this).x, y0 = Corner(*this).y;
        m_pHost->DrawFrame(x0 + 144, y0 + 305, 170, 24);
        m_pHost->DrawFrame(x0 + 18, y0 + 373, 476, 84);
        for (uint16_t k = 0; k < MerchantCells; ++k)
            RefreshItem(MerchantPane + k);
        for (uint16_t k = 0; k < CHero::InvSlots; ++k)
            RefreshItem(HeroPane + k);
        for (uint16_t k = 0; k < DealSlots; ++k) {
            RefreshItem(BuyPane + k);
            RefreshItem(SellPane + k);
        }
        for (uint16_t k = 0; k < SackCells; ++k)
            RefreshItem(SackPane + k);
    }
    BuySellInfo();
    drawChildren();
}

// Looks for a stack that item can join and only then for an empty entry, so that goods do not
// scatter. The search starts at the first visible entry, and the result is an index into m_Goods,
// not a cell id. On NoEntry, Move appends a new entry.
size_t CTrade::FindGoodsPlace(const CItem& item) const
{
    const size_t first = MerchantCells * static_cast<size_t>(std::max(m_pMerchantScroll->getPos(), 0));
    for (size_t entry = first; entry < m_Goods.size(); ++entry)
        if (JoinsOnto(m_Goods[entry], item))
            return entry;
    for (size_t entry = first; entry < m_Goods.size(); ++entry)
        if (m_Goods[entry].m_Count == 0)
            return entry;
    return NoEntry;
}

uint16_t CTrade::FindFreePlace(uint16_t pane, const CItem& item)
{
    switch (pane) {
    case BuyPane:
    case SellPane:
    case HeroPane: {
        if (pane == HeroPane && !Hero())
            return NoPlace;
        const uint16_t slots = pane == HeroPane ? static_cast<uint16_t>(CHero::InvSlots) : DealSlots;
        for (uint16_t id = pane; id < pane + slots; ++id)
            if (JoinsOnto(IDToRef(id), item))
                return id;
        for (uint16_t id = pane; id < pane + slots; ++id)
            if (IDToRef(id).m_Count == 0)
                return id;
        return NoPlace;
    }
    case MerchantPane: {
        const size_t entry = FindGoodsPlace(item);
        const size_t first = MerchantCells * static_cast<size_t>(std::max(m_pMerchantScroll->getPos(), 0));
        return entry != NoEntry && entry < first + MerchantCells ? static_cast<uint16_t>(MerchantPane + entry - first)
                                                                 : NoPlace;
    }
    case SackPane:
        // No second pass for empty cells: NoPlace makes Move append to the sack, which has no
        // fixed size.
        for (uint16_t id = SackPane; id < SackPane + SackCells; ++id)
            if (JoinsOnto(IDToRef(id), item))
                return id;
        return NoPlace;
    default:
        return NoPlace;
    }
}

void CTrade::UpdateScrollbars()
{
    const CHero* hero = Hero();
    const size_t sack = hero ? hero->m_Sack.size() : 0;
    // Up to MerchantCells entries fit on page 0, one more makes the maximum 1. The empty case is
    // split off because size() - 1 would wrap.
    m_pMerchantScroll->setMax(m_Goods.empty() ? 0 : static_cast<s32>((m_Goods.size() - 1) / MerchantCells));
    // A Move that succeeds ends with this reset, so afterwards the same cell id can name another
    // entry.
    m_pMerchantScroll->setPos(0);
    m_pSackScroll->setMax(sack == 0 ? 0 : static_cast<s32>((sack - 1) / SackCells));
    m_pSackScroll->setPos(0);
}

// An entry index takes precedence over the id and reaches goods off the visible page; DoSell needs
// this for its payment.
CItem& CTrade::SourceRef(const TSource& source)
{
    if (source.entry != NoEntry)
        return source.entry < m_Goods.size() ? m_Goods[source.entry] : m_EmptyItem;
    return IDToRef(source.id);
}

bool CTrade::MoveItem(uint16_t from, uint16_t toPane, uint32_t count)
{
    TSource source;
    source.id = from;
    return Move(source, toPane, count, true);
}

// Returns false for an empty source or when toPane has no place. Goods bound for the hero go to
// the sack when IsSackType says so. The merchant's list and the sack grow when nothing fits; the
// other panes cannot. True does not mean that the source is now empty, so DoExchange looks at the
// count again.
bool CTrade::Move(const TSource& source, uint16_t toPane, uint32_t count, bool ask)
{
    CItem* src = &SourceRef(source);
    if (src->m_Count == 0)
        return false;
    if (toPane == HeroPane && IsSackType(*src))
        toPane = SackPane;
    CItem* dst = nullptr;
    if (toPane == MerchantPane) {
        size_t entry = FindGoodsPlace(*src);
        if (entry == NoEntry) {
            m_Goods.emplace_back(m_EmptyItem);
            entry = m_Goods.size() - 1;
            // emplace_back may have moved the contents of m_Goods, so a source that lies in it has
            // to be looked up anew. The scroll position has not changed yet, so the same id still
            // finds it.
            src = &SourceRef(source);
        }
        dst = &m_Goods[entry];
    } else {
        const uint16_t place = FindFreePlace(toPane, *src);
        if (place != NoPlace) {
            dst = &IDToRef(place);
        } else if (toPane == SackPane && Hero()) {
            std::vector<CItem>& sack = Hero()->m_Sack;
            sack.emplace_back(m_EmptyItem);
            src = &SourceRef(source);
            dst = &sack.back();
        } else {
            return false;
        }
    }
    TakeKind(*dst, *src);
    const uint32_t amount = MoveAmount(m_pHost, *src, count, ask);
    dst->m_Count += amount;
    src->m_Count -= amount;
    // The mark belongs to the stack that was refused and goes when its slot is moved from.
    if (source.entry == NoEntry && source.id >= SellPane && source.id < SellPane + DealSlots)
        m_Refused[source.id - SellPane] = false;
    BuySellInfo();
    UpdateScrollbars();
    return true;
}

// Price of a whole stack: count times unit value times the merchant's factor, cut down to a whole
// number but at least 1. Three pieces of value 30 at factor 1.25 make 112.5 and cost 112; one of
// value 1 at 0.5 costs 1. Gold counts at face value whatever the mode, and a corpse is valued by
// its weight. Mode 1 is the buy side, 2 the sell side, and another mode gives 0 for goods.
uint64_t CTrade::CalcItemPrice(const CItem& item, uint8_t mode) const
{
    if (item.m_Count == 0)
        return 0;
    if (IsGold(item))
        return item.m_Count;
    uint64_t unit = 0;
    if (item.IsCorpse()) {
        unit = item.m_Weight;
    } else {
        const CGameContext* context = GameContext();
        if (context && item.m_Type < context->m_Info.items.size())
            unit = context->m_Info.items[item.m_Type].value;
    }
    double factor = 0.0;
    if (mode == 1)
        factor = m_Terms.m_BuyFactor;
    else if (mode == 2)
        factor = m_Terms.m_SellFactor;
    else
        return 0;
    // count x unit is exact in 64 bits; the product with the factor saturates.
    const double price = static_cast<double>(uint64_t(item.m_Count) * unit) * factor;
    uint64_t whole = 0;
    // The bound is 2^64 - 2048, the largest double below 2^64. Converting a double of 2^64 or more
    // to uint64_t is undefined, so such prices are caught here. A negative price or a NaN fails
    // both tests and stays 0.
    if (price >= 18446744073709549568.0)
        whole = MaxPrice;
    else if (price > 0.0)
        whole = static_cast<uint64_t>(price);
    return whole == 0 ? 1 : whole;
}

void CTrade::CalcPrices()
{
    m_BuyWeight = m_SellWeight = m_BuyPrice = m_SellPrice = 0;
    for (int k = 0; k < DealSlots; ++k) {
        m_BuyWeight = AddSaturated(m_BuyWeight, uint64_t(m_Buy[k].m_Weight) * m_Buy[k].m_Count);
        m_BuyPrice = AddSaturated(m_BuyPrice, CalcItemPrice(m_Buy[k], 1));
        m_SellWeight = AddSaturated(m_SellWeight, uint64_t(m_Sell[k].m_Weight) * m_Sell[k].m_Count);
        m_SellPrice = AddSaturated(m_SellPrice, CalcItemPrice(m_Sell[k], 2));
    }
}

void CTrade::BuySellInfo()
{
    CalcPrices();
    const std::wstring weight = Text(L"STR_OTHER_ITEM_WEIGHT");
    const std::wstring currency = Text(L"STR_OTHER_CURRENCY_SHORT");
    m_pBuyWeightText->setText(CheckedStrf(weight, L"Weight: %u", Shown(m_BuyWeight)).c_str());
    m_pSellWeightText->setText(CheckedStrf(weight, L"Weight: %u", Shown(m_SellWeight)).c_str());
    m_pBuyPriceText->setText(CheckedStrf(currency, L"%u gp", Shown(m_BuyPrice)).c_str());
    m_pSellPriceText->setText(CheckedStrf(currency, L"%u gp", Shown(m_SellPrice)).c_str());
}

void CTrade::SetPrompt(const wchar_t* stringId)
{
    m_pPrompt->setText(Text(stringId).c_str());
}

// Goes through all slots instead of stopping at the first hit, so that RefreshItem can tint the
// refused stacks together. Gold is exempt from the category check. Marks are set here but not
// cleared; Move and Init do that.
bool CTrade::MarkRefusals()
{
    bool any = false;
    for (int k = 0; k < DealSlots; ++k) {
        const CItem& item = m_Sell[k];
        if (item.m_Count == 0 || IsGold(item))
            continue;
        const uint16_t category = item.GetCateg();
        if (std::find(m_Terms.m_Categories.begin(), m_Terms.m_Categories.end(), category) ==
            m_Terms.m_Categories.end()) {
            m_Refused[k] = true;
            any = true;
        }
    }
    return any;
}

// False when there is no hero or location or the cell does not accept the item. Callers clear
// their slot on true alone, or the stack would be lost.
bool CTrade::DropAtHero(const CItem& item)
{
    CGameContext* context = GameContext();
    CHero* hero = Hero();
    return context && hero && context->m_pCurLoc && context->m_pCurLoc->AddItem(hero->m_PosX, hero->m_PosY, item);
}

void CTrade::WriteBack()
{
    if (CNpc* npc = GetMerchant())
        npc->m_Stock = m_Goods;
}

// Up to the thanks prompt nothing is moved, so a refusal leaves the stacks in place. From there on
// the goods change hands, and the NPC's stock is written once at the end.
void CTrade::DoExchange()
{
    CalcPrices();
    if (m_BuyPrice == 0) {
        if (m_SellPrice != 0) {
            const std::wstring title = Text(L"STR_DLG_TITLE_TRADE");
            const std::wstring warning = Text(L"STR_TRADE_WARNING");
            if (IGUIWindow* box = getEnvironment()->addMessageBox(title.c_str(), warning.c_str(), true, 1, nullptr, -1))
                box->drop();
        }
        return;
    }
    if (MarkRefusals()) {
        SetPrompt(L"STR_TRADE_CATEG");
        return;
    }
    // Equal prices pass. This test also guards the subtraction below, which would wrap for a
    // smaller offer. At a buy price of 100, an offer of 99 is denied, 199 earns THANX1 and 200
    // THANX2.
    if (m_BuyPrice > m_SellPrice) {
        SetPrompt(L"STR_TRADE_DENY");
        return;
    }
    // sell < 2 x buy, without the doubling's overflow.
    SetPrompt(m_SellPrice - m_BuyPrice < m_BuyPrice ? L"STR_TRADE_THANX1" : L"STR_TRADE_THANX2");

    for (uint16_t k = 0; k < DealSlots; ++k) {
        TSource sold;
        sold.id = SellPane + k;
        Move(sold, MerchantPane, 0, false);
    }
    CHero* hero = Hero();
    for (uint16_t k = 0; k < DealSlots; ++k) {
        CItem& slot = m_Buy[k];
        if (slot.m_Count == 0)
            continue;
        TSource bought;
        bought.id = BuyPane + k;
        // The load has to stay below MaxLoad: with 90 carried and a limit of 100, a stack weighing
        // 9 may be taken, while one of 10 goes to the ground.
        const uint64_t weight = uint64_t(slot.m_Weight) * slot.m_Count;
        if (!hero || uint64_t(hero->CurLoad()) + weight < hero->MaxLoad())
            Move(bought, HeroPane, 0, false);
        // Too heavy to carry, or no room: the stack goes onto the hero's cell.
        if (slot.m_Count != 0 && DropAtHero(slot))
            slot.m_Count = 0;
        // A cell that takes nothing leaves the stack with the merchant.
        if (slot.m_Count != 0)
            Move(bought, MerchantPane, 0, false);
        // Needed after a drop, which changes the count without going through Move.
        BuySellInfo();
    }
    WriteBack();
}

// Lets the merchant pay the difference when the offer is worth more than the goods asked for. With
// an offer of 250 against 100, 150 in gold goes into the buy pane; gold counts at face value, so
// both sides then stand at 250 and DoExchange accepts. An offer that is not higher goes to
// DoExchange without a payment.
void CTrade::DoSell()
{
    CalcPrices();
    const uint64_t price = m_BuyPrice;
    const uint64_t offer = m_SellPrice;
    if (offer == 0)
        return;
    if (price >= offer) {
        DoExchange();
        return;
    }
    // Refused goods stop the deal before the merchant pays anything.
    if (MarkRefusals()) {
        SetPrompt(L"STR_TRADE_CATEG");
        return;
    }
    uint64_t need = offer - price;
    uint64_t gold = 0;
    for (const CItem& item : m_Goods)
        if (IsGold(item))
            gold = AddSaturated(gold, item.m_Count);
    if (gold < need) {
        SetPrompt(L"STR_TRADE_NOCASH");
        return;
    }
    // The payment takes the gold by its place in the goods list; a buy pane without room for it
    // leaves everything as it was.
    const std::vector<CItem> goods = m_Goods;
    // The sell pane is not saved, since a payment does not touch it.
    CItem buy[DealSlots];
    std::copy(std::begin(m_Buy), std::end(m_Buy), std::begin(buy));
    for (size_t entry = 0; entry < m_Goods.size() && need != 0; ++entry) {
        const CItem& stack = m_Goods[entry];
        if (!IsGold(stack) || stack.m_Count == 0)
            continue;
        // With 150 due and stacks of 100 and 80, the first gives 100 and the second 50.
        const uint32_t pieces = static_cast<uint32_t>(std::min<uint64_t>(need, stack.m_Count));
        TSource payment;
        payment.entry = entry;
        // Fails when the buy pane has neither a stack to join nor a free slot; need then stays
        // above 0 and leads to the rollback.
        if (!Move(payment, BuyPane, pieces, false))
            break;
        need -= pieces;
    }
    if (need != 0) {
        m_Goods = goods;
        std::copy(std::begin(buy), std::end(buy), std::begin(m_Buy));
        BuySellInfo();
        SetPrompt(L"STR_TRADE_NOCASH");
        return;
    }
    DoExchange();
}

// Unbought stacks go back to m_Goods; the NPC's m_Stock was not reduced while they lay in the
// pane. Offered stacks go to the hero, else onto the hero's cell, and one that finds no place in
// either stays in its slot.
void CTrade::ReturnPanes()
{
    for (uint16_t k = 0; k < DealSlots; ++k) {
        TSource unsold;
        unsold.id = BuyPane + k;
        Move(unsold, MerchantPane, 0, false);
        TSource offered;
        offered.id = SellPane + k;
        Move(offered, HeroPane, 0, false);
        CItem& left = m_Sell[k];
        if (left.m_Count != 0 && DropAtHero(left))
            left.m_Count = 0;
    }
}

void CTrade::Hide()
{
    // Comes first, because the window may be gone once the base class has hidden it.
    ReturnPanes();
    CGUIKestruneWindow::Hide();
}

bool CTrade::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_MOUSE_INPUT: {
        const qv::CPoint point = qv::CPoint(event.Mouse.X, event.Mouse.Y) - Corner(*this);
        const uint16_t id = DetectID(point);
        if (event.Mouse.Event == MK_LEFT_DOWN || event.Mouse.Event == MK_RIGHT_DOWN) {
            const uint32_t count = event.Mouse.Event == MK_LEFT_DOWN ? 1 : 0;
            // The ranges rely on the pane ids rising in the order merchant, buy, sell, hero, sack.
            if (id >= MerchantPane && id < BuyPane)
                MoveItem(id, BuyPane, count);
            else if (id >= BuyPane && id < SellPane)
                MoveItem(id, MerchantPane, count);
            else if (id >= SellPane && id < HeroPane)
                MoveItem(id, HeroPane, count);
            else if (id >= HeroPane && id < SackPane + SackCells)
                MoveItem(id, SellPane, count);
        } else if (event.Mouse.Event == MK_MOVED && id != m_LastID) {
            m_LastID = id;
            if (m_InfoShown) {
                m_pDesc->setText(L"");
                m_pPrice->setText(L"");
                m_InfoShown = false;
            }
            if (id != 0 && IDToRef(id).m_Count != 0) {
                const CItem& item = IDToRef(id);
                std::wstring description;
                item.GetStatDesc(description, false);
                m_pDesc->setOverrideColor(item.GetColor());
                m_pDesc->setText(description.c_str());
                std::wstring price;
                // Merchant and buy panes lie below SellPane and show the buying price, the rest
                // the selling price. The price per piece is a whole-number division: 112 for three
                // pieces gives 37 each. The count is not 0 here, as the test above has seen to
                // that.
                if (id < SellPane) {
                    const uint64_t total = CalcItemPrice(item, 1);
                    price = CheckedStrf(Text(L"STR_OTHER_PRICE_PER_UNIT"), L"Price: %u (each: %u)", Shown(total),
                                        Shown(total / item.m_Count));
                } else {
                    price = CheckedStrf(Text(L"STR_OTHER_PRICE_TOTAL"), L"Total: %u", Shown(CalcItemPrice(item, 2)));
                }
                m_pPrice->setText(price.c_str());
                m_InfoShown = true;
            }
        }
        return true;
    }
    case EK_GUI_EVENT:
        if (event.Gui.Code != EGET_BUTTON_CLICKED)
            return false;
        if (event.Gui.Caller == m_pExchange)
            DoExchange();
        else if (event.Gui.Caller == m_pSell)
            DoSell();
        else
            return CloseOrAbsorb(event, m_pClose); // the window may be gone now
        return true;
    default:
        return CloseOrAbsorb(event, m_pClose);
    }
}

} // namespace gui
} // namespace eng
