/*
 * Turns an XML document into text and writes it to a file in the writer's encoding; a null
 * document gives empty text.
 */
#include "QVLib/XmlWriter.h"

#include "QVLib/CXmlDocument.h"
#include "QVLib/Files.h"

namespace qv {

bool CXmlWriter::Write(const qvstring& fileName, const CXmlDocument* document)
{
    // Refused before the file is opened, because the calls below need a definite encoding.
    if (m_Encoding == CE_DETECT) {
        throw CFileException(fileName, FET_INVALID_CONTENT, qvT("Encoding autodetection is not supported"), 46,
                             qvT("XmlWriter"), qvT("Write"), true);
    }
    qvstring text;
    if (document)
        document->ToString(text, m_Encoding);

    EncodeText(fileName, text, m_Encoding, true); // a refused text keeps the old file
    CVirtualFileWrite file(false, 16384);
    file.Open(fileName);
    file.WriteText(text, m_Encoding, true);
    file.Close();
    return true;
}

} // namespace qv
