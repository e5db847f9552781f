#include "world/GameProperties.h"

namespace {

template <typename T>
void Add(std::vector<TInfoProperty>& list, const qvchar* label, int32_t type, const T& field,
         int32_t picture = PK_NONE, bool localized = false)
{
    TInfoProperty p;
    p.label = label;
    p.type = type;
    // The lists are views for editing: the address reaches the caller's record.
    p.address = const_cast<void*>(static_cast<const void*>(&field));
    p.picture = picture;
    p.localized = localized;
    list.push_back(std::move(p));
}

void AddText(std::vector<TInfoProperty>& list, const qvchar* label, const qvstring& field, bool localized)
{
    Add(list, label, PT_STRING, field, PK_NONE, localized);
}

} // namespace

void EnumMonsterProperties(std::vector<TInfoProperty>& list, const TMonsterInfo& m)
{
    AddText(list, L"name", m.name, true);
    AddText(list, L"named", m.named, true);
    AddText(list, L"nameb", m.nameb, true);
    AddText(list, L"namem", m.namem, true);
    AddText(list, L"namemd", m.namemd, true);
    AddText(list, L"description", m.description, false);
    AddText(list, L"brain", m.brain, false);
    Add(list, L"resnormal", PT_U8, m.resnormal);
    Add(list, L"resmagic", PT_U8, m.resmagic);
    Add(list, L"resfire", PT_U8, m.resfire);
    Add(list, L"rescold", PT_U8, m.rescold);
    Add(list, L"flags", PT_FLAGS, m.flags);
    Add(list, L"picindex", PT_U16, m.picindex, PK_MONSTER);
    Add(list, L"family", PT_U16, m.family);
    Add(list, L"hp", PT_U16, m.hp);
    Add(list, L"dmg1", PT_U16, m.dmg1);
    Add(list, L"dmg2", PT_U16, m.dmg2);
    Add(list, L"weight", PT_U16, m.weight);
    Add(list, L"dexterity", PT_U16, m.dexterity);
    Add(list, L"occurence", PT_U16, m.occurrence);
    Add(list, L"eyesightdist", PT_U16, m.eyesightdist);
    Add(list, L"hearingdist", PT_U16, m.hearingdist);
    Add(list, L"smelldist", PT_U16, m.smelldist);
}

void EnumItemProperties(std::vector<TInfoProperty>& list, const TItemInfo& it)
{
    AddText(list, L"name", it.name, true);
    AddText(list, L"nameb", it.nameb, true);
    AddText(list, L"namem", it.namem, true);
    AddText(list, L"namemd", it.namemd, true);
    Add(list, L"category", PT_U8, it.category);
    Add(list, L"dmg1", PT_U8, it.dmg1);
    Add(list, L"dmg2", PT_U8, it.dmg2);
    Add(list, L"ac", PT_U8, it.ac);
    Add(list, L"flags", PT_FLAGS, it.flags);
    Add(list, L"value", PT_U32, it.value);
    Add(list, L"durab", PT_U16, it.durab);
    Add(list, L"weight", PT_U16, it.weight);
    Add(list, L"picindex", PT_U16, it.picindex, PK_ITEM_MAP);
    Add(list, L"invpicindex", PT_U16, it.invpicindex, PK_ITEM_INVENTORY);
    Add(list, L"data", PT_U32, it.data);
    Add(list, L"nutrition", PT_U16, it.nutrition);
    Add(list, L"occurence", PT_U8, it.occurrence);
}

void EnumTerrainProperties(std::vector<TInfoProperty>& list, const TTerrainInfo& t)
{
    AddText(list, L"name", t.name, true);
    AddText(list, L"nameb", t.nameb, true);
    AddText(list, L"deflocname", t.deflocname, true);
    Add(list, L"picindex", PT_U16, t.picindex, PK_TERRAIN);
    Add(list, L"flags", PT_U8, t.flags);
    Add(list, L"apmod", PT_U16, t.apmod);
    Add(list, L"automapcolor", PT_COLOR, t.automapcolor);
}

void EnumObjectProperties(std::vector<TInfoProperty>& list, const TObjectInfo& o)
{
    AddText(list, L"name", o.name, true);
    AddText(list, L"nameb", o.nameb, true);
    Add(list, L"picindex", PT_U16, o.picindex, PK_OBJECT);
    Add(list, L"flags", PT_FLAGS, o.flags);
    Add(list, L"group", PT_U16, o.group);
    Add(list, L"automapcolor", PT_COLOR, o.automapcolor);
}

void EnumMatProperties(std::vector<TInfoProperty>& list, const TMatInfo& m)
{
    AddText(list, L"name", m.name, true);
    Add(list, L"valuemod", PT_FLOAT, m.valuemod);
    Add(list, L"diffmod", PT_FLOAT, m.diffmod);
    Add(list, L"rarmod", PT_FLOAT, m.rarmod);
    Add(list, L"vampmod", PT_FLOAT, m.vampmod);
}

void EnumSpellProperties(std::vector<TInfoProperty>& list, const TSpellInfo& s)
{
    AddText(list, L"name", s.name, true);
    Add(list, L"picstart", PT_U16, s.picstart, PK_SPELL_START);
    Add(list, L"piccount", PT_U16, s.piccount);
    Add(list, L"icon", PT_U16, s.icon, PK_SPELL_ICON);
    Add(list, L"energyamount", PT_U16, s.energyamount);
    Add(list, L"focuscostbase", PT_U16, s.focuscostbase);
    Add(list, L"needaim", PT_BOOL, s.needaim);
    Add(list, L"neutrality", PT_NEUTRALITY, s.neutrality);
    Add(list, L"flags", PT_FLAGS, s.flags);
}

void EnumHeroProperties(std::vector<TInfoProperty>& list, const THeroInfo& h)
{
    Add(list, L"pic", PT_U16, h.pic, PK_ITEM_MAP);
    Add(list, L"picdead", PT_U16, h.picdead, PK_ITEM_MAP);
    Add(list, L"picfrozen", PT_U16, h.picfrozen, PK_ITEM_MAP);
    Add(list, L"gender", PT_U16, h.gender);
}

void EnumEncounterProperties(std::vector<TInfoProperty>&, const TEncounterInfo&)
{
}
