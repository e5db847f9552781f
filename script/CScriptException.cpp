#include "script/CScriptException.h"

#include "QVLib/CException.h"
#include "QVLib/CMessageDisplay.h"
#include "QVLib/CSystem.h"
#include "QVLib/qvassert.h"
#include "QVLib/CConsoleManager.h"
#include "QVLib/qvstring.h"
#include "game/base/CStringResource.h"
#include "script/CParserCore.h"
#include "script/CScriptBase.h"

#include <cstdio>
#include <iostream>

CScriptException::CScriptException(EScriptError code, const std::wstring& detail,
                                   const std::wstring& engineFile, const std::wstring& engineFunction,
                                   long engineLine, const CParserCore* lexer)
    : m_Code(code), m_EngineLine(engineLine), m_EngineFile(engineFile), m_EngineFunction(engineFunction)
{
    CStringResource& strings = CStringResource::Game();
    const int base = strings.GetIntID(L"ERR_SCRIPT_FILE_OPEN");
    m_Message = strings.GetString(base + code) + L" " + detail;
    if (lexer) {
        m_ScriptLine = lexer->GetCurrentLineNumber();
        m_ScriptFile = lexer->GetFileName();
        // A command inherited through extends stands in its parent's text.
        if (const auto* script = dynamic_cast<const CScriptBase*>(lexer))
            script->GetInheritedPosition(m_ScriptFile, m_ScriptLine);
    }
}

void CScriptException::Handle() const
{
    // The detail names the line as well as the file: "file (line): message".
    const std::wstring text = qv::strf(L"Error in script file '%s'. Press Abort to terminate the program, Retry to "
                                       L"debug the script engine or Ignore to continue.\n\n%s",
                                       m_ScriptFile, GetShortMessage());
    const int answer = qv::CSystem::Message(text, L"Script Error");
    if (answer == 1) {
        // The console has the text before the box waits for the player. The program's error
        // display leaves the entry in "error.log" and, while the game has its window, shows the
        // error in the game's box; the program ends when the box is closed.
        std::wcout.flush();
        std::fflush(nullptr);
        if (qv::CMessageDisplay* display = qv::CException::GetMessageDisplay())
            display->DisplayMessage(L"Script error: " + GetShortMessage());
        std::wcout.flush();
        std::fflush(nullptr);
        qv::qvterminate();
    } else if (answer == 2) {
        qv::qvdebugbreak();
    }
}

std::wstring CScriptException::GetShortMessage() const
{
    return m_ScriptFile + L" (" + std::to_wstring(m_ScriptLine) + L"): " + m_Message;
}

void CScriptException::HandleInConsole() const
{
    std::wcout << qv::strf(L"%u: error %04i: ", m_ScriptLine, static_cast<int>(m_Code)) << m_Message << qv::eendl;
    std::wcout << qv::eendl << qv::eendl;
}
