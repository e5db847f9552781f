/*
 * Fills the game-data records from INI files by walking field tables. A public loader passes a
 * table form and a reader to LoadTable, which opens the file, checks the entry count and calls the
 * reader for each section; the reader goes through ReadField to the ReadValue overload that fits
 * the member. A full load has to come before an overlay, because the overlay writes texts into
 * records that already exist. Terrain names get a further check, on which GetTerrainList relies.
 */
#include "world/GameStruct.h"

#include <type_traits>
#include <variant>

#include "QVLib/CException.h"
#include "QVLib/IniFile.h"
#include "world/GameFields.h"

namespace {

const qvchar* const SourceFile = L"GameStruct";
const qvchar* const HeaderSection = L"header";

// What differs between the tables: file, header key, section names and reader hints.
struct TTableForm {
    const qvchar* prefix;    // "monsters."; empty for a table without language
    const qvchar* fileName;  // full name of a table without language, else null
    const qvchar* headerKey;
    const qvchar* sectionFormat;
    unsigned int firstSection; // 1 or 0
    unsigned int sectionReserve;
    unsigned int keyReserve;
    const qvchar* function;
};

const TTableForm MonsterForm = {L"monsters.", nullptr, L"monsters", L"mon%u", 1, 50, 18, L"GetMonsterInfo"};
const TTableForm ItemForm = {L"items.", nullptr, L"items", L"item%u", 1, 200, 15, L"GetItemInfo"};
const TTableForm TerrainForm = {L"terrain.", nullptr, L"terrains", L"Terrain%u", 0, 25, 8, L"GetTerrainInfo"};
// The sections are called Terrain0, Terrain1 and so on here too; the file and the header key tell
// this table from the terrains.
const TTableForm ObjectForm = {L"objects.", nullptr, L"objects", L"Terrain%u", 0, 250, 6, L"GetObjectInfo"};
const TTableForm MatForm = {L"mat.", nullptr, L"materials", L"Mat%u", 0, 11, 10, L"GetMatInfo"};
const TTableForm EncounterForm = {L"enc.", nullptr, L"encounters", L"Enc%u", 0, 50, 45, L"GetEncounterInfo"};
const TTableForm SpellForm = {L"spells.", nullptr, L"spells", L"Spell%u", 1, 20, 8, L"GetSpellInfo"};
const TTableForm HeroForm = {nullptr, L"hero.ini", L"heroes", L"Hero%u", 1, 7, 4, L"GetHeroInfo"};

// No separator is inserted, so dir must end with one: "Data/" with the item form and language "xx"
// gives "Data/items.xx.ini".
qvstring TableFile(const TTableForm& form, const qvstring& dir, const qvstring& lang)
{
    return form.fileName ? dir + form.fileName : dir + form.prefix + lang + L".ini";
}

// The frame every loader shares. readRecord(ini, section, record, overlay) reads
// one section; in overlay mode it reads only the language texts.
template <typename T, typename ReadFn>
bool LoadTable(const TTableForm& form, const qvstring& dir, const qvstring& lang, std::vector<T>& table, bool overlay,
               ReadFn readRecord)
{
    const qvstring file = TableFile(form, dir, lang);
    qv::CIniFile ini(form.sectionReserve, form.keyReserve);
    ini.Load(file, qv::CE_UTF8, false);

    const unsigned short count = ini.GetValue(form.headerKey, HeaderSection, static_cast<unsigned short>(0));
    // This comes before the test for zero, so an overlay file without entries throws when the
    // table holds records. Without the check an overlay could index past the table or leave some
    // records untranslated.
    if (overlay && count != table.size()) {
        throw qv::CException(L"File " + file +
                                 qv::strf(L" was expected to have %lu entries, but actually has %hu.",
                                          static_cast<unsigned long>(table.size()), count),
                             __LINE__, SourceFile, form.function, true);
    }
    if (count == 0)
        return false;
    // Records already present survive the resize, so on a reload a member that no row covers keeps
    // its old value.
    if (!overlay)
        table.resize(count);
    for (unsigned int i = 0; i < count; ++i) {
        // The record index is the id, whatever number the section carries: record 0 comes from
        // "mon1" for monsters but from "Terrain0" for terrains.
        const qvstring section = qv::strf(form.sectionFormat, i + form.firstSection);
        readRecord(ini, section, table[i], overlay);
    }
    return true;
}

// One value of a field, read under the given key with the given defaults.
struct TFieldRead {
    // Key and section are references, so this may not outlive the call that built it.
    qv::CIniFile& ini;
    const qvstring& key;
    const qvstring& section;
    EFieldRead form;
    const qvchar* text;
    double number;
};

void ReadValue(const TFieldRead& r, qvstring& value)
{
    value = r.ini.GetValue(r.key, r.section, r.text);
}

// The default must lie within 0 to 255, as converting a double outside the target's range is
// undefined; the other widths have the same rule. Of the read forms only FR_FLAGS acts here, so
// "2|8" is stored as 10.
void ReadValue(const TFieldRead& r, uint8_t& value)
{
    value = r.ini.GetValue(r.key, r.section, static_cast<unsigned char>(r.number), r.form == FR_FLAGS);
}

void ReadValue(const TFieldRead& r, uint16_t& value)
{
    value = r.ini.GetValue(r.key, r.section, static_cast<unsigned short>(r.number), r.form == FR_FLAGS);
}

void ReadValue(const TFieldRead& r, uint32_t& value)
{
    const auto def = static_cast<unsigned int>(r.number);
    // The colour forms and FR_NOT_ZERO act at this width only; a flags row needs an 8-bit or
    // 16-bit member to have its parts summed.
    if (r.form != FR_COLOR && r.form != FR_MAP_COLOR) {
        value = r.ini.GetValue(r.key, r.section, def, false);
        if (r.form == FR_NOT_ZERO && value == 0)
            value = 1;
        return;
    }
    // The 24-bit value of the file under an alpha of 0xC0.
    const uint32_t rgb = r.ini.GetHexColorValue(r.key, r.section, def);
    // "#102030" becomes 0xC0102030. A value of 0xDEAD stays 0x0000DEAD under FR_MAP_COLOR but
    // becomes 0xC000DEAD under FR_COLOR.
    value = r.form == FR_MAP_COLOR && rgb == 0xDEADu ? rgb : 0xC0000000u | (rgb & 0x00FFFFFFu);
}

void ReadValue(const TFieldRead& r, int32_t& value)
{
    value = r.ini.GetValue(r.key, r.section, static_cast<int>(r.number), false);
}

void ReadValue(const TFieldRead& r, float& value)
{
    value = r.ini.GetValue(r.key, r.section, static_cast<float>(r.number), false);
}

void ReadValue(const TFieldRead& r, bool& value)
{
    value = r.ini.GetValue(r.key, r.section, r.number != 0.0);
}

// Reads one field into the record. With blank set the defaults are 0 and the
// empty text. A field without key takes its default.
template <typename R>
void ReadField(qv::CIniFile& ini, const qvstring& section, const qvstring& key, const TField<R>& field, R& record,
               bool blank)
{
    const TFieldRead read{ini, key, section, field.read, blank ? L"" : field.text, blank ? 0.0 : field.number};
    std::visit(
        [&](auto member) {
            // The lambda is compiled once for each member type of the variant, and the type of
            // value picks the ReadValue overload. The text branch has to be constexpr because a
            // number cannot be cast to every one of those types.
            auto& value = record.*member;
            using V = std::remove_reference_t<decltype(value)>;
            if (field.key)
                ReadValue(read, value);
            else if constexpr (std::is_same_v<V, qvstring>)
                value = read.text;
            else
                value = static_cast<V>(read.number);
        },
        field.member);
}

// Reads the fields of one section in row order; an overlay reads only the language texts.
template <typename R>
void ReadFields(qv::CIniFile& ini, const qvstring& section, const qvstring& lang, const TFieldTable<R>& fields,
                R& record, bool overlay)
{
    for (const TField<R>& field : fields) {
        if (overlay && !field.localized)
            continue;
        if (field.onlyLang && qv::differs(lang, field.onlyLang, false)) {
            // The copy takes what the other member holds at this moment, so the row of that text
            // must stand earlier in the table and, for overlays, be localized as well. The row
            // itself must be a text, or std::get throws. Without a text to copy, the member keeps
            // its value.
            if (field.otherwise)
                record.*std::get<qvstring R::*>(field.member) = record.*field.otherwise;
            continue;
        }
        ReadField(ini, section, field.key ? qvstring(field.key) : qvstring(), field, record, false);
    }
}

// A reader of one table: its field table and the file's language.
template <typename R>
auto FieldReader(const TFieldTable<R>& fields, const qvstring& lang)
{
    // The field table is held by reference, which works because the tables live until the process
    // ends; the language is copied.
    return [&fields, lang](qv::CIniFile& ini, const qvstring& section, R& record, bool overlay) {
        ReadFields(ini, section, lang, fields, record, overlay);
    };
}

void ReadEncounter(qv::CIniFile& ini, const qvstring& s, TEncounterInfo& e, bool overlay)
{
    // The language is passed as empty, so a row limited to one language would count as foreign
    // here.
    ReadFields(ini, s, qvstring(), EncounterFields(), e, overlay);
    if (overlay)
        return;
    for (unsigned long g = 1; g <= 3; ++g) {
        // The key is a format: "%lu" becomes 1, 2 or 3, while the groups are stored at 0 to 2. The
        // last argument blanks the defaults for groups 2 and 3, so a row default of 1 applies to
        // group 1 alone.
        for (const TField<TEncounterGroup>& field : EncounterGroupFields())
            ReadField(ini, s, qv::strf(field.key, g), field, e.Groups[g - 1], g != 1);
    }
}

// Three consecutive records of one name make a family; "???" records separate them.
void CheckTerrainFamilies(const std::vector<TTerrainInfo>& table, const qvstring& file)
{
    unsigned int run = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        if (qv::equals(table[i].name, L"???", false)) {
            run = 0;
            continue;
        }
        // Names are compared only at every third record. Three "Grass" followed directly by three
        // "Sand" pass, since the run restarts at 0 after each family; "Grass", "Grass", "Sand"
        // throws at the third.
        if (++run < 3)
            continue;
        if (qv::differs(table[i].name, table[i - 1].name, false) ||
            qv::differs(table[i - 1].name, table[i - 2].name, false)) {
            throw qv::CException(qv::DataFileMessage(file, 0, L"Terrain verification failed for " + table[i].name),
                                 __LINE__, SourceFile, L"GetTerrainInfo", true);
        }
        run = 0;
    }
    // One or two records are left over at the end of the table. A run above 0 also means that the
    // table is not empty, so back() is valid.
    if (run != 0) {
        throw qv::CException(qv::DataFileMessage(file, 0, L"Terrain verification failed for " + table.back().name),
                             __LINE__, SourceFile, L"GetTerrainInfo", true);
    }
}

} // namespace

