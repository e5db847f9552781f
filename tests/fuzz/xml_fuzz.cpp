// Reads arbitrary text as an XML document. Malformed text must give false,
// never a crash, a hang or unbounded memory; a tree that was read must be
// written and read back again.

#include "QVLib/CXmlDocument.h"
#include "QVLib/CXmlReader.h"
#include "QVLib/TextEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qvstring text;
    qv::UTF8Decode(bytes.c_str(), text);

    qvstring decoded;
    qv::CXmlDocument::XmlDecodeString(text, decoded);

    qv::CXmlDocument document;
    qv::CXmlReader reader(qv::CE_UTF8);
    if (!reader.ReadFromText(text, &document))
        return 0;

    qvstring written;
    document.ToString(written, qv::CE_UTF8);
    qv::CXmlDocument again;
    if (!reader.ReadFromText(written, &again))
        std::abort();
    return 0;
}
