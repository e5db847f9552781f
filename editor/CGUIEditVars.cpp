/*
 * Edits script variables in place, through pointers into the scripts' own variable vectors. The
 * constructor maps each combo row to a script in m_Scripts; UpdateVarList then maps each list row
 * to a variable of the selected script in m_Vars, and the edit methods go from the selected rows
 * through these maps to the data. Adding or erasing an element of such a vector can move the
 * others, so UpdateVarList must run again before m_Vars is next used. OnEvent ties the buttons and
 * lists to these methods, and the value box changes no variable until Modify or Add reads it.
 */
#include "editor/CGUIEditVars.h"

#include "QVLib/qvstring.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIListBox.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/IGUIWindow.h"
#include "script/CScriptException.h"
#include "script/CVariable.h"
#include "scripting/CGlobals.h"
#include "scripting/CScript.h"
#include "windows/WindowHelpers.h"
#include "world/CLoc.h"

#include <algorithm>
#include <cwchar>

namespace eng {
namespace gui {

using windowhelpers::Box;

namespace {

const wchar_t* const GlobalScriptName = L"_global.k";

// The variable the game itself adds to a banker's script and keeps the hero's deposit in: no
// script file declares it, and AutoSync leaves it alone.
bool IsGameKept(const CVariable& variable)
{
    return qv::equals(variable.GetName(), L"bank_deposit", false);
}

} // namespace

// stable_sort needs a strict order, so names that differ only in case compare as neither before
// the other and keep their order in the script.
bool SVarInfo::SortCmp(const CVariable* a, const CVariable* b)
{
    return wcscasecmp(a->GetNameCstr(), b->GetNameCstr()) < 0;
}

// Serves std::find in the constructor: two NPCs with the same script file count as one record,
// whatever the case of the name and whoever the NPC is.
bool CGUIEditVars::NpcInfo::operator==(const NpcInfo& other) const
{
    return qv::equals(m_ScriptName, other.m_ScriptName, false);
}

bool CGUIEditVars::NpcInfo::SortCmp(const NpcInfo& a, const NpcInfo& b)
{
    return wcscasecmp(a.m_ScriptName.c_str(), b.m_ScriptName.c_str()) < 0;
}

CGUIEditVars::CGUIEditVars(IGUIEnvironment* env, IGUIElement* parent, CLoc* loc)
    : CGUIKestruneWindow(env, parent, L"Variable Editor", Box(280, 105, 420, 350), -1, true)
{
    m_ScriptCombo = env->addComboBox(Box(75, 35, 265, 20), this, -1);
    env->addStaticText(L"Script:", Box(10, 35, 60, 20), false, false, this, -1, false);
    env->addStaticText(L"Variables:", Box(10, 65, 60, 20), false, false, this, -1, false);
    m_VarList = env->addListBox(Box(75, 65, 265, 175), this, -1, false);
    env->addStaticText(L"Name:", Box(10, 245, 60, 20), false, false, this, -1, false);
    m_NameEdit = env->addEditBox(L"", Box(75, 245, 265, 20), true, this, -1);
    env->addStaticText(L"Value:", Box(10, 270, 60, 20), false, false, this, -1, false);
    m_ValueEdit = env->addEditBox(L"", Box(75, 270, 75, 20), true, this, -1);
    m_PlusButton = env->addButton(Box(150, 270, 20, 20), this, -1, L"+");
    m_MinusButton = env->addButton(Box(170, 270, 20, 20), this, -1, L"-");
    m_ModifyButton = env->addButton(Box(345, 65, 65, 20), this, -1, L"Modify");
    m_AddButton = env->addButton(Box(345, 95, 65, 20), this, -1, L"Add");
    m_DeleteButton = env->addButton(Box(345, 125, 65, 20), this, -1, L"Delete");
    m_AutoSyncButton = env->addButton(Box(345, 155, 65, 20), this, -1, L"AutoSync");
    m_OkButton = env->addButton(Box(310, 320, 100, 20), this, -1, L"OK");

    std::vector<NpcInfo> records;
    // The null NPC marks the global declarations. They go in first, so an NPC whose script had
    // this same name would get no row of its own.
    records.push_back(NpcInfo{nullptr, GlobalScriptName});
    m_ScriptCombo->setMaxVisibleItems(18);
    if (loc) {
        for (CMonster* creature : loc->m_Monsters) {
            if (!creature || creature->Class() != CLASS_NPC)
                continue;
            auto* npc = static_cast<CNpc*>(creature);
            const NpcInfo record{npc, npc->m_ScriptFile};
            // The first NPC met with a file name supplies the script for its row. NPCs with b.k,
            // A.k and B.K leave _global.k, A.k and b.k after the sort, as rows 0, 1 and 2.
            if (std::find(records.begin(), records.end(), record) == records.end())
                records.push_back(record);
        }
    }
    std::stable_sort(records.begin(), records.end(), NpcInfo::SortCmp);
    int row = 0;
    for (const NpcInfo& record : records) {
        // dynamic_cast gives null for an NPC script that is not a CScript. The row is still added
        // so that map keys and combo rows stay equal; the edit methods and AutoSync pass over a
        // null script.
        m_Scripts[row++] =
            record.m_Npc ? dynamic_cast<CScript*>(&record.m_Npc->GetScript()) : &TheGlobals.GetGlobalVars();
        m_ScriptCombo->addItem(record.m_ScriptName.c_str());
    }
    UpdateVarList();
    UpdateSelectedVar();
}

CGUIEditVars::~CGUIEditVars()
{
    m_Scripts.clear();
    m_Vars.clear();
}

CScript* CGUIEditVars::GetScript(int row) const
{
    const auto found = m_Scripts.find(row);
    return found == m_Scripts.end() ? nullptr : found->second;
}

CVariable* CGUIEditVars::GetVar(int row) const
{
    const auto found = m_Vars.find(row);
    return found == m_Vars.end() ? nullptr : found->second;
}

CScript* CGUIEditVars::SelectedScript() const
{
    const s32 row = m_ScriptCombo->getSelected();
    return row < 0 ? nullptr : GetScript(row);
}

CVariable* CGUIEditVars::SelectedVar() const
{
    const s32 row = m_VarList->getSelected();
    return row < 0 || !SelectedScript() ? nullptr : GetVar(row);
}

std::wstring CGUIEditVars::ValueText(unsigned long long value)
{
    return qv::strf(L"%lld", static_cast<long long>(value));
}

void CGUIEditVars::ShowMessage(const std::wstring& text)
{
    if (IGUIWindow* box = m_pEnvironment->addMessageBox(nullptr, text.c_str(), true, EMBF_OK, nullptr, -1,
                                                        video::SColor(0)))
        box->drop();
}

bool CGUIEditVars::AnyDuplicates(const std::wstring& name)
{
    // Searches the variables now listed, so it covers the selected script alone; the same name in
    // another script does not count.
    for (const auto& entry : m_Vars) {
        if (entry.second && qv::equals(entry.second->GetName(), name, false)) {
            ShowMessage(L"Variable of that name already exists.");
            return true;
        }
    }
    return false;
}

bool CGUIEditVars::IsEmptyString(const std::wstring& s)
{
    if (s.find_first_not_of(L" \t\n\v\f\r") != std::wstring::npos)
        return false;
    ShowMessage(L"Please enter variable name.");
    return true;
}

bool CGUIEditVars::VarExists(const std::vector<CVariable>& list, const CVariable& var, unsigned* index)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (qv::equals(list[i].GetName(), var.GetName(), false)) {
            if (index)
                *index = static_cast<unsigned>(i);
            return true;
        }
    }
    return false;
}

