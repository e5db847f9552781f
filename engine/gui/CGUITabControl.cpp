/*
 * Shows a row of headers above a stack of pages, one page visible at a time. A page's index in
 * m_tabs is also its number, its place in the header row and the value m_activeTab refers to. A
 * mouse release goes from OnEvent to selectTab, which finds the header and calls setActiveTab.
 * Drawing and hit testing both take their rectangles from headerRect, so what is seen and what is
 * clicked agree.
 */
#include "engine/gui/CGUITabControl.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/CGUITab.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

CGUITabControl::CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, core::rect<s32> rectangle,
                               bool fillBackground, bool border, s32 id)
    : IGUITabControl(environment, parent, id, rectangle), m_border(border), m_fillBackground(fillBackground)
{
}

CGUITabControl::~CGUITabControl()
{
    // Gives back only the references the array holds.
    for (u32 i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->drop();
}

IGUITab* CGUITabControl::addTab(const wchar_t* caption, s32 id)
{
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    if (!skin)
        return nullptr;
    const s32 tabHeight = skin->getSize(EGDS_BUTTON_HEIGHT);
    // Relative to the control and just below the headers: with a size of 200 by 100 and a button
    // height of 20 the page is (1, 22, 199, 99).
    const core::rect<s32> r(1, tabHeight + 2, m_absoluteRect.getWidth() - 1, m_absoluteRect.getHeight() - 1);
    // The creation reference is the one the page array holds.
    CGUITab* tab = new CGUITab(static_cast<s32>(m_tabs.size()), m_pEnvironment, this, r, id);
    tab->setText(caption);
    tab->setVisible(false);
    m_tabs.pushBack(tab);
    // The first page is shown directly, without setActiveTab, so adding it sends no tab change
    // event.
    if (m_activeTab == -1) {
        m_activeTab = 0;
        tab->setVisible(true);
    }
    return tab;
}

IGUITab* CGUITabControl::getTab(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= m_tabs.size())
        return nullptr;
    return m_tabs[static_cast<u32>(index)];
}

