#pragma once

// Mix-in of the dialogs that can run modally: closing a modal one ends the innermost nested
// main loop.

namespace eng {
namespace gui {

class IGUIModalComponent {
public:
    bool isModal() const { return m_modal; }

protected:
    bool m_modal = false;
};

} // namespace gui
} // namespace eng
