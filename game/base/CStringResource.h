#pragma once

// The table of the texts the game shows: entries numbered 0, 1, 2 ... in load order
// across every file loaded into one instance, each reachable by number or by its
// string id. It also keeps the display names of locations.
//
// Ownership: the game object owns the table it uses. Until the game object exists,
// the table that script errors read is the module's own default instance (see
// Game()); the game shell hands its table over with SetGame() once it has loaded
// "errors.txt", and SetGame(nullptr) returns to the default instance.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "QVLib/TViewIndex.h"

class CStringResource {
public:
    CStringResource() = default;
    ~CStringResource() = default;

    // Reads a UTF-8 string file and appends its entries. With a stop id, reading
    // ends right after the entry of that id (compared without regard to case).
    // A file that cannot be opened raises qv::CFileException and adds nothing.
    void LoadFile(const std::wstring& fileName, const wchar_t* stopId);
    void AddString(const std::wstring& text, const std::wstring& id);
    // Raises qv::CException when the number has no entry.
    void Remove(int number);

    std::wstring GetString(const std::wstring& id);
    // The same text as GetString(id) gives, by reference: valid until the table is next changed.
    // A missing id gives what RaiseError gives, kept until the next missing id.
    const std::wstring& GetStringRef(const wchar_t* id);
    std::wstring GetString(int number);
    int GetIntID(const std::wstring& id);
    bool IsValidID(const std::wstring& id) const;
    std::wstring GetLocName(const std::wstring& key) const;
    void SetLocNames(std::map<std::wstring, std::wstring>& names);

    // Writable: the table counts each call as a change of its texts.
    std::map<int, std::wstring>& GetStrings()
    {
        m_Generation.Next();
        return m_Strings;
    }
    const std::map<std::wstring, int>& GetIds() const { return m_Ids; }

    // The entry's text of the id, null when the table has no such id (nothing is printed).
    const std::wstring* FindText(const wchar_t* id);
    // Taken anew from one count for all tables at every change of this table's ids or texts (and
    // by a copy): while it holds, a text FindText gave stays where it is, unchanged.
    uint64_t GetGeneration() const { return m_Generation.value; }

    std::wstring RaiseError(const std::wstring& id) const;
    std::wstring GetDebugInfo() const;

    bool IsQuiet() const { return m_Quiet; }
    void SetQuiet(bool quiet) { m_Quiet = quiet; }

    // The table the game's texts and script errors are read from: the one installed
    // with SetGame, or this module's default instance (never null).
    static CStringResource& Game();
    static void SetGame(CStringResource* table);

private:
    // The numbers of the ids by hashing, made again at the first look-up after a change of the
    // ids. A copy of the table starts without it (its keys point into the ids of one table).
    // FNV-1a over the length and the last 12 characters: ids share long prefixes ("STR_GAME_MSG_")
    // and differ at their ends; equal hashes are told apart by comparing the whole id.
    struct TIdHash {
        size_t operator()(std::wstring_view id) const
        {
            uint64_t h = (14695981039346656037ull ^ id.size()) * 1099511628211ull;
            for (size_t i = id.size() > 12 ? id.size() - 12 : 0; i < id.size(); ++i)
                h = (h ^ static_cast<uint32_t>(id[i])) * 1099511628211ull;
            return static_cast<size_t>(h);
        }
    };
    typedef qv::TViewIndex<int, TIdHash> TIdIndex;

    const int* FindNumber(std::wstring_view id);

    struct TGeneration {
        TGeneration() { Next(); }
        TGeneration(const TGeneration&) { Next(); }
        TGeneration& operator=(const TGeneration&)
        {
            Next();
            return *this;
        }
        void Next();
        uint64_t value = 0;
    };

    std::map<int, std::wstring> m_Strings;
    std::map<std::wstring, int> m_Ids;
    std::map<std::wstring, std::wstring> m_LocNames;
    TIdIndex m_Index;
    TGeneration m_Generation;
    std::wstring m_Missing;
    bool m_Quiet = false;

    static CStringResource* s_pGame;
};

// One id's text for code that reads it on every message: looked up in the table again only when
// the table is another one or has changed since. The id must live as long as the holder (a literal).
class CTableText {
public:
    explicit CTableText(const wchar_t* id) : m_Id(id) {}

    // What table.GetStringRef(id) gives.
    const std::wstring& Get(CStringResource& table)
    {
        if (m_Text && m_Table == &table && m_Generation == table.GetGeneration())
            return *m_Text;
        return LookUp(table);
    }
    // True when the last Get gave the table's own entry (not the text of a missing id).
    bool IsEntry() const { return m_Text != nullptr; }

private:
    const std::wstring& LookUp(CStringResource& table);

    const wchar_t* m_Id;
    const CStringResource* m_Table = nullptr;
    uint64_t m_Generation = 0;
    const std::wstring* m_Text = nullptr;
};
