// Trading with Brisca Fenwold, the chandler of the shipped world, in the real game window under
// Xvfb: her prices by her factors as a table, the window's refusals of a bad partner, and a whole
// round of trade with real clicks and keys through XTest (talk, the "trade" answer, buying,
// refused deals, an exchange and a sale with the Shift key held, closing), after which her stock
// and gold are what the deals left, in her record, in a reopened window and after a save and load.
// The player's side runs on a second X client and waits, before each step, until the game shows
// what that step needs.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "engine/gui/CGUIMessageBox.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CDialog.h"
#include "game/base/CStringResource.h"
#include "windows/CGUINumWindow.h"
#include "windows/CTrade.h"
#include "world/CLoc.h"

#include "common/FindElement.h"
#include "common/TextFitSupport.h"
#include "common/TownPlayFixture.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Item types of the shipped tables.
constexpr uint16_t Gold = 9, Flask = 8, Loaf = 37, Arrow = 84, Knife = 50, HeronSword = 69, FenHerbs = 135;

CItem Stack(uint16_t type, uint32_t count)
{
    return CItem(type, count, false, 0, 0, MAT_NONE);
}

// What the game showed at its latest frame.
struct TSnapshot : ktest::TTownShot {
    bool trade = false;
    std::wstring prompt;
    qv::CPoint origin;                 // the trade window's top-left corner
    qv::CPoint exchange, sell, close;  // button centres
    std::vector<CItem> goods;          // the window's merchant goods
    uint32_t buy0 = 0, sell0 = 0;      // counts in the first buy and sell slots
    bool refused0 = false;
    std::wstring box; // the text of an open message box
};

// The first message box in the tree below element, or null.
eng::gui::CGUIMessageBox* FindBox(eng::gui::IGUIElement* element)
{
    return ktest::FindBelow<eng::gui::CGUIMessageBox>(element);
}

class CTradeGame : public CGame {
public:
    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        eng::gui::IGUIElement* root = GetDevice()->getGUIEnvironment()->getRootGUIElement();
        TSnapshot shot;
        ktest::TakeTownShot(*this, root, shot);
        if (auto* trade = dynamic_cast<eng::gui::CTrade*>(root->getElementFromId(WND_TRADE, true))) {
            shot.trade = true;
            shot.prompt = trade->getPromptText()->getText();
            const eng::core::rect<eng::s32> r = trade->getAbsolutePosition();
            shot.origin = qv::CPoint(r.upperLeft.x, r.upperLeft.y);
            shot.exchange = ktest::Centre(trade->getExchangeButton());
            shot.sell = ktest::Centre(trade->getSellButton());
            shot.close = ktest::Centre(trade->getBodyCloseButton());
            shot.goods = trade->GetGoods();
            shot.buy0 = trade->GetBuySlot(0).m_Count;
            shot.sell0 = trade->GetSellSlot(0).m_Count;
            shot.refused0 = trade->IsRefused(0);
        }
        if (eng::gui::CGUIMessageBox* box = FindBox(root))
            shot.box = box->getMessageText()->getText();
        const bool number = root->getElementFromId(WND_NUMBER, true) != nullptr;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Shown = shot;
        m_NumberSeen = m_NumberSeen || number;
    }

    TSnapshot Shown()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Shown;
    }
    bool NumberSeen()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_NumberSeen;
    }

private:
    std::mutex m_Mutex;
    TSnapshot m_Shown;
    bool m_NumberSeen = false;
};

class CPlayer : public ktest::CPlayerClient<CTradeGame, TSnapshot> {
public:
    using CPlayerClient::CPlayerClient;

    // Talks to the partner above the hero and takes the trade answer.
    void OpenTrade()
    {
        Tap(XK_t);
        if (!WaitFor("a conversation or a direction question", [](const TSnapshot& s) { return s.dialog || s.direction; }))
            return;
        if (!m_Game.Shown().dialog)
            Tap(XK_Up);
        TSnapshot shot;
        const std::wstring answer = L"Show me your goods.";
        if (!WaitFor("the trade answer", [&](const TSnapshot& s) {
                shot = s;
                return s.dialog && std::find(s.answers.begin(), s.answers.end(), answer) != s.answers.end();
            }))
            return;
        Click(shot.centres[size_t(std::find(shot.answers.begin(), shot.answers.end(), answer) - shot.answers.begin())], 1);
        WaitFor("the trade window", [](const TSnapshot& s) { return s.trade && !s.dialog; });
    }

