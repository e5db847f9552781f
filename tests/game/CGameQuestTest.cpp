// The reeve's quest and the coin-keeper's bank played on the shipped world in the real game window
// under Xvfb: the hero stands by Odrenholm's people, the talk key and a direction open the
// conversation, and every answer, digit and OK is a real click or key press through XTest. The
// player's side runs on a second X client and waits, before each step, until the game shows what
// that step needs; the game's side checks the quest state, the gold, the seal, the companion and
// the banker's deposit between the talks; the chandler's trade answer opens the trade window.
// The chandler's reading lesson and a book from her shelf give the hero a spell: R and a click on
// the book read it, Z shows it in the spell book and its quick slot key casts it; the hero who
// keeps creation's defaults wears the ring of her lesson for his first spell instead.
// Fenna, once she travels with the hero, is ordered to attack and goes for the creature he then
// points at with the mouse.

#include <gtest/gtest.h>

#include "QVLib/CRnd.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "creatures/CSpell.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui-ext/CGUINumBox.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CDialog.h"
#include "game/CGUISpellWindow.h"
#include "items/CItem.h"
#include "game/CLog.h"
#include "game/base/CTime.h"
#include "scripting/CGlobals.h"
#include "windows/CGUINumWindow.h"
#include "windows/CInv.h"
#include "windows/CTrade.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include "common/GameTestAccess.h"
#include "common/TownPlayFixture.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What the game showed at its latest frame.
struct TSnapshot : ktest::TTownShot {
    int kind = 0;                      // its kind (DK_AIM: it waits for a click on the map)
    std::wstring prompt;               // the prompt line
    int cursor = -1;                   // the cell of the cursor sheet shown (1 the target cross)
    bool number = false;               // the number prompt is open
    bool trade = false;                // the trade window is open
    qv::CPoint tradeClose;             // its close button
    std::wstring numberText;
    qv::CPoint ok;
    int open = 0;                      // the open window's id
    bool inventory = false;            // the inventory window is shown
    qv::CPoint inventoryOrigin;        // its top-left corner
    int bookShots = 0;                 // spell book pictures taken (CQuestGame::ShootBook)
};

class CQuestGame : public CGame {
public:
    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        eng::gui::IGUIElement* root = GetDevice()->getGUIEnvironment()->getRootGUIElement();
        TSnapshot shot;
        ktest::TakeTownShot(*this, root, shot);
        if (auto* prompt = dynamic_cast<eng::gui::CGUINumWindow*>(root->getElementFromId(WND_NUMBER, true))) {
            shot.number = true;
            shot.numberText = prompt->getNumBox()->getText();
            shot.ok = ktest::Centre(prompt->getOKButton());
        }
        if (auto* trade = dynamic_cast<eng::gui::CTrade*>(root->getElementFromId(WND_TRADE, true))) {
            shot.trade = true;
            shot.tradeClose = ktest::Centre(trade->getBodyCloseButton());
        }
        shot.kind = shot.direction ? m_pCurLoc->m_pDirection->GetType() : 0;
        shot.prompt = CGameTestAccess::StatusText(*this)->getText();
        shot.cursor = CGameTestAccess::CursorOn(*this) ? CGameTestAccess::CursorCell(*this) : -1;
        shot.open = m_OpenWindowID;
        eng::gui::IGUIElement* inventory = root->getElementFromId(WND_INVENTORY, true);
        if (inventory && inventory->isVisible()) {
            shot.inventory = true;
            const eng::core::rect<eng::s32> r = inventory->getAbsolutePosition();
            shot.inventoryOrigin = qv::CPoint(r.upperLeft.x, r.upperLeft.y);
        }
        auto* book = dynamic_cast<eng::gui::CGUISpellWindow*>(root->getElementFromId(WND_SPELLS, true));
        if (book && book->GetRowHeight() > 0 && m_bWantBook)
            TakeBookPicture(*book);
        std::lock_guard<std::mutex> lock(m_Mutex);
        shot.bookShots = m_BookShots;
        m_Shown = shot;
        ++m_Frame;
    }

    // The next frame that shows the spell book keeps the pixels of its table rows (row r of the
    // spell table is BookRow(r)).
    void ShootBook()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bWantBook = true;
    }
    // The pixels of spell r's row in the latest picture.
    std::vector<uint32_t> BookRow(int r)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const size_t row = size_t(BookWidth) * size_t(m_BookRowHeight);
        if ((size_t(r) + 1) * row > m_Book.size())
            return {};
        return std::vector<uint32_t>(m_Book.begin() + long(size_t(r) * row), m_Book.begin() + long((size_t(r) + 1) * row));
    }

    TSnapshot Shown(long* frame = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (frame)
            *frame = m_Frame;
        return m_Shown;
    }

private:
    static constexpr int BookWidth = 360; // the table's width inside the 400-pixel window

    void TakeBookPicture(eng::gui::CGUISpellWindow& book)
    {
        CGame::DrawAll(true); // a frame of its own: the frame limiter may have skipped this one
        eng::video::IImage* image = GetDevice()->getVideoDriver()->createScreenShot();
        if (!image)
            return;
        const eng::core::rect<eng::s32> r = book.getAbsolutePosition();
        const int h = book.GetRowHeight();
        const int x0 = r.upperLeft.x + book.GetTableOrigin().x;
        const int y0 = r.upperLeft.y + book.GetTableOrigin().y + h; // below the title row
        std::vector<uint32_t> pixels;
        for (int row = 0; row < book.GetRowCount(); ++row)
            for (int y = y0 + row * h; y < y0 + (row + 1) * h; ++y)
                for (int x = x0; x < x0 + BookWidth; ++x)
                    pixels.push_back(image->getPixel(eng::u32(x), eng::u32(y)).color);
        image->drop();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Book = std::move(pixels);
        m_BookRowHeight = h;
        m_bWantBook = false;
        ++m_BookShots;
    }

    std::mutex m_Mutex;
    TSnapshot m_Shown;
    long m_Frame = 0;
    bool m_bWantBook = false;
    std::vector<uint32_t> m_Book;
    int m_BookRowHeight = 0;
    int m_BookShots = 0;
};

