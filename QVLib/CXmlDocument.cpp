/*
 * Owns the element tree and turns it into text, while file access is handed to CXmlReader and
 * CXmlWriter. A successful load ends in SetRootNode, which frees the earlier tree. ToString writes
 * the declaration and lets the nodes write themselves; they pass their values through
 * XmlEncodeString, and the reader undoes this with XmlDecodeString.
 */
#include "QVLib/CXmlDocument.h"

#include "QVLib/CTokenizer.h"
#include "QVLib/CVariant.h"
#include "QVLib/CXmlAttribute.h"
#include "QVLib/CXmlNode.h"
#include "QVLib/CXmlReader.h"
#include "QVLib/XmlWriter.h"

namespace qv {

CXmlDocument::~CXmlDocument() { delete m_pRoot; }

bool CXmlDocument::Load(const qvstring& fileName, ECharEncoding encoding)
{
    CXmlReader reader(encoding);
    return reader.Read(fileName, this);
}

bool CXmlDocument::Save(const qvstring& fileName, ECharEncoding encoding)
{
    CXmlWriter writer(encoding);
    return writer.Write(fileName, this);
}

void CXmlDocument::ToString(qvstring& text, ECharEncoding encoding) const
{
    if (!m_pRoot)
        return;
    const qvchar* name = qvT("unknown");
    // CE_ANSI is declared as utf-8 too, and an encoding not listed here is declared as unknown.
    if (encoding == CE_ANSI || encoding == CE_UTF8)
        name = qvT("utf-8");
    else if (encoding == CE_UTF16)
        name = qvT("utf-16");
    text = qvT("<?xml version=\"1.0\" encoding=\"");
    text += name;
    text += qvT("\" ?>\n");
    text += m_pRoot->ToString(0);
}

void CXmlDocument::SetRootNode(CXmlNode* node)
{
    // Setting the current root again must not delete the tree that is to be kept.
    if (node == m_pRoot)
        return;
    delete m_pRoot;
    m_pRoot = node;
}

CXmlNode* CXmlDocument::CreateNode(const qvstring& name, const qvstring& value)
{
    // With a null parent the node joins no child list, so the caller has to add or delete it.
    CXmlNode* node = new CXmlNode(this, name, XNT_ELEMENT, nullptr);
    node->SetValue(value);
    return node;
}

CXmlAttribute* CXmlDocument::CreateAttribute(const qvstring& name, const qvstring& value)
{
    return new CXmlAttribute(name, CVariant(value), nullptr);
}

void CXmlDocument::XmlEncodeString(const qvstring& source, qvstring& out)
{
    // out is cleared before source is read, so the two must be different strings.
    out.clear();
    out.reserve(source.size() * 2);
    for (qvchar c : source) {
        switch (c) {
        case qvT('"'):
            out += qvT("&quot;");
            break;
        case qvT('&'):
            out += qvT("&amp;");
            break;
        case qvT('\''):
            out += qvT("&apos;");
            break;
        case qvT('<'):
            out += qvT("&lt;");
            break;
        case qvT('>'):
            out += qvT("&gt;");
            break;
        default:
            out += c;
        }
    }
}

void CXmlDocument::XmlDecodeString(const qvstring& source, qvstring& out)
{
    static const struct {
        const qvchar* reference;
        qvchar character;
    } kEntities[] = {
        {qvT("&amp;"), qvT('&')}, {qvT("&lt;"), qvT('<')},   {qvT("&gt;"), qvT('>')},
        {qvT("&quot;"), qvT('"')}, {qvT("&apos;"), qvT('\'')},
    };

    CTokenizer tokenizer(&source);
    // A reference becomes one token, from the ampersand to the semicolon. There is a single pass,
    // so "&amp;lt;" yields "&lt;" and is not decoded a second time.
    tokenizer.AddDelimiter(qvT('&'), qvT(';'));
    std::vector<qvstring> tokens;
    tokenizer.GetTokenList(tokens);
    for (const qvstring& token : tokens) {
        bool replaced = false;
        for (const auto& entity : kEntities) {
            if (token == entity.reference) {
                out += entity.character;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += token;
    }
}

} // namespace qv
