/*
 * Reads an INI text into sections of key and raw value, answers lookups by section and key, and
 * builds text to save. Load fills m_Buffer and hands it to Parse, which appends to m_Sections, so
 * several files can be loaded one after another. GetValue finds the section through an index made
 * on demand and leaves m_LastSection and m_ValueLine behind, from which FailAtValue names the
 * place of a bad value. For writing, WriteSection starts m_Output, WriteValue adds lines and Save
 * encodes and empties it.
 */
#include "QVLib/IniFile.h"

#include <clocale>
#include <cwctype>
#include <utility>

#include "QVLib/CConfig.h"
#include "QVLib/CException.h"
#include "QVLib/CVariant.h"
#include "QVLib/Files.h"

namespace qv {

namespace {

constexpr qvchar kQuote = qvT('"');

[[noreturn]] void FailWriting(const qvstring& message, int line, const qvchar* function)
{
    throw CException(message, line, qvT("IniFile"), function, true);
}

bool IsBlank(qvchar c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

bool IsLineEnd(qvchar c) { return c == qvT('\r') || c == qvT('\n'); }

// A key reads back only when it is non-empty and holds nothing the parser
// treats specially before the "=".
bool IsWritableKey(const qvstring& key)
{
    if (key.empty())
        return false;
    for (qvchar c : key) {
        if (IsBlank(c) || c == qvT('=') || c == qvT(';') || c == qvT('[') || IsLineEnd(c))
            return false;
    }
    return true;
}

// A quoted text reads back only without quotation marks, comment starts,
// header starts, "=" and line ends.
bool IsWritableText(const qvstring& text)
{
    for (qvchar c : text) {
        if (c == kQuote || c == qvT(';') || c == qvT('[') || c == qvT('=') || IsLineEnd(c))
            return false;
    }
    return true;
}

} // namespace

CIniFile::CIniFile(unsigned int sectionReserve, unsigned int expressionReserve)
    : m_SectionReserve(sectionReserve), m_ExpressionReserve(expressionReserve)
{
}

void CIniFile::Fail(const qvstring& message, int sourceLine, const qvchar* function, uint32_t line) const
{
    throw CException(DataFileMessage(m_FileName, line, message), sourceLine, qvT("IniFile"), function, true);
}

void CIniFile::FailAtValue(const qvstring& message, int sourceLine, const qvchar* function) const
{
    if (m_LastSection < 0 || static_cast<size_t>(m_LastSection) >= m_Sections.size())
        Fail(message, sourceLine, function, 0);
    const qvstring& file = m_Sections[static_cast<size_t>(m_LastSection)].file;
    throw CException(DataFileMessage(file, m_ValueLine, message), sourceLine, qvT("IniFile"), function, true);
}

void CIniFile::Load(const qvstring& fileName, ECharEncoding encoding, bool bom)
{
    CVirtualFileRead file(false, 16384);
    file.Open(fileName);
    file.ReadText(m_Buffer, encoding, encoding == CE_DETECT ? true : bom);
    file.Close();
    m_FileName = fileName;
    Parse();
}

void CIniFile::Parse()
{
    if (m_Buffer.empty())
        Fail(qvT("Buffer not ready"), __LINE__, qvT("Parse"), 0);

    m_Sections.reserve(m_SectionReserve);
    // A sentinel: the line end closes the last expression and the '[' stores the last section, as
    // a section is stored when the next header begins. In "[A]\nx=1" the first '[' stores an
    // unnamed, empty section, and the added one stores A with x.
    m_Buffer += qvT("\n[");

    bool inComment = false;
    bool inHeader = false;
    qvstring sectionName;
    std::vector<TExpression> expressions;
    qvstring key;
    qvstring value;
    m_Line.clear();
    m_ParseLine = 1;
    qvchar previous = 0;

    // The line number rises at the character after a line end, so an error found at the end of a
    // line still reports that line.
    for (qvchar c : m_Buffer) {
        // A line ends with LF, CR LF or a lone CR.
        if (previous == qvT('\n') || (previous == qvT('\r') && c != qvT('\n')))
            ++m_ParseLine;
        previous = c;
        // Starts a comment even between quotation marks, which is why IsWritableText refuses it.
        // Text before it on the line is kept and read at the line end.
        if (c == qvT(';')) {
            inComment = true;
        } else if (c == qvT('[')) {
            if (inComment)
                continue;
            if (inHeader)
                Fail(qvT("Invalid header, double '[' found!"), __LINE__, qvT("Parse"), m_ParseLine);
            m_Line.clear();
            m_Sections.push_back(TSection{std::move(expressions), sectionName, m_FileName});
            expressions.clear();
            expressions.reserve(m_ExpressionReserve);
            inHeader = true;
        } else if (inHeader && !inComment) {
            if (c == qvT(']')) {
                sectionName = m_Line;
                expressions.clear();
                m_Line.clear();
                inHeader = false;
            } else if (std::iswalnum(static_cast<wint_t>(c))) {
                m_Line += c;
            } else {
                Fail(qvT("Invalid section header"), __LINE__, qvT("Parse"), m_ParseLine);
            }
        } else if (IsLineEnd(c)) {
            if (!m_Line.empty()) {
                if (!GetExpression(m_Line, key, value))
                    Fail(qvT("Invalid expression found in section: ") + sectionName, __LINE__, qvT("Parse"),
                         m_ParseLine);
                // Must run before key is moved from. The flag stays set once a key with a NUL was
                // seen, and GetValue then gives up its length shortcut.
                m_NulInKeys = m_NulInKeys || key.find(qvT('\0')) != qvstring::npos;
                expressions.push_back(TExpression{std::move(key), std::move(value), m_ParseLine});
                m_Line.clear();
            }
            inComment = false;
        } else if (!inComment) {
            if (sectionName.empty())
                Fail(qvT("Orphan value"), __LINE__, qvT("Parse"), m_ParseLine);
            m_Line += c;
        }
    }

    m_ParseLine = 0;
    if (m_Sections.empty())
        Fail(qvT("No sections"), __LINE__, qvT("Parse"), 0);
    // A second Parse without new text therefore fails with "Buffer not ready".
    m_Buffer.clear();
}

// Splits a line in one pass. Blanks outside quotes are dropped and quoted text is kept as it is,
// quotes included: Name = "Old Town" gives the key Name and the value "Old Town" with its quotes,
// which GetString removes later. A second '=' fails, even between quotes.
bool CIniFile::GetExpression(const qvstring& line, qvstring& key, qvstring& value)
{
    key.clear();
    value.clear();
    bool pastEquals = false;
    bool quoteOpen = false;
    bool quoteClosed = false;

    for (qvchar c : line) {
        if (c == qvT('=')) {
            if (pastEquals)
                Fail(qvT("Redundant characters: ") + key, __LINE__, qvT("GetExpression"), m_ParseLine);
            pastEquals = true;
            continue;
        }
        if (!pastEquals) {
            if (!IsBlank(c))
                key += c;
            continue;
        }
        if (quoteOpen && !quoteClosed) {
            value += c;
            if (c == kQuote)
                quoteClosed = true;
            continue;
        }
        if (IsBlank(c))
            continue;
        if (!quoteOpen) {
            if (c == kQuote) {
                if (!value.empty())
                    Fail(qvT("Redundant characters: ") + key, __LINE__, qvT("GetExpression"), m_ParseLine);
                quoteOpen = true;
            }
            value += c;
        } else {
            if (c != kQuote)
                Fail(qvT("Redundant characters: ") + key, __LINE__, qvT("GetExpression"), m_ParseLine);
            value += c;
        }
    }
    // An empty pair of quotes counts as a value, since the quotes themselves are stored; nothing
    // after the '=' does not.
    return !key.empty() && !value.empty();
}

// Takes the next quoted text from raw, starting at pos, and leaves pos behind its closing quote.
// Text before the opening quote fails unless it is spaces or tabs; a raw value of nothing but
// those gives an empty text.
void CIniFile::GetString(const qvstring& raw, qvstring& text, unsigned int& pos)
{
    text.clear();
    text.reserve(128);
    bool open = false;
    while (pos < raw.size()) {
        const qvchar c = raw[pos++];
        if (c == kQuote) {
            if (open)
                return;
            open = true;
        } else if (open) {
            text += c;
        } else if (c != qvT(' ') && c != qvT('\t')) {
            FailAtValue(qvT("Quotation mark expected"), __LINE__, qvT("GetString"));
        }
    }
}

namespace {

// The name as a case-blind comparison of wide strings sees it: lower case, up to a first NUL.
qvstring FoldedName(const qvstring& name)
{
    qvstring folded;
    folded.reserve(name.size());
    for (qvchar c : name) {
        if (c == 0)
            break;
        folded += static_cast<qvchar>(std::towlower(static_cast<wint_t>(c)));
    }
    return folded;
}

// What a case-blind comparison of the two wide strings (wcscasecmp) answers for equality:
// characters compared as they are first, lowered only where they differ.
bool SameName(const qvstring& a, const qvstring& b)
{
    for (const qvchar *p = a.c_str(), *q = b.c_str();; ++p, ++q) {
        if (*p == *q) {
            if (*p == 0)
                return true;
            continue;
        }
        if (std::towlower(static_cast<wint_t>(*p)) != std::towlower(static_cast<wint_t>(*q)))
            return false;
    }
}

} // namespace

int32_t CIniFile::FindSection(const qvstring& section)
{
    // Tables are read key by key; scanning every section for each value made loading them
    // quadratic in their size.
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    if (!locale)
        locale = "";
    // The index depends on the sections and, through towlower, on the locale. Added sections show
    // up by their count; code that renames or replaces sections without changing the count must
    // drop the index itself.
    if (m_IndexedSections != m_Sections.size() || m_IndexLocale != locale || m_SectionIndex.empty()) {
        m_SectionIndex.clear();
        for (size_t i = 0; i < m_Sections.size(); ++i)
            m_SectionIndex.emplace(FoldedName(m_Sections[i].name), static_cast<int32_t>(i));
        m_IndexedSections = m_Sections.size();
        m_IndexLocale = locale;
        m_FoundName.clear();
        m_FoundSection = -1;
    }
    // A record's keys are read one after the other under the same section name: the answer to
    // the name asked before is kept (it holds as long as the index it came from).
    if (m_FoundSection >= 0 && section == m_FoundName)
        return m_FoundSection;
    const auto found = m_SectionIndex.find(FoldedName(section));
    const int32_t result = found == m_SectionIndex.end() ? -1 : found->second;
    // A miss stores -1, which the shortcut above does not accept, so it is looked up again.
    m_FoundName = section;
    m_FoundSection = result;
    return result;
}

void CIniFile::GetValue(const qvstring& key, const qvstring& section, qvstring& raw, const qvstring& defaultRaw)
{
    if (m_Sections.empty())
        Fail(qvT("Buffer not parsed"), __LINE__, qvT("GetValue"), 0);

    // Cleared before the search, so that a failure does not name the section of an earlier lookup.
    m_LastSection = -1;
    m_ValueLine = 0;
    m_LastSection = FindSection(section);
    if (m_LastSection < 0)
        FailAtValue(qvT("Section not found: ") + section, __LINE__, qvT("GetValue"));

    // Keys compare without case up to a first NUL; without a NUL in any of them, keys of another
    // length cannot be equal and are passed over without a comparison.
    const bool byLength = !m_NulInKeys && key.find(qvT('\0')) == qvstring::npos;
    // With a key given twice in a section the first one wins.
    for (const TExpression& e : m_Sections[static_cast<size_t>(m_LastSection)].expressions) {
        if (byLength && e.name.size() != key.size())
            continue;
        if (SameName(e.name, key)) {
            raw = e.value;
            m_ValueLine = e.line;
            return;
        }
    }
    raw = defaultRaw;
}

qvstring CIniFile::GetValue(const qvstring& key, const qvstring& section, const qvstring& defaultText)
{
    qvstring raw;
    GetValue(key, section, raw, defaultText);
    // A default such as none has no quotes and GetString would refuse it, so it is returned before
    // that call.
    if (raw == defaultText)
        return defaultText;
    qvstring text;
    unsigned int pos = 0;
    GetString(raw, text, pos);
    return text;
}

qvstring CIniFile::GetValue(const qvstring& key, const qvstring& section, const qvchar* defaultText)
{
    return GetValue(key, section, qvstring(defaultText ? defaultText : qvT("")));
}

void CIniFile::WriteSection(const qvstring& name)
{
    // A header holds letters and digits only.
    bool valid = !name.empty();
    for (qvchar c : name)
        valid = valid && std::iswalnum(static_cast<wint_t>(c));
    if (!valid)
        FailWriting(qvT("Section name cannot be written: ") + name, __LINE__, qvT("WriteSection"));
    // Starting a section discards what was not saved; a refused name throws before this and keeps
    // it.
    m_Output.clear();
    m_Output += qvT("[");
    m_Output += name;
    m_Output += qvT("]\r\n");
}

void CIniFile::WriteValue(const qvstring& key, const CVariant& value)
{
    if (!IsWritableKey(key))
        FailWriting(qvT("Key cannot be written: ") + key, __LINE__, qvT("WriteValue"));

    qvstring text;
    // Types 0 and 1 are written in quotes, the form GetString needs, so an empty text is allowed.
    // Other types are written bare, and an empty one would make a line that Parse refuses.
    if (value.GetType() == 0 || value.GetType() == 1) {
        text = value.ToString();
        if (!IsWritableText(text))
            FailWriting(qvT("Value cannot be written: ") + key, __LINE__, qvT("WriteValue"));
        text = kQuote + text + kQuote;
    } else {
        text = value.ConvertToString();
        if (text.empty() || !IsWritableText(text))
            FailWriting(qvT("Value cannot be written: ") + key, __LINE__, qvT("WriteValue"));
    }
    m_Output += key;
    m_Output += qvT(" = ");
    m_Output += text;
    m_Output += qvT("\r\n");
}

void CIniFile::Save(const qvstring& fileName, ECharEncoding encoding, bool bom)
{
    EncodeText(fileName, m_Output, encoding, bom); // a refused text keeps the old file
    CVirtualFileWrite file(false, 16384);
    file.Open(fileName);
    file.WriteText(m_Output, encoding, bom);
    file.Close();
    // Reached when the file was written and closed, so a failed save keeps the output for another
    // try.
    m_Output.clear();
}

// Flattens the sections: their names are lost, equal keys stay as separate entries, and values
// keep their quotes, since GetString is not applied.
void CIniFile::ImportValues(std::vector<SConfigValue>& values)
{
    values.clear();
    values.reserve(m_Sections.size());
    for (const TSection& section : m_Sections) {
        for (const TExpression& e : section.expressions)
            values.push_back(SConfigValue{e.name, CVariant(), CVariant(e.value)});
    }
}

} // namespace qv
