#pragma once

// A small playing field for the tests of the monsters' turns and fights: the creature test context
// with a hero, a current location drawn from text rows, a seeded random source, the combat texts and
// hard-wired monster types, and helpers that place creatures as the location does.

#include "common/CreatureTestSupport.h"
#include "QVLib/CRnd.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/SEvent.h"
#include "game/base/CKestruneConfig.h"
#include "world/CLoc.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace monster_test {

// Monster types beyond the creature context's 0 wolf, 1 troll and 2 smith (all speed 40 but the
// troll's 100): 3 vampire (hurt only by item 50), 4 giant (large, 4 x 3), 5 golem (family 2),
// 6 ghost (family 6), 7 skeleton (family 5), 8 runner (speed 500), 22 slime (leaves object 95),
// 24 spider (poison), 66 wyvern (poison and paralysis), 67 jelly (paralysis). Every type from 3 on
// has 20 hit points, damage 3..3 and weight 30.
enum : uint16_t {
    WOLF = 0, TROLL = 1, SMITH = 2, VAMPIRE = 3, GIANT = 4, GOLEM = 5, GHOST = 6, SKELETON = 7,
    RUNNER = 8, SLIME = 22, SPIDER = 24, WYVERN = 66, JELLY = 67,
};

// Object types: 0 wall, 1 floor decoration (passable), 30 closed door, 32 open door, 95..98 trails
// and blood stains (passable). Item types 41 (ashes, durability 12) and 50 (silver blade).
class CFieldContext : public creature_test::CCreatureContext {
public:
    CFieldContext() : m_Config(L"")
    {
        m_Config.Reset();
        m_pConfig = &m_Config;
        m_pHero = &m_Hero;
        m_pCurLoc = &m_Loc;
        CStringResource::SetGame(&m_Strings);
        qv::CRnd::SetGenerator(qv::CRnd::MERSENNE_TWISTER);
        qv::CRnd::Reset(4711);

        m_Info.objects.resize(100);
        for (uint16_t passable : {1, 32, 95, 96, 97, 98})
            m_Info.objects[passable].flags = 1;
        m_Info.items.resize(60);
        m_Info.items[41].name = L"ashes";
        m_Info.items[41].durab = 12;
        m_Info.items[50].name = m_Info.items[50].nameb = m_Info.items[50].namem = L"silver blade";
        m_Info.items[50].category = 1;
        m_Info.monsters.resize(70);
        for (size_t t = 3; t < m_Info.monsters.size(); ++t) {
            TMonsterInfo& m = m_Info.monsters[t];
            m.name = m.nameb = m.named = m.namem = m.namemd = L"beast" + std::to_wstring(t);
            m.hp = 20;
            m.dmg1 = m.dmg2 = 3;
            m.weight = 30;
        }
        m_Info.monsters[GIANT].flags = 0x02;
        m_Info.monsters[GOLEM].family = 2;
        m_Info.monsters[GHOST].family = 6;
        m_Info.monsters[SKELETON].family = 5;
        m_Info.monsters[RUNNER].dexterity = 92;
        m_Info.monsters[WOLF].weight = 40;

        const wchar_t* texts[][2] = {
            {L"STR_GAME_MSG_ATTACK", L"You attack %s."},
            {L"STR_GAME_MSG_ATTACK_CRIT_DMG", L"Crit %s!"},
            {L"STR_GAME_MSG_ATTACK_LITTLE_DMG", L"Graze %s."},
            {L"STR_GAME_MSG_ATTACK_MOD_DMG", L"Wound %s."},
            {L"STR_GAME_MSG_ATTACK_NO_DMG", L"No harm to "},
            {L"STR_GAME_MSG_ATTACK_SER_DMG", L"Badly %s."},
            {L"STR_GAME_MSG_BITE_MISS", L"Snap."},
            {L"STR_GAME_MSG_MELEE_MISS", L"You miss %s."},
            {L"STR_GAME_MSG_MON_ATTACKS", L"%s attacks %s."},
            {L"STR_GAME_MSG_MON_DEATH", L"%s dies."},
            {L"STR_GAME_MSG_MON_ESCAPES", L"%s flees."},
            {L"STR_GAME_MSG_RANGEDHIT", L"%s hits %s"},
            {L"STR_GAME_MSG_RANGEDMISS", L"%s misses %s."},
            {L"STR_PRONOUN_IT", L"it"},
            {L"STR_PRONOUN_HER", L"her"},
            {L"STR_PRONOUN_HIM", L"him"},
        };
        for (const auto& t : texts)
            m_Strings.AddString(t[1], t[0]);
        m_Hero.m_HP = m_Hero.m_MaxHP = 50;
    }
    ~CFieldContext() override
    {
        CStringResource::SetGame(nullptr);
        qv::CRnd::Release();
    }

