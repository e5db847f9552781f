/*
 * Runs the dialog in which the player puts a hero together. The creation record is the central
 * state: OnEvent and OnClick write the player's changes into it, Update copies it back into the
 * widgets, and draw paints the portrait and the item set from it on each call. The typed name is
 * the exception, as it lives in the edit box until Enter or OK. The record also carries the
 * outcome: m_Cancelled becomes 1 on Cancel, the close button or Escape, and 0 only when Accept has
 * passed its checks.
 */
#include "game/CCharacterCreation.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "QVLib/FileNames.h"
#include "QVLib/qvstring.h"
#include "engine/IEngineDevice.h"
#include "engine/SEvent.h"
#include "engine/gui-ext/CGUINumBox.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "game/Gfx.h"
#include "scripting/CGlobals.h"
#include "windows/WindowHelpers.h"

#include <utility>

namespace eng {
namespace gui {

using windowhelpers::Box;

namespace {

// The attribute's index is coded into the widget id, so a click on 7003 raises attribute 3 and one
// on 7013 lowers it. The bases must stay further apart than the number of attributes, or OnClick
// would confuse the ranges.
constexpr s32 AttrPlusId = 7000;
constexpr s32 AttrMinusId = 7010;
constexpr s32 AttrValueId = 7020;
constexpr uint16_t MaxPlusLevel = 15;
constexpr uint16_t MinAttrLevel = 2;
constexpr uint16_t MinAge = 18;
constexpr uint16_t MaxAge = 120;

// The skills the two skill lists offer, in list order.
constexpr int OfferedSkills[] = {12, 14, 16, 19, 24, 25, 26, 27};

std::wstring Text(const wchar_t* id)
{
    return Game->m_Strings.GetString(id);
}

std::wstring Number(unsigned value)
{
    return qv::strf(L"%u", value);
}

} // namespace

CCharacterCreation::CCharacterCreation(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption,
                                       s32 id, IEngineDevice* device, TCreationInfo* record,
                                       const std::vector<std::wstring>& skillNames,
                                       const std::vector<std::wstring>& savedGames)
    : CCharacterCreation(BuildItemSets(), environment, parent, caption, id, device, record, skillNames, savedGames)
{
}

CCharacterCreation::CCharacterCreation(std::vector<ItemSet> sets, IGUIEnvironment* environment, IGUIElement* parent,
                                       const wchar_t* caption, s32 id, IEngineDevice* device, TCreationInfo* record,
                                       const std::vector<std::wstring>& skillNames,
                                       const std::vector<std::wstring>& savedGames)
    : CGUIKestruneWindow(environment, parent, caption, Box(100, 100, 400, 400), id, true),
      m_ItemSets(std::move(sets)), m_SkillNames(skillNames), m_SavedGames(savedGames), m_pRecord(record)
{

    IGUIEnvironment* env = environment;
    m_pCancel = env->addButton(Box(300, 370, 60, 20), this, -1, Text(L"STR_DLG_BTN_CANCEL").c_str());
    m_pOK = env->addButton(Box(230, 370, 60, 20), this, -1, Text(L"STR_DLG_BTN_OK").c_str());
    m_pShuffle = env->addButton(Box(30, 370, 60, 20), this, -1, Text(L"STR_DLG_BTN_SHUFFLE").c_str());
    m_pPortraitBar = env->addScrollBar(true, Box(20, 65, 100, 20), this, -1);
    const s32 portraits = static_cast<s32>(Game->m_HeroInfo.size());
    // The bar's position is an index into m_HeroInfo: 8 heroes give 0 to 7. An empty list keeps
    // the maximum at 0 rather than -1.
    m_pPortraitBar->setMax(portraits > 0 ? portraits - 1 : 0);
    m_pNameBox = env->addEditBox(m_pRecord->m_Name.c_str(), Box(220, 40, 150, 20), true, this, -1);
    m_pAgeBox = new CGUINumBox(L"25", true, env, this, -1, Box(220, 65, 30, 20), device);
    m_pAgeBox->setMin(MinAge);
    m_pAgeBox->setMax(MaxAge);
    // The box was made with new, so this code holds a reference of its own; dropping it leaves the
    // window, as parent, the owner. The pointer stays usable as long as the window keeps the
    // child.
    m_pAgeBox->drop();
    m_pAgePlus = env->addButton(Box(250, 65, 20, 20), this, -1, L"+");
    m_pAgeMinus = env->addButton(Box(270, 65, 20, 20), this, -1, L"-");
    m_pNameLabel = env->addStaticText(Text(L"STR_DLG_NAME").c_str(), Box(180, 40, 40, 20), false, false, this, -1);
    m_pAgeLabel = env->addStaticText(Text(L"STR_DLG_AGE").c_str(), Box(180, 65, 40, 20), false, false, this, -1);
    // The six attribute names are fetched by number from the first one on, so their strings must
    // stay consecutive and in the order of m_Attr.
    const int firstAttr = Game->m_Strings.GetIntID(L"STR_GAME_ATR_N_STR");
    for (int i = 0; i < 6; ++i) {
        const std::wstring label = qv::up_first(Game->m_Strings.GetString(firstAttr + i)) + L":";
        m_pAttrLabel[i] = env->addStaticText(label.c_str(), Box(20, 90 + 25 * i, 100, 20), false, false, this, -1);
        m_pAttrValue[i] = env->addStaticText(Number(m_pRecord->m_Attr[i]).c_str(), Box(90, 90 + 25 * i, 30, 20), false,
                                             false, this, AttrValueId + i);
        // The sixth attribute is shown without buttons, so the player cannot trade points for it;
        // Randomize likewise gives it a fixed value.
        if (i < 5) {
            m_pAttrPlus[i] = env->addButton(Box(120, 90 + 25 * i, 20, 20), this, AttrPlusId + i, L"+");
            m_pAttrMinus[i] = env->addButton(Box(140, 90 + 25 * i, 20, 20), this, AttrMinusId + i, L"-");
        }
    }
    m_pPointsLabel = env->addStaticText(Text(L"STR_DLG_POINTS").c_str(), Box(20, 270, 100, 20), false, false, this, -1);
    m_pPointsValue = env->addStaticText(Number(m_pRecord->m_Points).c_str(), Box(90, 270, 30, 20), false, false, this, -1);
    m_pItemSetBar = env->addScrollBar(true, Box(180, 197, 96, 20), this, -1);
    // BuildItemSets throws when there are no sets, so the maximum is never below 0.
    m_pItemSetBar->setMax(static_cast<s32>(m_ItemSets.size()) - 1);
    // Maps list position to skill minus 12: position 3 offers skill 19 and is stored as 3 -> 7.
    // SkillEntry, ShowSkill and the combo box handler all add or subtract the same 12.
    for (int p = 0; p < static_cast<int>(sizeof(OfferedSkills) / sizeof(OfferedSkills[0])); ++p)
        m_SkillTable[p] = OfferedSkills[p] - 12;
    for (int list = 0; list < 2; ++list)
        m_pSkillList[list] = env->addComboBox(Box(180, 240 + 25 * list, 180, 20), this, -1);
    m_pSkillList[2] = env->addComboBox(Box(180, 290, 180, 20), this, -1);
    // The combat list holds skills 1 to 11 in order, so entry 0 is skill 1. A name missing from
    // m_SkillNames still gets its entry, which keeps the positions aligned.
    for (size_t s = 0; s < 11; ++s) {
        const std::wstring name = s < m_SkillNames.size() ? m_SkillNames[s] : std::wstring();
        m_pSkillList[2]->addItem((name + L" +5").c_str());
    }
    m_pSkillList[2]->setSelected(0);
    // draw paints the cell background three times without choosing a clip, and relies on the one
    // selected here.
    Game->GetBitmap(BMP_CELL).SetClipIndex(0);
    // Must come last, since it writes to the widgets made above and fills the skill lists from
    // m_SkillTable.
    Update();
}

CCharacterCreation::~CCharacterCreation() = default;

// Counts the aliases that begin with "Set", takes a third of that as the number of sets, then
// looks up each item by its full alias, so the order of the declarations does not matter. Any
// other alias beginning with "Set" is counted too and upsets the total.
std::vector<CCharacterCreation::ItemSet> CCharacterCreation::BuildItemSets()
{
    std::vector<ItemSet> sets;
    const std::vector<TQuestItem>& declared = TheGlobals.GetGlobalVars().GetExtraData().m_QuestItems;
    size_t count = 0;
    for (const TQuestItem& item : declared)
        if (qv::begins_with(item.m_Alias, L"Set"))
            ++count;
    if (count == 0)
        throw qv::CException(L"Error in _global.k - no item sets defined!", __LINE__, L"CCharacterCreation.cpp",
                             L"CCharacterCreation::CCharacterCreation", true);
    // Each set has exactly three items: 6 aliases make 2 sets, 7 raise this error.
    if (count % 3 != 0)
        throw qv::CException(L"Error in _global.k - inconsistent item sets number...", __LINE__,
                             L"CCharacterCreation.cpp", L"CCharacterCreation::CCharacterCreation", true);
    // Sets are numbered from 1 without gaps. If only Set1 and Set3 are declared, the count is
    // still 6, but the search for Set2_Item1 fails and throws below.
    for (size_t s = 1; s <= count / 3; ++s) {
        ItemSet set;
        for (int j = 1; j <= 3; ++j) {
            const std::wstring alias = qv::strf(L"Set%i_Item%i", static_cast<int>(s), j);
            const TQuestItem* found = nullptr;
            for (const TQuestItem& item : declared) {
                if (qv::equals(item.m_Alias, alias, false)) {
                    found = &item;
                    break;
                }
            }
            if (!found)
                throw qv::CException(L"Error in _global.k - cannot found item alias " + alias, __LINE__,
                                     L"CCharacterCreation.cpp", L"CCharacterCreation::CCharacterCreation", true);
            set.m_Items[j - 1] = CItem(found->m_Type, static_cast<uint32_t>(found->m_Count), 0, 0, 0, 0, 0, 0, 0);
        }
        sets.push_back(set);
    }
    return sets;
}

// Searches the table backwards, from skill to list position: skill 19 gives 3, while skill 13,
// which is not offered, gives -1.
int CCharacterCreation::SkillEntry(uint8_t skill) const
{
    for (const auto& entry : m_SkillTable)
        if (entry.second == static_cast<int32_t>(skill) - 12)
            return entry.first;
    return -1;
}

std::wstring CCharacterCreation::SkillText(uint8_t skill) const
{
    // Skill numbers start at 1 and the names at 0. For skill 0 the subtraction wraps to a huge
    // index, which the test for skill >= 1 keeps from being used.
    const size_t index = static_cast<size_t>(skill) - 1;
    return (skill >= 1 && index < m_SkillNames.size() ? m_SkillNames[index] : std::wstring()) + L" +1";
}

void CCharacterCreation::ShowSkill(int which, uint8_t skill)
{
    IGUIComboBox* list = m_pSkillList[which];
    // The list is rebuilt on every call so that an extra entry left by an earlier skill
    // disappears. The map is walked in key order, which makes each entry's position equal to its
    // key.
    list->clear();
    for (const auto& entry : m_SkillTable)
        list->addItem(SkillText(static_cast<uint8_t>(entry.second + 12)).c_str());
    int selected = SkillEntry(skill);
    m_ExtraSkill[which] = 0;
    if (selected < 0) {
        // A skill the lists do not offer (Shuffle can draw one) shows as an entry of its own
        // after the offered ones, until the next change of the record.
        m_ExtraSkill[which] = skill;
        // With the 8 offered skills at positions 0 to 7, the extra one lands at position 8, which
        // has no key in m_SkillTable; the combo box handler then finds the skill through
        // m_ExtraSkill.
        selected = list->addItem(SkillText(skill).c_str());
    }
    list->setSelected(selected);
}

// Leaves the name box alone on purpose of its callers: a click on an age or attribute button must
// not wipe a name that is typed but not yet confirmed with Enter.
void CCharacterCreation::Update()
{
    for (int i = 0; i < 6; ++i)
        m_pAttrValue[i]->setText(Number(m_pRecord->m_Attr[i]).c_str());
    m_pPointsValue->setText(Number(m_pRecord->m_Points).c_str());
    m_pAgeBox->setText(Number(m_pRecord->m_Age).c_str());
    m_pPortraitBar->setPos(m_pRecord->m_Portrait);
    m_pItemSetBar->setPos(m_pRecord->m_ItemSet);
    ShowSkill(0, m_pRecord->m_Skill1);
    ShowSkill(1, m_pRecord->m_Skill2);
    m_pSkillList[2]->setSelected(static_cast<s32>(m_pRecord->m_CombatSkill) - 1);
}

void CCharacterCreation::Randomize()
{
    TCreationInfo& r = *m_pRecord;
    // Five attributes at 2 plus a pool of 33 make a total of 43. The loop hands out one point at a
    // time to a random attribute among these five until the pool is empty, so a shuffled hero has
    // no points left.
    for (int i = 0; i < 5; ++i)
        r.m_Attr[i] = 2;
    r.m_Attr[5] = 5;
    r.m_Points = 33;
    while (r.m_Points > 0) {
        const int a = qv::CRnd::Rand(0, 4);
        ++r.m_Attr[a];
        --r.m_Points;
    }
    r.m_Age = static_cast<uint16_t>(qv::CRnd::Rand(18, 75));
    const int32_t portraits = static_cast<int32_t>(Game->m_HeroInfo.size());
    r.m_Portrait = static_cast<uint16_t>(qv::CRnd::Rand(0, portraits > 0 ? portraits - 1 : 0));
    // Needs no guard for an empty list, unlike the portrait above, because the window cannot be
    // built without item sets.
    r.m_ItemSet = static_cast<uint16_t>(qv::CRnd::Rand(0, static_cast<int32_t>(m_ItemSets.size()) - 1));
    r.m_Skill1 = qv::CRnd::Chance(4, 5) ? 12 : static_cast<uint8_t>(qv::CRnd::Rand(12, 27));
    // Draws again until the two skills differ, since Accept refuses a hero with the same skill
    // twice. The range 12 to 27 includes skills missing from OfferedSkills, which ShowSkill then
    // appends.
    do {
        r.m_Skill2 = static_cast<uint8_t>(qv::CRnd::Rand(12, 27));
    } while (r.m_Skill2 == r.m_Skill1);
    r.m_CombatSkill = static_cast<uint8_t>(qv::CRnd::Rand(1, 11));
    static const wchar_t Vowels[] = L"aeiouy";
    static const wchar_t Consonants[] = L"bcdfghjklmnpqrstvwxz";
    // The name is 6 to 11 letters long, each a vowel or a consonant by an even chance. The index
    // ranges cover the 6 vowels and 20 consonants and stop before the terminating zero; a change
    // to either string needs its range changed too.
    const int length = qv::CRnd::Rand(6, 11);
    r.m_Name.clear();
    for (int i = 0; i < length; ++i) {
        if (qv::CRnd::Chance(1, 2))
            r.m_Name += Vowels[qv::CRnd::Rand(0, 5)];
        else
            r.m_Name += Consonants[qv::CRnd::Rand(0, 19)];
    }
    r.m_Name = qv::up_first(r.m_Name);
}

// Makes all its checks before it writes anything, so a refusal leaves the record as it was and the
// window open for another try.
void CCharacterCreation::Accept()
{
    // The hero's two skills, not the list positions: two skills no list offers select no entry
    // of the offered ones and are no duplicate.
    if (m_pRecord->m_Skill1 == m_pRecord->m_Skill2) {
        Game->ImportantMsg(Text(L"STR_CREATION_DUPLICATE"), false);
        return;
    }
    // The name is read from the box because the record receives it only on Enter or Shuffle, and
    // the player may press OK straight after typing.
    std::wstring name = m_pNameBox->getText();
    if (qv::is_blank(name))
        name = Text(L"STR_GAME_DEFAULT_HERO_NAME");
    // Names are compared as file names, so two different names that normalise to the same file
    // also count as taken. The default name goes through the same check.
    const std::wstring file = qv::NormalizeFileName(name + L".sav");
    // "autosave.sav" is the automatic save, which the game deletes at exit: a hero of that name
    // would lose his game.
    bool taken = qv::equals(file, L"autosave.sav", false);
    for (const std::wstring& saved : m_SavedGames)
        taken = taken || qv::equals(file, saved, false);
    if (taken) {
        Game->ImportantMsg(Text(L"STR_CREATION_NAME_TAKEN"), false);
        return;
    }
    // The only place that marks the record as accepted; CGame::New can rely on m_Name being filled
    // in from here.
    m_pRecord->m_Cancelled = 0;
    m_pRecord->m_Name = name;
    Hide();
}

// Handles a click by comparing the caller with the known buttons, then by its id for the attribute
// buttons. Clicks that match nothing, or that hit a limit, change nothing but still count as
// handled.
bool CCharacterCreation::OnClick(IGUIElement* caller)
{
    TCreationInfo& r = *m_pRecord;
    if (caller == m_pCancel) {
        r.m_Cancelled = 1;
        Hide();
    } else if (caller == m_pOK) {
        Accept();
    } else if (caller == m_pShuffle) {
        Randomize();
        Update();
        // Update does not touch the name box, so the shuffled name has to be put there separately;
        // otherwise Accept would read the old text.
        m_pNameBox->setText(r.m_Name.c_str());
    } else if (caller == m_pAgePlus) {
        if (r.m_Age < MaxAge) {
            ++r.m_Age;
            Update();
        }
    } else if (caller == m_pAgeMinus) {
        if (r.m_Age > MinAge) {
            --r.m_Age;
            Update();
        }
    } else if (caller) {
        const s32 id = caller->getID();
        if (id >= AttrPlusId && id <= AttrPlusId + 5) {
            const int a = id - AttrPlusId;
            // Plus and minus move single points between attribute and pool, so their sum stays
            // constant. An attribute at 15 or an empty pool stops plus; an attribute at 2 stops
            // minus.
            if (r.m_Attr[a] < MaxPlusLevel && r.m_Points > 0) {
                ++r.m_Attr[a];
                --r.m_Points;
                Update();
            }
        } else if (id >= AttrMinusId && id <= AttrMinusId + 5) {
            const int a = id - AttrMinusId;
            if (r.m_Attr[a] > MinAttrLevel) {
                --r.m_Attr[a];
                ++r.m_Points;
                Update();
            }
        }
    }
    return true;
}

bool CCharacterCreation::OnEvent(const SEvent& event)
{
    const bool closeClick = event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_BUTTON_CLICKED &&
                            m_pCloseButton && event.Gui.Caller == m_pCloseButton;
    const bool escape = event.Kind == EK_KEY_INPUT && event.Key.Pressed &&
                        static_cast<u32>(event.Key.KeyCode) == KeyEscape;
    // Has to be set before the base class sees the event: once that reports the event as handled,
    // the function returns and the record would not show the cancellation.
    if (closeClick || escape)
        m_pRecord->m_Cancelled = 1;
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_GUI_EVENT:
        switch (event.Gui.Code) {
        case EGET_BUTTON_CLICKED:
            return OnClick(event.Gui.Caller);
        case EGET_EDITBOX_ENTER:
            if (event.Gui.Caller == m_pNameBox)
                m_pRecord->m_Name = m_pNameBox->getText();
            else if (event.Gui.Caller == m_pAgeBox)
                m_pRecord->m_Age = static_cast<uint16_t>(qv::val(m_pAgeBox->getText()));
            return true;
        // No Update is needed here, as draw reads portrait and item set from the record on each
        // call.
        case EGET_SCROLL_BAR_CHANGED:
            if (event.Gui.Caller == m_pItemSetBar)
                m_pRecord->m_ItemSet = static_cast<uint16_t>(m_pItemSetBar->getPos());
            else if (event.Gui.Caller == m_pPortraitBar)
                m_pRecord->m_Portrait = static_cast<uint16_t>(m_pPortraitBar->getPos());
            return true;
        case EGET_COMBO_BOX_CHANGED: {
            // Turns the selected entry into a skill: entry 3 maps to 7 and gives 19. An entry
            // outside the table is the extra one from ShowSkill, and 12 is the fallback when there
            // is none.
            auto mapped = [this](int which) {
                const auto it = m_SkillTable.find(m_pSkillList[which]->getSelected());
                if (it != m_SkillTable.end())
                    return static_cast<uint8_t>(12 + it->second);
                return m_ExtraSkill[which] ? m_ExtraSkill[which] : static_cast<uint8_t>(12);
            };
            if (event.Gui.Caller == m_pSkillList[0])
                m_pRecord->m_Skill1 = mapped(0);
            else if (event.Gui.Caller == m_pSkillList[1])
                m_pRecord->m_Skill2 = mapped(1);
            else if (event.Gui.Caller == m_pSkillList[2])
                m_pRecord->m_CombatSkill = static_cast<uint8_t>(m_pSkillList[2]->getSelected() + 1);
            return true;
        }
        default:
            return false;
        }
    default:
        return CloseOrAbsorb(event, nullptr);
    }
}

void CCharacterCreation::draw()
{
    if (!isVisible())
        return;
    // Painting runs from back to front: the window first, then the pictures, and the child widgets
    // last so that they end up on top.
    CGUIKestruneWindow::draw();
    const qv::CPoint at = GetWndPos();
    const s32 x = at.x;
    const s32 y = at.y;
    video::IVideoDriver* driver = Game->GetDevice()->getVideoDriver();
    // An index beyond the hero list draws no portrait instead of reading past the end; the frame
    // around the empty place is still drawn.
    if (m_pRecord->m_Portrait < Game->m_HeroInfo.size()) {
        CBitmap& heroes = Game->GetBitmap(BMP_HERO);
        heroes.SetClipIndex(Game->m_HeroInfo[m_pRecord->m_Portrait].pic);
        heroes.Draw(x + 20, y + 32, nullptr);
    }
    Gfx::DrawFrame(x + 20, y + 32, 32, 32, driver);
    if (m_pRecord->m_ItemSet < m_ItemSets.size()) {
        const ItemSet& set = m_ItemSets[m_pRecord->m_ItemSet];
        for (int j = 0; j < 3; ++j) {
            // The cells are 32 pixels apart, at x offsets 180, 212 and 244, which lines them up
            // over the 96 pixel wide item set bar. The background goes down before the item so
            // that the item stays visible.
            const qv::CPoint cell(x + 180 + 32 * j, y + 145);
            Game->GetBitmap(BMP_CELL).Draw(cell.x, cell.y, nullptr);
            Game->DrawItem(set.m_Items[j], cell, true, nullptr, nullptr);
        }
    }
    // A frame only 1 pixel high serves as a dividing line between the attributes and the points
    // row.
    Gfx::DrawFrame(x + 20, y + 260, 140, 1, driver);
    drawChildren();
}

} // namespace gui
} // namespace eng
