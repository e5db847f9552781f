#pragma once

// The conversation window (window id 1031): the talker's picture, a box with what the talker says
// and up to seven answer buttons. It holds no conversation logic: Init runs the talker's dialog
// script (an NPC's own script, or the companion script for any other creature), which hands every
// step to NextAction and waits in a nested main loop until an answer button is clicked; the
// script then reads the answer through GetLastButton. The window is always modal; it has no close
// button, and keys, Escape and the title bar do nothing: the answers are the only way out.
//
// The talker is named by the window's argument: its index in the current location's creature
// list (the low 16 bits of a creature id). The window keeps the creature's id and the location it
// was opened in, and finds the creature again at every use, since scripts run during the
// conversation can kill it, move the hero to another location or renumber the list; a talker that
// has gone shows no picture and is no partner for the answers.

#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "scripting/IScriptHost.h"

#include <cstdint>

class CLoc;
class CMonster;

namespace eng {
namespace gui {
class CGUITextBox;
class CGUIXButton;
} // namespace gui
} // namespace eng

class CDialog : public eng::gui::CGUIKestruneWindow, public IConversationWindow {
public:
    static constexpr int AnswerCount = 7;

    CDialog(uint32_t talker, eng::gui::IGUIEnvironment* environment, eng::gui::IGUIElement* parent,
            const wchar_t* caption, eng::s32 id);
    ~CDialog() override;

    // Runs the whole conversation; returns when the dialog script ends, at once when the talker
    // is not in the list, and with a console warning when the talker has no dialog script.
    void Init();
    void NextAction(const TAction& action) override;
    int GetLastButton() const override { return m_LastButton; }
    bool OnEvent(const eng::SEvent& event) override;
    void draw() override;

    // The talker as it is now; null when it has gone.
    CMonster* GetTalker() const;
    uint32_t GetTalkerIndex() const { return m_TalkerIndex; }
    eng::gui::CGUITextBox* GetSpeechBox() const { return m_pSpeech; }
    eng::gui::CGUIXButton* GetAnswerButton(int i) const { return m_pAnswers[i]; }

    // The talker's picture: the sheet (BMP_MONSTERS or BMP_NPC) and its cell for a creature of
    // the class whose type has the flags and picture index. A large type (flag 2) shows cell
    // picindex of the monster sheet, a monster cell picindex - 1 of it, any other class cell
    // picindex - 1 of the NPC sheet.
    static void PictureCell(int objectClass, uint8_t flags, uint16_t picindex, int& sheet, int& cell);

    // The piece of a "|"-separated text for the language index: a text with fewer pieces shows
    // its last one, an empty text nothing.
    static std::wstring LanguagePiece(const std::wstring& text, unsigned index);

private:
    uint32_t m_TalkerIndex;
    // The creature's id and its location when the window was made; no talker when m_pTalkerLoc
    // is null.
    uint32_t m_TalkerId = 0;
    CLoc* m_pTalkerLoc = nullptr;
    eng::gui::CGUITextBox* m_pSpeech = nullptr;
    eng::gui::CGUIXButton* m_pAnswers[AnswerCount] = {};
    int m_LastButton = -1;
};
