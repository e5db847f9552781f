// The animations of the spells in the game window under Xvfb, one family each: a projectile and
// its blast (Fireball), the bolt's single blast picture (HolyBolt), the sparkle of a state spell
// (Haste) and a lifted item in flight (Telekinesis). The game's animation view draws as in play;
// the test's view takes a screenshot at every pause instead of waiting, and the pixels of the
// expected sheet cell (magenta left out) are compared with the screen. The hero's quick-slot keys
// and the aimed spell's click are real key presses and clicks through XTest.

#include <gtest/gtest.h>

#include "common/GameTestAccess.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CSpell.h"
#include "creatures/TAttackInfo.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui-ext/CGUIToolTip.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIListBox.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CGame.h"
#include "game/CGameAnimation.h"
#include "game/CLog.h"
#include "game/base/EWindowID.h"
#include "items/CItem.h"
#include "windows/CGUIDetectItems.h"
#include "windows/CInv.h"
#include "world/CLoc.h"

#include "common/GameWindowFixture.h"

#include <X11/keysym.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Magenta = 0x00FF00FFu;
constexpr uint16_t Street = 9;

bool Close(uint32_t want, eng::video::SColor got)
{
    const int dr = std::abs(static_cast<int>(got.getRed() >> 3) - static_cast<int>((want >> 19) & 0x1F));
    const int dg = std::abs(static_cast<int>(got.getGreen() >> 3) - static_cast<int>((want >> 11) & 0x1F));
    const int db = std::abs(static_cast<int>(got.getBlue() >> 3) - static_cast<int>((want >> 3) & 0x1F));
    return dr <= 1 && dg <= 1 && db <= 1;
}

// The game with an animation view that does not wait but keeps a screenshot of every pause.
class CShotGame : public CGame {
public:
    class CShooter : public CGameAnimation {
    public:
        explicit CShooter(CGame& game) : CGameAnimation(game), m_Game(game) { m_bWaits = false; }
        ~CShooter() override { Clear(); }
        void Pause(uint32_t ms) override
        {
            m_Pauses.push_back(ms);
            m_Shots.push_back(m_Game.GetDevice()->getVideoDriver()->createScreenShot());
        }
        void Clear()
        {
            for (eng::video::IImage* shot : m_Shots)
                if (shot)
                    shot->drop();
            m_Shots.clear();
            m_Pauses.clear();
        }
        std::vector<eng::video::IImage*> m_Shots;
        std::vector<uint32_t> m_Pauses;

    private:
        CGame& m_Game;
    };

    IAnimationView* GetAnimationView() override { return GetDevice() ? &m_Shooter : nullptr; }
    CShooter m_Shooter{*this};

    // Frames drawn with the inventory and with the detected items open, and the rows the detected
    // items showed.
    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        eng::gui::IGUIElement* root = GetDevice()->getGUIEnvironment()->getRootGUIElement();
        if (root->getElementFromId(WND_INVENTORY, true))
            ++m_InvFrames;
        auto* detected = dynamic_cast<eng::gui::CGUIDetectItems*>(root->getElementFromId(WND_DETECT, true));
        if (!detected)
            return;
        ++m_DetectFrames;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Detected.clear();
        for (eng::u32 i = 0; i < detected->getList()->getItemCount(); ++i)
            m_Detected.push_back(detected->getList()->getListItem(static_cast<eng::s32>(i)));
    }
    std::vector<std::wstring> Detected()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Detected;
    }
    std::atomic<int> m_InvFrames{0}, m_DetectFrames{0};

private:
    std::mutex m_Mutex;
    std::vector<std::wstring> m_Detected;
};

