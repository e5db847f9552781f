// The lookups that game scripts use: item, monster, spell, terrain and object types by name, the
// creature in turn, NPCs by name.

#include "game/CGame.h"

#include "QVLib/CException.h"
#include "creatures/CMonster.h"
#include "world/CLoc.h"


namespace {

constexpr uint16_t NoItem = 0xFFFF;
constexpr uint16_t NoMonster = 0xFFFE;
constexpr uint16_t CorpseBase = 50000;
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
    return qv::CException(text, __LINE__, L"Game", function, true);
}

} // namespace

// The tables the lookups for scripts search.
static const TGameObjInfo& ScriptTables(const CGame& game)
{
    return game.m_bScriptLangDiffers ? game.m_ScriptInfo : game.m_Info;
}

bool CGame::IsItemNameValid(const std::wstring& name, const std::wstring& kind) const
{
    if (!name.empty() && name[0] == L'#') {
        const std::wstring rest = name.substr(1);
        return qv::val(rest.c_str()) != 0 || (!rest.empty() && rest[0] == L'0');
    }
    if (qv::begins_with(kind, L"##"))
        return FirstNamed(ScriptTables(*this).monsters, name) >= 0;
    return FirstNamed(ScriptTables(*this).items, name) >= 0;
}

void CGame::FindEntity(EEntityID kind, const std::wstring& name, unsigned short& index) const
{
    const TGameObjInfo& tables = ScriptTables(*this);
    int found = -1;
    switch (kind) {
    case EID_ITEM: found = FirstNamed(tables.items, name); break;
    case EID_MONSTER: found = FirstNamed(tables.monsters, name); break;
    case EID_SPELL: found = FirstNamed(tables.spells, name); break;
    case EID_TERRAIN: found = FirstNamed(tables.terrains, name); break;
    case EID_OBJECT: found = FirstNamed(tables.objects, name); break;
    default: break;
    }
    if (found < 0)
        throw CEntityError(kind, name, __LINE__, L"Game", L"FindEntity");
    index = static_cast<unsigned short>(found);
}

unsigned short CGame::GetItemByName(const std::wstring& name, const std::wstring& kind) const
{
    if (name.size() >= 2 && name[0] == L'#') {
        const uint32_t n = qv::val(name.c_str() + 1);
        if (n < m_Info.items.size())
            return static_cast<unsigned short>(n);
        throw LookupError(L"Invalid item name: " + name, L"GetItemByName");
    }
    if (qv::begins_with(kind, L"##")) {
        const int type = FirstNamed(ScriptTables(*this).monsters, name);
        // Corpse ids are 16-bit: a monster table beyond 15535 types names no corpse.
        return type >= 0 && type < 0x10000 - CorpseBase - 1 ? static_cast<unsigned short>(CorpseBase + type) : NoItem;
    }
    const int type = FirstNamed(ScriptTables(*this).items, name);
    return type >= 0 ? static_cast<unsigned short>(type) : NoItem;
}

unsigned short CGame::GetMonsterByName(const std::wstring& name) const
{
    const int type = FirstNamed(ScriptTables(*this).monsters, name);
    return type >= 0 && type < NoMonster ? static_cast<unsigned short>(type) : NoMonster;
}

CMonster* CGame::GetThisNPC() const
{
    if (!m_pCurrentCreature || m_pCurrentCreature->Class() != CLASS_NPC)
        throw LookupError(L"Current monster is not a NPC!", L"GetThisNPC");
    return m_pCurrentCreature;
}

bool CGame::IsNpcAlive(const std::wstring& name, const std::wstring& description) const
{
    const std::vector<TMonsterInfo>& monsters = ScriptTables(*this).monsters;
    for (size_t i = 0; i < monsters.size(); ++i) {
        if (!qv::equals(monsters[i].name, name, false) || !qv::equals(monsters[i].description, description, false))
            continue;
        return i < m_KillStats.size() && m_KillStats[i].m_Kills == 0;
    }
    return false;
}

CMonster* CGame::FindNPC(const std::wstring& name, const std::wstring& context, CLoc* location) const
{
    if (location)
        for (CMonster* creature : location->m_Monsters)
            if (creature && creature->Class() == CLASS_NPC && qv::equals(creature->GetStatName(CASE_NA, false), name, false))
                return creature;
    throw LookupError(L"NPC not found: " + name + L", " + context, L"FindNPC");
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
