/*
 * Places a bar under the full-width bars already stacked at the top of its parent and lays out its
 * buttons from left to right. The constructor settles the height and vertical place once; later
 * layout updates refresh only the width.
 */
#include "engine/gui/CGUIToolBar.h"

#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

CGUIToolBar::CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle)
    : IGUIToolBar(environment, parent, id, rectangle)
{
    s32 width = 100;
    s32 y = 0;
    if (m_pParent) {
        width = m_pParent->getAbsolutePosition().getWidth();
        // One pass in list order: a bar that starts at or above y and spans the width moves y to
        // its bottom edge. In a parent 640 wide, bars at 0 to 20 and 20 to 44 give y = 44.
        for (auto* node = m_pParent->getChildren().getFirst(); node; node = node->next) {
            const core::rect<s32>& r = node->element->getAbsolutePosition();
            if (r.upperLeft.x == 0 && r.upperLeft.y <= y && r.lowerRight.x == width)
                y = r.lowerRight.y;
        }
    }
    IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    const s32 height = skin ? skin->getSize(EGDS_MENU_HEIGHT) : 0;
    m_relativeRect = core::rect<s32>(0, y, width, y + height);
    updateAbsolutePosition();
}

IGUIButton* CGUIToolBar::addButton(s32 id, const wchar_t* text, video::ITexture* img, video::ITexture* pressedImg,
                                   bool isPushButton, bool useAlphaChannel)
{
    // The first button covers x 8 to 31, the second 34 to 57, leaving a gap of 3 pixels.
    const s32 x = m_buttonX;
    m_buttonX += 26;
    IGUIButton* button = m_pEnvironment->addButton(core::rect<s32>(x + 3, 2, x + 26, 24), this, id);
    if (!button)
        return nullptr;
    if (text)
        button->setText(text);
    if (img)
        button->setImage(img);
    if (pressedImg)
        button->setPressedImage(pressedImg);
    if (isPushButton)
        button->setIsPushButton(true);
    if (useAlphaChannel)
        button->setUseAlphaChannel(true);
    return button;
}

void CGUIToolBar::updateAbsolutePosition()
{
    // The width is set before the base call so that the layout there starts from the parent's
    // current width.
    if (m_pParent)
        m_relativeRect.lowerRight.x = m_pParent->getAbsolutePosition().getWidth();
    IGUIToolBar::updateAbsolutePosition();
}

void CGUIToolBar::draw()
{
    if (!m_visible)
        return;
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    if (!skin)
        return;
    skin->draw3DToolBar(this, m_absoluteRect, nullptr);
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