// The player's side: waits on what the game shows, then presses and clicks.
class CPlayer : public ktest::CPlayerClient<CQuestGame, TSnapshot> {
public:
    using CPlayerClient::CPlayerClient;

    // The talk key; when the game asks for the direction (more than one partner beside the
    // hero), the arrow key of the partner's side.
    void Talk(KeySym direction)
    {
        Tap(XK_t);
        if (!WaitFor("a conversation or a direction question",
                     [](const TSnapshot& s) { return s.dialog || s.direction; }))
            return;
        if (!m_Game.Shown().dialog)
            Tap(direction);
    }

    // Clicks the answer `answer` once the conversation shows `speech`.
    void Answer(const std::wstring& speech, const std::wstring& answer)
    {
        if (m_bFailed)
            return;
        TSnapshot shot;
        const std::string what = "the answer '" + qv::UnicodeToStr(answer) + "' to '" + qv::UnicodeToStr(speech) + "'";
        if (!WaitFor(what.c_str(), [&](const TSnapshot& s) {
                shot = s;
                return s.dialog && s.speech == speech &&
                       std::find(s.answers.begin(), s.answers.end(), answer) != s.answers.end();
            }))
            return;
        const size_t i = static_cast<size_t>(std::find(shot.answers.begin(), shot.answers.end(), answer) -
                                             shot.answers.begin());
        Click(shot.centres[i]);
        WaitFor("the next step", [&](const TSnapshot& s) { return !s.dialog || s.speech != speech || s.number; });
    }

    // In the number prompt showing `shown`: erases it, types `typed` (empty: keeps it) and clicks OK.
    void Number(const std::wstring& shown, const std::wstring& typed)
    {
        if (m_bFailed)
            return;
        if (!WaitFor("the number prompt", [&](const TSnapshot& s) { return s.number && s.numberText == shown; }))
            return;
        if (!typed.empty()) {
            for (size_t i = 0; i < shown.size(); ++i)
                Tap(XK_BackSpace);
            for (wchar_t digit : typed)
                Tap(XK_0 + (digit - L'0'));
            if (!WaitFor("the typed number", [&](const TSnapshot& s) { return s.number && s.numberText == typed; }))
                return;
        }
        Click(m_Game.Shown().ok);
        WaitFor("the prompt to close", [](const TSnapshot& s) { return !s.number; });
    }

    // Z opens the spell book; once its picture is taken (CQuestGame::ShootBook), Z closes it.
    void LookIntoTheSpellBook()
    {
        const int shots = m_Game.Shown().bookShots;
        // The game's cursor goes to the window's corner, away from the book.
        m_Client.movePointer(m_X + 2, m_Y + 2);
        XFlush(m_Client.display());
        m_Game.ShootBook();
        Tap(XK_z);
        if (!WaitFor("the spell book's picture", [&](const TSnapshot& s) { return s.bookShots > shots; }))
            return;
        Tap(XK_z);
        WaitFor("the spell book to close", [](const TSnapshot& s) { return s.open == WND_NONE; });
    }

    // R opens the inventory for reading; a click on the pack's first slot reads what lies there.
    void ReadTheFirstItem()
    {
        Tap(XK_r);
        if (!WaitFor("the inventory", [](const TSnapshot& s) { return s.inventory && s.open == WND_INVENTORY; }))
            return;
        const qv::CPoint slot = eng::gui::CInv::GetIDPos(17);
        Click(m_Game.Shown().inventoryOrigin + slot + qv::CPoint(16, 16));
        WaitFor("the reading to end", [](const TSnapshot& s) { return s.open == WND_NONE; });
    }

    // I opens the inventory; the pack's first item is dragged onto the left hand's ring finger (the
    // cell of equipment slot 12), and Escape closes the window again.
    void WearTheFirstItemAsARing()
    {
        Tap(XK_i);
        if (!WaitFor("the inventory", [](const TSnapshot& s) { return s.inventory && s.open == WND_INVENTORY; }))
            return;
        const qv::CPoint origin = m_Game.Shown().inventoryOrigin;
        const qv::CPoint from = origin + eng::gui::CInv::GetIDPos(17) + qv::CPoint(16, 16);
        const qv::CPoint to = origin + eng::gui::CInv::GetIDPos(12) + qv::CPoint(16, 16);
        m_Client.movePointer(m_X + from.x, m_Y + from.y);
        m_Client.button(1, true);
        XFlush(m_Client.display());
        Settle();
        m_Client.movePointer(m_X + to.x, m_Y + to.y);
        XFlush(m_Client.display());
        Settle();
        m_Client.button(1, false);
        XFlush(m_Client.display());
        Settle();
        Tap(XK_Escape);
        WaitFor("the inventory to close", [](const TSnapshot& s) { return s.open == WND_NONE; });
    }

    // Closes the trade window once it is open.
    void CloseTrade()
    {
        if (m_bFailed || !WaitFor("the trade window", [](const TSnapshot& s) { return s.trade && !s.dialog; }))
            return;
        Click(m_Game.Shown().tradeClose);
        WaitFor("the trade window to close", [](const TSnapshot& s) { return !s.trade; });
    }

