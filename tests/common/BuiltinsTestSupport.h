#pragma once

// A small game for the tests of the script built-ins and the game operations behind them: a
// world row of four cells ("town", the current location of 20 x 15 cells with the hero on (5, 5);
// "barrow", a cell without a location object; "field", a loaded location of 10 x 10 cells; and
// "void", a cell without a UID), script-language tables equal to the interface ones, and 27
// skill names "skill1" .. "skill27".
//
// Monster types: 0 "beast", 1 "townsman", 2 "wyrm" (flag 2: large, the dragon), 3 the NPC type
// "Brisca" / "merchant" (family 255). Item types: 9 "gold", 20 "seal" (category 18), 21 "arrow"
// (category 22), 22 "sword" (category 1). Object 1 is passable, object 5 is not.

#include "common/WorldTestSupport.h"

#include "creatures/CGroup.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "scripting/CGameplayInterface.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include "QVLib/CException.h"

#include <map>
#include <string>
#include <vector>

namespace btest {

class CBuiltinsGame : public wtest::CWorldContext {
public:
    CBuiltinsGame()
    {
        m_Info.monsters.resize(4);
        m_Info.monsters[3].hp = 10;
        m_Info.monsters[2].name = L"wyrm";
        m_Info.monsters[3].name = L"Brisca";
        m_Info.monsters[3].description = L"merchant";
        m_Info.monsters[3].family = 255;
        m_Info.objects[5].flags = 0;
        const wchar_t* items[][2] = {{L"gold", L"9"}, {L"seal", L"20"}, {L"arrow", L"21"}, {L"sword", L"22"}};
        for (auto& item : items)
            m_Info.items[std::stoi(item[1])].name = item[0];
        m_Info.items[21].category = 22;
        m_Info.items[22].category = 1;
        m_bScriptLangDiffers = true;
        m_ScriptInfo = m_Info;
        for (int i = 1; i <= 27; ++i)
            m_ScriptSkillNames.push_back(L"skill" + std::to_wstring(i));

        m_World.Resize(4, 1);
        const wchar_t* uids[] = {L"town", L"barrow", L"field", L""};
        for (uint16_t x = 0; x < 4; ++x)
            m_World.m_Cells.At(x, 0).m_UID = uids[x];
        Make(m_Town, 0, L"Town", 20, 15);
        Make(m_Field, 2, L"Field", 10, 10);
        m_pWorld = &m_World;
        m_pHero = &m_Hero;
        m_pGameplayInterface = &m_Gameplay;
        m_pCurLoc = &m_Town;
        m_Hero.m_PosX = 5;
        m_Hero.m_PosY = 5;
        m_Town.m_MonsterMap.At(5, 5) = HERO_MARKER;
        wtest::Write("Data/Scripts/npc.k", "");
        wtest::Write("Data/Scripts/dragon.k", "");
    }
    ~CBuiltinsGame() override
    {
        for (CGroup* g : m_Groups)
            delete g;
        m_Groups.clear();
        m_Town.DestroyLoc();
        m_Field.DestroyLoc();
        for (uint16_t x = 0; x < 4; ++x)
            m_World.m_Cells.At(x, 0).m_pLoc = nullptr;
        m_pWorld = nullptr;
        m_pHero = nullptr;
        m_pCurLoc = nullptr;
    }

    // A creature appended the way placing does: index, id, cell; an NPC joins the game's list.
    CMonster* Add(CLoc& loc, uint16_t type, uint16_t x, uint16_t y, bool npc = false)
    {
        CMonster* creature = npc ? new CNpc(L"Brisca", L"npc.k", type, x, y, AI_IDLE) : new CMonster;
        if (!npc)
            creature->Create(type, x, y);
        creature->m_LocalIndex = static_cast<uint16_t>(loc.m_Monsters.size());
        creature->m_ID = loc.GetMonsterID(creature->m_LocalIndex);
        loc.m_Monsters.push_back(creature);
        loc.m_MonsterMap.At(x, y) = creature->m_LocalIndex;
        if (npc) {
            CNpc* n = static_cast<CNpc*>(creature);
            n->m_NpcIndex = static_cast<uint16_t>(m_NPCs.size());
            m_NPCs.push_back(n);
        }
        return creature;
    }

    // The game's kill statistics and battles, reduced to what the built-ins ask: the types with a
    // kill, the battles asked for, and a winner per battle name ("Battle not found: " without one).
    bool IsNpcAlive(const std::wstring& name, const std::wstring& description) const override
    {
        return name == L"Brisca" && description == L"merchant" && !m_bBriscaKilled;
    }
    void Battle(const std::wstring& first, const std::wstring& second, const std::wstring& name) override
    {
        m_BattleCalls.push_back(first + L"|" + second + L"|" + name);
    }
    std::wstring GetBattleWinner(const std::wstring& battle) const override
    {
        const auto it = m_Winners.find(battle);
        if (it == m_Winners.end())
            throw qv::CException(L"Battle not found: " + battle, __LINE__, L"test", L"GetBattleWinner", true);
        return it->second;
    }
    bool m_bBriscaKilled = false;
    std::vector<std::wstring> m_BattleCalls;
    std::map<std::wstring, std::wstring> m_Winners;

    CWorld m_World;
    CLoc m_Town;
    CLoc m_Field;
    CHero m_Hero;
    CGameplayInterface m_Gameplay;

private:
    void Make(CLoc& loc, uint16_t cell, const wchar_t* name, uint16_t width, uint16_t height)
    {
        loc.CreateLoc(name, width, height, 0, 0);
        loc.m_Flags = LF_LOADED | LF_VISITED;
        loc.m_pWorldLoc = &m_World.m_Cells.At(cell, 0);
        m_World.m_Cells.At(cell, 0).m_pLoc = &loc;
    }
};

} // namespace btest
