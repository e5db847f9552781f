#pragma once

// An XML document: one owned tree of element nodes, its text form, and the
// entity coding of values. Load and Save go through CXmlReader and
// CXmlWriter. Nodes and attributes made by CreateNode and CreateAttribute
// belong to nobody until they are added to a tree.

#include "QVLib/TextEncoding.h"
#include "QVLib/qvstring.h"

namespace qv {

class CXmlAttribute;
class CXmlNode;

class CXmlDocument {
public:
    CXmlDocument() = default;
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // False when the file holds no readable tree; the old tree is then kept.
    // File errors throw.
    bool Load(const qvstring& fileName, ECharEncoding encoding);
    bool Save(const qvstring& fileName, ECharEncoding encoding);
    // The declaration and the tree; text is left unchanged without a root.
    void ToString(qvstring& text, ECharEncoding encoding) const;

    CXmlNode* GetRootNode() const { return m_pRoot; }
    // Deletes the previous tree (unless it is the same node).
    void SetRootNode(CXmlNode* node);
    CXmlNode* CreateNode(const qvstring& name, const qvstring& value);
    CXmlAttribute* CreateAttribute(const qvstring& name, const qvstring& value);

    // out becomes source with " & ' < > replaced by their entity references.
    static void XmlEncodeString(const qvstring& source, qvstring& out);
    // Appends source to out with the five entity references replaced; a
    // white-space character at the very end of source is dropped.
    static void XmlDecodeString(const qvstring& source, qvstring& out);

private:
    CXmlNode* m_pRoot = nullptr;
};

} // namespace qv
