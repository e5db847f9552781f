/*
 * Keeps the tree structure behind the tree view: ordered child lists, sibling and row navigation,
 * and the selection as seen from a node. A parent holds one reference to each child, while the
 * pointers to parent and view are uncounted, so removal clears the parent pointer before the
 * reference is dropped. The selection lives in the view alone; nodes compare themselves with it.
 * Nothing here sends events or redraws.
 */
#include "engine/gui/CGUITreeView.h"

namespace eng {
namespace gui {

CGUITreeViewNode::CGUITreeViewNode(CGUITreeView* owner, CGUITreeViewNode* parent)
    : m_pOwner(owner), m_pParent(parent)
{
}

CGUITreeViewNode::~CGUITreeViewNode()
{
    // The view's selection pointer is not counted, so it has to be cleared before this node goes.
    // Each child that dies through clearChilds does the same for itself.
    if (m_pOwner && m_pOwner->m_pSelected == this)
        m_pOwner->m_pSelected = nullptr;
    clearChilds();
    // Only the second data pointer is reference counted; the plain one is left to whoever set it.
    if (m_pData2)
        m_pData2->drop();
}

IGUITreeView* CGUITreeViewNode::getOwner() const
{
    return m_pOwner;
}

void CGUITreeViewNode::setData2(IReferenceCounted* data)
{
    replaceReference(m_pData2, data);
}

void CGUITreeViewNode::clearChilds()
{
    // Detach first: a child's destructor must not see a half-emptied list.
    core::array<CGUITreeViewNode*> children = m_children;
    m_children.clear();
    for (u32 i = 0; i < children.size(); ++i) {
        children[i]->m_pParent = nullptr; // a child the caller still holds stands alone
        children[i]->drop();
    }
}

s32 CGUITreeViewNode::indexOf(const IGUITreeViewNode* child) const
{
    for (u32 i = 0; i < m_children.size(); ++i) {
        if (m_children[i] == child)
            return static_cast<s32>(i);
    }
    return -1;
}

// All four ways to add a child end here. The reference from new passes to the child list, so the
// returned pointer is borrowed: a caller who wants to keep the node past its removal must take a
// reference of its own.
IGUITreeViewNode* CGUITreeViewNode::insertAt(u32 index, const wchar_t* text, const wchar_t* icon, s32 imageIndex,
                                             s32 selectedImageIndex, void* data, IReferenceCounted* data2)
{
    CGUITreeViewNode* node = new CGUITreeViewNode(m_pOwner, this);
    node->m_text = text;
    node->m_icon = icon;
    node->m_imageIndex = imageIndex;
    node->m_selectedImageIndex = selectedImageIndex;
    node->m_pData = data;
    node->setData2(data2);
    m_children.insert(node, index);
    return node;
}

IGUITreeViewNode* CGUITreeViewNode::addChildBack(const wchar_t* text, const wchar_t* icon, s32 imageIndex,
                                                 s32 selectedImageIndex, void* data, IReferenceCounted* data2)
{
    return insertAt(m_children.size(), text, icon, imageIndex, selectedImageIndex, data, data2);
}

IGUITreeViewNode* CGUITreeViewNode::addChildFront(const wchar_t* text, const wchar_t* icon, s32 imageIndex,
                                                  s32 selectedImageIndex, void* data, IReferenceCounted* data2)
{
    return insertAt(0, text, icon, imageIndex, selectedImageIndex, data, data2);
}

IGUITreeViewNode* CGUITreeViewNode::insertChildAfter(IGUITreeViewNode* other, const wchar_t* text,
                                                     const wchar_t* icon, s32 imageIndex, s32 selectedImageIndex,
                                                     void* data, IReferenceCounted* data2)
{
    // The other node must be a direct child of this one. A deeper descendant or a stranger gives
    // null, and no node is created.
    const s32 at = indexOf(other);
    if (at < 0)
        return nullptr;
    return insertAt(static_cast<u32>(at) + 1, text, icon, imageIndex, selectedImageIndex, data, data2);
}

IGUITreeViewNode* CGUITreeViewNode::insertChildBefore(IGUITreeViewNode* other, const wchar_t* text,
                                                      const wchar_t* icon, s32 imageIndex, s32 selectedImageIndex,
                                                      void* data, IReferenceCounted* data2)
{
    const s32 at = indexOf(other);
    if (at < 0)
        return nullptr;
    return insertAt(static_cast<u32>(at), text, icon, imageIndex, selectedImageIndex, data, data2);
}

IGUITreeViewNode* CGUITreeViewNode::getFirstChild() const
{
    return m_children.empty() ? nullptr : m_children[0];
}

IGUITreeViewNode* CGUITreeViewNode::getLastChild() const
{
    return m_children.empty() ? nullptr : m_children[m_children.size() - 1];
}

IGUITreeViewNode* CGUITreeViewNode::getPrevSibling() const
{
    if (!m_pParent)
        return nullptr;
    const s32 at = m_pParent->indexOf(this);
    // The test covers both the first child (0) and a node missing from the list (-1).
    return at > 0 ? m_pParent->m_children[static_cast<u32>(at) - 1] : nullptr;
}

IGUITreeViewNode* CGUITreeViewNode::getNextSibling() const
{
    if (!m_pParent)
        return nullptr;
    const s32 at = m_pParent->indexOf(this);
    if (at < 0 || static_cast<u32>(at) + 1 >= m_pParent->m_children.size())
        return nullptr;
    return m_pParent->m_children[static_cast<u32>(at) + 1];
}

// Steps through the rows from top to bottom: first into an expanded node, then to the next
// sibling, then to the next sibling of the nearest ancestor that has one. With A expanded over A1
// and A2, followed by B, the order is A, A1, A2, B, null. The start node's own visibility is not
// checked.
IGUITreeViewNode* CGUITreeViewNode::getNextVisible() const
{
    if (m_expanded && !m_children.empty())
        return m_children[0];
    // The climb ends at the root, which has no parent and therefore no sibling.
    for (const IGUITreeViewNode* node = this; node; node = node->getParent()) {
        if (IGUITreeViewNode* next = node->getNextSibling())
            return next;
    }
    return nullptr;
}

bool CGUITreeViewNode::deleteChild(IGUITreeViewNode* child)
{
    const s32 at = indexOf(child);
    if (at < 0)
        return false;
    CGUITreeViewNode* node = m_children[static_cast<u32>(at)];
    // The child leaves the list and loses its parent before the drop, because the drop may destroy
    // it. If someone still holds it, it lives on as the top of its own subtree.
    m_children.erase(static_cast<u32>(at));
    node->m_pParent = nullptr;
    node->drop();
    return true;
}

bool CGUITreeViewNode::moveChildUp(IGUITreeViewNode* child)
{
    const s32 at = indexOf(child);
    // Rejects a stranger (-1) and the first child (0), which has nothing above it to swap with.
    if (at <= 0)
        return false;
    CGUITreeViewNode* node = m_children[static_cast<u32>(at)];
    m_children[static_cast<u32>(at)] = m_children[static_cast<u32>(at) - 1];
    m_children[static_cast<u32>(at) - 1] = node;
    return true;
}

bool CGUITreeViewNode::moveChildDown(IGUITreeViewNode* child)
{
    const s32 at = indexOf(child);
    // The test for a negative index has to come first, since the cast would turn -1 into a huge
    // number.
    if (at < 0 || static_cast<u32>(at) + 1 >= m_children.size())
        return false;
    CGUITreeViewNode* node = m_children[static_cast<u32>(at)];
    m_children[static_cast<u32>(at)] = m_children[static_cast<u32>(at) + 1];
    m_children[static_cast<u32>(at) + 1] = node;
    return true;
}

bool CGUITreeViewNode::getSelected() const
{
    return m_pOwner && m_pOwner->m_pSelected == this;
}

// Changes the selection without telling the parent; only mouse input in the view sends events.
// Deselecting a node that is not selected leaves the other node's selection alone.
void CGUITreeViewNode::setSelected(bool selected)
{
    if (!m_pOwner)
        return;
    if (selected)
        m_pOwner->m_pSelected = this;
    else if (m_pOwner->m_pSelected == this)
        m_pOwner->m_pSelected = nullptr;
}

bool CGUITreeViewNode::isRoot() const
{
    // Once the view is destroyed the owner is null, and even the former root answers false.
    return m_pOwner && m_pOwner->m_pRoot == this;
}

s32 CGUITreeViewNode::getLevel() const
{
    // The root is 0 and its children are 1. In a detached subtree the count starts at its own top
    // node.
    return m_pParent ? m_pParent->getLevel() + 1 : 0;
}

bool CGUITreeViewNode::isVisible() const
{
    // Depends on the ancestors alone: a collapsed node is itself visible as long as each node
    // above it is expanded. Scrolling plays no part.
    return m_pParent ? (m_pParent->m_expanded && m_pParent->isVisible()) : true;
}

} // namespace gui
} // namespace eng
