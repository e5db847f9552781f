/*
 * Builds the end-of-game report as one string and shows it in a scrolling text box. Init makes the
 * box on its first call, then joins the epitaph, the duration from ConstructDateStr and the two
 * kill lists, and sets the whole text at once, so a later call replaces the report. The wording
 * comes from the string resource, and its ids are partly computed here from the sex, the cause of
 * death and the grammatical number.
 */
#include "windows/CGUIStats.h"

#include "QVLib/qvstring.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "game/base/CStringResource.h"
#include "game/base/CTime.h"
#include "game/base/CheckedFormat.h"
#include "windows/WindowHelpers.h"

namespace eng {
namespace gui {

using windowhelpers::Text;

namespace {

// Years, months, days, hours and minutes, in the order of the cases in GetDatePartValue.
constexpr int DateParts = 5;
// Sizes the suffix table and bounds the lookup in Init; a cause added after it needs a new last
// value and a suffix in the same place.
constexpr uint32_t LastDeathReason = DR_FATALSPELL;

// The first epitaph part of each cause, without the sex's letter: "STR_STATS_EPITAPTH1_" + M or
// F + this suffix.
constexpr const wchar_t* CauseSuffix[LastDeathReason + 1] = {
    L"_UNKNOWN", L"", L"_ENERGY", L"_FATALMISS", L"_FATALKICK", L"_HUNGER", L"_DROWN",
    L"_BURN",    L"_EXPL", L"_FROZEN", L"_BLEED", L"_POISON", L"_FATALARTIFACT", L"_FATALSPELL",
};

} // namespace

// These rectangles take two corners, not a size: 200 to 520 and 150 to 470 make 320 x 320.
CGUIStats::CGUIStats(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIReadOnlyWindow(environment, parent, caption, core::rect<s32>(200, 150, 520, 470), id)
{
    addBodyCloseButton(core::rect<s32>(110, 290, 230, 310));
}

CGUIStats::~CGUIStats() = default;

unsigned CGUIStats::GetDatePartValue(const TTimeStruct& time, int part)
{
    switch (part) {
    // Years, months and days count from 1, so 1 is taken off to get the time elapsed; a field of 0
    // would wrap to a huge unsigned value.
    case 0: return time.m_Year - 1u;
    case 1: return time.m_Month - 1u;
    case 2: return time.m_Day - 1u;
    case 3: return time.m_Hour;
    case 4: return time.m_Minute;
    default: return 0;
    }
}

void CGUIStats::ConstructDateStr(std::wstring& text, const TTimeStruct& time)
{
    CStringResource& strings = CStringResource::Game();
    // Tests the game clock itself, not the time argument. Below a minute all parts could be 0 and
    // the text would stay empty.
    if (CTime::GetGameTimeInSeconds() < CTime::Minute) {
        text += L"1 " + strings.GetString(L"STR_STATS_DATE_MINUTE1");
        return;
    }
    unsigned values[DateParts];
    for (int p = 0; p < DateParts; ++p)
        values[p] = GetDatePartValue(time, p);
    const int first = strings.GetIntID(L"STR_STATS_DATE_YEAR1");
    for (int p = 0; p < DateParts; ++p) {
        if (values[p] == 0)
            continue;
        text += qv::strf(L"%u ", values[p]);
        // The string ids must lie in a row, three number forms for each part, starting with the
        // years. Hours are part 3, so their forms start at first + 9.
        text += strings.GetString(first + 3 * p + qv::get_number_form(static_cast<int>(values[p])));
        // The count of non-zero parts still to come picks the separator. For the values 0, 1, 3,
        // 5, 0 the months are followed by a comma, the days by the word for "and", and the hours
        // by nothing.
        int later = 0;
        for (int q = p + 1; q < DateParts; ++q)
            later += values[q] != 0 ? 1 : 0;
        if (later == 1)
            text += L" " + strings.GetString(L"STR_STATS_AND") + L" ";
        else if (later > 1)
            text += L", ";
    }
}

void CGUIStats::Init(const std::vector<TStatEntry>& stats, const std::vector<TMonsterInfo>& monsters,
                     const TStatDetails& details)
{
    if (!m_pTextBox) {
        IGUISkin* skin = m_pEnvironment->getSkin();
        m_pTextBox = new CGUITextBox(skin ? skin->getFont() : nullptr, L"", m_pEnvironment, core::rect<s32>(5, 35, 305, 280),
                                     this, -1, false, 10);
        // The window holds its own reference as the parent, so the box lives on after this drop.
        m_pTextBox->drop();
        m_pTextBox->setScrollbarRight(true);
        // Colours are ARGB: opaque yellow text on a fully transparent background.
        m_pTextBox->setOverrideColor(video::SColor(0xFFFFFF00));
        m_pTextBox->setBackgroundColor(video::SColor(0x00000000));
    }

    std::wstring report = details.name + L" ";
    const uint32_t reason = static_cast<uint32_t>(details.reason);
    // Guards the table index; a reason beyond the last one leaves the cause out of the sentence.
    // Reason 5 for a woman gives the id STR_STATS_EPITAPTH1_F_HUNGER.
    if (reason <= LastDeathReason) {
        report += Text((std::wstring(L"STR_STATS_EPITAPTH1_") + (details.female ? L"F" : L"M") + CauseSuffix[reason]).c_str());
        if (reason == DR_CREATURE)
            report += L" " + details.killer.nameb;
    }
    // A death without a known place (one location played without a world) leaves the place out.
    report += details.place.empty() ? std::wstring(L" ") : L" " + details.place + L", ";
    report += CheckedStrf(Text(L"STR_STATS_EPITAPTH2"), L"%u", static_cast<unsigned>(details.number));
    report += L" " + Text(details.female ? L"STR_STATS_EPITAPTH3_F" : L"STR_STATS_EPITAPTH3_M");
    report += L" ";
    TTimeStruct now;
    CTime::GetGameTime(&now);
    ConstructDateStr(report, now);
    report += L".\n\n";

    // Entry i of both vectors describes the same type, so the shorter length keeps both lookups in
    // range.
    const size_t types = stats.size() < monsters.size() ? stats.size() : monsters.size();
    report += Text(L"STR_STATS_KILLED_MONSTERS") + L"\n---\n";
    for (size_t i = 0; i < types; ++i)
        if (stats[i].m_Person == 0 && stats[i].m_Kills != 0)
            report += qv::up_first(monsters[i].namemd) + qv::strf(L": %u\n", static_cast<unsigned>(stats[i].m_Kills));
    report += L"\n" + Text(L"STR_STATS_KILLED_NPCS") + L"\n---\n";
    // A second pass over the same entries picks out the persons, who are listed by name without a
    // count.
    for (size_t i = 0; i < types; ++i)
        if (stats[i].m_Person != 0 && stats[i].m_Kills != 0)
            report += qv::up_first(monsters[i].name) + L"\n";
    m_pTextBox->setText(report.c_str());
}

} // namespace gui
} // namespace eng
