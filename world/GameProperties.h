#pragma once

// A generic field-by-field view of the game-data records: each Enum function
// appends one entry per field of the record it is given, with the field's INI
// key as label, its value type and its address inside that record. The list is
// valid only while the record is neither moved nor destroyed.

#include <cstdint>
#include <utility>
#include <vector>

#include "QVLib/qvstring.h"
#include "world/GameStruct.h"

enum EPropertyType : int32_t {
    PT_STRING = 0,
    PT_NEUTRALITY = 1,
    PT_U32 = 2,
    PT_U16 = 3,
    PT_U8 = 4,
    PT_BOOL = 5,
    PT_COLOR = 6,
    PT_FLAGS = 7, // as wide as its field
    PT_FLOAT = 8,
};

enum EPictureKind : int32_t {
    PK_NONE = 0,
    PK_MONSTER = 1,
    PK_ITEM_INVENTORY = 2,
    PK_ITEM_MAP = 3, // also the hero's pictures
    PK_TERRAIN = 4,
    PK_OBJECT = 5,
    PK_SPELL_START = 6,
    PK_SPELL_ICON = 7,
};

struct TInfoProperty {
    qvstring label;
    int32_t type = PT_STRING;
    void* address = nullptr;
    int32_t picture = PK_NONE;
    bool localized = false;
    std::vector<std::pair<qvstring, int32_t>> namedValues;
};

// Each appends to the list without clearing it.
void EnumMonsterProperties(std::vector<TInfoProperty>& list, const TMonsterInfo& info);
void EnumItemProperties(std::vector<TInfoProperty>& list, const TItemInfo& info);
void EnumTerrainProperties(std::vector<TInfoProperty>& list, const TTerrainInfo& info);
void EnumObjectProperties(std::vector<TInfoProperty>& list, const TObjectInfo& info);
void EnumMatProperties(std::vector<TInfoProperty>& list, const TMatInfo& info);
void EnumSpellProperties(std::vector<TInfoProperty>& list, const TSpellInfo& info);
void EnumHeroProperties(std::vector<TInfoProperty>& list, const THeroInfo& info);
void EnumEncounterProperties(std::vector<TInfoProperty>& list, const TEncounterInfo& info);
