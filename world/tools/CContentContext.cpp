#include "world/tools/CContentContext.h"

#include "QVLib/CConsoleManager.h"
#include "game/base/KestruneDefs.h"
#include "world/GameStruct.h"

#include <iostream>

namespace {

void LoadTables(TGameObjInfo& info, const qvstring& langScript, const qvstring& lang)
{
    GetMonsterInfo(Dir_Data, langScript, info.monsters, false);
    GetItemInfo(Dir_Data, langScript, info.items, false);
    GetTerrainInfo(Dir_Data, langScript, info.terrains, false);
    GetObjectInfo(Dir_Data, langScript, info.objects, false);
    GetSpellInfo(Dir_Data, langScript, info.spells, false);
    GetMatInfo(Dir_Data, langScript, info.materials, false);
    GetEncounterInfo(Dir_Data, langScript, info.encounters, false);
    if (qv::equals(lang, langScript, false))
        return;
    GetMonsterInfo(Dir_Data, lang, info.monsters, true);
    GetItemInfo(Dir_Data, lang, info.items, true);
    GetTerrainInfo(Dir_Data, lang, info.terrains, true);
    GetObjectInfo(Dir_Data, lang, info.objects, true);
    GetSpellInfo(Dir_Data, lang, info.spells, true);
    GetMatInfo(Dir_Data, lang, info.materials, true);
    GetEncounterInfo(Dir_Data, lang, info.encounters, true);
}

} // namespace

CContentContext::CContentContext() : m_Config(L"config")
{
    m_pPrevious = GameContext();
    SetGameContext(this);
    m_pConfig = &m_Config;
    m_pStrings = &m_Strings;
    m_Config.SetFileName(qvstring(Dir_Data) + L"game.ini");
    m_Config.Load();
    const qvstring lang = m_Config.GetValue(L"lang").ToString();
    const qvstring langScript = m_Config.GetValue(L"lang_script").ToString();
    LoadTables(m_Info, langScript, lang);
    GetHeroInfo(Dir_Data, m_HeroInfo);
    m_Strings.SetQuiet(true);
    m_Strings.LoadFile(qvstring(Dir_Data) + L"strings." + lang + L".txt", nullptr);
    for (const std::wstring& code : m_Config.GetLangs()) {
        m_LangStrings.emplace_back();
        m_LangStrings.back().SetQuiet(true);
        m_LangStrings.back().LoadFile(qvstring(Dir_Data) + L"strings." + code + L".txt", nullptr);
    }
}

CContentContext::~CContentContext()
{
    SetGameContext(m_pPrevious);
}

void CContentContext::LogMsg(const wchar_t* text, ELogMsgType type, bool)
{
    std::wcout << (type == LMT_INFO ? qv::white : qv::yellow) << (text ? text : L"") << qv::eendl;
}

void CContentContext::ImportantMsg(const qvstring& text, bool)
{
    std::wcout << qv::yellow << text << qv::eendl;
}

bool CContentContext::HasStringEverywhere(const std::wstring& id) const
{
    for (const CStringResource& strings : m_LangStrings)
        if (!strings.IsValidID(id))
            return false;
    return !m_LangStrings.empty();
}
