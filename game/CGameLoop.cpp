#include "game/CGame.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CSystem.h"
#include "QVLib/FileNames.h"
#include "creatures/CHero.h"
#include "engine/IEngineDevice.h"
#include "engine/ITimer.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "engine/gui/IGUIStaticText.h"
#include "editor/CEditor.h"
#include "editor/Editor.h"
#include "game/CEditorShell.h"
#include "game/CAutoMap.h"
#include "game/CLog.h"
#include "game/base/CTime.h"
#include "game/base/KestruneDefs.h"
#include "world/CLoc.h"

#include <iostream>
#include <memory>

namespace {

// The main-menu buttons in the order they are shown.
constexpr int MenuShowOrder[6] = {73, 74, 78, 75, 76, 77};

} // namespace

namespace {

// Counts the running loops, also when an exception leaves one.
class CLoopDepth {
public:
    explicit CLoopDepth(int& depth) : m_Depth(depth) { ++m_Depth; }
    ~CLoopDepth()
    {
        if (!m_bReleased)
            --m_Depth;
    }
    // The game object is about to be deleted: the counter is no longer touched.
    void Release() { m_bReleased = true; }

private:
    int& m_Depth;
    bool m_bReleased = false;
};

// The milliseconds until the frame limiter lets the next frame be drawn (0 without a limiter).
// Everything timed on the screen (the tool tip, the animations, the clock) shows in that frame, so
// the loop need not come round before it unless an event arrives.
unsigned UntilNextFrame(eng::ITimer* timer, bool limiter, uint32_t lastFrame, unsigned interval)
{
    if (!limiter || !timer)
        return 0;
    timer->tick();
    const uint32_t elapsed = timer->getTime() - lastFrame;
    return elapsed >= interval ? 0 : interval - elapsed;
}

} // namespace

void CGame::TheLoop(bool* quit)
{
    CLoopDepth depth(m_LoopDepth);
    for (;;) {
        if (!m_pDevice->run()) {
            m_bDeviceStopped = true;
            // The window system closed the window: the outermost loop ends the game, nested
            // loops return to their dialogs, which return in turn.
            if (quit && m_LoopDepth == 1) {
                ExitSequence();
                depth.Release();
                EndOfGame(quit);
                return;
            }
            break;
        }
        if (m_BreakCounter > 0) {
            --m_BreakCounter;
            break;
        }
        if (m_State == GS_EXITING) {
            if (m_OpenWindowID == WND_NONE && quit && m_LoopDepth == 1) {
                depth.Release();
                EndOfGame(quit);
                return;
            }
            break;
        }
        if (m_pDevice->isWindowActive()) {
            DrawAll(false);
            // Waiting for the next event or the next frame rather than polling: an idle game costs
            // little more than its frames.
            m_pDevice->waitForEvent(
                UntilNextFrame(m_pDevice->getTimer(), m_bFrameLimiter, m_LastFrameTime, m_FrameInterval));
        } else
            qv::CSystem::Sleep(1);
    }
}

void CGame::EndOfGame(bool* quit)
{
    eng::IEngineDevice* device = m_pDevice;
    delete m_pClosedEditor;
    m_pClosedEditor = nullptr;
    FreeResources(false);
    *quit = true;
    delete this;
    device->closeDevice();
    device->drop();
}

void CGame::ExecuteMainGameLoop()
{
    if (!m_This) {
        std::wcout << qv::red << L"Main object not initialized!" << qv::eendl;
        return;
    }
    m_This->TheLoop(nullptr);
}

void CGame::BreakMainGameLoop()
{
    if (!m_This) {
        std::wcout << qv::red << L"Main object not initialized!" << qv::eendl;
        return;
    }
    ++m_This->m_BreakCounter;
}

void CGame::OnHeroDeath()
{
    ShowKestruneWindow(WND_STATS, 0, true, nullptr);
    if (m_State != GS_EXITING)
        ChangeState(GS_MAINMENU);
}

