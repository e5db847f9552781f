/*
 * Turns a typed monster name into a page of text. The constructor loads the description table,
 * makes the widgets and calls Update once; after that, Enter in the name box calls it again.
 * Update finds the name's index in the monster table and uses that same index for the kill
 * statistics and the knowledge list, so the three vectors must keep the same order. BuildEntry
 * then joins the parts that kills and level have unlocked, with the resistance helpers supplying
 * the last one.
 */
#include "windows/CBestiary.h"

#include "QVLib/Files.h"
#include "QVLib/qvstring.h"
#include "engine/SEvent.h"
#include "engine/gui/CGUIEditBox.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "windows/WindowHelpers.h"

namespace eng {
namespace gui {

using windowhelpers::Box;

namespace {

// Capacity asked for up front, so that the many appends of one entry need no regrowth; it does not
// limit the text.
constexpr size_t EntryReserve = 100000;

// The name box: an edit box that keeps every key while it has the focus, so that a name may hold
// a b (the window's closing key) and keys the box has no use for reach neither the window nor the
// game's commands. Escape goes on to the window, as a plain edit box hands it on, and closes it.
class CNameBox : public CGUIEditBox {
public:
    CNameBox(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle, IOSOperator* op)
        : CGUIEditBox(L"", true, environment, parent, -1, rectangle, op)
    {
    }

