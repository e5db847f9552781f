/*
 * Paints the hero's condition as a column of label-and-value rows. Draw takes the hero from the
 * game context, formats each figure and hands it to DrawRow, which measures the label to find
 * where the value starts. ValueColour grades the rows that have a maximum to compare with, while
 * Percent and Clamp16 prepare the rows shown as percentages. Nothing is kept between calls, so a
 * change to the hero shows at the next Draw.
 */
#include "game/CMet.h"

#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "game/EngineWrap.h"
#include "game/Gfx.h"
#include "game/base/CStringResource.h"
#include "world/CGameContext.h"

#include <cstdint>

namespace {

constexpr unsigned int Green = 0xFF00FF00u;
constexpr unsigned int Yellow = 0xFFFFFF00u;
constexpr unsigned int Red = 0xFFFF0000u;
constexpr unsigned int White = 0xFFFFFFFFu;
constexpr unsigned int Cyan = 0xFF00FFFFu;

constexpr int LabelX = 664;
constexpr int FirstTop = 30;
constexpr int RowStep = 18;
constexpr int TextWidth = 100;
constexpr int TextHeight = 18;
// The value starts this far right of the label's end.
constexpr int ValueGap = 5;

// The context's own string table wins; the shared one stands in while the context has none.
CStringResource& Strings(CGameContext* context)
{
    return context->m_pStrings ? *context->m_pStrings : CStringResource::Game();
}

// The percentages are printed with %hu, so a larger number stops at 65535 instead of wrapping:
// 70000 gives 65535, not 4464.
unsigned short Clamp16(unsigned long value)
{
    return value > 0xFFFFu ? static_cast<unsigned short>(0xFFFFu) : static_cast<unsigned short>(value);
}

void DrawRow(CStringResource& strings, int row, const wchar_t* labelId, const std::wstring& value,
             unsigned int colour)
{
    const int top = FirstTop + RowStep * row;
    const std::wstring label = qv::strf(L"%s:", strings.GetString(labelId));
    Gfx::Text3D(label, MakeTVRect(LabelX, top, TextWidth, TextHeight), eng::video::SColor(White), nullptr, false,
                false);
    // Measured with the colon and in the same default font as the drawing, so the value clears the
    // label: a label 40 pixels wide puts the value at 664 + 5 + 40 = 709.
    const int w = Gfx::GetText3DWidth(label, nullptr);
    Gfx::Text3D(value, MakeTVRect(LabelX + ValueGap + w, top, TextWidth, TextHeight), eng::video::SColor(colour),
                nullptr, false, false);
}

} // namespace

unsigned int CMet::ValueColour(unsigned long value, unsigned long maximum, double upper, double lower)
{
    // For a maximum of 45, factor 0.5 gives 22.5 + 0.5 = 23 and factor 0.2 gives 9.5, cut to 9:
    // green from 23, yellow from 9 to 22, red below 9.
    const auto threshold = [maximum](double factor) {
        const float t = static_cast<float>(static_cast<double>(maximum) * factor + 0.5);
        return static_cast<unsigned long>(t);
    };
    // The upper test comes first, which decides the case of a maximum of 0: both thresholds become
    // 0 and a value of 0 is green.
    if (value >= threshold(upper))
        return Green;
    if (value < threshold(lower))
        return Red;
    return Yellow;
}

unsigned long CMet::Percent(unsigned long value, unsigned long maximum)
{
    if (maximum == 0)
        return 0;
    // Divided as doubles, since an integer quotient would be 0 for every value below the maximum;
    // 1 of 3 gives 33.
    return static_cast<unsigned long>(static_cast<double>(value) / static_cast<double>(maximum) * 100.0);
}

void CMet::Draw()
{
    CGameContext* context = GameContext();
    if (!context || !context->m_pHero)
        return;
    const CHero& hero = *context->m_pHero;
    CStringResource& strings = Strings(context);

    DrawRow(strings, 0, L"STR_TOOLTIP_GUI_HP", qv::strf(L"%hu/%hu", hero.m_HP, hero.m_MaxHP),
            ValueColour(hero.m_HP, hero.m_MaxHP, 0.5, 0.2));
    DrawRow(strings, 1, L"STR_TOOLTIP_GUI_FOCUS", qv::strf(L"%hu/%hu", hero.m_Focus, hero.m_MaxFocus),
            ValueColour(hero.m_Focus, hero.m_MaxFocus, 0.5, 0.2));
    // Energy and food warn later than hit points and focus: of a maximum of 1000 they stay green
    // down to 200 and turn red below 50.
    DrawRow(strings, 2, L"STR_TOOLTIP_GUI_ENERGY",
            qv::strf(L"%hu%%", Clamp16(Percent(hero.m_Energy, hero.m_MaxEnergy))),
            ValueColour(hero.m_Energy, hero.m_MaxEnergy, 0.2, 0.05));
    DrawRow(strings, 3, L"STR_TOOLTIP_GUI_FOOD",
            qv::strf(L"%hu%%", Clamp16(Percent(hero.m_Food, hero.m_FoodCapacity))),
            ValueColour(hero.m_Food, hero.m_FoodCapacity, 0.2, 0.05));
    DrawRow(strings, 4, L"STR_TOOLTIP_BURDEN",
            qv::strf(L"%lu/%lu", static_cast<unsigned long>(hero.CurLoad()), static_cast<unsigned long>(hero.MaxLoad())),
            Cyan);
    DrawRow(strings, 5, L"STR_TOOLTIP_WEALTH", qv::strf(L"%lu", static_cast<unsigned long>(hero.GetTotalGoldAmount())),
            Cyan);
}
