/*
 * Tests whether one command range lies within another; equal ranges pass, and a global one
 * contains any.
 */
#include "script/CScope.h"

#include "script/CVariable.h"

bool CScope::IsIn(const CScope& other) const
{
    return other.IsGlobal() || (other.m_First <= m_First && other.m_Last >= m_Last);
}

bool CScope::IsIn(const CVariable& variable) const
{
    return IsIn(variable.GetScope());
}
