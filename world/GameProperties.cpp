/*
 * Turns one record into a list of labelled, typed addresses through which its fields can be shown
 * and edited. Each public function hands a record and its field table to Enumerate, which walks
 * the rows in order; AddEntry builds one entry, and AddFollowers pulls in the rows that ask to
 * stand after it. The entries point into the record, so it must stay in place while they are used.
 */
#include "world/GameProperties.h"

#include <variant>

#include "world/GameFields.h"

namespace {

template <typename R>
void AddEntry(std::vector<TInfoProperty>& list, const TField<R>& field, const R& record)
{
    TInfoProperty p;
    p.label = field.label ? field.label : field.key;
    // The address below loses the member's C++ type, so this tag must fit the member: PT_U16
    // belongs to a uint16_t.
    p.type = field.property;
    // The lists are views for editing: the address reaches the caller's record.
    p.address = std::visit([&](auto member) { return const_cast<void*>(static_cast<const void*>(&(record.*member))); },
                           field.member);
    p.picture = field.picture;
    p.localized = field.localized;
    list.push_back(std::move(p));
}

// The listed rows placed right after the row of this key, each followed by its own.
template <typename R>
void AddFollowers(std::vector<TInfoProperty>& list, const TFieldTable<R>& fields, const qvchar* key, const R& record)
{
    for (const TField<R>& field : fields) {
        // With rows A, B and C, where C is listed after A, the list comes out as A, C, B.
        if (field.listed && field.listAfter && qv::equals(field.listAfter, key, true)) {
            AddEntry(list, field, record);
            AddFollowers(list, fields, field.key, record);
        }
    }
}

template <typename R>
void Enumerate(std::vector<TInfoProperty>& list, const TFieldTable<R>& fields, const R& record)
{
    for (const TField<R>& field : fields) {
        // A row that waits for another is left to AddFollowers; if that other row is not listed
        // itself, this one never appears.
        if (!field.listed || field.listAfter)
            continue;
        AddEntry(list, field, record);
        AddFollowers(list, fields, field.key, record);
    }
}

} // namespace

void EnumMonsterProperties(std::vector<TInfoProperty>& list, const TMonsterInfo& m)
{
    Enumerate(list, MonsterFields(), m);
}

void EnumItemProperties(std::vector<TInfoProperty>& list, const TItemInfo& it)
{
    Enumerate(list, ItemFields(), it);
}

void EnumTerrainProperties(std::vector<TInfoProperty>& list, const TTerrainInfo& t)
{
    Enumerate(list, TerrainFields(), t);
}

void EnumObjectProperties(std::vector<TInfoProperty>& list, const TObjectInfo& o)
{
    Enumerate(list, ObjectFields(), o);
}

void EnumMatProperties(std::vector<TInfoProperty>& list, const TMatInfo& m)
{
    Enumerate(list, MatFields(), m);
}

void EnumSpellProperties(std::vector<TInfoProperty>& list, const TSpellInfo& s)
{
    Enumerate(list, SpellFields(), s);
}

void EnumHeroProperties(std::vector<TInfoProperty>& list, const THeroInfo& h)
{
    Enumerate(list, HeroFields(), h);
}

void EnumEncounterProperties(std::vector<TInfoProperty>& list, const TEncounterInfo& e)
{
    Enumerate(list, EncounterFields(), e);
}
