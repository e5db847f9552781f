/*
 * Turns XML text into an element tree in two passes. Tokenize cuts the text into a flat list of
 * tokens, ReadFromText checks the declaration at fixed places in that list, and BuildTree feeds
 * the rest to TTreeBuild one token at a time. The builder keeps a stack of open elements and links
 * a child to its parent when the child's end is reached. The document receives the root only after
 * all tokens were accepted.
 */
#include "QVLib/CXmlReader.h"

#include <cctype>
#include <cwctype>

#include "QVLib/CXmlAttribute.h"
#include "QVLib/CXmlDocument.h"
#include "QVLib/CXmlNode.h"
#include "QVLib/Files.h"

namespace qv {

namespace {

enum { TK_OPEN = 1, TK_CLOSE = 2, TK_NAME = 3, TK_TEXT = 4, TK_EQUALS = 5, TK_SLASH = 6 };

// Text counts when it holds a character that the narrow classification does
// not call blank (codes above 255 are never blank).
bool HasText(const qvstring& text)
{
    for (qvchar c : text) {
        // The range test comes first because isspace is defined only for unsigned char values and
        // EOF.
        if (c < 0 || c > 255 || !std::isspace(static_cast<int>(c)))
            return true;
    }
    return false;
}

void EndText(qvstring& buffer, std::vector<SXmlToken>& tokens)
{
    // Empty and blank runs give no token. This drops the indentation between elements; an
    // attribute whose quoted value is empty is not created either.
    if (HasText(buffer))
        tokens.push_back(SXmlToken{TK_TEXT, buffer});
    buffer.clear();
}

} // namespace

bool CXmlReader::Read(const qvstring& fileName, CXmlDocument* document)
{
    qvstring text;
    CVirtualFileRead file(false, 16384);
    file.Open(fileName);
    file.ReadText(text, m_Encoding, true);
    file.Close();
    return ReadFromText(text, document);
}

bool CXmlReader::ReadFromText(const qvstring& text, CXmlDocument* document)
{
    if (!document)
        return false;
    std::vector<SXmlToken> tokens;
    tokens.reserve(10000);
    Tokenize(text, tokens);
    // The declaration that CXmlDocument::ToString writes takes ten tokens: open, ?xml, version,
    // equals, 1.0, encoding, equals, utf-8, ?, close. That puts the checked texts at 1, 4 and 8,
    // and BuildTree starts at 10.
    if (tokens.size() < 10)
        return false;
    if (!equals(tokens[1].text, qvT("?xml"), false) || !equals(tokens[4].text, qvT("1.0"), false) ||
        !equals(tokens[8].text, qvT("?"), false))
        return false;
    if (tokens.size() < 11)
        return false;
    return BuildTree(tokens, document);
}

void CXmlReader::EndNode(qvstring& buffer, std::vector<SXmlToken>& tokens)
{
    if (buffer.empty())
        return;
    tokens.push_back(SXmlToken{TK_NAME, buffer});
    buffer.clear();
}

void CXmlReader::Tokenize(const qvstring& text, std::vector<SXmlToken>& tokens)
{
    qvstring name;
    qvstring content;
    bool inQuotes = false;
    bool inText = false;

    // What is left in the buffers at the end gives no token, so a line break after the root's end
    // tag is ignored.
    for (qvchar c : text) {
        // Outside quotes and element text a blank only ends a name; inside them it falls through
        // and is kept as content.
        if (std::iswspace(static_cast<wint_t>(c)) && !inQuotes && !inText) {
            EndNode(name, tokens);
        } else if (c == qvT('"')) {
            if (inQuotes)
                EndText(content, tokens);
            inQuotes = !inQuotes;
        } else if (c == qvT('<') && !inQuotes) {
            // The open token goes in before the text that precedes it: for the content x of an
            // element a, the builder sees open, x, slash, a, close. The text still reaches its
            // element, since Open does not change current.
            tokens.push_back(SXmlToken{TK_OPEN, qvstring()});
            EndText(content, tokens);
            inText = false;
        } else if (c == qvT('>') && !inQuotes) {
            EndNode(name, tokens);
            tokens.push_back(SXmlToken{TK_CLOSE, qvstring()});
            inText = true;
        } else if ((c == qvT('/') || c == qvT('=')) && !inQuotes && !inText) {
            EndNode(name, tokens);
            tokens.push_back(SXmlToken{c == qvT('/') ? TK_SLASH : TK_EQUALS, qvstring()});
        } else if (inQuotes || inText) {
            content += c;
        } else {
            name += c;
        }
    }
}

namespace {

// The state of building the element tree from the tokens: where the reader is within a tag, the
// elements open around it and every node made so far. Each step answers false on a token that
// does not fit.
struct TTreeBuild {
    explicit TTreeBuild(CXmlDocument* doc) : document(doc) {}

