// The lookups by name that game scripts and the shell share: item, monster, spell, terrain and
// object types, and NPCs of a location. Names compare case-insensitively.

#include "world/CGameContext.h"

#include "QVLib/CException.h"
#include "creatures/CMonster.h"
#include "world/CEntityError.h"
#include "world/CLoc.h"

namespace {

constexpr uint16_t NoItem = 0xFFFF;
constexpr uint16_t NoMonster = 0xFFFE;
// Corpse ids count up from here by monster type: type 3 is 50003.
constexpr uint16_t CorpseBase = 50000;

// Scans from the front, so of records with equal names the lowest index wins; -1 means no match.
// The position in the table is itself the type id.
template <typename TRecord> int FirstNamed(const std::vector<TRecord>& table, const std::wstring& name)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (qv::equals(table[i].name, name, false))
            return static_cast<int>(i);
    return -1;
}

} // namespace

const TGameObjInfo& CGameContext::ScriptTables() const
{
    return m_bScriptLangDiffers ? m_ScriptInfo : m_Info;
}

// Writes index only on success; when this throws, the caller's variable keeps its old value.
// EID_NPC has no table here and takes the default case, so found stays -1.
void CGameContext::FindEntity(EEntityID kind, const std::wstring& name, unsigned short& index) const
{
    const TGameObjInfo& tables = ScriptTables();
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

unsigned short CGameContext::GetItemByName(const std::wstring& name, const std::wstring& kind) const
{
    // A number names the item type directly: "#12" gives 12 whatever kind says, checked against
    // the interface-language table. A lone "#" is too short for this and goes on to the name
    // lookups.
    if (name.size() >= 2 && name[0] == L'#') {
        const uint32_t n = qv::val(name.c_str() + 1);
        if (n < m_Info.items.size())
            return static_cast<unsigned short>(n);
        throw qv::CException(L"Invalid item name: " + name, __LINE__, L"Game", L"GetItemByName", true);
    }
    if (qv::begins_with(kind, L"##")) {
        // The bound below keeps the sum clear of NoItem: type 15534 gives 65534, while 15535 would
        // give 65535.
        const int type = FirstNamed(ScriptTables().monsters, name);
        // Corpse ids are 16-bit: a monster table beyond 15535 types names no corpse.
        return type >= 0 && type < 0x10000 - CorpseBase - 1 ? static_cast<unsigned short>(CorpseBase + type) : NoItem;
    }
    const int type = FirstNamed(ScriptTables().items, name);
    return type >= 0 ? static_cast<unsigned short>(type) : NoItem;
}

unsigned short CGameContext::GetMonsterByName(const std::wstring& name) const
{
    const int type = FirstNamed(ScriptTables().monsters, name);
    return type >= 0 && type < NoMonster ? static_cast<unsigned short>(type) : NoMonster;
}

// Never answers null: a null location skips the search and ends in the same exception as an
// unknown name. Null entries of the creature list are passed over.
CMonster* CGameContext::FindNPC(const std::wstring& name, const std::wstring& context, CLoc* location) const
{
    if (location)
        for (CMonster* creature : location->m_Monsters)
            if (creature && creature->Class() == CLASS_NPC && qv::equals(creature->GetStatName(CASE_NA, false), name, false))
                return creature;
    throw qv::CException(L"NPC not found: " + name + L", " + context, __LINE__, L"Game", L"FindNPC", true);
}
