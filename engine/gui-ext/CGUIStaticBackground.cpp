/*
 * Paints a filled rectangle and, on request, a one-colour outline behind its children. Fill and
 * outline are independent switches, and a hidden element draws neither itself nor its children.
 */
#include "engine/gui-ext/CGUIStaticBackground.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIEnvironment.h"

namespace eng {
namespace gui {

CGUIStaticBackground::CGUIStaticBackground(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                           const core::rect<s32>& rectangle)
    : IGUIStaticBackground(environment, parent, id, rectangle)
{
}

CGUIStaticBackground::~CGUIStaticBackground() = default;

void CGUIStaticBackground::draw()
{
    if (!isVisible())
        return;
    video::IVideoDriver* driver = m_pEnvironment ? m_pEnvironment->getVideoDriver() : nullptr;
    if (driver) {
        const core::rect<s32>& r = m_absoluteRect;
        if (m_background)
            driver->draw2DRectangle(m_backgroundColor, r, &m_absoluteClippingRect);
        if (m_border) {
            const video::SColor black(0xFF000000u);
            const core::vector2d<s32> tl = r.upperLeft, br = r.lowerRight;
            const core::vector2d<s32> tr(br.x, tl.y), bl(tl.x, br.y);
            // The four lines run clockwise from the top left corner, each starting where the last
            // one ended, and come after the fill so that it does not cover them.
            driver->draw2DLine(tl, tr, black);
            driver->draw2DLine(tr, br, black);
            driver->draw2DLine(br, bl, black);
            driver->draw2DLine(bl, tl, black);
        }
    }
    // The children come last, on top of the fill, and are drawn even without a driver.
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
