// The conversation window under Xvfb: the talk key opens it on the NPC next to the hero, the
// talker's picture, speech and answers are shown in the configured language, a real click on an
// answer leads to its action, an action without options offers one end button, keys change
// nothing, and SetDefaultAction moves where the next conversation starts.

#include <gtest/gtest.h>

#include "common/GameTestAccess.h"
#include "creatures/CHero.h"
#include "creatures/CNpc.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "game/CAutoMap.h"
#include "game/CDialog.h"
#include "game/Game.h"
#include "scripting/CScript.h"
#include "world/CLoc.h"

#include "common/GameWindowFixture.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What one frame with the conversation window open showed.
struct TShown {
    std::wstring speech;
    std::vector<std::wstring> answers; // the visible buttons, top to bottom
    std::vector<qv::CPoint> centres;   // their centres in window pixels
    bool picture = false;
    bool held = false; // the compaction of the location is held
};

// The game of the test records, at every frame with the conversation window open, what the
// window shows, so that the input thread can click its answers.
class CTalkGame : public CGame {
public:
    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        eng::gui::IGUIElement* root = GetDevice()->getGUIEnvironment()->getRootGUIElement();
        auto* dialog = dynamic_cast<CDialog*>(root->getElementFromId(WND_DIALOG, true));
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (root->getElementFromId(WND_INVENTORY, true)) {
            m_pDialogSeen = GetCurrentDialog();
            m_bInventory = true;
            m_bDialogWithInventory = m_bDialogWithInventory || dialog != nullptr || m_pDialogSeen != nullptr;
        }
        if (!dialog) {
            m_bOpen = false;
            return;
        }
        TShown shown;
        shown.speech = dialog->GetSpeechBox()->getText();
        for (int i = 0; i < CDialog::AnswerCount; ++i) {
            eng::gui::CGUIXButton* button = dialog->GetAnswerButton(i);
            if (!button->isVisible())
                continue;
            shown.answers.push_back(button->getText());
            const eng::core::rect<eng::s32> r = button->getAbsolutePosition();
            shown.centres.emplace_back((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
        }
        shown.picture = dialog->GetTalker() != nullptr;
        shown.held = CLoc::s_pCompactionHeld == m_pCurLoc;
        if (!m_bOpen || m_Frames.empty() || m_Frames.back().speech != shown.speech ||
            m_Frames.back().answers != shown.answers)
            m_Frames.push_back(shown);
        m_bOpen = true;
        ++m_FrameCount;
        if (!m_bShot && m_FrameCount > 3) {
            m_bShot = true;
            eng::video::IVideoDriver* driver = GetDevice()->getVideoDriver();
            if (eng::video::IImage* shot = driver->createScreenShot()) {
                const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
                mkdir(dir.c_str(), 0755);
                driver->writeImageToFile(shot, (dir + "/conversation.bmp").c_str());
                shot->drop();
            }
        }
    }

    // The latest step shown, once the window has shown `count` steps.
    bool Step(size_t count, TShown& shown)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_bOpen || m_Frames.size() < count)
            return false;
        shown = m_Frames[count - 1];
        return true;
    }
    std::vector<TShown> Frames()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Frames;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Frames.clear();
        m_FrameCount = 0;
    }

    // The current dialog as the game holds it, read at each frame with the inventory open.
    IConversationWindow* CurrentDialog() { return GetCurrentDialog(); }

    bool m_bShot = false;
    std::atomic<bool> m_bInventory{false};
    bool m_bDialogWithInventory = false;
    IConversationWindow* m_pDialogSeen = nullptr;

private:
    std::mutex m_Mutex;
    std::vector<TShown> m_Frames; // each distinct step
    bool m_bOpen = false;
    int m_FrameCount = 0;
};

