#pragma once

// What starting or loading a game sets up, which this build cannot do yet from the menu: the game
// tests reach those members of CGame through this friend (one definition for the whole test
// program).

#include "game/CGame.h"

struct CGameTestAccess {
    static void SetReady(CGame& game, bool ready) { game.m_bReady = ready; }
    static CAutoMap* AutoMap(CGame& game) { return game.m_pAutoMap; }
    static void SetSaveProgress(CGame& game, int progress) { game.m_SaveProgress = progress; }
    static int SaveProgress(const CGame& game) { return game.m_SaveProgress; }
    static eng::gui::IGUIStaticText* StatusText(CGame& game) { return game.m_pStatusText; }
    static eng::gui::IGUIStaticText* TimeText(CGame& game) { return game.m_pTimeText; }
    static bool CursorOn(const CGame& game) { return game.m_bCursorOn; }
    static int CursorCell(const CGame& game) { return game.m_CursorCell; }
    static qv::CPoint Hotspot(const CGame& game) { return game.m_CursorHotspot; }
    static CBitmap* CursorBitmap(const CGame& game) { return game.m_pCursorBitmap; }
    static eng::gui::IGUIElement* WaitWnd(CGame& game) { return game.m_pWaitWnd; }
    static std::vector<TStatEntry>& KillStats(CGame& game) { return game.m_KillStats; }
    static bool KeepCursor(const CGame& game) { return game.m_bKeepCursor; }
    static void SetNoCreate(CGame& game, bool noCreate) { game.m_bNoCreate = noCreate; }
    static eng::gui::CGUIToolTip* ToolTip(const CGame& game, int id) { return game.FindToolTip(id); }
    static void DrawGameScreen(CGame& game) { game.DrawGameScreen(); }
    // The HUD button of the index (5 the save button).
    static eng::gui::CGUIXButton* HudButton(CGame& game, int k) { return game.m_pHudButtons[k]; }
};