void TNPCSpell::Serialize()
{
    uint16_t block[2] = {m_Spell, m_Level};
    SerializeAddress(block, 4);
}

// The order and the size must match Serialize, or stored spells would be read back with id and
// level mixed up.
void TNPCSpell::Deserialize()
{
    uint16_t block[2] = {m_Spell, m_Level};
    DeserializeAddress(block, 4);
    m_Spell = block[0];
    m_Level = block[1];
}

void TMonsterInfo::AddSpell(uint16_t spell, uint16_t level)
{
    if (spell == 0xFFFE)
        return;
    spells.emplace_back(spell, level);
}

// The comparison must stay strict: std::sort needs false for equal strengths, and "<=" would break
// that.
bool cmp_monstrengthinfo(TMonStrengthInfo a, TMonStrengthInfo b)
{
    return a.strength < b.strength;
}

unsigned int CalculateItemValue(uint16_t)
{
    return 1;
}

bool GetMonsterInfo(const qvstring& dir, const qvstring& lang, std::vector<TMonsterInfo>& table, bool overlay)
{
    return LoadTable(MonsterForm, dir, lang, table, overlay, FieldReader(MonsterFields(), lang));
}

bool GetItemInfo(const qvstring& dir, const qvstring& lang, std::vector<TItemInfo>& table, bool overlay)
{
    return LoadTable(ItemForm, dir, lang, table, overlay, FieldReader(ItemFields(), lang));
}

