// kestrune: the game's entry. Prepares the foundation library and the locale, builds the game
// object, lets it read the command line, starts it up and runs its main loop until the game ends.

#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <locale>
#include <stdexcept>
#include <vector>

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/CLogger.h"
#include "QVLib/CSystem.h"
#include "QVLib/QVLib.h"
#include "QVLib/StringSettings.h"
#include "QVLib/qvstring.h"
#include "creatures/CHeroDeath.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "script/CScriptException.h"

namespace {

[[noreturn]] void UnexpectedException()
{
    qvstring text = L"Unknown error occurred. Sorry.";
    // What the run time still holds of the exception goes with the text.
    try {
        if (std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
    } catch (const std::exception& e) {
        text += L" (" + qv::StrToUnicode(e.what()) + L")";
    } catch (...) {
    }
    qv::CSystem::Message(text, L"Error");
    // The process ends without running the destructors: whatever was printed must reach the
    // output first, and the error log keeps its entry.
    try {
        qv::CLogger logger(L"error.log", qv::CLogger::LO_FILE, true);
        logger.Print(text, true);
    } catch (...) {
    }
    std::wcout.flush();
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(1);
}

// Shows the error through the game's display; before the display is installed (no device yet)
// the text goes to the console, so that no failure passes without a word.
void ShowError(qv::CException& e)
{
    if (qv::CException::GetMessageDisplay())
        e.Handle();
    else
        std::wcout << qv::red << e.GetMesage() << qv::eendl;
}

} // namespace

int main(int argc, char** argv)
{
    InitQVLib(true);
    std::set_terminate(&UnexpectedException);
    // A file that outgrows the file-size limit is a failed write (EFBIG) that the writer reports
    // and recovers from, as from a full disk, not the end of the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::setlocale(LC_ALL, "");
    try {
        qv::StringSettings::Instance.SetLocale(std::locale("pl_PL"));
    } catch (const std::runtime_error&) {
        qv::StringSettings::Instance.SetLocale();
    }
    std::vector<qvstring> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(qv::StrToUnicode(argv[i]));

    try {
        Game = new CGame;
        bool quit = false;
        int exitCode = 0;
        Game->ParseCmdLine(args, quit, exitCode);
        if (quit) {
            delete Game;
            Game = nullptr;
            return exitCode;
        }
        Game->Init();
        quit = false;
        // The outermost loop returns after every break that reaches it; it sets quit once it has
        // ended the game and deleted the game object.
        while (!quit) {
            try {
                Game->TheLoop(&quit);
            } catch (CHeroDeath&) {
                // The death has shown its box and the statistics and switched to the main menu;
                // every nested loop is unwound and the outermost one runs again.
            }
        }
        Game = nullptr;
    } catch (qv::CException& e) {
        ShowError(e);
        return 2;
    } catch (CScriptException& e) {
        // A script error that no caller handled still names its file and line; Handle ends the
        // process with exit code 1.
        e.Handle();
        return 1;
    }
    return CGame::s_ExitCode;
}
