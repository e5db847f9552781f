/*
 * Draws a tab page as an optional filled rectangle with its child elements on top; the page's
 * number is only stored here and kept in step by its tab control.
 */
#include "engine/gui/CGUITab.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIEnvironment.h"

namespace eng {
namespace gui {

CGUITab::CGUITab(s32 number, IGUIEnvironment* environment, IGUIElement* parent, core::rect<s32> rectangle, s32 id)
    : IGUITab(environment, parent, id, rectangle), m_number(number)
{
}

void CGUITab::draw()
{
    if (!m_visible)
        return;
    video::IVideoDriver* driver = m_pEnvironment ? m_pEnvironment->getVideoDriver() : nullptr;
    if (m_drawBackground && driver)
        driver->draw2DRectangle(m_backColor, m_absoluteRect, &m_absoluteClippingRect);
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
