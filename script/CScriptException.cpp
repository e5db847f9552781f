#include "script/CScriptException.h"

#include "QVLib/CSystem.h"
#include "QVLib/qvassert.h"
#include "QVLib/CConsoleManager.h"
#include "QVLib/qvstring.h"
#include "game/base/CStringResource.h"
#include "script/CParserCore.h"
#include "script/CScriptBase.h"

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
    const std::wstring text = qv::strf(L"Error in script file '%s'. Press Abort to terminate the program, Retry to "
                                       L"debug the script engine or Ignore to continue.\n\n%s",
                                       m_ScriptFile, m_Message);
    const int answer = qv::CSystem::Message(text, L"Script Error");
    if (answer == 1)
        qv::qvterminate();
    else if (answer == 2)
        qv::qvdebugbreak();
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
