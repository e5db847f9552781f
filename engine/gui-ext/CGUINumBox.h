#pragma once

// A one-line edit field for an unsigned whole number within a range: digits are typed at a
// blinking cursor (a digit that would leave the range is refused), text is marked with the mouse
// or with Shift and the cursor keys, Control with C, X and V uses the clipboard, and Return is
// reported to the parent as the GUI event 17; any other pressed key that is no digit is shown to
// the parent too and stays absorbed. The creator keeps its reference. The box holds a
// reference on its font, the device's OS operator and its timer.

#include "engine/SColor.h"
#include "engine/gui/IGUIElement.h"

#include <string>

namespace eng {
class IEngineDevice;
class IOSOperator;
class ITimer;
namespace gui {

class IGUIFont;

class CGUINumBox : public IGUIElement {
public:
    CGUINumBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
               const core::rect<s32>& rectangle, IEngineDevice* device);
    ~CGUINumBox() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    // No range check; cursor, scroll and mark return to 0.
    void setText(const wchar_t* text) override;

    virtual void setOverrideFont(IGUIFont* font);
    virtual void setOverrideColor(video::SColor color);
    virtual void enableOverrideColor(bool enable);
    // A minimum above the maximum becomes 0.
    virtual void setMin(u32 value);
    // A maximum below the minimum becomes the minimum.
    virtual void setMax(u32 value);
    // Takes the focus with the cursor at the end of the text and restarts the blink.
    virtual void setFuckingFocus();
    virtual u32 getMin() const { return m_min; }
    virtual u32 getMax() const { return m_max; }

    s32 getCursor() const { return m_cursor; }
    s32 getScroll() const { return m_scroll; }
    s32 getMarkBegin() const { return m_markBegin; }
    s32 getMarkEnd() const { return m_markEnd; }

private:
    bool onMouse(const SEvent& event);
    bool onKey(const SEvent& event);
    // The steps of onKey. Control with C, X or V; false for any other key.
    bool onClipboardKey(u32 key);
    // The marked characters, one byte each.
    std::string markedText() const;
    // Inserts the clipboard's text at the cursor in place of the mark, unchecked against the range.
    void paste();
    void eraseBeforeCursor();
    // Moves the cursor to index target; with shift the mark follows it.
    void jumpTo(s32 target, bool shift);
    void stepLeft(bool shift);
    void stepRight(bool shift);
    // Delete: the text becomes "0".
    void resetToZero();
    // The key's character, or its keypad digit, when it is a digit; any other key to the parent.
    void typeKeyDigit(const SEvent& event);
    void typeDigit(wchar_t digit);
    void scrollToCursor();
    IGUIFont* font() const;
    s32 textWidth(s32 count) const;
    s32 indexAt(s32 x) const;
    s32 len() const { return static_cast<s32>(m_text.size()); }
    bool hasMark() const { return m_markBegin != m_markEnd; }
    void clearMark();
    void restartBlink();
    u32 now() const;
    void deleteMarked();

    bool m_mouseMarking = false;
    bool m_border;
    bool m_overrideColorEnabled = false;
    s32 m_markBegin = 0;
    s32 m_markEnd = 0;
    video::SColor m_overrideColor = video::SColor(0x65FFFFFFu);
    IGUIFont* m_pOverrideFont = nullptr;
    IOSOperator* m_pOperator = nullptr;
    ITimer* m_pTimer = nullptr;
    u32 m_blinkStart = 0;
    s32 m_cursor = 0;
    s32 m_scroll = 0;
    u32 m_min = 0;
    u32 m_max = 100;
};

} // namespace gui
} // namespace eng
