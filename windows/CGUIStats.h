#pragma once

// The end-of-game statistics: the hero's epitaph (name, cause and place of death, age, how long
// the game lasted) and the kill lists (monster kinds with their counts, then the NPCs) in one
// scrolling text box. The game opens it, modal, when the hero dies; the GUI tree owns it until
// its close button, the title close button or Escape hides it. It changes nothing in the game.

#include "windows/CGUIReadOnlyWindow.h"
#include "windows/TStatEntry.h"
#include "world/GameStruct.h"

#include <string>
#include <vector>

struct TTimeStruct;

namespace eng {
namespace gui {

class CGUITextBox;

class CGUIStats : public CGUIReadOnlyWindow {
public:
    // 320 x 320 at (200, 150) of parent, modal, with the close button; no text box before Init.
    CGUIStats(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CGUIStats() override;

    // Fills the text box (made by the first call) with the report. stats and monsters hold one
    // entry per monster type; entries beyond the shorter of the two are not listed.
    void Init(const std::vector<TStatEntry>& stats, const std::vector<TMonsterInfo>& monsters,
              const TStatDetails& details);
    // Appends the duration of the game by the game clock ("1 minute" below one minute).
    static void ConstructDateStr(std::wstring& text, const TTimeStruct& time);
    // The value of a date part: 0 years - 1, 1 months - 1, 2 days - 1, 3 hours, 4 minutes; any other 0.
    static unsigned GetDatePartValue(const TTimeStruct& time, int part);

    CGUITextBox* getTextBox() const { return m_pTextBox; }

private:
    CGUITextBox* m_pTextBox = nullptr;
};

} // namespace gui
} // namespace eng
