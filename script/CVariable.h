#pragma once

// A script variable: a named unsigned 64-bit number, either held by the variable
// itself or bound to a game value in memory whose width the type gives. Names
// compare without regard to case. Values are copied freely; a bound variable does
// not own the game value it points at.

#include "QVLib/Serialization.h"
#include "script/CScope.h"

#include <cwctype>
#include <string>

class CVariable : public qv::ISerializable {
public:
    // Width of a bound game value.
    enum EType : int { VT_8 = 0, VT_16 = 1, VT_32 = 2, VT_64 = 3 };

    CVariable();
    CVariable(const std::wstring& name, unsigned long long value, EType type);
    CVariable(const std::wstring& name, unsigned long long* address, EType type);
    CVariable(const CVariable& other) = default;
    CVariable& operator=(const CVariable& other) = default;
    CVariable(CVariable&& other) = default;
    CVariable& operator=(CVariable&& other) = default;
    ~CVariable() override = default;

    unsigned long long GetValue() const { return m_Bound ? GetBoundValue() : m_Value; }
    void SetValue(unsigned long long value)
    {
        if (m_Bound)
            SetBoundValue(value);
        else
            m_Value = value;
    }
    void SetAddress(unsigned long long* address);
    bool IsBound() const { return m_Bound != 0; }
    // Where the variable holds its own value; null for a bound variable. Valid while
    // the variable stays in place.
    const unsigned long long* OwnValue() const { return m_Bound ? nullptr : &m_Value; }

    const std::wstring& GetName() const { return m_Name; }
    const wchar_t* GetNameCstr() const { return m_Name.c_str(); }
    void SetName(const std::wstring& name) { m_Name = name; }
    // Becomes what CVariable(name, value, type) makes, keeping its storage for the name.
    // sameName: the name is already that one.
    void Reuse(const std::wstring& name, bool sameName, unsigned long long value, EType type)
    {
        if (!sameName)
            m_Name = name;
        m_Type = type;
        m_Bound = 0;
        m_Value = value;
        m_Reserved = 0xFFFF;
        m_DeclPos = 0;
        m_Scope = CScope();
    }
    EType GetType() const { return m_Type; }
    void SetType(EType type) { m_Type = type; }
    CScope GetScope() const { return m_Scope; }
    void SetScope(const CScope& scope) { m_Scope = scope; }
    int GetDeclPos() const { return m_DeclPos; }
    void SetDeclPos(int pos) { m_DeclPos = pos; }

    // Resets everything but the scope.
    void Clear();
    bool NameEqualTo(const std::wstring& name) const { return NamesEqual(m_Name, name); }
    // Script names compare without regard to case.
    static bool NamesEqual(const std::wstring& a, const std::wstring& b)
    {
        const size_t n = a.size();
        if (n != b.size())
            return false;
        const wchar_t* p = a.data();
        const wchar_t* q = b.data();
        for (size_t i = 0; i < n; ++i)
            if (p[i] != q[i] && FoldCase(p[i]) != FoldCase(q[i]))
                return false;
        return true;
    }

    using qv::ISerializable::Serialize;
    // A loaded record never binds: a bound record from a file keeps its stored
    // number as a plain value (an address from another run means nothing).
    void Deserialize() override;
    virtual void Serialize();

private:
    static wint_t FoldCase(wchar_t c)
    {
        if (c < 0x80)
            return (c >= L'A' && c <= L'Z') ? static_cast<wint_t>(c + 32) : static_cast<wint_t>(c);
        return std::towlower(static_cast<wint_t>(c));
    }
    // The game value at the address, at the width of the type.
    unsigned long long GetBoundValue() const;
    void SetBoundValue(unsigned long long value);

    std::wstring m_Name;
    EType m_Type = VT_64;
    unsigned char m_Bound = 0;
    unsigned long long m_Value = 0;
    unsigned short m_Reserved = 0xFFFF;
    int m_DeclPos = 0;
    CScope m_Scope;
};