const wchar_t* const kScript = L"default\n"
                               L"action hello {\n"
                               L"  text = \"Witaj, wedrowcze.|Welcome, traveller.\"\n"
                               L"  option \"Co slychac?|Any news?\" news\n"
                               L"  option \"Zmien powitanie.|Greet me otherwise.\" other\n"
                               L"  option \"Bywaj.|Farewell.\" end\n"
                               L"}\n"
                               L"action news {\n"
                               L"  text = \"Most runie sie.|The bridge is falling.\"\n"
                               L"}\n"
                               L"action other {\n"
                               L"  SetDefaultAction again\n"
                               L"  text = \"Niech bedzie.|So be it.\"\n"
                               L"  option \"Dzieki.|Thanks.\" end\n"
                               L"}\n"
                               L"action again {\n"
                               L"  text = \"Znowu ty.|You again.\"\n"
                               L"}\n";

class CDialogTest : public ktest::CGameWindowFixture<ktest::CFrameCounting<CTalkGame>> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<ktest::CFrameCounting<CTalkGame>>::SetUp();
        if (HasFatalFailure())
            return;
        MakeOpenLoc(L"Odrenholm", 12, 10);
        ResetHero();
        CHero& hero = *m_game->m_pHero;
        hero.m_PosX = 5;
        hero.m_PosY = 5;
        m_loc->m_MonsterMap.At(5, 5) = HERO_MARKER;

        m_npc = new CNpc;
        m_npc->Create(0, 6, 5);
        m_npc->m_Present = 1;
        m_npc->m_LocalIndex = 0;
        m_npc->m_ID = m_loc->GetMonsterID(0);
        m_loc->m_Monsters.push_back(m_npc);
        m_loc->m_MonsterMap.At(6, 5) = 0;
        auto script = std::make_unique<CScript>(L"");
        script->SetBuffer(kScript);
        script->SetFileName(L"talker.k");
        script->SetLoaded(true);
        script->Parse();
        m_script = script.get();
        m_npc->SetScript(std::move(script));

        m_game->m_pCurLoc = m_loc.get();
        m_game->CenterView();
        m_game->ChangeState(GS_PLAYING);
        CGameTestAccess::SetReady(*m_game, true);
        CGameTestAccess::AutoMap(*m_game)->SetUp(12, 10);
    }

    // Presses T; while the conversation runs (inside the key's handling) the player's steps run
    // on a second X client, each once the window shows the step before it.
    void Talk(std::vector<std::function<void(ktest::CXClient&)>> steps)
    {
        m_game->Forget();
        std::atomic<bool> done{false};
        std::thread player([&] {
            ktest::CXClient c;
            c.tapKey(XK_t);
            XFlush(c.display());
            for (size_t i = 0; i < steps.size(); ++i) {
                TShown shown;
                ktest::PollUntil([&] { return m_game->Step(i + 1, shown); }, std::chrono::milliseconds(10));
                ktest::AwaitFrames(m_game->FrameCount());
                steps[i](c);
                XFlush(c.display());
            }
            done = true;
        });
        const auto end = ktest::HangDeadline();
        while ((!done || m_game->m_OpenWindowID != WND_NONE) && std::chrono::steady_clock::now() < end) {
            m_device->run();
            m_game->DrawAll(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        player.join();
        for (int i = 0; i < 10; ++i) {
            m_device->run();
            m_game->DrawAll(false);
        }
    }

    // A click on the answer of the step shown last.
    std::function<void(ktest::CXClient&)> Answer(size_t step, size_t answer)
    {
        return [this, step, answer](ktest::CXClient& c) {
            TShown shown;
            ASSERT_TRUE(m_game->Step(step, shown));
            ASSERT_LT(answer, shown.centres.size());
            ktest::ClickHandled(c, m_originX + shown.centres[answer].x, m_originY + shown.centres[answer].y,
                                m_game->FrameCount());
        };
    }

    CNpc* m_npc = nullptr;
    CScript* m_script = nullptr;
};

std::vector<std::wstring> Texts(std::initializer_list<const wchar_t*> list)
{
    return std::vector<std::wstring>(list.begin(), list.end());
}

TEST_F(CDialogTest, AnswersLeadThroughTheConversation)
{
    const std::wstring endButton = m_game->m_Strings.GetString(L"STR_DLG_BTN_END");
    // Keys change nothing while the window is open: Escape and 't' leave the first step; then
    // the news, whose action has no options and offers the end button.
    const auto news = Answer(1, 0);
    Talk({[this, news](ktest::CXClient& c) {
              c.tapKey(XK_Escape);
              c.tapKey(XK_Right);
              XFlush(c.display());
              ktest::AwaitFrames(m_game->FrameCount());
              news(c);
          },
          Answer(2, 0)});
    std::vector<TShown> frames = m_game->Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].speech, L"Welcome, traveller.");
    EXPECT_EQ(frames[0].answers, Texts({L"Any news?", L"Greet me otherwise.", L"Farewell."}));
    EXPECT_TRUE(frames[0].picture);
    EXPECT_TRUE(frames[0].held);
    EXPECT_EQ(frames[1].speech, L"The bridge is falling.");
    EXPECT_EQ(frames[1].answers, std::vector<std::wstring>{endButton});
    EXPECT_EQ(m_game->m_OpenWindowID, WND_NONE);
    EXPECT_EQ(CLoc::s_pCompactionHeld, nullptr);
    EXPECT_EQ(m_loc->m_pDirection, nullptr);
    EXPECT_EQ(m_game->m_pHero->m_PosX, 5);
    EXPECT_TRUE(m_game->m_bShot);

    // The other greeting moves the default action: the next conversation starts there.
    Talk({Answer(1, 1), Answer(2, 0)});
    frames = m_game->Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].speech, L"So be it.");
    EXPECT_EQ(frames[1].answers, Texts({L"Thanks."}));
    Talk({Answer(1, 0)});
    frames = m_game->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].speech, L"You again.");
    EXPECT_EQ(frames[0].answers, std::vector<std::wstring>{endButton});
    EXPECT_EQ(m_game->m_OpenWindowID, WND_NONE);
}

