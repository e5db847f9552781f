#pragma once

// A failure of loading, parsing or running a script, thrown by value. It carries the
// error code (1 to 71), the script file and line taken from the lexer when it is
// built, the raising site in the engine, and the full message: the code's text
// from the game's string table ("errors.txt"), a blank and the detail. It is a type
// of its own, not a qv::CException.

#include <string>

class CParserCore;

class CScriptException {
public:
    CScriptException(int code, const std::wstring& detail, const std::wstring& engineFile,
                     const std::wstring& engineFunction, long engineLine, const CParserCore* lexer);
    CScriptException(const CScriptException&) = default;
    CScriptException& operator=(const CScriptException&) = default;
    ~CScriptException() = default;

    // Shows the error through qv::CSystem::Message; the answer Abort ends the process
    // with exit code 1, Retry raises a debug break, anything else returns.
    void Handle() const;
    // "file (line): message".
    std::wstring GetShortMessage() const;
    // "line: error 0041: message" and two empty lines on the wide standard output.
    void HandleInConsole() const;

    int GetCode() const { return m_Code; }
    unsigned GetScriptLine() const { return m_ScriptLine; }
    const std::wstring& GetScriptFile() const { return m_ScriptFile; }
    long GetEngineLine() const { return m_EngineLine; }
    const std::wstring& GetEngineFile() const { return m_EngineFile; }
    const std::wstring& GetEngineFunction() const { return m_EngineFunction; }
    const std::wstring& GetMessage() const { return m_Message; }

private:
    int m_Code;
    unsigned m_ScriptLine = 0;
    std::wstring m_ScriptFile;
    long m_EngineLine;
    std::wstring m_EngineFile;
    std::wstring m_EngineFunction;
    std::wstring m_Message;
};
