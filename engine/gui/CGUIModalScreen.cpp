/*
 * Lays a tinted cover over the parent, absorbs events and passes keys on to one child. The time of
 * the last left press is the link between OnEvent and draw, which derives the blinking from it
 * without further state. The screen lives as long as it has children, so removeChild may destroy
 * it and nothing may use it afterwards without holding a reference.
 */
#include "engine/gui/CGUIModalScreen.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/os.h"

namespace eng {
namespace gui {

namespace {

core::rect<s32> CoverOf(const IGUIElement* parent)
{
    if (!parent)
        return core::rect<s32>(0, 0, 0, 0);
    // Only the size is taken, because the result is relative to the parent: a parent from (100,
    // 50) to (500, 350) gives (0, 0, 400, 300).
    const core::rect<s32>& r = parent->getAbsolutePosition();
    return core::rect<s32>(0, 0, r.getWidth(), r.getHeight());
}

constexpr u32 BlinkDuration = 299; // ms after the click, inclusive
constexpr u32 BlinkPeriod = 70;    // ms per on or off phase

} // namespace

CGUIModalScreen::CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, s32 id)
    : IGUIElement(EGUIET_MODAL_SCREEN, environment, parent, id, CoverOf(parent))
{
    setDebugName("CGUIModalScreen");
}

bool CGUIModalScreen::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_MOUSE_INPUT && event.Mouse.Event == MK_LEFT_DOWN)
        m_mouseDownTime = os::Timer::getTime();
    return true;
}

bool CGUIModalScreen::takeKey(const SEvent& event)
{
    IGUIElement* dialog = nullptr;
    // The loop keeps the last visible child. If that one is disabled the key is dropped, not
    // offered to a child below it.
    for (auto* node = m_children.getFirst(); node; node = node->next)
        if (node->element->isVisible())
            dialog = node->element;
    // A disabled dialog takes no input.
    if (dialog && !dialog->isEnabled())
        dialog = nullptr;
    if (dialog) {
        // Closing the dialog may remove this screen and the dialog with it.
        grab();
        dialog->grab();
        dialog->OnEvent(event);
        dialog->drop();
        drop();
    }
    // No member is read here, since the drop above may have destroyed the screen.
    return true;
}

void CGUIModalScreen::updateAbsolutePosition()
{
    if (m_pParent)
        m_relativeRect = CoverOf(m_pParent);
    IGUIElement::updateAbsolutePosition();
}

void CGUIModalScreen::removeChild(IGUIElement* child)
{
    if (m_children.empty()) {
        remove();
        return;
    }
    bool found = false;
    for (auto* node = m_children.getFirst(); node; node = node->next)
        found = found || node->element == child;
    // An element that is not a child must not lead to the screen's removal, so the call ends here.
    if (!found)
        return;
    IGUIElement::removeChild(child);
    // May destroy this screen.
    if (m_children.empty())
        remove();
}

void CGUIModalScreen::draw()
{
    video::IVideoDriver* driver = m_pEnvironment ? m_pEnvironment->getVideoDriver() : nullptr;
    if (driver) {
        driver->draw2DRectangle(m_backgroundColor, m_absoluteRect, nullptr);

        const u32 now = os::Timer::getTime();
        IGUISkin* skin = m_pEnvironment->getSkin();
        // The unsigned difference stays right when the timer wraps. The phase follows the timer,
        // not the press: after a press at 1000, the frame shows at 1060 (1060 / 70 = 15, odd) and
        // is hidden at 1120 (16, even).
        if (skin && now - m_mouseDownTime <= BlinkDuration && (now / BlinkPeriod) % 2 == 1) {
            const video::SColor frame = skin->getColor(EGDC_3D_HIGH_LIGHT);
            for (auto* node = m_children.getFirst(); node; node = node->next) {
                core::rect<s32> r = node->element->getAbsolutePosition();
                // The filled rectangle is one pixel larger on each side, and the children are
                // drawn over it afterwards, so only a thin frame remains visible.
                r.upperLeft.x -= 1;
                r.upperLeft.y -= 1;
                r.lowerRight.x += 1;
                r.lowerRight.y += 1;
                driver->draw2DRectangle(frame, r, &m_absoluteClippingRect);
            }
        }
    }
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
