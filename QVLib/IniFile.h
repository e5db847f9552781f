#pragma once

// The INI files of the game-data tables and of "game.ini". Reading loads the
// whole file as wide text, parses it in one pass into sections of key/value
// expressions and answers lookups by key and section; the typed readers check
// characters and ranges strictly. Writing builds the text of one section in
// memory and saves it. One object serves one file for reading: sections are
// only ever appended. The reading and the writing side use separate members.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "QVLib/qvstring.h"
#include "QVLib/TextEncoding.h"

namespace qv {

class CVariant;
struct SConfigValue;

// One key/value line.
struct TExpression {
    qvstring name;     // the key, without any white space
    qvstring value;    // never empty; a quoted value keeps its quotation marks
    uint32_t line = 0; // in the text, counted from 1
};

// One section; the leading unnamed section has the empty name.
struct TSection {
    std::vector<TExpression> expressions; // file order, duplicates kept
    qvstring name;
    qvstring file; // the file the section was read from; empty for a buffer
};

class CIniFile {
public:
    // The reserve counts only size the vectors; they never limit what is read.
    CIniFile(unsigned int sectionReserve, unsigned int expressionReserve);

    // Reads the whole disk file and parses it. With encoding 0 the byte-order
    // mark is always expected. File errors pass through unchanged; the reader's
    // own errors, here and in later lookups, name the file and, where one
    // applies, the line in it ("Data/game.ini, line 3: Invalid type: fps_limit").
    void Load(const qvstring& fileName, ECharEncoding encoding, bool bom);
    // Takes the text to parse as Load would read it (for in-memory sources);
    // errors in it name no file.
    void SetBuffer(const qvstring& text)
    {
        m_Buffer = text;
        m_FileName.clear();
    }
    // Parses the buffer, appending its sections; throws on malformed text.
    void Parse();

    // Splits "key = value"; true when both parts are non-empty.
    bool GetExpression(const qvstring& line, qvstring& key, qvstring& value);
    // The text between the quotation marks of a raw value, read from pos on.
    void GetString(const qvstring& raw, qvstring& text, unsigned int& pos);

    // Core lookup: the raw value of the first matching key of the first section
    // of that name (both case-insensitive), or the default when the key is missing.
    void GetValue(const qvstring& key, const qvstring& section, qvstring& raw, const qvstring& defaultRaw);
    // Quoted strings; a raw value equal to the default comes back unparsed.
    qvstring GetValue(const qvstring& key, const qvstring& section, const qvstring& defaultText);
    qvstring GetValue(const qvstring& key, const qvstring& section, const qvchar* defaultText);

    // Typed readers; flags allow numbers joined by "|", which are summed.
    bool GetValue(const qvstring& key, const qvstring& section, bool defaultValue);
    unsigned char GetValue(const qvstring& key, const qvstring& section, unsigned char defaultValue, bool flags = false);
    unsigned short GetValue(const qvstring& key, const qvstring& section, unsigned short defaultValue, bool flags = false);
    int GetValue(const qvstring& key, const qvstring& section, int defaultValue, bool flags = false);
    unsigned int GetValue(const qvstring& key, const qvstring& section, unsigned int defaultValue, bool flags = false);
    unsigned long long GetValue(const qvstring& key, const qvstring& section, unsigned long long defaultValue,
                                bool flags = false);
    // Without localePoint: digits, "." and ","; with it: digits and the working
    // locale's decimal point. No sign. A "," is read as the decimal point.
    float GetValue(const qvstring& key, const qvstring& section, float defaultValue, bool localePoint = false);
    // "#" and hexadecimal digits, or a decimal number.
    unsigned int GetHexColorValue(const qvstring& key, const qvstring& section, unsigned int defaultValue);
    // Sum of the numbers joined by "|"; a number equal to its left neighbour is skipped.
    static uint64_t GetFlagsValue(const qvstring& text);
    // Reads the key with the reader of the variant's type, its value as default.
    void ReadValue(const qvstring& key, const qvstring& section, CVariant& value, bool flags);

    // Restarts the output with the header of one section; a name that is not
    // made of letters and digits throws.
    void WriteSection(const qvstring& name);
    // Appends "key = value"; strings in quotation marks. Throws for a key with
    // blanks, "=", ";", "[" or a line end, and for a text holding a quotation
    // mark, "=", ";", "[" or a line end, none of which would read back. An
    // empty variant is written as an empty quoted string.
    void WriteValue(const qvstring& key, const CVariant& value);
    // Writes the output to a disk file and empties it.
    void Save(const qvstring& fileName, ECharEncoding encoding, bool bom);
    const qvstring& GetOutput() const { return m_Output; }

    // Every expression of every section as one setting with the raw value as
    // its string default and an empty current value.
    void ImportValues(std::vector<SConfigValue>& values);

    const std::vector<TSection>& GetSections() const { return m_Sections; }
    // Index of the section found by the last lookup, -1 when it found none.
    int32_t GetLastSection() const { return m_LastSection; }

private:
    // Raise the reader's errors: Fail at the given line of the text being parsed
    // (0: none), FailAtValue at the value the last lookup found (or the section
    // it missed), FailType as FailAtValue with "Invalid type: " and the key.
    [[noreturn]] void Fail(const qvstring& message, int sourceLine, const qvchar* function, uint32_t line) const;
    [[noreturn]] void FailAtValue(const qvstring& message, int sourceLine, const qvchar* function) const;
    [[noreturn]] void FailType(const qvstring& key, const qvchar* rangeText,
                               const qvchar* function = qvT("GetValue")) const;

    template <typename T> T ReadUnsigned(const qvstring& key, const qvstring& section, T defaultValue, bool flags,
                                          uint64_t bound, const qvchar* rangeText);

    // Index of the first section whose name equals section as GetValue compares names (without
    // case), -1 when none does.
    int32_t FindSection(const qvstring& section);

    std::vector<TSection> m_Sections;
    // Section names folded to lower case (up to a first NUL, as the comparison reads them), each
    // with the index of its first section; built for m_IndexedSections sections under the
    // character classification m_IndexLocale names, and built again when either changed.
    std::unordered_map<qvstring, int32_t> m_SectionIndex;
    size_t m_IndexedSections = 0;
    std::string m_IndexLocale;
    qvstring m_FoundName;         // the section name FindSection was asked for last
    int32_t m_FoundSection = -1;  // its answer; -1 when none is kept
    bool m_NulInKeys = false;     // a key read holds a NUL character
    qvstring m_Buffer;
    qvstring m_FileName; // of the text in the buffer; empty for SetBuffer
    qvstring m_Line;
    uint32_t m_ParseLine = 0; // the line Parse is at
    int32_t m_LastSection = 0;
    uint32_t m_ValueLine = 0; // of the value the last lookup found; 0 for a default
    qvstring m_Output;
    uint32_t m_SectionReserve;
    uint32_t m_ExpressionReserve;
};

} // namespace qv
