#pragma once

// The result record of character creation: the game object keeps one, CGame::New fills it with
// the defaults, the creation window edits it in place and New builds the hero from it.

#include <cstdint>
#include <string>

namespace eng {
namespace gui {

struct TCreationInfo {
    std::wstring m_Name;
    uint16_t m_Portrait = 0; // index into the hero portrait table
    uint16_t m_ItemSet = 0;  // from 0
    uint16_t m_Age = 25;
    uint16_t m_Attr[6] = {}; // strength, dexterity, vitality, intelligence, appearance, reputation
    uint16_t m_Points = 0;   // not yet spent
    uint8_t m_Cancelled = 0; // 1 when the player left without accepting
    uint8_t m_Skill1 = 12;   // level 1
    uint8_t m_Skill2 = 14;   // level 1
    uint8_t m_CombatSkill = 1; // 1 to 11, level 5
};

} // namespace gui
} // namespace eng
