/*
 * Shows the hero's skills as two tables with bars and sets a small button beside each skill he
 * knows. Init takes the hero and the names and makes the buttons; after that, draw reads the
 * hero's records afresh in every frame, while the buttons stay as CreateButtons left them. Both
 * work out the row positions for themselves from the same RowHeight, so a change to one formula
 * must be made in the other. A click runs from OnEvent through two parallel button lists to the
 * hero, and then the window hides.
 */
#include "game/CGUISkillWindow.h"

#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"
#include "engine/gui/IGUISkin.h"
#include "game/Gfx.h"
#include "game/base/CStringResource.h"
#include "windows/WindowHelpers.h"

namespace eng {
namespace gui {

using windowhelpers::Box;

namespace {

constexpr u32 ColumnColour = 0xFFFFFF00u;
constexpr s32 ButtonSize = 14;
constexpr unsigned BattleBarWidth = 100;
constexpr unsigned OtherBarWidth = 92;
// Bars may run past their nominal width; this bound keeps the pixel lengths within range.
constexpr double PercentLimit = 100000.0;

// Truncates towards zero: 50 of 200 gives 25, 1 of 3 gives 33. The bound is applied before the
// cast because converting a double that unsigned cannot hold is undefined.
unsigned Percent(double part, double whole)
{
    if (whole <= 0)
        return 0;
    const double percent = part * 100.0 / whole;
    return static_cast<unsigned>(percent < PercentLimit ? percent : PercentLimit);
}

} // namespace

CGUISkillWindow::CGUISkillWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, Box(200, 50, 400, 500), id, true)
{
    m_pClose = environment->addButton(Box(260, 470, 90, 20), this, -1,
                                      CStringResource::Game().GetString(L"STR_DLG_BTN_CLOSE").c_str());
}

CGUISkillWindow::~CGUISkillWindow()
{
    FreeButtons();
}

void CGUISkillWindow::Init(CHero* hero, const std::vector<std::wstring>& names)
{
    m_pHero = hero;
    m_SkillNames = names;
    CreateButtons();
}

// The two lists are emptied together because OnEvent uses one index for both. A button without a
// parent is only forgotten here.
void CGUISkillWindow::FreeButtons()
{
    for (IGUIButton* button : m_SkillButtons)
        if (button->getParent())
            button->remove();
    m_SkillButtons.clear();
    m_ButtonSkills.clear();
}

int CGUISkillWindow::RowHeight() const
{
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    IGUIFont* font = skin && skin->getFont() ? skin->getFont() : IGUIFontFactory::DefaultFont;
    return (font ? font->getDimension(L"Ryj").height : 0) + 6;
}

// A battle skill's row follows from its number, known or not; the other skills are packed, so
// their row follows from the count of known ones before them. With a row height of 20, skill 1
// gets y 66, skill 11 gets 266 and the first known other skill gets 325.
void CGUISkillWindow::CreateButtons()
{
    FreeButtons();
    if (!m_pHero)
        return;
    const int h = RowHeight();
    int shownOther = 0;
    for (uint16_t skill = FirstBattleSkill; skill <= LastNamedSkill; ++skill) {
        const bool battle = skill <= LastBattleSkill;
        if (!battle && m_pHero->m_Skills[skill].m_Level == 0)
            continue;
        const int y = battle ? (skill + 1) * h + 26 : (shownOther + 15) * h + 25;
        if (!battle)
            ++shownOther;
        // An unknown battle skill keeps its row in the table but gets no button.
        if (m_pHero->m_Skills[skill].m_Level == 0)
            continue;
        // The id only marks a click as coming from a skill button; it counts buttons, not skills,
        // so the skill must be looked up in m_ButtonSkills.
        const s32 id = FirstButtonId + static_cast<s32>(m_SkillButtons.size());
        m_SkillButtons.push_back(m_pEnvironment->addButton(Box(23, y, ButtonSize, ButtonSize), this, id, L" "));
        m_ButtonSkills.push_back(skill);
    }
}

std::wstring CGUISkillWindow::RowText(uint16_t skill) const
{
    const std::wstring name = skill >= 1 && skill <= m_SkillNames.size() ? m_SkillNames[skill - 1] : std::wstring();
    const unsigned level = m_pHero ? m_pHero->m_Skills[skill].m_Level : 0;
    return name + qv::strf(L"|%hu%%", static_cast<unsigned short>(level));
}

void CGUISkillWindow::BarPercents(const CHero& hero, uint16_t skill, unsigned& progress, unsigned& idle)
{
    const TSkillRecord& record = hero.m_Skills[skill];
    progress = Percent(record.m_XP, hero.NeededXP(skill));
    idle = Percent(record.m_Idle, IdleFull);
}

bool CGUISkillWindow::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    if (CloseOrAbsorb(event, m_pClose, KeyA))
        return true;
    if (event.Kind != EK_GUI_EVENT || event.Gui.Code != EGET_BUTTON_CLICKED || !event.Gui.Caller ||
        event.Gui.Caller->getID() < FirstButtonId)
        return false;
    CHero* hero = m_pHero;
    // Zero stands for no match, as the window's skills start at 1; such a click still closes the
    // window.
    uint16_t skill = 0;
    for (size_t n = 0; n < m_SkillButtons.size(); ++n)
        if (m_SkillButtons[n] == event.Gui.Caller)
            skill = m_ButtonSkills[n];
    // The skill's own windows and turns run on top of this one, which closes afterwards.
    if (skill != 0 && hero)
        hero->TrySkill(skill);
    Hide();
    return true;
}

