#pragma once

// One attribute of an XML element: a name and a text value. The node whose
// attribute list holds it owns it; a deleted attribute first unlinks itself
// from that node.

#include <cstdint>

#include "QVLib/CPoint.h"
#include "QVLib/CRect.h"
#include "QVLib/CSize.h"
#include "QVLib/qvstring.h"

namespace qv {

class CVariant;
class CXmlNode;

class CXmlAttribute {
public:
    CXmlAttribute() = default;
    // Takes the variant's text; does not add itself to the parent's list.
    CXmlAttribute(const qvstring& name, const CVariant& value, CXmlNode* parent);
    CXmlAttribute(const qvstring& name, const CRect& rect);
    CXmlAttribute(const qvstring& name, const CPoint& point);
    CXmlAttribute(const qvstring& name, const CSize& size);
    ~CXmlAttribute();
    CXmlAttribute(const CXmlAttribute&) = delete;
    CXmlAttribute& operator=(const CXmlAttribute&) = delete;

    const qvstring& GetName() const { return m_Name; }
    const qvstring& GetValue() const { return m_Value; }
    CXmlNode* GetParent() const { return m_pParent; }
    void SetName(const qvstring& name) { m_Name = name; }
    void SetValue(const qvstring& value) { m_Value = value; }
    // The pointer only; no list changes.
    void SetParent(CXmlNode* parent) { m_pParent = parent; }

    // name="value" with the value entity-encoded; no length limit.
    qvstring ToString() const;
    // "1" or "true" in any letter case.
    bool IsTrue() const;
    int32_t GetValueAsInt() const;
    float GetValueAsFloat() const;

    // "x,y,width,height", "x,y" and "width,height"; no spaces.
    void ValueFromRect(const CRect& rect);
    void ValueFromPoint(const CPoint& point);
    void ValueFromSize(const CSize& size);
    // All fields 0 unless the value has exactly 4 (rectangle) or 2 pieces.
    CRect ValueToRect() const;
    CPoint ValueToPoint() const;
    CSize ValueToSize() const;

private:
    qvstring m_Name;
    qvstring m_Value;
    CXmlNode* m_pParent = nullptr;
};

} // namespace qv