class CGameSpellsTest : public ktest::CGameWindowFixture<ktest::CFrameCounting<CShotGame>> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<ktest::CFrameCounting<CShotGame>>::SetUp();
        if (HasFatalFailure())
            return;
        m_loc = std::make_unique<CLoc>();
        m_loc->CreateLoc(L"test", 30, 20, Street, 0);
        for (uint16_t y = 0; y < 20; ++y)
            for (uint16_t x = 0; x < 30; ++x) {
                m_loc->m_ExploredMap.At(x, y) = 1;
                m_loc->m_TerrainMap.At(x, y) = Street;
            }
        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        PlayIn(*m_loc, 10, 7);
        m_loc->m_PendingTarget = -1;
    }

    void TearDown() override
    {
        if (m_game)
            m_game->m_Shooter.Clear();
        for (auto& entry : m_sheets)
            entry.second->drop();
        ktest::CGameWindowFixture<ktest::CFrameCounting<CShotGame>>::TearDown();
    }

    void Cast(ESpellID spell, int x, int y)
    {
        m_game->DrawAll(true);
        m_loc->m_PendingTarget = static_cast<int32_t>(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16);
        TAttackInfo attack;
        attack.m_AttackType = AT_MAGIC;
        attack.m_pAttacker = m_game->m_pHero;
        m_loc->CastSpell(HERO_ID, qv::CPoint(m_game->m_pHero->m_PosX, m_game->m_pHero->m_PosY), spell, attack);
    }

    // A creature of type 0 at (x, y), the first of the test location's list.
    CMonster* PlaceTarget(uint16_t x, uint16_t y)
    {
        CMonster* target = new CMonster;
        target->Create(0, x, y);
        target->m_LocalIndex = 0;
        m_loc->m_Monsters.push_back(target);
        m_loc->m_MonsterMap.At(x, y) = 0;
        return target;
    }

    void Save(size_t shot, const std::string& name)
    {
        const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
        mkdir(dir.c_str(), 0755);
        m_device->getVideoDriver()->writeImageToFile(m_game->m_Shooter.m_Shots.at(shot), (dir + "/" + name + ".bmp").c_str());
    }

    eng::video::IImage* Sheet(const std::string& file)
    {
        auto it = m_sheets.find(file);
        if (it != m_sheets.end())
            return it->second;
        eng::video::IImage* image = m_device->getVideoDriver()->createImageFromFile(("Graphics/" + file).c_str());
        EXPECT_NE(nullptr, image) << file;
        m_sheets[file] = image;
        return image;
    }

    // Whether shot number shot shows the sheet's cell on map cell (mx, my): every pixel of the cell
    // that is not magenta is on the screen.
    ::testing::AssertionResult Shows(size_t shot, const std::string& file, int cell, int mx, int my)
    {
        const std::vector<eng::video::IImage*>& shots = m_game->m_Shooter.m_Shots;
        if (shot >= shots.size() || !shots[shot])
            return ::testing::AssertionFailure() << "no shot " << shot << " of " << shots.size();
        eng::video::IImage* sheet = Sheet(file);
        if (!sheet)
            return ::testing::AssertionFailure() << "no sheet " << file;
        const int columns = static_cast<int>(sheet->getDimension().width) / 32;
        const int sx = 5 + 32 * (mx - m_game->m_pHero->m_ViewX), sy = 20 + 32 * (my - m_game->m_pHero->m_ViewY);
        int opaque = 0, bad = 0;
        for (int dy = 0; dy < 32; ++dy)
            for (int dx = 0; dx < 32; ++dx) {
                const uint32_t want =
                    sheet->getPixel(32 * (cell % columns) + dx, 32 * (cell / columns) + dy).color & 0xFFFFFFu;
                if (want == Magenta)
                    continue;
                ++opaque;
                bad += Close(want, shots[shot]->getPixel(sx + dx, sy + dy)) ? 0 : 1;
            }
        if (opaque == 0)
            return ::testing::AssertionFailure() << "cell " << cell << " of " << file << " is empty";
        if (bad > 0)
            return ::testing::AssertionFailure() << bad << " of " << opaque << " pixels differ";
        return ::testing::AssertionSuccess();
    }

    // Runs that many frames, for input that is to change nothing.
    void Settle(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            m_device->run();
            m_game->DrawAll(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Runs frames until done answers true; then lets the rest of the queued input through.
    bool Pump(const std::function<bool()>& done)
    {
        const bool reached = ktest::PollUntil([&] {
            m_device->run();
            m_game->DrawAll(false);
            return done();
        });
        for (int i = 0; i < 20; ++i) {
            m_device->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return reached;
    }

    void Tap(KeySym key)
    {
        m_client.tapKey(key);
        XFlush(m_client.display());
    }

    // A left click on the middle of map cell (x, y).
    void ClickCell(int x, int y)
    {
        const CHero& hero = *m_game->m_pHero;
        m_client.movePointer(m_originX + 5 + 32 * (x - hero.m_ViewX) + 16, m_originY + 20 + 32 * (y - hero.m_ViewY) + 16);
        m_client.button(1, true);
        m_client.button(1, false);
        XFlush(m_client.display());
    }

    std::wstring LastLine()
    {
        CLog* log = m_game->GetLog();
        return log && !log->GetMessages().empty() ? log->GetMessages().back().m_Text : std::wstring();
    }

    std::map<std::string, eng::video::IImage*> m_sheets;
};

TEST_F(CGameSpellsTest, FireballFliesAndBursts)
{
    const uint16_t picture = m_game->m_Info.spells[SP_FIREBALL].picstart;
    ASSERT_EQ(m_game->m_Info.spells[SP_FIREBALL].piccount, 1);
    Cast(SP_FIREBALL, 14, 7);
    // Four cells of flight, then the blast.
    const std::vector<uint32_t> pauses = {45, 45, 45, 45, 200};
    ASSERT_EQ(m_game->m_Shooter.m_Pauses, pauses);
    Save(0, "spell_fireball_flight");
    Save(4, "spell_fireball_blast");
    EXPECT_TRUE(Shows(0, "spells.bmp", picture, 11, 7));
    EXPECT_TRUE(Shows(2, "spells.bmp", picture, 13, 7));
    for (uint8_t i = 0; i < 9; ++i) {
        const qv::CPoint cell = qv::CPoint(14, 7).GetNeighbor(i);
        EXPECT_TRUE(Shows(4, "spells.bmp", picture, cell.x, cell.y)) << "blast cell " << int(i);
    }
}

TEST_F(CGameSpellsTest, HolyBoltBurstsOnItsTarget)
{
    CMonster* target = PlaceTarget(12, 9);
    const uint16_t hp = target->m_HP;
    Cast(SP_HOLYBOLT, 12, 9);
    ASSERT_FALSE(m_game->m_Shooter.m_Pauses.empty());
    EXPECT_EQ(m_game->m_Shooter.m_Pauses.back(), 200u);
    const size_t last = m_game->m_Shooter.m_Shots.size() - 1;
    Save(last, "spell_holybolt");
    EXPECT_TRUE(Shows(0, "spells.bmp", 1, 11, 8)) << "the bolt in flight";
    EXPECT_TRUE(Shows(last, "spells.bmp", 1, 12, 9));
    EXPECT_EQ(target->m_HP, hp - 1);
}

TEST_F(CGameSpellsTest, HasteSparklesOnTheCreature)
{
    CMonster* target = PlaceTarget(13, 8);
    Cast(SP_HASTE, 13, 8);
    ASSERT_EQ(m_game->m_Shooter.m_Pauses, std::vector<uint32_t>(6, 200));
    Save(0, "spell_haste_sparkle");
    const uint16_t sparkle = m_game->m_Info.spells[SparkleSpellRow].picstart;
    EXPECT_TRUE(Shows(0, "spells.bmp", sparkle + 1, 13, 8));
    EXPECT_TRUE(Shows(1, "spells.bmp", sparkle, 13, 8));
    EXPECT_TRUE(target->m_States.IsState(ST_HASTED));
}

TEST_F(CGameSpellsTest, TelekinesisCarriesTheItemToTheHero)
{
    CItem gold;
    gold.m_Type = 9;
    gold.m_Count = 5;
    m_loc->AddItem(14, 7, gold);
    Cast(SP_TELEKINESIS, 14, 7);
    // The sparkle, then three cells of flight: the hero's own cell ends it.
    ASSERT_EQ(m_game->m_Shooter.m_Pauses.size(), 9u);
    EXPECT_EQ(m_game->m_Shooter.m_Pauses[6], 45u);
    Save(6, "spell_telekinesis");
    const int cell = m_game->m_Info.items[9].invpicindex - 1;
    EXPECT_TRUE(Shows(6, "items.bmp", cell, 13, 7));
    EXPECT_TRUE(Shows(8, "items.bmp", cell, 11, 7));
    EXPECT_FALSE(m_loc->IsAnyItem(14, 7));
}

TEST_F(CGameSpellsTest, QuickSlotKeysCastAndTheAimedSpellTakesTheClickedCell)
{
    CMonster* target = PlaceTarget(13, 8);
    CHero& hero = *m_game->m_pHero;
    const auto& spells = m_game->m_Info.spells;
    ASSERT_TRUE(spells[SP_HASTE].needaim);
    const uint16_t haste = spells[SP_HASTE].focuscostbase, polymorph = spells[SP_POLYMORPH].focuscostbase;
    ASSERT_LT(haste, polymorph);
    // Learning fills the slots in order, with the names in their tool tips.
    std::fill(hero.m_QuickSpells, hero.m_QuickSpells + CHero::QuickSpellCount, CHero::NoSpell);
    for (uint16_t spell : {SP_HASTE, SP_POLYMORPH}) {
        hero.m_Spells[spell].m_Level = 30;
        hero.SortQuickSpells(spell);
    }
    ASSERT_EQ(hero.m_QuickSpells[0], SP_HASTE);
    ASSERT_EQ(hero.m_QuickSpells[1], SP_POLYMORPH);
    eng::gui::CGUIToolTip* tip = CGameTestAccess::ToolTip(*m_game, 66);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::wstring(tip->getText()), std::wstring(spells[SP_POLYMORPH].name));
    hero.m_Focus = static_cast<uint16_t>(haste + polymorph - 1);

    // Key 1: the target cross and the spell's prompt; a direction key and a click beside the view
    // leave it waiting.
    Tap(XK_1);
    ASSERT_TRUE(Pump([&] { return m_loc->m_pDirection != nullptr; })) << "no aim after key 1";
    EXPECT_EQ(m_loc->m_pDirection->GetMode(), PD_SPELL);
    EXPECT_EQ(std::wstring(CGameTestAccess::StatusText(*m_game)->getText()),
              std::wstring(spells[SP_HASTE].name) + m_game->m_Strings.GetString(L"STR_OTHER_SPELL_POINT_TARGET"));
    EXPECT_TRUE(CGameTestAccess::CursorOn(*m_game));
    EXPECT_EQ(CGameTestAccess::CursorCell(*m_game), 1);
    Tap(XK_Right);
    m_client.movePointer(m_originX + 700, m_originY + 300);
    m_client.button(1, true);
    m_client.button(1, false);
    XFlush(m_client.display());
    Settle(100);
    ASSERT_NE(m_loc->m_pDirection, nullptr);
    EXPECT_EQ(qv::CPoint(10, 7), qv::CPoint(hero.m_PosX, hero.m_PosY));
    EXPECT_EQ(hero.m_Focus, haste + polymorph - 1);

    // The click on the creature casts there.
    ClickCell(13, 8);
    ASSERT_TRUE(Pump([&] { return m_loc->m_pDirection == nullptr; })) << "the click cast nothing";
    EXPECT_TRUE(target->m_States.IsState(ST_HASTED));
    EXPECT_EQ(hero.m_Focus, polymorph - 1);
    EXPECT_EQ(hero.m_PendingSpell, CHero::NoSpell);
    EXPECT_EQ(hero.m_Spells[SP_HASTE].m_XP, 1u);
    EXPECT_EQ(std::wstring(CGameTestAccess::StatusText(*m_game)->getText()), L"");

    // Key 2: too little focus left; key 3: an empty slot does nothing.
    const std::wstring refused = m_game->m_Strings.GetString(L"STR_GAME_MSG_NO_MAGIC_FOCUS");
    Tap(XK_2);
    EXPECT_TRUE(Pump([&] { return LastLine() == refused; }));
    EXPECT_EQ(m_loc->m_pDirection, nullptr);
    Tap(XK_3);
    Settle(100);
    EXPECT_EQ(m_loc->m_pDirection, nullptr);
    EXPECT_EQ(LastLine(), refused);
    EXPECT_EQ(hero.m_Focus, polymorph - 1);
}

// A Fireball cast by key 1 and a click on the creature beside the hero bursts over him too: he is
// caught in his own spell, which he does not defend against as against a blow (nobody attacks
// him, his dexterity and his shield are not trained, his armour is not worn).
TEST_F(CGameSpellsTest, TheHerosFireballBesideHimCatchesHimWithoutABlow)
{
    CMonster* target = PlaceTarget(11, 7);
    CHero& hero = *m_game->m_pHero;
    const std::vector<TItemInfo>& items = m_game->m_Info.items;
    const auto firstOf = [&items](uint8_t category) {
        for (uint16_t t = 0; t < items.size(); ++t)
            if (items[t].category == category)
                return t;
        return uint16_t(0);
    };
    const uint16_t shield = firstOf(9), helm = firstOf(10), armour = firstOf(11);
    ASSERT_TRUE(shield && helm && armour);
    hero.m_Equip[CHero::SlotLeftHand] = CItem(shield, 1, false, 0, 0, MAT_NONE);
    hero.m_Equip[CHero::SlotHead] = CItem(helm, 1, false, 0, 0, MAT_NONE);
    hero.m_Equip[CHero::SlotBody] = CItem(armour, 1, false, 0, 0, MAT_NONE);
    hero.m_Skills[SKILL_SHIELD].m_Level = 10;
    std::fill(hero.m_QuickSpells, hero.m_QuickSpells + CHero::QuickSpellCount, CHero::NoSpell);
    hero.m_Spells[SP_FIREBALL].m_Level = 30;
    hero.SortQuickSpells(SP_FIREBALL);
    ASSERT_EQ(hero.m_QuickSpells[0], SP_FIREBALL);
    hero.m_Focus = m_game->m_Info.spells[SP_FIREBALL].focuscostbase;
    const uint32_t dex = hero.m_AttrTraining[ATTR_DEX];
    const uint32_t shieldXP = hero.m_Skills[SKILL_SHIELD].m_XP;
    const uint16_t wear[] = {hero.m_Equip[CHero::SlotLeftHand].m_Durability, hero.m_Equip[CHero::SlotHead].m_Durability,
                             hero.m_Equip[CHero::SlotBody].m_Durability};
    const uint16_t targetHP = target->m_HP;

    Tap(XK_1);
    ASSERT_TRUE(Pump([&] { return m_loc->m_pDirection != nullptr; })) << "no aim after key 1";
    ClickCell(11, 7);
    ASSERT_TRUE(Pump([&] { return m_loc->m_pDirection == nullptr; })) << "the click cast nothing";
    EXPECT_LT(target->m_HP, targetHP);
    EXPECT_TRUE(hero.m_States.IsState(ST_BURNING));

    const std::wstring caught = m_game->m_Strings.GetString(L"STR_GAME_MSG_OWN_SPELL_HITS");
    const std::wstring himself = hero.GetStatName(CASE_M, true);
    bool logged = false;
    for (const auto& line : m_game->GetLog()->GetMessages()) {
        logged = logged || line.m_Text == caught;
        EXPECT_NE(line.m_Text.rfind(himself, 0), 0u) << qv::UnicodeToStr(line.m_Text);
    }
    EXPECT_TRUE(logged) << qv::UnicodeToStr(caught);
    EXPECT_EQ(hero.m_AttrTraining[ATTR_DEX], dex);
    EXPECT_EQ(hero.m_Skills[SKILL_SHIELD].m_XP, shieldXP);
    EXPECT_EQ(hero.m_Equip[CHero::SlotLeftHand].m_Durability, wear[0]);
    EXPECT_EQ(hero.m_Equip[CHero::SlotHead].m_Durability, wear[1]);
    EXPECT_EQ(hero.m_Equip[CHero::SlotBody].m_Durability, wear[2]);
}

TEST_F(CGameSpellsTest, AScrollOfDetectItemsListsTheLocationsItemsUntilEscape)
{
    const std::vector<TItemInfo>& items = m_game->m_Info.items;
    uint16_t scroll = 0;
    for (uint16_t t = 0; t < items.size() && !scroll; ++t)
        if (items[t].category == 15 && items[t].data == SP_DETECTITEMS + 1u)
            scroll = t;
    ASSERT_NE(0, scroll);
    CHero& hero = *m_game->m_pHero;
    hero.m_Skills[SKILL_READING].m_Level = 10;
    hero.m_Focus = 0;
    hero.m_Inv[0] = CItem(scroll, 1, false, 0, 0, MAT_NONE);
    // Two stacks on the map, the lower row first: the list goes by rows from the top.
    const CItem low(1, 1, false, 0, 0, MAT_NONE), high(2, 3, false, 0, 0, MAT_NONE);
    m_loc->AddItem(4, 12, low);
    m_loc->AddItem(20, 3, high);

    // R opens the inventory for reading; a click on the scroll casts the spell, whose window
    // Escape closes.
    std::thread player([this] {
        ktest::PollUntil([this] { return m_game->m_InvFrames >= 3; }, std::chrono::milliseconds(10));
        ktest::CXClient client;
        const qv::CPoint at = eng::gui::CInv::GetIDPos(17);
        ktest::ClickHandled(client, m_originX + 30 + at.x + 16, m_originY + 100 + at.y + 16, m_game->FrameCount());
        ktest::PollUntil([this] { return m_game->m_DetectFrames >= 3; }, std::chrono::milliseconds(10));
        client.tapKey(XK_Escape);
        XFlush(client.display());
    });
    Tap(XK_r);
    const bool closed = Pump([&] { return hero.m_Inv[0].m_Count == 0 && m_game->m_OpenWindowID == WND_NONE; });
    player.join();
    ASSERT_TRUE(closed) << "the scroll was not read or a window stayed open";
    EXPECT_EQ(std::vector<std::wstring>({high.GetStatName(CASE_NA, true, false, false),
                                         low.GetStatName(CASE_NA, true, false, false)}),
              m_game->Detected());
    EXPECT_EQ(nullptr, m_root->getElementFromId(WND_DETECT, true));
    EXPECT_EQ(0, hero.m_Focus);
    EXPECT_EQ(CHero::NoSpell, hero.m_PendingSpell);
}

} // namespace
