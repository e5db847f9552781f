/*
 * Keeps the element tree linked in both directions: a parent lists its children and attributes,
 * and each of them points back to it. The destructors use the back pointer to take an object out
 * of its owner's list, so it is cleared first when the owner itself does the deleting. ToString
 * walks the same tree recursively to produce indented XML.
 */
#include "QVLib/CXmlNode.h"

#include <algorithm>

#include "QVLib/CXmlAttribute.h"
#include "QVLib/CXmlDocument.h"

namespace qv {

CXmlNode::CXmlNode(CXmlDocument* document, const qvstring& name, EXmlNodeType type, CXmlNode* parent)
    : m_Type(type), m_Name(name), m_pDocument(document), m_pParent(parent)
{
    if (parent)
        parent->m_Children.push_back(this);
}

CXmlNode::~CXmlNode()
{
    if (m_pParent)
        m_pParent->DetachChild(this);
    for (CXmlNode* child : m_Children) {
        // Without this the child's destructor would erase its entry from the vector this loop is
        // walking.
        child->m_pParent = nullptr;
        delete child;
    }
    for (CXmlAttribute* attribute : m_Attributes) {
        attribute->SetParent(nullptr);
        delete attribute;
    }
}

void CXmlNode::AddChild(CXmlNode* node)
{
    if (!node)
        return;
    // Adding a node to its present parent again moves it to the end of the list. The node must not
    // be an ancestor of this one, since ownership would then form a loop.
    if (node->m_pParent)
        node->m_pParent->DetachChild(node);
    m_Children.push_back(node);
    node->m_pParent = this;
}

void CXmlNode::RemoveChild(CXmlNode* node)
{
    // The search compares addresses only, so a pointer that is not in the list is not
    // dereferenced.
    auto it = std::find(m_Children.begin(), m_Children.end(), node);
    if (it == m_Children.end())
        return;
    m_Children.erase(it);
    node->m_pParent = nullptr;
    delete node;
}

void CXmlNode::AddAttribute(CXmlAttribute* attribute)
{
    if (!attribute)
        return;
    // Both branches take the attribute out of its present list, so it ends up listed once, at the
    // end.
    if (attribute->GetParent() && attribute->GetParent() != this)
        attribute->GetParent()->DetachAttribute(attribute);
    else if (attribute->GetParent() == this)
        DetachAttribute(attribute);
    attribute->SetParent(this);
    m_Attributes.push_back(attribute);
}

void CXmlNode::RemoveAttribute(CXmlAttribute* attribute)
{
    auto it = std::find(m_Attributes.begin(), m_Attributes.end(), attribute);
    if (it == m_Attributes.end())
        return;
    m_Attributes.erase(it);
    attribute->SetParent(nullptr);
    delete attribute;
}

void CXmlNode::DetachChild(CXmlNode* node)
{
    // The node's parent pointer is left alone; the callers either set it next or are destroying
    // the node.
    auto it = std::find(m_Children.begin(), m_Children.end(), node);
    if (it != m_Children.end())
        m_Children.erase(it);
}

void CXmlNode::DetachAttribute(CXmlAttribute* attribute)
{
    auto it = std::find(m_Attributes.begin(), m_Attributes.end(), attribute);
    if (it != m_Attributes.end())
        m_Attributes.erase(it);
}

CXmlNode* CXmlNode::GetChild(unsigned int index) const
{
    return index < m_Children.size() ? m_Children[index] : nullptr;
}

CXmlNode* CXmlNode::GetChild(const qvstring& name) const
{
    for (CXmlNode* child : m_Children) {
        if (equals(child->m_Name, name, false))
            return child;
    }
    return nullptr;
}

CXmlAttribute* CXmlNode::GetAttribute(unsigned int index) const
{
    return index < m_Attributes.size() ? m_Attributes[index] : nullptr;
}

CXmlAttribute* CXmlNode::GetAttribute(const qvstring& name) const
{
    for (CXmlAttribute* attribute : m_Attributes) {
        if (equals(attribute->GetName(), name, false))
            return attribute;
    }
    return nullptr;
}

qvstring CXmlNode::ToString(unsigned int depth) const
{
    const qvstring indent(4u * depth, qvT(' '));
    qvstring value;
    CXmlDocument::XmlEncodeString(m_Value, value);

    qvstring text = indent + qvT("<") + m_Name;
    if (!m_Attributes.empty()) {
        text += qvT(' ');
        for (const CXmlAttribute* attribute : m_Attributes) {
            text += attribute->ToString();
            text += qvT(' ');
        }
    }
    // An element with neither children nor a value closes itself; if it has attributes, the space
    // after the last one stands before the slash.
    if (m_Children.empty() && value.empty())
        return text + qvT("/>\n");

    if (!value.empty()) {
        // No line break follows the bracket here, because it would become part of the value when
        // read back.
        text += qvT(">") + value;
        for (const CXmlNode* child : m_Children)
            text += child->ToString(depth + 1);
    } else {
        text += qvT(">\n");
        for (const CXmlNode* child : m_Children)
            text += child->ToString(depth + 1);
        text += indent;
    }
    text += qvT("</") + m_Name + qvT(">\n");
    return text;
}

} // namespace qv