    // A press on a cell of the trade window (button 1 left: one piece, 3 right: the stack), then
    // the wait until the game shows what the press did.
    void Cell(uint16_t id, unsigned button, const char* what, const std::function<bool(const TSnapshot&)>& done)
    {
        if (!WaitFor("the trade window", [](const TSnapshot& s) { return s.trade; }))
            return;
        const TSnapshot shot = m_Game.Shown();
        const qv::CPoint at = shot.origin + CellPos(id) + qv::CPoint(16, 16);
        Click(at, button);
        WaitFor(what, done);
    }

    // A button of the window, with Shift held when shift; then waits until the prompt line says
    // the string's text and the first sell slot holds sold pieces.
    void Button(qv::CPoint TSnapshot::*button, bool shift, const std::wstring& prompt, uint32_t sold)
    {
        if (!WaitFor("the trade window", [](const TSnapshot& s) { return s.trade; }))
            return;
        if (shift)
            m_Client.key(XK_Shift_L, true);
        Click(m_Game.Shown().*button, 1);
        WaitFor("the prompt line", [&](const TSnapshot& s) { return s.prompt == prompt && s.sell0 == sold; });
        if (shift)
            m_Client.key(XK_Shift_L, false);
        XFlush(m_Client.display());
    }

    // Enter on the message box showing text.
    void ConfirmBox(const std::wstring& text)
    {
        if (!WaitFor("the message box", [&](const TSnapshot& s) { return s.box == text; }))
            return;
        Tap(XK_Return);
        WaitFor("the box to close", [](const TSnapshot& s) { return s.box.empty(); });
    }

    void Close(bool shift = false)
    {
        if (!WaitFor("the trade window", [](const TSnapshot& s) { return s.trade; }))
            return;
        if (shift)
            m_Client.key(XK_Shift_L, true);
        Click(m_Game.Shown().close, 1);
        WaitFor("the window to close", [](const TSnapshot& s) { return !s.trade; });
        if (shift)
            m_Client.key(XK_Shift_L, false);
        XFlush(m_Client.display());
    }

private:
    static qv::CPoint CellPos(uint16_t id)
    {
        const int pane = id / 100 * 100, k = id % 100;
        switch (pane) {
        case 100: return qv::CPoint(20 + 32 * (k % 3), 40 + 32 * (k / 3));
        case 200: return qv::CPoint(146 + 32 * (k % 2), 40 + 32 * (k / 2));
        case 300: return qv::CPoint(240 + 32 * (k % 2), 40 + 32 * (k / 2));
        case 400: return qv::CPoint(334 + 32 * (k % 3), 40 + 32 * (k / 3));
        default: return qv::CPoint(440, 40 + 32 * k);
        }
    }
    std::string Describe(const TSnapshot& shot) const override
    {
        return "prompt '" + qv::UnicodeToStr(shot.prompt) + "', speech '" + qv::UnicodeToStr(shot.speech) + "'";
    }
};

class CGameTradeTest : public ktest::CTownFixture<CTradeGame, CPlayer> {
protected:
    void SetUp() override
    {
        ktest::CTownFixture<CTradeGame, CPlayer>::SetUp();
        if (HasFatalFailure())
            return;
        Stand(6, 6); // below Brisca
    }

    CNpc* Brisca() { return Person(L"brisca.k"); }

    // A trade window made by the test on the GUI root, bound to the creature of the index.
    eng::gui::CTrade* MakeWindow()
    {
        eng::gui::IGUIEnvironment* env = m_device->getGUIEnvironment();
        return new eng::gui::CTrade(env, env->getRootGUIElement(), L"Trade", WND_TRADE, nullptr);
    }

    // Takes a window of MakeWindow away; the GUI keeps no reference to it afterwards.
    void Discard(eng::gui::CTrade* trade)
    {
        m_device->getGUIEnvironment()->removeFocus(trade);
        trade->remove();
    }

