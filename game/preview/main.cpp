// kestrune-preview: the program to run while the game shell is being built. It starts the
// foundation library as the game does, loads the configuration, the texts and the game-data
// tables from the content folder it runs in (the one that holds Data/ and Graphics/), and opens
// the 800 x 600 game window with a summary of what it loaded. "-test" runs the foundation
// library's self tests instead and exits with 1 when one fails.

#include <clocale>
#include <iostream>
#include <locale>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/CQVLibSuite.h"
#include "QVLib/CSuite.h"
#include "QVLib/QVLib.h"
#include "QVLib/StringSettings.h"
#include "QVLib/qvstring.h"
#include "engine/IEngineDevice.h"
#include "engine/IEventReceiver.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/CGUITTFont.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/IGUIWindow.h"
#include "game/EngineWrap.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "game/base/KestruneDefs.h"
#include "world/GameTables.h"

namespace {

// CCloseReceiver knows the Close button by this id alone. The window and the text are made with
// -1, so the id has to stay different from that.
constexpr int CloseButtonId = 1;

// Also handed to LoadGameTables as its progress callback, so the parameter type has to suit both
// uses.
void Progress(const std::wstring& text)
{
    std::wcout << qv::cyan << text << qv::eendl;
}

// Turns the two ways of leaving, the Close button and key code 27, into closeDevice, which ends
// the loop in ShowWindow. It borrows the device pointer and never frees it, so the device has to
// be alive whenever an event arrives.
class CCloseReceiver : public eng::IEventReceiver {
public:
    explicit CCloseReceiver(eng::IEngineDevice* device) : m_pDevice(device) {}

    bool OnEvent(const eng::SEvent& event) override
    {
        // The caller of a GUI event may be null, so it is tested before its id is read.
        if (event.Kind == eng::EK_GUI_EVENT && event.Gui.Code == eng::gui::EGET_BUTTON_CLICKED && event.Gui.Caller &&
            event.Gui.Caller->getID() == CloseButtonId) {
            m_pDevice->closeDevice();
            return true;
        }
        // The key counts when it goes down; its release falls through to false, so one stroke asks
        // for closing once.
        if (event.Kind == eng::EK_KEY_INPUT && event.Key.Pressed && static_cast<unsigned>(event.Key.KeyCode) == 27) {
            m_pDevice->closeDevice();
            return true;
        }
        return false;
    }

private:
    eng::IEngineDevice* m_pDevice;
};

int RunSelfTests()
{
    qv::CSuite top("Kestrune", &std::wcout);
    qv::CQVLibSuite library(&std::wcout);
    top.AddSuite(&library);
    top.Run();
    top.Report(false);
    // The count is taken before library.Free, so the result does not depend on what the suite
    // still holds afterwards.
    const int failed = top.GetNumFailed();
    library.Free();
    // The number of failures is folded into 0 or 1 because an exit status keeps only its low eight
    // bits: 256 failures returned as such would read as success.
    return failed == 0 ? 0 : 1;
}

void ShowWindow(const std::wstring& summary, int fpsLimit)
{
    eng::gui::registerGUIEnvironmentLink();
    eng::IEngineDevice* device = CreateEngineDevice(eng::video::DT_OPENGL);
    device->setWindowCaption(L"Kestrune");
    eng::video::IVideoDriver* driver = device->getVideoDriver();
    eng::gui::IGUIEnvironment* env = device->getGUIEnvironment();
    // A local of this function, it outlives both the loop that delivers events to it and the drop
    // at the end.
    CCloseReceiver receiver(device);
    device->setEventReceiver(&receiver);

    eng::gui::CGUITTFont::Init(driver, env);
    eng::gui::CGUITTFont::setSearchPath(".:/usr/share/wine/fonts");
    // When the font cannot be made, the skin keeps the font it already has and the window still
    // opens.
    if (eng::gui::IGUIFont* font = eng::gui::CGUITTFont::create("tahoma", 11))
        env->getSkin()->setFont(font);

    // Read as left, top, width and height, the numbers centre the window in 800 x 600: 150 + 500 +
    // 150 across and 110 + 380 + 110 down.
    eng::gui::IGUIWindow* window =
        env->addWindow(MakeTVRect(150, 110, 500, 380), false, L"Kestrune - content check", nullptr, -1);
    env->addStaticText(summary.c_str(), MakeTVRect(16, 36, 468, 280), false, true, window, -1);
    env->addButton(MakeTVRect(200, 330, 100, 26), window, CloseButtonId, L"Close");

    // A limit below 1 counts as 1, which keeps the division from a zero or a negative divisor. A
    // limit of 60 gives a pause of 16 ms; drawing time comes on top of it, so slow frames lower
    // the real rate.
    const unsigned frameMs = 1000 / static_cast<unsigned>(fpsLimit < 1 ? 1 : fpsLimit);
    while (device->run()) {
        driver->beginScene(true, eng::video::SColor(255, 32, 36, 44));
        env->drawAll();
        driver->endScene();
        usleep(frameMs * 1000);
    }
    // The driver, the environment and the window were all reached through this device, so none of
    // them may be used after this call.
    device->drop();
}

} // namespace

