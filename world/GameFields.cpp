/*
 * Describes the game's data records as tables, so that loading and the property list work from the
 * same rows. A row ties a key to a struct member through a member pointer and gives a default;
 * chained calls add how the value is read, localized or listed. A table is built on the first call
 * of its function, and later calls return a reference to that same constant object. Renaming a
 * member without its row fails to compile, but a changed key string compiles and no longer matches
 * existing data.
 */
#include "world/GameFields.h"

// Rows stand in the order the loaders read the keys, which is also the order of
// the property list except where a row says which entry it follows.

const TFieldTable<TMonsterInfo>& MonsterFields()
{
    using M = TMonsterInfo;
    // The literal lives as long as the program, so a pointer to it stays valid after this function
    // returns. Six text rows share it, description included.
    const qvchar* name = L"New Monster";
    // The reserved row has a null key and no list entry, so code that walks the rows must test the
    // key before comparing or printing it. description and brain are the text rows here that are
    // not localized.
    static const TFieldTable<M> rows = {
        TextField(L"name", &M::name, name).Localized().Listed(PT_STRING),
        TextField(L"named", &M::named, name).Localized().Listed(PT_STRING),
        TextField(L"nameb", &M::nameb, name).Localized().Listed(PT_STRING),
        TextField(L"namem", &M::namem, name).Localized().Listed(PT_STRING),
        TextField(L"namemd", &M::namemd, name).Localized().Listed(PT_STRING),
        TextField(L"description", &M::description, name).Listed(PT_STRING),
        TextField(L"brain", &M::brain, L"monbase.k").Listed(PT_STRING),
        NumberField(L"resnormal", &M::resnormal, 0).Listed(PT_U8),
        NumberField(L"resmagic", &M::resmagic, 0).Listed(PT_U8),
        NumberField(L"resfire", &M::resfire, 0).Listed(PT_U8),
        NumberField(L"rescold", &M::rescold, 0).Listed(PT_U8),
        NumberField(L"flags", &M::flags, 0).Read(FR_FLAGS).Listed(PT_FLAGS),
        NumberField(L"picindex", &M::picindex, 0).Listed(PT_U16, PK_MONSTER),
        NumberField(L"family", &M::family, 0).Listed(PT_U16),
        NumberField(nullptr, &M::reserved, 0),
        NumberField(L"hp", &M::hp, 0).Listed(PT_U16),
        NumberField(L"dmg1", &M::dmg1, 0).Listed(PT_U16),
        NumberField(L"dmg2", &M::dmg2, 0).Listed(PT_U16),
        NumberField(L"weight", &M::weight, 0).Listed(PT_U16),
        NumberField(L"dexterity", &M::dexterity, 0).Listed(PT_U16),
        NumberField(L"occurrence", &M::occurrence, 5).Listed(PT_U16).Label(L"occurence"),
        NumberField(L"eyesightdist", &M::eyesightdist, 0).Listed(PT_U16),
        NumberField(L"hearingdist", &M::hearingdist, 0).Listed(PT_U16),
        NumberField(L"smelldist", &M::smelldist, 0).Listed(PT_U16),
    };
    return rows;
}

