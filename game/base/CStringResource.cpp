/*
 * Parses string files into numbered texts and answers look-ups by number or id. For a text, the id
 * leads through the hashed index to a number and from there to the entry, so a change of the ids
 * must mark the index invalid, and a change of ids or texts must take a new generation. CTableText
 * relies on that generation to keep a pointer into the table between calls. GetString and
 * GetStringRef pass a missing id to RaiseError, while FindText answers it with null.
 */
#include "game/base/CStringResource.h"

#include "QVLib/CException.h"
#include "QVLib/Files.h"
#include "QVLib/CConsoleManager.h"
#include "QVLib/qvstring.h"

#include <iostream>

namespace {

const wchar_t* const kSource = L"StringRes";

void PrintRed(const std::wstring& line)
{
    std::wcout << qv::red << line << qv::eendl;
}

CStringResource g_DefaultTable;

} // namespace

CStringResource* CStringResource::s_pGame = nullptr;

CStringResource& CStringResource::Game()
{
    return s_pGame ? *s_pGame : g_DefaultTable;
}

// Only the pointer is kept, so the installed table must outlive its use here; pass null before
// destroying it.
void CStringResource::SetGame(CStringResource* table)
{
    s_pGame = table;
}

void CStringResource::LoadFile(const std::wstring& fileName, const wchar_t* stopId)
{
    std::wstring text;
    {
        qv::CVirtualFileRead file(false, 16384);
        file.Open(fileName);
        file.ReadText(text, qv::CE_UTF8, false);
        file.Close();
    }
    std::wstring id;
    std::wstring entry;
    bool begun = false;
    wchar_t prev = 0;
    const size_t len = text.size();
    // One pass beyond the last character closes a final line that has no newline.
    for (size_t i = 0; i <= len; ++i) {
        const bool atEnd = i == len;
        const wchar_t c = atEnd ? 0 : text[i];
        // Only the first space of a line splits id from text: "STR_A big door" gives the id
        // "STR_A" and the text "big door".
        if (!atEnd && c == L' ' && !begun) {
            begun = true;
        } else if (c == L'\\' && !atEnd) {
            // Two backslashes in a row end the load at once; the entry being read is dropped and
            // earlier ones stay.
            if (prev == L'\\')
                return;
        } else if (atEnd || c == L'\n') {
            if (!entry.empty()) {
                AddString(entry, id);
                if (stopId && qv::equals(id, stopId, false))
                    return;
            }
            id.clear();
            entry.clear();
            begun = false;
        } else if (c == L'\r') {
            // dropped wherever it stands
        } else if (c == L'n' && prev == L'\\') {
            if (begun)
                entry += L"\r\n";
            else
                id += L'n';
        } else if (begun) {
            entry += c;
        } else {
            id += c;
        }
        prev = c;
    }
}

void CStringResource::AddString(const std::wstring& text, const std::wstring& id)
{
    const int number = static_cast<int>(m_Strings.size());
    m_Strings.emplace(number, text);
    // A repeated id keeps its first number, because emplace does not overwrite; the later text is
    // then reachable by number alone.
    m_Ids.emplace(id, number);
    m_Index.valid = false;
    m_Generation.Next();
}

void CStringResource::TGeneration::Next()
{
    // The count hands out 1 first, so the 0 in a fresh CTableText matches no table.
    static uint64_t s_Count = 0;
    value = ++s_Count;
}

const std::wstring* CStringResource::FindText(const wchar_t* id)
{
    static const std::wstring none;
    const int* number = FindNumber(id ? id : L"");
    if (!number)
        return nullptr;
    auto text = m_Strings.find(*number);
    return text == m_Strings.end() ? &none : &text->second;
}

const std::wstring& CTableText::LookUp(CStringResource& table)
{
    // A missing id leaves m_Text null, which makes Get come back here each time and notice an id
    // added later.
    m_Text = table.FindText(m_Id);
    if (!m_Text)
        return table.GetStringRef(m_Id);
    m_Table = &table;
    m_Generation = table.GetGeneration();
    return *m_Text;
}

void CStringResource::Remove(int number)
{
    auto it = m_Strings.find(number);
    if (it == m_Strings.end())
        throw qv::CException(qv::strf(L"Couldn't find string %i", number), __LINE__, kSource, L"Remove", false);
    m_Strings.erase(it);
    m_Generation.Next();
    for (auto id = m_Ids.begin(); id != m_Ids.end(); ++id) {
        if (id->second == number) {
            m_Ids.erase(id);
            // The index keys are views into the erased string, so the index must be rebuilt before
            // the next search.
            m_Index.valid = false;
            break;
        }
    }
}

const int* CStringResource::FindNumber(std::wstring_view id)
{
    if (!m_Index.valid) {
        m_Index.entries.clear();
        m_Index.entries.reserve(m_Ids.size());
        for (const auto& entry : m_Ids)
            m_Index.entries.emplace(std::wstring_view(entry.first), entry.second);
        m_Index.valid = true;
    }
    const auto it = m_Index.entries.find(id);
    return it == m_Index.entries.end() ? nullptr : &it->second;
}

std::wstring CStringResource::GetString(const std::wstring& id)
{
    const int* number = FindNumber(id);
    if (!number)
        return RaiseError(id);
    auto text = m_Strings.find(*number);
    return text == m_Strings.end() ? std::wstring() : text->second;
}

const std::wstring& CStringResource::GetStringRef(const wchar_t* id)
{
    static const std::wstring none;
    const int* number = FindNumber(id ? id : L"");
    if (!number) {
        m_Missing = RaiseError(id ? id : L"");
        return m_Missing;
    }
    auto text = m_Strings.find(*number);
    return text == m_Strings.end() ? none : text->second;
}

std::wstring CStringResource::GetString(int number)
{
    if (number >= 0 && static_cast<size_t>(number) < m_Strings.size())
        return m_Strings[number];
    return RaiseError(qv::strf(L"#%i", number));
}

int CStringResource::GetIntID(const std::wstring& id)
{
    auto it = m_Ids.find(id);
    if (it != m_Ids.end())
        return it->second;
    if (!m_Quiet)
        PrintRed(L"Error - tag not found: " + id);
    // 0 is also the number of the first entry; IsValidID tells a missing id from it.
    return 0;
}

bool CStringResource::IsValidID(const std::wstring& id) const
{
    return m_Ids.count(id) != 0;
}

std::wstring CStringResource::GetLocName(const std::wstring& key) const
{
    auto it = m_LocNames.find(key);
    if (it != m_LocNames.end())
        return it->second;
    PrintRed(L"Warning: No name assigned to location " + key);
    return std::wstring();
}

void CStringResource::SetLocNames(std::map<std::wstring, std::wstring>& names)
{
    if (&names != &m_LocNames)
        m_LocNames = names;
}

// Returning the id makes a missing text visible where it would have been shown; a quiet table
// prints nothing and gives an empty text.
std::wstring CStringResource::RaiseError(const std::wstring& id) const
{
    if (m_Quiet)
        return std::wstring();
    PrintRed(L"Error - tag not found: " + id);
    return id;
}

std::wstring CStringResource::GetDebugInfo() const
{
    if (m_Strings.empty() || m_Ids.empty())
        return L"No entries in the resource.";
    // The map is sorted by id, so first and last follow that order and not the load order.
    const auto& first = *m_Ids.begin();
    const auto& last = *m_Ids.rbegin();
    return qv::strf(L"%lu entries, first one: id=%s (%i), last=%s (%i)",
                    static_cast<unsigned long>(m_Strings.size()), first.first, first.second, last.first, last.second);
}
