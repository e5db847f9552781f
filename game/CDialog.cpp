/*
 * Builds a fixed set of widgets once and refills them for each step of a script. The constructor
 * must finish before Init, because the running script calls NextAction, which writes into the
 * speech box and the buttons. A click stores the button's number first and then breaks the loop,
 * so the script goes on with the answer already in place. Init and draw both look the creature up
 * through GetTalker, and two scope guards put back the global state that Init changes, also when
 * the script throws.
 */
#include "game/CDialog.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/qvstring.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/CGUITTFont.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "script/CScriptException.h"
#include "scripting/CScript.h"
#include "windows/WindowHelpers.h"
#include "world/CLoc.h"

#include <iostream>

using eng::gui::windowhelpers::Box;

namespace {

// Points the game's creature in turn at the talker while its script runs.
class CCurrentCreature {
public:
    // The old creature is saved before the body replaces it, so nested conversations restore
    // theirs in reverse order.
    explicit CCurrentCreature(CMonster* creature) : m_pHeld(Game ? Game->m_pCurrentCreature : nullptr)
    {
        if (Game)
            Game->m_pCurrentCreature = creature;
    }
    ~CCurrentCreature()
    {
        if (Game)
            Game->m_pCurrentCreature = m_pHeld;
    }
    // A copy would restore the held creature a second time, possibly over a newer one.
    CCurrentCreature(const CCurrentCreature&) = delete;
    CCurrentCreature& operator=(const CCurrentCreature&) = delete;

private:
    CMonster* m_pHeld;
};

// Holds the compaction of the talker's location for the time of the conversation.
class CCompactionHold {
public:
    // The initialiser reads the static before the body overwrites it; the destructor puts that
    // value back, which may itself be the hold of an outer conversation.
    explicit CCompactionHold(const CLoc* loc) : m_pHeld(CLoc::s_pCompactionHeld) { CLoc::s_pCompactionHeld = loc; }
    ~CCompactionHold() { CLoc::s_pCompactionHeld = m_pHeld; }
    CCompactionHold(const CCompactionHold&) = delete;
    CCompactionHold& operator=(const CCompactionHold&) = delete;

private:
    const CLoc* m_pHeld;
};

} // namespace

CDialog::CDialog(uint32_t talker, eng::gui::IGUIEnvironment* environment, eng::gui::IGUIElement* parent,
                 const wchar_t* caption, eng::s32 id)
    : CGUIKestruneWindow(environment, parent, caption, Box(15, 35, 500, 350), id, true), m_TalkerIndex(talker)
{
    CLoc* loc = Game ? Game->m_pCurLoc : nullptr;
    // The low half is the list index: 0x00030005 gives 5. An index past the end or an empty slot
    // leaves m_pTalkerLoc null, and GetTalker then returns null for the window's whole life.
    const uint32_t index = talker & 0xFFFFu;
    if (loc && index < loc->m_Monsters.size() && loc->m_Monsters[index]) {
        m_pTalkerLoc = loc;
        m_TalkerId = loc->m_Monsters[index]->m_ID;
    }
    eng::gui::IGUIFont* font = Game ? static_cast<eng::gui::IGUIFont*>(Game->GetFont(0)) : nullptr;
    m_pSpeech = new eng::gui::CGUITextBox(font, L"", environment, Box(42, 26, 421, 151), this, -1, true, 10);
    m_pSpeech->setOverrideColor(eng::video::SColor(0xFF00FF00));
    m_pSpeech->setBackgroundColor(eng::video::SColor(0x80000000));
    m_pSpeech->drop();
    for (int i = 0; i < AnswerCount; ++i) {
        // Rows are 22 pixels apart and 20 high, so the seven buttons start at 180, 202 and so on
        // to 312, and the last ends at 332 inside the height of 350.
        m_pAnswers[i] = new eng::gui::CGUIXButton(environment, this, -1, Box(42, 180 + 22 * i, 421, 20), false,
                                                  eng::video::SColor(0xFFFF0000));
    }
}

CDialog::~CDialog() = default;

CMonster* CDialog::GetTalker() const
{
    // The stored location is only compared here, not dereferenced, until it is known to be the
    // current one.
    if (!m_pTalkerLoc || !Game || Game->m_pCurLoc != m_pTalkerLoc)
        return nullptr;
    CMonster* creature = CMonster::CreatureOf(m_pTalkerLoc, m_TalkerId);
    // A creature with no hit points left counts as gone even while it is still found by its id.
    return creature && creature->m_HP != 0 ? creature : nullptr;
}