const TFieldTable<TItemInfo>& ItemFields()
{
    using I = TItemInfo;
    const qvchar* name = L"New Item";
    // nameb is read after namem but listed straight after name: the list runs name, nameb, namem,
    // namemd. The two rows bound to "pl" also point to another member, name or namem, while
    // indefinite, bound to "en", passes none and has no list entry. The damage rows are PT_U8 here
    // but PT_U16 for monsters, so check the type when copying a row between tables.
    static const TFieldTable<I> rows = {
        TextField(L"name", &I::name, name).Localized().Listed(PT_STRING),
        TextField(L"namem", &I::namem, name).Localized().Listed(PT_STRING),
        TextField(L"nameb", &I::nameb, name).Localized().OnlyIn(L"pl", &I::name).Listed(PT_STRING).ListedAfter(L"name"),
        TextField(L"namemd", &I::namemd, name).Localized().OnlyIn(L"pl", &I::namem).Listed(PT_STRING),
        TextField(L"indefinite", &I::indefinite, L"a").Localized().OnlyIn(L"en", nullptr),
        NumberField(L"category", &I::category, 18).Listed(PT_U8),
        NumberField(L"dmg1", &I::dmg1, 0).Listed(PT_U8),
        NumberField(L"dmg2", &I::dmg2, 0).Listed(PT_U8),
        NumberField(L"ac", &I::ac, 0).Listed(PT_U8),
        NumberField(L"flags", &I::flags, 0).Read(FR_FLAGS).Listed(PT_FLAGS),
        NumberField(L"value", &I::value, 0).Read(FR_NOT_ZERO).Listed(PT_U32),
        NumberField(L"durab", &I::durab, 0).Listed(PT_U16),
        NumberField(L"weight", &I::weight, 0).Listed(PT_U16),
        NumberField(L"picindex", &I::picindex, 0).Listed(PT_U16, PK_ITEM_MAP),
        NumberField(L"invpicindex", &I::invpicindex, 0).Listed(PT_U16, PK_ITEM_INVENTORY),
        NumberField(L"data", &I::data, 0).Listed(PT_U32),
        NumberField(L"nutrition", &I::nutrition, 0).Listed(PT_U16),
        NumberField(L"occurrence", &I::occurrence, 3).Listed(PT_U8).Label(L"occurence"),
    };
    return rows;
}

const TFieldTable<TTerrainInfo>& TerrainFields()
{
    using T = TTerrainInfo;
    const qvchar* name = L"New Terrain";
    // flags is read as FR_FLAGS like the monster, item and object flags, yet it is listed as PT_U8
    // where they use PT_FLAGS.
    static const TFieldTable<T> rows = {
        TextField(L"name", &T::name, name).Localized().Listed(PT_STRING),
        TextField(L"nameb", &T::nameb, name).Localized().Listed(PT_STRING),
        TextField(L"deflocname", &T::deflocname, name).Localized().Listed(PT_STRING),
        NumberField(L"picindex", &T::picindex, 0).Listed(PT_U16, PK_TERRAIN),
        NumberField(L"flags", &T::flags, 0).Read(FR_FLAGS).Listed(PT_U8),
        NumberField(L"apmod", &T::apmod, 0).Listed(PT_U16),
        NumberField(L"automapcolor", &T::automapcolor, 0).Read(FR_COLOR).Listed(PT_COLOR),
    };
    return rows;
}

const TFieldTable<TObjectInfo>& ObjectFields()
{
    using O = TObjectInfo;
    const qvchar* name = L"New Object";
    // automapcolor is read with FR_MAP_COLOR, whereas the terrain row of the same name uses
    // FR_COLOR; the two rows are not interchangeable.
    static const TFieldTable<O> rows = {
        TextField(L"name", &O::name, name).Localized().Listed(PT_STRING),
        TextField(L"nameb", &O::nameb, name).Localized().Listed(PT_STRING),
        NumberField(L"picindex", &O::picindex, 0).Listed(PT_U16, PK_OBJECT),
        NumberField(L"flags", &O::flags, 0).Read(FR_FLAGS).Listed(PT_FLAGS),
        NumberField(L"group", &O::group, 0).Listed(PT_U16),
        NumberField(L"automapcolor", &O::automapcolor, 0).Read(FR_MAP_COLOR).Listed(PT_COLOR),
    };
    return rows;
}