void CGUIEditVars::UpdateVarList()
{
    m_VarList->clear();
    m_Vars.clear();
    CScript* script = SelectedScript();
    if (!script)
        return;
    // The pointers are sorted, not the variables, so the script keeps its own order while the list
    // is alphabetical. A script holding b, A shows A in row 0, whose pointer leads to element 1.
    std::vector<CVariable*> vars;
    for (CVariable& variable : script->GetResults().m_Variables)
        vars.push_back(SVarInfo::GetPointer(variable));
    std::stable_sort(vars.begin(), vars.end(), SVarInfo::SortCmp);
    int row = 0;
    for (CVariable* variable : vars) {
        m_Vars[row++] = variable;
        m_VarList->addItem(variable->GetNameCstr());
    }
}

void CGUIEditVars::UpdateSelectedVar()
{
    m_NameEdit->setText(L"");
    m_ValueEdit->setText(L"");
    CVariable* variable = SelectedVar();
    if (!variable)
        return;
    m_NameEdit->setText(variable->GetNameCstr());
    m_ValueEdit->setText(ValueText(variable->GetValue()).c_str());
}

void CGUIEditVars::ModifySelectedVar()
{
    const std::wstring name = m_NameEdit->getText();
    const unsigned long long value = qv::val64(m_ValueEdit->getText());
    CVariable* variable = SelectedVar();
    if (!variable)
        return;
    // An unchanged name, compared with case, only sets the value and skips AnyDuplicates, which
    // would find the variable itself in the list.
    if (name == variable->GetName()) {
        variable->SetValue(value);
        ShowMessage(L"Variable has been modified.");
        return;
    }
    if (IsEmptyString(name) || AnyDuplicates(name))
        return;
    variable->SetName(name);
    variable->SetValue(value);
    ShowMessage(L"Variable has been modified.");
}

