#pragma once

// File errors and the library's file classes. CVirtualFileRead and
// CVirtualFileWrite work either on a disk file through a C library stream or,
// when made memory-only, on a byte buffer in memory. An object owns its buffer
// and its stream; it is used on the stack or by one owner and is not copied.
// ReadText and WriteText read and write whole text files in the encodings of
// TextEncoding.h.

#include "QVLib/CException.h"
#include "QVLib/TextEncoding.h"
#include "QVLib/qvstring.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace qv {

class CDate;

enum EFileExceptionType {
    FET_NOT_FOUND = 1,       // "File not found"
    FET_ACCESS_DENIED = 2,   // "Access to file denied"
    FET_NO_RIGHTS = 3,       // "Insufficient file rights"
    FET_EXISTS = 4,          // "File already exists"
    FET_INVALID_CONTENT = 5, // "Invalid file content"
    FET_INVALID_VERSION = 6, // "Invalid file version"
    FET_OTHER = 7,           // "Other error"
};

class CFileException : public CException {
public:
    // For kinds 1..7 the short message becomes "<kind text> (<file name>)" and
    // the full text that followed by the base's full text and ".\r\n".
    CFileException(const qvstring& fileName, EFileExceptionType kind, const qvstring& message, int line,
                   const qvstring& sourceFile, const qvstring& function, bool flag);

    const qvstring& GetFileName() const { return m_FileName; }
    EFileExceptionType GetType() const { return m_Type; }

protected:
    qvstring m_FileName;
    EFileExceptionType m_Type;
};

enum EFileOffsetOrigin {
    FOO_BEGIN = 0,
    FOO_CURRENT = 1,
    FOO_END = 2,
};

// Checks an encoding request of ReadText / WriteText; throws CFileException
// kind 5 for a request that breaks a rule.
class CEncodingValidator {
public:
    void Check(const qvstring& fileName, bool reading, ECharEncoding encoding, bool markExpected);
};

class CVirtualFileBase {
public:
    CVirtualFileBase(bool memoryOnly, uint32_t bufferSize);
    virtual ~CVirtualFileBase();
    CVirtualFileBase(const CVirtualFileBase&) = delete;
    CVirtualFileBase& operator=(const CVirtualFileBase&) = delete;

    virtual void Open(const qvstring& name) = 0;
    virtual void Close();

    // Disk files only; a memory file gives false and 0.
    bool Seek(uint32_t offset, EFileOffsetOrigin origin);
    uint32_t GetPos() const;
    // Writer: bytes written to memory so far; memory reader: its read position.
    uint32_t GetSize() const { return m_FillCount; }
    // Forgets buffer and stream without releasing them.
    void Reset();
    // Grows the buffer to at least size bytes, keeping the filled bytes.
    void ReallocBuffer(uint32_t size);

    bool IsMemoryOnly() const { return m_MemoryOnly; }
    const qvstring& GetName() const { return m_Name; }
    uint32_t GetLimit() const { return m_Limit; }

protected:
    void RequireStream(const char* function) const;
    // Disk files: stores the name and opens the stream in the mode; a failure
    // throws CFileException of the kind with the message. Memory files: nothing.
    void OpenStream(const qvstring& name, const char* mode, EFileExceptionType kind, const qvchar* message,
                    int line);

    unsigned char* m_Buffer = nullptr;
    uint32_t m_FillCount = 0;
    uint32_t m_Limit = 0;
    std::FILE* m_Handle = nullptr;
    bool m_MemoryOnly = false;
    qvstring m_Name;
};

class CVirtualFileRead : public CVirtualFileBase {
public:
    CVirtualFileRead(bool memoryOnly = false, uint32_t bufferSize = 0);

    // Opens the disk file for reading; CFileException kind 1 when it fails.
    void Open(const qvstring& name) override;
    // Disk: up to n bytes, fewer at the end. Memory: exactly n or an exception.
    uint32_t Read(void* destination, uint32_t n);
    void Rewind();
    // Memory readers: the buffer becomes a copy of n bytes, read from the start.
    void FillBuffer(const void* source, uint32_t n);
    // Reads the whole open disk file as text in the encoding. With the mark
    // flag, UTF-8 and wide text must start with their mark, else
    // CFileException kind 5 "Invalid BOM".
    void ReadText(qvstring& text, ECharEncoding encoding, bool mark);

private:
    void ReadAll(void* destination, uint32_t n);
    void ReadWholeText(qvstring& text, ECharEncoding encoding, bool mark);
};

class CVirtualFileWrite : public CVirtualFileBase {
public:
    CVirtualFileWrite(bool memoryOnly = false, uint32_t bufferSize = 0);
    ~CVirtualFileWrite() override;

    // Creates or empties the disk file; CFileException kind 2 when it fails.
    void Open(const qvstring& name) override;
    // Disk: writes all n bytes; a short write throws CFileException kind 7.
    // Memory: appends to the buffer, grown to exactly the size needed. Returns n.
    uint32_t Write(const void* source, uint32_t n);
    void Flush();
    // Flushes and closes; a failing close (a full disk) throws CFileException kind 7.
    void Close() override;
    const unsigned char* AccessBuffer() const { return m_Buffer; }
    void WriteText(const qvstring& text, ECharEncoding encoding, bool mark);
};

// The bytes WriteText writes for the text, mark included (nothing for
// encodings without a form). A text that the 8-bit encoding cannot hold
// throws CFileException kind 5 for fileName; writers that empty an old file
// call this first, so that a refused text leaves the old file as it was.
std::string EncodeText(const qvstring& fileName, const qvstring& text, ECharEncoding encoding, bool mark);

// The file's modification time; false, date unchanged, when it cannot be read.
bool GetFileDate(const qvchar* name, CDate& date);

} // namespace qv
