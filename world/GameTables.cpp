/*
 * Loads the tables in an order that lets texts of one language lie over the numbers of another,
 * then ranks the monster types by strength. LoadGameTables runs LoadObjInfo up to three times: in
 * full, as an overlay, and in full again into a separate copy that keeps the script-language
 * names. The ranking comes last because it needs the loaded monsters.
 */
#include "world/GameTables.h"

#include <algorithm>

void LoadObjInfo(TGameObjInfo& t, const qvstring& dir, const qvstring& lang, bool overlay)
{
    GetMonsterInfo(dir, lang, t.monsters, overlay);
    GetItemInfo(dir, lang, t.items, overlay);
    GetTerrainInfo(dir, lang, t.terrains, overlay);
    GetObjectInfo(dir, lang, t.objects, overlay);
    GetSpellInfo(dir, lang, t.spells, overlay);
    GetMatInfo(dir, lang, t.materials, overlay);
    GetEncounterInfo(dir, lang, t.encounters, overlay);
}

namespace {

// The strength by which the random levels rank a monster type.
float MonsterStrength(uint16_t type, const TMonsterInfo& m)
{
    if (type == 24)
        return 11.0f;
    // The long double divisors keep the fractions that integer division would drop: hp 10 adds
    // 3.33, not 3.
    const long double sum = m.hp / 3.0L + m.dmg1 / 3.0L + m.dmg2 / 5.0L + m.dexterity / 15.0L + m.rescold / 25.0L +
                            m.resfire / 25.0L + m.resmagic / 25.0L + m.resnormal / 25.0L;
    return static_cast<float>(sum);
}

} // namespace

void LoadGameTables(TGameTables& t, const qvstring& dir, const qvstring& langScript, const qvstring& lang,
                    const TTablesProgress& progress)
{
    const auto report = [&progress](const qvchar* line) {
        // An empty std::function throws when called, and the default argument is one.
        if (progress)
            progress(line);
    };
    t.scriptLangDiffers = qv::differs(lang, langScript, false);

    report(L"Loading game data...");
    LoadObjInfo(t.info, dir, langScript, false);
    GetHeroInfo(dir, t.heroes);

    report(L"Loading localized strings...");
    if (t.scriptLangDiffers)
        LoadObjInfo(t.info, dir, lang, true);

    report(L"Loading game data (for scripts)...");
    if (t.scriptLangDiffers)
        LoadObjInfo(t.scriptInfo, dir, langScript, false);

    report(L"Analyzing monster parameters...");
    t.strengths.clear();
    for (size_t i = 0; i < t.info.monsters.size(); ++i) {
        const TMonsterInfo& m = t.info.monsters[i];
        if (m.picindex == 255)
            continue;
        // The type is the table index, so skipped monsters leave gaps and the ids stay right.
        const auto type = static_cast<uint16_t>(i);
        t.strengths.push_back({type, MonsterStrength(type, m)});
    }
    std::sort(t.strengths.begin(), t.strengths.end(), cmp_monstrengthinfo);
}
