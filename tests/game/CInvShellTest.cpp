// The inventory window in the game: the game object with its shipped data runs in this process
// under Xvfb, the hero stands on an empty location, and real keys and clicks from a second X
// client reach the window while the test's thread is inside the window's nested loop. The keys
// I and P, the HUD button and window 1025 opened by the dispatcher in the repair, identify and
// uncurse modes; the keys and buttons of the hero's eating, reading and dipping.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "common/GameTestAccess.h"
#include "creatures/CHero.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/CGUIMessageBox.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/CAutoMap.h"
#include "game/CGame.h"
#include "game/CLog.h"
#include "game/Game.h"
#include "game/base/CTime.h"
#include "windows/CInv.h"
#include "world/CLoc.h"

#include "common/GameWindowFixture.h"
#include "common/XTestDisplay.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The first message box in the tree below element, or null.
eng::gui::CGUIMessageBox* FindBox(eng::gui::IGUIElement* element)
{
    if (auto* box = dynamic_cast<eng::gui::CGUIMessageBox*>(element))
        return box;
    for (auto* node = element->getChildren().getFirst(); node; node = node->next)
        if (eng::gui::CGUIMessageBox* box = FindBox(node->element))
            return box;
    return nullptr;
}

// The game object of the test writes down the windows it is asked for and counts the frames it
// has drawn with the last of them open, so that the player's steps wait for the drawn window.
class CAskingGame : public CGame {
public:
    std::vector<std::pair<int, int>> m_Asked; // window id, argument
    std::atomic<int> m_Opened{0};             // windows asked for
    std::atomic<int> m_Frames{0};             // frames drawn with the last one open
    std::vector<qvstring> m_Boxes;            // texts of the message boxes shown

    void ImportantMsg(const qvstring& text, bool important) override
    {
        m_Boxes.push_back(text);
        CGame::ImportantMsg(text, important);
    }

    std::atomic<int> m_OkX{0}, m_OkY{0};      // the OK button of an open message box
    std::atomic<int> m_TextX{0}, m_TextY{0};  // its text
    std::atomic<bool> m_BoxUp{false};         // a message box is open
    std::atomic<bool> m_InvUp{false};         // an inventory window is in the tree

    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        eng::gui::IGUIElement* root = GetDevice()->getGUIEnvironment()->getRootGUIElement();
        if (m_LastID >= 0 && root->getElementFromId(m_LastID, true))
            ++m_Frames;
        eng::gui::CGUIMessageBox* box = FindBox(root);
        m_BoxUp = box != nullptr;
        m_InvUp = root->getElementFromId(1025, true) != nullptr;
        if (box)
            for (auto* node = box->getChildren().getFirst(); node; node = node->next) {
                const eng::core::rect<eng::s32> r = node->element->getAbsolutePosition();
                if (dynamic_cast<eng::gui::IGUIButton*>(node->element) && node->element->isVisible()) {
                    m_OkX = (r.upperLeft.x + r.lowerRight.x) / 2;
                    m_OkY = (r.upperLeft.y + r.lowerRight.y) / 2;
                } else if (node->element->getType() == eng::gui::EGUIET_STATIC_TEXT) {
                    m_TextX = (r.upperLeft.x + r.lowerRight.x) / 2;
                    m_TextY = (r.upperLeft.y + r.lowerRight.y) / 2;
                }
            }
    }

protected:
    eng::gui::CGUIKestruneWindow* CreateKestruneWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                       const wchar_t* caption, int argument, bool modal,
                                                       void* data) override
    {
        m_Asked.emplace_back(id, argument);
        m_Frames = 0;
        m_LastID = id;
        ++m_Opened;
        return CGame::CreateKestruneWindow(id, parent, caption, argument, modal, data);
    }

private:
    int m_LastID = -1;
};

// A step of real input from a second client, once the game has drawn the next window it is asked for.
std::thread Later(CAskingGame& game, std::function<void(ktest::CXClient&)> step)
{
    const int next = game.m_Opened + 1;
    return std::thread([&game, next, step] {
        ktest::PollUntil([&] { return game.m_Opened >= next && game.m_Frames >= 3; }, std::chrono::milliseconds(10));
        ktest::CXClient client;
        step(client);
        XFlush(client.display());
    });
}