bool CGUITabControl::setActiveTab(s32 index)
{
    if (index < 0 || static_cast<u32>(index) >= m_tabs.size())
        return false;
    // Compared before the index is overwritten. Choosing the active tab again reapplies visibility
    // but sends no event.
    const bool changed = index != m_activeTab;
    m_activeTab = index;
    for (u32 i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setVisible(static_cast<s32>(i) == index);
    // Sent last, when index and visibility already agree, so a handler sees the new state.
    if (changed)
        sendGUIEvent(EGET_TAB_CHANGED);
    return true;
}

void CGUITabControl::removeChild(IGUIElement* child)
{
    bool wasTab = false;
    // The index stays put after an erase, because the next page has moved into that slot.
    for (u32 i = 0; i < m_tabs.size();) {
        if (m_tabs[i] == child) {
            m_tabs[i]->drop();
            m_tabs.erase(i);
            wasTab = true;
        } else {
            ++i;
        }
    }
    if (wasTab) {
        // Closes the gap in the numbers: when page 1 of 0, 1, 2 goes, the old page 2 becomes 1.
        for (u32 i = 0; i < m_tabs.size(); ++i)
            m_tabs[i]->setNumber(static_cast<s32>(i));
    }
    IGUITabControl::removeChild(child);
}

bool CGUITabControl::headerRect(u32 index, core::rect<s32>& out) const
{
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont() : nullptr;
    // The index test also guarantees that the loop below, which has no end condition, returns.
    if (!font || index >= m_tabs.size())
        return false;
    const s32 h = skin->getSize(EGDS_BUTTON_HEIGHT);
    const s32 top = m_absoluteRect.upperLeft.y + 2;
    s32 x = m_absoluteRect.upperLeft.x + 2;
    for (u32 i = 0;; ++i) {
        // Each header starts where the previous one ends, so all earlier captions must be
        // measured. With the control at x = 0 and captions 30 and 50 wide, the headers span 2 to
        // 52 and 52 to 122.
        const s32 w = font->getDimension(m_tabs[i]->getText()).width;
        out = core::rect<s32>(x, top, x + w + 20, top + h);
        if (i == index)
            return true;
        x = out.lowerRight.x;
    }
}

void CGUITabControl::selectTab(core::vector2d<s32> p)
{
    core::rect<s32> r;
    for (u32 i = 0; i < m_tabs.size(); ++i) {
        // The first header containing the point wins; a click elsewhere changes nothing.
        if (headerRect(i, r) && r.containsPoint(p)) {
            setActiveTab(static_cast<s32>(i));
            return;
        }
    }
}

bool CGUITabControl::OnEvent(const SEvent& event)
{
    if (!m_enabled)
        return passToParent(event);
    if (event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_ELEMENT_FOCUS_LOST)
        return true;
    if (event.Kind == EK_MOUSE_INPUT) {
        // A press only takes the focus; the tab is chosen on release, at the release position.
        if (event.Mouse.Event == MK_LEFT_DOWN) {
            m_pEnvironment->setFocus(this);
            return true;
        }
        if (event.Mouse.Event == MK_LEFT_UP) {
            m_pEnvironment->removeFocus(this);
            selectTab(core::vector2d<s32>(event.Mouse.X, event.Mouse.Y));
            return true;
        }
    }
    return passToParent(event);
}

void CGUITabControl::draw()
{
    if (!m_visible)
        return;
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    video::IVideoDriver* driver = m_pEnvironment ? m_pEnvironment->getVideoDriver() : nullptr;
    if (!skin || !driver)
        return;
    const core::rect<s32>* clip = &m_absoluteClippingRect;
    if (m_tabs.empty())
        driver->draw2DRectangle(skin->getColor(EGDC_3D_HIGH_LIGHT), m_absoluteRect, clip);
    IGUIFont* font = skin->getFont();
    if (!font)
        return;

    const video::SColor textColour = skin->getColor(EGDC_BUTTON_TEXT);
    core::rect<s32> active(0, 0, 0, 0);
    bool haveActive = false;
    core::rect<s32> r;
    for (u32 i = 0; i < m_tabs.size(); ++i) {
        headerRect(i, r);
        if (static_cast<s32>(i) == m_activeTab) {
            active = r;
            haveActive = true;
            // Left for after the loop, since its enlarged rectangle overlaps its neighbours and
            // must be painted over them.
            continue;
        }
        skin->draw3DTabButton(this, false, r, clip);
        font->draw(m_tabs[i]->getText(), r, textColour, true, true, clip);
    }
    if (haveActive) {
        // The header grows by 2 pixels left, right and up, so 52 to 122 becomes 50 to 124, while
        // its bottom edge stays level with the others.
        const s32 bottom = active.lowerRight.y;
        active.upperLeft.x -= 2;
        active.lowerRight.x += 2;
        active.upperLeft.y -= 2;
        skin->draw3DTabButton(this, true, active, clip);
        font->draw(m_tabs[static_cast<u32>(m_activeTab)]->getText(), active, textColour, true, true, clip);
        const video::SColor light = skin->getColor(EGDC_3D_HIGH_LIGHT);
        // Two lines one pixel high run along the bottom of the header row, leaving a gap under the
        // active header so that it appears joined to its page.
        driver->draw2DRectangle(light,
                                core::rect<s32>(m_absoluteRect.upperLeft.x, bottom - 1, active.upperLeft.x - 1, bottom),
                                clip);
        driver->draw2DRectangle(light,
                                core::rect<s32>(active.lowerRight.x, bottom - 1, m_absoluteRect.lowerRight.x, bottom),
                                clip);
    }
    skin->draw3DTabBody(this, m_border, m_fillBackground, m_absoluteRect, clip);
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
