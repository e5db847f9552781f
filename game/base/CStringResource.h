#pragma once

// The table of the texts the game shows: entries numbered 0, 1, 2 ... in load order
// across every file loaded into one instance, each reachable by number or by its
// string id. It also keeps the display names of locations.
//
// Ownership: the game object owns the table it uses. Until the game object exists,
// the table that script errors read is the module's own default instance (see
// Game()); the game shell hands its table over with SetGame() once it has loaded
// "errors.txt", and SetGame(nullptr) returns to the default instance.

#include <map>
#include <string>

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
    std::wstring GetString(int number);
    int GetIntID(const std::wstring& id);
    bool IsValidID(const std::wstring& id) const;
    std::wstring GetLocName(const std::wstring& key) const;
    void SetLocNames(std::map<std::wstring, std::wstring>& names);

    std::map<int, std::wstring>& GetStrings() { return m_Strings; }
    std::map<std::wstring, int>& GetIds() { return m_Ids; }

    std::wstring RaiseError(const std::wstring& id) const;
    std::wstring GetDebugInfo() const;

    bool IsQuiet() const { return m_Quiet; }
    void SetQuiet(bool quiet) { m_Quiet = quiet; }

    // The table the game's texts and script errors are read from: the one installed
    // with SetGame, or this module's default instance (never null).
    static CStringResource& Game();
    static void SetGame(CStringResource* table);

private:
    std::map<int, std::wstring> m_Strings;
    std::map<std::wstring, int> m_Ids;
    std::map<std::wstring, std::wstring> m_LocNames;
    bool m_Quiet = false;

    static CStringResource* s_pGame;
};