class CInvShellTest : public ktest::CGameWindowFixture<ktest::CFrameCounting<CAskingGame>> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<ktest::CFrameCounting<CAskingGame>>::SetUp();
        if (HasFatalFailure())
            return;

        m_loc = std::make_unique<CLoc>();
        m_loc->CreateLoc(L"Hollin", 20, 15, 0, 0);
        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        PlayIn(*m_loc, 3, 7);
        CTime::Reset(0);
        FindTypes();
    }

    // A weapon of the shipped table that a smith can mend for a price, and a helm.
    void FindTypes()
    {
        const std::vector<TItemInfo>& items = m_game->m_Info.items;
        for (uint16_t t = 0; t < items.size(); ++t) {
            const TItemInfo& info = items[t];
            if (!m_weapon && info.category >= 1 && info.category <= 4 && info.durab >= 10 && info.value >= info.durab &&
                !(info.flags & 0x01))
                m_weapon = t;
            if (!m_helm && info.category == 10 && !(info.flags & 0x01))
                m_helm = t;
        }
        ASSERT_NE(0, m_weapon);
        ASSERT_NE(0, m_helm);
    }

    CItem Make(uint16_t type, uint32_t count)
    {
        CItem item(type, count, false, 0, 0, MAT_NONE);
        item.m_Flags = 0;
        return item;
    }

    // Runs the game until the test's thread comes back and a few frames more.
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            m_device->run();
            m_game->DrawAll(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // A key press of the player with the game running; a window it opens gets the steps.
    void Key(KeySym key, bool control, std::function<void(ktest::CXClient&)> inWindow)
    {
        std::thread later;
        if (inWindow)
            later = Later(*m_game, inWindow);
        if (control)
            m_client.key(XK_Control_L, true);
        m_client.tapKey(key);
        if (control)
            m_client.key(XK_Control_L, false);
        XFlush(m_client.display());
        Run(60);
        if (later.joinable())
            later.join();
        Run(20);
    }
    // A click on an inventory cell of window 1025 at its place on the screen.
    void ClickCell(ktest::CXClient& client, uint16_t id)
    {
        const qv::CPoint at = eng::gui::CInv::GetIDPos(id);
        ClickAt(client, 30 + at.x + 16, 100 + at.y + 16);
    }
    // A click on one of the window's buttons below the panes: 0 read, 1 eat, 2 dip.
    void ClickButton(ktest::CXClient& client, int k) { ClickAt(client, 30 + 340 + 25 * k + 10, 100 + 164 + 10); }
    // A click at a point of the game window.
    void ClickAt(ktest::CXClient& client, int x, int y)
    {
        ktest::ClickHandled(client, m_originX + x, m_originY + y, m_game->FrameCount());
    }
    // Waits for cond; false when it never held.
    static bool Eventually(const std::function<bool()>& cond)
    {
        return ktest::PollUntil(cond, std::chrono::milliseconds(10));
    }
    std::wstring LastLine()
    {
        CLog* log = m_game->GetLog();
        return log && !log->GetMessages().empty() ? log->GetMessages().back().m_Text : std::wstring();
    }

    uint16_t m_weapon = 0, m_helm = 0;
};