    void Play(const std::function<void(CPlayer&)>& steps)
    {
        ktest::CTownFixture<CTradeGame, CPlayer>::Play(steps);
    }

    std::wstring Text(const wchar_t* id) { return m_game->m_Strings.GetString(id); }
};

uint64_t Pieces(const std::vector<CItem>& items, uint16_t type)
{
    uint64_t n = 0;
    for (const CItem& item : items)
        if (item.m_Count != 0 && item.m_Type == type)
            n += item.m_Count;
    return n;
}

uint64_t HeroPieces(const CHero& hero, uint16_t type)
{
    uint64_t n = 0;
    for (const CItem& item : hero.m_Inv)
        if (item.m_Count != 0 && item.m_Type == type)
            n += item.m_Count;
    return n;
}

TEST_F(CGameTradeTest, PricesFollowBriscasFactors)
{
    const int brisca = NpcIndex(L"brisca.k");
    ASSERT_GE(brisca, 0);
    eng::gui::CTrade* trade = MakeWindow();
    trade->Init(uint32_t(brisca));
    CItem corpse = Stack(Loaf, 2);
    corpse.m_Type = CItem::CorpseBase + 3;
    corpse.m_Weight = 41;
    // Brisca takes twice the value for her goods and gives the value for the hero's: whole factors,
    // so a shown unit price times the count is always the total.
    const struct {
        const char* what;
        CItem item;
        uint8_t mode;
        uint64_t price;
    } rows[] = {
        {"one loaf bought", Stack(Loaf, 1), 1, 6},                  // 3 x 2
        {"two loaves bought, twice one", Stack(Loaf, 2), 1, 12},     // 6 x 2
        {"three loaves bought", Stack(Loaf, 3), 1, 18},             // 9 x 2
        {"three loaves sold", Stack(Loaf, 3), 2, 9},                // 9 x 1
        {"one arrow sold", Stack(Arrow, 1), 2, 1},                  // 1 x 1
        {"gold at face value, bought", Stack(Gold, 77), 1, 77},
        {"gold at face value, sold", Stack(Gold, 77), 2, 77},
        {"a corpse by its own weight", corpse, 1, 164},             // 2 x 41 x 2
        {"an empty stack", Stack(Knife, 0), 1, 0},
        {"another mode", Stack(Knife, 1), 3, 0},
        {"past 32 bits", Stack(Knife, 0xFFFFFFFFu), 1, 1030792150800ull}, // 4294967295 x 120 x 2
        // The spell book on her shelf: the reeve's 120 gold buy it.
        {"the book of Fen Herbs bought", Stack(FenHerbs, 1), 1, 120},     // 60 x 2
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.price, trade->CalcItemPrice(row.item, row.mode));
    }
    const std::vector<CItem> goods = trade->GetGoods();
    EXPECT_TRUE(std::any_of(goods.begin(), goods.end(), [](const CItem& i) { return i.m_Type == FenHerbs && i.m_Count == 1; }))
        << "her shelf holds one book of Fen Herbs";
    Discard(trade);
}

// Every single-line text of the window with a fixed field, in both shipped languages, measured in
// the game's own font: the prompt line's answers, the pane labels and the buttons. (The warning
// about giving more than getting is a message box, which wraps.)
TEST_F(CGameTradeTest, ItsTextsFitTheirFieldsInBothLanguages)
{
    eng::gui::IGUIFont* font = m_device->getGUIEnvironment()->getSkin()->getFont();
    ASSERT_NE(nullptr, font);
    const struct {
        const wchar_t* id;
        int width, height;
    } fields[] = {
        {L"STR_TRADE_PROMPT", 166, 20},    {L"STR_TRADE_CATEG", 166, 20},   {L"STR_TRADE_DENY", 166, 20},
        {L"STR_TRADE_NOCASH", 166, 20},    {L"STR_TRADE_THANX1", 166, 20},  {L"STR_TRADE_THANX2", 166, 20},
        {L"STR_OTHER_YOU", 96, 15},      {L"STR_OTHER_BUY", 64, 15},
        {L"STR_OTHER_SELL", 64, 15},       {L"STR_DLG_BTN_EXCHANGE", 78, 20}, {L"STR_DLG_BTN_SELL", 78, 20},
        {L"STR_DLG_BTN_CLOSE", 78, 20},
    };
    for (const wchar_t* file : {L"Data/strings.en.txt", L"Data/strings.pl.txt"}) {
        CStringResource strings;
        strings.SetQuiet(true);
        ASSERT_NO_THROW(strings.LoadFile(file, nullptr));
        for (const auto& field : fields) {
            ASSERT_TRUE(strings.IsValidID(field.id)) << qv::UnicodeToStr(field.id);
            ktest::ExpectFits(font, strings.GetString(field.id), field.width, field.height,
                              qv::UnicodeToStr(std::wstring(file) + L" " + field.id));
        }
    }
}