    void WaitClosed()
    {
        if (!m_bFailed)
            WaitFor("the conversation to end", [](const TSnapshot& s) { return !s.dialog && !s.number; });
    }

    // Lets the game draw a few frames, so that what was sent has been handled.
    void Settle()
    {
        long start = 0, now = 0;
        m_Game.Shown(&start);
        WaitFor("a few frames", [&](const TSnapshot&) {
            m_Game.Shown(&now);
            return now >= start + 15;
        });
    }

private:
    std::string Describe(const TSnapshot& shot) const override
    {
        return "speech '" + qv::UnicodeToStr(shot.speech) + "', number '" + qv::UnicodeToStr(shot.numberText) +
               "', window " + std::to_string(shot.open);
    }
};

class CGameQuestTest : public ktest::CTownFixture<CQuestGame, CPlayer> {
protected:
    unsigned long long SealQuest()
    {
        CVariable* v = TheGlobals.GetGlobalVars().GetVariable(L"SealQuest", true);
        return v ? v->GetValue() : ~0ull;
    }

    // Pieces of the item type in the hero's pack and on his cell.
    unsigned PackAndFloor(uint16_t type, unsigned& floor)
    {
        TQuestItem query(type);
        query.m_Count = 1;
        floor = 0;
        const CHero& hero = *m_game->m_pHero;
        for (const CItem& item : m_game->m_pCurLoc->m_ItemMap.At(hero.m_PosX, hero.m_PosY))
            if (item.m_Type == type)
                floor += item.m_Count;
        return hero.HasItem(query) ? 1 : 0;
    }
};

TEST_F(CGameQuestTest, TheReevesSealAndTheCoinKeepersBank)
{
    CLoc& town = *m_game->m_pCurLoc;
    CHero& hero = *m_game->m_pHero;
    // Odrenholm's own script gave the town its dusk light on entering.
    ASSERT_EQ(1u, town.m_Effects.size());
    EXPECT_EQ(LET_LIGHT, town.m_Effects[0].m_Type);
    EXPECT_EQ(0x30FF7828u, town.m_Effects[0].m_Value);

    // The reeve asks for her seal.
    const CNpc* maudra = Person(L"maudra.k");
    ASSERT_NE(nullptr, maudra);
    Stand(28, 7);
    const std::wstring greeting = L"Maudra Pell studies you from behind her table. I lost my seal in the Barrow of "
                                  L"Ninefold Reeds. Without it no writ of Odrenholm holds.";
    Play([&](CPlayer& p) {
        p.Talk(XK_Up);
        p.Answer(greeting, L"I will find it.");
        p.Answer(L"Bring it back to me, and Odrenholm will repay you.", L"Agreed.");
        p.WaitClosed();
    });
    EXPECT_EQ(1u, SealQuest());

    // The seal lies at the hero's feet; the reeve takes it from there and pays.
    const uint16_t seal = m_game->GetItemByName(L"Pieczęć Wójtowej", L"");
    town.AddItem(hero.m_PosX, hero.m_PosY, CItem(seal, 1, 100, 1, 0, 0, 0, 0, 0));
    const uint32_t gold = hero.GetTotalGoldAmount();
    Play([&](CPlayer& p) {
        p.Talk(XK_Up);
        p.Answer(L"Have you got my seal?", L"Here it is.");
        p.Answer(L"My seal! Take this gold. And the hound I raised: he listened to me, he will listen to you.",
                 L"Thank you.");
        p.WaitClosed();
    });
    EXPECT_EQ(2u, SealQuest());
    EXPECT_EQ(gold + 120, hero.GetTotalGoldAmount());
    unsigned floor = 0;
    EXPECT_EQ(0u, PackAndFloor(seal, floor));
    EXPECT_EQ(0u, floor);
    const CMonster* hound = nullptr;
    for (uint8_t d = 1; d <= 8 && !hound; ++d) {
        const qv::CPoint c = qv::CPoint(hero.m_PosX, hero.m_PosY).GetNeighbor(d);
        const CMonster* m = town.GetMonster(uint16_t(c.x), uint16_t(c.y));
        if (m && m->Class() != CLASS_NPC && m->IsFriendOf(HERO_ID))
            hound = m;
    }
    ASSERT_NE(nullptr, hound) << "no companion beside the hero";
    EXPECT_EQ(m_game->GetMonsterByName(L"ciernisty ogar"), hound->m_MonType);

    // From now on she thanks him (the hound beside him: the talk key asks for the direction).
    Play([&](CPlayer& p) {
        p.Talk(XK_Up);
        p.Answer(L"Odrenholm thanks you. Its writs have their seal again.", L"Farewell.");
        p.WaitClosed();
    });
    EXPECT_EQ(2u, SealQuest());

    // The coin-keeper: 100 of the 120 gold lodged through his counter, then drawn out again.
    CNpc* ilvo = Person(L"ilvo.k");
    ASSERT_NE(nullptr, ilvo);
    Stand(13, 7);
    const std::wstring ledger = L"Ilvo Marsk looks up from his ledger. Your coins are safe with me, traveller. Safer "
                                L"than in the fen.";
    const uint32_t before = hero.GetTotalGoldAmount();
    const std::wstring proposed = std::to_wstring(before * 3 / 4);
    Play([&](CPlayer& p) {
        p.Talk(XK_Up);
        p.Answer(ledger, L"I have business at your counter.");
        p.Answer(L"Ilvo Marsk slides the abacus aside and looks up from his ledger. Paying in or drawing out? When "
                 L"you draw, I read you your whole balance from the ledger.",
                 L"I want to lodge some gold.");
        p.Number(proposed, L"100");
        p.WaitClosed();
    });
    EXPECT_EQ(before - 100, hero.GetTotalGoldAmount());
    EXPECT_EQ(100u, ilvo->BankBalance());
    Play([&](CPlayer& p) {
        p.Talk(XK_Up);
        p.Answer(ledger, L"I want to draw some gold.");
        p.Number(L"100", L""); // the whole balance proposed: no dialog text can show it
        p.WaitClosed();
    });
    EXPECT_EQ(before, hero.GetTotalGoldAmount());
    EXPECT_EQ(0u, ilvo->BankBalance());

    // The chandler's answer ends the conversation and opens her goods in the trade window.
    Stand(6, 6);
    Play([&](CPlayer& p) {
        p.Talk(XK_Up);
        p.Answer(L"Brisca Fenwold sets down a wick and wipes her hands on her apron. Candles, bread, lamp oil and "
                 L"arrows. What do you need?",
                 L"Show me your goods.");
        p.CloseTrade();
        p.WaitClosed();
    });
    EXPECT_EQ(before, hero.GetTotalGoldAmount());
}

