#pragma once

// A game context for tests of the world, creatures and items: records the log messages, message
// boxes, sleeps, ended turns, view centrings, the prompt line, frames, time refreshes, deaths,
// tool-tip texts, cursor switches and the game windows asked for, keeps a settable clock and an
// inventory pick, and installs itself for its lifetime. A sleep runs m_OnSleep when set (its
// answer is the sleep's) and otherwise answers true. A game window runs m_OnWindow when set (its
// answer is the window's; it may set m_InvSelection as a click in the inventory would) and
// otherwise answers -1, as a window closed without a choice. Hidden windows and script runs are
// recorded; a run answers m_OnScript when set and otherwise false, as for a missing file.

#include "creatures/CHero.h"
#include "items/CItemRef.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CTestGameContext : public CGameContext {
public:
    CTestGameContext() { m_pPrevious = GameContext(); SetGameContext(this); }
    ~CTestGameContext() override { SetGameContext(m_pPrevious); }
    CTestGameContext(const CTestGameContext&) = delete;
    CTestGameContext& operator=(const CTestGameContext&) = delete;

    void LogMsg(const wchar_t* text, ELogMsgType type, bool) override
    {
        m_Log.emplace_back(text ? text : L"", type);
        if (type != LMT_INFO)
            m_bBusy = false;
    }
    void ImportantMsg(const qvstring& text, bool important) override
    {
        m_Important.push_back(text);
        m_ImportantFlags.push_back(important);
    }
    uint64_t GetGameTimeInSeconds() const override { return m_Time; }
    bool Sleep(uint32_t turns) override
    {
        m_Sleeps.push_back(turns);
        return m_OnSleep ? m_OnSleep(turns) : true;
    }
    void RefreshTime() override { ++m_TimeRefreshes; }
    void DrawAll(bool force) override { m_Frames.push_back(force); }
    void OnHeroDeath() override
    {
        ++m_Deaths;
        if (m_State != GS_EXITING)
            m_State = GS_MAINMENU;
    }
    void SetToolTipText(int id, const std::wstring& text) override { m_ToolTips[id] = text; }
    void SetCursorState(int state) override { m_CursorStates.push_back(state); }
    void AddHeroKill(uint16_t monsterType) override { ++m_Kills[monsterType]; }
    void EndTurn() override
    {
        ++m_EndTurns;
        if (m_OnEndTurn)
            m_OnEndTurn();
    }
    void CenterView() override { ++m_CenterViews; }
    void SetPromptText(const std::wstring& text) override { m_Prompt = text; }
    bool IsSoftCursor() const override { return m_bSoftCursor; }
    void ChangeState(EGameState state) override
    {
        m_State = state;
        if (m_pCurLoc)
            m_pCurLoc->CancelPointDirection();
    }
    void Exit() override { ChangeState(GS_EXITING); }
    void SetUpAutoMap(uint16_t width, uint16_t height) override { m_AutoMaps.emplace_back(width, height); }
    void ShowWaitWindow(bool visible) override { m_WaitWindow.push_back(visible); }
    void Yield() override { ++m_Yields; }
    int ShowGameWindow(int id, int argument, void* data) override
    {
        m_Windows.emplace_back(id, argument);
        return m_OnWindow ? m_OnWindow(id, argument, data) : -1;
    }
    void HideGameWindow(int id) override { m_HiddenWindows.push_back(id); }
    void IssueOrder(CMonster* companion, EStateType order) override { m_Orders.emplace_back(companion, order); }
    bool RunScriptFunction(const qvstring& path, const std::wstring& name) override
    {
        m_ScriptRuns.emplace_back(path, name);
        return m_OnScript ? m_OnScript(path, name) : false;
    }
    CItemRef GetInvSelection() const override { return m_InvSelection; }
    void ClearInvSelection() override
    {
        m_InvSelection.Clear();
        ++m_SelectionClears;
    }
    // One piece off the picked stack, at the pick's own place and cell.
    void DestroyInvSelection() override
    {
        ++m_SelectionDestroys;
        if (m_InvSelection.m_Place == CItemRef::IRP_FLOOR) {
            if (m_pCurLoc && m_InvSelection.m_X < m_pCurLoc->m_Width && m_InvSelection.m_Y < m_pCurLoc->m_Height &&
                m_InvSelection.m_Index < m_pCurLoc->GetItemCount(m_InvSelection.m_X, m_InvSelection.m_Y))
                m_pCurLoc->RemoveItem(m_InvSelection.m_X, m_InvSelection.m_Y,
                                      static_cast<uint16_t>(m_InvSelection.m_Index), 1);
        } else if (m_pHero) {
            m_pHero->TakeItem_Partial(m_InvSelection, 1);
        }
    }

    std::vector<std::pair<std::wstring, ELogMsgType>> m_Log;
    std::vector<qvstring> m_Important;
    std::vector<bool> m_ImportantFlags; // the important flag of each box: the error box's black screen
    uint64_t m_Time = 0;
    std::vector<uint32_t> m_Sleeps;
    std::function<bool(uint32_t)> m_OnSleep;
    int m_TimeRefreshes = 0;
    std::vector<bool> m_Frames;
    int m_Deaths = 0;
    std::map<int, std::wstring> m_ToolTips;
    // Every cursor state asked for, in order.
    std::vector<int> m_CursorStates;
    std::map<uint16_t, unsigned> m_Kills; // the hero's kills by monster type
    int m_EndTurns = 0;
    std::function<void()> m_OnEndTurn;
    int m_CenterViews = 0;
    std::wstring m_Prompt;
    bool m_bSoftCursor = false;
    std::vector<std::pair<uint16_t, uint16_t>> m_AutoMaps; // every automap set-up, in order
    std::vector<bool> m_WaitWindow;                        // every show (true) and hide, in order
    int m_Yields = 0;
    std::vector<std::pair<int, int>> m_Windows; // every game window asked for: id and argument
    std::function<int(int, int, void*)> m_OnWindow;
    std::vector<int> m_HiddenWindows;                                // every window hidden, in order
    std::vector<std::pair<CMonster*, EStateType>> m_Orders;          // every order given, in order
    std::vector<std::pair<qvstring, std::wstring>> m_ScriptRuns;     // path and function of every run
    std::function<bool(const qvstring&, const std::wstring&)> m_OnScript;
    CItemRef m_InvSelection;
    int m_SelectionClears = 0;
    int m_SelectionDestroys = 0;

private:
    CGameContext* m_pPrevious = nullptr;
};
