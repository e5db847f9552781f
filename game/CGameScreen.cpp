/*
 * Builds the game's on-screen elements and paints its frames. The two Create methods put buttons,
 * text lines, hidden windows and tool tips under the GUI root, and need the device to exist
 * already. DrawAll opens the scene, paints what m_State calls for, adds the tool tip and the
 * cursor, and closes the scene. Tool tips live in m_ToolTips, which the add, find and remove
 * methods share with DrawToolTip; the order of that list decides which of several matching tips is
 * shown.
 */
#include "game/CGame.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "engine/ICursorControl.h"
#include "engine/IEngineDevice.h"
#include "engine/ITimer.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/CGUITTFont.h"
#include "engine/gui/EGUIElementTypes.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFontFactory.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "engine/gui-ext/CGUIToolTip.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "game/EngineWrap.h"
#include "game/Gfx.h"
#include "game/base/CTime.h"
#include "windows/CLookWnd.h"

#include <cstdio>
#include <iostream>

namespace {

// text and tip are keys for m_Strings, not the words shown. Only top differs in placing, since
// CreateMainMenu gives the buttons one left edge and size.
struct TMenuButton {
    int id;
    int top;
    const wchar_t* text;
    const wchar_t* tip;
};

// In creation order.
constexpr TMenuButton MenuButtons[6] = {
    {MENU_NEW, 200, L"STR_MENU_NEWGAME", L"STR_TOOLTIP_MENU_NEW"},
    {MENU_LOAD, 240, L"STR_MENU_LOADGAME", L"STR_TOOLTIP_MENU_LOAD"},
    {MENU_EDITOR, 280, L"STR_MENU_EDITOR", L"STR_TOOLTIP_MENU_EDITOR"},
    {MENU_OPTIONS, 320, L"STR_MENU_OPTIONS", L"STR_TOOLTIP_MENU_OPTIONS"},
    {MENU_CREDITS, 360, L"STR_MENU_INFO", L"STR_TOOLTIP_MENU_ABOUT"},
    {MENU_EXIT, 400, L"STR_MENU_EXIT", L"STR_TOOLTIP_MENU_EXIT"},
};

// The tool tips of the menu buttons are added in this order.
constexpr int MenuTipOrder[6] = {MENU_NEW, MENU_LOAD, MENU_EDITOR, MENU_OPTIONS, MENU_CREDITS, MENU_EXIT};

// Indexed like m_pHudButtons: entry k is the tip of button k, so both must be reordered together.
constexpr const wchar_t* HudTips[8] = {
    L"STR_DLG_TITLE_CHAR", L"STR_DLG_TITLE_INV", L"STR_DLG_TITLE_SPELLS", L"STR_DLG_TITLE_SKILLS",
    L"STR_DLG_TITLE_MAP",  L"STR_TOOLTIP_SAVE",  L"STR_TOOLTIP_HELP",     L"STR_TOOLTIP_OPTIONS",
};

// Drawn as it stands, without a look-up in m_Strings. CreateOtherStuff writes the version number
// again, so a new one has to go into both places.
constexpr const wchar_t* MenuNotice = L"Kestrune 0.7.5 - a turn-based role-playing game";

// stringId tells DrawCredits whether text is a key to look up or the words themselves; font is an
// index into m_pFonts.
struct TCreditLine {
    int top;
    const wchar_t* text;
    bool stringId;
    int font;
    unsigned colour;
};

constexpr TCreditLine Credits[7] = {
    {50, L"Kestrune", false, 2, 0xFFE7DBA3u},
    {135, L"STR_CREDITS_DESIGN", true, 1, 0xFFE7DBA3u},
    {160, L"The Kestrune developers", false, 2, 0xFFFFFFFFu},
    {255, L"STR_CREDITS_GRAPHICS", true, 1, 0xFFE7DBA3u},
    {280, L"Terrain and creatures: the Kestrune artists", false, 2, 0xFFFFFFFFu},
    {310, L"Interface and pictures: the Kestrune artists", false, 2, 0xFFFFFFFFu},
    {340, L"World map: the Kestrune artists", false, 2, 0xFFFFFFFFu},
};

// Both edges count as inside: with x from 10 to 38, both 10 and 38 pass and 39 does not.
bool Inside(const eng::core::rect<int>& r, const qv::CPoint& p)
{
    return p.x >= r.upperLeft.x && p.x <= r.lowerRight.x && p.y >= r.upperLeft.y &&
           p.y <= r.lowerRight.y;
}

} // namespace