TEST_F(CInvShellTest, KeysOpenTheInventoryAndPickUp)
{
    CHero& hero = *m_game->m_pHero;
    // I: browse mode, closed again by Escape.
    Key(XK_i, false, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    ASSERT_EQ(1u, m_game->m_Asked.size());
    EXPECT_EQ(std::make_pair(1025, 0), m_game->m_Asked[0]);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);

    // P with one stack takes it whole, without a window and without game time.
    m_loc->AddItem(3, 7, Make(m_helm, 1));
    Key(XK_p, false, nullptr);
    EXPECT_EQ(1u, m_game->m_Asked.size());
    EXPECT_EQ(0u, m_loc->GetItemCount(3, 7));
    EXPECT_EQ(m_helm, hero.m_Inv[0].m_Type);
    EXPECT_NE(std::wstring::npos, LastLine().find(hero.m_Inv[0].GetStatName(CASE_B, false, false, true)))
        << std::string(LastLine().begin(), LastLine().end());
    EXPECT_EQ(0u, CTime::GetGameTimeInSeconds());

    // Too heavy: the stack stays.
    CItem heavy = Make(m_helm, 1);
    heavy.m_Weight = 1000;
    m_loc->AddItem(3, 7, heavy);
    Key(XK_p, false, nullptr);
    EXPECT_EQ(1u, m_loc->GetItemCount(3, 7));
    EXPECT_EQ(m_game->m_Strings.GetString(L"STR_GAME_MSG_PICKUP_TOO_HEAVY"), LastLine());

    // Two stacks: the inventory in browse mode, where dragging the floor stack into the
    // inventory is refused for its weight.
    m_loc->AddItem(3, 7, Make(m_weapon, 1));
    Key(XK_p, false, [this](ktest::CXClient& c) {
        const qv::CPoint from = eng::gui::CInv::GetIDPos(55), to = eng::gui::CInv::GetIDPos(30);
        c.movePointer(m_originX + 30 + from.x + 16, m_originY + 100 + from.y + 16);
        ktest::AwaitFrames(m_game->FrameCount());
        c.button(1, true);
        ktest::AwaitFrames(m_game->FrameCount());
        c.movePointer(m_originX + 30 + to.x + 16, m_originY + 100 + to.y + 16);
        ktest::AwaitFrames(m_game->FrameCount());
        c.button(1, false);
        ktest::AwaitFrames(m_game->FrameCount());
        c.tapKey(XK_Escape);
    });
    ASSERT_EQ(2u, m_game->m_Asked.size());
    EXPECT_EQ(std::make_pair(1025, 0), m_game->m_Asked[1]);
    EXPECT_EQ(2u, m_loc->GetItemCount(3, 7));
    EXPECT_EQ(0u, hero.m_Inv[13].m_Count);

    // E, D and R off a sign open the inventory for eating, dipping and reading.
    for (KeySym key : {XK_e, XK_d, XK_r})
        Key(key, false, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    ASSERT_EQ(5u, m_game->m_Asked.size());
    EXPECT_EQ(std::make_pair(1025, 2), m_game->m_Asked[2]);
    EXPECT_EQ(std::make_pair(1025, 6), m_game->m_Asked[3]);
    EXPECT_EQ(std::make_pair(1025, 1), m_game->m_Asked[4]);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    // Control+U opens the crafting window.
    Key(XK_u, true, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    ASSERT_EQ(6u, m_game->m_Asked.size());
    EXPECT_EQ(1050, m_game->m_Asked[5].first);
}

// The shipped things a traveller keeps in a pouch go to the sack: picked up with P, each lands in
// the sack and not among the inventory slots, while gold, food and ammunition go to the slots; in
// the window the sack pane takes such a thing dragged from the floor and refuses gold.
TEST_F(CInvShellTest, ThePouchThingsOfTheShippedTablesGoToTheSack)
{
    constexpr uint16_t VaultKey = 7, Gold = 9, Scroll = 86, Gem = 99, Ore = 151, Seal = 162, Stone = 85, Basket = 197;
    CHero& hero = *m_game->m_pHero;
    const struct {
        uint16_t type;
        bool sack;
    } rows[] = {{VaultKey, true}, {Scroll, true}, {Gem, true},    {Ore, true},
                {Seal, true},     {Gold, false},  {Stone, false}, {Basket, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(r.sack, (m_game->m_Info.items[r.type].flags & 0x02) != 0);
        hero.m_Sack.clear();
        for (CItem& slot : hero.m_Inv)
            slot.Clear();
        m_loc->AddItem(3, 7, Make(r.type, 2));
        Key(XK_p, false, nullptr);
        EXPECT_EQ(0u, m_loc->GetItemCount(3, 7)) << "picked up";
        const bool inSack = hero.m_Sack.size() == 1 && hero.m_Sack[0].m_Type == r.type && hero.m_Sack[0].m_Count == 2;
        EXPECT_EQ(r.sack, inSack);
        EXPECT_EQ(r.sack ? 0u : 2u, hero.m_Inv[0].m_Type == r.type ? hero.m_Inv[0].m_Count : 0u);
    }

    // Two stacks on the floor, so that P opens the window: the gem dragged onto the sack's first
    // cell goes into the sack, the gold dragged there stays on the floor.
    hero.m_Sack.clear();
    for (CItem& slot : hero.m_Inv)
        slot.Clear();
    m_loc->AddItem(3, 7, Make(Gem, 1));
    m_loc->AddItem(3, 7, Make(Gold, 5));
    const auto drag = [this](ktest::CXClient& c, uint16_t fromId, uint16_t toId) {
        const qv::CPoint from = eng::gui::CInv::GetIDPos(fromId), to = eng::gui::CInv::GetIDPos(toId);
        c.movePointer(m_originX + 30 + from.x + 16, m_originY + 100 + from.y + 16);
        ktest::AwaitFrames(m_game->FrameCount());
        c.button(1, true);
        ktest::AwaitFrames(m_game->FrameCount());
        c.movePointer(m_originX + 30 + to.x + 16, m_originY + 100 + to.y + 16);
        ktest::AwaitFrames(m_game->FrameCount());
        c.button(1, false);
        ktest::AwaitFrames(m_game->FrameCount());
    };
    Key(XK_p, false, [&](ktest::CXClient& c) {
        drag(c, 55, 47); // the gem, the floor's first stack
        drag(c, 55, 48); // the gold, first now
        c.tapKey(XK_Escape);
    });
    ASSERT_EQ(1u, hero.m_Sack.size());
    EXPECT_EQ(Gem, hero.m_Sack[0].m_Type);
    ASSERT_EQ(1u, m_loc->GetItemCount(3, 7));
    EXPECT_EQ(Gold, m_loc->GetItem(3, 7, 0)->m_Type);
    EXPECT_EQ(5u, m_loc->GetItem(3, 7, 0)->m_Count);
}

TEST_F(CInvShellTest, ButtonsKeysAndClicksEatDipAndRead)
{
    constexpr uint16_t Draught = 35, Flask = 8, HolyWater = 143, Insight = 141, Notice = 161;
    CHero& hero = *m_game->m_pHero;
    hero.m_Skills[SKILL_READING].m_Level = 10;
    hero.m_MaxHP = 40;
    hero.m_HP = 20;
    hero.m_Inv[0] = Make(Draught, 2);
    hero.m_Inv[1] = Make(HolyWater, 1);
    hero.m_Inv[1].m_Flags = FLG_BLESSED;
    hero.m_Inv[2] = Make(m_helm, 1);
    hero.m_Inv[3] = Make(Insight, 1);
    hero.m_Inv[4] = Make(m_weapon, 1);
    hero.m_Inv[5] = Make(Notice, 1);
    const auto S = [this](const wchar_t* id) { return m_game->m_Strings.GetString(id); };

    // I, the eat button and a click on the draught: one piece drunk, its flask given back, the
    // window closed.
    Key(XK_i, false, [this](ktest::CXClient& c) {
        ClickButton(c, 1);
        ClickCell(c, 17);
    });
    EXPECT_EQ(30, hero.m_HP);
    EXPECT_EQ(1u, hero.m_Inv[0].m_Count);
    EXPECT_EQ(Flask, hero.m_Inv[6].m_Type);
    EXPECT_EQ(1u, hero.m_Inv[6].m_Count);
    EXPECT_EQ(S(L"STR_GAME_MSG_HERO_HEALED"), LastLine());
    EXPECT_EQ(1024, m_game->m_OpenWindowID);

    // D: the helm, then the blessed water it is dipped into.
    Key(XK_d, false, [this](ktest::CXClient& c) {
        ClickCell(c, 19);
        ClickCell(c, 18);
    });
    EXPECT_EQ(FLG_BLESSED | FLG_BLESS_KNOWN, hero.m_Inv[2].m_Flags);
    EXPECT_EQ(0u, hero.m_Inv[1].m_Count);
    EXPECT_EQ(S(L"STR_GAME_MSG_SOME_EFFECT_ITEM"), LastLine());

    // R off a sign and the scroll of insight: the window asks for the item to identify and stays
    // open after it; Escape closes it.
    ASSERT_EQ(0, hero.m_Inv[4].m_Flags & FLG_IDENTIFIED);
    Key(XK_r, false, [this](ktest::CXClient& c) {
        ClickCell(c, 20);
        ClickCell(c, 21);
        c.tapKey(XK_Escape);
    });
    EXPECT_EQ(0u, hero.m_Inv[3].m_Count);
    EXPECT_NE(0, hero.m_Inv[4].m_Flags & FLG_IDENTIFIED);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);

    // I, the read button and the notice: its item script shows the notice's text in a message box,
    // closed by its button; the notice stays and reading is trained.
    const uint32_t xp = hero.m_Skills[SKILL_READING].m_XP;
    Key(XK_i, false, [this](ktest::CXClient& c) {
        ClickButton(c, 0);
        ClickCell(c, 22);
        Eventually([this] { return m_game->m_OkX != 0; });
        ClickAt(c, m_game->m_OkX, m_game->m_OkY);
    });
    ASSERT_EQ(1u, m_game->m_Boxes.size());
    EXPECT_EQ(S(L"STR_Q_NOTICE"), m_game->m_Boxes[0]);
    EXPECT_EQ(1u, hero.m_Inv[5].m_Count);
    EXPECT_EQ(xp + 1, hero.m_Skills[SKILL_READING].m_XP);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
}

TEST_F(CInvShellTest, TheWindowDrawsWithTheGamesPictures)
{
    CHero& hero = *m_game->m_pHero;
    hero.m_Inv[0] = Make(m_weapon, 1);
    hero.m_Equip[CHero::SlotHead] = Make(m_helm, 1);
    for (uint16_t n = 0; n < 20; ++n)
        m_loc->AddItem(3, 7, Make(static_cast<uint16_t>(m_weapon + n % 3), 1 + n));
    // Opened without the modal flag, the window stays on the screen after the call.
    EXPECT_EQ(0, m_game->ShowKestruneWindow(WND_INVENTORY, INV_BROWSE, false, nullptr));
    eng::gui::IGUIElement* root = m_device->getGUIEnvironment()->getRootGUIElement();
    eng::gui::IGUIElement* window = root->getElementFromId(1025, true);
    ASSERT_NE(nullptr, window);
    m_device->run();
    m_game->DrawAll(true);
    eng::video::IVideoDriver* driver = m_device->getVideoDriver();
    eng::video::IImage* shot = driver->createScreenShot();
    ASSERT_NE(nullptr, shot);
    const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
    mkdir(dir.c_str(), 0755);
    driver->writeImageToFile(shot, (dir + "/inv_game_window.bmp").c_str());
    // The weapon's picture in the first inventory slot differs from the empty slot beside it.
    const qv::CPoint first = eng::gui::CInv::GetIDPos(17), second = eng::gui::CInv::GetIDPos(18);
    int differing = 0;
    for (int dy = 0; dy < 32; ++dy)
        for (int dx = 0; dx < 32; ++dx)
            differing += shot->getPixel(static_cast<eng::u32>(30 + first.x + dx), static_cast<eng::u32>(100 + first.y + dy))
                             .color != shot->getPixel(static_cast<eng::u32>(30 + second.x + dx),
                                                      static_cast<eng::u32>(100 + second.y + dy))
                                           .color;
    EXPECT_GT(differing, 50);
    shot->drop();
    window->remove();
    EXPECT_EQ(nullptr, root->getElementFromId(1025, true));
}

TEST_F(CInvShellTest, TheHudButtonOpensTheInventory)
{
    eng::gui::IGUIElement* root = m_device->getGUIEnvironment()->getRootGUIElement();
    std::vector<eng::gui::IGUIElement*> hud;
    for (auto* node = root->getChildren().getFirst(); node; node = node->next)
        if (node->element->getID() == 666)
            hud.push_back(node->element);
    ASSERT_EQ(8u, hud.size());
    std::thread escape = Later(*m_game, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    eng::SEvent click{};
    click.Kind = eng::EK_GUI_EVENT;
    click.Gui.Caller = hud[1];
    click.Gui.Code = eng::gui::EGET_BUTTON_CLICKED;
    EXPECT_TRUE(m_game->OnEvent(click));
    escape.join();
    ASSERT_EQ(1u, m_game->m_Asked.size());
    EXPECT_EQ(std::make_pair(1025, 0), m_game->m_Asked[0]);
    EXPECT_EQ(nullptr, root->getElementFromId(1025, true));
}

TEST_F(CInvShellTest, TheDispatcherOpensRepairIdentifyAndUncurse)
{
    CHero& hero = *m_game->m_pHero;
    const TItemInfo& info = m_game->m_Info.items[m_weapon];
    hero.m_Inv[0] = Make(m_weapon, 1);
    hero.m_Inv[0].m_Durability = static_cast<uint16_t>(info.durab - 5);
    hero.m_Inv[1] = Make(CItem::Gold, 100000);
    const uint32_t price = eng::gui::CInv::GetRepairCost(hero.m_Inv[0]);
    // Repair: the click mends the weapon and closes the window.
    std::thread click = Later(*m_game, [this](ktest::CXClient& c) { ClickCell(c, 17); });
    EXPECT_EQ(0, m_game->ShowKestruneWindow(WND_INVENTORY, INV_REPAIR, true, nullptr));
    click.join();
    EXPECT_EQ(info.durab, hero.m_Inv[0].m_Durability);
    EXPECT_EQ(100000u - 5 * price, hero.GetTotalGoldAmount());
    EXPECT_EQ(1024, m_game->m_OpenWindowID);

    // Identify: the window stays open in browse mode until Escape.
    hero.m_Inv[2] = Make(m_helm, 1);
    hero.m_Inv[2].m_Flags = FLG_CURSED;
    click = Later(*m_game, [this](ktest::CXClient& c) {
        ClickCell(c, 19);
        c.tapKey(XK_Escape);
    });
    m_game->ShowKestruneWindow(WND_INVENTORY, INV_IDENTIFY, true, nullptr);
    click.join();
    EXPECT_EQ(FLG_CURSED | FLG_BLESS_KNOWN | FLG_IDENTIFIED, hero.m_Inv[2].m_Flags);

    // Uncurse lifts the curse and keeps the other bits.
    click = Later(*m_game, [this](ktest::CXClient& c) {
        ClickCell(c, 19);
        c.tapKey(XK_Escape);
    });
    m_game->ShowKestruneWindow(WND_INVENTORY, INV_UNCURSE, true, nullptr);
    click.join();
    EXPECT_EQ(FLG_BLESS_KNOWN | FLG_IDENTIFIED, hero.m_Inv[2].m_Flags);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
}

// The window's buttons give up the focus when they are released: the keys stay the inventory's.
// Escape closes it, and B, 1 and Z do not reach the game's commands behind it.
TEST_F(CInvShellTest, AfterAButtonClickTheKeysStayTheWindows)
{
    constexpr uint16_t Draught = 35;
    CHero& hero = *m_game->m_pHero;
    hero.m_Inv[0] = Make(Draught, 2);
    // Quick slot 1 holds a spell the hero has no focus for: a cast would say so in the log.
    hero.m_Spells[0] = {1, 0, 0};
    hero.SetQuickSpell(0, 0);
    hero.m_Focus = 0;
    const std::wstring noFocus = m_game->m_Strings.GetString(L"STR_GAME_MSG_NO_MAGIC_FOCUS");
    bool closedByEscape = false;
    Key(XK_i, false, [&](ktest::CXClient& c) {
        ClickButton(c, 1); // eating: the window waits for the item
        for (KeySym key : {XK_1, XK_b, XK_z})
            c.tapKey(key);
        // The keys are handled, and open nothing.
        ktest::AwaitFrames(m_game->FrameCount(), 10);
        c.tapKey(XK_Escape);
        XFlush(c.display());
        closedByEscape = Eventually([this] { return !m_game->m_InvUp; });
        // Closes what the keys left open, so that the game's nested loops end.
        for (int i = 0; i < 4 && !(!m_game->m_InvUp && m_game->m_OpenWindowID == 1024); ++i) {
            ClickAt(c, 220 + 413, 10 + 10);      // a bestiary's close button
            ClickAt(c, 200 + 280 - 11, 50 + 10); // a spell book's
            ClickAt(c, 30 + 565 - 11, 100 + 10); // the inventory's
            XFlush(c.display());
            ktest::AwaitFrames(m_game->FrameCount(), 10);
        }
    });
    EXPECT_TRUE(closedByEscape);
    EXPECT_EQ(1u, m_game->m_Asked.size()) << "no window opened from behind the inventory";
    EXPECT_EQ(2u, hero.m_Inv[0].m_Count) << "nothing eaten";
    for (const auto& line : m_game->GetLog()->GetMessages())
        EXPECT_NE(noFocus, line.m_Text) << "no quick spell cast from behind the window";
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
}

// An item script's message box: a click on its text takes the focus from it, and Return still
// closes it.
TEST_F(CInvShellTest, ReturnClosesTheScriptsMessageBoxAfterAClickOnItsText)
{
    constexpr uint16_t Notice = 161;
    CHero& hero = *m_game->m_pHero;
    hero.m_Skills[SKILL_READING].m_Level = 10;
    hero.m_Inv[0] = Make(Notice, 1);
    bool closedByReturn = false;
    Key(XK_i, false, [&](ktest::CXClient& c) {
        ClickButton(c, 0);
        ClickCell(c, 17);
        if (!Eventually([this] { return m_game->m_BoxUp && m_game->m_TextX != 0; }))
            return;
        ClickAt(c, m_game->m_TextX, m_game->m_TextY);
        c.tapKey(XK_Return);
        XFlush(c.display());
        closedByReturn = Eventually([this] { return !m_game->m_BoxUp; });
        if (!closedByReturn) {
            ClickAt(c, m_game->m_OkX, m_game->m_OkY);
            XFlush(c.display());
        }
    });
    ASSERT_EQ(1u, m_game->m_Boxes.size());
    EXPECT_TRUE(closedByReturn);
    EXPECT_EQ(1u, hero.m_Inv[0].m_Count);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
}

} // namespace
