/*
 * Gives display-only windows their closing and drawing. Events pass through the frame and then
 * CloseOrAbsorb, which gets the body's close button, so a subclass needs no event code of its own
 * but has to call addBodyCloseButton.
 */
#include "windows/CGUIReadOnlyWindow.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/base/CStringResource.h"

namespace eng {
namespace gui {

CGUIReadOnlyWindow::CGUIReadOnlyWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption,
                                       const core::rect<s32>& rectangle, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, rectangle, id, true)
{
}

CGUIReadOnlyWindow::~CGUIReadOnlyWindow() = default;

void CGUIReadOnlyWindow::addBodyCloseButton(const core::rect<s32>& rectangle)
{
    m_pClose = m_pEnvironment->addButton(rectangle, this, -1,
                                         CStringResource::Game().GetString(L"STR_DLG_BTN_CLOSE").c_str());
}

bool CGUIReadOnlyWindow::OnEvent(const SEvent& event)
{
    // The order matters: the second call runs only for events the frame left unhandled.
    return CGUIKestruneWindow::OnEvent(event) || CloseOrAbsorb(event, m_pClose);
}

void CGUIReadOnlyWindow::draw()
{
    // The frame is drawn first so that the widgets appear on top of it.
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
