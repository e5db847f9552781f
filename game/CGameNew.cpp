// CGame::New: a new game from character creation (or without it) to the first turn, and the
// monster brains' set-up that a new game runs.

#include "game/CGame.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "engine/IEngineDevice.h"
#include "engine/ITimer.h"
#include "game/CLog.h"
#include "game/Gfx.h"
#include "game/base/CTime.h"
#include "game/base/KestruneDefs.h"
#include "script/CScriptException.h"
#include "scripting/CGlobals.h"
#include "scripting/CScript.h"
#include "world/CWorld.h"

#include <iostream>
#include <memory>

namespace {

CVariable& GlobalVariable(const wchar_t* name)
{
    CVariable* variable = TheGlobals.GetGlobalVars().GetVariable(name, true);
    if (!variable)
        throw qv::CException(std::wstring(L"Global variable ") + name + L" not found!", __LINE__, L"CGameNew.cpp",
                             L"CGame::New", true);
    return *variable;
}

} // namespace

void CGame::KeepLoadedMonsterLists()
{
    m_LoadedMonsterLists.clear();
    for (const TMonsterInfo& type : m_Info.monsters)
        m_LoadedMonsterLists.push_back({type.inventory, type.spells});
}

void CGame::InitBrains(bool resetKills)
{
    // The brains' NPCAddInvItem and NPCAddSpell append to the monster tables: every run starts
    // from the lists as the tables were loaded, so a second game does not double them.
    for (size_t i = 0; i < m_Info.monsters.size() && i < m_LoadedMonsterLists.size(); ++i) {
        m_Info.monsters[i].inventory = m_LoadedMonsterLists[i].first;
        m_Info.monsters[i].spells = m_LoadedMonsterLists[i].second;
    }
    CMonster::BrainList.clear();
    CMonster::BrainMap.clear();
    for (size_t type = 0; type < m_Info.monsters.size(); ++type) {
        const qvstring& file = m_Info.monsters[type].brain;
        size_t entry = 0;
        while (entry < CMonster::BrainList.size() && !qv::equals(CMonster::BrainList[entry].name, file, false))
            ++entry;
        if (entry == CMonster::BrainList.size()) {
            TBrainInfo brain;
            brain.script = std::make_shared<CScript>(L"");
            try {
                brain.script->Clear();
                brain.script->LoadFile(qvstring(Dir_Scripts) + L"Brains/" + file);
                brain.script->Parse();
                brain.name = file;
            } catch (const CScriptException& e) {
                e.Handle();
            }
            CMonster::BrainList.push_back(brain);
        }
        CMonster::BrainMap[static_cast<uint16_t>(type)] = static_cast<uint16_t>(entry);
        m_pCurrentMonsterType = &m_Info.monsters[type];
        m_pCurrentCreature = nullptr;
        try {
            CMonster::BrainList[entry].script->ExecuteScript(STYPE_BRAIN_INIT);
        } catch (const CScriptException& e) {
            m_pCurrentMonsterType = nullptr;
            e.Handle();
            throw;
        } catch (...) {
            m_pCurrentMonsterType = nullptr;
            throw;
        }
    }
    m_pCurrentMonsterType = nullptr;
    m_pCurrentCreature = nullptr;
    if (resetKills)
        for (TStatEntry& entry : m_KillStats)
            entry.m_Kills = 0;
}

void CGame::New()
{
    m_MouseRestTime = m_pDevice ? m_pDevice->getTimer()->getRealTime() : 0;
    m_bKeepCursor = false;
    m_SaveProgress = 0;
    m_pCurLoc = nullptr;
    m_BreakCounter = 0;

    TheGlobals.Reload(qvstring(Dir_Scripts) + L"_global.k", false);
    m_pHero->DefaultAttr();
    ResetCreationInfo();
    if (m_bNoCreate)
        GlobalVariable(L"CharacterCreated").SetValue(0);
    else if (!CreateCharacter())
        return;

    PrepareNewGame();
    Gfx::SimpleText(L"Loading monster brains...");
    InitBrains(true);

    m_Depth = 0;
    ChangeState(GS_PLAYING);
    SetArrowCursor();
    m_OpenWindowID = WND_NONE;
    m_BreakCounter = 0;
    m_pDialog = nullptr;

    // With a location file the game plays in its single-location world: loading the configured
    // world over it would drop the entered location's cells.
    if (m_MapFile.empty()) {
        Gfx::SimpleText(L"Creating world...");
        m_pWorld->Load(m_Config.GetValue(L"world").ConvertToString(), false);
    }

    if (m_pLog) {
        m_pLog->Clear();
        LogMsg(m_Strings.GetString(L"STR_GAME_WELCOME").c_str(), LMT_INFO, false);
    }

    RunOnLoad();
    m_bReady = true;
    Gfx::SimpleText(L"Game started.");
}

