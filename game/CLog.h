#pragma once

// The on-screen message log at the bottom of the game screen. It keeps every message given since
// the last clearing or trimming and one markup text for the rich-text element that shows them: a
// small icon and a colour per message, repeats folded into one entry with a counter, and a trimming
// to the last 50 messages when the log grows long. The game object owns the one instance, made
// after the device (CBitmap::Init) and the GUI exist; the panel belongs to the GUI tree and stays
// there when the log is deleted, so the log goes before the GUI environment does.
//
// A message costs the same however long the log is: a repeat is found against the last entry and
// the length of its run (kept), and only the changed end of the markup is laid out again, once, when
// the log is next drawn (CGUIExtendedText::replaceTailDeferred); a trimming lays out the whole text
// at that time.
//
// Message types: 1 information, 2 warning, 3 danger (the game's ELogMsgType); other values get no
// icon and white text.

#include "game/CBitmap.h"

#include <string>
#include <vector>

class CKestruneConfig;

namespace eng {
namespace gui {
class CGUIExtendedText;
class CGUIPanel;
class IGUIEnvironment;
} // namespace gui
} // namespace eng

struct TLogMsg {
    std::wstring m_Text; // exactly as given to Msg
    int m_Type;
};

class CLog {
public:
    // Builds the panel under the root of environment and loads "logicon1.bmp" and "logicon2.bmp".
    // The layout flags of config (m_OneLineLog, m_LogColors, m_LogImages) are read on every
    // message; without a configuration the defaults of "game.ini" apply (one paragraph, colours,
    // icons). busy, the game's busy flag, is cleared by every shown warning or danger; it may be
    // null. Neither is owned.
    CLog(eng::gui::IGUIEnvironment* environment, const CKestruneConfig* config, bool* busy);
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Adds a message; with noRefresh the screen (and the busy flag) wait for the next message
    // without it or the next trimming.
    void Msg(const wchar_t* text, int type, bool noRefresh);
    // From 20000 characters of markup or 150 messages on, keeps the last 50 messages and rebuilds
    // their markup with the current flags.
    void Optimize();
    void Clear();
    void Show();
    void Hide();

    const std::wstring& GetText() const { return m_Text; }
    const std::vector<TLogMsg>& GetMessages() const { return m_Msgs; }
    // Every message given since the log was made, whatever the trimming and clearing dropped.
    size_t GetMessagesGiven() const { return m_Given; }
    eng::gui::CGUIPanel* GetPanel() const { return m_pPanel; }
    // The element with every message laid out (the log lays out new messages only when the
    // element is drawn or looked at).
    eng::gui::CGUIExtendedText* GetTextElement() const;

private:
    // Folds or appends the markup of one message and records it (the text is kept as given).
    void Add(std::wstring text, int type);
    void AppendMarkup(const std::wstring& text, int type);
    void Refresh();

    std::wstring m_Text;
    std::vector<TLogMsg> m_Msgs;
    size_t m_Given = 0;
    size_t m_Shown = 0;   // m_Text and the element's text agree up to here
    int m_RunLength = 0;  // the last entry and the equal ones right before it
    size_t m_CounterAt = 0; // where the last fold wrote " (x"
    eng::gui::CGUIPanel* m_pPanel = nullptr;
    eng::gui::CGUIExtendedText* m_pText = nullptr;
    CBitmap m_WarnIcon;
    CBitmap m_InfoIcon;
    const CKestruneConfig* m_pConfig;
    bool* m_pBusy;
};
