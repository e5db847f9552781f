#pragma once

// The game-data records and their table loaders. Monsters, items, terrains, map
// objects, materials, encounters, spells and hero portraits are plain records
// rebuilt from the INI tables of the data directory at every start; the game
// object keeps one vector per table and the index of a record is the id under
// which the rest of the game names the entity. Nothing here is written to a
// file or a save game except the spell entries of a monster type.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "QVLib/Serialization.h"
#include "QVLib/qvstring.h"

class CScript;

// Item categories the game names.
enum EItemCategory {
    IT_WPN_HAMMER = 3,
    IT_WPN_THROWN = 5,
    IT_WPN_KNIFE = 7,
    IT_RING = 12,
    IT_AMULET = 13,
    IT_SCROLL = 15,
    IT_POTION = 16,
    IT_FOOD = 19,
};

// Why the hero died; stored in the record of the death and turned into the epitaph.
enum EStatsDeathReason : int32_t {
    DR_UNKNOWN = 0,
    DR_CREATURE = 1,
    DR_ENERGY = 2,
    DR_FATALMISS = 3,
    DR_FATALKICK = 4,
    DR_HUNGER = 5,
    DR_DROWN = 6,
    DR_BURN = 7,
    DR_EXPLOSION = 8,
    DR_FROZEN = 9,
    DR_BLEEDING = 10,
    DR_POISON = 11,
    DR_FATALARTIFACT = 12,
    DR_FATALSPELL = 13,
};

// One spell a monster type can cast. Stored as one 4-byte block, id first.
struct TNPCSpell : public qv::ISerializable {
    TNPCSpell() = default;
    TNPCSpell(uint16_t spell, uint16_t level) : m_Spell(spell), m_Level(level) {}
    ~TNPCSpell() override = default;

    using qv::ISerializable::Serialize;
    // Read and write exactly the block; the object count is not touched.
    void Deserialize() override;
    virtual void Serialize();

    uint16_t m_Spell = 0;
    uint16_t m_Level = 0;
};

// A monster, animal or person type. The two lists are filled by the brain scripts.
struct TMonsterInfo {
    void AddSpell(uint16_t spell, uint16_t level); // 0xFFFE (no spell) adds nothing

    qvstring name;
    qvstring nameb;
    qvstring named;
    qvstring description;
    qvstring brain;
    qvstring namem;
    qvstring namemd;
    uint8_t resnormal = 0;
    uint8_t resmagic = 0;
    uint8_t resfire = 0;
    uint8_t rescold = 0;
    uint8_t flags = 0; // 2 large, 4 male, 8 female, 0x20 statistics mark
    uint16_t picindex = 0;
    uint16_t family = 0; // 255 persons (NPCs)
    uint16_t reserved = 0;
    uint16_t hp = 0;
    uint16_t dmg1 = 0;
    uint16_t dmg2 = 0;
    uint16_t weight = 0;
    uint16_t dexterity = 0;
    uint16_t occurrence = 5;
    uint16_t eyesightdist = 0;
    uint16_t hearingdist = 0;
    uint16_t smelldist = 0;
    std::vector<TNPCSpell> spells;
    std::vector<std::pair<uint16_t, uint32_t>> inventory; // item type id, count
};

// An item type; ids from 50000 up are corpses and come from the monster table.
struct TItemInfo {
    qvstring name;
    qvstring nameb;      // Polish files; a copy of name otherwise
    qvstring namem;
    qvstring namemd;     // Polish files; a copy of namem otherwise
    qvstring indefinite; // English files only
    uint8_t category = 18;
    uint8_t dmg1 = 0;
    uint8_t dmg2 = 0;
    uint8_t ac = 0;
    uint8_t flags = 0; // 1 unique, never picked at random
    uint8_t occurrence = 3;
    uint16_t durab = 0; // 0 never wears out
    uint16_t weight = 0;
    uint16_t picindex = 0;
    uint16_t invpicindex = 0; // counted from 1
    uint16_t nutrition = 0;
    uint32_t data = 0;
    uint32_t value = 1; // a loaded 0 is stored as 1
};

struct TTerrainInfo {
    qvstring name; // shared by the three variants of a family; "???" is a placeholder
    qvstring nameb;
    qvstring deflocname;
    uint8_t flags = 0;
    uint16_t apmod = 0;
    uint16_t picindex = 0;
    uint32_t automapcolor = 0; // ARGB
};

