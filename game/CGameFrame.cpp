// The game screen of a frame in the editor and playing states and the overlays above the GUI.

#include "game/CGame.h"

#include "QVLib/Serialization.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "engine/IEngineDevice.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CAutoMap.h"
#include "game/CIcons.h"
#include "game/CMet.h"
#include "game/CQuickSpells.h"
#include "game/EngineWrap.h"
#include "game/Gfx.h"
#include "game/base/CTime.h"

namespace {

// Colours are packed with alpha in the top byte, then red, green and blue, so a leading FF is
// fully opaque.
constexpr unsigned White = 0xFFFFFFFFu;
constexpr unsigned Yellow = 0xFFFFFF00u;
constexpr unsigned Green = 0xFF00FF00u;
constexpr unsigned Orange = 0xFFFF9F05u;
// Black at alpha 192: the band behind the status line and the save progress.
constexpr unsigned Band = 0xC0000000u;

eng::gui::IGUIFont* DefaultFont()
{
    return eng::gui::IGUIFontFactory::DefaultFont;
}

} // namespace

// Paints back to front: the interface bitmap, then the field, then the parts that lie over them,
// so moving a call changes what covers what. Each part is tested for null first and is skipped
// when it does not exist.
void CGame::DrawGameScreen()
{
    m_Bitmaps[BMP_INTERFACE].Draw(0, 0, nullptr);
    DrawField();

    if (m_pMet)
        m_pMet->Draw();
    if (m_pQuickSpells)
        m_pQuickSpells->Draw();
    if (m_pTimeText)
        m_pTimeText->setText(CTime::GetGameTimeStr().c_str());
    if (m_pIcons && m_pHero)
        m_pIcons->Draw(m_pHero->m_States);
    if (m_pAutoMap)
        m_pAutoMap->Draw();

    if (m_pHero)
        Gfx::Text3D(m_pHero->ShownName(), MakeTVRect(664, 3, 100, 13), eng::video::SColor(White), nullptr, false, false);

    // The band is drawn only behind a visible, non-empty text, and the text pointer is tested
    // before its first character is read. It spans x 5 to 645 and starts 3 pixels above the text.
    if (m_pStatusText && m_pStatusText->isVisible() && m_pStatusText->getText() && *m_pStatusText->getText()) {
        const eng::core::rect<int>& at = m_pStatusText->getAbsolutePosition();
        m_pDevice->getVideoDriver()->draw2DRectangle(
            eng::video::SColor(Band), eng::core::rect<int>(5, at.upperLeft.y - 3, 645, at.lowerRight.y));
    }
}

void CGame::DrawObjectCounts()
{
    eng::gui::IGUIFont* font = DefaultFont();
    if (!font)
        return;
    font->draw(qv::strf(L"Game objects: %u", qv::ISerializable::GetObjectCount()).c_str(), MakeTVRect(5, 20, 200, 20),
               eng::video::SColor(Yellow), false, false);
    font->draw(L"Friend list:", MakeTVRect(545, 20, 100, 100), eng::video::SColor(Green), false, false);
    if (!m_pHero)
        return;
    // Friends start one 20-pixel row below the heading at y 20, so the third one lands at y 80.
    int top = 40;
    for (uint32_t id : m_pHero->m_Friends) {
        // The id is cut to 16 bits and padded to four digits, so 7 shows as 0007.
        font->draw(qv::strf(L" %04hu", static_cast<unsigned short>(id)).c_str(), MakeTVRect(545, top, 100, 600),
                   eng::video::SColor(Green), false, false);
        top += 20;
    }
}

void CGame::DrawSaveProgress()
{
    // The band comes before the font test, so it appears even when there is no font for the text.
    m_pDevice->getVideoDriver()->draw2DRectangle(eng::video::SColor(Band), MakeTVRect(5, 480, 640, 20));
    eng::gui::IGUIFont* font = DefaultFont();
    if (!font)
        return;
    // One dot is added per unit of progress, so 3 gives three dots. The count must not be
    // negative, because the cast would make it a huge length.
    const qvstring text = m_Strings.GetString(L"STR_GAME_SAVING") + qvstring(static_cast<size_t>(m_SaveProgress), L'.');
    font->draw(text.c_str(), MakeTVRect(5, 480, 200, 20), eng::video::SColor(Orange), false, false);
}
