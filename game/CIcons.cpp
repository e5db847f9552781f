/*
 * Draws the state column afresh from the CState passed in, keeping nothing between calls. Draw
 * lays down the two pictures first, placed by the state count, and then writes the names over
 * them. The texts come through Strings, which falls back to the game-wide table when the context
 * offers none.
 */
#include "game/CIcons.h"

#include "creatures/CState.h"
#include "game/CBitmap.h"
#include "game/EngineWrap.h"
#include "game/Gfx.h"
#include "game/base/CStringResource.h"
#include "world/CGameContext.h"

#include <algorithm>

namespace {

constexpr int Left = 660;
constexpr int Top = 160;
constexpr int RowHeight = 17;
constexpr int PanelWidth = 128;
constexpr int PanelHeight = 198;
constexpr int BottomTop = 358;
constexpr int NameWidth = 126;
// Ten rows of 17 from 160 end at 330, so the dots take the eleventh row.
constexpr int MoreTop = 330;
// The panel shrinks for at most this many states (to 11 pixels).
constexpr unsigned MaxShrink = 11;
constexpr unsigned int Yellow = 0xFFFFFF00u;

CStringResource& Strings()
{
    CGameContext* context = GameContext();
    return context && context->m_pStrings ? *context->m_pStrings : CStringResource::Game();
}

} // namespace

void CIcons::Draw(const CState& states)
{
    const unsigned n = states.GetStateCount();
    const int m = static_cast<int>(std::min(n, MaxShrink));

    CBitmap panel = *m_pPanel;
    // Clip height and top change by the same amount: three states give height 147 and top 211,
    // still ending at 358. The clip goes on a copy because the picture is borrowed.
    panel.SetClip(0, 0, PanelWidth, PanelHeight - RowHeight * m);
    panel.Draw(Left, Top + RowHeight * m, nullptr);
    m_pPanelBottom->Draw(Left, BottomTop, nullptr);

    const unsigned names = std::min(n, MaxNames);
    if (names == 0)
        return;
    CStringResource& strings = Strings();
    const int first = strings.GetIntID(L"STR_GAME_STATE_BEGIN");
    for (unsigned i = 0; i < names; ++i) {
        const int type = static_cast<int>(states.GetStateType(static_cast<uint16_t>(i)));
        Gfx::Text3D(strings.GetString(first + 3 * type),
                    MakeTVRect(Left, Top + RowHeight * static_cast<int>(i), NameWidth, RowHeight),
                    eng::video::SColor(Yellow), nullptr, false, false);
    }
    if (n > MaxNames)
        Gfx::Text3D(L"...", MakeTVRect(Left, MoreTop, NameWidth, RowHeight), eng::video::SColor(Yellow), nullptr, false,
                    false);
}