const std::wstring BriscasGreeting = L"Brisca Fenwold sets down a wick and wipes her hands on her apron. Candles, "
                                     L"bread, lamp oil and arrows. What do you need?";
// Her lesson tells that a book wants intelligence 6 at a value up to 100, and gives her ring.
const std::wstring LessonText = L"Brisca takes a primer from under the counter and goes through the letters with you "
                                L"until the candle burns down by half. Now you can read, but a book wants a sharp mind "
                                L"as well: even one worth no more than a hundred gold asks for intelligence 6, and a "
                                L"dearer one for more. Until your wits are that sharp, wear this Ember Ring. The spark "
                                L"in it answers whoever wears it, and working it sharpens the mind.";

// The way to magic in the shipped town: Brisca's lesson (once in a game) takes the hero's reading
// from 1 to 50; a book of Fen Herbs from her shelf (her stock and its price: CGameTradeTest) is
// read with R and a click on it until it is learned, a fair chance each time; the spell book
// opened with Z then shows Mend Flesh in its row, and key 1, the spell's quick slot, casts it on
// the hero with a click on his own cell.
TEST_F(CGameQuestTest, BriscasLessonAndABookGiveTheHeroASpellHisQuickSlotCasts)
{
    CLoc& town = *m_game->m_pCurLoc;
    CHero& hero = *m_game->m_pHero;
    qv::CRnd::Reset(20261228);
    // A book of value up to 100 asks for intelligence 6: the new hero has 4, and creation's four
    // free points give him 6 when he puts two of them there; reading at 1 is one of creation's
    // default skills.
    ASSERT_EQ(4u, hero.GetAttr(ATTR_INT));
    hero.SetAttr(ATTR_INT, 6);
    hero.m_Skills[SKILL_READING].m_Level = 1;
    const std::wstring& greeting = BriscasGreeting;
    const std::wstring lesson = L"Will you teach me to read?";
    Stand(6, 6);
    Play([&](CPlayer& p) {
        p.Talk(XK_Up);
        p.Answer(greeting, lesson);
        p.Answer(LessonText, L"Thank you.");
        p.WaitClosed();
    });
    EXPECT_EQ(50, hero.GetLevel(SKILL_READING));
    CNpc* brisca = Person(L"brisca.k");
    ASSERT_NE(nullptr, brisca);
    CVariable* given = brisca->GetScript().GetVariable(L"ReadingLesson", true);
    ASSERT_NE(nullptr, given);
    EXPECT_EQ(1u, given->GetValue());
    // She gives it once: her greeting no longer offers it.
    std::vector<std::wstring> answers;
    Play([&](CPlayer& p) {
        p.Talk(XK_Up);
        p.WaitFor("her greeting", [&](const TSnapshot& s) { answers = s.answers; return s.dialog && s.speech == greeting; });
        p.Answer(greeting, L"Goodbye.");
        p.WaitClosed();
    });
    EXPECT_EQ(answers.end(), std::find(answers.begin(), answers.end(), lesson));
    EXPECT_EQ(50, hero.GetLevel(SKILL_READING));

    const uint16_t book = m_game->GetItemByName(L"księga Bagiennych Ziół", L"");
    const TItemInfo& info = m_game->m_Info.items[book];
    ASSERT_EQ(14, info.category);
    ASSERT_EQ(SP_HEAL + 1u, info.data);
    ASSERT_LE(info.value, 100u);
    ASSERT_EQ(0, hero.m_Spells[SP_HEAL].m_Level);
    hero.m_Inv[0] = CItem(book, 1, false, 0, 0, MAT_NONE);
    Play([](CPlayer& p) { p.LookIntoTheSpellBook(); });
    std::vector<std::vector<uint32_t>> before;
    for (int r = 0; r < static_cast<int>(SP_COUNT); ++r)
        before.push_back(m_game->BookRow(r));
    ASSERT_FALSE(before[SP_HEAL].empty()) << "no picture of the spell book";

    // Every reading takes hours of the game's clock and succeeds at 51 in 101: at most twelve. A
    // hungry hero's warnings would break off his reading: he eats his fill before each (the test
    // fills his stomach as the hero's first reset did).
    const uint32_t fill = hero.m_Food;
    int readings = 0;
    while (hero.m_Inv[0].m_Count != 0 && readings < 12 && !HasFailure()) {
        hero.RestoreFood(fill > hero.m_Food ? fill - hero.m_Food : 0);
        const uint64_t start = CTime::GetGameTimeInSeconds();
        Play([](CPlayer& p) { p.ReadTheFirstItem(); });
        EXPECT_GE(CTime::GetGameTimeInSeconds() - start, 6346u) << "read for 10800 - 49000 / 11 seconds";
        ++readings;
    }
    ASSERT_EQ(0u, hero.m_Inv[0].m_Count) << "not learned in " << readings << " readings";
    EXPECT_EQ(1, hero.m_Spells[SP_HEAL].m_Level);
    const auto& messages = m_game->GetLog()->GetMessages();
    const std::wstring learned = m_game->m_Strings.GetString(L"STR_GAME_MSG_READ_SUCCESS");
    const std::wstring success = learned.substr(0, learned.find(L'%'));
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [&](const auto& m) { return m.m_Text.find(success) == 0; }));

    // The spell book: Mend Flesh's row is drawn anew, every other row as before.
    Play([](CPlayer& p) { p.LookIntoTheSpellBook(); });
    for (int r = 0; r < static_cast<int>(SP_COUNT); ++r) {
        SCOPED_TRACE("spell " + std::to_string(r));
        if (r == SP_HEAL)
            EXPECT_NE(before[size_t(r)], m_game->BookRow(r));
        else
            EXPECT_EQ(before[size_t(r)], m_game->BookRow(r));
    }

    // Learning put the spell into the first quick slot: key 1, the target cross, and a click on the
    // hero's own cell heals him.
    ASSERT_EQ(SP_HEAL, hero.m_QuickSpells[0]);
    const uint16_t cost = m_game->m_Info.spells[SP_HEAL].focuscostbase;
    ASSERT_GE(hero.m_Focus, cost) << "hours of reading fill the focus";
    hero.m_HP = uint16_t(hero.m_MaxHP / 2);
    const uint16_t hp = hero.m_HP, focus = hero.m_Focus;
    const qv::CPoint self(5 + (hero.m_PosX - hero.m_ViewX) * 32 + 16, 20 + (hero.m_PosY - hero.m_ViewY) * 32 + 16);
    Play([&](CPlayer& p) {
        p.Tap(XK_1);
        if (!p.WaitFor("the target cross", [](const TSnapshot& s) { return s.kind == DK_AIM && s.cursor == 1; }))
            return;
        p.Click(self);
        p.WaitFor("the spell", [](const TSnapshot& s) { return !s.direction; });
    });
    EXPECT_GT(hero.m_HP, hp);
    EXPECT_LT(hero.m_Focus, focus);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(m_game->m_Strings.GetString(L"STR_GAME_MSG_HERO_HEALED"), messages.back().m_Text);
    EXPECT_EQ(nullptr, town.m_pDirection);
}

