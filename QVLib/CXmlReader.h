#pragma once

// Reads XML text of the form CXmlWriter writes back into a CXmlDocument:
// the whole file is cut into tokens, the declaration is checked and the
// element tree is built. Malformed input gives false and leaves the document
// as it was; file errors throw. Holds nothing but the encoding.

#include <cstdint>
#include <vector>

#include "QVLib/TextEncoding.h"
#include "QVLib/qvstring.h"

namespace qv {

class CXmlDocument;

// Token kinds: 1 "<", 2 ">", 3 name, 4 quoted string or element text, 5 "=", 6 "/".
struct SXmlToken {
    int32_t kind;
    qvstring text;
};

class CXmlReader {
public:
    // Elements nested deeper than this are refused (the tree is recursive).
    static constexpr size_t kMaxDepth = 256;

    explicit CXmlReader(ECharEncoding encoding) : m_Encoding(encoding) {}

    // True when a tree was built and became the document's root.
    bool Read(const qvstring& fileName, CXmlDocument* document);
    // The same for text already in memory.
    bool ReadFromText(const qvstring& text, CXmlDocument* document);
    // Ends a pending name: a non-empty buffer becomes a name token and is emptied.
    void EndNode(qvstring& buffer, std::vector<SXmlToken>& tokens);

private:
    void Tokenize(const qvstring& text, std::vector<SXmlToken>& tokens);
    bool BuildTree(const std::vector<SXmlToken>& tokens, CXmlDocument* document);

    ECharEncoding m_Encoding;
};

} // namespace qv
