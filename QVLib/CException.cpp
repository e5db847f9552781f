/*
 * Composes the text of an error when it is raised and passes it to one program-wide display when
 * Handle is called. The display is held as a plain pointer, so it must stay alive while
 * registered. DataFileMessage uses none of this state.
 */
#include "QVLib/CException.h"

#include "QVLib/CMessageDisplay.h"
#include "QVLib/FileNames.h"

namespace qv {

CMessageDisplay* CException::s_pMessageDisplay = nullptr;
CLogger* CException::s_pLogger = nullptr;

CException::CException(const qvstring& message, int line, const qvstring& file, const qvstring& function, bool)
    : m_Line(line)
    , m_File(file)
    , m_Function(function)
    , m_Message(message)
{
    if (!is_string_empty(message.c_str()))
        m_FullText = L"Details: " + message;
    // The title serves the composed text only; m_File keeps the name as it was given.
    const qvstring title = NormalizePath(GetFileTitleExt(file));
    m_FullText += strf(L"\r\nSource file: %s\r\nFunction: %s\r\nLine: %li", title, function, static_cast<long>(line));
}

void CException::Handle()
{
    if (s_pMessageDisplay)
        s_pMessageDisplay->DisplayMessage(m_FullText);
}

void CException::SetMessageDisplay(CMessageDisplay* display) { s_pMessageDisplay = display; }

void CException::SetLogger(CLogger* logger) { s_pLogger = logger; }

qvstring DataFileMessage(const qvstring& fileName, unsigned int line, const qvstring& message)
{
    if (fileName.empty())
        return message;
    if (line == 0)
        return fileName + L": " + message;
    // The message is appended, not formatted, so a '%' in it stays as it is.
    return fileName + strf(L", line %u: ", line) + message;
}

} // namespace qv
