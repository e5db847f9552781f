#pragma once

// The game operations behind the script built-ins: on locations named by the UID of their world
// cell, on NPCs named by their monster type's name (and description), on monsters, items, the
// hero's skills and attributes, and on groups. The object keeps no data; the game object owns the
// one instance (CGameContext::m_pGameplayInterface) for its lifetime. Every operation works on the
// installed game context. Failures are qv::CException (CEntityError for unknown item and monster
// names, the bounds error of qv::CMap for cells off a layer); what was changed before a failure
// stays.

#include "QVLib/CException.h"

#include <cstdint>
#include <string>

class CLoc;
class CMonster;
class CScriptBase;
enum EMonActivity : uint32_t;
enum EAttitude : int;
enum EHeroAttr : uint32_t;

// A built-in that needs a part of the game the run has none of (the command-line script tool
// runs with no world and no hero); the script turns it into its own error.
class CMissingGamePart : public qv::CException {
public:
    CMissingGamePart(const qvstring& message, int line, const qvstring& file, const qvstring& function)
        : qv::CException(message, line, file, function, true)
    {
    }
};

class CGameplayInterface {
public:
    // The location of the world cell with the UID, made present (CLoc::Preload(false)); null when
    // that cell has no location object yet. The current location's UID finds the current location.
    // An unknown UID throws "Cannot find location, UID = " + UID.
    static CLoc* FindLoc(const std::wstring& uid);
    // The skill id (1 to 27) of the first skill with the name; "Cannot find skill " + name.
    static uint16_t FindSkill(const std::wstring& name);

    // Opens the conversation window with the first NPC of the current location whose type has the
    // name and description, and returns when it has closed (the window's answer).
    int NPCStartChat(const std::wstring& name, const std::wstring& description);
    // The NPC dies as if killed (no attacker).
    void KillNPC(const std::wstring& uid, const std::wstring& name, const std::wstring& description);
    CMonster* NPCSetActivity(const std::wstring& name, const std::wstring& description, EMonActivity activity);
    void NPCActivate(const std::wstring& name, const std::wstring& description, bool active);
    // A blank name means the creature the open conversation talks to.
    void NPCChangeAttitude(const std::wstring& name, const std::wstring& description, EAttitude attitude);
    void HeroLearnSkill(const std::wstring& skill, int change);
    uint8_t HeroGetSkillLevel(const std::wstring& skill);
    uint32_t HeroGetAttr(EHeroAttr attr);
    // Nothing on a cell with a special object.
    void AddObject(const std::wstring& uid, uint16_t object, uint16_t x, uint16_t y);
    void DeleteObject(const std::wstring& uid, uint16_t x, uint16_t y);
    // Writes the present byte of the cell's special-object record.
    void ActivateSpecial(const std::wstring& uid, uint16_t x, uint16_t y, bool active);
    void AddItem(const std::wstring& uid, const std::wstring& item, uint16_t x, uint16_t y);
    // Removes every stack of the item type from the cell, whole.
    void DeleteItem(const std::wstring& uid, const std::wstring& item, uint16_t x, uint16_t y);
    void DeleteAllItems(const std::wstring& uid, uint16_t x, uint16_t y);
    // A new hostile monster of the type on (x, y).
    void AddMonster(const std::wstring& uid, const std::wstring& monster, uint16_t x, uint16_t y);
    // Every creature on the map but the hero and the NPCs goes; the list is compacted.
    void DeleteAllMonsters(const std::wstring& uid);
    // True for a location without a location object yet.
    bool AnyAliveMonsters(const std::wstring& uid);
    // Loads nothing: a location not present throws "Location not loaded: " + UID.
    bool IsNPCPresentInLoc(const std::wstring& uid, const std::wstring& name, const std::wstring& description);
    // A dragon NPC of the first monster type with flag 2, with the script "dragon.k", on (x, y);
    // a world cell without a location object throws "Location not loaded: " + UID.
    void AddDragon(const std::wstring& uid, const std::wstring& name, int x, int y);
    // The first NPC of the current location whose script is the given one and the hero become
    // friends and it is given the follow order (FollowHero), or they stop being friends and it is
    // given the goodbye order (UnfollowHero); nothing when no NPC owns it.
    void FollowHero(const CScriptBase* script);
    void UnfollowHero(const CScriptBase* script);
    // A monster of the type following the hero on the first open, free cell around him; nothing
    // when there is none.
    void AddCompanion(const std::wstring& monster, const std::wstring& description);
    // True and the group's id; "Group not found: " + name otherwise.
    bool FindGroup(const std::wstring& name, uint32_t& id);
    void AddMonsterToGroup(const std::wstring& uid, const std::wstring& monster, uint16_t x, uint16_t y,
                           const std::wstring& group);
    // A new group of the name in the game's list of groups (names may repeat).
    void AddGroup(const std::wstring& name);
};
