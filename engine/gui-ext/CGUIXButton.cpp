/*
 * Turns mouse, key and focus events into a pressed state and click events, and paints the pane,
 * picture and caption from that state. The setters store textures with their source rectangles,
 * and draw() picks one pair by state. OnEvent() ties pressing to the focus: a mouse press takes
 * it, a release gives it up, and losing it lets a normal button spring back. A push button keeps
 * its state through a focus loss and changes it on the mouse release or key press.
 */
#include "engine/gui-ext/CGUIXButton.h"

#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

namespace {

core::rect<s32> WholeTexture(video::ITexture* texture)
{
    const core::dimension2d<u32>& size = texture->getSize();
    return core::rect<s32>(0, 0, static_cast<s32>(size.width), static_cast<s32>(size.height));
}

} // namespace

CGUIXButton::CGUIXButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                         bool noClip, video::SColor hoverTextColor)
    : IGUIElement(EGUIET_X_BUTTON, environment, parent, id, rectangle), m_noClip(noClip),
      m_hoverTextColor(hoverTextColor)
{
    // The parent's child list holds the only reference; without a parent the creator keeps its own.
    if (parent)
        drop();
}

CGUIXButton::~CGUIXButton()
{
    if (m_pOverrideFont)
        m_pOverrideFont->drop();
    replaceReference(m_pImage, nullptr);
    replaceReference(m_pPressedImage, nullptr);
    replaceReference(m_pHoveredImage, nullptr);
}

void CGUIXButton::setOverrideFont(IGUIFont* font)
{
    replaceReference(m_pOverrideFont, font);
}

// The first picture also fills the empty pressed slot, and from then on that slot is taken: a
// later call changes the normal picture alone, so a caller swapping pictures must set the pressed
// one itself. Null keeps the old source rectangle, which draw() ignores without a texture.
void CGUIXButton::setImage(video::ITexture* image)
{
    replaceReference(m_pImage, image);
    if (image)
        m_imageRect = WholeTexture(image);
    if (!m_pPressedImage)
        setPressedImage(image);
}

void CGUIXButton::setImage(video::ITexture* image, const core::rect<s32>& sourceRect)
{
    replaceReference(m_pImage, image);
    m_imageRect = sourceRect;
    if (!m_pPressedImage)
        setPressedImage(image, sourceRect);
}

void CGUIXButton::setPressedImage(video::ITexture* image)
{
    replaceReference(m_pPressedImage, image);
    if (image)
        m_pressedImageRect = WholeTexture(image);
}

void CGUIXButton::setPressedImage(video::ITexture* image, const core::rect<s32>& sourceRect)
{
    replaceReference(m_pPressedImage, image);
    m_pressedImageRect = sourceRect;
}

void CGUIXButton::setHoveredImage(video::ITexture* image, const core::rect<s32>& sourceRect)
{
    replaceReference(m_pHoveredImage, image);
    m_hoveredImageRect = sourceRect;
}

bool CGUIXButton::OnEvent(const SEvent& event)
{
    if (!isEnabled())
        return passToParent(event);

    switch (event.Kind) {
    case EK_MOUSE_INPUT: {
        const core::vector2d<s32> point(event.Mouse.X, event.Mouse.Y);
        if (event.Mouse.Event == MK_LEFT_DOWN) {
            // A press outside the focused button gives up the focus and is reported as unhandled,
            // which leaves it free for another element.
            if (m_pEnvironment && m_pEnvironment->hasFocus(this) && !m_absoluteRect.containsPoint(point)) {
                m_pEnvironment->removeFocus(this);
                return false;
            }
            if (!m_pushButton)
                m_pressed = true;
            if (m_pEnvironment)
                m_pEnvironment->setFocus(this);
            return true;
        }
        if (event.Mouse.Event == MK_LEFT_UP) {
            // Read before removeFocus(), because a focus-lost event arriving during that call
            // clears m_pressed of a normal button and the click would be lost.
            const bool wasPressed = m_pressed;
            if (m_pEnvironment)
                m_pEnvironment->removeFocus(this);
            if (m_pushButton) {
                // Only a release inside toggles, and either direction sends a click. A release
                // outside leaves the state equal to wasPressed and sends nothing.
                if (m_absoluteRect.containsPoint(point))
                    m_pressed = !m_pressed;
                if (m_pressed != wasPressed)
                    sendGUIEvent(EGET_BUTTON_CLICKED);
            } else {
                m_pressed = false;
                if (wasPressed)
                    sendGUIEvent(EGET_BUTTON_CLICKED);
            }
            return true;
        }
        return passToParent(event);
    }
    case EK_KEY_INPUT: {
        const u32 key = static_cast<u32>(event.Key.KeyCode);
        const bool ours = key == KeyReturn || key == KeySpace;
        if (event.Key.Pressed) {
            if (!ours)
                return passToParent(event);
            m_pressed = m_pushButton ? !m_pressed : true;
            return true;
        }
        if (ours && m_pressed) {
            if (m_pEnvironment)
                m_pEnvironment->removeFocus(this);
            // Cleared before the event goes out, so a handler asking isPressed() finds the button
            // up again.
            if (!m_pushButton)
                m_pressed = false;
            sendGUIEvent(EGET_BUTTON_CLICKED);
            return true;
        }
        return passToParent(event);
    }
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            if (!m_pushButton)
                m_pressed = false;
            return true;
        }
        if (event.Gui.Code == EGET_ELEMENT_HOVERED)
            m_hovered = true;
        else if (event.Gui.Code == EGET_ELEMENT_LEFT)
            m_hovered = false;
        return passToParent(event);
    default:
        return passToParent(event);
    }
}