void CGame::CreateMainMenu()
{
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    eng::gui::IGUIElement* root = env->getRootGUIElement();
    for (const TMenuButton& b : MenuButtons)
        env->addButton(MakeTVRect(540, b.top, 100, 30), root, b.id, m_Strings.GetString(b.text).c_str());
    // The buttons must exist by now, because each tip is attached to an element found in the tree
    // by its id.
    for (int id : MenuTipOrder)
        for (const TMenuButton& b : MenuButtons)
            if (b.id == id)
                AddToolTip(m_Strings.GetString(b.tip).c_str(), root->getElementFromId(id, true), -1);
}

void CGame::CreateOtherStuff()
{
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    eng::gui::IGUIElement* root = env->getRootGUIElement();

    // Stays hidden until Sleep shows it, through m_pWaitWnd, for a run of more than one turn.
    eng::gui::CGUIKestruneWindow* wait = new eng::gui::CGUIKestruneWindow(
        env, root, m_Strings.GetString(L"STR_DLG_TITLE_WAIT").c_str(), MakeTVRect(220, 190, 200, 100), WND_WAIT, false);
    wait->setVisible(false);
    m_pWaitWnd = wait;

    wchar_t version[64];
    std::swprintf(version, 64, L"Kestrune v%u.%u.%u %ls", 0u, 7u, 5u, L"");
    m_pVersionText = env->addStaticText(version, MakeTVRect(5, 2, 225, 15), false, true, root, -1, false);
    m_pVersionText->setOverrideColor(eng::video::SColor(0xFFFFFFFFu));
    m_pTimeText = env->addStaticText(L"", MakeTVRect(477, 3, 175, 13), false, true, root, 16006, false);
    m_pTimeText->setOverrideColor(eng::video::SColor(0xFFFFFFFFu));
    m_pStatusText = env->addStaticText(L"", MakeTVRect(10, 480, 630, 20), false, true, root, -1, false);

    const int xs[4] = {662, 694, 726, 758};
    // Two rows of four: k % 4 picks the column and k < 4 the row, so button 5 lands at x 694, y
    // 465. They share the id 666, so an id cannot tell them apart; the array index does.
    for (int k = 0; k < 8; ++k)
        m_pHudButtons[k] = new eng::gui::CGUIXButton(env, root, 666, MakeTVRect(xs[k % 4], k < 4 ? 431 : 465, 28, 28),
                                                     false, eng::video::SColor(0xFFFF0000u));
    eng::video::ITexture* buttons = m_Bitmaps[BMP_BUTTONS].GetTexture();
    // The pictures lie 28 pixels apart in one bitmap, with the hovered row directly below the
    // normal one (60 + 28 = 88). Button 5 takes the cell at x 78 + 140 = 218.
    for (int k = 0; k < 8; ++k)
        m_pHudButtons[k]->setImage(buttons, MakeTVRect(78 + 28 * k, 60, 28, 28));
    for (int k = 0; k < 8; ++k)
        m_pHudButtons[k]->setHoveredImage(buttons, MakeTVRect(78 + 28 * k, 88, 28, 28));
    for (int k = 0; k < 8; ++k)
        AddToolTip(m_Strings.GetString(HudTips[k]).c_str(), m_pHudButtons[k], -1);

    new eng::gui::CLookWnd(env, root, L"", WND_LOOK);
    if (eng::gui::IGUIElement* look = root->getElementFromId(WND_LOOK, true))
        look->setVisible(false);

    // These tips belong to screen areas, not elements. Their ids 65 to 68 let SetToolTipText
    // supply the words later; for k = 2 the area starts at x 724 and the id is 67.
    for (int k = 0; k < 4; ++k)
        AddToolTip(L"", qv::CRect(658 + 33 * k, 378, 32, 32), 65 + k);
}

