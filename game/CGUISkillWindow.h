#pragma once

// The skill window (window 1028): the hero's battle skills (1 to 11, every one) and his known
// other skills (12 to 27) in two tables, each row with the name, the level in percent and two
// bars, the progress towards the next level and the turns since the skill was last used. A small
// button on the row of each known skill uses it (CHero::TrySkill) and closes the window; each
// button keeps the id of its own skill. Skills 28 to 99 have no name and get neither a row nor a
// button. Always modal; the game's window dispatcher makes it, calls Init and runs the nested
// loop. The hero is borrowed; the buttons are children of the window.

#include "engine/gui-ext/CGUIKestruneWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class CHero;

namespace eng {
namespace gui {

class IGUIButton;

class CGUISkillWindow : public CGUIKestruneWindow {
public:
    static constexpr uint16_t FirstBattleSkill = 1;
    static constexpr uint16_t LastBattleSkill = 11;
    static constexpr s32 FirstButtonId = 1000;
    // The idle turns that fill the red bar: a week of game seconds.
    static constexpr unsigned IdleFull = 604800;

    CGUISkillWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CGUISkillWindow() override;

    // names: entry s - 1 names skill s (skills 1 to 27). The hero must outlive the window.
    void Init(CHero* hero, const std::vector<std::wstring>& names);
    // Makes one button for each known skill of 1 to 27 on its row, after removing the old ones.
    void CreateButtons();
    void FreeButtons();

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // The row height of both tables: the height of "Ryj" in the skin's font, plus 6.
    int RowHeight() const;
    // The text of a table row: the skill's name, "|", the level and a percent sign.
    std::wstring RowText(uint16_t skill) const;
    // The two bar percentages of a skill, truncated towards zero; an unknown step (NeededXP 0)
    // gives an empty green bar.
    static void BarPercents(const CHero& hero, uint16_t skill, unsigned& progress, unsigned& idle);

    const std::vector<IGUIButton*>& GetSkillButtons() const { return m_SkillButtons; }
    // The skill of each button, in the order of GetSkillButtons.
    const std::vector<uint16_t>& GetButtonSkills() const { return m_ButtonSkills; }
    IGUIButton* getBodyCloseButton() const { return m_pClose; }

private:
    IGUIButton* m_pClose = nullptr;
    CHero* m_pHero = nullptr; // borrowed
    std::vector<std::wstring> m_SkillNames;
    std::vector<IGUIButton*> m_SkillButtons;
    std::vector<uint16_t> m_ButtonSkills;
};

} // namespace gui
} // namespace eng
