/*
 * Lists the spells as a table with bars and lets the player bind one to a quick slot. Init must
 * come first: it fixes the row count, the columns and the row height, which draw and OnEvent share
 * to turn a spell index into a place on the screen and back. Row 0 of the table is the title, so
 * spell i stands in row i + 1. A click sets m_Selected, a digit key hands it to the hero, and draw
 * reads the bindings from his quick slots.
 */
#include "game/CGUISpellWindow.h"

#include "QVLib/CRect.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"
#include "engine/gui/IGUISkin.h"
#include "game/EngineWrap.h"
#include "game/base/CStringResource.h"

#include <limits>

namespace eng {
namespace gui {

namespace {

constexpr unsigned IdleWeek = 604800; // idle turns that fill the red bar
constexpr unsigned BarWidth = 100;
constexpr uint32_t SelectionColor = 0xFF00FF00u;
constexpr uint32_t SlotDigitColor = 0xFFFFFFFFu;
constexpr uint16_t ColumnWidths[] = {200, 50, 100};

} // namespace

CGUISpellWindow::CGUISpellWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, MakeTVRect(200, 50, 400, 500), id, true)
{
    if (environment)
        m_pClose = environment->addButton(MakeTVRect(260, 470, 90, 20), this, -1,
                                          CStringResource::Game().GetString(L"STR_DLG_BTN_CLOSE").c_str());
}

CGUISpellWindow::~CGUISpellWindow() = default;

void CGUISpellWindow::Init(CHero* hero, const std::vector<TSpellInfo>& spells)
{
    m_pHero = hero;
    // Only the address is kept, so the vector must not shrink below the row count, which is not
    // worked out again after this.
    m_pSpells = &spells;
    // The hero keeps one record per spell type up to his table's size; rows past it would read
    // beyond his records.
    size_t count = spells.size() < CHero::TableSize ? spells.size() : CHero::TableSize;
    m_SpellCount = static_cast<uint16_t>(count);
    m_Columns.clear();
    for (uint16_t width : ColumnWidths) {
        Gfx::TTableColInfo column;
        column.m_Width = width;
        column.m_Color1 = video::SColor(0xFFFFFF00u);
        column.m_Color2 = video::SColor(0xFFFFFF00u);
        m_Columns.push_back(column);
    }
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont() : nullptr;
    if (!font)
        font = IGUIFontFactory::DefaultFont;
    // At least 6 after Init, even without a font; a value of 0 tells OnEvent that Init has not run
    // and keeps it from dividing by zero.
    m_RowHeight = static_cast<uint16_t>((font ? font->getDimension(L"Ryj").height : 0) + 6);
    m_TableOrigin = qv::CPoint(20, 40);
    m_Selected = NoSelection;
}

std::wstring CGUISpellWindow::RowText(const TSpellInfo& spell, uint8_t level)
{
    if (level == 0)
        return L"???|-";
    return spell.name + qv::strf(L"|%hu%%", static_cast<unsigned short>(level));
}

// Works in double because the product could overflow 32 bits: 50000000 times 100 is 5000000000,
// above the limit of 4294967295. The result is capped before the cast, since converting a double
// outside the range of unsigned is undefined.
unsigned CGUISpellWindow::Percent(uint32_t value, uint32_t whole)
{
    if (whole == 0)
        return 0;
    const double p = static_cast<double>(value) * 100.0 / whole;
    if (p >= static_cast<double>(std::numeric_limits<unsigned>::max()))
        return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(p);
}

int CGUISpellWindow::tableWidth() const
{
    int width = 0;
    for (const Gfx::TTableColInfo& column : m_Columns)
        width += column.m_Width;
    return width;
}

void CGUISpellWindow::draw()
{
    if (!m_visible)
        return;
    CGUIKestruneWindow::draw();
    // A click on a button or a scroll bar leaves no element with the focus when it ends; the
    // keys stay the open window's, so that they do not reach the game's commands.
    if (m_visible && m_pEnvironment && m_pEnvironment->hasFocus(nullptr))
        m_pEnvironment->setFocus(this);
    if (m_pHero && m_pSpells && m_pDriver) {
        const int x = m_absoluteRect.upperLeft.x, y = m_absoluteRect.upperLeft.y;
        const int tx = x + m_TableOrigin.x, ty = y + m_TableOrigin.y;
        const int h = m_RowHeight, w = tableWidth();
        IGUISkin* skin = m_pEnvironment->getSkin();
        IGUIFont* font = skin ? skin->getFont() : nullptr;

        std::vector<std::wstring> rows;
        rows.reserve(m_SpellCount);
        for (uint16_t i = 0; i < m_SpellCount; ++i) {
            const TSkillRecord& record = m_pHero->m_Spells[i];
            rows.push_back(RowText((*m_pSpells)[i], record.m_Level));
            // Records are found by the plain spell index, but NeededXP is asked by an id in which
            // the spells start at SpellBase.
            const uint16_t id = static_cast<uint16_t>(CHero::SpellBase + i);
            // With a row height of 20 the first spell's row spans 60 to 80 in the window and its
            // bar starts at 68.
            Gfx::SkillBar(x + 273, y + 28 + (i + 2) * h, Percent(record.m_XP, m_pHero->NeededXP(id)), BarWidth,
                          Percent(record.m_Idle, IdleWeek), BarWidth, m_pDriver);
        }
        Gfx::Table3D(tx, ty, CStringResource::Game().GetString(L"STR_DLG_TITLE_SPELLS"), m_Columns, rows, font,
                     m_pDriver, 0);
        if (m_Selected != NoSelection && m_Selected < m_SpellCount) {
            const core::rect<s32> frame = MakeTVRect(tx + 1, ty + (m_Selected + 1) * h + 1, w - 1, h - 1);
            m_pDriver->draw2DRectangleOutline(frame, video::SColor(SelectionColor));
        }
        // Slot 0 is shown as 1, the same shift OnEvent makes for the keys. An empty slot, or one
        // whose spell has no row, draws nothing.
        for (unsigned q = 0; q < CHero::QuickSpellCount; ++q) {
            const uint16_t spell = m_pHero->m_QuickSpells[q];
            if (spell == CHero::NoSpell || spell >= m_SpellCount)
                continue;
            Gfx::Text3D(qv::strf(L"%li", static_cast<long>(q + 1)), MakeTVRect(tx - 9, ty + (spell + 1) * h + 1, w - 1, h - 1),
                        video::SColor(SlotDigitColor), font, false, true);
        }
    }
    drawChildren();
}

bool CGUISpellWindow::OnEvent(const SEvent& event)
{
    // Read before the base class handles the event, which may end the drag: only the change from
    // true to false shows that it ended just now.
    const bool dragging = m_dragging;
    if (CGUIKestruneWindow::OnEvent(event)) {
        // The end of a drag gives up the focus; the keys stay the window's, so that they do not
        // reach the game's commands while it is open.
        if (dragging && !m_dragging && m_pEnvironment)
            m_pEnvironment->setFocus(this);
        return true;
    }
    switch (event.Kind) {
    case EK_MOUSE_INPUT: {
        // Mouse events that select nothing still count as handled, so they go no further than this
        // window.
        if (event.Mouse.Event != MK_LEFT_DOWN || !m_pHero || m_RowHeight == 0)
            return true;
        if (m_pEnvironment && !m_pEnvironment->hasFocus(this))
            m_pEnvironment->setFocus(this);
        const int tx = m_absoluteRect.upperLeft.x + m_TableOrigin.x;
        const int ty = m_absoluteRect.upperLeft.y + m_TableOrigin.y;
        const qv::CRect table(tx, ty, tableWidth(), (m_SpellCount + 1) * m_RowHeight);
        if (!table.Inside(event.Mouse.X, event.Mouse.Y))
            return true;
        const int row = (event.Mouse.Y - ty) / m_RowHeight;
        // With a row height of 20, a click 45 pixels below the table's top gives 45 / 20 = 2,
        // which is spell 1. The title row and unknown spells leave the selection as it was.
        if (row >= 1 && m_pHero->m_Spells[row - 1].m_Level != 0)
            m_Selected = static_cast<uint16_t>(row - 1);
        return true;
    }
    case EK_KEY_INPUT:
        // A digit is used up even when nothing is selected. The character '1' gives slot 0 and '4'
        // gives slot 3.
        if (event.Key.Pressed && event.Key.Char >= L'1' && event.Key.Char <= L'4') {
            if (m_Selected != NoSelection && m_pHero)
                m_pHero->SetQuickSpell(m_Selected, static_cast<uint16_t>(event.Key.Char - L'1'));
            return true;
        }
        return CloseOrAbsorb(event, m_pClose, KeyZ);
    default:
        return CloseOrAbsorb(event, m_pClose);
    }
}

} // namespace gui
} // namespace eng
