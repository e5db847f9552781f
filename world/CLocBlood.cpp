// The hero's bite: blood drunk or collected into an empty vial.

#include "world/CLoc.h"

#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "items/CItem.h"
#include "items/CItemRef.h"
#include "script/TQuestItem.h"
#include "world/CGameContext.h"

#include <vector>

namespace {

constexpr uint16_t EmptyVial = 54;
constexpr uint16_t VialOfBlood = 55;
constexpr uint16_t BiteChance = 75;

void Log(CGameContext& game, const std::wstring& text, ELogMsgType type)
{
    game.LogMsg(text.c_str(), type, false);
}

} // namespace

void CLoc::SuckBlood(bool intoVial, uint16_t x, uint16_t y)
{
    CGameContext* game = GameContext();
    if (!game || !game->m_pHero)
        return;
    CHero& hero = *game->m_pHero;
    CMonster* victim = GetMonster(x, y);
    std::vector<CItemRef> vials;
    if (victim && intoVial) {
        TQuestItem query(EmptyVial);
        query.m_Count = 1;
        unsigned total = 0;
        hero.FindInvItem(query, vials, total);
        if (vials.empty())
            Log(*game, CreatureStrings().GetString(L"STR_GAME_MSG_NO_VIAL"), LMT_INFO);
    }
    if (victim && (!intoVial || !vials.empty())) {
        const std::wstring name = victim->GetStatName(CASE_B, false);
        Log(*game, CheckedStrf(CreatureStrings().GetString(L"STR_GAME_MSG_BITE"), L"%s", name), LMT_WARNING);
        bool hit = false;
        victim->Bitten(HERO_ID, BiteChance, hit);
        if (hit && intoVial) {
            hero.TakeItem_Partial(vials.front(), 1);
            const CItem blood(VialOfBlood, 1, 0, 0, 0, 0, 0, 0, 0);
            // What the inventory cannot take is put down on the hero's cell rather than lost.
            if (hero.InvAdd(blood) != CHero::InvAdded && hero.m_PosX < m_Width && hero.m_PosY < m_Height)
                AddItem(hero.m_PosX, hero.m_PosY, blood);
            Log(*game, CreatureStrings().GetString(L"STR_GAME_MSG_NEW_VIAL_BLOOD"), LMT_INFO);
        } else if (hit && hero.m_States.IsState(ST_VAMPIRE)) {
            // A blood drinker feeds straight from the wound: a vial's worth, no vial left over.
            CItem blood(VialOfBlood, 1, 0, 0, 0, 0, 0, 0, 0);
            hero.Eat(blood, false, false);
        }
    }
    game->EndTurn();
}