TEST_F(CDialogTest, LanguagePieces)
{
    struct {
        const wchar_t* text;
        unsigned index;
        const wchar_t* shown;
    } rows[] = {
        {L"Witaj.|Welcome.", 0, L"Witaj."}, {L"Witaj.|Welcome.", 1, L"Welcome."}, {L"Tylko.", 1, L"Tylko."},
        {L"Pierwszy|", 1, L""},             {L"", 0, L""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(CDialog::LanguagePiece(r.text, r.index), r.shown);
    }
}

TEST_F(CDialogTest, ACompanionTalksThroughTheCompanionScript)
{
    ASSERT_NE(CMonster::CompanionScript, nullptr);
    // The NPC steps away; a companion stands on the other side of the hero.
    m_loc->m_MonsterMap.At(6, 5) = NO_MONSTER;
    m_npc->m_Present = 0;
    auto* companion = new CMonster;
    companion->Create(0, 4, 5);
    companion->m_LocalIndex = 1;
    companion->m_ID = m_loc->GetMonsterID(1);
    companion->AddFriend(HERO_ID);
    m_loc->m_Monsters.push_back(companion);
    m_loc->m_MonsterMap.At(4, 5) = 1;
    // The attack order; this build has no companion orders, but the order's cursor is kept
    // only for the end of this conversation.
    Talk({Answer(1, 0)});
    const std::vector<TShown> frames = m_game->Frames();
    ASSERT_EQ(frames.size(), 1u);
    // The script speaks to any companion: no name, no one's knife belt.
    EXPECT_EQ(frames[0].speech, L"Your companion waits for a sign.");
    EXPECT_EQ(frames[0].answers.size(), 4u);
    EXPECT_EQ(frames[0].answers[0], L"Go for the one I point at.");
    EXPECT_EQ(m_game->m_OpenWindowID, WND_NONE);
    EXPECT_FALSE(CGameTestAccess::KeepCursor(*m_game));
    EXPECT_EQ(m_root->getElementFromId(WND_DIALOG, true), nullptr);
}

TEST_F(CDialogTest, PictureCells)
{
    struct {
        int objectClass;
        uint8_t flags;
        uint16_t picindex;
        int sheet, cell;
    } rows[] = {
        {CLASS_MONSTER, 2, 12, BMP_MONSTERS, 12}, {CLASS_MONSTER, 6, 12, BMP_MONSTERS, 12},
        {CLASS_MONSTER, 0, 12, BMP_MONSTERS, 11}, {CLASS_MONSTER, 4, 1, BMP_MONSTERS, 0},
        {CLASS_NPC, 8, 5, BMP_NPC, 4},            {CLASS_NPC, 2, 5, BMP_MONSTERS, 5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.objectClass << " " << int(r.flags));
        int sheet = -1, cell = -1;
        CDialog::PictureCell(r.objectClass, r.flags, r.picindex, sheet, cell);
        EXPECT_EQ(sheet, r.sheet);
        EXPECT_EQ(cell, r.cell);
    }
}

TEST_F(CDialogTest, TheTalkKeyWaitsWhileAGameWindowIsOpen)
{
    eng::SEvent event{};
    event.Kind = eng::EK_KEY_INPUT;
    event.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>(0x54);
    event.Key.Pressed = true;
    m_game->m_OpenWindowID = WND_INVENTORY;
    EXPECT_TRUE(m_game->PlayKey(0x54, event));
    m_game->m_OpenWindowID = WND_NONE;
    EXPECT_EQ(m_loc->m_pDirection, nullptr);
    EXPECT_TRUE(m_game->Frames().empty());
    EXPECT_EQ(m_script->GetCurAction().m_sText, L"");
}

TEST_F(CDialogTest, ATalkerThatIsGoneRunsNoConversation)
{
    // The window for an index beyond the list opens and closes without running the script.
    m_game->ShowKestruneWindow(WND_DIALOG, 5, true, nullptr);
    EXPECT_EQ(m_game->m_OpenWindowID, WND_NONE);
    EXPECT_TRUE(m_game->Frames().empty());
    EXPECT_EQ(m_script->GetCurAction().m_sText, L"");
    // A dead talker is no partner either.
    m_npc->m_HP = 0;
    m_game->ShowKestruneWindow(WND_DIALOG, 0, true, nullptr);
    EXPECT_EQ(m_script->GetCurAction().m_sText, L"");
    EXPECT_EQ(m_game->GetTalker(), nullptr);
}

TEST_F(CDialogTest, TheRepairAnswerClosesTheConversationForTheInventory)
{
    auto script = std::make_unique<CScript>(L"");
    script->SetBuffer(L"default\naction a {\ntext = \"Naprawie.|I can mend that.\"\n"
                      L"option \"Napraw.|Mend it.\" repair\n}\n");
    script->SetFileName(L"smith.k");
    script->SetLoaded(true);
    script->Parse();
    m_npc->SetScript(std::move(script));
    const auto answer = Answer(1, 0);
    Talk({[this, answer](ktest::CXClient& c) {
        answer(c);
        XFlush(c.display());
        ktest::PollUntil([this] { return m_game->m_bInventory.load(); }, std::chrono::milliseconds(10));
        ktest::AwaitFrames(m_game->FrameCount());
        c.tapKey(XK_Escape);
    }});
    EXPECT_TRUE(m_game->m_bInventory);
    EXPECT_FALSE(m_game->m_bDialogWithInventory) << "the conversation window stays open under the inventory";
    EXPECT_EQ(m_game->m_OpenWindowID, WND_NONE);
    EXPECT_EQ(m_game->CurrentDialog(), nullptr);
    EXPECT_EQ(m_root->getElementFromId(WND_DIALOG, true), nullptr);
    EXPECT_EQ(m_root->getElementFromId(WND_INVENTORY, true), nullptr);
}

} // namespace
