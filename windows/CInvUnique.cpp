// The description box of unique items: when the pointer has rested a second over a unique item
// and nothing is dragged, a box beside the pointer names the item and lists its bonuses. The lines
// are built afresh in every frame that draws the box.

#include "windows/CInv.h"

#include "QVLib/qvstring.h"
#include "engine/gui-ext/CGUIKestruneSkin.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"
#include "game/base/CStringResource.h"
#include "windows/IInvHost.h"
#include "world/CGameContext.h"

#include <cwctype>
#include <vector>

namespace eng {
namespace gui {

namespace {

constexpr uint8_t FlagUnique = 0x01;
constexpr uint32_t HoverDelay = 1000; // ms
constexpr uint16_t LastSkill = 27;

std::wstring WithAmount(const std::wstring& name, int32_t amount)
{
    return qv::strf(L"%s +%u", name, static_cast<unsigned>(amount));
}

// The description line of one bonus; false for kinds that give none.
bool BonusLine(const TInvBonus& bonus, std::wstring& line)
{
    CStringResource& strings = CStringResource::Game();
    const CGameContext* game = GameContext();
    const uint16_t param = static_cast<uint16_t>(bonus.m_Param);
    switch (bonus.m_Kind) {
    case 1: {
        std::wstring name = strings.GetString(strings.GetIntID(L"STR_GAME_ATR_N_STR") + param);
        if (!name.empty())
            name[0] = static_cast<wchar_t>(std::towupper(name[0]));
        line = WithAmount(name, bonus.m_Value);
        return true;
    }
    case 2:
        line = WithAmount(game && param < game->m_Info.spells.size() ? game->m_Info.spells[param].name : qvstring(),
                          bonus.m_Value);
        return true;
    case 3:
        if (!game || param > LastSkill)
            return false;
        line = WithAmount(game->GetSkillName(param, false), bonus.m_Value);
        return true;
    case 4: {
        static const wchar_t* const Resistances[] = {L"STR_GAME_RES_N_FIRE", L"STR_GAME_RES_N_COLD",
                                                     L"STR_GAME_RES_N_MAGIC", L"STR_GAME_RES_N_MELEE",
                                                     L"STR_GAME_RES_N_POISON"};
        if (bonus.m_Param < 1 || bonus.m_Param > 5)
            return false;
        line = WithAmount(strings.GetString(Resistances[bonus.m_Param - 1]), bonus.m_Value);
        return true;
    }
    case 5: line = WithAmount(strings.GetString(L"STR_BONUS_SELF_DAMAGE"), bonus.m_Value); return true;
    case 6: line = WithAmount(strings.GetString(L"STR_BONUS_DAMAGE"), bonus.m_Value); return true;
    case 7: line = WithAmount(strings.GetString(L"STR_BONUS_AC"), bonus.m_Value); return true;
    case 8: line = strings.GetString(L"STR_BONUS_VAMPIRISM"); return true;
    case 9: line = strings.GetString(L"STR_BONUS_FEED"); return true;
    case 10: line = strings.GetString(L"STR_BONUS_HUNGER"); return true;
    case 11: line = strings.GetString(L"STR_BONUS_STRAIN"); return true;
    default: return false;
    }
}

} // namespace

void CInv::DrawUniqueItemDesc()
{
    if (!s_pHost || s_pHost->RealTime() - m_HoverTime < HoverDelay || m_DragItem.m_Count != 0)
        return;
    const uint16_t id = DetectID(qv::CPoint(m_MousePos.x - GetWndX(), m_MousePos.y - GetWndY()));
    if (id == 0)
        return;
    const CItem item = *IDToRef(id);
    const CGameContext* game = GameContext();
    if (item.m_Count == 0 || item.IsCorpse() || !game || item.m_Type >= game->m_Info.items.size())
        return;
    const TItemInfo& info = game->m_Info.items[item.m_Type];
    if (!(info.flags & FlagUnique))
        return;

    std::vector<std::wstring> lines;
    lines.push_back(item.GetStatName(CASE_NA, true, false, false));
    lines.push_back(L"");
    std::vector<TInvBonus> bonuses;
    if (!s_pHost->UniqueBonuses(static_cast<uint16_t>(info.data & 0xFFFF), bonuses)) {
        lines.push_back(CStringResource::Game().GetString(L"STR_BONUS_NONE"));
    } else {
        std::wstring line;
        for (const TInvBonus& bonus : bonuses)
            if (BonusLine(bonus, line))
                lines.push_back(line);
    }

    IGUIFont* font = IGUIFontFactory::DefaultFont;
    if (!font)
        return;
    s32 widest = 0, heights = 0, last = 0;
    for (const std::wstring& line : lines) {
        const core::dimension2d<s32> size = font->getDimension(line.c_str());
        widest = size.width > widest ? size.width : widest;
        heights += size.height;
        last = size.height;
    }
    const s32 w = widest + 6, h = heights + 9;
    const s32 x = m_MousePos.x + 16, y = m_MousePos.y - heights;
    if (auto* skin = dynamic_cast<CGUIKestruneSkin*>(getEnvironment()->getSkin()))
        skin->draw3DWindowBackgroundAlpha(core::rect<s32>(x, y, x + w, y + h), 200, true,
                                          video::SColor(0x96C0C0FF));
    core::rect<s32> text(x + 3, y + 3, x + 3 + w - 6, y + 3 + last);
    for (size_t i = 0; i < lines.size(); ++i) {
        s_pHost->DrawText3D(lines[i], text, video::SColor(i == 0 ? 0xFFE7DBA3 : 0xFFFFFFFF), i == 0);
        text.upperLeft.y += last;
        text.lowerRight.y += last;
    }
}

} // namespace gui
} // namespace eng
