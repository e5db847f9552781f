#pragma once

// The standard single-line edit box: cursor, selection, horizontal scrolling, an optional
// length limit, clipboard keys through the OS operator and a blinking cursor timed by the
// device timer. Enter is reported to the parent as EGET_EDITBOX_ENTER, Escape is handed to the
// parent (and stays absorbed). Owned by its parent;
// holds one reference to its override font and to the OS operator.

#include "engine/gui/IGUIEditBox.h"

namespace eng {

class IOSOperator;

namespace gui {

class CGUIEditBox : public IGUIEditBox {
public:
    CGUIEditBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::rect<s32>& rectangle, IOSOperator* op);
    ~CGUIEditBox() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    // Also puts the cursor, the scroll position and the selection back to 0.
    void setText(const wchar_t* text) override;

    void setOverrideFont(IGUIFont* font = nullptr) override;
    void setOverrideColor(video::SColor color) override;
    void enableOverrideColor(bool enable) override;
    void setMax(s32 max) override;
    s32 getMax() const override { return m_max; }

    // Read access for the owners of a box (and its tests): character indices.
    s32 getCursorPos() const { return m_cursorPos; }
    s32 getScrollPos() const { return m_scrollPos; }
    s32 getMarkBegin() const { return m_markBegin; }
    s32 getMarkEnd() const { return m_markEnd; }
    bool isOverrideColorEnabled() const { return m_overrideColorEnabled; }
    video::SColor getOverrideColor() const { return m_overrideColor; }

private:
    bool processMouse(const SEvent& event);
    bool processKey(const SEvent& event);
    // Clipboard keys with Control held; true when the key is one of C, X and V.
    bool processControlKey(u32 key);
    void typeCharacter(wchar_t c);
    void deleteSelection();
    void setMark(s32 begin, s32 end);
    void restartBlink();
    void recalculateScroll();

    IGUIFont* currentFont() const;
    // Width of the first n characters of the text (n is limited to the length).
    s32 widthOf(s32 n) const;
    // Character index under window x.
    s32 characterAt(s32 x) const;
    s32 length() const { return static_cast<s32>(m_text.size()); }
    s32 selectionStart() const { return m_markBegin < m_markEnd ? m_markBegin : m_markEnd; }
    s32 selectionEnd() const { return m_markBegin < m_markEnd ? m_markEnd : m_markBegin; }

    bool m_dragging = false;
    bool m_border;
    bool m_overrideColorEnabled = false;
    s32 m_markBegin = 0;
    s32 m_markEnd = 0;
    video::SColor m_overrideColor = video::SColor(0x65FFFFFFu);
    IGUIFont* m_pOverrideFont = nullptr;
    IOSOperator* m_pOperator = nullptr;
    u32 m_blinkStartTime = 0;
    s32 m_cursorPos = 0;
    s32 m_scrollPos = 0;
    s32 m_max = 0;
};

} // namespace gui
} // namespace eng
