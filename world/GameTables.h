#pragma once

// All game-data tables as start-up loads them: the interface tables (numbers from
// the script language's files, texts from the interface language's), the hero
// kinds, the monster-strength list and, when the two languages differ, the
// tables in the script language for the scripts' name lookups. The caller owns
// the record; it is filled once and only read afterwards.

#include <functional>
#include <vector>

#include "QVLib/qvstring.h"
#include "world/GameStruct.h"

struct TGameTables {
    TGameObjInfo info;                       // the interface tables
    std::vector<THeroInfo> heroes;
    std::vector<TMonStrengthInfo> strengths; // weakest first; no entry for picture index 255
    TGameObjInfo scriptInfo;                 // empty unless scriptLangDiffers
    bool scriptLangDiffers = false;          // lang and langScript differ without regard to case
};

// Loads the seven language-bound tables (monsters, items, terrains, objects, spells, materials,
// encounters, in that order) of language lang from dir into t: in full, or with overlay only the
// texts over the records t already holds. Every failure is the loaders' exception.
void LoadObjInfo(TGameObjInfo& t, const qvstring& dir, const qvstring& lang, bool overlay);

// Receives each progress line of the loading.
using TTablesProgress = std::function<void(const qvstring&)>;

// Loads every table from dir ("Data/"): the seven tables in full from the
// langScript files, "hero.ini", the seven again as an overlay from the lang files
// when the languages differ, the script-language copy, then the strengths.
// Every failure is the loaders' exception; the record is then partly filled.
void LoadGameTables(TGameTables& tables, const qvstring& dir, const qvstring& langScript, const qvstring& lang,
                    const TTablesProgress& progress = nullptr);
