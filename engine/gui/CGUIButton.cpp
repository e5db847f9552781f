/*
 * Turns key, mouse and focus events into a pressed state and EGET_BUTTON_CLICKED events, and
 * paints the button from that state. A plain button goes down on the press and up on the release,
 * while a push button keeps its state until the next toggle. The button takes the focus on a mouse
 * press and gives it up on release; losing it in between lets a plain button up without a click.
 * The font and the two pictures are references that the button drops when it is destroyed.
 */
#include "engine/gui/CGUIButton.h"

#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

namespace {

bool IsPressKey(const SEvent& event)
{
    const u32 key = static_cast<u32>(event.Key.KeyCode);
    return key == KeyReturn || key == KeySpace;
}

// Source rectangle covering the full picture, so 64 x 32 gives (0, 0, 64, 32). The texture is
// dereferenced, so callers test for null first.
core::rect<s32> WholeTexture(video::ITexture* texture)
{
    const core::dimension2d<u32>& size = texture->getSize();
    return core::rect<s32>(0, 0, static_cast<s32>(size.width), static_cast<s32>(size.height));
}

} // namespace

CGUIButton::CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle,
                       bool noclip)
    : IGUIButton(environment, parent, id, rectangle), m_noClip(noclip)
{
    setDebugName("CGUIButton");
}

CGUIButton::~CGUIButton()
{
    if (m_pOverrideFont)
        m_pOverrideFont->drop();
    if (m_pImage)
        m_pImage->drop();
    if (m_pPressedImage)
        m_pPressedImage->drop();
}

