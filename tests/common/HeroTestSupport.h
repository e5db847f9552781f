#pragma once

// Set-up of the hero tests: the creature context with the hero's message texts, skill names, one
// portrait, a fresh hero (DEX, STR and VIT at level 10, INT 4) in an empty 10 x 10 location, and
// the STD generator of qv::CRnd. Plain message texts are their own ids; the formatted ones are
// "<id> %s", the attack texts "%s attacks %s" and "%s misses %s". Skill n is named "skill n" (the
// entry before "STR_OTHER_SKILL_SIDEARMS" is "skill 0").

#include "QVLib/CRnd.h"
#include "common/CreatureTestSupport.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "world/CLoc.h"

#include <algorithm>
#include <memory>
#include <string>

namespace hero_test {

class CHeroContext : public creature_test::CCreatureContext {
public:
    CHeroContext()
    {
        for (const wchar_t* id :
             {L"STR_GAME_MSG_EXHAUSTED", L"STR_GAME_MSG_STARVING", L"STR_GAME_MSG_HUNGRY", L"STR_GAME_MSG_STRAINED",
              L"STR_GAME_MSG_CANT_REST", L"STR_SEARCH_FAIL", L"STR_OTHER_SKILL_USED_TOO_OFTEN",
              L"STR_FIRSTAID_STOPPED_BLEEDING", L"STR_FIRSTAID_REDUCED_BLEEDING", L"STR_FIRSTAID_STOPPED_POISONING",
              L"STR_FIRSTAID_REDUCED_POISONING", L"STR_FIRSTAID_NOPOINT", L"STR_GAME_MSG_BOX_FATAL",
              L"STR_GAME_MSG_NOMELEE", L"STR_GAME_MSG_MELEE_FATAL_MISS", L"STR_GAME_MSG_HIT_FROZEN_THING",
              L"STR_GAME_MSG_SHIELD_BLOCK", L"STR_GAME_MSG_HITS_HEAD", L"STR_GAME_MSG_HELM_BLOCK",
              L"STR_GAME_MSG_ARMOR_BLOCK", L"STR_GAME_MSG_NO_DMG", L"STR_GAME_MSG_DEATH", L"STR_GAME_MSG_DEATH2",
              L"STR_STATS_DEATHLOC_UNDERGROUND", L"STR_STATS_DEATHLOC_CITY", L"STR_STATS_DEATHLOC_VILLAGE"})
            m_Strings.AddString(id, id);
        for (const wchar_t* id : {L"STR_OTHER_SKILL_LEARN", L"STR_OTHER_SKILL_LEVEL", L"STR_OTHER_SPELL_LEARN",
                                  L"STR_GAME_MSG_WEAPON_FALL"})
            m_Strings.AddString(std::wstring(id) + L" %s", id);
        // The defence of a monster the hero strikes: a miss, or a blow and the wound it leaves.
        m_Strings.AddString(L"miss %s", L"STR_GAME_MSG_MELEE_MISS");
        m_Strings.AddString(L"hit %s", L"STR_GAME_MSG_ATTACK");
        for (const wchar_t* id : {L"STR_GAME_MSG_ATTACK_LITTLE_DMG", L"STR_GAME_MSG_ATTACK_MOD_DMG",
                                  L"STR_GAME_MSG_ATTACK_SER_DMG", L"STR_GAME_MSG_ATTACK_CRIT_DMG"})
            m_Strings.AddString(L"wound %s", id);
        m_Strings.AddString(L"%s attacks %s", L"STR_GAME_MSG_MON_ATTACKS");
        m_Strings.AddString(L"%s misses %s", L"STR_GAME_MSG_MON_MISS");
        m_Strings.AddString(L"you", L"STR_GAME_MSG_YOU");
        m_Strings.AddString(L"skill 0", L"STR_SKILL_BEFORE_SIDEARMS");
        m_Strings.AddString(L"skill 1", L"STR_OTHER_SKILL_SIDEARMS");
        for (int n = 2; n <= 28; ++n)
            m_Strings.AddString(L"skill " + std::to_wstring(n), L"STR_SKILL_" + std::to_wstring(n));
        m_HeroInfo.resize(2);
        m_HeroInfo[1].gender = 1;
        TItemInfo bread;
        bread.name = bread.nameb = bread.namem = bread.namemd = L"bread";
        bread.category = 19;
        bread.durab = 10;
        m_Info.items.push_back(bread); // type 10
        m_Info.spells.resize(3);
        m_Info.spells[0].name = L"spark";
        m_Info.spells[1].name = L"frost";
        m_Info.spells[2].name = L"mend";

        qv::CRnd::SetGenerator(qv::CRnd::STD);
        qv::CRnd::Reset(1);
        m_Hero = std::make_unique<CHero>();
        m_Hero->DefaultAttr();
        m_Hero->Reset(0);
        m_Hero->m_Name = L"Ayla";
        m_pHero = m_Hero.get();
        m_Loc.CreateLoc(L"test", 10, 10, 0, 0);
        m_pCurLoc = &m_Loc;
        m_State = GS_PLAYING;
    }
    ~CHeroContext() override { m_pCurLoc = nullptr; }

    CHero& Hero() { return *m_Hero; }

    // A creature of the monster type on (x, y), with its index in the creature list.
    CMonster& AddCreature(uint16_t type, uint16_t x, uint16_t y, bool hostile)
    {
        auto* creature = new CMonster();
        creature->Create(type, x, y);
        creature->m_LocalIndex = static_cast<uint16_t>(m_Loc.m_Monsters.size());
        if (hostile)
            creature->AddEnemy(CGroupMember::HeroID);
        m_Loc.m_Monsters.push_back(creature);
        m_Loc.m_MonsterMap.At(x, y) = creature->m_LocalIndex;
        return *creature;
    }

    // How many log lines hold exactly this text.
    // Lines the struck monster's defence logged: its miss or its wound.
    size_t Defences() const
    {
        return static_cast<size_t>(std::count_if(m_Log.begin(), m_Log.end(), [](const auto& line) {
            return line.first.rfind(L"miss ", 0) == 0 || line.first.rfind(L"hit ", 0) == 0;
        }));
    }

    size_t Logged(const std::wstring& text) const
    {
        return static_cast<size_t>(std::count_if(m_Log.begin(), m_Log.end(),
                                                 [&](const auto& line) { return line.first == text; }));
    }

    CLoc m_Loc;

private:
    std::unique_ptr<CHero> m_Hero;
};

} // namespace hero_test