void CDialog::Init()
{
    // Done before the talker is looked up, so the title button goes even when Init returns early.
    if (getCloseButton())
        removeCloseButton();
    CMonster* talker = GetTalker();
    if (!talker)
        return;
    CScript* script = nullptr;
    if (talker->Class() == CLASS_NPC)
        script = dynamic_cast<CScript*>(&static_cast<CNpc*>(talker)->GetScript());
    else
        script = CMonster::CompanionScript;
    if (!script || !script->IsLoaded()) {
        std::wcout << qv::yellow << L"Warning: the talker has no conversation." << qv::eendl;
        return;
    }
    // Both guards stand outside the try block, so they are still in force while the handler shows
    // the error, and are undone when the rethrow leaves Init.
    CCurrentCreature current(talker);
    CCompactionHold hold(m_pTalkerLoc);
    try {
        script->ExecuteScript(STYPE_DIALOG);
    } catch (const CScriptException& e) {
        // A conversation that fails (a full pack refusing an item, a broken line) ends the game
        // with the script's file, line and message, shown while the window is still up.
        e.Handle();
        // Rethrows the same exception object, so the caller of Init also learns of the failure.
        throw;
    }
}

void CDialog::PictureCell(int objectClass, uint8_t flags, uint16_t picindex, int& sheet, int& cell)
{
    // Flag 2 marks a large creature, whatever other flags (its sex) it has.
    if ((flags & 2) != 0) {
        // Large creatures count their cells from 0: flags 3 with picindex 4 gives cell 4, where
        // flags 1 would give cell 3.
        sheet = BMP_MONSTERS;
        cell = picindex;
        return;
    }
    sheet = objectClass == CLASS_MONSTER ? BMP_MONSTERS : BMP_NPC;
    cell = static_cast<int>(picindex) - 1;
}

std::wstring CDialog::LanguagePiece(const std::wstring& text, unsigned index)
{
    const std::vector<std::wstring> pieces = qv::divide_string(text, L'|');
    if (pieces.empty())
        return std::wstring();
    // For "Yes|Ja" index 0 gives "Yes", and indexes 1 and 5 both give "Ja".
    return index < pieces.size() ? pieces[index] : pieces.back();
}

void CDialog::NextAction(const TAction& action)
{
    // Without a game or a configuration the first piece of each text is shown.
    unsigned lang = 0;
    if (Game && Game->m_pConfig)
        lang = Game->m_pConfig->GetLangID(Game->m_pConfig->GetValue(L"lang").ConvertToString());
    m_pSpeech->setText(LanguagePiece(action.m_sText, lang).c_str());
    // Walks all the buttons and not just the options, so that answers left from the step before
    // are hidden.
    for (int i = 0; i < AnswerCount; ++i) {
        if (static_cast<size_t>(i) < action.m_Options.size()) {
            m_pAnswers[i]->setText(LanguagePiece(action.m_Options[static_cast<size_t>(i)].m_sText, lang).c_str());
            m_pAnswers[i]->setVisible(true);
        } else {
            m_pAnswers[i]->setVisible(false);
        }
    }
    // A step without options still needs a way on, so the first button becomes the end button and
    // reports answer 0. This must follow the loop, which has just hidden that button.
    if (action.m_Options.empty()) {
        m_pAnswers[0]->setText(CStringResource::Game().GetString(L"STR_DLG_BTN_END").c_str());
        m_pAnswers[0]->setVisible(true);
    }
    getEnvironment()->setFocus(this);
}

bool CDialog::OnEvent(const eng::SEvent& event)
{
    // No case passes the event to the base window, so its own handling of the mouse and keys does
    // not take place here.
    switch (event.Kind) {
    case eng::EK_GUI_EVENT:
        if (event.Gui.Code == eng::gui::EGET_BUTTON_CLICKED) {
            for (int i = 0; i < AnswerCount; ++i) {
                if (event.Gui.Caller == m_pAnswers[i]) {
                    // Must be set before the loop is broken, since the script reads it once it
                    // resumes.
                    m_LastButton = i;
                    if (Game)
                        Game->BreakTheLoop();
                    break;
                }
            }
        }
        return false;
    case eng::EK_MOUSE_INPUT:
    case eng::EK_KEY_INPUT:
        return true;
    default:
        return false;
    }
}

void CDialog::draw()
{
    if (!isVisible())
        return;
    CGUIKestruneWindow::draw();
    const CMonster* talker = GetTalker();
    const TMonsterInfo* info = talker ? talker->GetTypeInfo() : nullptr;
    if (info && Game) {
        const eng::s32 x = GetWndX(), y = GetWndY();
        // The pane is 34 pixels wide and the picture starts one pixel inside it, which leaves a
        // thin border round a 32-pixel cell.
        getEnvironment()->getSkin()->draw3DSunkenPane(this, eng::video::SColor(0), true, false, Box(x + 3, y + 26, 34, 34),
                                                 nullptr);
        int which = BMP_NPC, cell = 0;
        PictureCell(talker->Class(), info->flags, info->picindex, which, cell);
        CBitmap& sheet = Game->GetBitmap(static_cast<EGameBitmap>(which));
        // The sheet is shared with other users that set their own clip, so the cell is chosen
        // right before drawing.
        sheet.SetClipIndex(cell);
        sheet.Draw(x + 4, y + 27, nullptr);
    }
    drawChildren();
}
