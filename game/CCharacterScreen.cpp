/*
 * Turns a hero's numbers into placed texts and paints them inside the window frame. On each call
 * draw takes the hero from the game context, PortraitEntry picks the picture, NameLine builds the
 * heading and SheetRows gives texts with positions relative to the window, to which draw adds the
 * window's own position. These three helpers are static and use no window state, so they can be
 * called without a window.
 */
#include "game/CCharacterScreen.h"

#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/CBitmap.h"
#include "game/Gfx.h"
#include "game/base/CStringResource.h"
#include "windows/WindowHelpers.h"
#include "world/CGameContext.h"
#include "world/GameStruct.h"

namespace eng {
namespace gui {

using windowhelpers::Box;
using windowhelpers::Text;

namespace {

constexpr s32 Width = 280;
constexpr s32 Height = 270;
constexpr s32 CloseWidth = 120;
constexpr u32 NameColour = 0xFFFFFFFFu;
constexpr u32 LabelColour = 0xFFFFFF00u;
constexpr u32 ValueColour = 0xFF00FFFFu;

} // namespace

CCharacterScreen::CCharacterScreen(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption,
                                   s32 id, CBitmap* heroSheet)
    : CGUIKestruneWindow(environment, parent, caption, Box(100, 100, Width, Height), id, true),
      m_pHeroSheet(heroSheet)
{
    // With the widths above x is (280 - 120) / 2 = 80, which centres the button; it ends at 260,
    // ten pixels above the lower edge.
    m_pClose = environment->addButton(Box((Width - CloseWidth) / 2, 240, CloseWidth, 20), this, -1,
                                      Text(L"STR_DLG_BTN_CLOSE").c_str());
}

CCharacterScreen::~CCharacterScreen() = default;

const THeroInfo* CCharacterScreen::PortraitEntry(const CHero& hero, const std::vector<THeroInfo>& table)
{
    // The fallback below needs an entry 0, so an empty table must be caught first. The result
    // points into the table and is valid only while the table is not resized.
    if (table.empty())
        return nullptr;
    return hero.m_HeroKind < table.size() ? &table[hero.m_HeroKind] : &table[0];
}

std::wstring CCharacterScreen::NameLine(const CHero& hero)
{
    return hero.ShownName() + qv::strf(L" (%s %hu)", Text(L"STR_DLG_AGE"), hero.m_Age);
}

std::vector<CCharacterScreen::TRow> CCharacterScreen::SheetRows(const CHero& hero)
{
    // The order must follow the values of EHeroAttr, since the loop below uses one index for both
    // the text and GetAttr.
    static const wchar_t* const AttrIds[CHero::AttrCount] = {
        L"STR_GAME_ATR_N_STR", L"STR_GAME_ATR_N_DEX", L"STR_GAME_ATR_N_VIT",
        L"STR_GAME_ATR_N_INT", L"STR_GAME_ATR_N_APP", L"STR_GAME_ATR_N_REP",
    };
    const struct {
        const wchar_t* id;
        uint8_t value;
    } resistances[] = {
        {L"STR_GAME_RES_N_COLD", hero.m_ColdRes},   {L"STR_GAME_RES_N_FIRE", hero.m_FireRes},
        {L"STR_GAME_RES_N_MAGIC", hero.m_MagicRes}, {L"STR_GAME_RES_N_MELEE", hero.m_MeleeRes},
        {L"STR_GAME_RES_N_POISON", hero.m_PoisonRes},
    };
    std::vector<TRow> rows;
    rows.reserve(14);
    for (unsigned a = 0; a < CHero::AttrCount; ++a)
        rows.push_back({15, 75 + 15 * static_cast<int>(a), qv::up_first(Text(AttrIds[a])),
                        qv::strf(L"%u", hero.GetAttr(static_cast<EHeroAttr>(a)))});
    int y = 75;
    for (const auto& resistance : resistances) {
        // The byte is widened to match %hu, and %% prints one percent sign, so 25 becomes "25%".
        rows.push_back({115, y, qv::up_first(Text(resistance.id)),
                        qv::strf(L"%hu%%", static_cast<unsigned short>(resistance.value))});
        y += 15;
    }
    uint16_t minimum = 0, maximum = 0, armour = 0, block = 0;
    hero.GetReport(minimum, maximum, armour, block);
    // The attributes end at 75 + 15 * 5 = 150, so the summary starts clear of them at 175.
    rows.push_back({15, 175, Text(L"STR_CHAR_DMG_REPORT"), qv::strf(L"%hu-%hu", minimum, maximum)});
    rows.push_back({15, 190, Text(L"STR_CHAR_AC_REPORT"), qv::strf(L"%hu", armour)});
    rows.push_back({15, 205, Text(L"STR_CHAR_BLOCK_REPORT"), qv::strf(L"%hu%%", block)});
    return rows;
}

bool CCharacterScreen::OnEvent(const SEvent& event)
{
    // CloseOrAbsorb runs only when the base window has not taken the event.
    return CGUIKestruneWindow::OnEvent(event) || CloseOrAbsorb(event, m_pClose, KeyC);
}

void CCharacterScreen::draw()
{
    if (!isVisible())
        return;
    CGUIKestruneWindow::draw();
    CGameContext* game = GameContext();
    const CHero* hero = game ? game->m_pHero : nullptr;
    if (hero) {
        const qv::CPoint at = GetWndPos();
        // Without a table entry or a sheet just the picture is left out; the frame, name and rows
        // still appear.
        if (const THeroInfo* portrait = PortraitEntry(*hero, game->m_HeroInfo); portrait && m_pHeroSheet) {
            m_pHeroSheet->SetClipIndex(portrait->pic);
            m_pHeroSheet->Draw(at.x + 15, at.y + 30, nullptr);
        }
        Gfx::DrawFrame(at.x + 15, at.y + 30, 32, 32, m_pDriver);
        Gfx::Text3D(NameLine(*hero), Box(at.x + 52, at.y + 30, 100, 20), video::SColor(NameColour), nullptr, false,
                    false);
        for (const TRow& row : SheetRows(*hero))
            Gfx::Value3D(row.label, row.value, qv::CPoint(at.x + row.x, at.y + row.y), video::SColor(LabelColour),
                         video::SColor(ValueColour), nullptr);
    }
    // Reached without a hero too, so the close button is still drawn, and after the sheet.
    drawChildren();
}

} // namespace gui
} // namespace eng
