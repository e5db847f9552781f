#pragma once

// What a conversation run needs of the game beyond the game context: the open conversation
// window, the item lookups of item lines, the conversation partner, and the answers that reach
// into the game (companion orders, the bank). The game object implements it next to
// CGameContext; a script finds it as the installed context (GameContext()) when that context
// also is a host. Without a host a conversation cannot run (SE_RUNTIME) and item lines cannot
// be checked or run.

#include <string>

class CMonster;
struct TAction;

// The face of a conversation: shows one step and tells which answer was clicked.
class IConversationWindow {
public:
    virtual ~IConversationWindow() = default;
    // Shows the talker's text and the options of the action; does not wait.
    virtual void NextAction(const TAction& action) = 0;
    // The answer clicked last (0 to 6), -1 while none was clicked.
    virtual int GetLastButton() const = 0;
};

class IScriptHost {
public:
    virtual ~IScriptHost() = default;

    // The open conversation window, null when none is open.
    virtual IConversationWindow* GetCurrentDialog() = 0;
    // The creature the open conversation is held with; null when none, or when it has gone
    // (died, left the location, or the location changed).
    virtual CMonster* GetTalker() = 0;
    // The item type an item line names: "#" and a number gives that type, an alias beginning
    // with "##" the corpse of the monster type of that name, else the item type of that name.
    virtual unsigned short GetItemByName(const std::wstring& name, const std::wstring& alias) const = 0;
    virtual bool IsItemNameValid(const std::wstring& name, const std::wstring& alias) const = 0;
    // A companion order given in a conversation to the partner: 21 choose a target to attack
    // (the pointing cursor stays after the conversation), 22 wait, 24 follow.
    virtual void DialogOrder(int order) = 0;
    // A bank answer: 0 the bank's own conversation, 1 the deposit prompt, 2 the withdraw prompt;
    // the deposit and withdrawal are made with the partner.
    virtual void DialogBank(int action) = 0;
};

// The installed game context when it is a script host; null otherwise.
IScriptHost* ScriptHost();
