#pragma once

// The key list: a table of the game's keys and what they do, every text from the string files
// (each row "key|meaning", split into the table's two columns), built anew on every frame.
// Opened modal by the game's window dispatcher for the slash key; the close button, the title
// close button and Escape close it, and every other key (the slash key too) stays inside. It
// changes nothing and gives nothing back.

#include "engine/gui-ext/CGUIKestruneWindow.h"

#include <string>
#include <vector>

namespace eng {
namespace gui {

class CKeyList : public CGUIKestruneWindow {
public:
    static constexpr int RowCount = 29;
    // The string ids of the rows, top to bottom, and of the table's title.
    static const wchar_t* const RowIDs[RowCount];
    static const wchar_t* const TitleID;

    // 330 x 540 at (100, 10) of parent, modal, with the body's close button.
    CKeyList(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CKeyList() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // The row texts as the table shows them, looked up now.
    static std::vector<std::wstring> Rows();
    IGUIButton* getBodyCloseButton() const { return m_CloseButton; }

private:
    IGUIButton* m_CloseButton = nullptr;
};

} // namespace gui
} // namespace eng