TEST_F(CGameTradeTest, CellsAndTheirIds)
{
    eng::gui::CTrade* trade = MakeWindow();
    const struct {
        int x, y;
        uint16_t id;
    } cells[] = {
        {20, 40, 100}, {115, 359, 129}, {146, 40, 200}, {178, 72, 203}, {303, 263, 313},
        {334, 40, 400}, {429, 359, 429}, {440, 359, 509}, {472, 40, 0}, {19, 40, 0}, {146, 264, 0},
    };
    for (const auto& row : cells) {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        EXPECT_EQ(row.id, trade->DetectID(qv::CPoint(row.x, row.y)));
        if (row.id != 0) {
            const qv::CPoint at = trade->GetIDPos(row.id);
            EXPECT_EQ(row.id, trade->DetectID(at));
            EXPECT_EQ(row.id, trade->DetectID(at + qv::CPoint(31, 31)));
        }
    }
    EXPECT_EQ(qv::CPoint(-1, -1), trade->GetIDPos(430));
    // Cells past the end of their lists and 430 to 499 show the empty item; other ids are refused.
    EXPECT_EQ(0u, trade->IDToRef(129).m_Count);
    EXPECT_EQ(0u, trade->IDToRef(450).m_Count);
    for (uint16_t id : {99, 130, 214, 510, 600}) {
        SCOPED_TRACE(id);
        try {
            trade->IDToRef(id);
            ADD_FAILURE() << "no refusal";
        } catch (const qv::CException& e) {
            EXPECT_NE(std::wstring::npos, std::wstring(e.GetShortMessage())
                                              .find(L"Unknown ID in inventory - CTrade::IDToRef (ID=" +
                                                    std::to_wstring(id) + L")"));
        }
        EXPECT_FALSE(trade->MoveItem(id == 99 ? 450 : 129, 200, 0));
    }
    Discard(trade);
}

TEST_F(CGameTradeTest, InitRefusesWhoCannotTrade)
{
    const int maudra = NpcIndex(L"maudra.k");
    ASSERT_GE(maudra, 0);
    const uint32_t beyond = uint32_t(m_game->m_pCurLoc->m_Monsters.size());
    const struct {
        uint32_t index;
        std::wstring message;
    } rows[] = {
        {beyond, L"Bad NPC index (" + std::to_wstring(beyond) + L")"},
        {uint32_t(maudra), L"Character cannot trade: " +
                               static_cast<CNpc*>(m_game->m_pCurLoc->m_Monsters[size_t(maudra)])->GetStatName()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.message));
        eng::gui::CTrade* trade = MakeWindow();
        try {
            trade->Init(row.index);
            ADD_FAILURE() << "no refusal";
        } catch (const qv::CException& e) {
            EXPECT_NE(std::wstring::npos, std::wstring(e.GetShortMessage()).find(row.message));
        }
        Discard(trade);
    }
}

// An offered item that finds no room with the hero when the window goes lands on his cell.
TEST_F(CGameTradeTest, WhatHasNoPlaceGoesToTheHerosCell)
{
    const int brisca = NpcIndex(L"brisca.k");
    ASSERT_GE(brisca, 0);
    CHero& hero = *m_game->m_pHero;
    for (CItem& slot : hero.m_Inv)
        slot = CItem();
    hero.m_Inv[0] = Stack(HeronSword, 1);
    eng::gui::CTrade* trade = MakeWindow();
    trade->Init(uint32_t(brisca));
    ASSERT_TRUE(trade->MoveItem(400, 300, 0));
    for (CItem& slot : hero.m_Inv)
        slot = Stack(Flask, 1);
    hero.m_Inv[0] = Stack(Loaf, 1);
    const auto& floor = m_game->m_pCurLoc->m_ItemMap.At(6, 6);
    const uint64_t before = Pieces(floor, HeronSword);
    Discard(trade);
    EXPECT_EQ(before + 1, Pieces(m_game->m_pCurLoc->m_ItemMap.At(6, 6), HeronSword));
}

