#include "world/GameStruct.h"

#include "QVLib/CException.h"
#include "QVLib/IniFile.h"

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
const TTableForm ObjectForm = {L"objects.", nullptr, L"objects", L"Terrain%u", 0, 250, 6, L"GetObjectInfo"};
const TTableForm MatForm = {L"mat.", nullptr, L"materials", L"Mat%u", 0, 11, 10, L"GetMatInfo"};
const TTableForm EncounterForm = {L"enc.", nullptr, L"encounters", L"Enc%u", 0, 50, 45, L"GetEncounterInfo"};
const TTableForm SpellForm = {L"spells.", nullptr, L"spells", L"Spell%u", 1, 20, 8, L"GetSpellInfo"};
const TTableForm HeroForm = {nullptr, L"hero.ini", L"heroes", L"Hero%u", 1, 7, 4, L"GetHeroInfo"};

// The frame every loader shares. readRecord(ini, section, record, overlay) reads
// one section; in overlay mode it reads only the language texts.
template <typename T, typename ReadFn>
bool LoadTable(const TTableForm& form, const qvstring& dir, const qvstring& lang, std::vector<T>& table, bool overlay,
               ReadFn readRecord)
{
    const qvstring file = form.fileName ? dir + form.fileName : dir + form.prefix + lang + L".ini";
    qv::CIniFile ini(form.sectionReserve, form.keyReserve);
    ini.Load(file, qv::CE_UTF8, false);

    const unsigned short count = ini.GetValue(form.headerKey, HeaderSection, static_cast<unsigned short>(0));
    if (overlay && count != table.size()) {
        throw qv::CException(L"File " + file +
                                 qv::strf(L" was expected to have %lu entries, but actually has %hu.",
                                          static_cast<unsigned long>(table.size()), count),
                             __LINE__, SourceFile, form.function, true);
    }
    if (count == 0)
        return false;
    if (!overlay)
        table.resize(count);
    for (unsigned int i = 0; i < count; ++i) {
        const qvstring section = qv::strf(form.sectionFormat, i + form.firstSection);
        readRecord(ini, section, table[i], overlay);
    }
    return true;
}

qvstring Text(qv::CIniFile& ini, const qvchar* key, const qvstring& section, const qvchar* def)
{
    return ini.GetValue(key, section, def);
}

uint8_t U8(qv::CIniFile& ini, const qvchar* key, const qvstring& section, uint8_t def, bool flags = false)
{
    return ini.GetValue(key, section, static_cast<unsigned char>(def), flags);
}

uint16_t U16(qv::CIniFile& ini, const qvchar* key, const qvstring& section, uint16_t def, bool flags = false)
{
    return ini.GetValue(key, section, static_cast<unsigned short>(def), flags);
}

uint32_t U32(qv::CIniFile& ini, const qvchar* key, const qvstring& section, uint32_t def)
{
    return ini.GetValue(key, section, static_cast<unsigned int>(def), false);
}

int32_t I32(qv::CIniFile& ini, const qvchar* key, const qvstring& section, int32_t def)
{
    return ini.GetValue(key, section, static_cast<int>(def), false);
}

float Float(qv::CIniFile& ini, const qvchar* key, const qvstring& section)
{
    return ini.GetValue(key, section, 1.0f, false);
}

// The 24-bit value of the file under an alpha of 0xC0.
uint32_t AutomapColor(uint32_t rgb)
{
    return 0xC0000000u | (rgb & 0x00FFFFFFu);
}

void ReadMonster(qv::CIniFile& ini, const qvstring& s, TMonsterInfo& m, bool overlay)
{
    const qvchar* def = L"New Monster";
    m.name = Text(ini, L"name", s, def);
    m.named = Text(ini, L"named", s, def);
    m.nameb = Text(ini, L"nameb", s, def);
    m.namem = Text(ini, L"namem", s, def);
    m.namemd = Text(ini, L"namemd", s, def);
    if (overlay)
        return;
    m.description = Text(ini, L"description", s, def);
    m.brain = Text(ini, L"brain", s, L"monbase.k");
    m.resnormal = U8(ini, L"resnormal", s, 0);
    m.resmagic = U8(ini, L"resmagic", s, 0);
    m.resfire = U8(ini, L"resfire", s, 0);
    m.rescold = U8(ini, L"rescold", s, 0);
    m.flags = U8(ini, L"flags", s, 0, true);
    m.picindex = U16(ini, L"picindex", s, 0);
    m.family = U16(ini, L"family", s, 0);
    m.reserved = 0;
    m.hp = U16(ini, L"hp", s, 0);
    m.dmg1 = U16(ini, L"dmg1", s, 0);
    m.dmg2 = U16(ini, L"dmg2", s, 0);
    m.weight = U16(ini, L"weight", s, 0);
    m.dexterity = U16(ini, L"dexterity", s, 0);
    m.occurrence = U16(ini, L"occurrence", s, 5);
    m.eyesightdist = U16(ini, L"eyesightdist", s, 0);
    m.hearingdist = U16(ini, L"hearingdist", s, 0);
    m.smelldist = U16(ini, L"smelldist", s, 0);
}