struct TObjectInfo {
    qvstring name; // "???" is a placeholder id
    qvstring nameb;
    uint8_t flags = 0; // 1 passable, 8 deep water, 0x20 kick target, 0x40 door
    uint16_t picindex = 0;
    uint16_t group = 0;
    uint32_t automapcolor = 0; // ARGB; alpha 0 leaves no automap mark
};

struct TMatInfo {
    qvstring name;
    float valuemod = 1.0f;
    float diffmod = 1.0f;
    float weighmod = 1.0f;
    float parammod = 1.0f;
    float rarmod = 1.0f;
    float vampmod = 1.0f;
    uint16_t nugget = 0;
};

// One of the three creature groups of an encounter.
struct TEncounterGroup {
    uint16_t MonType = 0;
    uint16_t MonNumLow = 0;
    uint16_t NumberHigh = 0;
    qvstring Script;
};

struct TEncounterInfo {
    TEncounterGroup Groups[3] = {{0, 1, 1, qvstring()}, {}, {}};
    qvstring EncounterText;
    qvstring InternalText;
    int32_t MonAttitude = 2; // 0 neutral, 1 friendly, 2 hostile
    float DifficultyLevel = 1.0f;
};

struct TSpellInfo {
    qvstring name;
    uint16_t picstart = 0;
    uint16_t piccount = 1;
    uint16_t icon = 0;
    uint16_t energyamount = 1;
    uint16_t focuscostbase = 5;
    uint16_t flags = 0;
    int32_t neutrality = 1; // 0 enemy, 2 self, other values none
    bool needaim = true;
};

struct THeroInfo {
    uint16_t gender = 0; // 0 male
    uint16_t pic = 0;
    uint16_t picdead = 0;
    uint16_t picfrozen = 0;
};

// The seven language-bound tables in the script language.
struct TGameObjInfo {
    std::vector<TItemInfo> items;
    std::vector<TMonsterInfo> monsters;
    std::vector<TTerrainInfo> terrains;
    std::vector<TObjectInfo> objects;
    std::vector<TSpellInfo> spells;
    std::vector<TMatInfo> materials;
    std::vector<TEncounterInfo> encounters;
};

// The record of the hero's death, read by the statistics window.
struct TStatDetails {
    qvstring name;
    bool female = false;
    uint16_t number = 0;
    uint64_t value = 0;
    TMonsterInfo killer;
    qvstring place;
    EStatsDeathReason reason = DR_UNKNOWN;
};

// One parsed brain script; the script is destroyed before the name.
struct TBrainInfo {
    qvstring name;
    std::shared_ptr<CScript> script;
};

struct TMonStrengthInfo {
    uint16_t type = 0;
    float strength = 0.0f;
};

// Weakest first.
bool cmp_monstrengthinfo(TMonStrengthInfo a, TMonStrengthInfo b);
unsigned int CalculateItemValue(uint16_t type);

// The loaders read dir + family + lang + ".ini". A full load makes the table
// exactly as long as the header says; an overlay requires that length and
// replaces only the language texts. False when the header lists no entries
// (the table is then untouched); every failure is an exception.
bool GetMonsterInfo(const qvstring& dir, const qvstring& lang, std::vector<TMonsterInfo>& table, bool overlay);
bool GetItemInfo(const qvstring& dir, const qvstring& lang, std::vector<TItemInfo>& table, bool overlay);
bool GetTerrainInfo(const qvstring& dir, const qvstring& lang, std::vector<TTerrainInfo>& table, bool overlay);
bool GetObjectInfo(const qvstring& dir, const qvstring& lang, std::vector<TObjectInfo>& table, bool overlay);
bool GetMatInfo(const qvstring& dir, const qvstring& lang, std::vector<TMatInfo>& table, bool overlay);
bool GetEncounterInfo(const qvstring& dir, const qvstring& lang, std::vector<TEncounterInfo>& table, bool overlay);
bool GetSpellInfo(const qvstring& dir, const qvstring& lang, std::vector<TSpellInfo>& table, bool overlay);
// dir + "hero.ini"; full load only.
bool GetHeroInfo(const qvstring& dir, std::vector<THeroInfo>& table);

// The first id of every terrain family, in table order.
void GetTerrainList(std::vector<uint16_t>& list, const std::vector<TTerrainInfo>& table);
