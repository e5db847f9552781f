#pragma once

// The lexer of the script language. It holds the whole text of one script file and
// reads it piece by piece: tokens, quoted strings, numbers, parenthesised groups
// and argument lists. Every script object contains one as its second base; script
// errors take the file name and the current line from it. The text is kept until
// Clear or the next LoadFile.

#include <stack>
#include <string>

// Blank characters: space, tab, CR, LF.
extern const wchar_t* WS_SET;
// Line-break characters: CR, LF.
extern const wchar_t* BR_SET;

// Separators of GetToken: 0 blanks and parentheses, 1 also the comma.
enum EGetTokenParams { GTP_DEFAULT = 0, GTP_COMMA = 1 };

class CParserCore {
public:
    CParserCore();
    virtual ~CParserCore();
    CParserCore(const CParserCore&) = default;
    CParserCore& operator=(const CParserCore&) = default;

    // Empties text, token and name; read position 0; not loaded, not parsed.
    virtual void Clear();

    // Reads the whole file as UTF-8 (a byte-order mark is kept). A missing file
    // raises the qv::CFileException of the open; the lexer is then unchanged.
    void LoadFile(const std::wstring& name);

    const std::wstring& GetBuffer() const { return m_Text; }
    const std::wstring& GetFileName() const { return m_FileName; }
    const std::wstring& GetCurrentToken() const { return m_Token; }
    unsigned GetCurrentCharNumber() const { return m_TokenStart; }
    // 0 for an empty text, else 1 + line breaks before the token start (CR LF counts once).
    unsigned GetCurrentLineNumber() const;
    // Line of the character at pos in text, counted as GetCurrentLineNumber does (0 for no text).
    static unsigned LineOf(const std::wstring& text, unsigned pos);

    // Each read returns true and fills the current token, or returns false.
    bool GetToken(EGetTokenParams params);
    bool GetString();
    bool GetParam();
    bool GetBracketedExpr();

    bool IsComment();
    int IgnoreLine();
    void PrevToken();
    std::wstring QuickTest() const;

    // Splits one argument of a call list starting at start; true when another follows.
    // Misplaced characters raise SE_ARG_CHARACTER.
    bool ExtractSingleArg(std::wstring& arg, const std::wstring& text, int& start, bool names);
    // Pushes every argument, in written order (the last on top).
    void ExtractArgs(std::stack<std::wstring>& args, const std::wstring& text, bool names);

    int GetReadPos() const { return m_ReadPos; }
    void SetReadPos(int pos) { m_ReadPos = pos; }
    void SetTokenStart(unsigned start) { m_TokenStart = start; }
    int GetParamValue() const { return m_Param; }
    bool IsLoaded() const { return m_Loaded; }
    bool IsParsed() const { return m_Parsed; }
    void SetParsed(bool parsed) { m_Parsed = parsed; }
    // Replaces the text directly (used by tests and by extends to save and restore).
    void SetBuffer(const std::wstring& text) { m_Text = text; }
    void SetFileName(const std::wstring& name) { m_FileName = name; }
    void SetLoaded(bool loaded) { m_Loaded = loaded; }

protected:
    std::wstring m_Text;
    std::wstring m_Token;
    std::wstring m_FileName;
    int m_ReadPos = -1;            // -1: end of text reached
    int m_Param = 0;
    unsigned m_TokenStart = 0;
    bool m_Loaded = false;
    bool m_Parsed = false;

private:
    int TextLen() const { return static_cast<int>(m_Text.size()); }
    bool SkipPast(const wchar_t* seps, int& index) const;
    // Moves the read position past the next line break at or after it, or to -1.
    void SkipLine();
};