void ReadTerrain(qv::CIniFile& ini, const qvstring& s, TTerrainInfo& t, bool overlay)
{
    const qvchar* def = L"New Terrain";
    t.name = Text(ini, L"name", s, def);
    t.nameb = Text(ini, L"nameb", s, def);
    t.deflocname = Text(ini, L"deflocname", s, def);
    if (overlay)
        return;
    t.picindex = U16(ini, L"picindex", s, 0);
    t.flags = U8(ini, L"flags", s, 0, true);
    t.apmod = U16(ini, L"apmod", s, 0);
    t.automapcolor = AutomapColor(ini.GetHexColorValue(L"automapcolor", s, 0));
}

void ReadObject(qv::CIniFile& ini, const qvstring& s, TObjectInfo& o, bool overlay)
{
    const qvchar* def = L"New Object";
    o.name = Text(ini, L"name", s, def);
    o.nameb = Text(ini, L"nameb", s, def);
    if (overlay)
        return;
    o.picindex = U16(ini, L"picindex", s, 0);
    o.flags = U8(ini, L"flags", s, 0, true);
    o.group = U16(ini, L"group", s, 0);
    const uint32_t color = ini.GetHexColorValue(L"automapcolor", s, 0);
    o.automapcolor = color == 0xDEADu ? color : AutomapColor(color);
}

void ReadMat(qv::CIniFile& ini, const qvstring& s, TMatInfo& m, bool overlay)
{
    m.name = Text(ini, L"name", s, L"New Material");
    if (overlay)
        return;
    m.valuemod = Float(ini, L"valuemod", s);
    m.diffmod = Float(ini, L"diffmod", s);
    m.rarmod = Float(ini, L"rarmod", s);
    m.vampmod = Float(ini, L"vampmod", s);
    m.weighmod = Float(ini, L"weighmod", s);
    m.parammod = Float(ini, L"parammod", s);
    m.nugget = U16(ini, L"nugget", s, 0);
}

void ReadEncounter(qv::CIniFile& ini, const qvstring& s, TEncounterInfo& e, bool overlay)
{
    e.EncounterText = Text(ini, L"EncounterText", s, L"EncounterText");
    if (overlay)
        return;
    e.InternalText = Text(ini, L"InternalText", s, L"New Encounter");
    e.MonAttitude = I32(ini, L"MonAttitude", s, 2);
    e.DifficultyLevel = Float(ini, L"DifficultyLevel", s);
    for (unsigned long g = 1; g <= 3; ++g) {
        TEncounterGroup& group = e.Groups[g - 1];
        const uint16_t number = g == 1 ? 1 : 0;
        group.MonType = U16(ini, qv::strf(L"MonType%lu", g).c_str(), s, 0);
        group.MonNumLow = U16(ini, qv::strf(L"MonNumLow%lu", g).c_str(), s, number);
        group.NumberHigh = U16(ini, qv::strf(L"NumberHigh%lu", g).c_str(), s, number);
        group.Script = Text(ini, qv::strf(L"Script%lu", g).c_str(), s, L"");
    }
}

void ReadSpell(qv::CIniFile& ini, const qvstring& s, TSpellInfo& sp, bool overlay)
{
    sp.name = Text(ini, L"name", s, L"New Spell");
    if (overlay)
        return;
    sp.picstart = U16(ini, L"picstart", s, 0);
    sp.piccount = U16(ini, L"piccount", s, 1);
    sp.icon = U16(ini, L"icon", s, 0);
    sp.energyamount = U16(ini, L"energyamount", s, 1);
    sp.focuscostbase = U16(ini, L"focuscostbase", s, 5);
    sp.needaim = ini.GetValue(L"needaim", s, true);
    sp.flags = U16(ini, L"flags", s, 0);
    sp.neutrality = I32(ini, L"neutrality", s, 1);
}

