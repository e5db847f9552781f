// The hero's crafts in the game: the game object with its shipped data runs in this process under
// Xvfb. Next to an anvil with a hammer in hand, CHero::TrySkill opens the real inventory window in
// choice mode, where a real click from a second X client picks the cast (or Escape closes it
// without a pick); the window is saved as a screenshot while it is open. Next to a furnace, a
// click picks an ingot and the real item choice offers the moulds, where a click on a row and on
// the close button chooses one.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "common/GameTestAccess.h"
#include "creatures/CHero.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/CGUIListBox.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/CAutoMap.h"
#include "game/CGame.h"
#include "game/CLog.h"
#include "game/Game.h"
#include "game/base/CTime.h"
#include "windows/CGUICreateItem.h"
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

constexpr uint16_t Ingot = 40, Cast = 146, Hammer = 156, Charcoal = 157, Mould = 158, Crucible = 159;
constexpr uint16_t Furnace = 220, Anvil = 221;

// The game object of the test writes down the windows it is asked for and, while the inventory
// window is open, what it shows: its mode, whether a pick is set, and one screenshot. While the
// item choice is open it tells the input thread where its second row and its close button are.
class CCraftsGame : public CGame {
public:
    std::vector<std::pair<int, int>> m_Asked; // window id, argument
    int m_Mode = -1;
    bool m_bPickWhileOpen = false;
    std::atomic<bool> m_bShot{false};
    std::atomic<int> m_RowX{0}, m_RowY{0}, m_CloseX{0}, m_CloseY{0};
    std::atomic<int> m_Rows{0};

    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        eng::gui::IGUIElement* root = GetDevice()->getGUIEnvironment()->getRootGUIElement();
        if (auto* choice = dynamic_cast<eng::gui::CGUICreateItem*>(root->getElementFromId(WND_CREATEITEM, true))) {
            auto* list = static_cast<eng::gui::CGUIListBox*>(choice->getList());
            const eng::core::rect<eng::s32> rows = list->getAbsolutePosition();
            const eng::core::rect<eng::s32> close = choice->getBodyCloseButton()->getAbsolutePosition();
            m_RowX = rows.upperLeft.x + 60;
            m_RowY = rows.upperLeft.y + list->getItemHeight() + list->getItemHeight() / 2;
            m_CloseX = (close.upperLeft.x + close.lowerRight.x) / 2;
            m_CloseY = (close.upperLeft.y + close.lowerRight.y) / 2;
            m_Rows = static_cast<int>(list->getItemCount());
        }
        auto* inv = dynamic_cast<eng::gui::CInv*>(root->getElementFromId(WND_INVENTORY, true));
        if (!inv) {
            m_Opened = 0;
            return;
        }
        m_Mode = inv->GetMode();
        m_bPickWhileOpen = m_bPickWhileOpen || eng::gui::CInv::m_Sel.m_Place != CItemRef::IRP_NONE;
        // The third frame drawn with the window open is saved; the player's steps wait for it.
        if (m_bShot || ++m_Opened < 3)
            return;
        eng::video::IVideoDriver* driver = GetDevice()->getVideoDriver();
        if (eng::video::IImage* shot = driver->createScreenShot()) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            driver->writeImageToFile(shot, (dir + "/crafts-choose-cast.bmp").c_str());
            shot->drop();
            m_bShot = true;
        }
    }

protected:
    eng::gui::CGUIKestruneWindow* CreateKestruneWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                       const wchar_t* caption, int argument, bool modal,
                                                       void* data) override
    {
        m_Asked.emplace_back(id, argument);
        return CGame::CreateKestruneWindow(id, parent, caption, argument, modal, data);
    }

private:
    int m_Opened = 0; // frames drawn with the inventory open
};

// A step of real input from a second client once the game has drawn the open window.
std::thread Later(const std::atomic<bool>& ready, std::function<void(ktest::CXClient&)> step)
{
    return std::thread([&ready, step] {
        ktest::PollUntil([&] { return ready.load(); }, std::chrono::milliseconds(10));
        ktest::CXClient client;
        step(client);
        XFlush(client.display());
    });
}

