/*
 * Keeps the element tree: ownership, placement, drawing order, hit-testing and the climb of events
 * to the parent. A child list entry holds one reference, while the link back to the parent holds
 * none and is cleared whenever a child is let go. Absolute and clipping rectangles are derived
 * from the parent's, so they must be recomputed from the top down after a change of place. List
 * order serves both drawing and hit-testing, which walk it in opposite directions.
 */
#include "engine/gui/IGUIElement.h"

#include <algorithm>

namespace eng {
namespace gui {

// The order must follow EGUI_ELEMENT_KIND, since the kind is the index. A forgotten name still
// compiles: later names shift down and the end fills with nulls.
const wchar_t* const GUIElementTypeNames[EGUIET_COUNT + 1] = {
    L"element",
    L"CGUIButton",
    L"CGUICheckBox",
    L"CGUIComboBox",
    L"CGUIContextMenu",
    L"CGUIEditBox",
    L"CGUIFileOpenDialog",
    L"CGUIColorSelectDialog",
    L"CGUIInOutFader",
    L"CGUIImage",
    L"CGUIListBox",
    L"CGUIModalScreen",
    L"CGUIScrollBar",
    L"CGUIStaticText",
    L"CGUITab",
    L"CGUITabControl",
    L"CGUIToolBar",
    L"CGUIWindow",
    L"CGUITreeView",
    L"CGUIImageSelect",
    L"CGUINumBox",
    L"CGUIOptionGroup",
    L"CGUIStaticBackground",
    L"CGUITextBox",
    L"CGUIKestruneWindow",
    L"CGUIXButton",
    L"CGUIExtendedText",
    L"CGUIPanel",
    nullptr,
};

IGUIElement::IGUIElement(EGUI_ELEMENT_KIND kind, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle)
    : m_relativeRect(rectangle), m_absoluteRect(rectangle), m_absoluteClippingRect(rectangle), m_id(id),
      m_pEnvironment(environment), m_type(kind)
{
    if (parent) {
        // The parent link must be set before the rectangles are computed. addChild itself computes
        // none, so moving an element later needs an updateAbsolutePosition.
        parent->addChild(this);
        computeAbsolutePosition();
    }
}

IGUIElement::~IGUIElement()
{
    for (auto* node = m_children.getFirst(); node; node = node->next) {
        // A child that someone else still holds outlives this element, so its link must not point
        // here any more.
        node->element->m_pParent = nullptr;
        node->element->drop();
    }
    m_children.clear();
}

bool IGUIElement::OnEvent(const SEvent& event)
{
    // The parent may destroy this element during the call, so no member is touched afterwards.
    passToParent(event);
    return true;
}

bool IGUIElement::passToParent(const SEvent& event)
{
    return m_pParent ? m_pParent->OnEvent(event) : false;
}

bool IGUIElement::sendGUIEvent(EGUI_EVENT_CODE code)
{
    if (!m_pParent)
        return false;
    SEvent event;
    event.Kind = EK_GUI_EVENT;
    event.Gui.Caller = this;
    event.Gui.Code = code;
    return m_pParent->OnEvent(event);
}

void IGUIElement::computeAbsolutePosition()
{
    core::rect<s32> parentAbsolute(0, 0, 0, 0);
    if (m_pParent)
        parentAbsolute = m_pParent->m_absoluteRect;

    // With a parent at (100, 50) to (300, 200), unclipped itself, a child at (150, 10) to (250,
    // 40) becomes (250, 60) to (350, 90) and is clipped to (250, 60) to (300, 90).
    m_absoluteRect = m_relativeRect + parentAbsolute.upperLeft;
    m_absoluteClippingRect = m_absoluteRect;
    if (m_pParent) {
        const core::rect<s32>& clip = m_pParent->m_absoluteClippingRect;
        core::rect<s32>& own = m_absoluteClippingRect;
        own.lowerRight.x = std::min(own.lowerRight.x, clip.lowerRight.x);
        own.lowerRight.y = std::min(own.lowerRight.y, clip.lowerRight.y);
        own.upperLeft.x = std::max(own.upperLeft.x, clip.upperLeft.x);
        own.upperLeft.y = std::max(own.upperLeft.y, clip.upperLeft.y);
        // A child wholly outside the clip would get crossed edges; the upper-left is pulled back
        // so that the size becomes zero, not negative.
        if (own.upperLeft.y > own.lowerRight.y)
            own.upperLeft.y = own.lowerRight.y;
        if (own.upperLeft.x > own.lowerRight.x)
            own.upperLeft.x = own.lowerRight.x;
    }
}

void IGUIElement::updateAbsolutePosition()
{
    computeAbsolutePosition();
    // Children read this element's rectangles, so they come after it.
    for (auto* node = m_children.getFirst(); node; node = node->next)
        node->element->updateAbsolutePosition();
}

void IGUIElement::addChild(IGUIElement* child)
{
    if (!child)
        return;
    // The former parent may hold the only reference; without this grab first, remove would destroy
    // the child. Adding a child again to the same parent moves it to the end.
    child->grab();
    child->remove();
    child->m_pParent = this;
    m_children.pushBack(child);
}

void IGUIElement::removeChild(IGUIElement* child)
{
    for (auto* node = m_children.getFirst(); node; node = node->next) {
        if (node->element == child) {
            child->m_pParent = nullptr;
            m_children.erase(node);
            // The drop comes last because it may destroy the child; by then neither side points to
            // the other.
            child->drop();
            return;
        }
    }
}

void IGUIElement::remove()
{
    if (m_pParent)
        m_pParent->removeChild(this);
}

void IGUIElement::draw()
{
    if (!m_visible)
        return;
    for (auto* node = m_children.getFirst(); node; node = node->next)
        node->element->draw();
}

void IGUIElement::move(core::vector2d<s32> offset)
{
    m_relativeRect += offset;
    updateAbsolutePosition();
}

bool IGUIElement::isVisible() const
{
    return m_visible;
}

void IGUIElement::setVisible(bool visible)
{
    m_visible = visible;
}

bool IGUIElement::isEnabled() const
{
    return m_enabled;
}

void IGUIElement::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

void IGUIElement::setText(const wchar_t* text)
{
    // Text from this element's own getText is left alone, which avoids assigning the string from
    // its own buffer.
    if (text == m_text.c_str())
        return;
    m_text = text ? text : L"";
}

const wchar_t* IGUIElement::getText() const
{
    return m_text.c_str();
}

s32 IGUIElement::getID() const
{
    return m_id;
}

void IGUIElement::setID(s32 id)
{
    m_id = id;
}

bool IGUIElement::bringToFront(IGUIElement* child)
{
    for (auto* node = m_children.getFirst(); node; node = node->next) {
        if (node->element == child) {
            // The reference passes from the old entry to the new one, so the count stays
            // unchanged.
            m_children.erase(node);
            m_children.pushBack(child);
            return true;
        }
    }
    return false;
}

const core::list<IGUIElement*>& IGUIElement::getChildren() const
{
    return m_children;
}

IGUIElement* IGUIElement::getElementFromId(s32 id, bool searchChildren) const
{
    for (auto* node = m_children.getFirst(); node; node = node->next) {
        // With duplicate ids the first match wins, and an element is tested before its subtree.
        if (node->element->getID() == id)
            return node->element;
        if (searchChildren) {
            if (IGUIElement* found = node->element->getElementFromId(id, true))
                return found;
        }
    }
    return nullptr;
}

const wchar_t* IGUIElement::getTag() const
{
    return m_tag.c_str();
}

void IGUIElement::setTag(const wchar_t* tag)
{
    m_tag = tag ? tag : L"";
}

core::rect<s32> IGUIElement::getClippingRect() const
{
    return m_absoluteClippingRect;
}

IGUIElement* IGUIElement::getElementFromPoint(const core::vector2d<s32>& point)
{
    if (m_visible) {
        // The child drawn last is asked first. Children are asked before this element's own
        // rectangle is tested, and an invisible element hides its whole subtree.
        for (auto* node = m_children.getLast(); node; node = node->prev) {
            if (IGUIElement* hit = node->element->getElementFromPoint(point))
                return hit;
        }
    }
    if (m_visible && m_absoluteClippingRect.containsPoint(point))
        return this;
    return nullptr;
}

} // namespace gui
} // namespace eng
