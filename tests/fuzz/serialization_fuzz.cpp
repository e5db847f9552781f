// Reads arbitrary bytes as a serialization stream: strings, byte streams,
// vectors of records and raw fields, as a loader would. Truncated or corrupt
// input must end in a short read or an exception, never a crash or a huge allocation.

#include "QVLib/CException.h"
#include "QVLib/IByteStream.h"
#include "QVLib/Serialization.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct TFuzzRecord : public qv::ISerializable {
    uint32_t a = 0;
    qvstring name;
    qv::IByteStream data;
    void Deserialize() override
    {
        DeserializeAddress(&a, 4);
        DeserializeString(name, qv::CE_UTF16);
        data.Deserialize();
        qv::ISerializable::Deserialize();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    qv::ISerializable::Start();
    unsigned char* buffer = new unsigned char[size ? size : 1];
    if (size)
        std::memcpy(buffer, data, size);
    qv::ISerializable::SetStream(buffer, static_cast<uint32_t>(size));
    qv::ISerializable reader;
    try {
        uint16_t version = 0;
        reader.DeserializeAddress(&version, 2);
        qvstring text;
        reader.DeserializeString(text, static_cast<qv::ECharEncoding>(version % 6));
        std::vector<TFuzzRecord> records;
        reader.DeserializeVectorOfObjects(records);
        qv::IByteStream tail;
        tail.Deserialize();
        qv::ISerializable::ThrowIfShortRead(L"fuzz");
    } catch (const qv::CException&) {
    }
    qv::ISerializable::End();
    return 0;
}