// Bought goods the hero cannot carry, or has no slot for, land on his cell; the deal still counts.
TEST_F(CGameTradeTest, BoughtGoodsWithoutAPlaceLandOnTheHerosCell)
{
    CNpc* brisca = Brisca();
    ASSERT_NE(nullptr, brisca);
    CHero& hero = *m_game->m_pHero;
    const uint32_t heavy = hero.MaxLoad() / 5 + 1; // loaves weigh 5
    const struct {
        const char* what;
        uint32_t loaves;
        bool fullPack;
    } rows[] = {
        {"too heavy to carry", heavy, false},
        {"no free slot", 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        m_game->m_pCurLoc->m_ItemMap.At(6, 6).clear();
        brisca->m_Stock = {Stack(Loaf, 100)};
        for (CItem& slot : hero.m_Inv)
            slot = CItem();
        for (CItem& slot : hero.m_Equip)
            slot = CItem();
        hero.m_Inv[0] = Stack(Gold, 1000);
        eng::gui::CTrade* trade = MakeWindow();
        trade->Init(uint32_t(NpcIndex(L"brisca.k")));
        ASSERT_TRUE(trade->MoveItem(100, 200, row.loaves));
        ASSERT_TRUE(trade->MoveItem(400, 300, 0));
        if (row.fullPack)
            for (CItem& slot : hero.m_Inv) {
                slot = Stack(Flask, 1);
                slot.m_Weight = 0;
            }
        trade->DoExchange();
        EXPECT_EQ(Text(L"STR_TRADE_THANX2"), trade->getPromptText()->getText());
        EXPECT_EQ(0u, trade->GetBuySlot(0).m_Count);
        EXPECT_EQ(row.loaves, Pieces(m_game->m_pCurLoc->m_ItemMap.At(6, 6), Loaf));
        EXPECT_EQ(0u, HeroPieces(hero, Loaf));
        EXPECT_EQ(100u - row.loaves, Pieces(brisca->m_Stock, Loaf));
        EXPECT_EQ(1000u, Pieces(brisca->m_Stock, Gold));
        Discard(trade);
    }
}

TEST_F(CGameTradeTest, ARoundOfTradeWithBriscaStaysAfterReopeningAndLoading)
{
    CNpc* brisca = Brisca();
    ASSERT_NE(nullptr, brisca);
    ASSERT_EQ(2.0f, brisca->m_TradeInfo.m_BuyFactor);
    ASSERT_EQ(1.0f, brisca->m_TradeInfo.m_SellFactor);
    // Her gold lies past the first page of goods, in two stacks: 1 at entry 35 and 137 at entry 40.
    std::vector<CItem> stock(41);
    stock[0] = Stack(Loaf, 10);
    stock[1] = Stack(Arrow, 40);
    stock[35] = Stack(Gold, 1);
    stock[40] = Stack(Gold, 137);
    brisca->m_Stock = stock;
    CHero& hero = *m_game->m_pHero;
    for (CItem& slot : hero.m_Inv)
        slot = CItem();
    hero.m_Sack.clear();
    hero.m_Inv[0] = Stack(Gold, 12);
    hero.m_Inv[1] = Stack(Flask, 1);       // she does not buy flasks
    hero.m_Inv[2] = Stack(HeronSword, 1); // sold for 150

    Play([&](CPlayer& p) {
        p.OpenTrade();
        // The flask offered for nothing: the warning, and nothing moves.
        p.Cell(401, 3, "the flask offered", [](const TSnapshot& s) { return s.sell0 == 1; });
        p.Button(&TSnapshot::exchange, false, Text(L"STR_TRADE_PROMPT"), 1);
        p.ConfirmBox(Text(L"STR_TRADE_WARNING"));
        p.Cell(300, 3, "the flask taken back", [](const TSnapshot& s) { return s.sell0 == 0 && s.buy0 == 0; });
        // One loaf (6 gold) asked for, nothing offered: refused.
        p.Cell(100, 1, "a loaf in the buy pane", [](const TSnapshot& s) { return s.buy0 == 1; });
        p.Button(&TSnapshot::exchange, false, Text(L"STR_TRADE_DENY"), 0);
        // The flask offered: refused by its category, its cell marked until it leaves.
        p.Cell(401, 3, "the flask offered", [](const TSnapshot& s) { return s.sell0 == 1; });
        p.Button(&TSnapshot::exchange, false, Text(L"STR_TRADE_CATEG"), 1);
        p.Cell(300, 3, "the flask taken back", [](const TSnapshot& s) { return s.sell0 == 0 && !s.refused0; });
        // The sword for the loaf: she would owe 144 and has 138.
        p.Cell(402, 3, "the sword offered", [](const TSnapshot& s) { return s.sell0 == 1; });
        p.Button(&TSnapshot::sell, false, Text(L"STR_TRADE_NOCASH"), 1);
        p.Cell(300, 3, "the sword taken back", [](const TSnapshot& s) { return s.sell0 == 0; });
        // Two loaves for 12 gold, exchanged with Shift held: whole stacks, no number prompt.
        p.Cell(100, 1, "two loaves", [](const TSnapshot& s) { return s.buy0 == 2; });
        p.Cell(400, 3, "the gold offered", [](const TSnapshot& s) { return s.sell0 == 12; });
        p.Button(&TSnapshot::exchange, true, Text(L"STR_TRADE_THANX1"), 0);
        // The sword sold with Shift held: she pays 150 from both her stacks.
        p.Cell(402, 3, "the sword offered", [](const TSnapshot& s) { return s.sell0 == 1; });
        p.Button(&TSnapshot::sell, true, Text(L"STR_TRADE_THANX1"), 0);
        // Closed with Shift held and goods in both panes: everything goes back whole, unasked.
        p.Cell(100, 3, "the loaves asked for", [](const TSnapshot& s) { return s.buy0 == 8; });
        p.Cell(401, 3, "the flask offered", [](const TSnapshot& s) { return s.sell0 == 1; });
        p.Close(true);
    });
    EXPECT_FALSE(m_game->NumberSeen()) << "the window's own moves asked for a number";

    // What the deals left: two loaves and 150 gold with the hero, the sword with her, no gold left.
    auto checkStock = [&](const std::vector<CItem>& goods) {
        EXPECT_EQ(8u, Pieces(goods, Loaf));
        EXPECT_EQ(40u, Pieces(goods, Arrow));
        EXPECT_EQ(1u, Pieces(goods, HeronSword));
        EXPECT_EQ(0u, Pieces(goods, Gold));
    };
    {
        SCOPED_TRACE("her stock after the deals");
        checkStock(brisca->m_Stock);
    }
    EXPECT_EQ(150u, HeroPieces(hero, Gold));
    EXPECT_EQ(2u, HeroPieces(hero, Loaf));
    EXPECT_EQ(1u, HeroPieces(hero, Flask));
    EXPECT_EQ(0u, HeroPieces(hero, HeronSword));

    // A reopened window shows the same goods; closing it changes nothing.
    auto reopened = [&] {
        std::vector<CItem> shown;
        Play([&](CPlayer& p) {
            p.OpenTrade();
            if (p.WaitFor("the goods", [](const TSnapshot& s) { return s.trade; }))
                shown = m_game->Shown().goods;
            p.Close();
        });
        return shown;
    };
    {
        SCOPED_TRACE("the reopened window");
        checkStock(reopened());
        checkStock(brisca->m_Stock);
    }

    // Saved and loaded, she still has what the deals left.
    ASSERT_TRUE(m_game->Save(false));
    ASSERT_TRUE(m_game->Load(L"Aldric.sav"));
    ASSERT_NE(nullptr, Brisca());
    {
        SCOPED_TRACE("her stock after loading");
        checkStock(Brisca()->m_Stock);
    }
    EXPECT_EQ(150u, HeroPieces(*m_game->m_pHero, Gold));
    SCOPED_TRACE("the window after loading");
    checkStock(reopened());
}

} // namespace
