/*
 * Implements disk and memory byte files and the reading and writing of whole text files on top of
 * them. Open stores the name and the stream, Read and Write use either that stream or m_Buffer,
 * depending on m_MemoryOnly, and Close or the destructor ends the stream. A reader uses
 * m_FillCount as its cursor and m_Limit as the end of its data; a writer uses them as the bytes
 * filled and the room. Text passes the validator first and is then converted in one piece. Failed
 * opens, reads past a memory buffer and short writes leave as exceptions.
 */
#include "QVLib/Files.h"

#include "QVLib/CDate.h"
#include "QVLib/FileNames.h"

#include <cstring>
#include <ctime>
#include <new>
#include <sys/stat.h>
#include <vector>

namespace qv {

namespace {

const qvchar* const kSource = L"Files";

const qvchar* KindText(EFileExceptionType kind)
{
    switch (kind) {
    case FET_NOT_FOUND: return L"File not found";
    case FET_ACCESS_DENIED: return L"Access to file denied";
    case FET_NO_RIGHTS: return L"Insufficient file rights";
    case FET_EXISTS: return L"File already exists";
    case FET_INVALID_CONTENT: return L"Invalid file content";
    case FET_INVALID_VERSION: return L"Invalid file version";
    case FET_OTHER: return L"Other error";
    default: return nullptr;
    }
}

[[noreturn]] void Fail(const qvchar* message, int line, const char* function)
{
    throw CException(message, line, kSource, StrToUnicode(function), true);
}

[[noreturn]] void FailFile(const qvstring& name, EFileExceptionType kind, const qvchar* message, int line,
                           const char* function)
{
    throw CFileException(name, kind, message, line, kSource, StrToUnicode(function), true);
}

} // namespace

// ---- CFileException

CFileException::CFileException(const qvstring& fileName, EFileExceptionType kind, const qvstring& message, int line,
                               const qvstring& sourceFile, const qvstring& function, bool)
    : CException(message, line, sourceFile, function, false)
    , m_FileName(fileName)
    , m_Type(kind)
{
    // A kind without a text keeps the messages the base built. Otherwise the short message is
    // replaced, as in "File not found (a.ini)", and it must be set first because the full text
    // starts with it.
    if (const qvchar* text = KindText(kind)) {
        m_Message = qvstring(text) + L" (" + fileName + L")";
        m_FullText = m_Message + m_FullText + L".\r\n";
    }
}

// ---- CEncodingValidator

void CEncodingValidator::Check(const qvstring& fileName, bool reading, ECharEncoding encoding, bool markExpected)
{
    if (encoding == CE_UTF16 && !markExpected)
        FailFile(fileName, FET_INVALID_CONTENT, L"BOM must be always present for UTF-16", __LINE__, "Check");
    if (encoding == CE_DETECT) {
        if (!reading)
            FailFile(fileName, FET_INVALID_CONTENT, L"Autodetection makes no sense for write mode", __LINE__,
                     "Check");
        if (!markExpected)
            FailFile(fileName, FET_INVALID_CONTENT, L"Autodetection without BOM is not supported", __LINE__,
                     "Check");
    }
    if (!reading || !markExpected)
        return;
    // A mark takes 3 bytes in UTF-8 and 2 in UTF-16, so a file of exactly that size passes as an
    // empty text. FileSize gives 0 for a file it cannot open, which is refused here too, while
    // CE_DETECT accepts any size.
    const uint32_t size = FileSize(fileName.c_str());
    if (encoding == CE_UTF8 && size <= 2)
        FailFile(fileName, FET_INVALID_CONTENT, L"Invalid BOM", __LINE__, "Check");
    if (encoding == CE_UTF16 && size <= 1)
        FailFile(fileName, FET_INVALID_CONTENT, L"Invalid BOM", __LINE__, "Check");
}

// ---- CVirtualFileBase

CVirtualFileBase::CVirtualFileBase(bool memoryOnly, uint32_t bufferSize)
    : m_MemoryOnly(memoryOnly)
{
    ReallocBuffer(bufferSize);
}

CVirtualFileBase::~CVirtualFileBase()
{
    // The result of fclose is dropped, because a destructor should not throw; call Close on a
    // writer to learn of a failed write.
    if (m_Handle)
        std::fclose(m_Handle);
    delete[] m_Buffer;
}

void CVirtualFileBase::Close()
{
    if (!m_MemoryOnly && m_Handle) {
        std::fclose(m_Handle);
        m_Handle = nullptr;
    }
}

bool CVirtualFileBase::Seek(uint32_t offset, EFileOffsetOrigin origin)
{
    if (m_MemoryOnly || !m_Handle)
        return false;
    const int whence = origin == FOO_CURRENT ? SEEK_CUR : origin == FOO_END ? SEEK_END : SEEK_SET;
    return std::fseek(m_Handle, static_cast<long>(offset), whence) == 0;
}

uint32_t CVirtualFileBase::GetPos() const
{
    if (m_MemoryOnly || !m_Handle)
        return 0;
    const long pos = std::ftell(m_Handle);
    return pos > 0 ? static_cast<uint32_t>(pos) : 0u;
}

void CVirtualFileBase::Reset()
{
    // The destructor no longer sees the buffer or the stream after this, so whoever takes them
    // over must hold both pointers before the call.
    m_Buffer = nullptr;
    m_FillCount = 0;
    m_Limit = 0;
    m_Handle = nullptr;
}

void CVirtualFileBase::ReallocBuffer(uint32_t size)
{
    if (m_Limit >= size)
        return;
    // The new block is made before the old one goes, so a failed allocation throws with the old
    // content still in place.
    unsigned char* fresh = new (std::nothrow) unsigned char[size](); // never-filled bytes read as 0
    if (!fresh)
        Fail(L"Out of memory.", __LINE__, "ReallocBuffer");
    if (m_Buffer && m_FillCount)
        std::memcpy(fresh, m_Buffer, m_FillCount);
    delete[] m_Buffer;
    m_Buffer = fresh;
    m_Limit = size;
}

void CVirtualFileBase::OpenStream(const qvstring& name, const char* mode, EFileExceptionType kind,
                                  const qvchar* message, int line)
{
    if (m_MemoryOnly)
        return;
    // The old handle is overwritten, so an earlier stream must be closed before a second Open. A
    // memory-only file never gets here and its name stays empty.
    m_Name = name;
    m_Handle = std::fopen(UnicodeToStr(name).c_str(), mode);
    if (!m_Handle)
        FailFile(name, kind, message, line, "Open");
}

void CVirtualFileBase::RequireStream(const char* function) const
{
    if (!m_Handle)
        Fail(L"Virtual File System: file not ready.", __LINE__, function);
}

// ---- CVirtualFileRead

CVirtualFileRead::CVirtualFileRead(bool memoryOnly, uint32_t bufferSize)
    : CVirtualFileBase(memoryOnly, bufferSize)
{
}

void CVirtualFileRead::Open(const qvstring& name) { OpenStream(name, "rb", FET_NOT_FOUND, L"", __LINE__); }

uint32_t CVirtualFileRead::Read(void* destination, uint32_t n)
{
    if (!m_MemoryOnly) {
        RequireStream("Read");
        return static_cast<uint32_t>(std::fread(destination, 1, n, m_Handle));
    }
    if (m_Limit == 0)
        Fail(L"Virtual File System: buffer is empty.", __LINE__, "Read");
    // Written as a subtraction because m_FillCount + n could wrap around. With limit 10 and cursor
    // 8, n = 2 passes and n = 3 throws before the cursor moves.
    if (n > m_Limit - m_FillCount)
        Fail(L"Virtual File System: overflow.", __LINE__, "Read");
    if (n)
        std::memcpy(destination, m_Buffer + m_FillCount, n);
    m_FillCount += n;
    return n;
}

void CVirtualFileRead::Rewind()
{
    if (m_MemoryOnly)
        return;
    RequireStream("Rewind");
    std::rewind(m_Handle);
}

void CVirtualFileRead::FillBuffer(const void* source, uint32_t n)
{
    ReallocBuffer(n);
    if (n)
        std::memcpy(m_Buffer, source, n);
    m_FillCount = 0;
    // The limit becomes the size of the data, even if the block is larger: 10 bytes put into a
    // 100-byte buffer give limit 10, and a read past them throws. A later fill of 50 bytes then
    // allocates anew.
    m_Limit = n;
}

void CVirtualFileRead::ReadAll(void* destination, uint32_t n)
{
    // A file that shrank since its size was taken leaves the rest zero.
    if (n)
        Read(destination, n);
}

void CVirtualFileRead::ReadText(qvstring& text, ECharEncoding encoding, bool mark)
{
    CEncodingValidator().Check(m_Name, true, encoding, mark);
    if (m_MemoryOnly)
        Fail(L"This method does not support virtual files", __LINE__, "ReadText");
    RequireStream("ReadText");
    try {
        ReadWholeText(text, encoding, mark);
    } catch (const std::bad_alloc&) {
        Fail(L"Out of memory.", __LINE__, "ReadText");
    }
}

void CVirtualFileRead::ReadWholeText(qvstring& text, ECharEncoding encoding, bool mark)
{
    // The size comes from the name, through a stream of its own, while the bytes come from
    // m_Handle at its current position. ReadText does not rewind, so call it right after Open.
    uint32_t size = FileSize(m_Name.c_str());

    enum { NARROW, UTF8, WIDE, NOTHING } form = NOTHING;
    bool markConsumed = false;
    switch (encoding) {
    case CE_DETECT: {
        form = NARROW;
        if (size < 2)
            break;
        unsigned char head[3] = {0, 0, 0};
        ReadAll(head, 2);
        if (head[0] == 0xFE && head[1] == 0xFF)
            throw CException(DataFileMessage(m_Name, 0, L"Big Endian is not supported"), __LINE__, kSource,
                             L"ReadText", true);
        if (head[0] == 0xFF && head[1] == 0xFE) {
            form = WIDE;
            markConsumed = true;
            break;
        }
        if (size >= 3 && Read(head + 2, 1) == 1 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
            form = UTF8;
            markConsumed = true;
            break;
        }
        // The probe took 2 or 3 bytes that belong to the text.
        Rewind();
        break;
    }
    case CE_ANSI: form = NARROW; break;
    case CE_UTF8: form = UTF8; break;
    case CE_UTF16: form = WIDE; break;
    default: return;
    }

    if (form == NARROW) {
        // The extra zero byte ends the string when the file has no zero of its own; text after a
        // first zero byte is cut off.
        std::vector<char> bytes(static_cast<size_t>(size) + 1, 0);
        ReadAll(bytes.data(), size);
        const std::string narrow(bytes.data());
        const qvstring wide = StrToUnicode(narrow);
        // A byte the locale cannot decode would turn the whole text into nothing.
        if (wide.empty() && !narrow.empty())
            FailFile(m_Name, FET_INVALID_CONTENT, L"The text holds a byte that the 8-bit encoding lacks.", __LINE__,
                     "ReadText");
        text = wide;
        return;
    }
    if (form == UTF8) {
        // After CE_DETECT the stream already stands behind the mark, so just the size shrinks: a
        // 10-byte file leaves 7 bytes of text. For CE_UTF8 the mark is still unread and is checked
        // here.
        if (mark) {
            // A file shorter than its mark was refused by the validator.
            size = size >= 3 ? size - 3 : 0;
            if (!markConsumed) {
                unsigned char skip[3] = {0, 0, 0};
                ReadAll(skip, 3);
                if (skip[0] != 0xEF || skip[1] != 0xBB || skip[2] != 0xBF)
                    FailFile(m_Name, FET_INVALID_CONTENT, L"Invalid BOM", __LINE__, "ReadText");
            }
        }
        std::vector<char> bytes(static_cast<size_t>(size) + 1, 0);
        ReadAll(bytes.data(), size);
        UTF8Decode(bytes.data(), text);
        return;
    }
    // Wide text: 4-byte little-endian units after the 2-byte mark.
    if (mark) {
        size = size >= 2 ? size - 2 : 0;
        if (!markConsumed) {
            unsigned char skip[2] = {0, 0};
            ReadAll(skip, 2);
            if (skip[0] != 0xFF || skip[1] != 0xFE)
                FailFile(m_Name, FET_INVALID_CONTENT, L"Invalid BOM", __LINE__, "ReadText");
        }
    }
    std::vector<unsigned char> bytes(size);
    ReadAll(bytes.data(), size);
    qvstring out;
    out.reserve(size / 4);
    // A tail of 1 to 3 bytes is ignored: size 10 gives units at 0 and 4. The bytes 41 00 00 00
    // make 0x41, the letter A.
    for (uint32_t i = 0; i + 4 <= size; i += 4) {
        const uint32_t u = static_cast<uint32_t>(bytes[i]) | (static_cast<uint32_t>(bytes[i + 1]) << 8) |
                           (static_cast<uint32_t>(bytes[i + 2]) << 16) | (static_cast<uint32_t>(bytes[i + 3]) << 24);
        if (u == 0)
            break;
        out += static_cast<qvchar>(u);
    }
    // Assigned at the end, so a failed read leaves the caller's text as it was.
    text = out;
}

// ---- CVirtualFileWrite

CVirtualFileWrite::CVirtualFileWrite(bool memoryOnly, uint32_t bufferSize)
    : CVirtualFileBase(memoryOnly, bufferSize)
{
}

CVirtualFileWrite::~CVirtualFileWrite() = default;

void CVirtualFileWrite::Open(const qvstring& name)
{
    OpenStream(name, "wb+", FET_ACCESS_DENIED, L"File cannot be open for write.", __LINE__);
}

uint32_t CVirtualFileWrite::Write(const void* source, uint32_t n)
{
    if (!m_MemoryOnly) {
        RequireStream("Write");
        if (n == 0)
            return 0;
        const size_t written = std::fwrite(source, 1, n, m_Handle);
        if (written != n)
            FailFile(m_Name, FET_OTHER, L"Write error.", __LINE__, "Write");
        return n;
    }
    if (n > UINT32_MAX - m_FillCount)
        Fail(L"Out of memory.", __LINE__, "Write");
    // Grows to the exact size, so each append beyond the limit copies the whole content; a large
    // enough bufferSize avoids that.
    if (m_FillCount + n > m_Limit)
        ReallocBuffer(m_FillCount + n);
    if (n)
        std::memcpy(m_Buffer + m_FillCount, source, n);
    m_FillCount += n;
    return n;
}

// Sends bytes held in m_Buffer to the stream. Write on a disk file goes straight to the stream and
// leaves m_FillCount alone, so after plain writes this returns at once.
void CVirtualFileWrite::Flush()
{
    if (m_MemoryOnly || m_FillCount == 0)
        return;
    RequireStream("Flush");
    const size_t written = std::fwrite(m_Buffer, 1, m_FillCount, m_Handle);
    // Buffer and counters are cleared before a failure is thrown, so that a second Flush or Close
    // does not write the same bytes again.
    delete[] m_Buffer;
    m_Buffer = nullptr;
    const bool ok = written == m_FillCount;
    m_FillCount = 0;
    m_Limit = 0;
    if (!ok)
        FailFile(m_Name, FET_OTHER, L"Write error.", __LINE__, "Flush");
}

void CVirtualFileWrite::Close()
{
    // Must come first, as it needs the open stream; if it throws, the handle stays set and the
    // destructor closes it.
    Flush();
    if (!m_MemoryOnly && m_Handle) {
        std::FILE* handle = m_Handle;
        // After fclose the stream is gone even when it reports an error, so the member is cleared
        // first and the destructor cannot close it twice.
        m_Handle = nullptr;
        // Buffered bytes reach the disk here; a full disk shows up as a failing close.
        if (std::fclose(handle) != 0)
            FailFile(m_Name, FET_OTHER, L"Write error.", __LINE__, "Close");
    }
}

void CVirtualFileWrite::WriteText(const qvstring& text, ECharEncoding encoding, bool mark)
{
    CEncodingValidator().Check(m_Name, false, encoding, mark);
    if (m_MemoryOnly)
        Fail(L"This method does not support virtual files", __LINE__, "WriteText");
    RequireStream("WriteText");
    // Converted as a whole before the first byte is written, so a refused text adds nothing to the
    // file.
    const std::string bytes = EncodeText(m_Name, text, encoding, mark);
    Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::string EncodeText(const qvstring& fileName, const qvstring& text, ECharEncoding encoding, bool mark)
{
    std::string bytes;
    switch (encoding) {
    case CE_ANSI:
        bytes = UnicodeToStr(text);
        // The whole text is lost when one character has no 8-bit form.
        if (bytes.empty() && !text.empty())
            FailFile(fileName, FET_INVALID_CONTENT, L"The text holds a character that the 8-bit encoding lacks.",
                     __LINE__, "WriteText");
        break;
    case CE_UTF8:
        if (mark)
            bytes = "\xEF\xBB\xBF";
        UTF8Encode(text.c_str(), bytes);
        break;
    case CE_UTF16:
        bytes.reserve(2 + text.size() * 4);
        if (mark)
            bytes = "\xFF\xFE";
        // Lowest byte first, the order ReadWholeText expects. "Ab" with its mark takes 2 + 2 * 4 =
        // 10 bytes.
        for (qvchar c : text) {
            const uint32_t u = static_cast<uint32_t>(c);
            bytes += static_cast<char>(u & 0xFFu);
            bytes += static_cast<char>((u >> 8) & 0xFFu);
            bytes += static_cast<char>((u >> 16) & 0xFFu);
            bytes += static_cast<char>((u >> 24) & 0xFFu);
        }
        break;
    default:
        break;
    }
    return bytes;
}

// ---- file dates

bool GetFileDate(const qvchar* name, CDate& date)
{
    struct stat st;
    if (stat(UnicodeToStr(name ? name : L"").c_str(), &st) != 0)
        return false;
    std::tm broken;
    const std::time_t modified = st.st_mtime;
    if (!gmtime_r(&modified, &broken))
        return false;
    // A negative value lets mktime work out whether daylight saving time applies.
    broken.tm_isdst = -1;
    const std::time_t local = std::mktime(&broken);
    date = CDate(static_cast<uint64_t>(static_cast<int64_t>(local)));
    return true;
}

} // namespace qv
