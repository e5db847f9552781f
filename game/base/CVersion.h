#pragma once

// The game's version number: major, minor and build, compared in that order. The current version
// is 0.7.5; a save game records it as three bytes after its header and loads only when
// IsSaveCompatible accepts what it recorded. A plain value type.
//
// CModuleTestVersion is the "Version" module test of the game's "-test" suite.

#include "QVLib/CTest.h"

#include <cstdint>
#include <ostream>

class CVersion {
public:
    static constexpr int32_t CurrentMajor = 0;
    static constexpr int32_t CurrentMinor = 7;
    static constexpr int32_t CurrentBuild = 5;

    // The current version.
    CVersion() = default;
    CVersion(int major, int minor, int build);

    // True exactly for the current version; older and newer saves are both refused.
    static bool IsSaveCompatible(const CVersion& version);

    bool operator==(const CVersion& other) const;
    bool operator!=(const CVersion& other) const;
    // Lexicographic on (major, minor, build).
    bool operator<(const CVersion& other) const;
    bool operator<=(const CVersion& other) const;
    bool operator>(const CVersion& other) const;
    bool operator>=(const CVersion& other) const;

    int32_t m_Major = CurrentMajor;
    int32_t m_Minor = CurrentMinor;
    int32_t m_Build = CurrentBuild;
};

class CModuleTestVersion : public qv::CTest {
public:
    explicit CModuleTestVersion(std::wostream* stream);
    void Run() override;
};
