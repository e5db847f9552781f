/*
 * Builds a window around a single text child and routes its events: the base class comes first,
 * then the right-button release that hides it, then CloseOrAbsorb.
 */
#include "windows/CLookWnd.h"

#include "engine/SEvent.h"
#include "engine/gui/IGUIEnvironment.h"

namespace eng {
namespace gui {

namespace {

constexpr s32 Width = 400;
constexpr s32 Height = 300;

} // namespace

CLookWnd::CLookWnd(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, core::rect<s32>(0, 0, Width, Height), id, true)
{
    removeCloseButton();
    environment->addStaticText(L"", core::rect<s32>(0, 0, Width, Height), false, true, this, TextID, false);
}

CLookWnd::~CLookWnd() = default;

bool CLookWnd::OnEvent(const SEvent& event)
{
    if (!m_visible)
        return false;
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    // No return here: the release that hides the window still goes through CloseOrAbsorb, which
    // gets nullptr because there is no close button.
    if (event.Kind == EK_MOUSE_INPUT && event.Mouse.Event == MK_RIGHT_UP)
        setVisible(false);
    return CloseOrAbsorb(event, nullptr);
}

void CLookWnd::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
