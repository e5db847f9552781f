// Parses arbitrary text as an INI file and reads every key it finds with every
// typed reader. Malformed text must give a qv::CException, never a crash.
// A string that the writer accepts must read back unchanged.

#include "QVLib/CException.h"
#include "QVLib/CVariant.h"
#include "QVLib/IniFile.h"
#include "QVLib/TextEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The first byte picks how the rest becomes wide text: UTF-8 or one character per byte.
qvstring ToText(const uint8_t* data, size_t size)
{
    qvstring text;
    if (size == 0)
        return text;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        qv::UTF8Decode(bytes.c_str(), text);
    } else {
        for (unsigned char c : bytes)
            text += static_cast<qvchar>(c);
    }
    return text;
}

void ReadEverything(qv::CIniFile& ini, const qvstring& key, const qvstring& section)
{
    try { ini.GetValue(key, section, qvT("default")); } catch (const qv::CException&) {}
    try { ini.GetValue(key, section, true); } catch (const qv::CException&) {}
    try { ini.GetValue(key, section, static_cast<unsigned char>(1), true); } catch (const qv::CException&) {}
    try { ini.GetValue(key, section, static_cast<unsigned short>(1), false); } catch (const qv::CException&) {}
    try { ini.GetValue(key, section, -1, false); } catch (const qv::CException&) {}
    try { ini.GetValue(key, section, 1, true); } catch (const qv::CException&) {}
    try { ini.GetValue(key, section, 1u, true); } catch (const qv::CException&) {}
    try { ini.GetValue(key, section, 1ull, false); } catch (const qv::CException&) {}
    try { ini.GetValue(key, section, 1.0f, false); } catch (const qv::CException&) {}
    try { ini.GetValue(key, section, 1.0f, true); } catch (const qv::CException&) {}
    try { ini.GetHexColorValue(key, section, 0x123456u); } catch (const qv::CException&) {}
}

// A string the writer takes must come back through the reader as it went in.
void CheckRoundTrip(const qvstring& key, const qvstring& text)
{
    qv::CIniFile out(1, 1);
    out.WriteSection(qvT("s"));
    try {
        out.WriteValue(key, qv::CVariant(text));
    } catch (const qv::CException&) {
        return;
    }
    qv::CIniFile in(1, 1);
    in.SetBuffer(out.GetOutput());
    in.Parse();
    if (in.GetValue(key, qvT("s"), qvT("\x01missing")) != text)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const qvstring text = ToText(data, size);
    qv::CIniFile ini(4, 4);
    ini.SetBuffer(text);
    try {
        ini.Parse();
    } catch (const qv::CException&) {
    }
    (void)qv::CIniFile::GetFlagsValue(text);

    const auto sections = ini.GetSections();
    size_t reads = 0;
    for (const qv::TSection& section : sections) {
        ReadEverything(ini, qvT("absent"), section.name);
        for (const qv::TExpression& e : section.expressions) {
            if (++reads > 64)
                return 0;
            ReadEverything(ini, e.name, section.name);
            qvstring unquoted;
            for (qvchar c : e.value) {
                if (c != qvT('"'))
                    unquoted += c;
            }
            CheckRoundTrip(e.name, unquoted);
            qv::CVariant v(e.value, static_cast<qv::EValueType>(e.value.size() % 10));
            try { ini.ReadValue(e.name, section.name, v, true); } catch (const qv::CException&) {}
        }
    }
    return 0;
}
