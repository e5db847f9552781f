#pragma once

// The rest choice: five buttons for how long the hero rests (one hour, a day, until morning, until
// evening, until his hit points are full) and a close button. A press on a rest button writes its
// kind into the caller's variable and closes the window; the close button, the title close button
// and Escape close it without writing. Opened modal by the game's window dispatcher for the hero's
// asking rest, which waits in the dispatcher while the window runs; the dispatcher destroys it.

#include "creatures/CHero.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"

namespace eng {
namespace gui {

class CGUIRestType : public CGUIKestruneWindow {
public:
    // 200 x 310 at (200, 150) of parent, modal, with its six buttons.
    CGUIRestType(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CGUIRestType() override;

    // The variable a rest button writes; it must outlive the window's open time.
    void Init(ERestType& restType);

    bool OnEvent(const SEvent& event) override;
    void draw() override;

private:
    IGUIButton* m_CloseButton = nullptr;
    IGUIButton* m_HourButton = nullptr;
    IGUIButton* m_DayButton = nullptr;
    IGUIButton* m_MorningButton = nullptr;
    IGUIButton* m_EveningButton = nullptr;
    IGUIButton* m_RecoveredButton = nullptr;
    ERestType* m_RestType = nullptr; // the caller's; null until Init
};

} // namespace gui
} // namespace eng
