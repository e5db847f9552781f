/*
 * Orders version numbers and decides whether a save can be loaded. Equality and operator< do the
 * comparing and the other four operators are built from these two, so a new field would have to
 * enter both. The module test checks the results on the current version and three fixed ones.
 */
#include "game/base/CVersion.h"

CVersion::CVersion(int major, int minor, int build) : m_Major(major), m_Minor(minor), m_Build(build)
{
}

bool CVersion::IsSaveCompatible(const CVersion& version)
{
    // A default-constructed version is the current one, so changing any of the three constants
    // makes existing saves incompatible.
    return version == CVersion();
}

bool CVersion::operator==(const CVersion& other) const
{
    return m_Major == other.m_Major && m_Minor == other.m_Minor && m_Build == other.m_Build;
}

bool CVersion::operator!=(const CVersion& other) const
{
    return !(*this == other);
}

bool CVersion::operator<(const CVersion& other) const
{
    // A lower part counts only when the higher ones are equal: 0.7.0 is below 1.2.3 although 7
    // exceeds 2.
    if (m_Major != other.m_Major)
        return m_Major < other.m_Major;
    if (m_Minor != other.m_Minor)
        return m_Minor < other.m_Minor;
    return m_Build < other.m_Build;
}

bool CVersion::operator<=(const CVersion& other) const
{
    return !(other < *this);
}

bool CVersion::operator>(const CVersion& other) const
{
    return other < *this;
}

bool CVersion::operator>=(const CVersion& other) const
{
    return !(*this < other);
}

CModuleTestVersion::CModuleTestVersion(std::wostream* stream) : qv::CTest("Version", stream)
{
}

void CModuleTestVersion::Run()
{
    const CVersion v;
    const CVersion v2(1, 2, 3);
    const CVersion v3(0, 1, 2);
    const CVersion v4(0, 7, 0);
    const struct {
        bool ok;
        const char* expression;
    } cases[] = {
        {CVersion::IsSaveCompatible(v), "CVersion::IsSaveCompatible (v)"},
        {!CVersion::IsSaveCompatible(CVersion(9999, 0, 0)), "!CVersion::IsSaveCompatible (CVersion (9999, 0, 0))"},
        {v != v3, "v != v3"},
        {v > v3, "v > v3"},
        {v >= v3, "v >= v3"},
        {v2 > v3, "v2 > v3"},
        {v2 >= v3, "v2 >= v3"},
        {v2 > v4, "v2 > v4"},
        {v2 >= v4, "v2 >= v4"},
        {v4 < v2, "v4 < v2"},
        {v4 <= v2, "v4 <= v2"},
        {v4 > v3, "v4 > v3"},
        {v4 >= v3, "v4 >= v3"},
    };
    // All cases report the same line number, so the expression text is what tells a failure apart.
    for (const auto& c : cases)
        DoTest(c.ok, c.expression, "Version", __LINE__);
}
