/*
 * Turns a unique item into the text lines of its box and works out where that box stands.
 * UniqueItemDescLines finds the bonus set through the item's type and passes each bonus to
 * BonusLine, which takes the words from the string table, the spell table or the skill names. The
 * layout works on measured sizes alone, so a caller makes the lines first, measures them and then
 * asks for the layout.
 */
#include "items/UniqueItemDesc.h"

#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "game/base/CStringResource.h"
#include "items/CItem.h"
#include "world/CGameContext.h"
#include "world/GameStruct.h"

#include <algorithm>
#include <cwctype>

namespace {

CStringResource& Strings(const CGameContext& game)
{
    return game.m_pStrings ? *game.m_pStrings : CStringResource::Game();
}

std::wstring Plus(int32_t amount)
{
    return qv::strf(L" +%u", static_cast<unsigned>(amount));
}

const wchar_t* ResistanceText(int32_t target)
{
    switch (target) {
    case 1: return L"STR_GAME_RES_N_FIRE";
    case 2: return L"STR_GAME_RES_N_COLD";
    case 3: return L"STR_GAME_RES_N_MAGIC";
    case 4: return L"STR_GAME_RES_N_MELEE";
    case 5: return L"STR_GAME_RES_N_POISON";
    default: return nullptr;
    }
}

// The line of one bonus; false when the bonus shows none.
bool BonusLine(const CGameContext& game, const TUniqueBonusData& bonus, std::wstring& line)
{
    CStringResource& strings = Strings(game);
    // Attribute, spell and skill targets use the low 16 bits of the parameter; the resistance case
    // takes the whole value.
    const uint16_t target = static_cast<uint16_t>(bonus.m_Param);
    switch (bonus.m_Kind) {
    case 1: {
        // Attribute names are read from consecutive string ids, so target 2 gives the text two ids
        // after the first.
        std::wstring name = strings.GetString(strings.GetIntID(L"STR_GAME_ATR_N_STR") + target);
        if (!name.empty())
            name[0] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(name[0])));
        line = name + Plus(bonus.m_Value);
        return true;
    }
    case 2:
        if (target >= game.m_Info.spells.size())
            return false;
        line = game.m_Info.spells[target].name + Plus(bonus.m_Value);
        return true;
    case 3:
        if (target > LastNamedSkill)
            return false;
        line = game.GetSkillName(target, false) + Plus(bonus.m_Value);
        return true;
    case 4: {
        const wchar_t* id = ResistanceText(bonus.m_Param);
        if (!id)
            return false;
        line = strings.GetString(id) + Plus(bonus.m_Value);
        return true;
    }
    case 5: line = strings.GetString(L"STR_BONUS_SELF_DAMAGE") + Plus(bonus.m_Value); return true;
    case 6: line = strings.GetString(L"STR_BONUS_DAMAGE") + Plus(bonus.m_Value); return true;
    case 7: line = strings.GetString(L"STR_BONUS_AC") + Plus(bonus.m_Value); return true;
    case 8: line = strings.GetString(L"STR_BONUS_VAMPIRISM"); return true;
    case 9: line = strings.GetString(L"STR_BONUS_FEED"); return true;
    case 10: line = strings.GetString(L"STR_BONUS_HUNGER"); return true;
    case 11: line = strings.GetString(L"STR_BONUS_STRAIN"); return true;
    default: return false;
    }
}

} // namespace

std::vector<std::wstring> UniqueItemDescLines(const CItem& item)
{
    std::vector<std::wstring> lines;
    const CGameContext* game = GameContext();
    if (!game || !item.IsValid() || !item.IsUnique())
        return lines;
    lines.push_back(item.GetStatName(CASE_NA, true, false, false));
    lines.emplace_back();
    // The low 16 bits of the type's data are the set number: 0x00030012 gives set 18.
    const uint16_t set = static_cast<uint16_t>(game->m_Info.items[item.m_Type].data & 0xFFFFu);
    const auto found = game->m_UniqueBonus.find(set);
    if (found == game->m_UniqueBonus.end()) {
        lines.push_back(Strings(*game).GetString(L"STR_BONUS_NONE"));
        return lines;
    }
    for (const TUniqueBonusData& bonus : found->second) {
        std::wstring line;
        // A bonus without a line is left out rather than shown as a blank row.
        if (BonusLine(*game, bonus, line))
            lines.push_back(line);
    }
    return lines;
}

TUniqueDescLayout UniqueItemDescLayout(const std::vector<TLineSize>& lines, int32_t pointerX, int32_t pointerY)
{
    TUniqueDescLayout layout;
    int32_t widest = 0, heights = 0;
    for (const TLineSize& size : lines) {
        widest = std::max(widest, size.m_Width);
        heights += size.m_Height;
    }
    layout.m_Width = widest + 6;
    layout.m_Height = heights + 9;
    layout.m_X = pointerX + 16;
    // Subtracting heights, not m_Height, leaves the lower edge 9 pixels below the pointer. Two
    // lines of 14 pixels and pointerY 200 give top 172, height 37 and lower edge 209.
    layout.m_Y = pointerY - heights;
    layout.m_TextX = layout.m_X + 3;
    layout.m_TextY = layout.m_Y + 3;
    layout.m_TextWidth = layout.m_Width - 6;
    // Rows are evenly spaced by the last line's height; the empty check keeps back() off an empty
    // vector.
    layout.m_LineHeight = lines.empty() ? 0 : lines.back().m_Height;
    return layout;
}