int main(int argc, char** argv)
{
    InitQVLib(true);
    std::setlocale(LC_ALL, "");
    // std::locale throws runtime_error when the system does not have pl_PL installed; the program
    // then goes on with the library's default.
    try {
        qv::StringSettings::Instance.SetLocale(std::locale("pl_PL"));
    } catch (const std::runtime_error&) {
        qv::StringSettings::Instance.SetLocale();
    }
    std::vector<qvstring> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(qv::StrToUnicode(argv[i]));
    // Starts at 1 to pass over the program's own name. The tests run before anything is loaded, so
    // they need no content folder.
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i] == L"-test")
            return RunSelfTests();

    try {
        Progress(L"Loading configuration...");
        CKestruneConfig config(L"config");
        config.SetFileName(qvstring(Dir_Data) + L"game.ini");
        config.Load();
        // The two settings are independent: lang picks the text file (a value of "en" gives
        // Data/strings.en.txt), while lang_script is passed on for the game tables.
        const qvstring lang = config.GetValue(L"lang").ToString();
        const qvstring langScript = config.GetValue(L"lang_script").ToString();

        Progress(L"Loading texts...");
        CStringResource& strings = CStringResource::Game();
        strings.LoadFile(qvstring(Dir_Data) + L"errors.txt", nullptr);
        strings.LoadFile(qvstring(Dir_Data) + L"strings." + lang + L".txt", nullptr);

        TGameTables tables;
        LoadGameTables(tables, Dir_Data, langScript, lang, Progress);
        const TGameObjInfo& t = tables.info;

        std::wstring summary = L"The game shell is still being built. This window shows the content it will run on.\n\n";
        summary += L"Language: " + lang + L" (scripts: " + langScript + L")\n";
        summary += L"Texts: " + std::to_wstring(strings.GetStrings().size()) + L"\n";
        summary += L"Monsters: " + std::to_wstring(t.monsters.size()) + L"   Items: " + std::to_wstring(t.items.size()) +
                   L"   Spells: " + std::to_wstring(t.spells.size()) + L"\n";
        summary += L"Terrains: " + std::to_wstring(t.terrains.size()) + L"   Objects: " +
                   std::to_wstring(t.objects.size()) + L"   Materials: " + std::to_wstring(t.materials.size()) + L"\n";
        summary += L"Encounters: " + std::to_wstring(t.encounters.size()) + L"   Hero kinds: " +
                   std::to_wstring(tables.heroes.size()) + L"\n\n";
        summary += L"Main menu: " + strings.GetString(L"STR_MENU_NEWGAME") + L" / " +
                   strings.GetString(L"STR_MENU_LOADGAME") + L" / " + strings.GetString(L"STR_MENU_EXIT") + L"\n";
        // An empty monster table loads without complaint here, so the first row is read only when
        // there is one.
        if (!t.monsters.empty())
            summary += L"First creature: " + t.monsters[0].name + L"\n";
        // The summary goes to the console before the window is tried, so the figures can be read
        // even if opening it fails.
        Progress(summary);

        Progress(L"Opening the window...");
        const int fps = std::stoi(config.GetValue(L"fps_limit").ConvertToString());
        ShowWindow(summary, fps);
    } catch (qv::CException& e) {
        std::wcout << qv::red << e.GetMesage() << qv::eendl;
        // 2 stands for a failed start and stays apart from the 1 that failed self tests return.
        return 2;
    }
    return 0;
}
