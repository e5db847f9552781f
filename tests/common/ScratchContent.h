#pragma once

// The scratch copy of the shipped content that the shell and start-up benchmarks run the game
// object on: a fresh folder "/tmp/<name>.XXXXXX", made the working directory, holding a copy of
// the content folder (the game finds its font where the system keeps it).
// The folder is removed with the object (the working directory becomes "/").

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace bench {

class CScratchContent {
public:
    CScratchContent() = default;
    CScratchContent(const CScratchContent&) = delete;
    CScratchContent& operator=(const CScratchContent&) = delete;
    ~CScratchContent()
    {
        if (!m_dir.empty() && chdir("/") == 0)
            std::system(("rm -rf " + m_dir).c_str());
    }

    // Makes the folder, changes into it and copies contentDir there; false when any step fails
    // (a folder already made is still removed with the object).
    bool Make(const std::string& name, const std::string& contentDir)
    {
        std::string dir = "/tmp/" + name + ".XXXXXX";
        if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0)
            return false;
        m_dir = dir;
        const std::string copy = "cp -r " + contentDir + "/. .";
        return std::system(copy.c_str()) == 0;
    }

private:
    std::string m_dir;
};

} // namespace bench