bool CGUIButton::OnEvent(const SEvent& event)
{
    if (!m_enabled)
        return passToParent(event);

    switch (event.Kind) {
    case EK_KEY_INPUT:
        if (event.Key.Pressed && IsPressKey(event)) {
            // With the keyboard a push button flips on the press; with the mouse it flips on the
            // release.
            m_pressed = m_isPushButton ? !m_pressed : true;
            return true;
        }
        if (!event.Key.Pressed && m_pressed && IsPressKey(event)) {
            m_pEnvironment->removeFocus(this);
            // The state is settled before the event goes out, so a listener that asks isPressed()
            // sees the final value.
            if (!m_isPushButton)
                m_pressed = false;
            sendGUIEvent(EGET_BUTTON_CLICKED);
            return true;
        }
        break;
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            if (!m_isPushButton)
                m_pressed = false;
            return true;
        }
        break;
    case EK_MOUSE_INPUT: {
        const core::vector2d<s32> p(event.Mouse.X, event.Mouse.Y);
        if (event.Mouse.Event == MK_LEFT_DOWN) {
            // A press outside while this button still has the focus only gives the focus up; false
            // leaves the event unconsumed.
            if (m_pEnvironment->hasFocus(this) && !m_absoluteRect.containsPoint(p)) {
                m_pEnvironment->removeFocus(this);
                return false;
            }
            if (!m_isPushButton)
                m_pressed = true;
            m_pEnvironment->setFocus(this);
            return true;
        }
        if (event.Mouse.Event == MK_LEFT_UP) {
            // Saved before the focus is given up, because the focus-lost branch above clears
            // m_pressed for a plain button and the click would be missed.
            const bool wasPressed = m_pressed;
            m_pEnvironment->removeFocus(this);
            if (m_isPushButton) {
                if (m_absoluteRect.containsPoint(p))
                    m_pressed = !m_pressed;
                // Equal states mean the release fell outside the rectangle, so nothing was toggled
                // and no click is due.
                if (wasPressed == m_pressed)
                    return true;
                sendGUIEvent(EGET_BUTTON_CLICKED);
                return true;
            }
            m_pressed = false;
            if (wasPressed)
                sendGUIEvent(EGET_BUTTON_CLICKED);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return passToParent(event);
}

// Centres the source rectangle on the button's midpoint, then moves it by shift both ways. For a
// button from x = 10 to 110 and a source 32 wide, x is 60 - 16 = 44, or 45 with a shift of 1.
void CGUIButton::drawImage(video::ITexture* texture, const core::rect<s32>& source, s32 shift,
                           const core::rect<s32>* clip)
{
    const s32 x = (m_absoluteRect.upperLeft.x + m_absoluteRect.lowerRight.x) / 2 - source.getWidth() / 2 + shift;
    const s32 y = (m_absoluteRect.upperLeft.y + m_absoluteRect.lowerRight.y) / 2 - source.getHeight() / 2 + shift;
    m_pEnvironment->getVideoDriver()->draw2DImage(texture, core::vector2d<s32>(x, y), source, clip,
                                                  video::SColor(0xFFFFFFFF), m_useAlphaChannel);
}

void CGUIButton::draw()
{
    if (!m_visible)
        return;
    IGUISkin* skin = m_pEnvironment->getSkin();
    if (!skin)
        return;
    IGUIFont* font = m_pOverrideFont ? m_pOverrideFont : skin->getFont();
    const core::rect<s32>* clip = m_noClip ? nullptr : &m_absoluteClippingRect;
    // drawImage uses the driver without a test, so pictures are skipped when there is none; the
    // panes and the text do not depend on this flag.
    const bool haveDriver = m_pEnvironment->getVideoDriver() != nullptr;

    if (!m_pressed) {
        skin->draw3DButtonPaneStandard(this, m_absoluteRect, clip);
        if (m_pImage && haveDriver)
            drawImage(m_pImage, m_imageRect, 0, clip);
    } else {
        skin->draw3DButtonPanePressed(this, m_absoluteRect, clip);
        // When both states share one picture, the shift of one pixel is what makes it look
        // pressed; a separate pressed picture stays in place.
        if (m_pPressedImage && haveDriver)
            drawImage(m_pPressedImage, m_pressedImageRect, m_pPressedImage == m_pImage ? 1 : 0, clip);
    }

    if (m_text.size() && font) {
        core::rect<s32> r = m_absoluteRect;
        // Only the top edge moves, so vertically centred text sinks by half of this, one pixel.
        if (m_pressed)
            r.upperLeft.y += 2;
        font->draw(m_text.c_str(), r, skin->getColor(m_enabled ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT), true, true,
                   clip);
    }
    IGUIElement::draw();
}

void CGUIButton::setOverrideFont(IGUIFont* font)
{
    replaceReference(m_pOverrideFont, font);
}

void CGUIButton::setImage(video::ITexture* image)
{
    replaceReference(m_pImage, image);
    if (image)
        m_imageRect = WholeTexture(image);
    // Fills an empty pressed slot only, so a pressed picture set earlier is kept.
    if (!m_pPressedImage)
        setPressedImage(image);
}

void CGUIButton::setImage(video::ITexture* image, const core::rect<s32>& pos)
{
    replaceReference(m_pImage, image);
    m_imageRect = pos;
    if (!m_pPressedImage)
        setPressedImage(image, pos);
}

void CGUIButton::setPressedImage(video::ITexture* image)
{
    replaceReference(m_pPressedImage, image);
    // With a null image the old rectangle stays, which does no harm because draw() reads it only
    // when there is a picture.
    if (image)
        m_pressedImageRect = WholeTexture(image);
}

void CGUIButton::setPressedImage(video::ITexture* image, const core::rect<s32>& pos)
{
    replaceReference(m_pPressedImage, image);
    m_pressedImageRect = pos;
}

void CGUIButton::setIsPushButton(bool isPushButton)
{
    m_isPushButton = isPushButton;
}

void CGUIButton::setPressed(bool pressed)
{
    m_pressed = pressed;
}

bool CGUIButton::isPressed() const
{
    return m_pressed;
}

void CGUIButton::setUseAlphaChannel(bool useAlphaChannel)
{
    m_useAlphaChannel = useAlphaChannel;
}

bool CGUIButton::getUseAlphaChannel() const
{
    return m_useAlphaChannel;
}

} // namespace gui
} // namespace eng
