// The lookups of the game shell that game scripts use: item names, the creature in turn, NPC types
// by name and their kill counts.

#include "game/CGame.h"

#include "QVLib/CException.h"
#include "creatures/CMonster.h"
#include "world/CLoc.h"


namespace {

// Names are resolved by scanning the monster and item tables from the start, so the first matching
// row wins when names repeat. A row's index serves as the NPC id and also selects its entry in the
// kill statistics. The yes/no questions answer false on a miss, while GetThisNPC and
// GetNpcIdByName throw.
constexpr uint16_t NpcFamily = 255;

template <typename TRecord> int FirstNamed(const std::vector<TRecord>& table, const std::wstring& name)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (qv::equals(table[i].name, name, false))
            return static_cast<int>(i);
    return -1;
}

qv::CException LookupError(const std::wstring& text, const wchar_t* function)
{
    // __LINE__ is the same for every error built here, so the function name tells the callers
    // apart.
    return qv::CException(text, __LINE__, L"Game", function, true);
}

} // namespace

bool CGame::IsItemNameValid(const std::wstring& name, const std::wstring& kind) const
{
    if (!name.empty() && name[0] == L'#') {
        const std::wstring rest = name.substr(1);
        // A value of 0 counts only if the text after the # starts with the digit 0, as in "#0".
        return qv::val(rest.c_str()) != 0 || (!rest.empty() && rest[0] == L'0');
    }
    if (qv::begins_with(kind, L"##"))
        return FirstNamed(ScriptTables().monsters, name) >= 0;
    return FirstNamed(ScriptTables().items, name) >= 0;
}

CMonster* CGame::GetThisNPC() const
{
    // Having no current creature throws too, so callers never get null.
    if (!m_pCurrentCreature || m_pCurrentCreature->Class() != CLASS_NPC)
        throw LookupError(L"Current monster is not a NPC!", L"GetThisNPC");
    return m_pCurrentCreature;
}

bool CGame::IsNpcAlive(const std::wstring& name, const std::wstring& description) const
{
    const std::vector<TMonsterInfo>& monsters = ScriptTables().monsters;
    for (size_t i = 0; i < monsters.size(); ++i) {
        if (!qv::equals(monsters[i].name, name, false) || !qv::equals(monsters[i].description, description, false))
            continue;
        // The first match decides: one kill, or no statistics entry for its index, gives false.
        return i < m_KillStats.size() && m_KillStats[i].m_Kills == 0;
    }
    return false;
}

unsigned CGame::GetNpcIdByName(const std::wstring& name, const std::wstring& description) const
{
    const std::vector<TMonsterInfo>& monsters = m_Info.monsters;
    for (size_t i = 0; i < monsters.size(); ++i)
        if (monsters[i].family == NpcFamily && qv::equals(monsters[i].name, name, false) &&
            qv::equals(monsters[i].description, description, false))
            return static_cast<unsigned>(i);
    throw LookupError(L"NPC not found: " + name + L", " + description, L"GetNpcIdByName");
}
