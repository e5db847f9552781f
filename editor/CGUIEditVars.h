#pragma once

// The script-variable editor "Variable Editor" (window 1046, 420 x 350 at (280, 105), modal): the
// variables of the global declarations ("_global.k") and of the scripts of one location's NPCs,
// one script at a time. The user renames a variable and sets its value (Modify), adds and deletes
// variables, steps the value box by one (+, -) and brings every listed script's variable list in
// line with its file on disk (AutoSync). Changes go straight into the variable lists the game runs
// and saves with; the script files are only read. OK, the title close button and Escape close it;
// other mouse and key input stays inside. The window borrows the scripts and their variables: the
// global state owns the one, the NPCs theirs.

#include "engine/gui-ext/CGUIKestruneWindow.h"

#include <map>
#include <string>
#include <vector>

class CLoc;
class CNpc;
class CScript;
class CVariable;

namespace eng {
namespace gui {

class IGUIComboBox;
class IGUIEditBox;
class IGUIListBox;

// Helpers for the sorted variable list.
struct SVarInfo {
    static CVariable* GetPointer(CVariable& variable) { return &variable; }
    // Names in alphabetical order, case ignored.
    static bool SortCmp(const CVariable* a, const CVariable* b);
};

class CGUIEditVars : public CGUIKestruneWindow {
public:
    // One script offered in the combo while it is built: the NPC (null for the global
    // declarations) and its script file name as the NPC keeps it.
    struct NpcInfo {
        CNpc* m_Npc = nullptr;
        std::wstring m_ScriptName;
        // Names equal, case ignored.
        bool operator==(const NpcInfo& other) const;
        static bool SortCmp(const NpcInfo& a, const NpcInfo& b);
    };

    // loc: a loaded location, borrowed for the construction only.
    CGUIEditVars(IGUIEnvironment* env, IGUIElement* parent, CLoc* loc);
    ~CGUIEditVars() override;

    void Init() {}

    // Null when the row has no entry.
    CScript* GetScript(int row) const;
    CVariable* GetVar(int row) const;

    // Refills the variable list from the script of the combo's selection; nothing selected.
    void UpdateVarList();
    // The selected variable's name and value into the boxes, or both boxes empty.
    void UpdateSelectedVar();
    void ModifySelectedVar();
    void InsertNewVar();
    void DeleteSelectedVar();
    // Adds the variables each listed script's file declares and the script lacks, removes those
    // it no longer declares, then reports the totals.
    void AutoSync();

    // True, after the message, when a listed variable has the name (case ignored).
    bool AnyDuplicates(const std::wstring& name);
    // True, after the message, when s is empty or white space only.
    bool IsEmptyString(const std::wstring& s);
    // True when list holds a variable of var's name (case ignored); its first position goes to
    // *index when index is not null.
    static bool VarExists(const std::vector<CVariable>& list, const CVariable& var, unsigned* index);

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    IGUIComboBox* getScriptCombo() const { return m_ScriptCombo; }
    IGUIListBox* getVarList() const { return m_VarList; }
    IGUIEditBox* getNameEdit() const { return m_NameEdit; }
    IGUIEditBox* getValueEdit() const { return m_ValueEdit; }
    IGUIButton* getModifyButton() const { return m_ModifyButton; }
    IGUIButton* getAddButton() const { return m_AddButton; }
    IGUIButton* getDeleteButton() const { return m_DeleteButton; }
    IGUIButton* getPlusButton() const { return m_PlusButton; }
    IGUIButton* getMinusButton() const { return m_MinusButton; }
    IGUIButton* getAutoSyncButton() const { return m_AutoSyncButton; }
    IGUIButton* getOkButton() const { return m_OkButton; }

    // The value as the value box shows it: signed decimal (2^64 - 1 is "-1").
    static std::wstring ValueText(unsigned long long value);

private:
    void ShowMessage(const std::wstring& text);
    // The script of the combo's selection, or null.
    CScript* SelectedScript() const;
    // The variable of the list's selection, or null (also while no script is selected).
    CVariable* SelectedVar() const;
    // The value box's number plus delta, modulo 2^64, written back.
    void StepValue(long long delta);

    IGUIComboBox* m_ScriptCombo = nullptr;
    IGUIListBox* m_VarList = nullptr;
    IGUIEditBox* m_NameEdit = nullptr;
    IGUIEditBox* m_ValueEdit = nullptr;
    IGUIButton* m_ModifyButton = nullptr;
    IGUIButton* m_AddButton = nullptr;
    IGUIButton* m_DeleteButton = nullptr;
    IGUIButton* m_PlusButton = nullptr;
    IGUIButton* m_MinusButton = nullptr;
    IGUIButton* m_AutoSyncButton = nullptr;
    IGUIButton* m_OkButton = nullptr;
    std::map<int, CScript*> m_Scripts;
    std::map<int, CVariable*> m_Vars;
};

} // namespace gui
} // namespace eng