void CGame::AddToolTip(const wchar_t* text, eng::gui::IGUIElement* element, int id)
{
    eng::gui::CGUIToolTip* tip = new eng::gui::CGUIToolTip(text, m_pDevice->getGUIEnvironment(), id);
    if (element) {
        // The parent now holds the tip, so the reference from new is given up. The list grabs none
        // of its own, which is why RemoveToolTip takes out the entry together with the tip.
        element->addChild(tip);
        tip->drop();
    }
    m_ToolTips.push_back(tip);
}

// The tip gets no parent, and that is what makes DrawToolTip test its activation rectangle.
void CGame::AddToolTip(const wchar_t* text, const qv::CRect& rect, int id)
{
    eng::gui::CGUIToolTip* tip = new eng::gui::CGUIToolTip(text, m_pDevice->getGUIEnvironment(), id);
    tip->SetActivationRect(MakeTVRect(rect));
    m_ToolTips.push_back(tip);
}

// Returns the first match in order of adding. Tips added with -1 share that id, so only an id
// given to a single tip finds a definite one.
eng::gui::CGUIToolTip* CGame::FindToolTip(int id) const
{
    for (eng::gui::CGUIToolTip* tip : m_ToolTips)
        if (tip->getID() == id)
            return tip;
    return nullptr;
}

void CGame::SetToolTipText(int id, const std::wstring& text)
{
    if (eng::gui::CGUIToolTip* tip = FindToolTip(id))
        tip->setText(text.c_str());
}

void CGame::RefreshTime()
{
    if (m_pTimeText)
        m_pTimeText->setText(CTime::GetGameTimeStr().c_str());
}

// Removes only the first match. Erasing invalidates the iterator, so the loop has to be left at
// once.
void CGame::RemoveToolTip(int id)
{
    for (auto it = m_ToolTips.begin(); it != m_ToolTips.end(); ++it)
        if ((*it)->getID() == id) {
            (*it)->SafeDestroy();
            m_ToolTips.erase(it);
            return;
        }
}

void CGame::RemoveToolTip(eng::gui::IGUIElement* element)
{
    for (auto it = m_ToolTips.begin(); it != m_ToolTips.end(); ++it)
        if ((*it)->getParent() == element) {
            (*it)->SafeDestroy();
            m_ToolTips.erase(it);
            return;
        }
}

void CGame::DrawAll(bool force)
{
    if (!m_pDevice)
        return;
    eng::ITimer* timer = m_pDevice->getTimer();
    // A forced frame skips this test and leaves m_LastFrameTime alone. With an interval of 20 and
    // the last frame at 100, a call at 115 is dropped and one at 120 draws.
    if (!force && m_bFrameLimiter) {
        const uint32_t now = timer->getTime();
        if (now - m_LastFrameTime < m_FrameInterval)
            return;
        m_LastFrameTime = now;
    }
    eng::video::IVideoDriver* driver = m_pDevice->getVideoDriver();
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    driver->beginScene(true, eng::video::SColor(0xFF000000u));
    try {
        if (m_bShowingError) {
            // An error box is up: only the GUI, so that the fault behind the error cannot strike
            // again in every frame of the box's loop.
            env->drawAll();
        } else {
            switch (m_State) {
            case GS_MAINMENU:
                DrawMenuScreen();
                env->drawAll();
                break;
            case GS_CREDITS:
                DrawCredits();
                break;
            case GS_LOADING:
                // env->drawAll is left out here, so only modal boxes appear with the loading line
                // and the rest of the GUI stays off the screen.
                DrawCentredLine(m_Strings.GetString(L"STR_GAME_LOADING"));
                DrawModalBoxes();
                break;
            case GS_EXITING:
                DrawCentredLine(m_Strings.GetString(L"STR_GAME_EXITING"));
                break;
            case GS_EDITOR:
            case GS_PLAYING:
                // Before m_bReady is set only the GUI is drawn. The counts and the save progress
                // follow env->drawAll so that they lie over the windows.
                if (m_bReady)
                    DrawGameScreen();
                env->drawAll();
                if (m_bDebugOverlay)
                    DrawObjectCounts();
                if (m_SaveProgress > 0)
                    DrawSaveProgress();
                break;
            }
        }
        // The tip comes after the GUI and the cursor after the tip, so each lies over what was
        // drawn before it.
        DrawToolTip();
        if (m_bCursorOn && m_pCursorBitmap) {
            const eng::core::vector2d<int> pos = m_pDevice->getCursorControl()->getPosition();
            m_pCursorBitmap->SetClipIndex(m_CursorCell);
            m_pCursorBitmap->Draw(pos.x - m_CursorHotspot.x, pos.y - m_CursorHotspot.y, nullptr);
        }
    } catch (qv::CException&) {
        // The scene is closed on this path too before the exception travels on. With an error box
        // up it is swallowed, as rethrowing would break out of the box's own loop.
        driver->endScene();
        if (!m_bShowingError)
            throw;
        return;
    }
    driver->endScene();
}

