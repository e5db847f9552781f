#pragma once

// What the world, its creatures and its items reach of the game object: the hero, the current
// location, the world, the NPCs of loaded locations, the game-data tables, the groups and the
// shell's services (message log, message boxes, game clock). The game object derives from this
// class and installs itself with SetGameContext; tests derive a small context of their own. The
// context owns nothing: its pointers are set and released by whoever installs it.

#include "QVLib/qvstring.h"
#include "world/GameStruct.h"

#include <cstdint>
#include <vector>

class CHero;
class CLoc;
class CWorld;
class CNpc;
class CGroup;
class CMonster;
class CKestruneConfig;
class CStringResource;

enum EGameState {
    GS_MAINMENU = 0,
    GS_EDITOR = 1,
    GS_PLAYING = 2,
    GS_CREDITS = 3,
    GS_LOADING = 4,
    GS_EXITING = 5,
};

enum ELogMsgType {
    LMT_INFO = 1,
    LMT_WARNING = 2,
    LMT_DANGER = 3,
};

class CGameContext {
public:
    virtual ~CGameContext() = default;

    // Appends a message to the on-screen log; warnings and dangers clear m_bBusy.
    virtual void LogMsg(const wchar_t* text, ELogMsgType type, bool noRefresh) = 0;
    // Shows the text in a modal message box and returns when it is closed.
    virtual void ImportantMsg(const qvstring& text, bool flag) = 0;
    // The game clock in seconds.
    virtual uint64_t GetGameTimeInSeconds() const = 0;
    // Raises the hero's kill count of the monster type by one (saturating; a type outside the
    // statistics is ignored).
    virtual void AddHeroKill(uint16_t monsterType) = 0;

    EGameState m_State = GS_LOADING;
    int m_OpenWindowID = 1024;
    bool m_bBusy = false;
    bool m_bDebugOverlay = false;

    CHero* m_pHero = nullptr;
    CLoc* m_pCurLoc = nullptr;
    CWorld* m_pWorld = nullptr;
    CKestruneConfig* m_pConfig = nullptr;
    CStringResource* m_pStrings = nullptr;
    // The creature whose script is running, null when none.
    CMonster* m_pCurrentCreature = nullptr;

    // NPCs of loaded locations; each NPC keeps its index here. Entries of deleted NPCs are null.
    std::vector<CNpc*> m_NPCs;
    std::vector<CGroup*> m_Groups;

    // The game-data tables in the interface language, the hero portraits, and the script-language
    // copy, which is filled only when the two languages differ (m_bScriptLangDiffers).
    TGameObjInfo m_Info;
    std::vector<THeroInfo> m_HeroInfo;
    TGameObjInfo m_ScriptInfo;
    bool m_bScriptLangDiffers = false;

    std::vector<TMonStrengthInfo> m_MonStrength;
    TStatDetails m_StatDetails;
    // Floor of a random tower or level of a dungeon site, from 0, and the level count of the site.
    uint16_t m_Depth = 0;
    uint16_t m_SiteLevels = 0;
};

// The installed context; null until one is installed.
CGameContext* GameContext();
void SetGameContext(CGameContext* context);