// The hero who keeps creation's defaults (intelligence 4, reading 1) comes to his first spell in
// real turns: Brisca's lesson tells him a book needs intelligence 6 and gives him her Ember Ring;
// her book of Fen Herbs is indeed beyond him, but the ring, dragged onto his finger in the
// inventory, puts Cinder Burst into his spell book and its first quick slot; key 1 and a click on
// a cell of the street cast it there, for the focus it costs, and the cast trains the spell and
// his intelligence.
TEST_F(CGameQuestTest, TheDefaultHerosFirstSpellComesWithBriscasRingAndHisQuickSlotCastsIt)
{
    CLoc& town = *m_game->m_pCurLoc;
    CHero& hero = *m_game->m_pHero;
    qv::CRnd::Reset(20261229);
    // The skills New gives with creation's defaults: reading and swimming at 1, sidearms at 5.
    hero.m_Skills[SKILL_READING].m_Level = 1;
    hero.m_Skills[14].m_Level = 1;
    hero.m_Skills[1].m_Level = 5;
    ASSERT_EQ(4u, hero.GetAttr(ATTR_INT));
    const uint16_t ring = m_game->GetItemByName(L"Pierścień Żaru", L"");
    const uint16_t book = m_game->GetItemByName(L"księga Bagiennych Ziół", L"");
    ASSERT_NE(0xFFFF, ring);
    ASSERT_NE(0xFFFF, book);
    EXPECT_EQ(L"Ember Ring", m_game->m_Info.items[ring].name);
    Stand(6, 6);
    Play([&](CPlayer& p) {
        p.Talk(XK_Up);
        p.Answer(BriscasGreeting, L"Will you teach me to read?");
        p.Answer(LessonText, L"Thank you.");
        p.WaitClosed();
    });
    EXPECT_EQ(50, hero.GetLevel(SKILL_READING));
    ASSERT_EQ(ring, hero.m_Inv[0].m_Type) << "the ring in the pack";
    ASSERT_EQ(1u, hero.m_Inv[0].m_Count);

    // A book of value up to 100 wants intelligence 6: the default hero cannot make sense of it.
    ASSERT_LE(m_game->m_Info.items[book].value, 100u);
    std::swap(hero.m_Inv[0], hero.m_Inv[1]);
    hero.m_Inv[0] = CItem(book, 1, false, 0, 0, MAT_NONE);
    Play([](CPlayer& p) { p.ReadTheFirstItem(); });
    const auto& messages = m_game->GetLog()->GetMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(m_game->m_Strings.GetString(L"STR_GAME_MSG_READ_FAILED"), messages.back().m_Text);
    EXPECT_EQ(1u, hero.m_Inv[0].m_Count) << "the book stays";
    std::swap(hero.m_Inv[0], hero.m_Inv[1]);

    // The ring worn: Cinder Burst in the spell book, its row drawn anew, and in the first quick slot.
    ASSERT_EQ(0, hero.m_Spells[SP_FIREBALL].m_Level);
    Play([](CPlayer& p) { p.LookIntoTheSpellBook(); });
    const std::vector<uint32_t> before = m_game->BookRow(SP_FIREBALL);
    ASSERT_FALSE(before.empty()) << "no picture of the spell book";
    Play([](CPlayer& p) { p.WearTheFirstItemAsARing(); });
    ASSERT_EQ(ring, hero.m_Equip[12].m_Type) << "the ring on his finger";
    EXPECT_EQ(0u, hero.m_Inv[0].m_Count);
    EXPECT_GT(hero.m_Spells[SP_FIREBALL].m_Level, 0);
    ASSERT_EQ(SP_FIREBALL, hero.m_QuickSpells[0]);
    Play([](CPlayer& p) { p.LookIntoTheSpellBook(); });
    EXPECT_NE(before, m_game->BookRow(SP_FIREBALL));

    // Out on the street, key 1 and a click six cells east: the spell is cast there.
    Stand(20, 10);
    const uint16_t cost = m_game->m_Info.spells[SP_FIREBALL].focuscostbase;
    ASSERT_GE(hero.m_Focus, cost);
    const uint16_t focus = hero.m_Focus;
    const uint32_t wits = hero.m_AttrTraining[ATTR_INT];
    const uint32_t practice = hero.m_Spells[SP_FIREBALL].m_XP;
    const qv::CPoint street(5 + (26 - hero.m_ViewX) * 32 + 16, 20 + (10 - hero.m_ViewY) * 32 + 16);
    Play([&](CPlayer& p) {
        p.Tap(XK_1);
        if (!p.WaitFor("the target cross", [](const TSnapshot& s) { return s.kind == DK_AIM && s.cursor == 1; }))
            return;
        p.Click(street);
        p.WaitFor("the spell", [](const TSnapshot& s) { return !s.direction; });
    });
    EXPECT_EQ(focus - cost, hero.m_Focus);
    EXPECT_GT(hero.m_Spells[SP_FIREBALL].m_XP, practice);
    EXPECT_EQ(wits + 600, hero.m_AttrTraining[ATTR_INT]) << "casting sharpens his wits";
    EXPECT_EQ(nullptr, town.m_pDirection);
}

