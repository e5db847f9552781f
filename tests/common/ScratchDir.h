#pragma once

// A fresh empty directory that the test process works in while the object lives: under the
// working directory (the build tree), or under the folder given. The previous working directory
// is restored on destruction. Each discovered test runs in its own process, so changing
// directory is safe.

#include <string>

namespace ktest {

class ScratchDir {
public:
    ScratchDir();
    explicit ScratchDir(const std::string& under);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_previous;
};

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
// Writes bytes to a file, replacing it; false on failure.
bool WriteBytes(const std::string& path, const std::string& bytes);

} // namespace ktest
