#pragma once

// The character creation window (1042): the hero's name, age, portrait, the six attributes with a
// pool of points, a starting item set, two starting skills at level 1 and a combat skill at level
// 5, or a random hero from the Shuffle button. It edits the game's creation record in place and
// changes nothing else; the record outlives the window and CGame::New builds the hero from it. The
// starting item sets are the item declarations "Set<s>_Item<j>" of the global declarations script.
// Always modal; the game's window dispatcher runs the nested loop. The widgets are children of the
// window and die with it.

#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "game/TCreationInfo.h"
#include "items/CItem.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {
class IEngineDevice;
namespace gui {

class IGUIButton;
class IGUIComboBox;
class IGUIEditBox;
class IGUIScrollBar;
class IGUIStaticText;
class CGUINumBox;

class CCharacterCreation : public CGUIKestruneWindow {
public:
    struct ItemSet {
        CItem m_Items[3];
    };

    // skillNames: skills 1 to 27; savedGames: the entries of the save directory. Raises
    // qv::CException when the global declarations define no item sets, a count that is not a
    // multiple of 3, or miss one of the "Set<s>_Item<j>" aliases. The record must outlive the
    // window.
    CCharacterCreation(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id,
                       IEngineDevice* device, TCreationInfo* record, const std::vector<std::wstring>& skillNames,
                       const std::vector<std::wstring>& savedGames);
    ~CCharacterCreation() override;

    // The record into the widgets.
    void Update();
    // A random hero into the record (without Update).
    void Randomize();

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    const std::vector<ItemSet>& GetItemSets() const { return m_ItemSets; }
    IGUIButton* getOKButton() const { return m_pOK; }
    IGUIButton* getCancelButton() const { return m_pCancel; }
    IGUIButton* getShuffleButton() const { return m_pShuffle; }
    IGUIButton* getAgePlus() const { return m_pAgePlus; }
    IGUIButton* getAgeMinus() const { return m_pAgeMinus; }
    IGUIEditBox* getNameBox() const { return m_pNameBox; }
    CGUINumBox* getAgeBox() const { return m_pAgeBox; }
    IGUIScrollBar* getPortraitBar() const { return m_pPortraitBar; }
    IGUIScrollBar* getItemSetBar() const { return m_pItemSetBar; }
    IGUIComboBox* getSkillList(int which) const { return m_pSkillList[which]; }
    IGUIStaticText* getAttrValue(int row) const { return m_pAttrValue[row]; }
    IGUIStaticText* getPointsValue() const { return m_pPointsValue; }

private:
    // The item sets are read before the base window joins its parent, so that a failure leaves
    // nothing in the GUI tree.
    CCharacterCreation(std::vector<ItemSet> sets, IGUIEnvironment* environment, IGUIElement* parent,
                       const wchar_t* caption, s32 id, IEngineDevice* device, TCreationInfo* record,
                       const std::vector<std::wstring>& skillNames, const std::vector<std::wstring>& savedGames);
    static std::vector<ItemSet> BuildItemSets();
    bool OnClick(IGUIElement* caller);
    void Accept();
    int SkillEntry(uint8_t skill) const;
    // The skill's name and " +1".
    std::wstring SkillText(uint8_t skill) const;
    // Fills skill list which (0 or 1) with the offered skills, and the skill after them when it
    // is none of them, and selects the skill.
    void ShowSkill(int which, uint8_t skill);

    IGUIButton* m_pCancel = nullptr;
    IGUIButton* m_pOK = nullptr;
    IGUIButton* m_pShuffle = nullptr;
    IGUIScrollBar* m_pPortraitBar = nullptr;
    IGUIEditBox* m_pNameBox = nullptr;
    CGUINumBox* m_pAgeBox = nullptr;
    IGUIButton* m_pAgePlus = nullptr;
    IGUIButton* m_pAgeMinus = nullptr;
    IGUIStaticText* m_pNameLabel = nullptr;
    IGUIStaticText* m_pAgeLabel = nullptr;
    IGUIStaticText* m_pAttrLabel[6] = {};
    IGUIStaticText* m_pAttrValue[6] = {};
    IGUIStaticText* m_pPointsLabel = nullptr;
    IGUIStaticText* m_pPointsValue = nullptr;
    IGUIButton* m_pAttrPlus[5] = {};
    IGUIButton* m_pAttrMinus[5] = {};
    IGUIScrollBar* m_pItemSetBar = nullptr;
    IGUIComboBox* m_pSkillList[3] = {};
    std::vector<ItemSet> m_ItemSets;
    std::vector<std::wstring> m_SkillNames;
    std::vector<std::wstring> m_SavedGames;
    TCreationInfo* m_pRecord = nullptr;
    // List entry -> skill - 12 for the two skill lists.
    std::map<int32_t, int32_t> m_SkillTable;
    // The skill of each skill list's entry after the offered ones; 0 without such an entry.
    uint8_t m_ExtraSkill[2] = {};
};

} // namespace gui
} // namespace eng
