#pragma once

// Saves a CXmlDocument as a text file in one encoding, with its byte-order
// mark. Holds nothing but the encoding.

#include "QVLib/TextEncoding.h"
#include "QVLib/qvstring.h"

namespace qv {

class CXmlDocument;

class CXmlWriter {
public:
    explicit CXmlWriter(ECharEncoding encoding) : m_Encoding(encoding) {}

    // True on success; encoding 0 and file errors throw CFileException.
    bool Write(const qvstring& fileName, const CXmlDocument* document);

private:
    ECharEncoding m_Encoding;
};

} // namespace qv
