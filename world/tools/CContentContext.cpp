/*
 * Makes itself the current game context, then loads configuration, tables and string files in that
 * order, since the configuration names the languages that the other loads use. The destructor puts
 * the former context back.
 */
#include "world/tools/CContentContext.h"

#include "QVLib/CConsoleManager.h"
#include "game/base/KestruneDefs.h"
#include "world/GameTables.h"

#include <iostream>

CContentContext::CContentContext() : m_Config(L"config")
{
    // Taken before the next line replaces it.
    m_pPrevious = GameContext();
    SetGameContext(this);
    m_pConfig = &m_Config;
    m_pStrings = &m_Strings;
    m_Config.SetFileName(qvstring(Dir_Data) + L"game.ini");
    m_Config.Load();
    const qvstring lang = m_Config.GetValue(L"lang").ToString();
    const qvstring langScript = m_Config.GetValue(L"lang_script").ToString();
    LoadObjInfo(m_Info, Dir_Data, langScript, false);
    if (qv::differs(lang, langScript, false))
        LoadObjInfo(m_Info, Dir_Data, lang, true);
    GetHeroInfo(Dir_Data, m_HeroInfo);
    m_Strings.SetQuiet(true);
    m_Strings.LoadFile(qvstring(Dir_Data) + L"strings." + lang + L".txt", nullptr);
    for (const std::wstring& code : m_Config.GetLangs()) {
        // One resource per language keeps the ids apart, so that a gap in one file shows.
        m_LangStrings.emplace_back();
        m_LangStrings.back().SetQuiet(true);
        m_LangStrings.back().LoadFile(qvstring(Dir_Data) + L"strings." + code + L".txt", nullptr);
    }
}

CContentContext::~CContentContext()
{
    SetGameContext(m_pPrevious);
}

// A null text prints as empty.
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
    // With no languages the loop checks nothing, so an empty list must answer false.
    return !m_LangStrings.empty();
}
