/*
 * Draws the quick slots from left to right, each as a spell picture with the slot's number over
 * it. The hero supplies the spell indices, the context's spell table turns an index into an icon,
 * and the icon selects a cell of the borrowed sheet.
 */
#include "game/CQuickSpells.h"

#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "game/CBitmap.h"
#include "game/EngineWrap.h"
#include "game/Gfx.h"
#include "world/CGameContext.h"

namespace {

constexpr int SlotX = 658;
constexpr int SlotY = 378;
constexpr int SlotStep = 33;
constexpr int NumberX = 660;
constexpr int NumberY = 379;
constexpr int CellSize = 32;
constexpr unsigned int Yellow = 0xFFFFFF00u;

} // namespace

void CQuickSpells::Draw()
{
    CGameContext* context = GameContext();
    if (!context || !context->m_pHero)
        return;
    const CHero& hero = *context->m_pHero;
    const auto& spells = context->m_Info.spells;
    for (unsigned i = 0; i < CHero::QuickSpellCount; ++i) {
        const uint16_t spell = hero.m_QuickSpells[i];
        // The range check keeps an index past the table from being used in the lookup below.
        if (spell != CHero::NoSpell && spell < spells.size()) {
            // Clip changes go to a copy, so the shared sheet keeps its own clip.
            CBitmap cell = *m_pSheet;
            cell.SetClipSize(qv::CSize(CellSize, CellSize));
            cell.SetClipIndex(spells[spell].icon);
            cell.Draw(SlotX + SlotStep * static_cast<int>(i), SlotY, nullptr);
        }
        const int x = NumberX + SlotStep * static_cast<int>(i);
        Gfx::Text3D(qv::strf(L"%u", i + 1), MakeTVRect(x, NumberY, CellSize, CellSize), eng::video::SColor(Yellow),
                    nullptr, false, false);
    }
}
