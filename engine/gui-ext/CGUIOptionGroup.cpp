/*
 * Draws a set of option squares with captions and turns a press and release on the same square
 * into an exclusive choice. A press flags the hit square and takes the focus; the release gives
 * the focus back, checks the option and then tells the parent. The options live in one array, and
 * their order of adding is the index used throughout. Hit test and drawing both compute the square
 * from the group's absolute corner, the option's position and the skin's size, so they must change
 * together.
 */
#include "engine/gui-ext/CGUIOptionGroup.h"

#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

CGUIOptionGroup::CGUIOptionGroup(bool, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                 const core::rect<s32>& rectangle)
    : IGUIElement(EGUIET_OPTION_GROUP, environment, parent, id, rectangle)
{
    // Without an environment or a skin the captions keep the plain look. The tag is read once, so
    // a later change of skin does not alter m_gameLook.
    IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    m_gameLook = skin && core::string<wchar_t>(skin->getTag()) == L"KestruneSkin";
}

CGUIOptionGroup::~CGUIOptionGroup() = default;

void CGUIOptionGroup::setChecked(u32 index)
{
    // One pass sets and clears together, which leaves at most one option checked. The -1 of
    // getChecked, converted to u32, lies past the end and so unchecks all.
    for (u32 i = 0; i < m_buttons.size(); ++i)
        m_buttons[i].checked = i == index;
}

bool CGUIOptionGroup::isChecked(u32 index) const
{
    return index < m_buttons.size() && m_buttons[index].checked;
}

void CGUIOptionGroup::addButton(const wchar_t* text, bool checked, const core::vector2d<s32>& position)
{
    // A null text becomes an empty caption, which draw skips.
    m_buttons.pushBack(TButtonInfo{core::string<wchar_t>(text ? text : L""), false, checked, position});
}

s32 CGUIOptionGroup::getChecked() const
{
    for (u32 i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].checked)
            return static_cast<s32>(i);
    return -1;
}

s32 CGUIOptionGroup::squareSize() const
{
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    return skin ? skin->getSize(EGDS_CHECK_BOX_WIDTH) : 0;
}

bool CGUIOptionGroup::hits(const TButtonInfo& button, s32 x, s32 y) const
{
    const s32 s = squareSize();
    const s32 left = m_absoluteRect.upperLeft.x + button.position.x;
    const s32 top = m_absoluteRect.upperLeft.y + button.position.y;
    // Left and top edges count, right and bottom do not: with the group at (100, 50), position
    // (10, 20) and size 13, x runs from 110 to 122 and y from 70 to 82. Without a skin the size is
    // 0 and nothing is hit.
    return left <= x && x < left + s && top <= y && y < top + s;
}

bool CGUIOptionGroup::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
        for (u32 i = 0; i < m_buttons.size(); ++i)
            m_buttons[i].pressed = false;
        return true;
    }
    if (event.Kind == EK_MOUSE_INPUT && event.Mouse.Event == MK_LEFT_DOWN) {
        for (u32 i = 0; i < m_buttons.size(); ++i)
            if (hits(m_buttons[i], event.Mouse.X, event.Mouse.Y))
                m_buttons[i].pressed = true;
        // A press beside the squares takes the focus too.
        if (m_pEnvironment)
            m_pEnvironment->setFocus(this);
        return true;
    }
    if (event.Kind == EK_MOUSE_INPUT && event.Mouse.Event == MK_LEFT_UP) {
        for (u32 i = 0; i < m_buttons.size(); ++i) {
            if (!hits(m_buttons[i], event.Mouse.X, event.Mouse.Y))
                continue;
            // Read before giving up the focus: the focus-lost event clears every pressed flag.
            const bool wasPressed = m_buttons[i].pressed;
            if (m_pEnvironment)
                m_pEnvironment->removeFocus(this);
            m_buttons[i].pressed = false;
            // A click counts only while the group has a parent to tell.
            if (wasPressed && m_pParent) {
                // The state changes before the event goes out, so a parent that calls getChecked
                // in its handler finds the new option. Clicking an option that is already checked
                // sends the event as well.
                setChecked(i);
                sendGUIEvent(EGET_CHECKBOX_CHANGED);
            }
        }
        return true;
    }
    return passToParent(event);
}

void CGUIOptionGroup::draw()
{
    if (!isVisible())
        return;
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    video::IVideoDriver* driver = m_pEnvironment ? m_pEnvironment->getVideoDriver() : nullptr;
    if (skin && driver) {
        const s32 s = squareSize();
        IGUIFont* font = skin->getFont();
        const core::rect<s32>* clip = &m_absoluteClippingRect;
        for (u32 i = 0; i < m_buttons.size(); ++i) {
            const TButtonInfo& b = m_buttons[i];
            const s32 left = m_absoluteRect.upperLeft.x + b.position.x;
            const s32 top = m_absoluteRect.upperLeft.y + b.position.y;
            const core::rect<s32> square(left, top, left + s, top + s);
            skin->draw3DSunkenPane(this, skin->getColor(b.pressed ? EGDC_3D_FACE : EGDC_ACTIVE_CAPTION), false, true,
                                   square, clip);
            // The mark is inset by 4 pixels on each side: a square of 13 gets a mark of 5 by 5.
            if (b.checked)
                driver->draw2DRectangle(skin->getColor(EGDC_BUTTON_TEXT),
                                        core::rect<s32>(left + 4, top + 4, left + s - 4, top + s - 4));
            if (b.text.size() > 0 && font) {
                const core::rect<s32> caption(left + s + 5, top, left + s, top + s);
                if (m_gameLook) {
                    const core::rect<s32> shadow(caption.upperLeft.x + 1, caption.upperLeft.y + 1,
                                                 caption.lowerRight.x + 1, caption.lowerRight.y + 1);
                    // The shadow, one pixel right and down, is drawn first so that the yellow text
                    // covers it.
                    font->draw(b.text.c_str(), shadow, video::SColor(0xFF000000u), false, true, clip);
                    font->draw(b.text.c_str(), caption, video::SColor(0xFFFFFF00u), false, true, clip);
                } else {
                    font->draw(b.text.c_str(), caption, skin->getColor(EGDC_BUTTON_TEXT), false, true, clip);
                }
            }
        }
    }
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
