// Reads arbitrary bytes as a text file in every encoding, and decodes them as
// UTF-8. Bad marks, odd lengths and bad sequences must give text or a
// qv::CException, never a crash.

#include "QVLib/CException.h"
#include "QVLib/Files.h"
#include "QVLib/TextEncoding.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qvstring decoded;
    qv::UTF8Decode(bytes.c_str(), decoded);

    static const std::string path = "/tmp/kestrune-textfile-fuzz-" + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    const struct {
        qv::ECharEncoding encoding;
        bool mark;
    } requests[] = {{qv::CE_DETECT, true}, {qv::CE_ANSI, false}, {qv::CE_UTF8, true},
                    {qv::CE_UTF8, false},  {qv::CE_UTF16, true}};
    const qvstring name(path.begin(), path.end());
    for (const auto& r : requests) {
        try {
            qv::CVirtualFileRead file;
            file.Open(name);
            qvstring text;
            file.ReadText(text, r.encoding, r.mark);
        } catch (const qv::CException&) {
        }
    }
    std::remove(path.c_str());
    return 0;
}