    CXmlDocument* document;
    bool inTag = false;
    bool closing = false;
    bool nameSeen = false;
    bool attributePending = false;
    bool rootClosed = false;
    qvstring attributeName;
    CXmlNode* current = nullptr;
    CXmlNode* root = nullptr;
    unsigned long long tags = 0;
    std::vector<CXmlNode*> stack;
    std::vector<CXmlNode*> created;

    bool Open()
    {
        // A tag after the root element has been closed is refused.
        if (inTag || rootClosed)
            return false;
        inTag = true;
        closing = nameSeen = attributePending = false;
        return true;
    }

    bool Close()
    {
        if (!inTag)
            return false;
        ++tags;
        // The first tag after the declaration holds the root. If it closes itself, the tree is
        // already complete.
        if (tags == 1) {
            root = current;
            if (closing)
                rootClosed = true;
        }
        bool ok = true;
        if (closing && tags != 1) {
            if (stack.empty())
                return false;
            stack.pop_back();
            if (stack.empty()) {
                // The root's end tag; nothing may follow.
                rootClosed = true;
                if (current != root)
                    ok = false;
            } else {
                // For a root a with a child b, closing b pops it, leaves a on top, adds b to a and
                // makes a current again, so text that follows goes to a.
                if (current != root)
                    stack.back()->AddChild(current);
                current = stack.back();
            }
        }
        inTag = nameSeen = attributePending = false;
        return ok;
    }

    bool Name(const qvstring& text)
    {
        // In an end tag the slash comes before the name, which must match the innermost open
        // element, ignoring case.
        if (closing)
            return !stack.empty() && equals(text, stack.back()->GetName(), false);
        if (nameSeen) {
            attributeName = text;
            attributePending = true;
            return true;
        }
        // With 256 elements open a further one is refused, which bounds the recursion in the
        // tree's ToString and destructor.
        if (!inTag || stack.size() >= CXmlReader::kMaxDepth)
            return false;
        current = document->CreateNode(text, qvstring());
        created.push_back(current);
        stack.push_back(current);
        nameSeen = true;
        attributePending = false;
        return true;
    }

    bool Text(const qvstring& text)
    {
        // Text before the first element has no element to go to.
        if (!current)
            return false;
        qvstring decoded;
        CXmlDocument::XmlDecodeString(text, decoded);
        // A name waiting for its value makes this an attribute; otherwise it is element text, and
        // a later run replaces an earlier one.
        if (attributePending)
            current->AddAttribute(document->CreateAttribute(attributeName, decoded));
        else
            current->SetValue(decoded);
        attributePending = false;
        return true;
    }

    bool Slash()
    {
        if (closing)
            return false;
        closing = true;
        return true;
    }

    // Nodes that never reached a parent are released here, except the root when the document
    // takes it. Descendants go with their ancestors.
    void ReleaseLoose(bool keepRoot)
    {
        // Collected first and deleted afterwards: deleting a node frees its descendants, which are
        // listed in created as well, so asking them for a parent would then touch freed memory.
        std::vector<CXmlNode*> loose;
        for (CXmlNode* node : created) {
            if (!node->GetParent() && !(keepRoot && node == root))
                loose.push_back(node);
        }
        for (CXmlNode* node : loose)
            delete node;
    }
};

} // namespace

bool CXmlReader::BuildTree(const std::vector<SXmlToken>& tokens, CXmlDocument* document)
{
    TTreeBuild build(document);
    bool ok = true;
    for (size_t i = 10; ok && i < tokens.size(); ++i) {
        const SXmlToken& token = tokens[i];
        switch (token.kind) {
        case TK_OPEN:
            ok = build.Open();
            break;
        case TK_CLOSE:
            ok = build.Close();
            break;
        case TK_NAME:
            ok = build.Name(token.text);
            break;
        case TK_TEXT:
            ok = build.Text(token.text);
            break;
        case TK_SLASH:
            ok = build.Slash();
            break;
        // Equals tokens are skipped, because the name before them is already pending.
        default:
            break;
        }
    }
    // A text that ends before the root element is closed is truncated.
    if (!build.root || !build.rootClosed)
        ok = false;
    // On failure the root is freed as well; on success it stays for SetRootNode, which takes
    // ownership.
    build.ReleaseLoose(ok);
    if (!ok)
        return false;
    document->SetRootNode(build.root);
    return true;
}

} // namespace qv
