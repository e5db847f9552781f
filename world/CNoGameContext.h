#pragma once

// A game context for programs that run no game (the content tool, benchmarks, fuzz targets): no
// turn passes, nothing is drawn or shown, no window, cursor, statistics or inventory pick exist,
// and no game script runs.
// The state changes are kept in m_State. Derived classes say where messages go and what the clock
// reads.
//
// A tool that reads or writes locations and worlds installs such a context holding the game-data
// tables in m_Info (items, monsters and materials for locations with items and creatures, objects
// for path searches) and, for worlds, a CKestruneConfig after Reset() in m_pConfig (its "lang" picks
// "Data/locations.<lang>.ini", which must exist) and optionally a CStringResource in m_pStrings.
// CLoc::LoadFromFile / SaveToFile and CWorld::Load / Save then work from a working directory that
// holds "Data/".

#include "world/CGameContext.h"

class CNoGameContext : public CGameContext {
public:
    bool Sleep(uint32_t turns) override { return turns == 0; }
    void RefreshTime() override {}
    void DrawAll(bool) override {}
    void OnHeroDeath() override {}
    void SetToolTipText(int, const std::wstring&) override {}
    void SetCursorState(int) override {}
    void EndTurn() override {}
    void CenterView() override {}
    void SetPromptText(const std::wstring&) override {}
    bool IsSoftCursor() const override { return false; }
    void ChangeState(EGameState state) override { m_State = state; }
    void Exit() override { m_State = GS_EXITING; }
    void AddHeroKill(uint16_t) override {}
    void SetUpAutoMap(uint16_t, uint16_t) override {}
    void ShowWaitWindow(bool) override {}
    void Yield() override {}
    int ShowGameWindow(int, int, void*) override { return -1; }
    void HideGameWindow(int) override {}
    bool RunScriptFunction(const qvstring&, const std::wstring&) override { return false; }
    CItemRef GetInvSelection() const override { return CItemRef(); }
    void ClearInvSelection() override {}
    void DestroyInvSelection() override {}
    void IssueOrder(CMonster*, EStateType) override {}
};
