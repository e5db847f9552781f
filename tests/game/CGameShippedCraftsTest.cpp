// The crafts practised in the shipped world by new heroes, in the game object with the shipped data
// under Xvfb. Each hero is made by New Game through the creation window (a starting set and two
// craft skills), buys and sells at Brisca Fenwold's through the trade window at her prices, talks
// with the townsfolk through the conversation window, and works as the skills window starts it
// (CHero::TrySkill): the choice windows the crafts open and the answers of a conversation are
// clicks posted to the GUI, and the hours of the work pass through the game's own turns. A miner
// and founder breaks the gold seam of the barrow, smelts the ore at the town's furnace into an
// ingot and pours the ingot into the forge's mould; a second hero, a smith, beats the cast at the
// anvil into the mould's item. Every such work runs to its end on the food the hero starts with and
// the baskets of provisions he bought: no hunger warning cuts it short. A third hero does all of it
// alone, after the coin-keeper has taught him the craft creation did not give him.

#include <gtest/gtest.h>

#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/CGUIListBox.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "game/CCharacterCreation.h"
#include "game/CDialog.h"
#include "game/CGame.h"
#include "game/CLog.h"
#include "game/base/EWindowID.h"
#include "game/base/CTime.h"
#include "items/CItem.h"
#include "items/TInvActionFlags.h"
#include "windows/CGUICreateItem.h"
#include "windows/CInv.h"
#include "windows/CTrade.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include "common/GameWindowFixture.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Item types and objects of the crafts in the shipped tables.
constexpr uint16_t Gold = 9, Ingot = 40, Pick = 144, Cast = 146, GoldOre = 151, Hammer = 156, Charcoal = 157,
                   Mould = 158, Crucible = 159, Basket = 197;
constexpr uint16_t SlingStone = 85;
constexpr uint16_t FirstLode = 199, LastLode = 219;
constexpr uint16_t Ores[] = {145, 147, 148, 149, 150, 151, 152}; // three lodes each
constexpr uint8_t GoldMaterial = 7;
// Entries of the creation window's skill lists: reading, swimming, smithing, mining, founding, ...
constexpr int SmithingEntry = 2, MiningEntry = 3, FoundingEntry = 4;
// The smith's cell of Odrenholm's forge, between the furnace (24, 12) and the anvil (26, 12).
constexpr uint16_t ForgeX = 25, ForgeY = 12;
// The seed of the draws that end each work: mined ore that is not cursed, a blow that takes.
constexpr int32_t WorkSeed = 1;

using eng::gui::CCharacterCreation;
using TStep = std::function<void(CCharacterCreation&)>;

eng::SEvent GuiEvent(eng::gui::IGUIElement* caller, eng::gui::EGUI_EVENT_CODE code)
{
    eng::SEvent e{};
    e.Kind = eng::EK_GUI_EVENT;
    e.Gui.Caller = caller;
    e.Gui.Code = code;
    return e;
}

// A press and release of the left button at a point of the game window, as the device posts it.
void Click(eng::gui::IGUIEnvironment* env, int x, int y)
{
    for (eng::EMOUSE_EVENT_KIND kind : {eng::MK_MOVED, eng::MK_LEFT_DOWN, eng::MK_LEFT_UP}) {
        eng::SEvent e{};
        e.Kind = eng::EK_MOUSE_INPUT;
        e.Mouse.Event = kind;
        e.Mouse.X = x;
        e.Mouse.Y = y;
        env->postEventFromUser(e);
    }
}