// Fenna joins the hero and takes his orders: "Go for the one I point at." leaves the game waiting
// for a click on the map with the target cross. Direction keys and clicks beside the map's cells
// leave it waiting, Escape drops it; a click on the rat makes the rat her enemy, and in the turns
// that follow she goes for it.
TEST_F(CGameQuestTest, FennaGoesForTheCreatureTheHeroPointsAt)
{
    CLoc& town = *m_game->m_pCurLoc;
    CHero& hero = *m_game->m_pHero;
    CNpc* fenna = Person(L"fenna.k");
    ASSERT_NE(nullptr, fenna);
    ASSERT_EQ(qv::CPoint(18, 11), fenna->m_Pos);
    Stand(18, 10);
    const uint16_t ratType = m_game->GetMonsterByName(L"szczur bagienny");
    CMonster* rat = town.AddMonster(ratType, 23, 10, AI_IDLE, nullptr);
    ASSERT_NE(nullptr, rat);
    ASSERT_FALSE(rat->IsEnemyOf(HERO_ID));
    const uint32_t ratId = rat->m_ID;
    const uint16_t ratHP = rat->m_HP;
    const auto pixel = [&](int x, int y) {
        return qv::CPoint(5 + (x - hero.m_ViewX) * 32 + 16, 20 + (y - hero.m_ViewY) * 32 + 16);
    };
    const qv::CPoint atRat = pixel(23, 10);
    const std::wstring aim = m_game->m_Strings.GetString(L"STR_OTHER_ATTACK_POINT_TARGET");
    const auto aiming = [&](const TSnapshot& s) { return !s.dialog && s.kind == DK_AIM && s.prompt == aim && s.cursor == 1; };
    const std::wstring orders = L"Fenna tightens her knife belt. What now?";

    Play([&](CPlayer& p) {
        p.Talk(XK_Down);
        p.Answer(L"Fenna Quell sits on a crate by the quay, whetting her knife. I am looking for a road south, but I "
                 L"will not cross the fens alone.",
                 L"Come with me.");
        p.Answer(L"Good. I will follow you while the road runs south.", L"Let us go.");
        p.WaitClosed();
    });
    ASSERT_TRUE(fenna->IsFriendOf(HERO_ID));

    // Keys and clicks beside the cells shown leave the order waiting; Escape drops it.
    const uint64_t time = CTime::GetGameTimeInSeconds();
    Play([&](CPlayer& p) {
        p.Talk(XK_Down);
        p.Answer(orders, L"Go for the one I point at.");
        if (!p.WaitFor("the target cross", aiming))
            return;
        for (KeySym key : {XK_Left, XK_Up, XK_KP_Right, XK_KP_Begin, XK_space})
            p.Tap(key);
        p.Click(qv::CPoint(645, 100)); // one past the last column of cells
        p.Click(qv::CPoint(300, 501)); // below the last row
        p.Click(qv::CPoint(2, 100));
        p.Settle();
        if (!p.WaitFor("the order still waiting", aiming))
            return;
        p.Tap(XK_Escape);
        p.WaitFor("the order dropped", [](const TSnapshot& s) { return !s.direction && s.prompt.empty(); });
    });
    EXPECT_EQ(qv::CPoint(18, 10), qv::CPoint(hero.m_PosX, hero.m_PosY)) << "no key moved the hero";
    EXPECT_EQ(time, CTime::GetGameTimeInSeconds());
    EXPECT_TRUE(fenna->m_Enemies.empty());
    EXPECT_TRUE(fenna->m_States.IsState(ST_ATTACKING));

    // The order again, and a click on the rat.
    Play([&](CPlayer& p) {
        p.Talk(XK_Down);
        p.Answer(orders, L"Go for the one I point at.");
        if (!p.WaitFor("the target cross", aiming))
            return;
        p.Click(atRat);
        p.WaitFor("the order taken", [](const TSnapshot& s) { return !s.direction && s.prompt.empty(); });
    });
    ASSERT_TRUE(fenna->IsEnemyOf(ratId));
    const auto& messages = m_game->GetLog()->GetMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(qv::strf(m_game->m_Strings.GetString(L"STR_OTHER_ORDER_ATTACK"), fenna->GetStatName(CASE_M, true),
                       rat->GetStatName(CASE_B, false)),
              messages.back().m_Text);
    EXPECT_EQ(time, CTime::GetGameTimeInSeconds()) << "the order takes no time";

    // She goes for it in her own turns, while the hero waits.
    for (int turn = 0; turn < 200 && rat->m_HP == ratHP; ++turn)
        m_game->EndTurn();
    EXPECT_LT(rat->m_HP, ratHP) << "Fenna never struck the rat";
    EXPECT_EQ(HERO_MARKER, town.m_MonsterMap.At(18, 10));
}

