#pragma once

// One XML element: a name, a text value, child elements and attributes. A
// node owns its children and attributes; its parent (not owned) holds it in
// its child list, and a deleted node first unlinks itself from that parent.

#include <cstdint>
#include <vector>

#include "QVLib/qvstring.h"

namespace qv {

class CXmlAttribute;
class CXmlDocument;

enum EXmlNodeType : int32_t {
    XNT_NONE = 0,
    XNT_ELEMENT = 1,
};

class CXmlNode {
public:
    CXmlNode() = default;
    // Appends itself to the parent's children when there is a parent.
    CXmlNode(CXmlDocument* document, const qvstring& name, EXmlNodeType type, CXmlNode* parent);
    ~CXmlNode();
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    // Null is ignored. A node still held by another parent is taken out of
    // that parent's list first, so only one parent ever owns it.
    void AddChild(CXmlNode* node);
    // Deletes the first matching child; nothing when it is not a child.
    void RemoveChild(CXmlNode* node);
    void AddAttribute(CXmlAttribute* attribute);
    void RemoveAttribute(CXmlAttribute* attribute);

    // Null when the index is out of range or no name matches (case-insensitive).
    CXmlNode* GetChild(unsigned int index) const;
    CXmlNode* GetChild(const qvstring& name) const;
    CXmlAttribute* GetAttribute(unsigned int index) const;
    CXmlAttribute* GetAttribute(const qvstring& name) const;
    unsigned int GetChildCount() const { return static_cast<unsigned int>(m_Children.size()); }
    unsigned int GetAttributeCount() const { return static_cast<unsigned int>(m_Attributes.size()); }

    EXmlNodeType GetType() const { return m_Type; }
    const qvstring& GetName() const { return m_Name; }
    const qvstring& GetValue() const { return m_Value; }
    CXmlDocument* GetDocument() const { return m_pDocument; }
    CXmlNode* GetParent() const { return m_pParent; }
    void SetType(EXmlNodeType type) { m_Type = type; }
    void SetName(const qvstring& name) { m_Name = name; }
    void SetValue(const qvstring& value) { m_Value = value; }
    void SetDocument(CXmlDocument* document) { m_pDocument = document; }
    // The pointer only; no list changes.
    void SetParent(CXmlNode* parent) { m_pParent = parent; }

    // The element's text, indented by depth units of four spaces.
    qvstring ToString(unsigned int depth) const;

private:
    friend class CXmlAttribute;
    // Takes an entry out of a list without deleting it.
    void DetachChild(CXmlNode* node);
    void DetachAttribute(CXmlAttribute* attribute);

    EXmlNodeType m_Type = XNT_NONE;
    qvstring m_Name;
    qvstring m_Value;
    CXmlDocument* m_pDocument = nullptr;
    CXmlNode* m_pParent = nullptr;
    std::vector<CXmlNode*> m_Children;
    std::vector<CXmlAttribute*> m_Attributes;
};

} // namespace qv