class CGameCraftsTest : public ktest::CGameWindowFixture<ktest::CFrameCounting<CCraftsGame>> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<ktest::CFrameCounting<CCraftsGame>>::SetUp();
        if (HasFatalFailure())
            return;

        // The hero on (3, 7) of an empty location, the anvil east of him.
        m_loc = std::make_unique<CLoc>();
        m_loc->CreateLoc(L"Hollin", 20, 15, 0, 0);
        m_loc->m_ObjectMap.At(4, 7) = Anvil;
        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        hero.m_MaxEnergy = hero.m_Energy = 10000;
        hero.m_Food = hero.m_FoodCapacity;
        hero.m_Skills[SKILL_SMITHING] = {100, 0, 100};
        PlayIn(*m_loc, 3, 7);
        CTime::Reset(0);

        // A weapon of the shipped table for the cast to become; a blessed hammer in the right hand,
        // so the work at level 100 takes 900 turns; a cast of bog iron in slot 0 and a second one in
        // slot 1, which an earlier window left as the pick.
        const std::vector<TItemInfo>& items = m_game->m_Info.items;
        for (uint16_t t = 0; t < items.size() && !m_weapon; ++t)
            if (items[t].category == 1 && items[t].dmg2 > 0 && !(items[t].flags & 0x01))
                m_weapon = t;
        ASSERT_NE(0, m_weapon);
        hero.m_Equip[CHero::SlotRightHand] = CItem(Hammer, 1, false, FLG_BLESSED | FLG_BLESS_KNOWN, 0, MAT_NONE);
        hero.m_Inv[0] = CItem(Cast, 1, false, 0, m_weapon, static_cast<EMatType>(2));
        hero.m_Inv[1] = CItem(Cast, 1, false, 0, m_weapon, static_cast<EMatType>(2));
        eng::gui::CInv::m_Sel.Set(&hero.m_Inv[1], CItemRef::IRP_INVENTORY, 1, 3, 7);
    }

    // TrySkill with the steps of the player while the windows are open.
    void Try(uint16_t skill, std::function<void(ktest::CXClient&)> inWindow)
    {
        std::thread later = Later(m_game->m_bShot, inWindow);
        try {
            m_game->m_pHero->TrySkill(skill);
        } catch (const qv::CException& e) {
            ADD_FAILURE() << std::string(e.GetMesage().begin(), e.GetMesage().end());
        }
        later.join();
        for (int i = 0; i < 20; ++i) {
            m_device->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void ClickAt(ktest::CXClient& c, int x, int y)
    {
        ktest::ClickHandled(c, m_originX + x, m_originY + y, m_game->FrameCount());
    }
    void ClickCell(ktest::CXClient& c, uint16_t id)
    {
        const qv::CPoint at = eng::gui::CInv::GetIDPos(id);
        ClickAt(c, 30 + at.x + 16, 100 + at.y + 16);
    }

    std::vector<std::wstring> Lines()
    {
        std::vector<std::wstring> lines;
        for (const TLogMsg& msg : m_game->GetLog()->GetMessages())
            lines.push_back(msg.m_Text);
        return lines;
    }

    std::wstring S(const wchar_t* id) { return m_game->m_Strings.GetString(id); }

    uint16_t m_weapon = 0;
};

TEST_F(CGameCraftsTest, AClickInTheChoiceWindowPicksTheCastAtTheAnvil)
{
    CHero& hero = *m_game->m_pHero;
    Try(SKILL_SMITHING, [this](ktest::CXClient& c) { ClickCell(c, 17); });
    ASSERT_EQ(1u, m_game->m_Asked.size());
    EXPECT_EQ(std::make_pair(1025, 8), m_game->m_Asked[0]);
    EXPECT_EQ(INV_CHOOSE, m_game->m_Mode);
    EXPECT_FALSE(m_game->m_bPickWhileOpen) << "the earlier pick is forgotten before the window opens";
    EXPECT_TRUE(m_game->m_bShot);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);

    // The clicked cast is worked, not the earlier pick; 900 turns passed.
    const std::vector<std::wstring> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(S(L"STR_SMITHING_START"), lines[lines.size() - 2]);
    const bool made = lines.back() == S(L"STR_SMITHING_SUCCESS");
    EXPECT_TRUE(made || lines.back() == S(L"STR_GAME_MSG_FAIL")) << std::string(lines.back().begin(), lines.back().end());
    EXPECT_GE(CTime::GetGameTimeInSeconds(), 900u);
    EXPECT_EQ(Cast, hero.m_Inv[1].m_Type);
    EXPECT_EQ(1u, hero.m_Inv[1].m_Count);
    EXPECT_EQ(made ? m_weapon : 0, hero.m_Inv[0].m_Count ? hero.m_Inv[0].m_Type : 0);
    if (made) {
        EXPECT_EQ(2, hero.m_Inv[0].m_Material);
    }
    EXPECT_NE(0u, hero.m_Skills[SKILL_SMITHING].m_XP);
    const uint16_t hammer = m_game->m_Info.items[Hammer].durab;
    EXPECT_EQ(hammer - hammer * 5 / 100, hero.m_Equip[CHero::SlotRightHand].m_Durability);
}

