#pragma once

// The bestiary (window 1048): the player types a monster's name and the window shows what the
// hero knows of that kind. Knowledge grows with the kills of the kind (and its knowledge level):
// the first description part after one kill, then the hit points (over 5 kills), the damage (over
// 10), the dexterity and the second part (over 20), the third part (over 40) and a sentence on the
// resistances (over 50). The description parts come from the bestiary file of the interface
// language, loaded into a string table of the window's own at every opening; without that file
// the descriptions are empty. The kill statistics, the knowledge list and the monster table are
// the game's and outlive the window; it changes nothing in the game. Always modal; the close
// button, the title close button, Escape and B hide it — B only while the name box does not have
// the focus, since the box takes every other key while it has it.

#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "game/base/CStringResource.h"
#include "windows/TBestiaryEntry.h"
#include "windows/TStatEntry.h"
#include "world/GameStruct.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class IOSOperator;
namespace gui {

class CGUITextBox;
class IGUIEditBox;

class CBestiary : public CGUIKestruneWindow {
public:
    // 425 x 315 at (220, 10) of parent, modal. Loads the bestiary texts from file (a file that
    // cannot be read leaves them empty), makes the widgets and shows the entry of the empty name.
    // The name box reaches the clipboard through op (null: no clipboard).
    CBestiary(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id,
              const std::vector<TStatEntry>& stats, const std::vector<TBestiaryEntry>& knowledge,
              const std::vector<TMonsterInfo>& monsters, const std::wstring& file, IOSOperator* op);
    ~CBestiary() override;

    // Looks the typed name up (case ignored) and shows its entry, or "STR_BESTIARY_NONE".
    void Update();

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // The entry of monster type c with k kills and the knowledge level.
    std::wstring BuildEntry(size_t c, unsigned kills, unsigned level);
    // The resistance sentence of a monster type without its closing "."; empty when it resists
    // nothing.
    static std::wstring ResistanceSentence(const TMonsterInfo& monster);
    // One resistance's fragment through the "STR_BESTIARY_RES2" format when it holds exactly two
    // "%s" and otherwise only "%%"; else the two texts joined by a space.
    static std::wstring ResistanceFragment(const std::wstring& format, const std::wstring& degree,
                                           const std::wstring& name);
    // 1 for 1 to 9, 2 for 10 to 25, 3 for 26 to 50, 4 for 51 to 99, 5 from 100; 0 for 0.
    static int ResistanceLevel(unsigned value);

    CGUITextBox* getTextBox() const { return m_pTextBox; }
    IGUIEditBox* getNameBox() const { return m_pNameBox; }
    IGUIButton* getBodyCloseButton() const { return m_pClose; }
    bool HasDescriptions() const { return m_bLoaded; }

private:
    IGUIButton* m_pClose = nullptr;
    CGUITextBox* m_pTextBox = nullptr;
    IGUIEditBox* m_pNameBox = nullptr;
    std::unique_ptr<CStringResource> m_pStrings;
    bool m_bLoaded = false;
    const std::vector<TStatEntry>* m_pStats;
    const std::vector<TBestiaryEntry>* m_pKnowledge;
    const std::vector<TMonsterInfo>* m_pMonsters;
};

} // namespace gui
} // namespace eng
