/*
 * Stores an attribute's value as text and converts it to and from numbers, rectangles, points and
 * sizes. The geometry setters join their fields with commas and the matching readers split that
 * text again, so both sides must keep the same field order and count. Entity coding is applied
 * only when ToString writes the value; m_Value itself holds the plain text.
 */
#include "QVLib/CXmlAttribute.h"

#include <sstream>

#include "QVLib/CVariant.h"
#include "QVLib/CXmlDocument.h"
#include "QVLib/CXmlNode.h"

namespace qv {

namespace {

// The pieces of a comma list read as 32-bit integers; empty unless there are
// exactly count pieces.
std::vector<int32_t> Numbers(const qvstring& value, size_t count)
{
    const std::vector<qvstring> pieces = divide_string(value, qvT(','));
    std::vector<int32_t> numbers;
    if (pieces.size() != count)
        return numbers;
    // Narrowing keeps the low 32 bits, so 4294967295 is read as -1.
    for (const qvstring& piece : pieces)
        numbers.push_back(static_cast<int32_t>(static_cast<uint32_t>(ival64(piece.c_str()))));
    return numbers;
}

qvstring Joined(std::initializer_list<int32_t> numbers)
{
    std::wostringstream out;
    // The classic locale writes no digit grouping; a grouped 1,000 would later be split into two
    // pieces.
    out.imbue(std::locale::classic());
    bool first = true;
    for (int32_t n : numbers) {
        if (!first)
            out << qvT(',');
        out << n;
        first = false;
    }
    return out.str();
}

} // namespace

CXmlAttribute::CXmlAttribute(const qvstring& name, const CVariant& value, CXmlNode* parent)
    : m_Name(name), m_Value(value.ConvertToString()), m_pParent(parent)
{
}

CXmlAttribute::CXmlAttribute(const qvstring& name, const CRect& rect) : m_Name(name) { ValueFromRect(rect); }

CXmlAttribute::CXmlAttribute(const qvstring& name, const CPoint& point) : m_Name(name) { ValueFromPoint(point); }

CXmlAttribute::CXmlAttribute(const qvstring& name, const CSize& size) : m_Name(name) { ValueFromSize(size); }

CXmlAttribute::~CXmlAttribute()
{
    // A node that deletes its attributes clears this pointer first, so the call is made only when
    // a linked attribute is deleted directly.
    if (m_pParent)
        m_pParent->DetachAttribute(this);
}

qvstring CXmlAttribute::ToString() const
{
    qvstring encoded;
    CXmlDocument::XmlEncodeString(m_Value, encoded);
    qvstring text;
    text.reserve(m_Name.size() + encoded.size() + 3);
    text += m_Name;
    text += qvT("=\"");
    text += encoded;
    text += qvT('"');
    return text;
}

// Other numbers do not count: "2" is false here, although CVariant::ConvertToBool takes it as
// true.
bool CXmlAttribute::IsTrue() const { return equals(m_Value, qvT("1"), false) || equals(m_Value, qvT("true"), false); }

int32_t CXmlAttribute::GetValueAsInt() const
{
    return static_cast<int32_t>(static_cast<uint32_t>(ival64(m_Value.c_str())));
}

float CXmlAttribute::GetValueAsFloat() const { return _qvwtof(m_Value.c_str()); }

void CXmlAttribute::ValueFromRect(const CRect& rect) { m_Value = Joined({rect.x, rect.y, rect.width, rect.height}); }

void CXmlAttribute::ValueFromPoint(const CPoint& point) { m_Value = Joined({point.x, point.y}); }

void CXmlAttribute::ValueFromSize(const CSize& size) { m_Value = Joined({size.width, size.height}); }

CRect CXmlAttribute::ValueToRect() const
{
    const std::vector<int32_t> n = Numbers(m_Value, 4);
    // Numbers gives either four entries or none, so the empty test is enough to make the indexing
    // valid.
    return n.empty() ? CRect() : CRect(n[0], n[1], n[2], n[3]);
}

CPoint CXmlAttribute::ValueToPoint() const
{
    const std::vector<int32_t> n = Numbers(m_Value, 2);
    return n.empty() ? CPoint() : CPoint(n[0], n[1]);
}

CSize CXmlAttribute::ValueToSize() const
{
    const std::vector<int32_t> n = Numbers(m_Value, 2);
    return n.empty() ? CSize() : CSize(n[0], n[1]);
}

} // namespace qv