    bool OnEvent(const SEvent& event) override
    {
        if (event.Kind != EK_KEY_INPUT)
            return CGUIEditBox::OnEvent(event);
        // The base's answer is dropped on purpose: returning it would let a key the box did not
        // handle travel on to the parent.
        CGUIEditBox::OnEvent(event);
        return true;
    }
};

} // namespace

CBestiary::CBestiary(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id,
                     const std::vector<TStatEntry>& stats, const std::vector<TBestiaryEntry>& knowledge,
                     const std::vector<TMonsterInfo>& monsters, const std::wstring& file, IOSOperator* op)
    : CGUIKestruneWindow(environment, parent, caption, Box(220, 10, 425, 315), id, true),
      m_pStrings(std::make_unique<CStringResource>()), m_pStats(&stats), m_pKnowledge(&knowledge),
      m_pMonsters(&monsters)
{
    m_pStrings->SetQuiet(true);
    try {
        m_pStrings->LoadFile(file, nullptr);
        // Reached only when LoadFile returned normally, so HasDescriptions stays false after a
        // file exception. Exceptions of other kinds leave the constructor.
        m_bLoaded = true;
    } catch (const qv::CFileException&) {
        // Without its texts the bestiary still shows the kills and the figures.
        m_pStrings = std::make_unique<CStringResource>();
        // The replacement table is a new object and needs the quiet setting again.
        m_pStrings->SetQuiet(true);
    }

    CStringResource& game = CStringResource::Game();
    m_pClose = environment->addButton(Box(315, 285, 100, 20), this, -1, game.GetString(L"STR_DLG_BTN_CLOSE").c_str());
    IGUISkin* skin = environment->getSkin();
    m_pTextBox = new CGUITextBox(skin ? skin->getFont() : nullptr, L"", environment, Box(10, 65, 405, 210), this, -1,
                                 false, 10);
    // The window, as parent, holds its own reference to the child, so giving up the creator's one
    // here leaves the box alive. The name box below is handled the same way.
    m_pTextBox->drop();
    m_pTextBox->setScrollbarRight(true);
    m_pTextBox->setOverrideColor(video::SColor(0xFFFFFF00u));
    m_pTextBox->setBackgroundColor(video::SColor(0x00000000u));
    m_pNameBox = new CNameBox(environment, this, Box(130, 30, 285, 20), op);
    m_pNameBox->drop();
    IGUIStaticText* label = environment->addStaticText(game.GetString(L"STR_BESTIARY_NAME").c_str(),
                                                       Box(10, 30, 110, 20), false, false, this, -1, false);
    label->setOverrideColor(video::SColor(0xFFFFFFFFu));
    // Must come last, since Update reads the name box and writes to the text box.
    Update();
}

CBestiary::~CBestiary() = default;

int CBestiary::ResistanceLevel(unsigned value)
{
    // The tests run upward, and each sees only what the earlier ones let through. The limits 25
    // and 50 belong to the lower step, 10 and 100 to the higher: 25 gives 2, 26 gives 3, 99 gives
    // 4, 100 gives 5.
    if (value == 0)
        return 0;
    if (value < 10)
        return 1;
    if (value <= 25)
        return 2;
    if (value <= 50)
        return 3;
    if (value < 100)
        return 4;
    return 5;
}

std::wstring CBestiary::ResistanceFragment(const std::wstring& format, const std::wstring& degree,
                                           const std::wstring& name)
{
    // The format is a text of the string file: it may only hold the two text conversions it is
    // given and literal percent signs.
    int texts = 0;
    bool usable = true;
    for (size_t i = 0; i < format.size() && usable; ++i) {
        if (format[i] != L'%')
            continue;
        // A percent sign at the very end yields 0 here and makes the format unusable.
        const wchar_t next = i + 1 < format.size() ? format[i + 1] : 0;
        if (next == L's')
            ++texts;
        else if (next != L'%')
            usable = false;
        // Steps over the second character of the pair, so "%%s" counts as a literal percent sign
        // followed by an s, not as a text conversion.
        ++i;
    }
    // The count must match the two arguments passed. "%s to %s" is used; "%s" alone or "%5s %s"
    // falls through to the plain joining.
    if (usable && texts == 2)
        return qv::strf(format, degree, name);
    return degree + L" " + name;
}

std::wstring CBestiary::ResistanceSentence(const TMonsterInfo& monster)
{
    CStringResource& game = CStringResource::Game();
    // The order must match the four consecutive string ids that start at STR_GAME_RES_N_COLD,
    // because the name is fetched as firstName + j.
    const unsigned values[4] = {monster.rescold, monster.resfire, monster.resmagic, monster.resnormal};
    const int firstName = game.GetIntID(L"STR_GAME_RES_N_COLD");
    std::wstring sentence;
    int written = 0;
    for (int j = 0; j < 4; ++j) {
        if (values[j] == 0)
            continue;
        // The count of fragments written, not j, decides on the opening words, so they appear once
        // even when cold is 0. With cold 30 and normal 5, the result is the opening, cold at
        // degree 3, the "and" text, then normal at degree 1.
        if (written > 0)
            sentence += j < 3 ? L", " : L" " + game.GetString(L"STR_STATS_AND") + L" ";
        else
            sentence += game.GetString(L"STR_BESTIARY_RES1") + L" ";
        const int level = ResistanceLevel(values[j]);
        sentence += ResistanceFragment(game.GetString(L"STR_BESTIARY_RES2"),
                                       game.GetString(qv::strf(L"STR_BESTIARY_RES2_%i", level)),
                                       game.GetString(firstName + j));
        ++written;
    }
    return sentence;
}

std::wstring CBestiary::BuildEntry(size_t c, unsigned kills, unsigned level)
{
    CStringResource& game = CStringResource::Game();
    const TMonsterInfo& monster = (*m_pMonsters)[c];
    // The text keys count from 1: index 0 reads STR_BESTIARY_MON_1_LVL1. The caller must have
    // checked c against the monster table, as Update does.
    const unsigned short n = static_cast<unsigned short>(c + 1);
    std::wstring text;
    text.reserve(EntryReserve);
    text += m_pStrings->GetString(qv::strf(L"STR_BESTIARY_MON_%hu_LVL1", n));
    // The knowledge level opens description parts only; the figures below depend on kills alone.
    // Level 3 with no kills shows all three parts but no hit points, while 21 kills at level 0
    // show two parts and the figures down to dexterity.
    if (level > 1 || kills > 20)
        text += m_pStrings->GetString(qv::strf(L"STR_BESTIARY_MON_%hu_LVL2", n));
    if (level > 2 || kills > 40)
        text += m_pStrings->GetString(qv::strf(L"STR_BESTIARY_MON_%hu_LVL3", n));
    text += L"\r\n\r\n" + game.GetString(L"STR_BESTIARY_KILLS") + qv::strf(L" %hu", static_cast<unsigned short>(kills));
    if (kills > 5)
        text += L"\r\n\r\n" + game.GetString(L"STR_BESTIARY_HP") + qv::strf(L" %hu", monster.hp);
    if (kills > 10)
        text += L"\r\n\r\n" + game.GetString(L"STR_BESTIARY_DMG") + qv::strf(L" %hu-%hu", monster.dmg1, monster.dmg2);
    if (kills > 20)
        text += L"\r\n\r\n" + game.GetString(L"STR_BESTIARY_DEX") + qv::strf(L" %hu", monster.dexterity);
    if (kills > 50) {
        // A kind that resists nothing gets no sentence at all.
        const std::wstring sentence = ResistanceSentence(monster);
        if (!sentence.empty())
            text += L"\r\n\r\n" + sentence + L".";
    }
    return text;
}

void CBestiary::Update()
{
    const std::wstring name = m_pNameBox->getText();
    // The table's size stands for "not found"; the first matching name wins.
    size_t c = m_pMonsters->size();
    for (size_t i = 0; i < m_pMonsters->size(); ++i)
        if (qv::equals((*m_pMonsters)[i].name, name.c_str(), false)) {
            c = i;
            break;
        }
    // The size checks must stay in front, since they keep the last test from indexing past the end
    // of the shorter lists. A kind with no kills still gets its entry if its level is above 0.
    if (c >= m_pMonsters->size() || c >= m_pKnowledge->size() || c >= m_pStats->size() ||
        ((*m_pStats)[c].m_Kills == 0 && (*m_pKnowledge)[c].m_Level == 0)) {
        m_pTextBox->setText(CStringResource::Game().GetString(L"STR_BESTIARY_NONE").c_str());
        return;
    }
    m_pTextBox->setText(BuildEntry(c, (*m_pStats)[c].m_Kills, (*m_pKnowledge)[c].m_Level).c_str());
}

bool CBestiary::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    // Comparing the caller keeps an Enter event from any other edit box from starting a lookup.
    if (event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_EDITBOX_ENTER && event.Gui.Caller == m_pNameBox) {
        Update();
        return false;
    }
    // A press beside the name box takes the keys back to the window.
    if (event.Kind == EK_MOUSE_INPUT && event.Mouse.Event == MK_LEFT_DOWN && m_pEnvironment &&
        !m_pEnvironment->hasFocus(this))
        m_pEnvironment->setFocus(this);
    return CloseOrAbsorb(event, m_pClose, KeyB);
}

void CBestiary::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