void CGUIXButton::draw()
{
    if (!isVisible())
        return;
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    video::IVideoDriver* driver = m_pEnvironment ? m_pEnvironment->getVideoDriver() : nullptr;
    if (skin && driver) {
        IGUIFont* font = m_pOverrideFont ? m_pOverrideFont : skin->getFont();
        const core::rect<s32>* clip = m_noClip ? nullptr : &m_absoluteClippingRect;
        const core::vector2d<s32> centre((m_absoluteRect.upperLeft.x + m_absoluteRect.lowerRight.x) / 2,
                                         (m_absoluteRect.upperLeft.y + m_absoluteRect.lowerRight.y) / 2);
        video::ITexture* picture = nullptr;
        core::rect<s32> source;
        core::vector2d<s32> offset(0, 0);
        if (!m_pressed) {
            skin->draw3DButtonPaneStandard(this, m_absoluteRect, clip);
            // m_pEnvironment cannot be null here, since the driver came from it. The picture
            // follows the environment's hover state, while the caption colour follows m_hovered,
            // which is set by events.
            if (m_pHoveredImage && m_pEnvironment->isHovered(this)) {
                picture = m_pHoveredImage;
                source = m_hoveredImageRect;
            } else {
                picture = m_pImage;
                source = m_imageRect;
            }
        } else {
            skin->draw3DButtonPanePressed(this, m_absoluteRect, clip);
            picture = m_pPressedImage;
            source = m_pressedImageRect;
            // One texture for both states would show no press, so the picture moves one pixel
            // right and down. Textures are compared, not source rectangles, so two cuts from one
            // sheet move as well.
            if (m_pPressedImage && m_pPressedImage == m_pImage)
                offset = core::vector2d<s32>(1, 1);
        }
        if (picture) {
            // Centres the cut part, not the whole texture: in a button from (100, 50) to (140, 90)
            // the centre is (120, 70), and a 32 by 32 source lands at (104, 54), or at (105, 55)
            // with the offset.
            const core::vector2d<s32> at(centre.x - source.getWidth() / 2 + offset.x,
                                         centre.y - source.getHeight() / 2 + offset.y);
            driver->draw2DImage(picture, at, source, clip, video::SColor(0xFFFFFFFFu), m_useAlpha);
        }
        if (m_text.size() > 0 && font) {
            core::rect<s32> caption = m_absoluteRect;
            caption.upperLeft.x += 2;
            // Lowering the top by 2 shifts a vertically centred caption by 1, in step with the
            // picture.
            if (m_pressed)
                caption.upperLeft.y += 2;
            video::SColor colour;
            // Disabled gray wins over the hover colour. This matters because OnEvent() leaves
            // m_hovered as it was while the button is disabled.
            if (m_hovered)
                colour = isEnabled() ? m_hoverTextColor : skin->getColor(EGDC_GRAY_TEXT);
            else
                colour = skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT);
            font->draw(m_text.c_str(), caption, colour, false, true, clip);
        }
    }
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
