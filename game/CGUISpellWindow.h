#pragma once

// The hero's spell book (window 1027): one table row per spell type with the spell's name and
// level for the spells the hero knows and "???" for the others, each with the progress and idle
// bars of the skill window. A click on the row of a known spell selects it; the keys 1 to 4 bind
// the selected spell to that quick-spell slot, and the slot's digit stands left of its row. The
// window borrows the hero and the spell table from the game, which outlive it; binding a quick
// spell is its only effect. Always modal; the game's window dispatcher runs the nested loop, and
// Hide (its close button, the title close button, Escape, Z) ends it.

#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "game/Gfx.h"
#include "world/GameStruct.h"

#include <cstdint>
#include <vector>

class CHero;

namespace eng {
namespace gui {

class CGUISpellWindow : public CGUIKestruneWindow {
public:
    static constexpr uint16_t NoSelection = 0xFFFF;

    // 400 x 500 at (200, 50) of parent, modal, with the body's close button; no rows before Init.
    CGUISpellWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CGUISpellWindow() override;

    // Binds the window to the hero and the spell table (both borrowed) and clears the selection.
    // The rows are fixed here: one per spell type, at most as many as the hero has spell records.
    void Init(CHero* hero, const std::vector<TSpellInfo>& spells);

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    uint16_t GetSelected() const { return m_Selected; }
    uint16_t GetRowCount() const { return m_SpellCount; }
    uint16_t GetRowHeight() const { return m_RowHeight; }
    // The table's top-left corner relative to the window.
    const qv::CPoint& GetTableOrigin() const { return m_TableOrigin; }
    IGUIButton* getBodyCloseButton() const { return m_pClose; }

    // The row text of one spell: name and level of a known spell, "???" and a dash otherwise.
    static std::wstring RowText(const TSpellInfo& spell, uint8_t level);
    // XP as a percentage of the XP needed, truncated; 0 when nothing is needed (an unknown spell).
    static unsigned Percent(uint32_t value, uint32_t whole);

private:
    int tableWidth() const;

    IGUIButton* m_pClose = nullptr;
    CHero* m_pHero = nullptr;
    const std::vector<TSpellInfo>* m_pSpells = nullptr;
    uint16_t m_SpellCount = 0;
    qv::CPoint m_TableOrigin = qv::CPoint(20, 40);
    std::vector<Gfx::TTableColInfo> m_Columns;
    uint16_t m_RowHeight = 0;
    uint16_t m_Selected = NoSelection;
};

} // namespace gui
} // namespace eng