const TFieldTable<TMatInfo>& MatFields()
{
    using M = TMatInfo;
    // The five modifiers default to 1.0, not 0. weighmod, parammod and nugget have no Listed call,
    // so they are loaded without appearing in the property list.
    static const TFieldTable<M> rows = {
        TextField(L"name", &M::name, L"New Material").Localized().Listed(PT_STRING),
        NumberField(L"valuemod", &M::valuemod, 1.0).Listed(PT_FLOAT),
        NumberField(L"diffmod", &M::diffmod, 1.0).Listed(PT_FLOAT),
        NumberField(L"rarmod", &M::rarmod, 1.0).Listed(PT_FLOAT),
        NumberField(L"vampmod", &M::vampmod, 1.0).Listed(PT_FLOAT),
        NumberField(L"weighmod", &M::weighmod, 1.0),
        NumberField(L"parammod", &M::parammod, 1.0),
        NumberField(L"nugget", &M::nugget, 0),
    };
    return rows;
}

const TFieldTable<TEncounterInfo>& EncounterFields()
{
    using E = TEncounterInfo;
    // No row here is listed, so this table serves loading alone. EncounterText is the one
    // localized row, and its default is the same text as its key.
    static const TFieldTable<E> rows = {
        TextField(L"EncounterText", &E::EncounterText, L"EncounterText").Localized(),
        TextField(L"InternalText", &E::InternalText, L"New Encounter"),
        NumberField(L"MonAttitude", &E::MonAttitude, 2),
        NumberField(L"DifficultyLevel", &E::DifficultyLevel, 1.0),
    };
    return rows;
}

const TFieldTable<TEncounterGroup>& EncounterGroupFields()
{
    using G = TEncounterGroup;
    // One table serves every group of an encounter, because the keys are printf patterns: for
    // group 2 they become MonType2, MonNumLow2, NumberHigh2 and Script2. The number must be passed
    // as an unsigned long to match %lu. Both count rows default to 1, and nothing here checks that
    // the low one stays below the high one.
    static const TFieldTable<G> rows = {
        NumberField(L"MonType%lu", &G::MonType, 0),
        NumberField(L"MonNumLow%lu", &G::MonNumLow, 1),
        NumberField(L"NumberHigh%lu", &G::NumberHigh, 1),
        TextField(L"Script%lu", &G::Script, L""),
    };
    return rows;
}

const TFieldTable<TSpellInfo>& SpellFields()
{
    using S = TSpellInfo;
    // flags is read before neutrality but listed after it, so the list ends needaim, neutrality,
    // flags. ListedAfter here names a row further down, unlike in the item table, so the target
    // may not have been met yet when the rows are walked in order. Its text must change together
    // with the key it names.
    static const TFieldTable<S> rows = {
        TextField(L"name", &S::name, L"New Spell").Localized().Listed(PT_STRING),
        NumberField(L"picstart", &S::picstart, 0).Listed(PT_U16, PK_SPELL_START),
        NumberField(L"piccount", &S::piccount, 1).Listed(PT_U16),
        NumberField(L"icon", &S::icon, 0).Listed(PT_U16, PK_SPELL_ICON),
        NumberField(L"energyamount", &S::energyamount, 1).Listed(PT_U16),
        NumberField(L"focuscostbase", &S::focuscostbase, 5).Listed(PT_U16),
        NumberField(L"needaim", &S::needaim, 1).Listed(PT_BOOL),
        NumberField(L"flags", &S::flags, 0).Listed(PT_FLAGS).ListedAfter(L"neutrality"),
        NumberField(L"neutrality", &S::neutrality, 1).Listed(PT_NEUTRALITY),
    };
    return rows;
}

const TFieldTable<THeroInfo>& HeroFields()
{
    using H = THeroInfo;
    // The three picture rows use PK_ITEM_MAP, the same kind as an item's picindex, not the
    // monsters' PK_MONSTER.
    static const TFieldTable<H> rows = {
        NumberField(L"pic", &H::pic, 0).Listed(PT_U16, PK_ITEM_MAP),
        NumberField(L"picdead", &H::picdead, 0).Listed(PT_U16, PK_ITEM_MAP),
        NumberField(L"picfrozen", &H::picfrozen, 0).Listed(PT_U16, PK_ITEM_MAP),
        NumberField(L"gender", &H::gender, 0).Listed(PT_U16),
    };
    return rows;
}
