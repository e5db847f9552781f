#pragma once

// For fuzz targets that run the game object without its start-up: the game-data tables of the
// scratch copy's "Data/" loaded as start-up loads them for the configuration the game holds (the
// interface tables, the copy in the scripts' language when the two languages differ) and the
// skill names of the scripts' language. False when a table cannot be read.

#include "QVLib/CException.h"
#include "game/CGame.h"
#include "game/base/CStringResource.h"
#include "world/GameTables.h"

inline bool LoadTablesAsStartUp(CGame& game)
{
    const qvstring lang = game.m_Config.GetValue(L"lang").ToString();
    const qvstring langScript = game.m_Config.GetValue(L"lang_script").ToString();
    TGameTables tables;
    CStringResource scriptStrings;
    try {
        LoadGameTables(tables, L"Data/", langScript, lang);
        if (tables.scriptLangDiffers)
            scriptStrings.LoadFile(L"Data/strings." + langScript + L".txt", L"STR_OTHER_BATTLE_SKILLS");
    } catch (const qv::CException&) {
        return false;
    }
    game.m_Info = std::move(tables.info);
    game.m_HeroInfo = std::move(tables.heroes);
    game.m_ScriptInfo = std::move(tables.scriptInfo);
    game.m_bScriptLangDiffers = tables.scriptLangDiffers;
    game.m_MonStrength = std::move(tables.strengths);
    game.m_ScriptSkillNames.clear();
    if (game.m_bScriptLangDiffers) {
        const int first = scriptStrings.GetIntID(L"STR_OTHER_SKILL_SIDEARMS");
        for (int i = 0; i < 27; ++i)
            game.m_ScriptSkillNames.push_back(scriptStrings.GetString(first + i));
    }
    return true;
}
