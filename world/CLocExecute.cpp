// The hero's use of the special object of a cell.

#include "world/CLoc.h"

#include "QVLib/CException.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "script/TQuestItem.h"
#include "world/CGameContext.h"

namespace {

constexpr uint16_t NoKey = 0xFFFE;

void Say(const std::wstring& text)
{
    if (CGameContext* game = GameContext())
        game->LogMsg(text.c_str(), LMT_INFO, false);
}

// The first name of the key's item type; "" for a type beyond the item table.
std::wstring KeyName(uint16_t key)
{
    const CGameContext* game = GameContext();
    return game && key < game->m_Info.items.size() ? game->m_Info.items[key].name : std::wstring();
}

std::wstring Formatted(const wchar_t* id, const std::wstring& argument)
{
    const std::wstring format = CreatureStrings().GetString(id);
    return CheckedStrf(format, L"%s", argument);
}

bool HeroHasKey(uint16_t key)
{
    const CGameContext* game = GameContext();
    return game && game->m_pHero && game->m_pHero->HasItem(TQuestItem(key));
}

} // namespace

void CLoc::ExecuteSpecialObject(uint16_t x, uint16_t y, bool)
{
    TSpecialObject& special = m_SpecialMap.At(x, y);
    if (!special.m_Present)
        throw qv::CException(
            L"Incorrect function argument - CLoc::ExecuteSpecialObject, no special object at specified position!",
            __LINE__, L"Loc", L"ExecuteSpecialObject", true);
    if (special.m_Type != SOT_DOOR)
        return;
    const uint32_t flags = special.m_Param >> 16;
    const uint16_t key = static_cast<uint16_t>(special.m_Param & 0xFFFF);
    if ((flags & 0x1) == 0)
        return;
    if (flags & 0x2) {
        if (key != NoKey && !HeroHasKey(key)) {
            Say(Formatted(L"STR_GAME_MSG_NO_KEY", KeyName(key)));
            return;
        }
        special.m_Param = ((flags & 0xFFFD) << 16) | key;
        // A door locked without a key names no item.
        Say(Formatted(L"STR_GAME_MSG_DOOR_UNLOCK", qv::up_first(KeyName(key))));
        return;
    }
    special.m_Param = ((flags & 0xFFFE) << 16) | key;
    special.m_Value = static_cast<uint16_t>(special.m_Value + 2);
    m_WayTemplate.At(x, y) = 0;
    Say(CreatureStrings().GetString(L"STR_GAME_MSG_DOOR_OPEN"));
}