    // '#' wall, '.' open ground, '+' closed door, '/' open door, '>' stairs (a portal special object
    // on open ground), 'H' the hero (also on the monster map).
    void Map(const std::vector<std::string>& rows)
    {
        m_Loc.CreateLoc(L"Field", static_cast<uint16_t>(rows[0].size()), static_cast<uint16_t>(rows.size()), 0, 0);
        for (uint16_t y = 0; y < rows.size(); ++y)
            for (uint16_t x = 0; x < rows[y].size(); ++x)
                switch (rows[y][x]) {
                case '#': m_Loc.m_ObjectMap.At(x, y) = 0; break;
                case '+': m_Loc.AddSpecialObject(x, y, SOT_DOOR, 30, L"", DOOR_CLOSED); break;
                case '/': m_Loc.AddSpecialObject(x, y, SOT_DOOR, 32, L"", 0); break;
                case '>': m_Loc.AddSpecialObject(x, y, SOT_PORTAL, 1, L"", 0); break;
                case 'H': PlaceHero(x, y); break;
                default: break;
                }
    }

    void PlaceHero(int x, int y)
    {
        if (m_Hero.m_PosX < m_Loc.m_Width && m_Hero.m_PosY < m_Loc.m_Height &&
            m_Loc.m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY) == HERO_MARKER)
            m_Loc.m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY) = NO_MONSTER;
        m_Hero.m_PosX = static_cast<uint16_t>(x);
        m_Hero.m_PosY = static_cast<uint16_t>(y);
        m_Loc.m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY) = HERO_MARKER;
    }

    // A creature of the type placed as the location places one: index, id, presence, activity and
    // its cells (a large one's whole block) on the monster map.
    CMonster* Add(uint16_t type, int x, int y, uint32_t activity = AI_ATTACK, CMonster* creature = nullptr)
    {
        if (!creature)
            creature = new CMonster;
        creature->Create(type, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        creature->m_LocalIndex = static_cast<uint16_t>(m_Loc.m_Monsters.size());
        creature->m_ID = m_Loc.GetMonsterID(creature->m_LocalIndex);
        creature->m_Activity = activity;
        m_Loc.m_Monsters.push_back(creature);
        const bool large = creature->IsLarge();
        for (int dy = 0; dy < (large ? 3 : 1); ++dy)
            for (int dx = 0; dx < (large ? 4 : 1); ++dx)
                if (x + dx < m_Loc.m_Width && y + dy < m_Loc.m_Height)
                    m_Loc.m_MonsterMap.At(static_cast<uint16_t>(x + dx), static_cast<uint16_t>(y + dy)) =
                        creature->m_LocalIndex;
        return creature;
    }

    // A monster hostile to the hero.
    CMonster* AddHostile(uint16_t type, int x, int y)
    {
        CMonster* m = Add(type, x, y);
        m->AddEnemy(HERO_ID);
        return m;
    }

    uint16_t Occupant(int x, int y) { return m_Loc.m_MonsterMap.At(uint16_t(x), uint16_t(y)); }

    // A key press as the device reports it, with Shift or Ctrl held.
    static eng::SEvent KeyPress(unsigned key, bool shift = false, bool control = false)
    {
        eng::SEvent event{};
        event.Kind = eng::EK_KEY_INPUT;
        event.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>(key);
        event.Key.Pressed = true;
        event.Key.Shift = shift;
        event.Key.Control = control;
        return event;
    }

    // A mouse event at window pixel (x, y).
    static eng::SEvent Click(int x, int y, eng::EMOUSE_EVENT_KIND kind = eng::MK_LEFT_DOWN)
    {
        eng::SEvent event{};
        event.Kind = eng::EK_MOUSE_INPUT;
        event.Mouse.X = x;
        event.Mouse.Y = y;
        event.Mouse.Event = kind;
        return event;
    }

    // A key press through the routing of the location's pending command; whether it took the key.
    bool Press(unsigned key, bool control = false) { return RouteDirectionKey(m_Loc, KeyPress(key, false, control)); }

    bool Logged(const std::wstring& text) const
    {
        for (const auto& entry : m_Log)
            if (entry.first == text)
                return true;
        return false;
    }

    CKestruneConfig m_Config;
    CHero m_Hero;
    CLoc m_Loc;
};

// Redirects std::wcout while it lives.
class CConsoleCapture {
public:
    CConsoleCapture() : m_Old(std::wcout.rdbuf(m_Buffer.rdbuf())) {}
    ~CConsoleCapture() { std::wcout.rdbuf(m_Old); }
    CConsoleCapture(const CConsoleCapture&) = delete;
    CConsoleCapture& operator=(const CConsoleCapture&) = delete;
    std::wstring Text() const { return m_Buffer.str(); }

private:
    std::wostringstream m_Buffer;
    std::wstreambuf* m_Old;
};

} // namespace monster_test