TEST_F(CGameCraftsTest, EscapeInTheChoiceWindowPicksNothing)
{
    CHero& hero = *m_game->m_pHero;
    Try(SKILL_SMITHING, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    ASSERT_EQ(1u, m_game->m_Asked.size());
    EXPECT_EQ(std::make_pair(1025, 8), m_game->m_Asked[0]);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    EXPECT_EQ(0u, CTime::GetGameTimeInSeconds());
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(1u, hero.m_Inv[0].m_Count);
    EXPECT_EQ(1u, hero.m_Inv[1].m_Count);
    EXPECT_EQ(10000u, hero.m_Energy);
}

TEST_F(CGameCraftsTest, FoundingAnIngotInAMouldChosenInTheRealItemChoice)
{
    CHero& hero = *m_game->m_pHero;
    m_loc->m_ObjectMap.At(4, 7) = Furnace;
    hero.m_Skills[SKILL_FOUNDING] = {100, 0, 100};
    uint16_t other = 0;
    const std::vector<TItemInfo>& items = m_game->m_Info.items;
    for (uint16_t t = m_weapon + 1; t < items.size() && !other; ++t)
        if (items[t].category >= 1 && items[t].category <= 3 && !(items[t].flags & 0x01))
            other = t;
    ASSERT_NE(0, other);
    // An ingot of bog iron in slot 0, the crucible and the charcoal, and three moulds: one of no
    // item type, which the choice leaves out, so its second row is the blessed mould of slot 6.
    hero.m_Inv[0] = CItem(Ingot, 1, false, 0, 0, static_cast<EMatType>(2));
    hero.m_Inv[1].Clear();
    hero.m_Equip[CHero::SlotRightHand].Clear(); // within the carrying limit
    hero.m_Inv[2] = CItem(Crucible, 1, false, 0, 0, MAT_NONE);
    hero.m_Inv[3] = CItem(Charcoal, 3, false, 0, 0, MAT_NONE);
    hero.m_Inv[4] = CItem(Mould, 1, false, 0, m_weapon, MAT_NONE);
    hero.m_Inv[5] = CItem(Mould, 1, false, 0, 9999, MAT_NONE);
    hero.m_Inv[6] = CItem(Mould, 1, false, FLG_BLESSED, other, MAT_NONE);
    Try(SKILL_FOUNDING, [this](ktest::CXClient& c) {
        ClickCell(c, 17);
        ktest::PollUntil([this] { return m_game->m_Rows != 0; }, std::chrono::milliseconds(10));
        ktest::AwaitFrames(m_game->FrameCount());
        ClickAt(c, m_game->m_RowX, m_game->m_RowY);
        ClickAt(c, m_game->m_CloseX, m_game->m_CloseY);
    });
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1025, 8}, {1044, 0}}), m_game->m_Asked);
    EXPECT_EQ(2, m_game->m_Rows);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    const std::vector<std::wstring> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(S(L"STR_FOUNDING_START"), lines[lines.size() - 2]);
    EXPECT_EQ(S(L"STR_FOUNDING_SUCCESS"), lines.back()); // the blessed mould makes it certain
    EXPECT_GE(CTime::GetGameTimeInSeconds(), 1800u);
    // The ingot and a piece of charcoal are used up; the cast of the chosen mould's item type.
    EXPECT_EQ(2u, hero.m_Inv[3].m_Count);
    CItem cast;
    for (const CItem& item : hero.m_Inv)
        if (item.m_Count && item.m_Type == Cast)
            cast = item;
    EXPECT_EQ(other, cast.m_Extra);
    EXPECT_EQ(2, cast.m_Material);
    for (const CItem& item : hero.m_Inv)
        EXPECT_FALSE(item.m_Count && item.m_Type == Ingot) << "no ingot is left";
    // The chosen mould and the crucible wear by 1 % of their base durability.
    EXPECT_EQ(items[Mould].durab - items[Mould].durab / 100, hero.m_Inv[6].m_Durability);
    EXPECT_EQ(items[Mould].durab, hero.m_Inv[4].m_Durability);
    EXPECT_EQ(items[Crucible].durab - items[Crucible].durab / 100, hero.m_Inv[2].m_Durability);
}

} // namespace
