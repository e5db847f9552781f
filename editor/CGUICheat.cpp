/*
 * Builds a modal developer window whose two buttons act directly on the running game's hero and
 * world. The constructor gathers the world's fixed locations into m_Locations and adds a combo row
 * for each in the same order, so a selected row number is also the index of the cell to teleport
 * to. OnEvent gives the base window the first look at an event, then runs the clicked action, and
 * hands the rest to CloseOrAbsorb. Both actions look up the game context afresh and do nothing
 * when it or the hero is absent.
 */
#include "editor/CGUICheat.h"

#include "QVLib/CConsoleManager.h"
#include "creatures/CHero.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/base/CStringResource.h"
#include "windows/WindowHelpers.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/TWorldLocInfo.h"

#include <algorithm>
#include <iostream>

namespace eng {
namespace gui {

using windowhelpers::Box;

namespace {

// Also places the closing button: 350 - 30 puts its top at 320 inside the window.
constexpr s32 WindowHeight = 350;
constexpr uint16_t ReadingSkill = 12;
constexpr uint32_t WizzardIntPoints = 5000000;

} // namespace

CGUICheat::CGUICheat(IGUIEnvironment* env, IGUIElement* parent)
    : CGUIKestruneWindow(env, parent, L"Cheat Menu", Box(230, 95, 525, WindowHeight), -1, true)
{
    // Like the other developer windows, the closing button sits 30 pixels above the bottom edge.
    m_CloseButton = env->addButton(Box(230, WindowHeight - 30, 60, 20), this, -1,
                                   CStringResource::Game().GetString(L"STR_DLG_BTN_CLOSE").c_str());
    m_LocCombo = env->addComboBox(Box(10, 55, 230, 20), this, -1);
    m_TeleportButton = env->addButton(Box(250, 55, 100, 20), this, -1, L"Teleport");
    m_WizzardButton = env->addButton(Box(250, 85, 100, 20), this, -1, L"Wizzard!");

    CGameContext* game = GameContext();
    if (!game || !game->m_pWorld)
        return;
    std::vector<TWorldLocInfo*> cells;
    game->m_pWorld->EnumLocations(cells);
    cells.erase(std::remove_if(cells.begin(), cells.end(), [](const TWorldLocInfo* cell) { return cell->IsRandom(); }),
                cells.end());
    std::stable_sort(cells.begin(), cells.end(),
                     [](const TWorldLocInfo* a, const TWorldLocInfo* b) { return a->CmpUIDs(b); });
    // unique only drops neighbours, so the sort by UID must come first. As the sort is stable, the
    // cell enumerated first stands for its UID: A, b, a sorts to A, a, b and leaves A, b.
    cells.erase(std::unique(cells.begin(), cells.end(),
                            [](const TWorldLocInfo* a, const TWorldLocInfo* b) { return a->EqualUIDs(b); }),
                cells.end());
    m_Locations = cells;
    for (const TWorldLocInfo* cell : m_Locations)
        m_LocCombo->addItem(cell->m_UID.c_str());
}

CGUICheat::~CGUICheat() = default;

bool CGUICheat::OnBtnTeleport(const SEvent&)
{
    const s32 selected = m_LocCombo->getSelected();
    CGameContext* game = GameContext();
    if (selected < 0 || static_cast<size_t>(selected) >= m_Locations.size() || !game || !game->m_pWorld ||
        !game->m_pHero)
        return true;
    const TWorldLocInfo& cell = *m_Locations[static_cast<size_t>(selected)];
    CHero& hero = *game->m_pHero;
    // Taken before ReadyLoc, which can change both the hero's position and the current location.
    const uint16_t x = hero.m_PosX, y = hero.m_PosY;
    CLoc* left = game->m_pCurLoc;
    if (!game->m_pWorld->ReadyLoc(cell.m_FileName, cell.m_X, cell.m_Y, 0, 0, 0)) {
        std::wcout << qv::red << L"Cannot teleport." << qv::eendl;
        return true;
    }
    // The hero no longer stands where he stood; the cell is cleared only while it still shows
    // him and he is not back on it, so no creature and no hero is forgotten by the layer.
    const bool moved = game->m_pCurLoc != left || hero.m_PosX != x || hero.m_PosY != y;
    // Teleporting from (5, 7) to (9, 2) clears (5, 7) in the old layer; landing on (5, 7) of the
    // same location keeps the marker. The bounds are tested before the map is read.
    if (left && moved && x < left->m_Width && y < left->m_Height && left->m_MonsterMap.At(x, y) == HERO_MARKER)
        left->m_MonsterMap.At(x, y) = NO_MONSTER;
    return true;
}

bool CGUICheat::OnBtnWizzard(const SEvent&)
{
    Wizzard();
    return true;
}

void CGUICheat::Wizzard()
{
    CGameContext* game = GameContext();
    if (!game || !game->m_pHero)
        return;
    CHero& hero = *game->m_pHero;
    hero.AdvanceSkillLevel(ReadingSkill, 100, false);
    hero.UseAttr(ATTR_INT, WizzardIntPoints);
    // Index i serves the game's list and the hero's fixed table alike, so the smaller size bounds
    // the loop and spells past the table's end are skipped.
    const size_t spells = std::min<size_t>(game->m_Info.spells.size(), CHero::TableSize);
    for (size_t i = 0; i < spells; ++i) {
        hero.m_Spells[i].m_Level = 1;
        hero.m_Spells[i].m_Idle = 0;
        hero.m_Focus = hero.m_MaxFocus;
    }
}

bool CGUICheat::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    if (event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_BUTTON_CLICKED) {
        if (event.Gui.Caller == m_TeleportButton) {
            OnBtnTeleport(event);
            return true;
        }
        if (event.Gui.Caller == m_WizzardButton) {
            Wizzard();
            return true;
        }
    }
    return CloseOrAbsorb(event, m_CloseButton);
}

void CGUICheat::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
