// The whole game played through its real window under Xvfb, from the start-up of the shipped
// content to a loaded save game: the main menu's New Game, a hero with a typed name and the
// first item set, Odrenholm's reeve, chandler, coin-keeper and wayfarer, the walk over the
// town's edges into the Cressel Downs and on through Wyrlace Wood to the Barrow of Ninefold Reeds,
// the rune stone, the seal, the fight, the way back, the reward, the HUD's save, the quit to the
// menu and the load window. Every key and click is a real XTest event from a second X client; the
// test's thread runs the game's frames and reads its state between the player's steps. Cells are
// never written here: the people, the rune stone, the seal and the edges are looked up in the
// loaded locations, and every walk is the game's own path search, replanned at each step. A
// screenshot of each step goes to the build's "screenshots" folder; named pixels of the two main
// menus and of the map view before saving and after loading must agree.

#include <gtest/gtest.h>

#include "QVLib/CPoint.h"
#include "QVLib/FileNames.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui-ext/CGUINumBox.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "engine/gui/CGUIListBox.h"
#include "engine/gui/CGUIMessageBox.h"
#include "engine/gui/CGUIScrollBar.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CCharacterCreation.h"
#include "game/CLog.h"
#include "game/base/CTime.h"
#include "items/CItem.h"
#include "scripting/CGlobals.h"
#include "windows/CGUINumWindow.h"
#include "windows/CLoadGame.h"
#include "windows/CTrade.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/LocCells.h"
#include "world/TimeSeed.h"

#include "common/FindElement.h"
#include "common/PlayerThread.h"
#include "common/TownPlayFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stack>
#include <string>
#include <vector>

