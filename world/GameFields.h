#pragma once

// The field tables of the game-data records: one row per field, giving its INI
// key, the record member, how the value is read, its default, whether it is a
// language text, and how the property list shows it. The table loaders read a
// section row by row, in row order; the property lists walk the same rows. A
// field is added to a record by adding its row here. The tables are built on
// first use and live until the process ends.

#include <cstdint>
#include <variant>
#include <vector>

#include "QVLib/qvstring.h"
#include "world/GameProperties.h"
#include "world/GameStruct.h"

// How a numeric value is read besides its width.
enum EFieldRead : uint8_t {
    FR_PLAIN = 0,
    FR_FLAGS = 1,      // numbers joined by "|" are summed
    FR_COLOR = 2,      // "#rrggbb" or decimal, stored under the alpha 0xC0
    FR_MAP_COLOR = 3,  // as FR_COLOR, except that 0xDEAD stays as it is: alpha 0, no automap mark
    FR_NOT_ZERO = 4,   // a 0 read is stored as 1
};

template <typename R>
using TFieldMember =
    std::variant<qvstring R::*, uint8_t R::*, uint16_t R::*, uint32_t R::*, int32_t R::*, float R::*, bool R::*>;

template <typename R>
struct TField {
    const qvchar* key = nullptr; // null: no key, a full load sets the default
    TFieldMember<R> member;
    const qvchar* text = L"";    // default of a text
    double number = 0.0;         // default of a number
    bool localized = false;      // a language text: the only fields an overlay load reads
    EFieldRead read = FR_PLAIN;
    const qvchar* onlyLang = nullptr; // read only from files of this language (case ignored) ...
    qvstring R::*otherwise = nullptr; // ... and in the other languages a copy of this text
    bool listed = false;          // in the record's property list, as an entry of these:
    int32_t property = PT_STRING; // EPropertyType
    int32_t picture = PK_NONE;    // EPictureKind
    const qvchar* label = nullptr;     // property label when it is not the key
    const qvchar* listAfter = nullptr; // listed right after the row of this key, not in row order

    TField Localized() const
    {
        TField f = *this;
        f.localized = true;
        return f;
    }
    TField Read(EFieldRead form) const
    {
        TField f = *this;
        f.read = form;
        return f;
    }
    TField OnlyIn(const qvchar* lang, qvstring R::*copy) const
    {
        TField f = *this;
        f.onlyLang = lang;
        f.otherwise = copy;
        return f;
    }
    TField Listed(int32_t type, int32_t pictureKind = PK_NONE) const
    {
        TField f = *this;
        f.listed = true;
        f.property = type;
        f.picture = pictureKind;
        return f;
    }
    TField Label(const qvchar* text) const
    {
        TField f = *this;
        f.label = text;
        return f;
    }
    TField ListedAfter(const qvchar* otherKey) const
    {
        TField f = *this;
        f.listAfter = otherKey;
        return f;
    }
};

template <typename R>
TField<R> TextField(const qvchar* key, qvstring R::*member, const qvchar* def)
{
    TField<R> f;
    f.key = key;
    f.member = member;
    f.text = def;
    return f;
}

template <typename R, typename V>
TField<R> NumberField(const qvchar* key, V R::*member, double def)
{
    TField<R> f;
    f.key = key;
    f.member = member;
    f.number = def;
    return f;
}

template <typename R>
using TFieldTable = std::vector<TField<R>>;

const TFieldTable<TMonsterInfo>& MonsterFields();
const TFieldTable<TItemInfo>& ItemFields();
const TFieldTable<TTerrainInfo>& TerrainFields();
const TFieldTable<TObjectInfo>& ObjectFields();
const TFieldTable<TMatInfo>& MatFields();
// The encounter's own fields; its three creature groups follow in the file.
const TFieldTable<TEncounterInfo>& EncounterFields();
// One creature group; each key holds "%lu" for the group number 1 to 3. The
// defaults are those of group 1: groups 2 and 3 default to 0 and the empty
// text, so only the first group takes part unless the file fills another.
const TFieldTable<TEncounterGroup>& EncounterGroupFields();
const TFieldTable<TSpellInfo>& SpellFields();
const TFieldTable<THeroInfo>& HeroFields();