void ReadHero(qv::CIniFile& ini, const qvstring& s, THeroInfo& h, bool)
{
    h.pic = U16(ini, L"pic", s, 0);
    h.picdead = U16(ini, L"picdead", s, 0);
    h.picfrozen = U16(ini, L"picfrozen", s, 0);
    h.gender = U16(ini, L"gender", s, 0);
}

// Three consecutive records of one name make a family; "???" records separate them.
void CheckTerrainFamilies(const std::vector<TTerrainInfo>& table)
{
    unsigned int run = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        if (qv::equals(table[i].name, L"???", false)) {
            run = 0;
            continue;
        }
        if (++run < 3)
            continue;
        if (qv::differs(table[i].name, table[i - 1].name, false) ||
            qv::differs(table[i - 1].name, table[i - 2].name, false)) {
            throw qv::CException(L"Terrain verification failed for " + table[i].name, __LINE__, SourceFile,
                                 L"GetTerrainInfo", true);
        }
        run = 0;
    }
    if (run != 0) {
        throw qv::CException(L"Terrain verification failed for " + table.back().name, __LINE__, SourceFile,
                             L"GetTerrainInfo", true);
    }
}

} // namespace

void TNPCSpell::Serialize()
{
    uint16_t block[2] = {m_Spell, m_Level};
    SerializeAddress(block, 4);
}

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
    return LoadTable(MonsterForm, dir, lang, table, overlay, ReadMonster);
}

bool GetItemInfo(const qvstring& dir, const qvstring& lang, std::vector<TItemInfo>& table, bool overlay)
{
    const bool polish = qv::equals(lang, L"pl", false);
    const bool english = qv::equals(lang, L"en", false);
    return LoadTable(ItemForm, dir, lang, table, overlay,
                     [polish, english](qv::CIniFile& ini, const qvstring& s, TItemInfo& it, bool onlyTexts) {
                         const qvchar* def = L"New Item";
                         it.name = Text(ini, L"name", s, def);
                         it.namem = Text(ini, L"namem", s, def);
                         if (polish) {
                             it.nameb = Text(ini, L"nameb", s, def);
                             it.namemd = Text(ini, L"namemd", s, def);
                         } else {
                             it.nameb = it.name;
                             it.namemd = it.namem;
                             if (english)
                                 it.indefinite = Text(ini, L"indefinite", s, L"a");
                         }
                         if (onlyTexts)
                             return;
                         it.category = U8(ini, L"category", s, 18);
                         it.dmg1 = U8(ini, L"dmg1", s, 0);
                         it.dmg2 = U8(ini, L"dmg2", s, 0);
                         it.ac = U8(ini, L"ac", s, 0);
                         it.flags = U8(ini, L"flags", s, 0, true);
                         it.value = U32(ini, L"value", s, 0);
                         it.durab = U16(ini, L"durab", s, 0);
                         it.weight = U16(ini, L"weight", s, 0);
                         it.picindex = U16(ini, L"picindex", s, 0);
                         it.invpicindex = U16(ini, L"invpicindex", s, 0);
                         it.data = U32(ini, L"data", s, 0);
                         it.nutrition = U16(ini, L"nutrition", s, 0);
                         it.occurrence = U8(ini, L"occurrence", s, 3);
                         if (it.value == 0)
                             it.value = 1;
                     });
}

bool GetTerrainInfo(const qvstring& dir, const qvstring& lang, std::vector<TTerrainInfo>& table, bool overlay)
{
    if (!LoadTable(TerrainForm, dir, lang, table, overlay, ReadTerrain))
        return false;
    CheckTerrainFamilies(table);
    return true;
}

bool GetObjectInfo(const qvstring& dir, const qvstring& lang, std::vector<TObjectInfo>& table, bool overlay)
{
    return LoadTable(ObjectForm, dir, lang, table, overlay, ReadObject);
}

bool GetMatInfo(const qvstring& dir, const qvstring& lang, std::vector<TMatInfo>& table, bool overlay)
{
    return LoadTable(MatForm, dir, lang, table, overlay, ReadMat);
}

bool GetEncounterInfo(const qvstring& dir, const qvstring& lang, std::vector<TEncounterInfo>& table, bool overlay)
{
    return LoadTable(EncounterForm, dir, lang, table, overlay, ReadEncounter);
}

bool GetSpellInfo(const qvstring& dir, const qvstring& lang, std::vector<TSpellInfo>& table, bool overlay)
{
    return LoadTable(SpellForm, dir, lang, table, overlay, ReadSpell);
}

bool GetHeroInfo(const qvstring& dir, std::vector<THeroInfo>& table)
{
    return LoadTable(HeroForm, dir, qvstring(), table, false, ReadHero);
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