namespace {

qv::CPoint Mid(const eng::gui::IGUIElement* element)
{
    if (!element)
        return qv::CPoint(-1, -1);
    const eng::core::rect<eng::s32>& r = element->getAbsolutePosition();
    return qv::CPoint((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
}

// What the player's side sees of the game at its latest frame.
struct TShot : ktest::TTownShot {
    EGameState state = GS_MAINMENU;
    int window = 1024;
    qv::CPoint newGame{-1, -1}, loadGame{-1, -1}, save{-1, -1};
    // Character creation.
    bool creation = false;
    qv::CPoint nameBox, nextSet, creationOK;
    std::wstring name;
    int itemSet = -1;
    // The number prompt.
    bool number = false;
    std::wstring numberText;
    qv::CPoint numberOK;
    // The trade window.
    bool trade = false;
    qv::CPoint tradeOrigin, exchange, tradeClose;
    uint32_t buy0 = 0, sell0 = 0;
    uint64_t price = 0;
    std::wstring tradePrompt;
    // The load window.
    bool load = false;
    unsigned rows = 0;
    int selected = -1;
    qv::CPoint firstRow, loadOK;
    // The hero and his place.
    const CLoc* loc = nullptr;
    int x = -1, y = -1;
    uint64_t seconds = 0;
    size_t lines = 0;
    std::wstring lastLine;
    std::wstring box; // the text of an open message box
};

// The game: the snapshot of every frame, and the screenshots the player asks for, taken on the
// game's thread right after a frame and kept for the pixel comparisons.
class CPlayGame : public ktest::CSnapshotGame<TShot> {
public:
    ~CPlayGame() override
    {
        for (auto& shot : m_Shots)
            shot.second->drop();
    }

    void DrawAll(bool force) override
    {
        ktest::CSnapshotGame<TShot>::DrawAll(force);
        std::string name;
        {
            std::lock_guard<std::mutex> lock(m_ShotMutex);
            name = m_Wanted;
        }
        if (name.empty())
            return;
        eng::video::IVideoDriver* driver = GetDevice()->getVideoDriver();
        eng::video::IImage* image = driver->createScreenShot();
        if (image) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            driver->writeImageToFile(image, (dir + "/playthrough_" + name + ".bmp").c_str());
        }
        std::lock_guard<std::mutex> lock(m_ShotMutex);
        if (image) {
            auto old = m_Shots.find(name);
            if (old != m_Shots.end())
                old->second->drop();
            m_Shots[name] = image;
        }
        m_Wanted.clear();
        ++m_Taken;
    }

    // Asks for a screenshot after the next frame (the player's thread); true once it is taken.
    bool RequestShot(const std::string& name)
    {
        unsigned long taken = 0;
        {
            std::lock_guard<std::mutex> lock(m_ShotMutex);
            m_Wanted = name;
            taken = m_Taken;
        }
        bool shot = false;
        ktest::PollUntil(
            [&] {
                std::lock_guard<std::mutex> lock(m_ShotMutex);
                if (m_Taken == taken)
                    return false;
                shot = m_Shots.count(name) != 0;
                return true;
            },
            std::chrono::milliseconds(5));
        return shot;
    }

    eng::video::IImage* Shot(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_ShotMutex);
        auto it = m_Shots.find(name);
        return it == m_Shots.end() ? nullptr : it->second;
    }

private:
    std::mutex m_ShotMutex;
    std::string m_Wanted;
    unsigned long m_Taken = 0;
    std::map<std::string, eng::video::IImage*> m_Shots;
};

TShot Take(CGame& game)
{
    TShot s;
    eng::gui::IGUIElement* root = game.GetDevice()->getGUIEnvironment()->getRootGUIElement();
    ktest::TakeTownShot(game, root, s);
    s.state = game.GetGameState();
    s.window = game.m_OpenWindowID;
    const auto visible = [&](int id) {
        eng::gui::IGUIElement* e = root->getElementFromId(id, true);
        return e && e->isVisible() ? Mid(e) : qv::CPoint(-1, -1);
    };
    s.newGame = visible(73);
    s.loadGame = visible(75);
    if (eng::gui::CGUIXButton* save = CGameTestAccess::HudButton(game, 5))
        if (save->isVisible())
            s.save = Mid(save);
    if (auto* c = dynamic_cast<eng::gui::CCharacterCreation*>(root->getElementFromId(WND_CREATION, true))) {
        s.creation = true;
        s.nameBox = Mid(c->getNameBox());
        s.name = c->getNameBox()->getText();
        s.itemSet = c->getItemSetBar()->getPos();
        if (auto* bar = dynamic_cast<eng::gui::CGUIScrollBar*>(c->getItemSetBar()))
            s.nextSet = Mid(bar->getDownButton());
        s.creationOK = Mid(c->getOKButton());
    }
    if (auto* prompt = dynamic_cast<eng::gui::CGUINumWindow*>(root->getElementFromId(WND_NUMBER, true))) {
        s.number = true;
        s.numberText = prompt->getNumBox()->getText();
        s.numberOK = Mid(prompt->getOKButton());
    }
    if (auto* trade = dynamic_cast<eng::gui::CTrade*>(root->getElementFromId(WND_TRADE, true))) {
        s.trade = true;
        const eng::core::rect<eng::s32>& r = trade->getAbsolutePosition();
        s.tradeOrigin = qv::CPoint(r.upperLeft.x, r.upperLeft.y);
        s.exchange = Mid(trade->getExchangeButton());
        s.tradeClose = Mid(trade->getBodyCloseButton());
        s.buy0 = trade->GetBuySlot(0).m_Count;
        s.sell0 = trade->GetSellSlot(0).m_Count;
        s.price = trade->GetBuyPrice();
        s.tradePrompt = trade->getPromptText()->getText();
    }
    if (auto* load = dynamic_cast<eng::gui::CLoadGame*>(root->getElementFromId(WND_LOADGAME, true))) {
        s.load = true;
        eng::gui::IGUIListBox* list = load->getList();
        s.rows = list->getItemCount();
        s.selected = list->getSelected();
        const eng::core::rect<eng::s32>& r = list->getAbsolutePosition();
        const auto* box = dynamic_cast<eng::gui::CGUIListBox*>(list);
        const int height = box ? box->getItemHeight() : 16;
        s.firstRow = qv::CPoint(r.upperLeft.x + 20, r.upperLeft.y + height / 2 + 1);
        s.loadOK = Mid(load->getOKButton());
    }
    if (game.GetGameState() == GS_PLAYING && game.m_pHero && game.m_pCurLoc) {
        s.loc = game.m_pCurLoc;
        s.x = game.m_pHero->m_PosX;
        s.y = game.m_pHero->m_PosY;
    }
    if (auto* box = ktest::FindBelow<eng::gui::CGUIMessageBox>(root))
        s.box = box->getMessageText()->getText();
    s.seconds = CTime::GetGameTimeInSeconds();
    if (CLog* log = game.GetLog()) {
        s.lines = log->GetMessages().size();
        if (s.lines)
            s.lastLine = log->GetMessages().back().m_Text;
    }
    return s;
}

using CPlayer = ktest::CPlayer<TShot>;

// The talk key and, when the game asks for the direction, the key of the partner's side.
void Talk(CPlayer& p, KeySym direction)
{
    p.Tap(XK_t);
    if (!p.WaitFor("a conversation or a direction question", [](const TShot& s) { return s.dialog || s.direction; }))
        return;
    if (!p.Now().dialog)
        p.Tap(direction);
}

// Clicks the answer once the conversation offers it, then waits until the conversation moved on.
void Answer(CPlayer& p, const std::wstring& answer)
{
    TShot shot;
    const std::string what = "the answer '" + qv::UnicodeToStr(answer) + "'";
    if (!p.WaitFor(what.c_str(), [&](const TShot& s) {
            shot = s;
            return s.dialog && std::find(s.answers.begin(), s.answers.end(), answer) != s.answers.end();
        }))
        return;
    const size_t i = size_t(std::find(shot.answers.begin(), shot.answers.end(), answer) - shot.answers.begin());
    const std::wstring speech = shot.speech;
    p.Click(shot.centres[i]);
    p.WaitFor("the conversation to go on", [&](const TShot& s) { return !s.dialog || s.speech != speech || s.number || s.trade; });
}

void WaitClosed(CPlayer& p)
{
    p.WaitFor("the conversation to end", [](const TShot& s) { return !s.dialog && !s.number && !s.trade; });
}

// Named pixels of a screenshot.
struct TNamedPixel {
    const char* name;
    int x, y;
};

class CGamePlayThroughTest : public ktest::CGameWindowFixture<CPlayGame> {
protected:
    void SetUp() override
    {
        FixTimeSeed(true, 5);
        ktest::CGameWindowFixture<CPlayGame>::SetUp();
        if (HasFatalFailure())
            return;
        m_client.setNumLock(false);
        m_game->m_Take = &Take;
    }

