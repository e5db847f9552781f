#pragma once

// A non-player character: a monster with a name of its own, a script of its own (its dialog and
// its variables, the bank variables among them), a merchant's stock and a pool of focus for its
// spells. NPCs live in a location's creature list like monsters (the location file tags them with
// class 2) and are also listed in the game's NPC list, where m_NpcIndex is their place. The
// location that holds an NPC owns it.
//
// Stored form: the monster part, the script's variables, u32 stock count and the 19-byte items,
// the name, the script file and the home location file (u32 count, UTF-16 units each), then an
// 8-byte block: u16 m_NpcIndex, u16 m_MaxFocus, u16 m_Focus, 2 reserved bytes.

#include "creatures/CMonster.h"
#include "creatures/INpcScriptHost.h"
#include "items/CItem.h"
#include "items/TTradeInfo.h"
#include "script/CScriptBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNpc : public CMonster {
public:
    static constexpr uint16_t UnlistedIndex = 0xFFFE; // after construction
    static constexpr uint16_t ClearedIndex = 0xFFFF;  // after Clear
    static constexpr uint16_t DefaultFocus = 30;
    static constexpr uint32_t RawBlockSize = 8;

    // An empty NPC for loading or copying: no type, no names, no script loaded, empty stock.
    CNpc();
    // A fresh NPC of the monster type on (x, y) with the given activity; a type outside the
    // monster table throws qv::CException.
    CNpc(const std::wstring& name, const std::wstring& scriptFile, unsigned short type, unsigned short x,
         unsigned short y, EMonActivity activity);
    CNpc(const CNpc&) = delete;
    // Copies everything: monster part, names, focus, the whole script and the stock. The state
    // list keeps this NPC as its owner.
    CNpc& operator=(const CNpc& other);
    ~CNpc() override = default;

    void Deserialize() override;
    EClassID Class() const override { return CLASS_NPC; }
    // The type's first name for CASE_NA and CASE_M, its second name for CASE_B, else ""; a
    // non-empty name always starts upper-case. m_Name is not shown to the player.
    std::wstring GetStatName(EGrammarCase grammarCase = CASE_NA, bool capital = false) const override;
    void Serialize() override;
    // Empties the stock and the home location file; focus back to 30 and m_NpcIndex to 0xFFFF.
    // The script and the names stay.
    virtual void Clear();

    // Writes the default dialog script ("Hi there." in every configured language) to
    // "Data/Scripts/" + the file name and makes it the NPC's script file; the script is not
    // parsed. A blank file names the script after the type's first name with ".k". The name must
    // be a bare file name (qv::CException otherwise). An existing file is kept as it is and becomes
    // the NPC's script. A file that cannot be made or written throws qv::CFileException and
    // m_ScriptFile stays.
    void GenerateDefaultScript(const std::wstring& file);

    // The current focus is not changed.
    void SetMaxFocus(uint16_t focus) { m_MaxFocus = focus; }

    // The game scripts NPC scripts are made of. Until a host is installed an NPC holds a bare
    // interpreter script and cannot be reparsed. The host is not owned.
    static void SetScriptHost(const INpcScriptHost* host) { s_pScriptHost = host; }
    // A new game script from the installed host (an interpreter script without one): NPC,
    // location and trigger scripts are all made here.
    static std::unique_ptr<CScriptBase> NewScript();
    static const INpcScriptHost* GetScriptHost() { return s_pScriptHost; }

    // Reloads "Data/Scripts/" + m_ScriptFile, parses it, runs it for its trade profile and takes the
    // profile as the trade terms (CNpcScript.cpp). With keepVariables the script's variables come
    // back as they were and the stock stays; without, the stock is built afresh and a banker (an
    // option leading to "bank") gets "bank_deposit" = 0 (64 bits). A script error goes to
    // CScriptException::Handle with handleErrors (the trade terms then stay as they were), else to
    // the caller; a missing file throws qv::CFileException, and no script host qv::CException.
    void ReparseScript(bool keepVariables, bool handleErrors);

    // The monster turn, then the wandering of an idle "npcwander.k" NPC and the regaining of focus
    // (chance 4 in 11 per acting turn while below the maximum).
    bool NextTurn() override;
    // Monster hit-point loss; the blow that kills puts every stock stack with a count on the
    // NPC's cell (the stock itself stays).
    void LoseHP(unsigned int amount, CGroupMember* attacker, CLoc* loc) override;

    // True when the monster type lists a spell (CNpcMagic.cpp).
    bool CouldUseMagicAttack() override;
    // The spell chosen in combat (once in six turns): the first affordable priority spell, else a
    // random affordable one off cooldown; an unaffordable priority spell within the maximum focus
    // ends the choice. True when a spell was cast.
    bool AttackMagic() override;
    // Pays the spell's focus and casts it at the last enemy, at itself or without a target, as the
    // spell's neutrality says; nothing, and nothing paid, under an anti-magical aura, without the
    // focus, or when an aimed spell's enemy has no cell on this location.
    void CastSpell(uint16_t spell);

    // The bank (CNpcStock.cpp). The deposit is the script variable "bank_deposit" (64 bits), the
    // time of the last deposit "bank_deposit_time" (game seconds). A missing variable throws
    // qv::CException "Cannot find variable <name>." before anything changes.
    // Adds amount (the 64-bit sum saturates) and stamps the time.
    void BankDeposit(uint32_t amount);
    // Takes up to amount from the 64-bit deposit; on return amount holds what was taken.
    void BankWithdraw(uint32_t& amount);
    // The deposit, reported as at most 0xFFFFFFFF, and the time of the last deposit.
    void BankGetDepositValue(uint32_t& amount, uint64_t& time);
    // The whole 64-bit deposit.
    uint64_t BankBalance();

    // Joins the first equal stack (count added, saturating at 0xFFFFFFFF) or appends a copy.
    void InvAdd(const CItem& item);
    // The restock for the day of the month from the stock template; day 0 is the initial stocking
    // (with its 40 to 60 extra copies of a random second entry).
    void Supply(uint16_t day);

    // Puts another script object in place of the NPC's own (the game's dialog script, which
    // reads the conversation statements); null changes nothing.
    void SetScript(std::unique_ptr<CScriptBase> script)
    {
        if (script)
            m_Script = std::move(script);
    }
    CScriptBase& GetScript() { return *m_Script; }
    const CScriptBase& GetScript() const { return *m_Script; }

    std::wstring m_Name;
    std::wstring m_ScriptFile;  // relative to "Data/Scripts/"
    std::wstring m_HomeLocFile; // file title and extension of the location file
    uint16_t m_NpcIndex = UnlistedIndex;
    uint16_t m_MaxFocus = DefaultFocus;
    uint16_t m_Focus = DefaultFocus;
    uint16_t m_Reserved = 0;
    std::vector<CItem> m_Stock; // a stack with count 0 is an empty slot
    TTradeInfo m_TradeInfo;     // rebuilt by ReparseScript, not saved

private:
    // Empties the stock, restocks for day 0 and adds the monster type's carried items.
    void InitialStock();
    CVariable& BankVariable(const wchar_t* name, const wchar_t* function);

    static const INpcScriptHost* s_pScriptHost;
    std::unique_ptr<CScriptBase> m_Script; // never null
};