// Asked to come along, Fenna joins with the follow order; told "This is where we part" she leaves
// the hero's company and stops following.
TEST_F(CGameQuestTest, FennaJoinsWithTheFollowOrderAndParts)
{
    CNpc* fenna = Person(L"fenna.k");
    ASSERT_NE(nullptr, fenna);
    Stand(18, 10);
    Play([&](CPlayer& p) {
        p.Talk(XK_Down);
        p.Answer(L"Fenna Quell sits on a crate by the quay, whetting her knife. I am looking for a road south, but I "
                 L"will not cross the fens alone.",
                 L"Come with me.");
        p.Answer(L"Good. I will follow you while the road runs south.", L"Let us go.");
        p.WaitClosed();
    });
    EXPECT_TRUE(fenna->IsFriendOf(HERO_ID));
    EXPECT_TRUE(fenna->m_States.IsState(ST_ORDER_FOLLOW));
    const auto& messages = m_game->GetLog()->GetMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(std::wstring::npos, messages.back().m_Text.find(fenna->GetStatName(CASE_M, true)));

    Play([&](CPlayer& p) {
        p.Talk(XK_Down);
        p.Answer(L"Fenna tightens her knife belt. What now?", L"This is where we part.");
        p.Answer(L"As you wish. I will be by the quay if you change your mind.", L"Farewell.");
        p.WaitClosed();
    });
    EXPECT_FALSE(fenna->IsFriendOf(HERO_ID));
    EXPECT_FALSE(m_game->m_pHero->IsFriendOf(fenna->m_ID));
    EXPECT_FALSE(fenna->m_States.IsState(ST_ORDER_FOLLOW));
}

// The rune stone before the barrow: its trigger script tells of the runes and switches itself off.
TEST_F(CGameQuestTest, TheRuneStoneSpeaksOnce)
{
    bool entered = false;
    m_game->m_pWorld->Enter(L"barrow", entered, 10, 11);
    ASSERT_TRUE(entered);
    CLoc& barrow = *m_game->m_pCurLoc;
    ASSERT_EQ(1, barrow.m_SpecialMap.At(10, 12).m_Present);
    barrow.ExecuteSpecialObject(10, 12, true);
    const auto& messages = m_game->GetLog()->GetMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(m_game->m_Strings.GetString(L"STR_Q_RUNE"), messages.back().m_Text);
    EXPECT_EQ(0, barrow.m_SpecialMap.At(10, 12).m_Present);
}

// W, the target cross and a real click on the town's ground: the hero's dagger flies there and lies
// on the cell clicked, one piece fewer in his hand, and the turn passes. With empty hands W says so
// and waits for nothing.
TEST_F(CGameQuestTest, TheHeroThrowsHisDaggerWhereThePlayerClicks)
{
    CLoc& town = *m_game->m_pCurLoc;
    CHero& hero = *m_game->m_pHero;
    Stand(18, 10);
    uint16_t dagger = 0;
    for (uint16_t t = 1; t < m_game->m_Info.items.size() && !dagger; ++t)
        if (m_game->m_Info.items[t].category == 5 && m_game->m_Info.items[t].durab != 0)
            dagger = t;
    ASSERT_NE(0, dagger) << "the tables hold a thrown weapon";
    const auto messages = [&] { return m_game->GetLog()->GetMessages(); };
    const std::wstring nothing = m_game->m_Strings.GetString(L"STR_GAME_MSG_NOWEAPON");

    uint64_t time = CTime::GetGameTimeInSeconds();
    Play([&](CPlayer& p) {
        p.Tap(XK_w);
        p.Settle();
    });
    EXPECT_EQ(nullptr, town.m_pDirection);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(nothing, messages().back().m_Text);
    EXPECT_EQ(time, CTime::GetGameTimeInSeconds());

    hero.m_Equip[CHero::SlotRightHand] = CItem(dagger, 2, 0, 0, 0, 0, 0, 0, 0);
    const std::wstring aim = qv::strf(m_game->m_Strings.GetString(L"STR_OTHER_RANGED_AIM"),
                                      hero.m_Equip[CHero::SlotRightHand].GetStatName(CASE_M, false, true, false).c_str());
    const qv::CPoint target(21, 10);
    ASSERT_EQ(NO_MONSTER, town.m_MonsterMap.At(target.x, target.y));
    ASSERT_TRUE(town.m_ItemMap.At(target.x, target.y).empty());
    const qv::CPoint pixel(5 + (target.x - hero.m_ViewX) * 32 + 16, 20 + (target.y - hero.m_ViewY) * 32 + 16);
    Play([&](CPlayer& p) {
        p.Tap(XK_w);
        if (!p.WaitFor("the target cross", [&](const TSnapshot& s) {
                return s.kind == DK_AIM && s.prompt == aim && s.cursor == 1;
            }))
            return;
        p.Click(pixel);
        p.WaitFor("the throw", [](const TSnapshot& s) { return !s.direction && s.prompt.empty(); });
    });
    EXPECT_EQ(1u, hero.m_Equip[CHero::SlotRightHand].m_Count);
    const std::vector<CItem>& floor = town.m_ItemMap.At(target.x, target.y);
    ASSERT_EQ(1u, floor.size());
    EXPECT_EQ(dagger, floor[0].m_Type);
    EXPECT_EQ(1u, floor[0].m_Count);
    EXPECT_LT(time, CTime::GetGameTimeInSeconds()) << "the throw ends the turn";
}

