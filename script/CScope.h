#pragma once

// The block a script variable belongs to: the first and last command index of the
// block, or (-1, -1) for the whole script.

class CVariable;

class CScope {
public:
    CScope() = default;
    CScope(int first, int last) : m_First(first), m_Last(last) {}

    bool IsGlobal() const { return m_First == -1 && m_Last == -1; }
    // True when this scope lies inside the other one (or the other is global).
    bool IsIn(const CScope& other) const;
    // True when a use in this scope may see the variable.
    bool IsIn(const CVariable& variable) const;

    bool operator==(const CScope& other) const { return m_First == other.m_First && m_Last == other.m_Last; }
    bool operator!=(const CScope& other) const { return !(*this == other); }

    int m_First = -1;
    int m_Last = -1;
};
