// Runs a fuzz target's entry point once on each file named on the command line, or on each file of
// each directory named there, without libFuzzer: the unit-test build replays the seed corpora and
// the kept crashing inputs through the same loader code the fuzzer drives. A crash, a sanitizer
// report or an abort of the target fails the run; an input that is merely refused passes.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void Collect(const std::string& path, std::vector<std::string>& files)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        files.push_back(path);
        return;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        Collect(path + "/" + name, files);
}

} // namespace

int main(int argc, char** argv)
{
    // The target may move to a scratch directory here; it makes the paths it was given absolute.
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            Collect(argv[i], files);
    }
    if (files.empty()) {
        std::fprintf(stderr, "No inputs to replay\n");
        return 1;
    }
    std::vector<uint8_t> bytes;
    for (const std::string& file : files) {
        if (!ReadFile(file, bytes)) {
            std::fprintf(stderr, "Cannot read %s\n", file.c_str());
            return 1;
        }
        std::fprintf(stderr, "Replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
        static const uint8_t NoBytes = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &NoBytes : bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "Replayed %zu inputs\n", files.size());
    return 0;
}
