// The spell book (window 1027) and the bestiary (window 1048) in the real game window under Xvfb,
// opened by their keys and the HUD's spells button and worked with real keys and clicks through
// XTest from a second X client: spells selected and bound to the quick-spell slots, the bestiary
// growing with the hero's kills, and the name box that keeps every key but Escape while it has the
// focus.
// After a window closes the game screen is the same, pixel for pixel, as before it opened. The
// spell book's rows stop at the hero's spell records, and unknown spells draw no bar.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "game/CGUISpellWindow.h"
#include "game/base/CStringResource.h"
#include "game/base/CTime.h"
#include "windows/CBestiary.h"
#include "world/CLoc.h"

#include "common/GameWindowFixture.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <chrono>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

qv::CPoint Centre(eng::gui::IGUIElement* element)
{
    const eng::core::rect<eng::s32> r = element->getAbsolutePosition();
    return qv::CPoint((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
}

// The bestiaries in the tree below element.
int Bestiaries(eng::gui::IGUIElement* element)
{
    int n = 0;
    for (auto* node = element->getChildren().getFirst(); node; node = node->next)
        n += (dynamic_cast<eng::gui::CBestiary*>(node->element) ? 1 : 0) + Bestiaries(node->element);
    return n;
}

// What the game showed at its latest frame.
struct TShown {
    int frames = 0;
    int open = WND_NONE;
    std::wstring caption;
    qv::CPoint origin; // the open book's top-left corner
    int rowHeight = 0;
    uint16_t selected = eng::gui::CGUISpellWindow::NoSelection;
    uint16_t slots[CHero::QuickSpellCount] = {};
    std::wstring entry, name;
    bool nameFocus = false;
    qv::CPoint nameBox;
    int bestiaries = 0;      // in the tree
    qv::CPoint titleMiddle; // of the open window's title bar
};

class CBooksGame : public CGame {
public:
    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        eng::gui::IGUIEnvironment* env = GetDevice()->getGUIEnvironment();
        eng::gui::IGUIElement* root = env->getRootGUIElement();
        TShown shot;
        shot.open = m_OpenWindowID;
        shot.bestiaries = Bestiaries(root);
        if (m_pHero)
            for (unsigned q = 0; q < CHero::QuickSpellCount; ++q)
                shot.slots[q] = m_pHero->m_QuickSpells[q];
        eng::gui::IGUIElement* window = nullptr;
        if (auto* book = dynamic_cast<eng::gui::CGUISpellWindow*>(root->getElementFromId(WND_SPELLS, true))) {
            window = book;
            shot.rowHeight = book->GetRowHeight();
            shot.selected = book->GetSelected();
        }
        if (auto* bestiary = dynamic_cast<eng::gui::CBestiary*>(root->getElementFromId(WND_BESTIARY, true))) {
            window = bestiary;
            shot.entry = bestiary->getTextBox()->getText();
            shot.name = bestiary->getNameBox()->getText();
            shot.nameFocus = env->hasFocus(bestiary->getNameBox());
            shot.nameBox = Centre(bestiary->getNameBox());
            const eng::core::rect<eng::s32> title = bestiary->GetTitleBarRect();
            shot.titleMiddle = qv::CPoint((title.upperLeft.x + title.lowerRight.x) / 2,
                                          (title.upperLeft.y + title.lowerRight.y) / 2);
        }
        if (window) {
            shot.caption = window->getText();
            const eng::core::rect<eng::s32> r = window->getAbsolutePosition();
            shot.origin = qv::CPoint(r.upperLeft.x, r.upperLeft.y);
            if (!m_ShotName.empty()) {
                // A frame of its own: the frame limiter may have skipped this one.
                CGame::DrawAll(true);
                eng::video::IVideoDriver* driver = GetDevice()->getVideoDriver();
                if (eng::video::IImage* image = driver->createScreenShot()) {
                    const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
                    mkdir(dir.c_str(), 0755);
                    driver->writeImageToFile(image, (dir + "/" + m_ShotName + ".bmp").c_str());
                    image->drop();
                }
                m_ShotName.clear();
            }
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        shot.frames = ++m_Frames;
        m_Shown = shot;
    }

    TShown Shown()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Shown;
    }
    // Saves the next frame that shows a book under the name.
    void ShootOpenBook(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ShotName = name;
    }

private:
    std::mutex m_Mutex;
    TShown m_Shown;
    int m_Frames = 0;
    std::string m_ShotName;
};

// The player's side: real input from a second X client, each step waiting until the game shows
// what it needs.
class CPlayer {
public:
    CPlayer(CBooksGame& game, int originX, int originY) : m_Game(game), m_X(originX), m_Y(originY) {}

    bool WaitFor(const char* what, const std::function<bool(const TShown&)>& ready)
    {
        if (m_bFailed)
            return false;
        if (ktest::PollUntil([&] { return ready(m_Game.Shown()); }))
            return true;
        const TShown last = m_Game.Shown();
        ADD_FAILURE() << "waited for " << what << "; open window " << last.open << ", at " << last.origin.x << ", "
                      << last.origin.y << ", selected " << last.selected;
        m_bFailed = true;
        return false;
    }
    // Lets the game draw a few frames, so that input it should ignore has surely arrived.
    void Settle()
    {
        const int frames = m_Game.Shown().frames;
        WaitFor("a few frames", [frames](const TShown& s) { return s.frames >= frames + 8; });
    }
    void Tap(KeySym key)
    {
        m_Client.tapKey(key);
        XFlush(m_Client.display());
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Tap(c == ' ' ? XK_space : static_cast<KeySym>(c));
    }
    // A left click at a point of the game window.
    void Click(qv::CPoint at)
    {
        m_Client.movePointer(m_X + at.x, m_Y + at.y);
        m_Client.button(1, true);
        m_Client.button(1, false);
        XFlush(m_Client.display());
    }
    // A left-button drag from one point of the game window to another.
    void Drag(qv::CPoint from, qv::CPoint to)
    {
        m_Client.movePointer(m_X + from.x, m_Y + from.y);
        XFlush(m_Client.display());
        Settle();
        m_Client.button(1, true);
        XFlush(m_Client.display());
        Settle();
        m_Client.movePointer(m_X + to.x, m_Y + to.y);
        XFlush(m_Client.display());
        Settle();
        m_Client.button(1, false);
        XFlush(m_Client.display());
    }
    void Rest()
    {
        m_Client.movePointer(m_X + 795, m_Y + 595);
        XFlush(m_Client.display());
    }
    bool Open(KeySym key, int id)
    {
        Tap(key);
        return WaitFor("the window to open", [id](const TShown& s) { return s.open == id && !s.caption.empty(); });
    }
    bool Closed()
    {
        return WaitFor("the window to close", [](const TShown& s) { return s.open == WND_NONE; });
    }

private:
    CBooksGame& m_Game;
    ktest::CXClient m_Client;
    int m_X, m_Y;
    bool m_bFailed = false;
};

class CGameBooksTest : public ktest::CGameWindowFixture<CBooksGame> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<CBooksGame>::SetUp();
        if (HasFatalFailure())
            return;
        try {
            Build();
        } catch (const qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
        // The game's own pointer follows the real one once its move has arrived.
        Play([](CPlayer& p) {
            p.Rest();
            p.Settle();
        });
    }

    // An explored 20 x 15 location with the hero on (3, 7), his quick slots empty.
    void Build()
    {
        m_loc = std::make_unique<CLoc>();
        m_loc->CreateLoc(L"Hollin", 20, 15, 0, 0);
        for (uint16_t y = 0; y < 15; ++y)
            for (uint16_t x = 0; x < 20; ++x)
            {
                m_loc->m_ExploredMap.At(x, y) = 1;
                m_loc->m_ObjectMap.At(x, y) = NO_OBJECT;
                m_loc->m_TerrainMap.At(x, y) = 0;
            }
        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        for (unsigned q = 0; q < CHero::QuickSpellCount; ++q)
            hero.SetQuickSpell(CHero::NoSpell, static_cast<uint16_t>(q));
        PlayIn(*m_loc, 3, 7);
        CTime::Reset(0);
    }
    void TearDown() override
    {
        for (eng::video::IImage* image : m_images)
            image->drop();
        ktest::CGameWindowFixture<CBooksGame>::TearDown();
    }

    void Play(const std::function<void(CPlayer&)>& steps)
    {
        std::atomic<bool> done{false};
        std::thread player([&] {
            CPlayer p(*m_game, m_originX, m_originY);
            steps(p);
            done = true;
        });
        const auto end = ktest::HangDeadline();
        while ((!done || m_game->m_OpenWindowID != WND_NONE) && std::chrono::steady_clock::now() < end) {
            m_device->run();
            m_game->DrawAll(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        player.join();
        EXPECT_EQ(WND_NONE, m_game->m_OpenWindowID);
    }

    // The game screen as it is now, kept until the test ends.
    eng::video::IImage* Frame()
    {
        for (int i = 0; i < 5; ++i) {
            m_device->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_game->DrawAll(true);
        eng::video::IImage* image = m_device->getVideoDriver()->createScreenShot();
        if (image)
            m_images.push_back(image);
        return image;
    }

    // Pixels of the rectangle (x, y, width, height) that differ between the two frames.
    static int Differences(eng::video::IImage* a, eng::video::IImage* b, int x, int y, int width, int height)
    {
        int n = 0;
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        for (int py = y; py < y + height; ++py)
            for (int px = x; px < x + width; ++px)
                if (a->getPixel(px, py).color != b->getPixel(px, py).color) {
                    ++n;
                    x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
                }
        if (n)
            std::cout << "differences in (" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1 << ")\n";
        return n;
    }
    static int Differences(eng::video::IImage* a, eng::video::IImage* b)
    {
        const auto size = a->getDimension();
        return Differences(a, b, 0, 0, static_cast<int>(size.width), static_cast<int>(size.height));
    }

    // The HUD's spells button: the third of the buttons with the element id 666.
    eng::gui::IGUIElement* SpellsButton()
    {
        int k = 0;
        for (auto* node = m_root->getChildren().getFirst(); node; node = node->next)
            if (node->element->getID() == 666 && k++ == 2)
                return node->element;
        return nullptr;
    }

    std::wstring S(const wchar_t* id) { return m_game->m_Strings.GetString(id); }

    std::vector<eng::video::IImage*> m_images;
};

TEST_F(CGameBooksTest, TheSpellBookOpensByZAndItsButtonAndBindsTheQuickSlots)
{
    CHero& hero = *m_game->m_pHero;
    hero.m_Spells[0] = {3, 10, 0};
    hero.m_Spells[2] = {7, 35, 4000};
    ASSERT_EQ(0, hero.m_Spells[1].m_Level);
    eng::video::IImage* before = Frame();
    ASSERT_NE(nullptr, before);
    const std::wstring caption = S(L"STR_DLG_TITLE_SPELLS");
    constexpr uint16_t NoPick = eng::gui::CGUISpellWindow::NoSelection, Empty = CHero::NoSpell;

    Play([&](CPlayer& p) {
        if (!p.Open(XK_z, WND_SPELLS))
            return;
        TShown s0;
        p.WaitFor("the book", [&](const TShown& s) { s0 = s; return s.rowHeight > 0; });
        EXPECT_EQ(caption, s0.caption);
        // The spell of table row r lies at row r + 1 below the title, in the name column.
        const auto row = [&](int r) { return s0.origin + qv::CPoint(20 + 100, 40 + (r + 1) * s0.rowHeight + s0.rowHeight / 2); };

        p.Tap(XK_1);
        p.Settle();
        EXPECT_EQ(Empty, m_game->Shown().slots[0]) << "no selection: the digit binds nothing";
        p.Click(row(1));
        p.Settle();
        EXPECT_EQ(NoPick, m_game->Shown().selected) << "an unknown spell cannot be selected";
        p.Click(row(2));
        p.WaitFor("spell 2 selected", [](const TShown& s) { return s.selected == 2; });
        p.Tap(XK_2);
        p.WaitFor("spell 2 in slot 2", [](const TShown& s) { return s.slots[1] == 2; });
        p.Click(row(0));
        p.WaitFor("spell 0 selected", [](const TShown& s) { return s.selected == 0; });
        p.Tap(XK_2);
        p.WaitFor("spell 0 in slot 2", [](const TShown& s) { return s.slots[1] == 0; });
        p.Click(row(2));
        p.WaitFor("spell 2 selected", [](const TShown& s) { return s.selected == 2; });
        p.Tap(XK_4);
        p.WaitFor("spell 2 in slot 4", [](const TShown& s) { return s.slots[3] == 2; });
        // The title row and the space below the last row keep the selection.
        p.Click(row(-1));
        p.Click(s0.origin + qv::CPoint(120, 40 + 18 * s0.rowHeight + 3));
        p.Settle();
        EXPECT_EQ(2, m_game->Shown().selected);
        m_game->ShootOpenBook("books_spell_window");
        p.Rest();
        p.Settle();
        p.Tap(XK_z);
        p.Closed();
    });
    // The quick-spell bar shows the new slots; the map view is as it was.
    EXPECT_EQ(0, Differences(before, Frame(), 5, 20, 640, 480));
    EXPECT_EQ(0, hero.m_QuickSpells[1]);
    EXPECT_EQ(2, hero.m_QuickSpells[3]);
    EXPECT_EQ(Empty, hero.m_QuickSpells[0]);
    EXPECT_EQ(Empty, hero.m_QuickSpells[2]);

    // The spells button opens the same book; Escape closes it and leaves the screen as it was.
    eng::gui::IGUIElement* button = SpellsButton();
    ASSERT_NE(nullptr, button);
    const qv::CPoint at = Centre(button);
    before = Frame();
    Play([&](CPlayer& p) {
        p.Click(at);
        if (!p.WaitFor("the book", [](const TShown& s) { return s.open == WND_SPELLS && s.rowHeight > 0; }))
            return;
        EXPECT_EQ(caption, m_game->Shown().caption);
        p.Rest();
        p.Settle();
        p.Tap(XK_Escape);
        p.Closed();
    });
    EXPECT_EQ(0, Differences(before, Frame()));
}

TEST_F(CGameBooksTest, RowsStopAtTheHerosSpellRecordsAndUnknownSpellsDrawNoBar)
{
    std::vector<TSpellInfo> spells(CHero::TableSize + 20);
    for (size_t i = 0; i < spells.size(); ++i)
        spells[i].name = qv::strf(L"spell %u", unsigned(i));
    CHero& hero = *m_game->m_pHero;
    hero.m_Spells[1] = {4, 20, 0}; // half of the 40 points of level 4
    eng::gui::IGUIEnvironment* env = m_device->getGUIEnvironment();
    auto* book = new eng::gui::CGUISpellWindow(env, m_root, L"Spells", WND_SPELLS);
    book->Init(&hero, spells);
    EXPECT_EQ(CHero::TableSize, book->GetRowCount());
    const int h = book->GetRowHeight();
    ASSERT_GT(h, 0);

    // The green bars of rows 0 (unknown) and 1 (known) with and without experience points.
    const auto bars = [&](uint32_t xp0, uint32_t xp1) {
        hero.m_Spells[0].m_XP = xp0;
        hero.m_Spells[1].m_XP = xp1;
        return Frame();
    };
    eng::video::IImage* bare = bars(0, 0);
    eng::video::IImage* points = bars(5000, 20);
    const int x = 200 + 273, y0 = 50 + 28 + 2 * h, y1 = 50 + 28 + 3 * h;
    EXPECT_EQ(0, Differences(bare, points, x, y0, 100, 3)) << "an unknown spell needs no points: no bar";
    EXPECT_GT(Differences(bare, points, x, y1, 100, 3), 0) << "a known spell's bar shows its points";

    // Dragged by its title bar, the book keeps the keys (they would reach the game's commands
    // otherwise) and selects the row under the pointer where it lies now.
    const auto mouse = [&](eng::EMOUSE_EVENT_KIND kind, int px, int py) {
        eng::SEvent event;
        event.Kind = eng::EK_MOUSE_INPUT;
        event.Mouse.Event = kind;
        event.Mouse.X = px;
        event.Mouse.Y = py;
        event.Mouse.Wheel = 0;
        env->postEventFromUser(event);
    };
    const eng::core::rect<eng::s32> title = book->GetTitleBarRect();
    ASSERT_LT(title.upperLeft.y, title.lowerRight.y);
    const int tx = title.upperLeft.x + 100, ty = (title.upperLeft.y + title.lowerRight.y) / 2;
    mouse(eng::MK_LEFT_DOWN, tx, ty);
    mouse(eng::MK_MOVED, tx - 70, ty + 25);
    mouse(eng::MK_LEFT_UP, tx - 70, ty + 25);
    EXPECT_EQ(qv::CPoint(130, 75), book->GetWndPos());
    EXPECT_TRUE(env->hasFocus(book));
    mouse(eng::MK_LEFT_DOWN, 130 + 120, 75 + 40 + 2 * h + h / 2);
    mouse(eng::MK_LEFT_UP, 130 + 120, 75 + 40 + 2 * h + h / 2);
    EXPECT_EQ(1, book->GetSelected());
    // The release of a scroll bar or a button may leave no element with the focus: the next
    // frame gives it back to the book.
    env->removeFocus(book);
    ASSERT_TRUE(env->hasFocus(nullptr));
    Frame();
    EXPECT_TRUE(env->hasFocus(book));
    env->removeFocus(book);
    book->remove();

    const struct {
        uint32_t value, whole;
        unsigned percent;
    } rows[] = {
        {0, 0, 0}, {5000, 0, 0}, {20, 40, 50}, {1, 3, 33}, {0xFFFFFFFFu, 1, std::numeric_limits<unsigned>::max()},
        {604800 * 2, 604800, 200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.value << " of " << row.whole);
        EXPECT_EQ(row.percent, eng::gui::CGUISpellWindow::Percent(row.value, row.whole));
    }
    EXPECT_EQ(L"???|-", eng::gui::CGUISpellWindow::RowText(spells[0], 0));
    EXPECT_EQ(L"spell 3|12%", eng::gui::CGUISpellWindow::RowText(spells[3], 12));
}

TEST_F(CGameBooksTest, TheBestiaryGrowsWithKillsAndItsNameBoxKeepsB)
{
    // Type 4 of the shipped table is the bramble hound.
    ASSERT_EQ(L"bramble hound", m_game->m_Info.monsters.at(4).name);
    CStringResource shipped;
    shipped.LoadFile(L"Data/bestiary.en.txt", nullptr);
    const std::wstring first = shipped.GetString(L"STR_BESTIARY_MON_5_LVL1");
    ASSERT_FALSE(first.empty());
    const std::wstring caption = S(L"STR_DLG_TITLE_BESTIARY"), none = S(L"STR_BESTIARY_NONE");
    eng::video::IImage* before = Frame();
    ASSERT_NE(nullptr, before);

    // Looks the hound up: a click into the name box, the name typed (its b's too), Enter; then B,
    // which the box keeps. Escape closes the window from the box; B closes it once a click beside
    // the box has handed the keys back to the window (and does not open a second bestiary).
    const auto lookUp = [&](CPlayer& p, const std::function<void(const TShown&)>& check, KeySym closing) {
        if (!p.Open(XK_b, WND_BESTIARY))
            return;
        TShown s0 = m_game->Shown();
        EXPECT_EQ(caption, s0.caption);
        EXPECT_EQ(none, s0.entry);
        p.Click(s0.nameBox);
        p.WaitFor("the name box's focus", [](const TShown& s) { return s.nameFocus; });
        p.Type("bramble hound");
        p.Tap(XK_Return);
        p.WaitFor("the name", [](const TShown& s) { return s.name == L"bramble hound"; });
        p.Settle();
        check(m_game->Shown());
        p.Tap(XK_b);
        p.Settle();
        EXPECT_EQ(WND_BESTIARY, m_game->Shown().open) << "B stays in the name box";
        EXPECT_EQ(L"bramble houndb", m_game->Shown().name);
        if (closing == XK_b) {
            p.Click(s0.origin + qv::CPoint(200, 58));
            p.WaitFor("the window's focus", [](const TShown& s) { return !s.nameFocus; });
        }
        p.Rest();
        p.Settle();
        EXPECT_EQ(closing == XK_Escape, m_game->Shown().nameFocus);
        p.Tap(closing);
        p.Closed();
        p.WaitFor("no bestiary left", [](const TShown& s) { return s.bestiaries == 0; });
    };

    Play([&](CPlayer& p) {
        lookUp(p, [&](const TShown& s) { EXPECT_EQ(none, s.entry) << "never met"; }, XK_b);
    });
    EXPECT_EQ(0, Differences(before, Frame()));

    // The hound's figures as the shipped table gives them.
    const TMonsterInfo& hound = m_game->m_Info.monsters.at(4);
    const std::wstring hp = std::to_wstring(hound.hp);
    const std::wstring dmg = std::to_wstring(hound.dmg1) + L"-" + std::to_wstring(hound.dmg2);
    for (int i = 0; i < 6; ++i)
        m_game->AddHeroKill(4);
    Play([&](CPlayer& p) {
        lookUp(p, [&](const TShown& s) {
            EXPECT_EQ(first + L"\r\n\r\n" + S(L"STR_BESTIARY_KILLS") + L" 6\r\n\r\n" + S(L"STR_BESTIARY_HP") + L" " + hp, s.entry);
            m_game->ShootOpenBook("books_bestiary");
        }, XK_Escape);
    });
    EXPECT_EQ(0, Differences(before, Frame()));

    for (int i = 0; i < 5; ++i)
        m_game->AddHeroKill(4);
    Play([&](CPlayer& p) {
        lookUp(p, [&](const TShown& s) {
            EXPECT_NE(std::wstring::npos, s.entry.find(S(L"STR_BESTIARY_KILLS") + L" 11\r\n\r\n" + S(L"STR_BESTIARY_HP") +
                                                       L" " + hp + L"\r\n\r\n" + S(L"STR_BESTIARY_DMG") + L" " + dmg))
                << qv::UnicodeToStr(s.entry);
        }, XK_b);
    });
}

// As a new player tries the keys: B opens the bestiary and types nothing into its name box; a name
// typed into the box, Escape closes the window from there; B then opens a new bestiary with an
// empty box (no key reaches the closed one), whose name takes its b's, and Escape closes it again;
// with the keys on the window, B closes it.
TEST_F(CGameBooksTest, EscapeClosesTheBestiaryFromItsNameBoxAndTheOpeningBTypesNothing)
{
    eng::video::IImage* before = Frame();
    ASSERT_NE(nullptr, before);
    const auto opened = [&](CPlayer& p) {
        if (!p.Open(XK_b, WND_BESTIARY))
            return false;
        p.Settle();
        EXPECT_EQ(1, m_game->Shown().bestiaries);
        EXPECT_EQ(L"", m_game->Shown().name) << "the opening B types nothing";
        EXPECT_FALSE(m_game->Shown().nameFocus);
        return true;
    };
    const auto typed = [&](CPlayer& p, const char* name, const wchar_t* shown) {
        p.Click(m_game->Shown().nameBox);
        p.WaitFor("the name box's focus", [](const TShown& s) { return s.nameFocus; });
        p.Type(name);
        p.Tap(XK_Return);
        return p.WaitFor("the name", [shown](const TShown& s) { return s.name == shown; });
    };
    const auto closed = [](CPlayer& p, KeySym key) {
        p.Tap(key);
        p.Closed();
        return p.WaitFor("no bestiary left", [](const TShown& s) { return s.bestiaries == 0; });
    };
    Play([&](CPlayer& p) {
        const auto steps = [&] {
            if (!opened(p))
                return;
            if (!typed(p, "reedling", L"reedling") || !closed(p, XK_Escape))
                return;
            if (!opened(p) || !typed(p, "breedling", L"breedling"))
                return;
            p.Tap(XK_b);
            p.WaitFor("a b in the name", [](const TShown& s) { return s.name == L"breedlingb"; });
            if (!closed(p, XK_Escape) || !opened(p))
                return;
            p.Rest();
            p.Settle();
            closed(p, XK_b);
        };
        steps();
        // Closes what the keys left open, so that the game's nested loops end.
        for (int i = 0; i < 3 && m_game->Shown().bestiaries > 0; ++i) {
            std::cout << "left open, named \"" << qv::UnicodeToStr(m_game->Shown().name) << "\"\n";
            p.Click(m_game->Shown().origin + qv::CPoint(413, 10));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    EXPECT_EQ(0, m_game->Shown().bestiaries);
    EXPECT_EQ(0, Differences(before, Frame()));
}

// A click on the text's scroll bar or a drag of the title bar leaves no element with the focus;
// B and Escape still close the bestiary, and B does not open a second one from the game behind it.
TEST_F(CGameBooksTest, TheBestiaryKeepsItsKeysAfterItsScrollBarAndATitleBarDrag)
{
    eng::video::IImage* before = Frame();
    ASSERT_NE(nullptr, before);
    struct SCase {
        const char* what;
        bool nameBoxFirst;
        bool drag;
        KeySym closing;
    };
    const SCase cases[] = {
        {"the scroll bar, B", false, false, XK_b},
        {"the name box, then the scroll bar, Escape", true, false, XK_Escape},
        {"a title-bar drag, B", false, true, XK_b},
        {"a title-bar drag, Escape", false, true, XK_Escape},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Play([&](CPlayer& p) {
            if (!p.Open(XK_b, WND_BESTIARY))
                return;
            const TShown s0 = m_game->Shown();
            if (c.nameBoxFirst) {
                p.Click(s0.nameBox);
                p.WaitFor("the name box's focus", [](const TShown& s) { return s.nameFocus; });
            }
            qv::CPoint origin = s0.origin;
            if (c.drag) {
                p.WaitFor("the title bar", [](const TShown& s) { return s.titleMiddle.y > 0; });
                const qv::CPoint title = m_game->Shown().titleMiddle;
                p.Drag(title, title + qv::CPoint(-40, 30));
                origin = origin + qv::CPoint(-40, 30);
                p.WaitFor("the window moved", [&](const TShown& s) { return s.origin == origin; });
            } else {
                p.Click(origin + qv::CPoint(410, 170)); // the text box's scroll bar
            }
            p.Rest();
            p.Settle();
            EXPECT_FALSE(m_game->Shown().nameFocus);
            p.Tap(c.closing);
            if (!p.WaitFor("no bestiary left", [](const TShown& s) { return s.bestiaries == 0; })) {
                // Closes what the key left open, so that the game's nested loops end.
                for (int i = 0; i < 3 && m_game->Shown().bestiaries > 0; ++i) {
                    p.Click(origin + qv::CPoint(413, 10));
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
            }
        });
        EXPECT_EQ(0, m_game->Shown().bestiaries);
    }
    EXPECT_EQ(0, Differences(before, Frame()));
}

} // namespace
