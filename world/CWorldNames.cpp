/*
 * Gathers the names of the world's locations and parts, then sets the levels of its cells.
 * LoadLocNames drives it: it looks up each cell's UID, adds two defaults and the world part pairs,
 * and hands the finished map to the game's string table. Only then is locs.dat read and passed to
 * ApplyLevels, which writes into m_Cells. The grid must already have its size and UIDs, since both
 * steps depend on it. An incomplete world part pair throws out of LoadLocNames before names or
 * levels are applied.
 */
#include "world/CWorld.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CVariant.h"
#include "QVLib/IniFile.h"
#include "QVLib/qvstring.h"
#include "game/base/CStringResource.h"
#include "game/base/KestruneDefs.h"
#include "world/CGameContext.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

const qvchar* const kSource = L"World";

bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return true;
}

void Warn(unsigned line, const qvchar* what)
{
    std::wcout << qv::yellow << L"locs.dat, line " << line << L": " << what << L"; the line is skipped."
               << qv::eendl;
}

} // namespace

void CWorld::LoadLocNames(const std::wstring& path)
{
    qv::CIniFile file(5, 20);
    file.Load(path, qv::CE_DETECT, true);
    std::map<std::wstring, std::wstring> names;
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            // Cells sharing a UID end up as one entry in the map.
            const qvstring& uid = m_Cells.At(x, y).m_UID;
            if (!uid.empty())
                names[uid] = file.GetValue(uid, L"locnames", qvstring());
        }
    // CreateDungeonSite later fetches default_random_dungeon as the format for a new site's name.
    names[L"default_unknown"] = file.GetValue(qvstring(L"default_unknown"), L"locnames", qvstring());
    names[L"default_random_dungeon"] = file.GetValue(qvstring(L"default_random_dungeon"), L"locnames", qvstring());
    LoadWorldPartsNames(names, file);
    CGameContext* game = GameContext();
    if (game && game->m_pStrings)
        game->m_pStrings->SetLocNames(names);

    std::string levels;
    if (ReadWholeFile(qv::UnicodeToStr(qvstring(Dir_Data) + L"locs.dat"), levels))
        ApplyLevels(levels);
}

void CWorld::LoadWorldPartsNames(std::map<std::wstring, std::wstring>& names, qv::CIniFile& file)
{
    // Numbering must run from 0 without a gap: given worldpart0, worldpart1 and worldpart3, the
    // loop stops at 2 and never reaches the last.
    for (int i = 0;; ++i) {
        const qvstring key = qv::strf(L"worldpart%i", i);
        qv::CVariant value;
        file.ReadValue(key, L"worldparts", value, false);
        const qvstring a = value.ToString();
        if (qv::is_blank(a))
            return;
        const qvstring keyB = qv::strf(L"worldpart%i_b", i);
        file.ReadValue(keyB, L"worldparts", value, false);
        const qvstring b = value.ToString();
        if (qv::is_blank(b))
            throw qv::CException(L"World part name incomplete: missing " + keyB, __LINE__, kSource,
                                 L"LoadWorldPartsNames", true);
        names[key] = a;
        names[keyB] = b;
    }
}

void CWorld::ApplyLevels(const std::string& text)
{
    unsigned lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // Without a final newline end is text.size(), so start lands one past it and the loop
        // ends.
        start = end + 1;
        // Blank lines count too, so a warning gives the line's real position.
        ++lineNumber;
        bool blank = true;
        for (char c : line)
            if (!std::isspace(static_cast<unsigned char>(c)))
                blank = false;
        if (blank)
            continue;
        std::vector<uint32_t> numbers;
        size_t from = 0;
        for (;;) {
            const size_t comma = line.find(',', from);
            const std::string piece = line.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            numbers.push_back(qv::val(qv::StrToUnicode(piece).c_str()));
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
        // "3,4,7" gives cell (3,4) level 7; "0,0,1,1,7" gives that level to four cells. Exactly
        // four numbers end in the warning, and those past the fifth are ignored. Lines apply in
        // file order, so a later one overrides an earlier one.
        if (numbers.size() == 3) {
            if (numbers[0] >= m_Width || numbers[1] >= m_Height) {
                Warn(lineNumber, L"the cell lies outside the world");
                continue;
            }
            m_Cells.At(static_cast<uint16_t>(numbers[0]), static_cast<uint16_t>(numbers[1])).m_Level =
                static_cast<uint16_t>(numbers[2]);
        } else if (numbers.size() >= 5) {
            const uint32_t x1 = numbers[0], y1 = numbers[1], x2 = numbers[2], y2 = numbers[3];
            if (x1 > x2 || y1 > y2)
                continue;
            // The corners are in order here, so testing the far one covers the whole rectangle and
            // keeps the loop's casts from losing bits.
            if (x2 >= m_Width || y2 >= m_Height) {
                Warn(lineNumber, L"the rectangle reaches outside the world");
                continue;
            }
            for (uint32_t y = y1; y <= y2; ++y)
                for (uint32_t x = x1; x <= x2; ++x)
                    m_Cells.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y)).m_Level =
                        static_cast<uint16_t>(numbers[4]);
        } else {
            Warn(lineNumber, L"a line needs 3 or 5 numbers");
        }
    }
}