qv::CPoint Centre(eng::gui::IGUIElement* element)
{
    const eng::core::rect<eng::s32> r = element->getAbsolutePosition();
    return qv::CPoint((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
}

// One step of a conversation as the player saw it: what the talker said and the answers offered.
struct TTalkStep {
    std::wstring speech;
    std::vector<std::wstring> answers;
};

// The game of the test: its frames play the player's part in the windows that open. While the
// creation window is open each frame runs the next creation step; while the inventory window is
// open, a click on the hero's first inventory slot (or else the first sack cell) holding the
// wanted item type; while the item choice is open, a click on the wanted row and on the close
// button; while a conversation is open, a click on the next wanted answer. A window left open
// with nothing to do is closed after a while, as a failure.
class CCraftsPlayGame : public CGame {
public:
    std::deque<TStep> m_Creation;
    uint16_t m_Pick = 0; // the item type the inventory window is clicked on
    int m_Row = -1;      // the row of the item choice
    std::vector<int> m_ChoiceRows; // how many rows each item choice offered
    std::deque<std::wstring> m_Answers; // the answers to click, in turn
    std::vector<TTalkStep> m_Talk;      // the steps of the conversations, as they were answered
    // While not 0, every frame gives the random source this seed: the frames of a work follow
    // its turns, so the draws after its last turn (the craft's own) come from the seed whatever
    // the drawing drew meanwhile.
    int32_t m_Seed = 0;

    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        if (m_Seed)
            qv::CRnd::Reset(m_Seed);
        eng::gui::IGUIEnvironment* env = GetDevice()->getGUIEnvironment();
        eng::gui::IGUIElement* root = env->getRootGUIElement();
        if (auto* creation = dynamic_cast<CCharacterCreation*>(root->getElementFromId(WND_CREATION, true))) {
            if (!m_Creation.empty()) {
                const TStep step = m_Creation.front();
                m_Creation.pop_front();
                step(*creation);
            } else if (Idle()) {
                creation->OnEvent(GuiEvent(creation->getCancelButton(), eng::gui::EGET_BUTTON_CLICKED));
            }
            return;
        }
        if (auto* inv = dynamic_cast<eng::gui::CInv*>(root->getElementFromId(WND_INVENTORY, true))) {
            uint16_t cell = 0;
            for (uint16_t i = 0; m_Pick && !cell && i < CHero::InvSlots; ++i)
                if (m_pHero->m_Inv[i].m_Count != 0 && m_pHero->m_Inv[i].m_Type == m_Pick)
                    cell = static_cast<uint16_t>(17 + i);
            for (size_t i = 0; m_Pick && !cell && i < std::min<size_t>(m_pHero->m_Sack.size(), 8); ++i)
                if (m_pHero->m_Sack[i].m_Count != 0 && m_pHero->m_Sack[i].m_Type == m_Pick)
                    cell = static_cast<uint16_t>(47 + i);
            if (cell) {
                const qv::CPoint at = eng::gui::CInv::GetIDPos(cell);
                m_Pick = 0;
                Click(env, inv->GetWndX() + at.x + 16, inv->GetWndY() + at.y + 16);
                return;
            }
            if (Idle())
                inv->OnEvent(GuiEvent(inv->getCloseButton(), eng::gui::EGET_BUTTON_CLICKED));
            return;
        }
        if (auto* choice = dynamic_cast<eng::gui::CGUICreateItem*>(root->getElementFromId(WND_CREATEITEM, true))) {
            auto* list = static_cast<eng::gui::CGUIListBox*>(choice->getList());
            if (m_Row >= 0 && m_Row < static_cast<int>(list->getItemCount())) {
                m_ChoiceRows.push_back(static_cast<int>(list->getItemCount()));
                const eng::core::rect<eng::s32> rows = list->getAbsolutePosition();
                const int height = list->getItemHeight();
                Click(env, rows.upperLeft.x + 60, rows.upperLeft.y + height * m_Row + height / 2);
                const qv::CPoint close = Centre(choice->getBodyCloseButton());
                Click(env, close.x, close.y);
                m_Row = -1;
                return;
            }
            if (Idle())
                choice->OnEvent(GuiEvent(choice->getCloseButton(), eng::gui::EGET_BUTTON_CLICKED));
            return;
        }
        if (auto* talk = dynamic_cast<CDialog*>(root->getElementFromId(WND_DIALOG, true))) {
            TTalkStep step{talk->GetSpeechBox()->getText(), {}};
            eng::gui::CGUIXButton* wanted = nullptr;
            eng::gui::CGUIXButton* last = nullptr;
            for (int i = 0; i < CDialog::AnswerCount; ++i) {
                eng::gui::CGUIXButton* answer = talk->GetAnswerButton(i);
                if (!answer->isVisible())
                    continue;
                step.answers.push_back(answer->getText());
                last = answer;
                if (!m_Answers.empty() && step.answers.back() == m_Answers.front())
                    wanted = answer;
            }
            if (!wanted && last && Idle()) {
                m_Answers.clear(); // the wanted answer is not offered: the conversation is left
                wanted = last;
            }
            if (wanted) {
                m_Idle = 0;
                if (!m_Answers.empty())
                    m_Answers.pop_front();
                m_Talk.push_back(step);
                const qv::CPoint at = Centre(wanted);
                Click(env, at.x, at.y);
            }
            return;
        }
        m_Idle = 0;
    }

private:
    bool Idle()
    {
        if (++m_Idle < 400)
            return false;
        ADD_FAILURE() << "a window was left open with nothing to do";
        m_Idle = 0;
        return true;
    }

    int m_Idle = 0;
};

class CGameShippedCraftsTest : public ktest::CGameWindowFixture<CCraftsPlayGame> {
protected:
    CHero& Hero() { return *m_game->m_pHero; }
    CLoc& Here() { return *m_game->m_pCurLoc; }

    // New Game with the creation window: the two skills of the entries given, the set with the
    // least gold (or the most), then OK. The sets' gold is noted.
    void NewHero(int first, int second, bool richest = false)
    {
        m_game->m_Creation = {
            [this](CCharacterCreation& w) {
                m_SetGold.clear();
                for (const CCharacterCreation::ItemSet& set : w.GetItemSets()) {
                    uint32_t gold = 0;
                    for (const CItem& item : set.m_Items)
                        gold += item.m_Type == Gold ? item.m_Count : 0;
                    m_SetGold.push_back(gold);
                }
            },
            [this, first, second, richest](CCharacterCreation& w) {
                size_t chosen = 0;
                for (size_t s = 1; s < m_SetGold.size(); ++s)
                    if (richest ? m_SetGold[s] > m_SetGold[chosen] : m_SetGold[s] < m_SetGold[chosen])
                        chosen = s;
                w.getItemSetBar()->setPos(static_cast<eng::s32>(chosen));
                w.OnEvent(GuiEvent(w.getItemSetBar(), eng::gui::EGET_SCROLL_BAR_CHANGED));
                w.getSkillList(0)->setSelected(first);
                w.OnEvent(GuiEvent(w.getSkillList(0), eng::gui::EGET_COMBO_BOX_CHANGED));
                w.getSkillList(1)->setSelected(second);
                w.OnEvent(GuiEvent(w.getSkillList(1), eng::gui::EGET_COMBO_BOX_CHANGED));
            },
            [](CCharacterCreation& w) { w.OnEvent(GuiEvent(w.getOKButton(), eng::gui::EGET_BUTTON_CLICKED)); },
        };
        m_game->ChangeState(GS_MAINMENU);
        m_game->New();
        ASSERT_EQ(GS_PLAYING, m_game->GetGameState());
        ASSERT_NE(nullptr, m_game->m_pCurLoc);
        ASSERT_EQ(L"odrenholm.map", Here().m_FileName);
        ASSERT_FALSE(m_SetGold.empty());
    }

    uint32_t ThinnestPurse() const
    {
        uint32_t least = ~0u;
        for (uint32_t gold : m_SetGold)
            least = std::min(least, gold);
        return least;
    }

    // Pieces of the type in the hero's inventory and sack.
    uint64_t Carried(uint16_t type)
    {
        uint64_t n = 0;
        for (const CItem& item : Hero().m_Inv)
            n += item.m_Count != 0 && item.m_Type == type ? item.m_Count : 0;
        for (const CItem& item : Hero().m_Sack)
            n += item.m_Count != 0 && item.m_Type == type ? item.m_Count : 0;
        return n;
    }
    // Pieces of the type in the sack alone.
    uint64_t InSack(uint16_t type)
    {
        uint64_t n = 0;
        for (const CItem& item : Hero().m_Sack)
            n += item.m_Count != 0 && item.m_Type == type ? item.m_Count : 0;
        return n;
    }

    const CItem* CarriedItem(uint16_t type)
    {
        for (const CItem& item : Hero().m_Inv)
            if (item.m_Count != 0 && item.m_Type == type)
                return &item;
        for (const CItem& item : Hero().m_Sack)
            if (item.m_Count != 0 && item.m_Type == type)
                return &item;
        return nullptr;
    }

    // The index among the town's creatures of the townsperson with the dialog script.
    int Npc(const wchar_t* script)
    {
        const std::vector<CMonster*>& list = Here().m_Monsters;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->Class() == CLASS_NPC && static_cast<CNpc*>(list[i])->m_ScriptFile == script)
                return static_cast<int>(i);
        ADD_FAILURE() << "no " << qv::UnicodeToStr(script) << " in " << qv::UnicodeToStr(Here().m_Name);
        return -1;
    }
    int Brisca() { return Npc(L"brisca.k"); }

    // A conversation with the townsperson of the script, as the talk command opens it; the answers
    // are clicked in turn. The steps the player saw are returned.
    std::vector<TTalkStep> Talk(const wchar_t* script, std::vector<std::wstring> answers)
    {
        const int who = Npc(script);
        if (who < 0)
            return {};
        m_game->m_Talk.clear();
        m_game->m_Answers.assign(answers.begin(), answers.end());
        m_game->ShowGameWindow(WND_DIALOG, who, nullptr);
        EXPECT_TRUE(m_game->m_Answers.empty()) << "every answer was offered";
        EXPECT_EQ(WND_NONE, m_game->m_OpenWindowID);
        return m_game->m_Talk;
    }

    // A trade window with Brisca, as her trade answer opens it.
    eng::gui::CTrade* OpenTrade()
    {
        const int brisca = Brisca();
        if (brisca < 0)
            return nullptr;
        eng::gui::IGUIEnvironment* env = m_device->getGUIEnvironment();
        auto* trade = new eng::gui::CTrade(env, env->getRootGUIElement(), L"Trade", WND_TRADE, nullptr);
        trade->Init(uint32_t(brisca));
        return trade;
    }

    void CloseTrade(eng::gui::CTrade* trade)
    {
        m_device->getGUIEnvironment()->removeFocus(trade);
        trade->remove();
    }

    // One deal with Brisca: the hero's stacks that sold picks go to the sell pane, count pieces of
    // each wanted type from her goods to the buy pane, and gold for what the offer falls short of
    // the price; the deal is struck with Sell when she owes him the difference, else with Exchange.
    void Deal(const std::function<bool(const CItem&)>& sold, const std::map<uint16_t, uint32_t>& wanted)
    {
        eng::gui::CTrade* trade = OpenTrade();
        ASSERT_NE(nullptr, trade);
        for (uint16_t k = 0; k < CHero::InvSlots; ++k) {
            if (Hero().m_Inv[k].m_Count != 0 && sold(Hero().m_Inv[k])) {
                EXPECT_TRUE(trade->MoveItem(static_cast<uint16_t>(400 + k), 300, 0)) << "slot " << k;
            }
        }
        for (const auto& [type, count] : wanted) {
            const std::vector<CItem>& goods = trade->GetGoods();
            size_t k = 0;
            while (k < goods.size() && !(goods[k].m_Count >= count && goods[k].m_Type == type))
                ++k;
            EXPECT_LT(k, goods.size()) << "Brisca has no " << count << " of type " << type;
            EXPECT_LT(k, 30u) << "on the first page";
            if (k < goods.size() && k < 30) {
                EXPECT_TRUE(trade->MoveItem(static_cast<uint16_t>(100 + k), 200, count));
            }
        }
        EXPECT_LE(trade->GetBuyPrice(), Carried(Gold) + trade->GetSellPrice()) << "the hero can pay";
        // What the goods offered do not cover he pays in gold: she gives no change.
        if (trade->GetBuyPrice() > trade->GetSellPrice())
            for (uint16_t k = 0; k < CHero::InvSlots; ++k)
                if (Hero().m_Inv[k].m_Count != 0 && Hero().m_Inv[k].m_Type == Gold) {
                    const uint64_t owed = trade->GetBuyPrice() - trade->GetSellPrice();
                    EXPECT_TRUE(trade->MoveItem(static_cast<uint16_t>(400 + k), 300,
                                                static_cast<uint32_t>(std::min<uint64_t>(owed, Hero().m_Inv[k].m_Count))));
                    break;
                }
        if (trade->GetSellPrice() > trade->GetBuyPrice())
            trade->DoSell();
        else
            trade->DoExchange();
        EXPECT_EQ(0u, trade->GetBuySlot(0).m_Count) << "the deal is struck";
        EXPECT_EQ(0u, trade->GetSellSlot(0).m_Count) << "the deal is struck";
        CloseTrade(trade);
    }
    static bool AllButGold(const CItem& item) { return item.m_Type != Gold; }
    static std::function<bool(const CItem&)> OfType(uint16_t type)
    {
        return [type](const CItem& item) { return item.m_Type == type; };
    }

    // The hero's hands emptied into his pack, as dragging them there does.
    void EmptyHands()
    {
        for (uint16_t slot : {CHero::SlotRightHand, CHero::SlotLeftHand}) {
            CItem& held = Hero().m_Equip[slot];
            if (held.m_Count == 0)
                continue;
            bool curse = false;
            ASSERT_TRUE(Hero().Unwield(held, curse));
            const CItem item = held;
            held.Clear();
            ASSERT_EQ(CHero::InvAdded, Hero().InvAdd(item));
        }
    }

    // The carried stack of the type into the hero's hand.
    void Wield(uint16_t type)
    {
        for (CItem& item : Hero().m_Inv)
            if (item.m_Count != 0 && item.m_Type == type) {
                const CItem one = item;
                ASSERT_TRUE(Hero().EquipAdd(one));
                Hero().Wield(one);
                item.Clear();
                return;
            }
        FAIL() << "no item of type " << type << " to wield";
    }

    // What lies on the hero's cell of the type into his pack, as the floor pane's drag does.
    void PickUp(uint16_t type)
    {
        std::vector<CItem>& floor = Here().m_ItemMap.At(Hero().m_PosX, Hero().m_PosY);
        for (size_t i = 0; i < floor.size(); ++i)
            if (floor[i].m_Type == type) {
                ASSERT_EQ(CHero::InvAdded, Hero().InvAdd(floor[i])) << "type " << type;
                floor.erase(floor.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        FAIL() << "nothing of type " << type << " on the hero's cell";
    }

    // The carried stack of the type onto the hero's cell, as the floor pane's drag does.
    void PutDown(uint16_t type)
    {
        for (CItem& item : Hero().m_Inv)
            if (item.m_Count != 0 && item.m_Type == type) {
                Here().AddItem(Hero().m_PosX, Hero().m_PosY, item);
                item.Clear();
                return;
            }
        FAIL() << "no item of type " << type << " to put down";
    }

    // The eat command: the inventory window opened to eat, a click on a basket of provisions.
    void EatABasket()
    {
        const uint64_t before = Carried(Basket);
        const uint32_t food = Hero().m_Food;
        m_game->m_Pick = Basket;
        m_game->ShowGameWindow(WND_INVENTORY, INV_EATDRINK, nullptr);
        ASSERT_EQ(before - 1, Carried(Basket)) << "a basket eaten";
        EXPECT_EQ(food + Nutrition(Basket), Hero().m_Food);
    }

    uint32_t Nutrition(uint16_t type) const { return m_game->m_Info.items[type].nutrition; }

    // Enters the world cell of the UID at (x, y).
    void Enter(const wchar_t* uid, uint16_t x, uint16_t y)
    {
        bool entered = false;
        m_game->m_pWorld->Enter(uid, entered, x, y);
        ASSERT_TRUE(entered) << qv::UnicodeToStr(uid);
        m_game->CenterView();
    }

    // The messages logged since the count of messages given was the one given (the log trims its
    // oldest lines as the turns pass).
    std::vector<std::wstring> LinesSince(size_t given)
    {
        const auto& messages = m_game->GetLog()->GetMessages();
        const size_t n = std::min(m_game->GetLog()->GetMessagesGiven() - given, messages.size());
        std::vector<std::wstring> lines;
        for (size_t i = messages.size() - n; i < messages.size(); ++i)
            lines.push_back(messages[i].m_Text);
        return lines;
    }
    size_t LineCount() { return m_game->GetLog()->GetMessagesGiven(); }

    std::wstring S(const wchar_t* id) { return m_game->m_Strings.GetString(id); }

    // One attempt of the craft: TrySkill with the item the inventory window is to pick (and the
    // item choice's row); its closing draws come from WorkSeed. The lines it logged, and the game
    // seconds it took, are returned.
    std::vector<std::wstring> Attempt(uint16_t skill, uint16_t pick, uint64_t& seconds)
    {
        const size_t from = LineCount();
        const uint64_t before = CTime::GetGameTimeInSeconds();
        m_game->m_Pick = pick;
        m_game->m_Row = skill == SKILL_FOUNDING && pick == Ingot ? 0 : -1;
        m_game->m_Seed = WorkSeed;
        Hero().TrySkill(skill);
        m_game->m_Seed = 0;
        m_game->m_Pick = 0;
        seconds = CTime::GetGameTimeInSeconds() - before;
        return LinesSince(from);
    }
    static std::string Joined(const std::vector<std::wstring>& lines)
    {
        std::string log;
        for (const std::wstring& line : lines)
            log += "\n  " + qv::UnicodeToStr(line);
        return log;
    }
    static bool Has(const std::vector<std::wstring>& lines, const std::wstring& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The checks of a finished work: it ran its whole length of turns (at least that many game
    // seconds), uninterrupted, and ended with the success line; with fed, no hunger warning came
    // and the hero is still fed.
    void Finished(const std::vector<std::wstring>& lines, uint64_t seconds, uint32_t turns, const wchar_t* start,
                  const wchar_t* success, bool fed)
    {
        const std::string log = Joined(lines);
        EXPECT_GE(seconds, turns) << log;
        EXPECT_FALSE(Has(lines, S(L"STR_GAME_MSG_INTERRUPTED"))) << log;
        EXPECT_TRUE(Has(lines, S(start))) << log;
        EXPECT_TRUE(Has(lines, S(success))) << log;
        EXPECT_GT(Hero().m_HP, 0u);
        if (fed) {
            EXPECT_FALSE(Has(lines, S(L"STR_GAME_MSG_HUNGRY"))) << log;
            EXPECT_GT(Hero().m_Food, 1000u) << "still fed";
        }
    }

    // One attempt of the craft, which must run to its end on the food the hero has.
    void Work(uint16_t skill, uint16_t pick, uint32_t turns, const wchar_t* start, const wchar_t* success)
    {
        uint64_t seconds = 0;
        const std::vector<std::wstring> lines = Attempt(skill, pick, seconds);
        Finished(lines, seconds, turns, start, success, true);
    }

    // The craft worked until it ends: whenever the hunger warning cuts it short, the hero eats a
    // basket of provisions, bought at Brisca's when he carries none, and starts it again. A
    // warning in the work's last turn leaves it whole.
    void WorkFed(uint16_t skill, uint16_t pick, uint32_t turns, const wchar_t* start, const wchar_t* success)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            uint64_t seconds = 0;
            const std::vector<std::wstring> lines = Attempt(skill, pick, seconds);
            if (!Has(lines, S(L"STR_GAME_MSG_HUNGRY")) || Has(lines, S(success))) {
                Finished(lines, seconds, turns, start, success, false);
                return;
            }
            EXPECT_TRUE(Has(lines, S(L"STR_GAME_MSG_INTERRUPTED"))) << Joined(lines);
            if (Carried(Basket) == 0) {
                ASSERT_NO_FATAL_FAILURE(Deal([](const CItem&) { return false; }, {{Basket, 1}}));
            }
            ASSERT_NO_FATAL_FAILURE(EatABasket());
        }
        ADD_FAILURE() << "the work never ended";
    }

    // The hero sleeps hour by hour until his energy is whole again, as the rest window's hour does;
    // when the hunger warning wakes him he eats a basket of provisions (bought at Brisca's when he
    // carries none).
    void RestFully()
    {
        for (int hour = 0; hour < 48 && Hero().m_Energy < Hero().m_MaxEnergy; ++hour) {
            const size_t from = LineCount();
            Hero().Rest(REST_HOUR);
            if (!Has(LinesSince(from), S(L"STR_GAME_MSG_HUNGRY")))
                continue;
            if (Carried(Basket) == 0) {
                ASSERT_NO_FATAL_FAILURE(Deal([](const CItem&) { return false; }, {{Basket, 1}}));
            }
            ASSERT_NO_FATAL_FAILURE(EatABasket());
        }
        EXPECT_EQ(Hero().m_MaxEnergy, Hero().m_Energy) << "rested";
    }
    std::vector<uint32_t> m_SetGold; // the gold of each starting set
};

// The goods of each craft, as Brisca's trade window prices them, cost no more than the thinnest
// purse a new hero starts with: a pick and a basket of provisions to mine; a crucible, a sack of
// charcoal and a basket to found (the moulds lie at the forge); a hammer and a basket to smith.
TEST_F(CGameShippedCraftsTest, TheThinnestPurseBuysTheGoodsOfEachCraft)
{
    NewHero(MiningEntry, FoundingEntry);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(ThinnestPurse(), Carried(Gold)) << "the hero starts with the set's gold";
    eng::gui::CTrade* trade = OpenTrade();
    ASSERT_NE(nullptr, trade);
    const struct {
        const char* craft;
        std::vector<uint16_t> goods;
    } crafts[] = {
        {"mining", {Pick, Basket}},
        {"founding", {Crucible, Charcoal, Basket}},
        {"smithing", {Hammer, Basket}},
    };
    for (const auto& craft : crafts) {
        SCOPED_TRACE(craft.craft);
        uint64_t price = 0;
        for (uint16_t type : craft.goods) {
            const CItem* offered = nullptr;
            for (const CItem& item : trade->GetGoods())
                if (item.m_Count != 0 && item.m_Type == type)
                    offered = &item;
            ASSERT_NE(nullptr, offered) << "Brisca sells type " << type;
            CItem one = *offered;
            one.m_Count = 1;
            price += trade->CalcItemPrice(one, 1);
        }
        EXPECT_LE(price, ThinnestPurse());
    }
    CloseTrade(trade);
}

// The thinnest purse is the sling set's: its hero, once his stones are shot, buys more at Brisca's.
TEST_F(CGameShippedCraftsTest, TheSlingSetsHeroBuysStonesAgain)
{
    NewHero(MiningEntry, FoundingEntry);
    if (HasFatalFailure())
        return;
    const auto stones = [this] {
        uint64_t n = Carried(SlingStone);
        for (const CItem& item : Hero().m_Equip)
            n += item.m_Count != 0 && item.m_Type == SlingStone ? item.m_Count : 0;
        return n;
    };
    const uint64_t before = stones(), gold = Carried(Gold);
    ASSERT_GT(before, 0u) << "the set brings stones";
    Deal([](const CItem&) { return false; }, {{SlingStone, 5}});
    EXPECT_EQ(before + 5, stones());
    EXPECT_LT(Carried(Gold), gold) << "paid in gold";
}

TEST_F(CGameShippedCraftsTest, ANewMinerSmeltsTheBarrowsGoldAndANewSmithBeatsItIntoTheMouldsItem)
{
    // The miner and founder. He sells what his set gave him but gold, and buys a pick and two
    // baskets of provisions.
    NewHero(MiningEntry, FoundingEntry);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(1, Hero().m_Skills[SKILL_MINING].m_Level);
    EXPECT_EQ(1, Hero().m_Skills[SKILL_FOUNDING].m_Level);
    EXPECT_EQ(0, Hero().m_Skills[SKILL_SMITHING].m_Level);
    ASSERT_NO_FATAL_FAILURE(EmptyHands());
    ASSERT_NO_FATAL_FAILURE(Deal(AllButGold, {{Pick, 1}, {Basket, 2}}));
    ASSERT_EQ(1u, Carried(Pick));
    ASSERT_EQ(2u, Carried(Basket));
    ASSERT_NO_FATAL_FAILURE(Wield(Pick));

    // The barrow, cleared of its risen dead as a hero clears it before he works there; he stands on
    // the first lode of its seam.
    ASSERT_NO_FATAL_FAILURE(Enter(L"barrow", 0, 8));
    ASSERT_EQ(L"barrow.map", Here().m_FileName);
    m_game->KillEmAll();
    std::vector<qv::CPoint> lodes;
    for (uint16_t y = 0; y < Here().m_Height; ++y)
        for (uint16_t x = 0; x < Here().m_Width; ++x)
            if (Here().m_ObjectMap.At(x, y) >= FirstLode && Here().m_ObjectMap.At(x, y) <= LastLode)
                lodes.emplace_back(x, y);
    ASSERT_FALSE(lodes.empty());
    const qv::CPoint lode = lodes.front();
    Here().m_MonsterMap.At(Hero().m_PosX, Hero().m_PosY) = NO_MONSTER;
    Hero().m_PosX = uint16_t(lode.x);
    Hero().m_PosY = uint16_t(lode.y);
    Here().m_MonsterMap.At(Hero().m_PosX, Hero().m_PosY) = HERO_MARKER;
    EXPECT_EQ(GoldOre, Ores[(Here().m_ObjectMap.At(uint16_t(lode.x), uint16_t(lode.y)) - FirstLode) / 3]);

    // Mining at level 1: 18000 turns. A full stomach lasts 9000 of them before the hunger warning;
    // a basket of provisions on top lasts the work.
    ASSERT_NO_FATAL_FAILURE(EatABasket());
    Work(SKILL_MINING, 0, 18000, L"STR_MINING_START", L"STR_MINING_SUCCESS");
    EXPECT_EQ(NO_OBJECT, Here().m_ObjectMap.At(uint16_t(lode.x), uint16_t(lode.y))) << "the lode is broken";
    ASSERT_NO_FATAL_FAILURE(PickUp(GoldOre));
    ASSERT_EQ(1u, Carried(GoldOre));

    // Back to the forge of Odrenholm with the ore. A second deal: the pick sold, a crucible and a
    // basket bought. The forge's blessed charcoal and its blessed mould are taken up from the
    // smith's cell.
    ASSERT_NO_FATAL_FAILURE(Enter(L"odrenholm", ForgeX, ForgeY));
    ASSERT_EQ(L"odrenholm.map", Here().m_FileName);
    EXPECT_EQ(220, Here().m_ObjectMap.At(ForgeX - 1, ForgeY));
    EXPECT_EQ(221, Here().m_ObjectMap.At(ForgeX + 1, ForgeY));
    ASSERT_NO_FATAL_FAILURE(EmptyHands());
    ASSERT_NO_FATAL_FAILURE(Deal(OfType(Pick), {{Crucible, 1}, {Basket, 1}}));
    ASSERT_EQ(1u, Carried(Crucible));
    ASSERT_EQ(2u, Carried(Basket));
    ASSERT_NO_FATAL_FAILURE(EatABasket());
    ASSERT_NO_FATAL_FAILURE(PickUp(Charcoal));
    const std::vector<CItem>& forge = Here().m_ItemMap.At(ForgeX, ForgeY);
    for (const CItem& item : forge)
        if (item.m_Type == Mould && (item.m_Flags & FLG_BLESSED)) {
            ASSERT_EQ(CHero::InvAdded, Hero().InvAdd(item));
            break;
        }
    ASSERT_EQ(1u, Carried(Mould));
    const uint32_t made = CarriedItem(Mould)->m_Extra;
    ASSERT_LT(made, m_game->m_Info.items.size());

    // Founding the ore at level 1: 14400 turns on a basket; the blessed charcoal makes it take.
    Work(SKILL_FOUNDING, GoldOre, 14400, L"STR_FOUNDING_START", L"STR_FOUNDING_SUCCESS");
    EXPECT_EQ(0u, Carried(GoldOre));
    ASSERT_EQ(1u, Carried(Ingot));
    EXPECT_EQ(GoldMaterial, CarriedItem(Ingot)->m_Material) << "gold, the material of the ore";

    // Founding the ingot in the mould, the item choice's only row: a cast of the mould's item.
    ASSERT_NO_FATAL_FAILURE(EatABasket());
    Work(SKILL_FOUNDING, Ingot, 14400, L"STR_FOUNDING_START", L"STR_FOUNDING_SUCCESS");
    EXPECT_EQ(std::vector<int>{1}, m_game->m_ChoiceRows);
    EXPECT_EQ(0u, Carried(Ingot));
    ASSERT_EQ(1u, Carried(Cast));
    const CItem cast = *CarriedItem(Cast);
    EXPECT_EQ(made, cast.m_Extra);
    EXPECT_EQ(GoldMaterial, cast.m_Material);

    // The smith, a second new hero with the same purse. He sells his set's goods, buys a hammer,
    // takes the cast over and walks from the ferry to the smith's cell.
    NewHero(SmithingEntry, FoundingEntry);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(1, Hero().m_Skills[SKILL_SMITHING].m_Level);
    EXPECT_EQ(0, Hero().m_Skills[SKILL_MINING].m_Level);
    ASSERT_NO_FATAL_FAILURE(EmptyHands());
    ASSERT_NO_FATAL_FAILURE(Deal(AllButGold, {{Hammer, 1}}));
    ASSERT_NO_FATAL_FAILURE(Wield(Hammer));
    ASSERT_EQ(CHero::InvAdded, Hero().InvAdd(cast));
    while (Hero().m_PosX < ForgeX) {
        const uint16_t x = Hero().m_PosX;
        Hero().Move(HEAD_SE, false, false);
        ASSERT_EQ(x + 1, Hero().m_PosX) << "a step south-east";
    }
    ASSERT_EQ(qv::CPoint(ForgeX, ForgeY), qv::CPoint(Hero().m_PosX, Hero().m_PosY));

    // Smithing at level 1: 7200 turns, which the full stomach he started with lasts. Half of the
    // blows at level 1 take; the seed of the work's closing draws is one where this one does.
    Work(SKILL_SMITHING, Cast, 7200, L"STR_SMITHING_START", L"STR_SMITHING_SUCCESS");
    EXPECT_EQ(0u, Carried(Cast));
    ASSERT_EQ(1u, Carried(static_cast<uint16_t>(made))) << "the mould's item";
    EXPECT_EQ(GoldMaterial, CarriedItem(static_cast<uint16_t>(made))->m_Material);
}

// One new hero goes the whole way. Creation gives him founding and smithing; the coin-keeper
// teaches him the mining he lacks for his fee, and offers no lesson in a craft he has. Then he
// breaks the barrow's gold, smelts it at the forge, casts the ingot in the forge's mould and
// beats the cast into the mould's item, buying each craft's goods at Brisca's as he goes and
// eating whenever hunger cuts a work short.
TEST_F(CGameShippedCraftsTest, OneNewHeroLearnsTheCraftHeLacksAndGoesFromOreToTheMouldsItem)
{
    constexpr uint64_t Fee = 20;
    const std::wstring Crafts = L"Do you know the crafts of the forge?";
    NewHero(SmithingEntry, FoundingEntry, true);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(0, Hero().m_Skills[SKILL_MINING].m_Level);
    ASSERT_EQ(1, Hero().m_Skills[SKILL_SMITHING].m_Level);
    ASSERT_EQ(1, Hero().m_Skills[SKILL_FOUNDING].m_Level);

    const uint64_t purse = Carried(Gold);
    ASSERT_GE(purse, Fee) << "a new hero pays his lesson";
    std::vector<TTalkStep> talk = Talk(L"ilvo.k", {Crafts, L"Teach me mining.", L"Thank you."});
    ASSERT_EQ(3u, talk.size());
    EXPECT_EQ((std::vector<std::wstring>{L"Teach me mining.", L"Where do I find ore?", L"What does the forge need?",
                                         L"Later, perhaps."}),
              talk[1].answers)
        << "only the craft he lacks";
    EXPECT_EQ(1, Hero().m_Skills[SKILL_MINING].m_Level);
    EXPECT_EQ(purse - Fee, Carried(Gold));
    // Asked again, he has no lesson left to give and takes no more gold.
    talk = Talk(L"ilvo.k", {Crafts, L"Later, perhaps."});
    ASSERT_EQ(2u, talk.size());
    EXPECT_EQ((std::vector<std::wstring>{L"Where do I find ore?", L"What does the forge need?", L"Later, perhaps."}),
              talk[1].answers);
    EXPECT_EQ(purse - Fee, Carried(Gold));
    EXPECT_EQ(1, Hero().m_Skills[SKILL_MINING].m_Level);

    // A pick and two baskets of provisions for what his set gave him but gold.
    ASSERT_NO_FATAL_FAILURE(EmptyHands());
    ASSERT_NO_FATAL_FAILURE(Deal(AllButGold, {{Pick, 1}, {Basket, 2}}));
    ASSERT_NO_FATAL_FAILURE(Wield(Pick));

    // The first lode of the barrow's seam, on a stomach filled just before.
    ASSERT_NO_FATAL_FAILURE(Enter(L"barrow", 0, 8));
    m_game->KillEmAll();
    qv::CPoint lode(-1, -1);
    for (uint16_t y = 0; y < Here().m_Height && lode.x < 0; ++y)
        for (uint16_t x = 0; x < Here().m_Width && lode.x < 0; ++x)
            if (Here().m_ObjectMap.At(x, y) >= FirstLode && Here().m_ObjectMap.At(x, y) <= LastLode)
                lode = qv::CPoint(x, y);
    ASSERT_GE(lode.x, 0);
    Here().m_MonsterMap.At(Hero().m_PosX, Hero().m_PosY) = NO_MONSTER;
    Hero().m_PosX = uint16_t(lode.x);
    Hero().m_PosY = uint16_t(lode.y);
    Here().m_MonsterMap.At(Hero().m_PosX, Hero().m_PosY) = HERO_MARKER;
    ASSERT_NO_FATAL_FAILURE(EatABasket());
    Work(SKILL_MINING, 0, 18000, L"STR_MINING_START", L"STR_MINING_SUCCESS");
    ASSERT_NO_FATAL_FAILURE(PickUp(GoldOre));
    EXPECT_EQ(1u, InSack(GoldOre)) << "ore is kept in the sack";

    // At the forge: the pick sold, a crucible and a basket bought, the forge's blessed charcoal
    // and blessed mould taken up.
    ASSERT_NO_FATAL_FAILURE(Enter(L"odrenholm", ForgeX, ForgeY));
    ASSERT_NO_FATAL_FAILURE(EmptyHands());
    ASSERT_NO_FATAL_FAILURE(Deal(OfType(Pick), {{Crucible, 1}, {Basket, 2}}));
    ASSERT_NO_FATAL_FAILURE(EatABasket());
    ASSERT_NO_FATAL_FAILURE(PickUp(Charcoal));
    for (const CItem& item : Here().m_ItemMap.At(ForgeX, ForgeY))
        if (item.m_Type == Mould && (item.m_Flags & FLG_BLESSED)) {
            ASSERT_EQ(CHero::InvAdded, Hero().InvAdd(item));
            break;
        }
    ASSERT_EQ(1u, Carried(Mould));
    const uint32_t made = CarriedItem(Mould)->m_Extra;
    ASSERT_LT(made, m_game->m_Info.items.size());

    // The ore, picked from the sack, smelted into a gold ingot; the ingot poured into the mould.
    WorkFed(SKILL_FOUNDING, GoldOre, 14400, L"STR_FOUNDING_START", L"STR_FOUNDING_SUCCESS");
    EXPECT_EQ(0u, Carried(GoldOre));
    ASSERT_EQ(1u, Carried(Ingot));
    EXPECT_EQ(GoldMaterial, CarriedItem(Ingot)->m_Material);
    ASSERT_NO_FATAL_FAILURE(EatABasket());
    WorkFed(SKILL_FOUNDING, Ingot, 14400, L"STR_FOUNDING_START", L"STR_FOUNDING_SUCCESS");
    EXPECT_EQ(0u, Carried(Ingot));
    ASSERT_EQ(1u, Carried(Cast));
    EXPECT_EQ(made, CarriedItem(Cast)->m_Extra);

    // The forge's mould and charcoal laid down where they were, a hammer bought; the cast beaten
    // at the anvil from the smith's place.
    ASSERT_NO_FATAL_FAILURE(PutDown(Mould));
    ASSERT_NO_FATAL_FAILURE(PutDown(Charcoal));
    ASSERT_NO_FATAL_FAILURE(Deal([](const CItem&) { return false; }, {{Hammer, 1}}));
    ASSERT_NO_FATAL_FAILURE(Wield(Hammer));
    ASSERT_NO_FATAL_FAILURE(RestFully());
    WorkFed(SKILL_SMITHING, Cast, 7200, L"STR_SMITHING_START", L"STR_SMITHING_SUCCESS");
    EXPECT_EQ(0u, Carried(Cast));
    ASSERT_EQ(1u, Carried(static_cast<uint16_t>(made))) << "the mould's item";
    EXPECT_EQ(GoldMaterial, CarriedItem(static_cast<uint16_t>(made))->m_Material);
}

} // namespace
