/*
 * Picks the string table for creature texts, looks up a state's message by its type and kind, and
 * puts a creature's name into a text. StateMessage returns the raw text, and FormatWithName
 * completes it.
 */
#include "creatures/CreatureText.h"

#include "game/base/CStringResource.h"
#include "world/CGameContext.h"

CStringResource& CreatureStrings()
{
    CGameContext* context = GameContext();
    return context && context->m_pStrings ? *context->m_pStrings : CStringResource::Game();
}

std::wstring StateMessage(EStateType type, StateMessageKind kind)
{
    CStringResource& strings = CreatureStrings();
    const int anchor = strings.GetIntID(L"STR_GAME_STATE_BEGIN");
    // For ST_POISONED (2) the creature's message is entry 3 x 2 - 1, five after the anchor.
    return strings.GetString(anchor + 3 * static_cast<int>(type) - static_cast<int>(kind));
}

std::wstring FormatWithName(const std::wstring& text, const std::wstring& name)
{
    std::wstring out;
    out.reserve(text.size() + name.size());
    bool named = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size()) {
            if (text[i + 1] == L'%') {
                out += L'%';
                ++i;
                continue;
            }
            // The name is appended without being scanned, so a percent sign in it survives.
            if (text[i + 1] == L's' && !named) {
                out += name;
                named = true;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
