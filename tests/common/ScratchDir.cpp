/*
 * Gives a test its own working directory for an object's lifetime, plus whole-file byte reads and
 * writes; directory failures become gtest failures, not exceptions.
 */
#include "common/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace ktest {

ScratchDir::ScratchDir() : ScratchDir(std::string()) {}

ScratchDir::ScratchDir(const std::string& under)
{
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd))
        m_previous = cwd;
    const std::string parent = under.empty() ? m_previous : under;
    // mkdtemp replaces the six X's in place, so this must be a writable string.
    std::string pattern = parent + "/scratch-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "mkdtemp failed in " << parent;
        // m_path stays empty, so the destructor deletes nothing.
        return;
    }
    m_path = pattern;
    if (chdir(m_path.c_str()) != 0)
        ADD_FAILURE() << "chdir failed: " << m_path;
}

ScratchDir::~ScratchDir()
{
    // Goes back before deleting, because a relative m_path resolves only from the previous
    // directory.
    if (!m_previous.empty() && chdir(m_previous.c_str()) != 0)
        ADD_FAILURE() << "chdir back failed";
    // With an error code, remove_all reports file system errors here instead of throwing from the
    // destructor.
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace ktest