// Every launcher of the tables with the ammunition it takes, once from the pack and once from the
// other hand: W, the target cross and a real click on a monster shoot one piece at it (it is hit or
// missed, never "nothing to shoot"), and one piece fewer is left where it came from.
TEST_F(CGameQuestTest, EveryLauncherShootsItsAmmunitionAtAMonster)
{
    CLoc& town = *m_game->m_pCurLoc;
    CHero& hero = *m_game->m_pHero;
    const std::vector<TItemInfo>& items = m_game->m_Info.items;
    const std::wstring noAmmo = m_game->m_Strings.GetString(L"STR_GAME_MSG_NOAMMO");
    std::wstring missText = m_game->m_Strings.GetString(L"STR_GAME_MSG_RANGEDMISS");
    missText = missText.substr(2, missText.find(L"%s", 2) - 2); // the words between the names
    const qv::CPoint target(21, 10);
    const uint16_t rat = m_game->GetMonsterByName(L"szczur bagienny");
    int shots = 0;
    Stand(18, 10);
    for (uint16_t launcher = 1; launcher < items.size(); ++launcher) {
        if (items[launcher].category != 4 || items[launcher].name == L"???")
            continue;
        uint16_t ammo = 0;
        for (uint16_t t = 1; t < items.size() && !ammo; ++t)
            if (items[t].category == 22 && (items[t].flags & items[launcher].flags & 0x60))
                ammo = t;
        ASSERT_NE(0, ammo) << "ammunition for " << qv::UnicodeToStr(items[launcher].name);
        for (bool inHand : {false, true}) {
            SCOPED_TRACE(qv::UnicodeToStr(items[launcher].name) + (inHand ? " with ammunition in hand" : " from the pack"));
            for (CItem& item : hero.m_Inv)
                item = CItem();
            hero.m_Equip[CHero::SlotRightHand] = CItem(launcher, 1, 0, 0, 0, 0, 0, 0, 0);
            hero.m_Equip[CHero::SlotLeftHand] = inHand ? CItem(ammo, 5, 0, 0, 0, 0, 0, 0, 0) : CItem();
            if (!inHand)
                hero.m_Inv[0] = CItem(ammo, 5, 0, 0, 0, 0, 0, 0, 0);
            if (CMonster* old = town.GetMonster(uint16_t(target.x), uint16_t(target.y)))
                town.RemoveMonster(uint16_t(old->m_Pos.x), uint16_t(old->m_Pos.y));
            CMonster* foe = town.AddMonster(rat, uint16_t(target.x), uint16_t(target.y), AI_ATTACK, nullptr);
            ASSERT_NE(nullptr, foe);
            foe->m_HP = 200; // it outlives the shot
            const uint16_t hp = foe->m_HP;
            const size_t before = m_game->GetLog()->GetMessages().size();
            const qv::CPoint pixel(5 + (target.x - hero.m_ViewX) * 32 + 16, 20 + (target.y - hero.m_ViewY) * 32 + 16);
            Play([&](CPlayer& p) {
                p.Tap(XK_w);
                if (!p.WaitFor("the target cross", [&](const TSnapshot& s) { return s.kind == DK_AIM && s.cursor == 1; }))
                    return;
                p.Click(pixel);
                p.WaitFor("the shot", [](const TSnapshot& s) { return !s.direction && s.prompt.empty(); });
            });
            const CItem& left = inHand ? hero.m_Equip[CHero::SlotLeftHand] : hero.m_Inv[0];
            EXPECT_EQ(4u, left.m_Count) << "one piece shot";
            bool missed = false, nothing = false;
            const auto& log = m_game->GetLog()->GetMessages();
            for (size_t i = before; i < log.size(); ++i) {
                missed = missed || log[i].m_Text.find(missText) != std::wstring::npos;
                nothing = nothing || log[i].m_Text == noAmmo;
            }
            EXPECT_FALSE(nothing);
            EXPECT_TRUE(missed || foe->m_HP < hp) << "the rat is hit or missed";
            town.RemoveMonster(uint16_t(foe->m_Pos.x), uint16_t(foe->m_Pos.y));
            ++shots;
        }
    }
    EXPECT_GE(shots, 4) << "bows and slings";
}

} // namespace