void CGame::ChangeState(EGameState state)
{
    if (m_pCurLoc)
        m_pCurLoc->CancelPointDirection();
    if (m_State == GS_EDITOR && state != GS_EXITING && Editor) {
        delete Editor;
        Editor = nullptr;
        FreeResources(true);
    }
    if (m_State == GS_PLAYING && state != GS_PLAYING)
        FreeResources(true);
    m_State = state;

    eng::gui::IGUIEnvironment* env = m_pDevice ? m_pDevice->getGUIEnvironment() : nullptr;
    eng::gui::IGUIElement* root = env ? env->getRootGUIElement() : nullptr;
    if (root)
        for (int id = 73; id <= 78; ++id)
            if (eng::gui::IGUIElement* button = root->getElementFromId(id, true))
                button->setVisible(false);
    for (eng::gui::CGUIXButton* button : m_pHudButtons)
        if (button)
            button->setVisible(false);
    for (eng::gui::IGUIStaticText* text : {m_pTimeText, m_pStatusText, m_pVersionText})
        if (text)
            text->setVisible(false);
    if (m_pLog)
        m_pLog->Hide();

    switch (state) {
    case GS_MAINMENU:
        SetArrowCursor();
        if (root)
            for (int id : MenuShowOrder)
                if (eng::gui::IGUIElement* button = root->getElementFromId(id, true))
                    button->setVisible(true);
        std::wcout << qv::cyan << L"Displaying menu." << qv::eendl;
        break;
    case GS_EDITOR:
        if (m_pHero)
            m_pHero->m_EditorMode = true;
        for (int k : {6, 7})
            if (m_pHudButtons[k])
                m_pHudButtons[k]->setVisible(true);
        if (m_pLog)
            m_pLog->Show();
        break;
    case GS_PLAYING:
        SetArrowCursor();
        if (m_pHero)
            m_pHero->m_EditorMode = false;
        for (eng::gui::CGUIXButton* button : m_pHudButtons)
            if (button)
                button->setVisible(true);
        if (m_pLog)
            m_pLog->Show();
        for (eng::gui::IGUIStaticText* text : {m_pVersionText, m_pTimeText, m_pStatusText})
            if (text)
                text->setVisible(true);
        if (m_pStatusText)
            m_pStatusText->setText(L"");
        break;
    case GS_CREDITS:
        break;
    case GS_LOADING:
    case GS_EXITING:
        m_pCursorBitmap = &m_Bitmaps[BMP_CURSORS];
        m_CursorCell = 2;
        // The frame is drawn without pumping the window system: a key or click that came in
        // meanwhile would run inside the load or the exit that is under way (a second load
        // inside the first, a window closed under its own call). It waits for the next loop.
        if (m_pDevice && !m_bDeviceStopped)
            DrawAll(true);
        break;
    }
}

void CGame::ExitSequence()
{
    ChangeState(GS_EXITING);
    if (Editor) {
        delete m_pClosedEditor;
        m_pClosedEditor = Editor;
        Editor = nullptr;
    }
    if (!m_bTest)
        qv::RemoveFile(File_AutoSave);
}

void CGame::Exit()
{
    ExitSequence();
}

void CGame::LaunchEditor(const qvstring& fileName)
{
    std::wcout << L"Launching the editor..." << qv::eendl;
    ChangeState(GS_EDITOR);
    m_OpenWindowID = WND_NONE;
    m_BreakCounter = 0;
    delete Editor;
    Editor = new CEditor(std::make_unique<CEditorShell>(*this));
    m_pDialog = nullptr;
    if (m_pHero) {
        m_pHero->m_HeroKind = 0;
        m_pHero->DefaultAttr();
        m_pHero->Reset(0);
        m_pHero->m_Name.clear();
    }
    // Nothing of an earlier game shows in the editor: the log, the clock, the status line and
    // the mini-map start clean.
    if (m_pLog)
        m_pLog->Clear();
    CTime::Reset(0);
    RefreshTime();
    if (m_pStatusText)
        m_pStatusText->setText(L"");
    if (m_pAutoMap)
        m_pAutoMap->SetUp(0, 0);
    m_bReady = true;
    if (!qv::is_blank(fileName))
        Editor->LoadMap(std::wstring(Dir_Maps) + fileName);
    std::wcout << L"Editor started." << qv::eendl;
}
