/*
 * Shows wrapped text with a shadow over a background and scrolls it with a vertical bar on either
 * side. The four parts are child elements that reset throws away and builds anew whenever the box
 * is constructed or given a new rectangle. Scrolling moves the two text elements upwards: a bar
 * event or a direct call leads to setVisibleText, which turns the position into pixels, and on to
 * placeTexts. The bar counts pixels or whole lines depending on m_lineMode, so the range and the
 * conversion must agree on the unit.
 */
#include "engine/gui-ext/CGUITextBox.h"

#include "engine/SEvent.h"
#include "engine/gui-ext/CGUIStaticBackground.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUIStaticText.h"

#include <algorithm>

namespace eng {
namespace gui {

CGUITextBox::CGUITextBox(IGUIFont* font, const wchar_t* text, IGUIEnvironment* environment,
                         const core::rect<s32>& rectangle, IGUIElement* parent, s32 id, bool flag,
                         s32 scrollBarWidth)
    : IGUIElement(EGUIET_TEXT_BOX, environment, parent, id, rectangle), m_pFont(font),
      m_scrollBarWidth(scrollBarWidth), m_flag(flag)
{
    m_text = text ? text : L"";
    reset();
}

CGUITextBox::~CGUITextBox() = default;

s32 CGUITextBox::lineHeight() const
{
    return m_pFont ? m_pFont->getDimension(L"A").height : 0;
}

void CGUITextBox::reset()
{
    // The members are cleared before the old parts are removed, so that a method called during the
    // removal meets null and not a dying element.
    IGUIElement* parts[4] = {m_pScrollBar, m_pBackground, m_pShadow, m_pText};
    m_pScrollBar = nullptr;
    m_pBackground = nullptr;
    m_pShadow = nullptr;
    m_pText = nullptr;
    for (IGUIElement* part : parts)
        if (part)
            part->remove();
    if (!m_pEnvironment)
        return;

    const s32 W = m_relativeRect.getWidth(), H = m_relativeRect.getHeight(), B = m_scrollBarWidth;
    m_pScrollBar = m_pEnvironment->addScrollBar(false, core::rect<s32>(W - B, 0, W, H), this, -1);
    m_pBackground = new CGUIStaticBackground(m_pEnvironment, this, -1, core::rect<s32>(0, 0, W - B, H));
    // The box, as parent, keeps the background alive after this drop of the creation reference.
    // Background, shadow and text are made in this order so that the later ones draw over the
    // earlier ones.
    m_pBackground->drop();
    m_pShadow = m_pEnvironment->addStaticText(L"", core::rect<s32>(1, 1, W - B + 1, H + 1), false, true, this, -1,
                                              false, true);
    if (m_pShadow)
        m_pShadow->setOverrideFont(m_pFont);
    m_pText = m_pEnvironment->addStaticText(L"", core::rect<s32>(0, 0, W - B, H), false, true, this, -1, false, true);
    if (m_pText)
        m_pText->setOverrideFont(m_pFont);
    const s32 line = lineHeight();
    // Needed before setText, whose range calculation in line mode reads this limit.
    m_visibleLineLimit = line > 0 ? H / line : 0;
    // A copy is passed because setText assigns to m_text, and a pointer into that same string
    // could be overwritten while it is read.
    const core::string<wchar_t> text = m_text;
    setText(text.c_str());
    setScrollbarRight(m_scrollBarRight);
}

void CGUITextBox::setRelativePosition(const core::rect<s32>& rectangle)
{
    IGUIElement::setRelativePosition(rectangle);
    // The absolute rectangle has to be current before reset creates children that are placed
    // relative to it.
    updateAbsolutePosition();
    reset();
}

void CGUITextBox::setText(const wchar_t* text)
{
    m_text = text ? text : L"";
    if (m_pText)
        m_pText->setText(m_text.c_str());
    if (m_pShadow)
        m_pShadow->setText(m_text.c_str());
    // The range depends on the wrapped height of the new text, so both text elements are filled
    // first.
    computeScrollRange();
    if (m_pScrollBar)
        m_pScrollBar->setPos(0);
    setVisibleText(0);
}

void CGUITextBox::setOverrideColor(video::SColor color)
{
    if (m_pText)
        m_pText->setOverrideColor(color);
    if (m_pShadow)
        m_pShadow->setOverrideColor(video::SColor(0xFF000000u));
}

void CGUITextBox::setBackgroundColor(video::SColor color)
{
    if (m_pBackground)
        m_pBackground->setBackgroundColor(color);
}

void CGUITextBox::placeTexts(s32 offset)
{
    const s32 W = m_relativeRect.getWidth(), H = m_relativeRect.getHeight(), B = m_scrollBarWidth;
    if (m_scrollBarRight) {
        // The top edge rises by the offset while the bottom stays: offset 30 in a box 100 high
        // gives y from -30 to 100. The shadow gets the same shift, one pixel right and down.
        // Callers check both text pointers beforehand.
        m_pText->setRelativePosition(core::rect<s32>(0, -offset, W - B, H));
        m_pShadow->setRelativePosition(core::rect<s32>(1, 1 - offset, W - B + 1, H + 1));
    } else {
        m_pText->setRelativePosition(core::rect<s32>(B, -offset, W, H));
        m_pShadow->setRelativePosition(core::rect<s32>(B + 1, 1 - offset, W + 1, H + 1));
    }
    m_pText->updateAbsolutePosition();
    m_pShadow->updateAbsolutePosition();
}

void CGUITextBox::setScrollbarRight(bool right)
{
    if (!m_pScrollBar || !m_pBackground || !m_pText || !m_pShadow)
        return;
    const s32 W = m_relativeRect.getWidth(), H = m_relativeRect.getHeight(), B = m_scrollBarWidth;
    m_scrollBarRight = right;
    if (right) {
        m_pScrollBar->setRelativePosition(core::rect<s32>(W - B, 0, W, H));
        m_pBackground->setRelativePosition(core::rect<s32>(0, 0, W - B, H));
    } else {
        m_pScrollBar->setRelativePosition(core::rect<s32>(0, 0, B, H));
        m_pBackground->setRelativePosition(core::rect<s32>(B, 0, W, H));
    }
    m_pScrollBar->updateAbsolutePosition();
    m_pBackground->updateAbsolutePosition();
    placeTexts(0);
}

s32 CGUITextBox::computeScrollRange()
{
    if (!m_pScrollBar)
        return -1;
    const s32 H = m_relativeRect.getHeight();
    // The wrapped height depends only on the width, which equals the text area's.
    const s32 total = m_pText ? m_pText->getTextHeight() : 0;
    const s32 line = lineHeight();
    s32 range;
    // With a text height of 260, a line height of 12 and a box 100 high, 21 lines less 8 visible
    // ones give a range of 13; in pixel mode the range is 160. A line height of 0, as without a
    // font, gives 0 here.
    if (m_lineMode)
        range = line > 0 ? total / line - std::min(m_visibleLineLimit, H / line) : 0;
    else
        range = total - H;
    m_pScrollBar->setMax(range);
    return range;
}

s32 CGUITextBox::setScrollModeLines(bool lines)
{
    m_lineMode = lines;
    return computeScrollRange();
}

s32 CGUITextBox::getNumViewableLines() const
{
    const s32 line = lineHeight();
    return line > 0 ? m_relativeRect.getHeight() / line : 0;
}

s32 CGUITextBox::getNumTotalLines() const
{
    return m_pScrollBar ? m_pScrollBar->getMax() : 0;
}

void CGUITextBox::setVisibleText(s32 position)
{
    if (!m_pText || !m_pShadow)
        return;
    // In line mode position 13 with lines of 12 pixels becomes an offset of 156.
    placeTexts(m_lineMode ? position * lineHeight() : position);
}

void CGUITextBox::scrollToBottom()
{
    if (!m_pScrollBar)
        return;
    m_pScrollBar->setPos(m_pScrollBar->getMax());
    // The text is moved directly, without relying on setPos to send a change event.
    setVisibleText(m_pScrollBar->getPos());
}

bool CGUITextBox::OnEvent(const SEvent& event)
{
    // Comparing the caller keeps other scroll bars from moving this text. Whatever the event, it
    // is reported as handled and goes no further to the parent.
    if (event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_SCROLL_BAR_CHANGED && m_pScrollBar &&
        event.Gui.Caller == m_pScrollBar)
        setVisibleText(m_pScrollBar->getPos());
    return true;
}

} // namespace gui
} // namespace eng
