#include "game/CLog.h"

#include "QVLib/CRect.h"
#include "QVLib/qvstring.h"
#include "engine/gui-ext/CGUIExtendedText.h"
#include "engine/gui-ext/CGUIPanel.h"
#include "engine/gui-ext/CTextTags.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/base/CKestruneConfig.h"
#include "game/EngineWrap.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

namespace {

const size_t TextCapacity = 20000;
const size_t MsgCapacity = 200;
const size_t TrimMessages = 150;
const size_t KeptMessages = 50;
const wchar_t* const ColourEnd = L"#col#";
const size_t ColourEndLength = 5;

// Equal without regard to case. Letters change case one for one, so texts of different lengths
// differ, and most repeats are spelt the same. The log's texts come from C strings (no zero
// inside), so the case-blind comparison may start at the first character that differs.
bool SameText(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    if (a == b)
        return true;
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin());
    const size_t from = static_cast<size_t>(differ.first - a.begin());
    return qv::equals(a.c_str() + from, b.c_str() + from, false);
}

// True when text ends with a fold's counter " (x<digits>)#col#" that starts at at, so no other
// counter follows it.
bool EndsWithCounter(const std::wstring& text, size_t at)
{
    if (at >= text.size() || text.size() - at < 3 + 1 + 1 + ColourEndLength)
        return false;
    if (text[at] != L' ' || text[at + 1] != L'(' || text[at + 2] != L'x')
        return false;
    const size_t digitsEnd = text.size() - 1 - ColourEndLength;
    for (size_t i = at + 3; i < digitsEnd; ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return text[digitsEnd] == L')' && std::wmemcmp(text.data() + digitsEnd + 1, ColourEnd, ColourEndLength) == 0;
}

// The decimal digits of a repeat count, written onto the end of text.
void AppendCount(std::wstring& text, int count)
{
    wchar_t digits[12];
    size_t at = sizeof(digits) / sizeof(digits[0]);
    unsigned value = static_cast<unsigned>(count);
    do {
        digits[--at] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    text.append(digits + at, sizeof(digits) / sizeof(digits[0]) - at);
}

} // namespace

CLog::CLog(eng::gui::IGUIEnvironment* environment, const CKestruneConfig* config, bool* busy)
    : m_pConfig(config), m_pBusy(busy)
{
    using namespace eng;
    m_Text.reserve(TextCapacity);
    m_Msgs.reserve(MsgCapacity);

    m_pPanel = new gui::CGUIPanel(environment, environment->getRootGUIElement(), -1,
                                  MakeTVRect(qv::CRect(7, 511, 636, 81)), false, gui::ES_SBM_ALWAYS_VISIBLE,
                                  gui::ES_SBM_ALWAYS_INVISIBLE);
    m_pText = new gui::CGUIExtendedText(environment, m_pPanel, -1, core::rect<s32>(0, 0, 686, 131), L"");
    m_pText->drop();
    m_pPanel->setChildMargin(core::dimension2d<s32>(2, 4));
    m_pPanel->fitChildrenToPanel();
    m_pPanel->drop();

    gui::CColorTextTag* colours = new gui::CColorTextTag;
    colours->addDefaultColors();
    m_pText->addTextTag(colours);
    colours->drop();

    m_WarnIcon.Load(L"logicon1.bmp", true);
    m_InfoIcon.Load(L"logicon2.bmp", true);
    gui::CImageTextTag* images = new gui::CImageTextTag;
    images->addImage(L"warn", m_WarnIcon.GetTexture(), core::dimension2d<s32>(8, 16));
    images->addImage(L"info", m_InfoIcon.GetTexture(), core::dimension2d<s32>(8, 16));
    m_pText->addTextTag(images);
    images->drop();

    // An invisible element takes no mouse input; the panel still draws it.
    m_pText->setVisible(false);
}

CLog::~CLog()
{
    Clear();
}

void CLog::Msg(const wchar_t* text, int type, bool noRefresh)
{
    ++m_Given;
    Add(std::wstring(text ? text : L""), type);
    if (noRefresh)
        return;
    if ((type == 2 || type == 3) && m_pBusy)
        *m_pBusy = false;
    Refresh();
}

void CLog::Add(std::wstring text, int type)
{
    // The entries from the end that equal the new text are the run of the last entry, when the
    // last one equals it (without regard to case, which is transitive), else none.
    int repeats = 0;
    if (!m_Msgs.empty() && SameText(m_Msgs.back().m_Text, text))
        repeats = m_RunLength;
    m_RunLength = repeats + 1;
    if (repeats >= 1) {
        size_t from = m_Text.size() >= ColourEndLength ? m_Text.size() - ColourEndLength : 0;
        if (repeats >= 2) {
            // The counter the last fold wrote, searched for only when the text ends otherwise.
            const size_t counter = EndsWithCounter(m_Text, m_CounterAt) ? m_CounterAt : m_Text.rfind(L" (x");
            if (counter != std::wstring::npos)
                from = counter;
        }
        m_Text.erase(from);
        m_Shown = std::min(m_Shown, from);
        m_CounterAt = from;
        m_Text.append(L" (x", 3);
        AppendCount(m_Text, repeats + 1);
        m_Text.append(L")#col#", 6);
    }
    m_Msgs.push_back(TLogMsg{std::move(text), type});
    if (repeats == 0)
        AppendMarkup(m_Msgs.back().m_Text, type);
}

void CLog::AppendMarkup(const std::wstring& text, int type)
{
    using namespace std::literals;
    const bool oneLine = m_pConfig ? m_pConfig->m_OneLineLog : false;
    const bool colours = m_pConfig ? m_pConfig->m_LogColors : true;
    const bool images = m_pConfig ? m_pConfig->m_LogImages : true;
    // The pieces' lengths are known here: each goes on as one counted copy.
    std::wstring_view separator, icon, colour;
    if (!m_Text.empty())
        separator = oneLine ? L"\n"sv : L" "sv;
    if (images) {
        if (type == 2 || type == 3)
            icon = L"#img:warn# "sv;
        else if (type == 1)
            icon = L"#img:info# "sv;
    }
    if (!colours || (type != 2 && type != 3))
        colour = L"#col:white#"sv;
    else
        colour = type == 2 ? L"#col:yellow#"sv : L"#col:red#"sv;
    m_Text.append(separator).append(icon).append(colour).append(text).append(ColourEnd, ColourEndLength);
}

eng::gui::CGUIExtendedText* CLog::GetTextElement() const
{
    m_pText->updateLayout();
    return m_pText;
}

void CLog::Refresh()
{
    // Only what changed since the last refresh is laid out anew, and only once the element is
    // drawn: a fight's many messages between two frames are laid out together.
    m_pText->replaceTailDeferred(static_cast<eng::u32>(m_Shown), m_Text.c_str() + m_Shown,
                                 static_cast<eng::u32>(m_Text.size() - m_Shown));
    m_Shown = m_Text.size();
    m_pPanel->scrollToBottom();
}

void CLog::Optimize()
{
    if (m_Text.size() < TextCapacity && m_Msgs.size() < TrimMessages)
        return;
    const size_t first = m_Msgs.size() > KeptMessages ? m_Msgs.size() - KeptMessages : 0;
    const std::vector<TLogMsg> kept(m_Msgs.begin() + static_cast<std::ptrdiff_t>(first), m_Msgs.end());
    m_Text.clear();
    m_Msgs.clear();
    m_Shown = 0;
    m_RunLength = 0;
    for (const TLogMsg& msg : kept)
        Add(msg.m_Text, msg.m_Type);
    // The whole text is laid out again, at the next frame as a new message is.
    m_pText->replaceTailDeferred(0, m_Text.c_str(), static_cast<eng::u32>(m_Text.size()));
    m_Shown = m_Text.size();
    m_pPanel->scrollToBottom();
}

void CLog::Clear()
{
    m_Msgs.clear();
    m_Text.clear();
    m_Shown = 0;
    m_RunLength = 0;
    m_pText->setText(L"");
}

void CLog::Show()
{
    m_pPanel->setVisible(true);
}

void CLog::Hide()
{
    m_pPanel->setVisible(false);
}