void CGUISkillWindow::draw()
{
    if (!isVisible())
        return;
    CGUIKestruneWindow::draw();
    if (m_pHero) {
        const qv::CPoint at = GetWndPos();
        const int h = RowHeight();
        IGUISkin* skin = m_pEnvironment->getSkin();
        IGUIFont* font = skin ? skin->getFont() : nullptr;
        // The table starts at 20 and its first two columns take 250 pixels, so bars placed at 273
        // begin 3 pixels inside the third column.
        std::vector<Gfx::TTableColInfo> columns(3);
        const uint16_t widths[3] = {200, 50, 100};
        for (int c = 0; c < 3; ++c) {
            columns[c].m_Width = widths[c];
            columns[c].m_Color1 = columns[c].m_Color2 = video::SColor(ColumnColour);
        }
        std::vector<std::wstring> rows;
        unsigned progress = 0, idle = 0;
        for (uint16_t skill = FirstBattleSkill; skill <= LastBattleSkill; ++skill) {
            rows.push_back(RowText(skill));
            BarPercents(*m_pHero, skill, progress, idle);
            Gfx::SkillBar(at.x + 273, at.y + 28 + (skill + 1) * h, progress, BattleBarWidth, idle, BattleBarWidth,
                          m_pDriver);
        }
        CStringResource& strings = CStringResource::Game();
        Gfx::Table3D(at.x + 20, at.y + 40, strings.GetString(L"STR_OTHER_BATTLE_SKILLS"), columns, rows, font,
                     m_pDriver, 18);
        rows.clear();
        // Counts the rows shown so far, as shownOther does in CreateButtons, to keep bars and
        // buttons level: at a row height of 20 the second known skill has its bar at 348 and its
        // button at 345.
        int k = 0;
        for (uint16_t skill = LastBattleSkill + 1; skill <= LastNamedSkill; ++skill) {
            if (m_pHero->m_Skills[skill].m_Level == 0)
                continue;
            rows.push_back(RowText(skill));
            BarPercents(*m_pHero, skill, progress, idle);
            Gfx::SkillBar(at.x + 273, at.y + 28 + (k + 15) * h, progress, OtherBarWidth, idle, OtherBarWidth,
                          m_pDriver);
            ++k;
        }
        Gfx::Table3D(at.x + 20, at.y + 260, strings.GetString(L"STR_OTHER_OTHER_SKILLS"), columns, rows, font,
                     m_pDriver, 18);
    }
    drawChildren();
}

} // namespace gui
} // namespace eng