void CGame::ResetCreationInfo()
{
    eng::gui::TCreationInfo& info = m_CreationInfo;
    int sum = 0;
    for (unsigned a = 0; a < CHero::AttrCount; ++a) {
        info.m_Attr[a] = static_cast<uint16_t>(m_pHero->GetAttr(static_cast<EHeroAttr>(a)));
        sum += info.m_Attr[a];
    }
    const int points = 48 - sum;
    info.m_Points = static_cast<uint16_t>(points < 0 || points > 1000 ? 1000 : points);
    info.m_Portrait = 0;
    info.m_ItemSet = 0;
    info.m_Age = 25;
    info.m_Name = m_Strings.GetString(L"STR_GAME_DEFAULT_HERO_NAME");
    info.m_Cancelled = 0;
    info.m_Skill1 = 12;
    info.m_Skill2 = 14;
    info.m_CombatSkill = 1;
}

bool CGame::CreateCharacter()
{
    eng::gui::TCreationInfo& info = m_CreationInfo;
    ShowKestruneWindow(WND_CREATION, 0, true, &info);
    // The window closed by the window system ends the program as closing the game does: no world
    // is built for it.
    if (m_State == GS_EXITING || (m_pDevice && !m_pDevice->run()))
        return false;
    if (info.m_Cancelled) {
        ChangeState(GS_MAINMENU);
        return false;
    }
    GlobalVariable(L"ChosenItemSet").SetValue(static_cast<unsigned long long>(info.m_ItemSet) + 1);
    for (unsigned a = 0; a < CHero::AttrCount; ++a)
        m_pHero->SetAttr(static_cast<EHeroAttr>(a), info.m_Attr[a]);
    m_pHero->m_Age = info.m_Age;
    m_pHero->m_Name = info.m_Name;
    m_pHero->m_Skills[info.m_Skill1].m_Level = 1;
    m_pHero->m_Skills[info.m_Skill2].m_Level = 1;
    m_pHero->m_Skills[info.m_CombatSkill].m_Level = 5;
    return true;
}

void CGame::PrepareNewGame()
{
    ChangeState(GS_LOADING);
    // The files the game played before loaded or wrote are not this game's: its first save asks
    // before it replaces one of them.
    m_OwnSaves.clear();
    delete m_pWorld;
    m_pWorld = new CWorld();
    // The new world numbers its NPCs from an empty list: nothing a tool loaded before stays on it.
    m_NPCs.clear();

    Gfx::SimpleText(L"Preparing a new game...");
    Randomize();
    CTime::Reset(0);
    m_bBusy = false;
    m_pHero->Reset(m_CreationInfo.m_Portrait);
    // The reset gives every hero the starting age; the age chosen at creation is the hero's.
    if (!m_bNoCreate)
        m_pHero->m_Age = m_CreationInfo.m_Age;

    if (!m_MapFile.empty()) {
        try {
            m_pWorld->QuickOne(m_MapFile);
        } catch (const qv::CException& e) {
            // The box and "error.log" get the error where it is caught; the console names it too.
            std::wcout << qv::red << e.GetShortMessage() << qv::eendl;
            throw;
        }
        bool entered = false;
        m_pWorld->Enter(m_MapFile, entered, 0xFFFF, 0xFFFF);
    }
}

void CGame::RunOnLoad()
{
    Gfx::SimpleText(L"Launching the OnLoad commands...");
    CScript& onLoad = TheGlobals.GetOnLoad();
    try {
        onLoad.Clear();
        onLoad.LoadFile(qvstring(Dir_Scripts) + (m_MapFile.empty() ? L"_onload.k" : L"_onload_c.k"));
        onLoad.Parse();
        onLoad.ExecuteScript(STYPE_NORMAL);
    } catch (const CScriptException& e) {
        e.Handle();
    }
    try {
        onLoad.ExecuteScript(STYPE_AFTER_START);
    } catch (const CScriptException& e) {
        e.Handle();
        throw;
    }
}
