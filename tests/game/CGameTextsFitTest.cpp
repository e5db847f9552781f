// The shipped strings against the fields of the game's windows, in both shipped languages and in
// the game's own fonts (the real window under Xvfb): every window the game makes is built the way
// the game builds it, with the game's strings loaded in that language, and each of its buttons and
// labels must hold its text; the main menu's buttons and the texts the windows set later on a
// fixed line (the number and name prompts, the inventory's status line) are measured against
// their fields. The trade window's texts
// are measured by CGameTradeTest.

#include <gtest/gtest.h>

#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "game/base/EWindowID.h"
#include "game/base/CStringResource.h"
#include "windows/TNumParams.h"

#include "common/TextFitSupport.h"
#include "common/TownPlayFixture.h"

#include <string>
#include <vector>

namespace {

class CTextsGame : public CGame {
public:
    using CGame::CreateKestruneWindow;
};

// No player: these tests only build windows.
struct CNoPlayer {
    CNoPlayer(CTextsGame&, int, int) {}
};

class CGameTextsFitTest : public ktest::CTownFixture<CTextsGame, CNoPlayer> {
protected:
    // Builds the window of id as the game does (under the root, with its caption and data), checks
    // every button and label of it, and takes it away again.
    void CheckWindow(EWindowID id, const char* name, const std::string& language, int argument = 0,
                     void* data = nullptr)
    {
        eng::gui::IGUIEnvironment* env = m_device->getGUIEnvironment();
        eng::gui::CGUIKestruneWindow* window = nullptr;
        try {
            window = m_game->CreateKestruneWindow(id, env->getRootGUIElement(), L"", argument, false, data);
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
        ASSERT_NE(nullptr, window) << name;
        EXPECT_GT(ktest::ExpectChildrenFit(window, env->getSkin()->getFont(), language + ", " + name), 0)
            << name << " shows no text";
        env->removeFocus(window);
        window->remove();
    }
};

TEST_F(CGameTextsFitTest, EveryWindowsButtonsLabelsAndPromptsHoldTheirTextsInBothLanguages)
{
    eng::gui::IGUIFont* font = m_device->getGUIEnvironment()->getSkin()->getFont();
    ASSERT_NE(nullptr, font);
    const int brisca = NpcIndex(L"brisca.k");
    ASSERT_GE(brisca, 0);
    for (const char* language : {"en", "pl"}) {
        SCOPED_TRACE(language);
        // The game's table takes every text of the language's file under its own numbers.
        CStringResource& strings = m_game->m_Strings;
        ASSERT_EQ(&strings, &CStringResource::Game());
        CStringResource file;
        ASSERT_NO_THROW(file.LoadFile(L"Data/strings." + qv::StrToUnicode(language) + L".txt", nullptr));
        for (const auto& entry : file.GetIds())
            if (strings.IsValidID(entry.first))
                strings.GetStrings()[strings.GetIntID(entry.first)] = file.GetString(entry.second);
        EXPECT_EQ(std::string(language) == "en" ? L"Close" : L"Zamknij", strings.GetString(L"STR_DLG_BTN_CLOSE"));

        // The windows as they open.
        TNumParams number;
        number.m_Maximum = 100;
        number.m_Prompt = strings.GetString(L"STR_BANK_DEPOSIT_PROMPT");
        qvstring name = L"Aldric";
        ERestType rest = REST_TURN;
        const struct {
            EWindowID id;
            const char* name;
            int argument;
            void* data;
        } windows[] = {
            {WND_INVENTORY, "inventory", 0, nullptr},
            {WND_CHARACTER, "character screen", 0, nullptr},
            {WND_SPELLS, "spell book", 0, nullptr},
            {WND_SKILLS, "skills", 0, nullptr},
            {WND_DETECT, "detected items", 0, nullptr},
            {WND_TRADE, "trade", brisca, nullptr},
            {WND_NUMBER, "number prompt", 0, &number},
            {WND_REST, "rest", 0, &rest},
            {WND_STATS, "statistics", 0, nullptr},
            {WND_WORLDMAP, "world map", 0, nullptr},
            {WND_KEYS, "key list", 0, nullptr},
            {WND_CREATION, "character creation", 0, &m_game->GetCreationInfo()},
            {WND_NAME, "name prompt", 0, &name},
            {WND_BESTIARY, "bestiary", 0, nullptr},
            {WND_LOADGAME, "load game", 0, nullptr},
            {WND_CONSTRUCT, "crafting", 0, nullptr},
        };
        for (const auto& w : windows)
            CheckWindow(w.id, w.name, language, w.argument, w.data);

        // The main menu's buttons (100 x 30, made once at start-up), and texts put later on a
        // fixed line: the prompts of the number window (180 x 20) and of the name window, and the
        // inventory's status line for an equipment slot (320 x 20).
        const struct {
            const wchar_t* id;
            int width, height;
        } lines[] = {
            {L"STR_MENU_NEWGAME", 100, 30},        {L"STR_MENU_LOADGAME", 100, 30},
            {L"STR_MENU_EDITOR", 100, 30},         {L"STR_MENU_OPTIONS", 100, 30},
            {L"STR_MENU_INFO", 100, 30},           {L"STR_MENU_EXIT", 100, 30},
            {L"STR_BANK_DEPOSIT_PROMPT", 180, 20}, {L"STR_BANK_WITHDRAW_PROMPT", 180, 20},
            {L"STR_DLG_TITLE_NAME_PROMPT", 180, 20}, {L"STR_INV_HEAD", 320, 20},
            {L"STR_INV_NECK", 320, 20},            {L"STR_INV_CHEST", 320, 20},
            {L"STR_INV_HAND", 320, 20},            {L"STR_INV_RING", 320, 20},
        };
        for (const auto& line : lines) {
            ASSERT_TRUE(strings.IsValidID(line.id)) << qv::UnicodeToStr(line.id);
            ktest::ExpectFits(font, strings.GetString(line.id), line.width, line.height,
                              std::string(language) + " " + qv::UnicodeToStr(line.id));
        }
    }
}

} // namespace
