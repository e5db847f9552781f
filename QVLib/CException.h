#pragma once

// The error type of the whole program. It carries the message and where it
// was raised (line, source file, function); the full text shown to the user
// is composed once, by the constructor. Thrown by value, caught by reference.

#include "QVLib/qvstring.h"

namespace qv {

class CLogger;
class CMessageDisplay;

class CException {
public:
    // Throw sites pass the message, __LINE__, their source file name, the
    // function name (StrToUnicode(__FUNCTION__)) and true; the flag is ignored.
    CException(const qvstring& message, int line, const qvstring& file, const qvstring& function, bool flag);
    virtual ~CException() {}

    // Shows the full text through the registered display; nothing without one.
    virtual void Handle();

    qvstring GetShortMessage() const { return m_Message; }
    qvstring GetMesage() const { return m_FullText; }

    int GetLine() const { return m_Line; }
    const qvstring& GetFile() const { return m_File; }
    const qvstring& GetFunction() const { return m_Function; }

    // The caller keeps ownership of both.
    static void SetMessageDisplay(CMessageDisplay* display);
    static void SetLogger(CLogger* logger);
    static CMessageDisplay* GetMessageDisplay() { return s_pMessageDisplay; }

protected:
    int m_Line;
    qvstring m_File;
    qvstring m_Function;
    qvstring m_Message;
    qvstring m_FullText;

    static CMessageDisplay* s_pMessageDisplay;
    static CLogger* s_pLogger;
};

// The message of an error found in a data file: "file, line n: message", or
// "file: message" when line is 0; the message alone when the file name is empty.
qvstring DataFileMessage(const qvstring& fileName, unsigned int line, const qvstring& message);

} // namespace qv
