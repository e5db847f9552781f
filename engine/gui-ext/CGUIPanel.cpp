/*
 * Shows children through a window that two scroll bars move over them. Children keep their
 * unscrolled positions; draw shifts each one by the bar positions, draws it and shifts it back,
 * measuring the content's extent on the way. That extent then sets the range and visibility of the
 * bars, which in turn decide the client area used by the next frame. A flag set by wheel and
 * scroll bar events stops the vertical bar from following the bottom until scrollToBottom clears
 * it.
 */
#include "engine/gui-ext/CGUIPanel.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUISkin.h"

#include <algorithm>

namespace eng {
namespace gui {

CGUIPanel::CGUIPanel(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                     bool border, E_SCROLL_BAR_MODE vMode, E_SCROLL_BAR_MODE hMode)
    : IGUIElement(EGUIET_PANEL, environment, parent, id, rectangle), m_vMode(vMode), m_hMode(hMode), m_border(border)
{
    const s32 W = rectangle.getWidth(), H = rectangle.getHeight();
    if (environment) {
        // The bars start without range: a bar that stays hidden (and so is never given a maximum)
        // must not shift the content when the vertical position follows its maximum.
        m_pVScrollBar = environment->addScrollBar(false, core::rect<s32>(W - 16, 0, W, H), this, id);
        if (m_pVScrollBar) {
            m_pVScrollBar->grab();
            m_pVScrollBar->setMax(0);
        }
        // The horizontal bar ends 16 pixels short of the right edge, leaving the corner to the
        // vertical bar.
        m_pHScrollBar = environment->addScrollBar(true, core::rect<s32>(0, H - 16, W - 16, H), this, id);
        if (m_pHScrollBar) {
            m_pHScrollBar->grab();
            m_pHScrollBar->setMax(0);
        }
    }
    // Comes after the bars are made, because their visibility and width enter the result.
    calculateClientArea();
}

CGUIPanel::~CGUIPanel()
{
    // These drops release the panel's own references, taken by grab; the child list's references
    // are separate.
    if (m_pVScrollBar)
        m_pVScrollBar->drop();
    if (m_pHScrollBar)
        m_pHScrollBar->drop();
}

bool CGUIPanel::isBar(const IGUIElement* element) const
{
    return element == m_pVScrollBar || element == m_pHScrollBar;
}

void CGUIPanel::setBar(IGUIScrollBar*& slot, IGUIScrollBar* bar)
{
    if (!bar)
        return;
    // The new bar is grabbed before the old one is released, so that passing the bar already in
    // the slot does not destroy it.
    bar->grab();
    if (slot) {
        slot->remove();
        slot->drop();
    }
    slot = bar;
    addChild(bar);
}

void CGUIPanel::setVScrollBar(IGUIScrollBar* bar)
{
    setBar(m_pVScrollBar, bar);
}

void CGUIPanel::setHScrollBar(IGUIScrollBar* bar)
{
    setBar(m_pHScrollBar, bar);
}

void CGUIPanel::fitChildrenToPanel(bool width, bool height)
{
    const s32 clientW = m_clientArea.getWidth(), clientH = m_clientArea.getHeight();
    for (auto* node = m_children.getFirst(); node; node = node->next) {
        IGUIElement* child = node->element;
        if (isBar(child))
            continue;
        core::rect<s32> r = child->getRelativePosition();
        // Just the right and bottom edges move. With a client width of 200 and a margin of 10, a
        // right edge of 230 becomes 190, while one of 195 stays.
        if (width && r.lowerRight.x > clientW)
            r.lowerRight.x = clientW - m_childMargin.width;
        if (height && r.lowerRight.y > clientH)
            r.lowerRight.y = clientH - m_childMargin.height;
        child->setRelativePosition(r);
        child->updateAbsolutePosition();
    }
}

void CGUIPanel::scrollToBottom()
{
    m_userScrolled = false;
    if (m_pVScrollBar)
        m_pVScrollBar->setPos(m_pVScrollBar->getMax());
}

void CGUIPanel::calculateClientArea()
{
    // The result is in absolute coordinates, and hidden bars take no room. A bordered 200 by 100
    // panel at (0, 0) with a visible vertical bar of 16 gets x from 2 to 182 and y from 2 to 93.
    m_clientArea = m_absoluteRect;
    if (m_pVScrollBar && m_pVScrollBar->isVisible())
        m_clientArea.lowerRight.x -= m_pVScrollBar->getRelativePosition().getWidth();
    if (m_pHScrollBar && m_pHScrollBar->isVisible())
        m_clientArea.lowerRight.y -= m_pHScrollBar->getRelativePosition().getHeight();
    if (m_border) {
        m_clientArea.upperLeft.x += 2;
        m_clientArea.upperLeft.y += 2;
        m_clientArea.lowerRight.x -= 2;
        m_clientArea.lowerRight.y -= 7;
    } else {
        m_clientArea.lowerRight.y -= 5;
    }
}

bool CGUIPanel::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_MOUSE_INPUT && event.Mouse.Event == MK_WHEEL) {
        m_userScrolled = true;
        if (m_pVScrollBar)
            m_pVScrollBar->OnEvent(event);
        return true;
    }
    // The caller is not compared, so moving the horizontal bar also ends the following of the
    // bottom.
    if (event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_SCROLL_BAR_CHANGED)
        m_userScrolled = true;
    return IGUIElement::OnEvent(event);
}

