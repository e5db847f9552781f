#include "game/CGame.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/CQVLibSuite.h"
#include "QVLib/CRnd.h"
#include "QVLib/FileNames.h"
#include "game/CKestruneSuite.h"
#include "game/base/KestruneDefs.h"
#include "script/CScriptException.h"
#include "scripting/CScript.h"
#include "world/GameTables.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace {

bool EndsWith(const qvstring& text, const wchar_t* ending)
{
    const qvstring end(ending);
    if (text.size() < end.size())
        return false;
    return qv::equals(text.substr(text.size() - end.size()), end, false);
}

// The pieces of text cut at spaces and tabs, empty ones dropped.
std::vector<qvstring> SplitCmdLine(const qvstring& text)
{
    std::vector<qvstring> pieces;
    qvstring piece;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

} // namespace

void CGame::ParseCmdLine(std::vector<qvstring>& args, bool& quit, int& exitCode)
{
    exitCode = 0;
    quit = false;
    m_bScriptMode = false;
    bool run = false;
    bool compile = false;
    // Arguments from this index on came from "cmd_line"; SIZE_MAX while not expanded.
    size_t expandedFrom = static_cast<size_t>(-1);
    if (args.size() < 2)
        return;

    for (size_t i = 1; i < args.size(); ++i) {
        const qvstring arg = args[i];
        if (EndsWith(arg, L".map")) {
            m_MapFile = arg;
            m_bNoCreate = true;
        } else if (EndsWith(arg, Ext_Save)) {
            m_SaveFile = arg;
        } else if (EndsWith(arg, L".k")) {
            RunScriptArgument(arg, run, compile, quit, exitCode);
            return;
        } else if (qv::equals(arg, L"@lp", false)) {
            // One expansion only: "@lp" inside "cmd_line" would append the same pieces for ever.
            if (expandedFrom != static_cast<size_t>(-1)) {
                std::wcout << L"'@lp' ignored: the command line from \"cmd_line\" is already expanded" << qv::eendl;
                continue;
            }
            expandedFrom = args.size();
            for (const qvstring& piece : SplitCmdLine(m_Config.GetValue(L"cmd_line").ToString()))
                args.push_back(piece);
        } else if (qv::equals(arg, L"-new", false)) {
            m_bNewGame = true;
            m_bNoCreate = true;
        } else if (qv::equals(arg, L"-editor", false)) {
            m_bEditor = true;
            m_bNewGame = false;
        } else if (qv::equals(arg, L"-nocreate", false)) {
            m_bNoCreate = true;
            m_bNoCreateForRun = true;
        } else if (qv::equals(arg, L"-noautosave", false) || qv::equals(arg, L"-ki", false) || qv::equals(arg, L"-makeexe", false) ||
                   qv::equals(arg, L"-intermediate", false)) {
        } else if (qv::equals(arg, L"-qc", false)) {
            m_bQC = true;
        } else if (qv::equals(arg, L"-writecfg", false)) {
            CKestruneConfig config(L"config");
            config.Reset();
            config.SetFileName(L"game.ini");
            config.Save();
            std::wcout << L"Config file has been written in the current directory." << std::endl;
            quit = true;
        } else if (qv::equals(arg, L"-validate", false)) {
            m_bValidate = true;
            m_bNewGame = false;
            m_SaveFile.clear();
        } else if (qv::equals(arg, L"-ddd", false)) {
            std::vector<qvstring> entries;
            if (!qv::ListDir(L"Save", entries, nullptr)) {
                std::wcout << L"Cannot list dir!" << qv::eendl;
            } else {
                std::wcout << L"List dir output:" << qv::eendl;
                for (const qvstring& entry : entries)
                    std::wcout << entry << qv::eendl;
            }
        } else if (qv::equals(arg, L"-test", false)) {
            m_bTest = true;
        } else if (qv::equals(arg, L"-exec", false)) {
            run = true;
        } else if (qv::equals(arg, L"-compile", false)) {
            compile = true;
        } else if (qv::equals(arg, L"-pause", false)) {
            qv::CConsoleManager::m_Inst.Pause(nullptr);
        } else {
            std::wcout << L"Unrecognized command '" << arg << L"' ignored" << qv::eendl;
        }
    }
}

void CGame::RunScriptArgument(const qvstring& arg, bool run, bool compile, bool& quit, int& exitCode)
{
    m_bScriptMode = true;
    quit = true;
    exitCode = 0;
    // The script runs with the game as its context: the configuration, the error texts and the
    // tables of the script language, and no world, hero or screen.
    SetGameContext(this);
    LoadGameDataForScripts(false);
    if (compile) {
        std::wcout << L"The compile feature is only available for Win32.\n" << std::flush;
        return;
    }
    // A build or a check that runs the tool tells a broken script by the exit code.
    if (!ParseScript(arg, run))
        exitCode = 1;
}

void CGame::LoadGameDataForScripts(bool startUp)
{
    if (startUp && !m_Config.m_ScriptLangDiffers)
        return;
    TGameObjInfo& tables = m_Config.m_ScriptLangDiffers ? m_ScriptInfo : m_Info;
    const qvstring lang = m_Config.GetValue(L"lang_script").ToString();
    LoadObjInfo(tables, Dir_Data, lang, false);
    if (m_Config.m_ScriptLangDiffers)
        m_bScriptLangDiffers = true;
}

bool CGame::ParseScript(const qvstring& file, bool run)
{
    std::unique_ptr<CScript> script(new CScript(L""));
    script->SetBatch(m_bScriptMode);
    const qvstring inScripts = qvstring(Dir_Scripts) + file;
    const qvstring path = qv::FileExists(inScripts.c_str()) ? inScripts : file;
    auto report = [this](const CScriptException& e) {
        if (m_bScriptMode)
            e.HandleInConsole();
        else
            e.Handle();
    };
    try {
        script->LoadFile(path);
        script->Parse();
    } catch (CScriptException& e) {
        report(e);
        // Nothing runs without a parsed script; the error has been printed.
        return false;
    } catch (qv::CException& e) {
        // The file could not be read.
        if (!m_bScriptMode)
            throw;
        std::wcout << qv::red << e.GetMesage() << qv::eendl;
        return false;
    }
    if (!run) {
        std::wcout << L"Script OK." << qv::eendl;
        return true;
    }
    if (m_bScriptMode && script->IsDialogScript()) {
        // Nothing ran.
        std::wcout << L"Cannot execute dialog script in batch mode!" << qv::eendl;
        return false;
    }
    // A script run from the command line draws from the same random sequence as one in the game.
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    qv::CRnd::Reset(56576);
    // A script the player runs from the command line may use the console and the shell.
    script->SetSystemAllowed(true);
    bool ran = true;
    try {
        script->ExecuteScript(STYPE_NORMAL);
    } catch (CScriptException& e) {
        report(e);
        ran = false;
    }
    std::wcout << L"Execution terminated." << qv::eendl;
    return ran;
}

bool CGame::RunTests()
{
    std::wcout << qv::eendl;
    qv::CSuite root("Kestrune", &std::wcout);
    qv::CQVLibSuite library(&std::wcout);
    CKestruneSuite game(&std::wcout);
    root.AddSuite(&library);
    root.AddSuite(&game);
    root.Run();
    // A failure stops the process through the library's debug trap, after the reports.
    root.Report(true);
    const bool passed = library.GetNumFailed() == 0 && game.GetNumFailed() == 0;
    root.Free();
    std::wcout << qv::eendl;
    return passed;
}