void CGame::DrawMenuScreen()
{
    m_Bitmaps[BMP_MENU].Draw(0, 0, nullptr);
    m_Bitmaps[BMP_LOGO].Draw(700, 560, nullptr);
    // This rectangle is given by two corners, not by width and height as in MakeTVRect: the notice
    // spans 450 to 700 across.
    if (m_pFonts[0])
        m_pFonts[0]->draw(MenuNotice, eng::core::rect<int>(450, 570, 700, 600), eng::video::SColor(0xFF000000u), false,
                          false);
}

void CGame::DrawCredits()
{
    m_pDevice->getVideoDriver()->draw2DRectangle(eng::video::SColor(0xFF000000u), MakeTVRect(0, 0, 800, 600));
    for (const TCreditLine& line : Credits) {
        const qvstring text = line.stringId ? m_Strings.GetString(line.text) : qvstring(line.text);
        Gfx::Text3D(text, MakeTVRect(0, line.top, 800, 30), eng::video::SColor(line.colour), m_pFonts[line.font], true,
                    false);
    }
}

void CGame::DrawCentredLine(const qvstring& text)
{
    if (m_pFonts[2])
        m_pFonts[2]->draw(text.c_str(), MakeTVRect(0, 0, 800, 600), eng::video::SColor(0xFFFFFFFFu), true, true);
}

void CGame::DrawModalBoxes()
{
    eng::gui::IGUIElement* root = m_pDevice->getGUIEnvironment()->getRootGUIElement();
    // Only direct children of the root are looked at; a modal screen nested deeper is not drawn.
    for (auto* node = root->getChildren().getFirst(); node; node = node->next)
        if (node->element->getType() == eng::gui::EGUIET_MODAL_SCREEN && node->element->isVisible())
            node->element->draw();
}

void CGame::DrawToolTip()
{
    eng::gui::IGUIElement* root = m_pDevice->getGUIEnvironment()->getRootGUIElement();
    eng::gui::IGUIElement* under =
        root->getElementFromPoint(eng::core::vector2d<int>(m_MouseRestPos.x, m_MouseRestPos.y));
    // The bare surface of a window or modal screen suppresses area tips as well. A button inside a
    // window has its own type and passes.
    if (under && (under->getType() == eng::gui::EGUIET_MODAL_SCREEN || under->getType() == eng::gui::EGUIET_WINDOW))
        return;
    // Signed, because ShowKestruneWindow pushes m_MouseRestTime 2000 ahead. A rest time of 5000
    // becomes 7000: at 5500 the result is -1500 and no tip shows until 8000, where an unsigned
    // difference would be huge and show it at once.
    const int64_t rest = static_cast<int64_t>(m_pDevice->getTimer()->getRealTime()) - static_cast<int64_t>(m_MouseRestTime);
    if (rest < 1000)
        return;
    for (eng::gui::CGUIToolTip* tip : m_ToolTips) {
        eng::gui::IGUIElement* parent = tip->getParent();
        bool applies;
        if (!parent) {
            eng::core::rect<int> area;
            tip->GetActivationRect(area);
            applies = Inside(area, m_MouseRestPos);
        } else {
            // The parent must itself be the element under the pointer, so a covered button shows
            // no tip.
            applies = parent->isEnabled() && parent->isVisible() && parent == under &&
                      Inside(parent->getAbsolutePosition(), m_MouseRestPos);
        }
        if (applies) {
            tip->DrawTip(m_MouseRestPos, m_pDevice->getVideoDriver());
            return;
        }
    }
}