void CGUIPanel::updateBar(IGUIScrollBar* bar, E_SCROLL_BAR_MODE mode, s32 client, s32 content)
{
    if (!bar)
        return;
    if (content > client) {
        if (mode == ES_SBM_ALWAYS_INVISIBLE) {
            bar->setVisible(false);
        } else {
            bar->setVisible(true);
            // The range is the part that does not fit: content 260 in a client length of 180 gives
            // a maximum of 80.
            bar->setMax(content - client);
        }
    } else if (mode == ES_SBM_ALWAYS_VISIBLE) {
        bar->setVisible(true);
        bar->setMax(content - client);
    } else {
        bar->setVisible(false);
    }
}

void CGUIPanel::draw()
{
    if (!isVisible())
        return;
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    if (m_border && skin)
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_WINDOW), true, true, m_absoluteRect, &m_absoluteClippingRect);

    const s32 h = m_pHScrollBar ? m_pHScrollBar->getPos() : 0;
    const s32 v = m_pVScrollBar ? m_pVScrollBar->getPos() : 0;
    const core::vector2d<s32> shift(m_border ? 2 - h : -h, -v);

    const core::rect<s32> savedClip = m_absoluteClippingRect;
    // The clipping rectangle is narrowed while the children draw and restored afterwards, since
    // the bars lie outside the client area and would otherwise be cut off.
    m_absoluteClippingRect.clipTo(m_clientArea);
    s32 contentWidth = 0, contentHeight = 0;
    for (auto* node = m_children.getFirst(); node; node = node->next) {
        IGUIElement* child = node->element;
        if (isBar(child))
            continue;
        child->move(shift);
        child->draw();
        // Moving back before measuring keeps the scroll offset out of the content size.
        child->move(core::vector2d<s32>(-shift.x, -shift.y));
        contentWidth = std::max(contentWidth, child->getRelativePosition().lowerRight.x);
        contentHeight = std::max(contentHeight, child->getRelativePosition().lowerRight.y);
    }
    m_absoluteClippingRect = savedClip;

    updateBar(m_pHScrollBar, m_hMode, m_clientArea.getWidth(), contentWidth);
    updateBar(m_pVScrollBar, m_vMode, m_clientArea.getHeight(), contentHeight);
    // Must follow updateBar, so that the position goes to the maximum of this frame's content.
    if (!m_userScrolled && m_pVScrollBar)
        m_pVScrollBar->setPos(m_pVScrollBar->getMax());
    calculateClientArea();
    if (m_pHScrollBar)
        m_pHScrollBar->draw();
    if (m_pVScrollBar)
        m_pVScrollBar->draw();
}

} // namespace gui
} // namespace eng