void CGUIEditVars::InsertNewVar()
{
    const std::wstring name = m_NameEdit->getText();
    const unsigned long long value = qv::val64(m_ValueEdit->getText());
    CScript* script = SelectedScript();
    if (!script)
        return;
    if (IsEmptyString(name) || AnyDuplicates(name))
        return;
    // A new variable is a 64-bit number of the whole script (the default scope).
    script->GetResults().m_Variables.emplace_back(name, value, CVariable::VT_64);
    // emplace_back may have moved the vector's elements, so the pointers in m_Vars are rebuilt
    // before the loop reads them.
    UpdateVarList();
    // The new variable's row depends on its place in the alphabet, so it is looked up by name;
    // AnyDuplicates has already ruled out a second match.
    for (const auto& entry : m_Vars) {
        if (qv::equals(entry.second->GetName(), name, false)) {
            m_VarList->setSelected(entry.first);
            break;
        }
    }
}

void CGUIEditVars::DeleteSelectedVar()
{
    const s32 row = m_VarList->getSelected();
    CScript* script = SelectedScript();
    if (row < 0 || !script)
        return;
    std::vector<CVariable>& variables = script->GetResults().m_Variables;
    if (static_cast<size_t>(row) >= variables.size())
        return;
    CVariable* variable = GetVar(row);
    if (!variable)
        return;
    // The row counts in sorted order and the vector need not be sorted, so the element is found by
    // its address rather than by the row.
    for (auto it = variables.begin(); it != variables.end(); ++it) {
        if (&*it == variable) {
            variables.erase(it);
            break;
        }
    }
    // The erase shifted the later elements down, which leaves their entries in m_Vars pointing at
    // the wrong places until this call.
    UpdateVarList();
    UpdateSelectedVar();
    ShowMessage(L"Variable has been deleted.");
}

void CGUIEditVars::AutoSync()
{
    int added = 0;
    int deleted = 0;
    for (const auto& entry : m_Scripts) {
        CScript* listed = entry.second;
        if (!listed)
            continue;
        // A file that cannot be opened raises qv::CFileException, which goes on to the caller.
        CScript fresh(L"");
        // The file is parsed into a separate script, so a parse error leaves the listed one's
        // variables unchanged.
        try {
            fresh.LoadFile(listed->GetFileName());
            fresh.Parse();
        } catch (const CScriptException& e) {
            // Where the report lets the program go on, the scripts after this one stay as they are.
            e.Handle();
            break;
        }
        std::vector<CVariable>& mine = listed->GetResults().m_Variables;
        const std::vector<CVariable>& theirs = fresh.GetResults().m_Variables;
        // Variables present on both sides keep their current values; only missing ones are copied
        // in from the file. With A, B in the script and b, C in the file, C is added, then A is
        // removed, and both counts go up by 1.
        for (const CVariable& variable : theirs) {
            if (!VarExists(mine, variable, nullptr)) {
                mine.push_back(variable);
                ++added;
            }
        }
        // An erase moves the next variable to index i, so i advances only past a variable that is
        // kept.
        for (size_t i = 0; i < mine.size();) {
            if (VarExists(theirs, mine[i], nullptr) || IsGameKept(mine[i])) {
                ++i;
                continue;
            }
            mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(i));
            ++deleted;
        }
    }
    // The loop above may have changed the vector behind m_Vars, so the list is rebuilt before the
    // boxes read the selection.
    UpdateVarList();
    UpdateSelectedVar();
    ShowMessage(qv::strf(L"AutoSync done, %i variable(s) added, %i variable(s) deleted.", added, deleted));
}

void CGUIEditVars::StepValue(long long delta)
{
    // Unsigned arithmetic wraps, so a delta of -1 is added as 2^64 - 1: 5 becomes 4, and 0 becomes
    // 2^64 - 1, which ValueText shows as -1.
    const unsigned long long value = qv::val64(m_ValueEdit->getText()) + static_cast<unsigned long long>(delta);
    m_ValueEdit->setText(ValueText(value).c_str());
}

bool CGUIEditVars::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_GUI_EVENT: {
        const IGUIElement* caller = event.Gui.Caller;
        switch (event.Gui.Code) {
        case EGET_BUTTON_CLICKED:
            if (caller == m_OkButton)
                Hide();
            else if (caller == m_MinusButton)
                StepValue(-1);
            else if (caller == m_PlusButton)
                StepValue(1);
            else if (caller == m_ModifyButton)
                ModifySelectedVar();
            else if (caller == m_AddButton)
                InsertNewVar();
            else if (caller == m_DeleteButton)
                DeleteSelectedVar();
            else if (caller == m_AutoSyncButton)
                AutoSync();
            else
                return false;
            return true;
        case EGET_COMBO_BOX_CHANGED:
            if (caller != m_ScriptCombo)
                return false;
            UpdateVarList();
            return true;
        case EGET_LISTBOX_CHANGED:
            if (caller != m_VarList)
                return false;
            UpdateSelectedVar();
            return true;
        default:
            return false;
        }
    }
    default:
        // No closing button is passed, because OK is handled among the clicks above.
        return CloseOrAbsorb(event, nullptr);
    }
}

void CGUIEditVars::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