    void TearDown() override
    {
        ktest::CGameWindowFixture<CPlayGame>::TearDown();
        FixTimeSeed(false, 0);
    }

    // The player's steps while this thread runs the game's frames.
    void Play(const std::function<void(CPlayer&)>& steps)
    {
        ktest::PlayWith<TShot>(*m_game, m_originX, m_originY, nullptr, [&](CPlayer& p) {
            steps(p);
            if (p.Failed())
                m_failed = true;
        });
    }

    void Shot(const std::string& name)
    {
        Play([&](CPlayer&) { EXPECT_TRUE(m_game->RequestShot(name)) << name; });
    }

    CHero& Hero() { return *m_game->m_pHero; }
    CLoc& Here() { return *m_game->m_pCurLoc; }
    qv::CPoint HeroAt() { return qv::CPoint(Hero().m_PosX, Hero().m_PosY); }

    static int Distance(qv::CPoint a, qv::CPoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

    static KeySym KeyFor(int dx, int dy)
    {
        if (dx < 0 && dy < 0) return XK_KP_Home;
        if (dx > 0 && dy < 0) return XK_KP_Prior;
        if (dx < 0 && dy > 0) return XK_KP_End;
        if (dx > 0 && dy > 0) return XK_KP_Next;
        if (dx < 0) return XK_Left;
        if (dx > 0) return XK_Right;
        if (dy < 0) return XK_Up;
        return XK_Down;
    }

    // One key of play; then frames until the hero, the clock, the location, a question or a
    // conversation changed. A question the step raised (deep water, an attack on a peaceful
    // creature) is answered no.
    void Step(KeySym key)
    {
        const TShot before = m_game->Shown();
        Play([&](CPlayer& p) {
            p.Tap(key);
            p.WaitFor("the step", [&](const TShot& s) {
                return s.x != before.x || s.y != before.y || s.loc != before.loc || s.seconds != before.seconds ||
                       s.direction != before.direction || s.dialog;
            });
            if (p.Now().direction) {
                p.Tap(XK_n);
                p.WaitFor("the question to go", [](const TShot& s) { return !s.direction; });
            }
            // The hero's death: its box and the statistics window are closed, and the run fails.
            p.Settle(5);
            for (int i = 0; i < 3; ++i) {
                if (!p.Now().box.empty()) {
                    ADD_FAILURE() << "a message box: " << qv::UnicodeToStr(p.Now().box);
                    p.Tap(XK_Return);
                    p.Settle(10);
                }
                if (p.Now().window == WND_STATS) {
                    ADD_FAILURE() << "the hero died";
                    p.Tap(XK_Escape);
                    p.Settle(10);
                }
            }
        });
        if (Hero().m_HP == 0 || m_game->GetGameState() != GS_PLAYING)
            m_failed = true;
    }

    // The living creatures of the current location that are the hero's enemies.
    std::vector<CMonster*> Foes()
    {
        std::vector<CMonster*> foes;
        for (CMonster* m : Here().m_Monsters)
            if (m && m->m_HP && (m->m_Present & 1) && m->IsEnemyOf(HERO_ID))
                foes.push_back(m);
        return foes;
    }

    // The first step of the game's path search from the hero to the cell (creatures ignored: the
    // walk waits for one in the way); (-1, -1) when there is no way.
    qv::CPoint NextStep(qv::CPoint to, bool endFree, uint32_t mask = WAY_IGNORE_CREATURES)
    {
        // The search's path leads up to the cell before the target: a neighbour is the step itself.
        if (Distance(HeroAt(), to) == 1)
            return to;
        std::stack<qv::CPoint> path;
        if (!Here().FindWay(HeroAt(), to, MM_TEMPLATE, mask, nullptr, path, false, endFree) || path.empty())
            return qv::CPoint(-1, -1);
        return path.top();
    }

    // Walks step by step until done holds; each step towards where() is replanned. False when
    // there is no way or the steps run out.
    bool Walk(const std::function<qv::CPoint()>& where, const std::function<bool()>& done, bool endFree,
              int steps = 200)
    {
        const CLoc* start = m_game->m_pCurLoc;
        int waited = 0;
        steps += 100; // the blows of a fight on the way
        for (int i = 0; i < steps && !m_failed; ++i) {
            if (done())
                return true;
            if (m_game->m_pCurLoc != start)
                return false;
            // Around whoever stood in the way for a few turns, else through creatures.
            qv::CPoint next = waited >= 3 ? NextStep(where(), endFree, 0) : qv::CPoint(-1, -1);
            if (next.x < 0)
                next = NextStep(where(), endFree);
            if (next.x < 0) {
                ADD_FAILURE() << "no way from (" << Hero().m_PosX << ", " << Hero().m_PosY << ") to (" << where().x
                              << ", " << where().y << ")";
                return false;
            }
            // A foe beside the hero is fought first.
            CMonster* foe = nullptr;
            for (CMonster* m : Foes())
                if (Distance(m->m_Pos, HeroAt()) == 1)
                    foe = m;
            if (foe) {
                Step(KeyFor(foe->m_Pos.x - Hero().m_PosX, foe->m_Pos.y - Hero().m_PosY));
                continue;
            }
            // A friend steps aside; anyone else is waited for with a turn's rest.
            const CMonster* there = Here().GetMonster(uint16_t(next.x), uint16_t(next.y));
            if (there && !there->IsFriendOf(HERO_ID)) {
                ++waited;
                Step(XK_5);
                continue;
            }
            waited = 0;
            Step(KeyFor(next.x - Hero().m_PosX, next.y - Hero().m_PosY));
        }
        if (!done())
            ADD_FAILURE() << "the steps ran out at (" << Hero().m_PosX << ", " << Hero().m_PosY << ") on the way to ("
                          << where().x << ", " << where().y << ")" << Describe(where());
        return done();
    }

    std::string Describe(qv::CPoint c)
    {
        CLoc& loc = Here();
        const uint16_t x = uint16_t(c.x), y = uint16_t(c.y);
        const TSpecialObject& sp = loc.m_SpecialMap.At(x, y);
        return "; the cell: terrain " + std::to_string(loc.m_TerrainMap.At(x, y)) + ", object " +
               std::to_string(loc.m_ObjectMap.At(x, y)) + ", special " + std::to_string(sp.m_Present) + "/" +
               std::to_string(sp.m_Type) + "/" + std::to_string(sp.m_Value) + ", creature " +
               std::to_string(loc.m_MonsterMap.At(x, y)) + "; the log: " +
               qv::UnicodeToStr(m_game->GetLog()->GetMessages().back().m_Text);
    }

    bool WalkTo(qv::CPoint to)
    {
        return Walk([to] { return to; }, [this, to] { return HeroAt() == to; }, true);
    }

    CNpc* Person(const wchar_t* script)
    {
        for (CMonster* m : Here().m_Monsters)
            if (m && m->m_HP && m->Class() == CLASS_NPC && static_cast<CNpc*>(m)->m_ScriptFile == script)
                return static_cast<CNpc*>(m);
        ADD_FAILURE() << "nobody here speaks " << qv::UnicodeToStr(script);
        return nullptr;
    }

    // Walks beside the NPC (who may wander meanwhile); returns the key of the NPC's side.
    KeySym WalkBeside(CNpc& npc)
    {
        const bool beside =
            Walk([&] { return npc.m_Pos; }, [&] { return Distance(HeroAt(), npc.m_Pos) == 1; }, false);
        EXPECT_TRUE(beside) << qv::UnicodeToStr(npc.m_ScriptFile);
        return KeyFor(npc.m_Pos.x - Hero().m_PosX, npc.m_Pos.y - Hero().m_PosY);
    }

    // Over the east (dx 1) or west (dx -1) edge of the current location: the nearest cell of the
    // edge column the hero can reach, then the step beyond it. A neighbour that refuses him there
    // (its arrival cell blocked) is tried at the next cell of the edge; once the neighbour is
    // loaded, only cells whose arrival cell is open are tried. True when another location is
    // current afterwards.
    bool CrossEdge(int dx)
    {
        CLoc& loc = Here();
        const uint16_t column = dx > 0 ? uint16_t(loc.m_Width - 1) : 0;
        std::vector<uint16_t> rows;
        for (uint16_t y = 0; y < loc.m_Height; ++y)
            rows.push_back(y);
        const uint16_t from = Hero().m_PosY;
        std::stable_sort(rows.begin(), rows.end(),
                         [&](uint16_t a, uint16_t b) { return std::abs(a - from) < std::abs(b - from); });
        const auto neighbour = [&]() -> CLoc* {
            const int wx = (dx > 0 ? loc.m_pWorldLoc->GetBaseX(m_game->m_pWorld) + loc.m_Width / 20 : 
                                     loc.m_pWorldLoc->GetBaseX(m_game->m_pWorld) - 1);
            const int wy = Hero().m_WorldY;
            if (wx < 0 || wx >= m_game->m_pWorld->m_Width)
                return nullptr;
            return m_game->m_pWorld->m_Cells.At(uint16_t(wx), uint16_t(wy)).m_pLoc;
        };
        int tries = 0;
        for (uint16_t y : rows) {
            const qv::CPoint cell(column, y);
            if (cell != HeroAt() && NextStep(cell, true).x < 0)
                continue;
            if (CLoc* next = neighbour()) {
                const uint16_t ax = dx > 0 ? 0 : uint16_t(next->m_Width - 1);
                if (y >= next->m_Height || !loccells::IsOpen(*next, ax, y) || !loccells::IsFree(*next, ax, y))
                    continue;
            }
            if (++tries > 15)
                break;
            if (!WalkTo(cell)) {
                ADD_FAILURE() << "the walk to (" << cell.x << ", " << cell.y << ") of " << qv::UnicodeToStr(loc.m_Name)
                              << " ended at (" << Hero().m_PosX << ", " << Hero().m_PosY << ") of "
                              << qv::UnicodeToStr(Here().m_Name);
                return false;
            }
            Step(dx > 0 ? XK_Right : XK_Left);
            if (m_game->m_pCurLoc != &loc)
                return true;
        }
        ADD_FAILURE() << "no way over the edge of " << qv::UnicodeToStr(loc.m_Name) << " (" << tries
                      << " tries); the log: " << qv::UnicodeToStr(m_game->GetLog()->GetMessages().back().m_Text);
        return false;
    }

    // A cell of the east (dx 1) or west (dx -1) edge column the hero can reach.
    bool EdgeReachable(int dx)
    {
        const uint16_t column = dx > 0 ? uint16_t(Here().m_Width - 1) : 0;
        for (uint16_t y = 0; y < Here().m_Height; ++y)
            if (qv::CPoint(column, y) == HeroAt() || NextStep(qv::CPoint(column, y), true).x >= 0)
                return true;
        return false;
    }

    // Goes for the nearest foe within range cells and strikes it until none is left.
    int Fight(int range)
    {
        int blows = 0;
        for (int i = 0; i < 300 && !m_failed; ++i) {
            CMonster* foe = nullptr;
            for (CMonster* m : Foes())
                if (Distance(m->m_Pos, HeroAt()) <= range &&
                    (!foe || Distance(m->m_Pos, HeroAt()) < Distance(foe->m_Pos, HeroAt())))
                    foe = m;
            if (!foe)
                break;
            if (Distance(foe->m_Pos, HeroAt()) == 1) {
                Step(KeyFor(foe->m_Pos.x - Hero().m_PosX, foe->m_Pos.y - Hero().m_PosY));
                ++blows;
                continue;
            }
            const qv::CPoint next = NextStep(foe->m_Pos, false);
            if (next.x < 0 || Here().m_MonsterMap.At(uint16_t(next.x), uint16_t(next.y)) != NO_MONSTER)
                Step(XK_5);
            else
                Step(KeyFor(next.x - Hero().m_PosX, next.y - Hero().m_PosY));
        }
        return blows;
    }

    uint64_t Pieces(uint16_t type)
    {
        uint64_t n = 0;
        for (const CItem& item : Hero().m_Inv)
            if (item.m_Count && item.m_Type == type)
                n += item.m_Count;
        for (const CItem& item : Hero().m_Equip)
            if (item.m_Count && item.m_Type == type)
                n += item.m_Count;
        for (const CItem& item : Hero().m_Sack)
            if (item.m_Count && item.m_Type == type)
                n += item.m_Count;
        return n;
    }

    unsigned long long Global(const wchar_t* name)
    {
        CVariable* v = TheGlobals.GetGlobalVars().GetVariable(name, true);
        return v ? v->GetValue() : ~0ull;
    }

    uint16_t Item(const wchar_t* name) { return m_game->GetItemByName(name, L""); }

    // The log holds the text of the id (a place's name said on entering it, for one).
    bool Logged(const wchar_t* id)
    {
        for (const TLogMsg& line : m_game->GetLog()->GetMessages())
            if (line.m_Text == S(id))
                return true;
        return false;
    }
    std::wstring S(const wchar_t* id) { return m_game->m_Strings.GetString(id); }

    // The named pixels of two screenshots agree.
    void SamePixels(const std::string& a, const std::string& b, const std::vector<TNamedPixel>& pixels)
    {
        eng::video::IImage* first = m_game->Shot(a);
        eng::video::IImage* second = m_game->Shot(b);
        ASSERT_NE(nullptr, first) << a;
        ASSERT_NE(nullptr, second) << b;
        for (const TNamedPixel& p : pixels) {
            SCOPED_TRACE(p.name);
            EXPECT_EQ(first->getPixel(p.x, p.y).color, second->getPixel(p.x, p.y).color) << a << " / " << b;
        }
    }

    bool m_failed = false;
};

// The hero's state that a save game keeps and a load must give back.
struct THeroState {
    std::wstring name, location;
    uint16_t worldX, worldY, x, y, hp, maxHP;
    uint32_t gold;
    uint64_t seconds;
    unsigned long long quest;
    std::vector<std::pair<uint16_t, uint32_t>> inventory, equipment;
    bool operator==(const THeroState& o) const
    {
        return name == o.name && location == o.location && worldX == o.worldX && worldY == o.worldY && x == o.x &&
               y == o.y && hp == o.hp && maxHP == o.maxHP && gold == o.gold && seconds == o.seconds &&
               quest == o.quest && inventory == o.inventory && equipment == o.equipment;
    }
};

std::ostream& operator<<(std::ostream& out, const THeroState& s)
{
    out << qv::UnicodeToStr(s.name) << " in " << qv::UnicodeToStr(s.location) << " world (" << s.worldX << ","
        << s.worldY << ") at (" << s.x << "," << s.y << ") hp " << s.hp << "/" << s.maxHP << " gold " << s.gold
        << " time " << s.seconds << " quest " << s.quest << " items";
    for (const auto& i : s.inventory)
        out << " " << i.first << "x" << i.second;
    out << " equipped";
    for (const auto& i : s.equipment)
        out << " " << i.first << "x" << i.second;
    return out;
}

class CGamePlayThroughRun : public CGamePlayThroughTest {
protected:
    void PlayThrough()
    {
    const std::vector<TNamedPixel> menuPixels = {
        {"background top left", 20, 20}, {"background below the buttons", 300, 500},
        {"logo", 701, 561},              {"logo corner", 787, 590},
        {"New Game", 590, 215},          {"between the buttons", 590, 235},
    };

    // The main menu of the start-up.
    Play([](CPlayer& p) {
        p.WaitFor("the main menu", [](const TShot& s) { return s.state == GS_MAINMENU && s.newGame.x >= 0; });
    });
    ASSERT_FALSE(m_failed);
    Shot("01_main_menu");

    // New Game: a typed name and the first item set, the one creation offers.
    const std::wstring name = L"Wenna";
    Play([&](CPlayer& p) {
        p.Click(p.Now().newGame);
        if (!p.WaitFor("character creation", [](const TShot& s) { return s.creation; }))
            return;
        p.Type(p.Now().nameBox, name);
        if (!p.WaitFor("the typed name", [&](const TShot& s) { return s.name == name; }))
            return;
        if (!p.WaitFor("the first item set", [](const TShot& s) { return s.itemSet == 0; }))
            return;
        EXPECT_TRUE(m_game->RequestShot("02_character_creation"));
        p.Click(p.Now().creationOK);
        p.WaitFor("the game", [](const TShot& s) { return !s.creation && s.state == GS_PLAYING && s.loc; });
    });
    ASSERT_FALSE(m_failed);
    EXPECT_EQ(name, Hero().m_Name);
    EXPECT_EQ(1u, Global(L"ChosenItemSet"));
    EXPECT_EQ(Item(L"krótki miecz"), Hero().m_Equip[CHero::SlotRightHand].m_Type) << "the sword in hand";
    EXPECT_EQ(3u, Pieces(Item(L"bochenek na łoju")));
    EXPECT_EQ(40u, Hero().GetTotalGoldAmount());
    ASSERT_EQ(L"Odrenholm", Here().m_Name);
    EXPECT_TRUE(Logged(L"STR_LOC_ENTER_ODRENHOLM")) << "the town says its name";
    CLoc& town = Here();
    Shot("03_odrenholm");

    // The reeve asks for her seal.
    CNpc* maudra = Person(L"maudra.k");
    ASSERT_NE(nullptr, maudra);
    KeySym side = WalkBeside(*maudra);
    Play([&](CPlayer& p) {
        Talk(p, side);
        Answer(p, L"I will find it.");
        EXPECT_TRUE(m_game->RequestShot("04_reeve"));
        Answer(p, L"Agreed.");
        WaitClosed(p);
    });
    ASSERT_FALSE(m_failed);
    EXPECT_EQ(1u, Global(L"SealQuest"));

    // A tallow loaf from the chandler, paid piece by piece from the hero's gold.
    const uint16_t gold = Item(L"złota moneta"), loaf = Item(L"bochenek na łoju");
    CNpc* brisca = Person(L"brisca.k");
    ASSERT_NE(nullptr, brisca);
    side = WalkBeside(*brisca);
    int goldSlot = -1;
    for (unsigned k = 0; k < CHero::InvSlots && goldSlot < 0; ++k)
        if (Hero().m_Inv[k].m_Type == gold && Hero().m_Inv[k].m_Count)
            goldSlot = int(k);
    ASSERT_GE(goldSlot, 0) << "the hero's gold is in his pack";
    const auto cell = [](const TShot& s, int pane, int k) {
        const int left = pane == eng::gui::CTrade::MerchantPane ? 20 : 334;
        return s.tradeOrigin + qv::CPoint(left + 32 * (k % 3) + 16, 40 + 32 * (k / 3) + 16);
    };
    uint64_t price = 0;
    size_t loafEntry = 0;
    for (; loafEntry < brisca->m_Stock.size(); ++loafEntry)
        if (brisca->m_Stock[loafEntry].m_Type == loaf && brisca->m_Stock[loafEntry].m_Count)
            break;
    ASSERT_LT(loafEntry, size_t(eng::gui::CTrade::MerchantCells)) << "a loaf on her first page";
    Play([&](CPlayer& p) {
        Talk(p, side);
        Answer(p, L"Show me your goods.");
        if (!p.WaitFor("the trade window", [](const TShot& s) { return s.trade && !s.dialog; }))
            return;
        p.Click(cell(p.Now(), eng::gui::CTrade::MerchantPane, int(loafEntry)));
        if (!p.WaitFor("the loaf asked for", [](const TShot& s) { return s.buy0 == 1 && s.price > 0; }))
            return;
        price = p.Now().price;
        for (uint64_t coin = 1; coin <= price; ++coin) {
            p.Click(cell(p.Now(), eng::gui::CTrade::HeroPane, goldSlot));
            if (!p.WaitFor("a coin offered", [&](const TShot& s) { return s.sell0 == coin; }))
                return;
        }
        EXPECT_TRUE(m_game->RequestShot("05_trade"));
        p.Click(p.Now().exchange);
        if (!p.WaitFor("the deal", [](const TShot& s) { return s.buy0 == 0 && s.sell0 == 0; }))
            return;
        EXPECT_EQ(S(L"STR_TRADE_THANX1"), p.Now().tradePrompt);
        p.Click(p.Now().tradeClose);
        WaitClosed(p);
    });
    ASSERT_FALSE(m_failed);
    ASSERT_GT(price, 0u);
    EXPECT_EQ(4u, Pieces(loaf));
    EXPECT_EQ(40u - price, Hero().GetTotalGoldAmount());

    // Ten gold lodged with the coin-keeper.
    CNpc* ilvo = Person(L"ilvo.k");
    ASSERT_NE(nullptr, ilvo);
    side = WalkBeside(*ilvo);
    const uint32_t purse = Hero().GetTotalGoldAmount();
    Play([&](CPlayer& p) {
        Talk(p, side);
        Answer(p, L"I want to lodge some gold.");
        // The prompt proposes three quarters of the purse (rounded as the bank rounds it).
        if (!p.WaitFor("the number prompt", [&](const TShot& s) { return s.number && !s.numberText.empty(); }))
            return;
        const std::wstring proposed = p.Now().numberText;
        EXPECT_NEAR(double(purse) * 3 / 4, std::stod(proposed), 1.0) << qv::UnicodeToStr(proposed);
        for (size_t i = 0; i < proposed.size(); ++i)
            p.Tap(XK_BackSpace);
        p.Tap(XK_1);
        p.Tap(XK_0);
        if (!p.WaitFor("the typed sum", [](const TShot& s) { return s.number && s.numberText == L"10"; }))
            return;
        EXPECT_TRUE(m_game->RequestShot("06_bank"));
        p.Click(p.Now().numberOK);
        WaitClosed(p);
    });
    ASSERT_FALSE(m_failed);
    EXPECT_EQ(10u, ilvo->BankBalance());
    EXPECT_EQ(purse - 10, Hero().GetTotalGoldAmount());

    // Fenna comes along.
    CNpc* fenna = Person(L"fenna.k");
    ASSERT_NE(nullptr, fenna);
    side = WalkBeside(*fenna);
    Play([&](CPlayer& p) {
        Talk(p, side);
        Answer(p, L"Come with me.");
        Answer(p, L"Let us go.");
        WaitClosed(p);
    });
    ASSERT_FALSE(m_failed);
    EXPECT_TRUE(fenna->IsFriendOf(HERO_ID));
    Shot("07_companion");

    // Out over the west edge into the Cressel Downs, and back.
    ASSERT_TRUE(CrossEdge(-1));
    EXPECT_EQ(L"Cressel Downs", Here().m_Name);
    EXPECT_TRUE(Logged(L"STR_LOC_ENTER_CRESSEL"));
    Shot("08_cressel_downs");
    ASSERT_TRUE(CrossEdge(1));
    ASSERT_EQ(&town, &Here());

    // East through the town and Wyrlace Wood to the barrow.
    ASSERT_TRUE(CrossEdge(1));
    EXPECT_EQ(L"Wyrlace Wood", Here().m_Name);
    EXPECT_TRUE(Logged(L"STR_LOC_ENTER_WYRLACE"));
    Shot("09_wyrlace_wood");
    // The wood's trees stand on their trunks alone: there is a way under their crowns to the barrow.
    ASSERT_TRUE(EdgeReachable(1)) << "Wyrlace Wood has no way to its east edge";
    ASSERT_TRUE(CrossEdge(1));
    ASSERT_EQ(L"Barrow of Ninefold Reeds", Here().m_Name);
    EXPECT_TRUE(Logged(L"STR_LOC_ENTER_BARROW"));
    CLoc& barrow = Here();
    // The barrow's own foes, waiting inside.
    const size_t waiting = Foes().size();
    EXPECT_GT(waiting, 0u);
    Shot("10_barrow");

    // The rune stone: its trigger, found among the barrow's special objects.
    qv::CPoint rune(-1, -1);
    for (uint16_t y = 0; y < barrow.m_Height; ++y)
        for (uint16_t x = 0; x < barrow.m_Width; ++x)
            if (barrow.m_SpecialMap.At(x, y).m_Present && barrow.m_SpecialMap.At(x, y).m_Type == SOT_TRIGGER)
                rune = qv::CPoint(x, y);
    ASSERT_GE(rune.x, 0) << "the barrow has its rune stone";
    ASSERT_TRUE(WalkTo(rune));
    EXPECT_EQ(0, barrow.m_SpecialMap.At(uint16_t(rune.x), uint16_t(rune.y)).m_Present) << "the runes spoke once";
    bool spoke = false;
    for (const TLogMsg& line : m_game->GetLog()->GetMessages())
        spoke = spoke || line.m_Text == S(L"STR_Q_RUNE");
    EXPECT_TRUE(spoke);
    EXPECT_EQ(WND_NONE, m_game->m_OpenWindowID) << "no window open after the runes";
    Shot("11_rune_stone");

    // The seal, found on the barrow's floor, picked up.
    const uint16_t seal = Item(L"Pieczęć Wójtowej");
    qv::CPoint sealAt(-1, -1);
    for (uint16_t y = 0; y < barrow.m_Height; ++y)
        for (uint16_t x = 0; x < barrow.m_Width; ++x)
            for (const CItem& item : barrow.m_ItemMap.At(x, y))
                if (item.m_Type == seal)
                    sealAt = qv::CPoint(x, y);
    ASSERT_GE(sealAt.x, 0) << "the seal lies in the barrow";
    ASSERT_TRUE(WalkTo(sealAt));
    Play([&](CPlayer& p) {
        p.Tap(XK_p);
        p.WaitFor("the seal picked up", [&](const TShot& s) { return s.lastLine != L"" && !s.dialog; });
        p.Settle();
    });
    EXPECT_EQ(1u, Pieces(seal));
    Shot("12_seal");

    // What comes for the hero in the barrow (met on the way, or sought out now) is fought.
    const int blows = Fight(20);
    EXPECT_TRUE(Foes().empty()) << Foes().size() << " foes left after " << blows << " more blows";
    EXPECT_GT(Hero().m_HP, 0);
    unsigned kills = 0;
    for (const TStatEntry& entry : CGameTestAccess::KillStats(*m_game))
        kills += entry.m_Kills;
    EXPECT_GE(kills, waiting) << "the hero's own kills";
    Shot("13_fight");

    // Back west through the wood to the town and the reeve.
    ASSERT_TRUE(CrossEdge(-1));
    EXPECT_EQ(L"Wyrlace Wood", Here().m_Name);
    ASSERT_TRUE(CrossEdge(-1));
    ASSERT_EQ(&town, &Here());
    maudra = Person(L"maudra.k");
    ASSERT_NE(nullptr, maudra);
    side = WalkBeside(*maudra);
    const uint32_t before = Hero().GetTotalGoldAmount();
    Play([&](CPlayer& p) {
        Talk(p, side);
        Answer(p, L"Here it is.");
        EXPECT_TRUE(m_game->RequestShot("14_reward"));
        Answer(p, L"Thank you.");
        WaitClosed(p);
    });
    ASSERT_FALSE(m_failed);
    EXPECT_EQ(2u, Global(L"SealQuest"));
    EXPECT_EQ(before + 120, Hero().GetTotalGoldAmount());
    EXPECT_EQ(0u, Pieces(seal));
    const uint16_t houndType = m_game->GetMonsterByName(L"ciernisty ogar");
    bool hound = false;
    for (CMonster* m : Here().m_Monsters)
        hound = hound || (m && m->m_HP && m->m_MonType == houndType && m->IsFriendOf(HERO_ID));
    EXPECT_TRUE(hound) << "the reeve's hound travels with the hero";

    // Saved from the HUD.
    const auto state = [&] {
        THeroState s{Hero().m_Name, Here().m_Name, Hero().m_WorldX, Hero().m_WorldY, Hero().m_PosX, Hero().m_PosY,
                     Hero().m_HP, Hero().m_MaxHP, Hero().GetTotalGoldAmount(), CTime::GetGameTimeInSeconds(),
                     Global(L"SealQuest"), {}, {}};
        for (const CItem& item : Hero().m_Inv)
            if (item.m_Count)
                s.inventory.emplace_back(item.m_Type, item.m_Count);
        for (const CItem& item : Hero().m_Equip)
            if (item.m_Count)
                s.equipment.emplace_back(item.m_Type, item.m_Count);
        return s;
    };
    Play([&](CPlayer& p) {
        p.Click(p.Now().save);
        p.WaitFor("the save", [&](const TShot& s) { return s.lastLine == S(L"STR_GAME_SAVED"); });
        p.Settle();
    });
    ASSERT_FALSE(m_failed);
    const THeroState saved = state();
    EXPECT_TRUE(qv::FileExists((L"Save/" + name + L".sav").c_str()));
    Shot("15_saved");

    // Q and Control+Y: back to the main menu.
    Play([&](CPlayer& p) {
        p.Tap(XK_q);
        if (!p.WaitFor("the quit question", [](const TShot& s) { return s.direction; }))
            return;
        p.Chord(XK_Control_L, XK_y);
        p.WaitFor("the main menu", [](const TShot& s) { return s.state == GS_MAINMENU && s.loadGame.x >= 0; });
        p.Settle();
    });
    ASSERT_FALSE(m_failed);
    Shot("16_menu_again");
    SamePixels("01_main_menu", "16_menu_again", menuPixels);

    // The load window: the save's row, OK.
    Play([&](CPlayer& p) {
        p.Click(p.Now().loadGame);
        if (!p.WaitFor("the load window with the save", [](const TShot& s) { return s.load && s.rows == 1; }))
            return;
        EXPECT_TRUE(m_game->RequestShot("17_load_window"));
        p.Click(p.Now().firstRow);
        if (!p.WaitFor("the row selected", [](const TShot& s) { return s.selected == 0; }))
            return;
        p.Click(p.Now().loadOK);
        p.WaitFor("the loaded game", [](const TShot& s) { return !s.load && s.state == GS_PLAYING && s.loc; });
        p.Settle();
    });
    ASSERT_FALSE(m_failed);
    EXPECT_EQ(saved, state());
    Shot("18_loaded");
    // The map view shows what it showed when the game was saved: the hero's cell and the view's
    // corners.
    const int hx = 5 + (Hero().m_PosX - Hero().m_ViewX) * 32 + 16, hy = 20 + (Hero().m_PosY - Hero().m_ViewY) * 32 + 16;
    SamePixels("15_saved", "18_loaded",
               {{"the hero", hx, hy},
                {"the hero's cell corner", hx - 14, hy - 14},
                {"the view's top left", 10, 25},
                {"the view's top right", 634, 25},
                {"the view's bottom left", 10, 474},
                {"the view's bottom right", 634, 474}});
    }
};

// The shipped content as it stands.
TEST_F(CGamePlayThroughRun, FromTheMainMenuToTheReevesRewardAndBackFromTheSaveGame)
{
    PlayThrough();
}

} // namespace
