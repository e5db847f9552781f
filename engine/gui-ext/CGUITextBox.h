#pragma once

// A long, word-wrapped text in a fixed rectangle with a vertical scroll bar beside it, drawn over
// a plain background with a black shadow one pixel right and down. Built from a scroll bar, a
// background panel and two static texts (shadow and text), all children of the box, made afresh
// by reset(); it scrolls by whole lines (the default) or by pixels by moving the two texts up
// inside its own clipping rectangle. Every event that reaches it is absorbed.

#include "engine/SColor.h"
#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class CGUIStaticBackground;
class IGUIFont;
class IGUIScrollBar;
class IGUIStaticText;

class CGUITextBox : public IGUIElement {
public:
    // The font is borrowed; its height of "A" is the line height. The flag is kept, never read.
    CGUITextBox(IGUIFont* font, const wchar_t* text, IGUIEnvironment* environment, const core::rect<s32>& rectangle,
                IGUIElement* parent, s32 id, bool flag, s32 scrollBarWidth);
    ~CGUITextBox() override;

    bool OnEvent(const SEvent& event) override;
    // Computes the scroll range and shows the text from its top.
    void setText(const wchar_t* text) override;

    // Rebuilds the four children.
    void reset();
    // Moves the box and rebuilds its children at the new size.
    void setRelativePosition(const core::rect<s32>& rectangle);
    // The text in colour, its shadow in black.
    void setOverrideColor(video::SColor color);
    void setBackgroundColor(video::SColor color);
    void setScrollbarRight(bool right);
    bool isScrollbarRight() const { return m_scrollBarRight; }
    bool isScrollModeLines() const { return m_lineMode; }
    // Returns the new scroll range.
    s32 setScrollModeLines(bool lines);
    void limitNumViewableLines(u32 count) { m_visibleLineLimit = static_cast<s32>(count); }
    s32 getNumViewableLines() const;
    // The scroll bar's maximum.
    s32 getNumTotalLines() const;
    void setVisibleText(s32 position);
    void scrollToBottom();

    // The flag given at construction.
    bool getFlag() const { return m_flag; }
    IGUIScrollBar* getScrollBar() const { return m_pScrollBar; }
    IGUIStaticText* getTextElement() const { return m_pText; }
    IGUIStaticText* getShadowElement() const { return m_pShadow; }
    CGUIStaticBackground* getBackground() const { return m_pBackground; }

private:
    s32 lineHeight() const;
    s32 computeScrollRange();
    void placeTexts(s32 offset);

    IGUIScrollBar* m_pScrollBar = nullptr;
    IGUIStaticText* m_pText = nullptr;
    IGUIStaticText* m_pShadow = nullptr;
    CGUIStaticBackground* m_pBackground = nullptr;
    IGUIFont* m_pFont;
    s32 m_visibleLineLimit = 0;
    s32 m_scrollBarWidth;
    bool m_flag;
    bool m_lineMode = true;
    bool m_scrollBarRight = true;
};

} // namespace gui
} // namespace eng
