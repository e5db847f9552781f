/*
 * Builds a miniature game database in memory, so item tests can rely on known numbers. The two
 * builder functions fill single records, and the context's constructor puts them into the info
 * tables by position, then registers the texts and points the game's string and config pointers at
 * its own members. The context must therefore outlive any code that looks up a text or setting.
 * The language starts as "en" and can be changed during a test.
 */
#pragma once

// Small game-data tables and texts for the item tests, installed through a test game context.
// Item types: 0 stone (never wears), 1 sword, 2 shield, 3 helm, 4 armour, 5 ring, 6 apple (food),
// 7 arrow, 9 gold, 146 cast, 158 mould (others plain fillers). Monsters: 0 wolf, 1 Brisca (a
// person). Materials: 0 none, 1 random, 2 iron (durability x 1.5, weight x 2, damage and armour
// x 1.5), 3 lead (weight x 3000, damage x 200), 4..9 plain.

#include "QVLib/CVariant.h"
#include "common/TestGameContext.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "world/GameStruct.h"

#include <string>

namespace ktest {

// The name forms are derived with distinct endings, so a test can tell which one was used: "sword"
// gives "sword-b", "swords" and "swords-md". Omitted damage and armour values are zero.
inline TItemInfo MakeItemInfo(const wchar_t* name, uint8_t category, uint16_t durab, uint16_t weight, uint8_t dmg1 = 0,
                              uint8_t dmg2 = 0, uint8_t ac = 0)
{
    TItemInfo info;
    info.name = name;
    info.nameb = std::wstring(name) + L"-b";
    info.namem = std::wstring(name) + L"s";
    info.namemd = std::wstring(name) + L"s-md";
    info.indefinite = L"a";
    info.category = category;
    info.durab = durab;
    info.weight = weight;
    info.dmg1 = dmg1;
    info.dmg2 = dmg2;
    info.ac = ac;
    return info;
}

inline TMatInfo MakeMatInfo(const wchar_t* name, float diffmod, float weighmod, float parammod)
{
    TMatInfo m;
    m.name = name;
    m.diffmod = diffmod;
    m.weighmod = weighmod;
    m.parammod = parammod;
    return m;
}

class CItemTestContext : public CTestGameContext {
public:
    CItemTestContext() : m_Config(L"config")
    {
        std::vector<TItemInfo>& items = m_Info.items;
        // Sized to 160 so that the highest type used, 158, is a valid index. Types not assigned
        // below, such as 8, stay fillers.
        items.resize(160, MakeItemInfo(L"filler", 18, 0, 1));
        items[0] = MakeItemInfo(L"stone", 18, 0, 1);
        items[1] = MakeItemInfo(L"sword", 1, 20, 30, 2, 5);
        items[2] = MakeItemInfo(L"shield", 9, 40, 50, 0, 0, 3);
        items[3] = MakeItemInfo(L"helm", 10, 10, 20, 0, 0, 2);
        items[4] = MakeItemInfo(L"armour", 11, 10, 80, 0, 0, 5);
        items[5] = MakeItemInfo(L"ring", 12, 4, 1);
        items[6] = MakeItemInfo(L"apple", 19, 5, 1);
        items[7] = MakeItemInfo(L"arrow", 5, 2, 1, 1, 3);
        items[9] = MakeItemInfo(L"gold", 17, 0, 0);
        items[146] = MakeItemInfo(L"cast", 18, 10, 5);
        items[158] = MakeItemInfo(L"mould", 18, 10, 5);

        TMonsterInfo wolf;
        wolf.name = L"wolf";
        wolf.named = L"wolf-d";
        wolf.weight = 40;
        TMonsterInfo brisca;
        brisca.name = L"Brisca";
        brisca.named = L"brisca-d";
        // Sets the person apart from the wolf, whose family keeps its default.
        brisca.family = 255;
        brisca.weight = 60;
        m_Info.monsters = {wolf, brisca};

        // A material's number is its position here, so the order matters. Lead's factors are large
        // enough to leave small integer ranges: a sword's weight of 30 becomes 90000, over 16
        // bits, and its damage of 5 becomes 1000, over 8 bits.
        m_Info.materials = {MakeMatInfo(L"none", 1.0f, 1.0f, 1.0f), MakeMatInfo(L"random", 1.0f, 1.0f, 1.0f),
                            MakeMatInfo(L"iron", 1.5f, 2.0f, 1.5f), MakeMatInfo(L"lead", 1.0f, 3000.0f, 200.0f)};
        // Starts at 4 because four entries already exist; the names run from "mat4" to "mat9",
        // matching their index.
        for (int i = 4; i < 10; ++i)
            m_Info.materials.push_back(MakeMatInfo((L"mat" + std::to_wstring(i)).c_str(), 1.0f, 1.0f, 1.0f));

        const wchar_t* ids[] = {
            L"STR_GAME_MSG_WEAPON_DESTROYED",  L"STR_GAME_MSG_SHIELD_DESTROYED", L"STR_GAME_MSG_HELM_DESTROYED",
            L"STR_GAME_MSG_ARMOR_DESTROYED",   L"STR_GAME_MSG_INV_ITEM_ROTTEN",  L"STR_GAME_MSG_INV_ITEM_DESTROYED",
            L"STR_GAME_MSG_ITEM_ROTTEN",       L"STR_GAME_MSG_ITEM_ROTTEN_PLURAL", L"STR_GAME_MSG_ITEM_DESTROYED",
            L"STR_GAME_MSG_ITEM_DESTROYED_PLURAL",
        };
        // Each message text is its id, with the name after a colon.
        for (const wchar_t* id : ids)
            m_Texts.AddString(std::wstring(id) + L":%s", id);
        // AddString takes the text first and the id second. The corpse forms differ in wording so
        // that singular, plural and the third form can be told apart in a result.
        m_Texts.AddString(L"corpse of %s", L"STR_OTHER_CORPSEOF");
        m_Texts.AddString(L"corpses of %s", L"STR_OTHER_CORPSESOF");
        m_Texts.AddString(L"corpses-md of %s", L"STR_OTHER_CORPSESOF_PL_D");
        m_Texts.AddString(L"poisoned", L"STR_OTHER_ITEM_POISONED");
        m_Texts.AddString(L"Damage: %u-%u", L"STR_OTHER_ITEM_DMG");
        m_Texts.AddString(L"AC: %u", L"STR_OTHER_ITEM_AC");
        m_Texts.AddString(L"Durability: %u/%u", L"STR_OTHER_ITEM_DUR");
        m_Texts.AddString(L"Weight: %u", L"STR_OTHER_ITEM_WEIGHT");
        m_pStrings = &m_Texts;
        m_pConfig = &m_Config;
        SetLang(L"en");
    }

    // Writes to the context's own config, so a test may call it again at any point to switch
    // language.
    void SetLang(const wchar_t* lang) { m_Config.SetValue(L"lang", qv::CVariant(lang)); }

    CKestruneConfig m_Config;
    CStringResource m_Texts;
};

} // namespace ktest