bool GetTerrainInfo(const qvstring& dir, const qvstring& lang, std::vector<TTerrainInfo>& table, bool overlay)
{
    if (!LoadTable(TerrainForm, dir, lang, table, overlay, FieldReader(TerrainFields(), lang)))
        return false;
    // An overlay is checked too, so translated names must form the same families. The table is
    // already filled when this throws.
    CheckTerrainFamilies(table, TableFile(TerrainForm, dir, lang));
    return true;
}

bool GetObjectInfo(const qvstring& dir, const qvstring& lang, std::vector<TObjectInfo>& table, bool overlay)
{
    return LoadTable(ObjectForm, dir, lang, table, overlay, FieldReader(ObjectFields(), lang));
}

bool GetMatInfo(const qvstring& dir, const qvstring& lang, std::vector<TMatInfo>& table, bool overlay)
{
    return LoadTable(MatForm, dir, lang, table, overlay, FieldReader(MatFields(), lang));
}

bool GetEncounterInfo(const qvstring& dir, const qvstring& lang, std::vector<TEncounterInfo>& table, bool overlay)
{
    return LoadTable(EncounterForm, dir, lang, table, overlay, ReadEncounter);
}

bool GetSpellInfo(const qvstring& dir, const qvstring& lang, std::vector<TSpellInfo>& table, bool overlay)
{
    return LoadTable(SpellForm, dir, lang, table, overlay, FieldReader(SpellFields(), lang));
}

bool GetHeroInfo(const qvstring& dir, std::vector<THeroInfo>& table)
{
    // The form carries a full file name, so the empty language never reaches the path.
    return LoadTable(HeroForm, dir, qvstring(), table, false, FieldReader(HeroFields(), qvstring()));
}

void GetTerrainList(std::vector<uint16_t>& list, const std::vector<TTerrainInfo>& table)
{
    list.clear();
    unsigned int run = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        if (qv::equals(table[i].name, L"???", false)) {
            run = 0;
            continue;
        }
        if (++run == 3) {
            list.push_back(static_cast<uint16_t>(i - 2));
            run = 0;
        }
    }
}
