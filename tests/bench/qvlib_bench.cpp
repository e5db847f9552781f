// Foundation library speed: the serialization stream (1,000,000 small records
// written and read back), strf and the 8-bit <-> wide conversions on typical
// game texts. Each benchmark times memcpy of the same bytes in the same run and
// reports the ratio as the counter "vs_memcpy" (our time / memcpy time).

#include "QVLib/Serialization.h"
#include "QVLib/StringSettings.h"
#include "QVLib/qvstring.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <locale>
#include <vector>

namespace {

// Times `rounds` memcpy calls of `bytes` bytes, in seconds.
double MemcpySeconds(size_t bytes, size_t rounds)
{
    // Both buffers are filled before the clock starts, so the first touch of their memory is not
    // counted as copying time.
    std::vector<unsigned char> src(bytes, 0x5A), dst(bytes);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < rounds; ++i) {
        // One source byte changes each round, so no two successive rounds need be the same copy.
        // The modulo needs bytes above 0 whenever rounds is.
        src[i % bytes] = static_cast<unsigned char>(i);
        std::memcpy(dst.data(), src.data(), bytes);
        // The two calls make the compiler treat the copy as used and memory as changed; without
        // them it could drop or merge the memcpy calls.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

// ourSeconds is the sum over all iterations while bytesPerRound belongs to one iteration. The
// reference repeats its copy once per iteration, so the quotient compares equal numbers of rounds.
// Call it after the state loop, when the iteration count is final.
void ReportRatio(benchmark::State& state, double ourSeconds, size_t bytesPerRound)
{
    const size_t rounds = static_cast<size_t>(state.iterations());
    const double ref = MemcpySeconds(bytesPerRound, rounds);
    state.counters["vs_memcpy"] = ref > 0 ? ourSeconds / ref : 0;
    state.counters["memcpy_GB/s"] = ref > 0 ? static_cast<double>(bytesPerRound) * rounds / ref / 1e9 : 0;
    // The library divides this total by its own measured time, not by ourSeconds.
    state.SetBytesProcessed(static_cast<int64_t>(bytesPerRound * rounds));
}

// A small saved record: the kind of item a location or save holds in thousands.
struct TSmallRecord : public qv::ISerializable {
    uint32_t id = 0;
    uint16_t x = 0, y = 0;
    unsigned char flags = 0;
    // The bytes of the four fields: 4 + 2 + 2 + 1 = 9. Keep it in step with Serialize, since the
    // memcpy references are sized from it.
    static constexpr uint32_t kImage = 9;

    void Serialize()
    {
        Reserve(kImage + 4); // every record reserves, as the game's records do
        SerializeAddress(&id, 4);
        SerializeAddress(&x, 2);
        SerializeAddress(&y, 2);
        SerializeAddress(&flags, 1);
        qv::ISerializable::Serialize();
    }
    // Fields are passed only as address and size, so the order and sizes here must mirror
    // Serialize.
    void Deserialize() override
    {
        DeserializeAddress(&id, 4);
        DeserializeAddress(&x, 2);
        DeserializeAddress(&y, 2);
        DeserializeAddress(&flags, 1);
        qv::ISerializable::Deserialize();
    }
};

void BM_StreamMillionRecords(benchmark::State& state)
{
    const size_t count = 1000000;
    TSmallRecord rec;
    double seconds = 0, writeSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        qv::ISerializable::Start();
        for (size_t i = 0; i < count; ++i) {
            rec.id = static_cast<uint32_t>(i);
            // x wraps at 65,536, so record 70,000 gets 4,464; id keeps the full index.
            rec.x = static_cast<uint16_t>(i);
            rec.Serialize();
        }
        const auto t1 = std::chrono::steady_clock::now();
        const uint32_t size = qv::ISerializable::GetStreamSize();
        // The saved bytes are copied out before Start is called again, so the load reads from a
        // buffer of its own.
        unsigned char* copy = new unsigned char[size];
        std::memcpy(copy, qv::ISerializable::GetStream(), size);
        qv::ISerializable::Start();
        qv::ISerializable::SetStream(copy, size);
        const auto t2 = std::chrono::steady_clock::now();
        uint64_t sum = 0;
        for (size_t i = 0; i < count; ++i) {
            rec.Deserialize();
            // Summing the ids gives the loaded values a use, so the reads cannot be optimised
            // away.
            sum += rec.id;
        }
        benchmark::DoNotOptimize(sum);
        qv::ISerializable::End();
        const auto t3 = std::chrono::steady_clock::now();
        // The whole round also holds t1 to t2, the hand-over, so it exceeds the write and read
        // times together.
        seconds += std::chrono::duration<double>(t3 - t0).count();
        writeSeconds += std::chrono::duration<double>(t1 - t0).count();
        readSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    // Reference: the record bytes copied out and back once each. The whole round (the save, the hand-over
    // of its bytes, the load) is the ratio; the save and the load are also set against one copy each.
    const double ref = MemcpySeconds(count * TSmallRecord::kImage, static_cast<size_t>(state.iterations()));
    state.counters["write_vs_memcpy"] = ref > 0 ? writeSeconds / ref : 0;
    state.counters["read_vs_memcpy"] = ref > 0 ? readSeconds / ref : 0;
    const double rounds = static_cast<double>(state.iterations());
    state.counters["write_ms"] = writeSeconds * 1e3 / rounds;
    state.counters["read_ms"] = readSeconds * 1e3 / rounds;
    // Each record's bytes count twice, once written and once read: 1,000,000 x 9 x 2 = 18,000,000
    // per round.
    ReportRatio(state, seconds, count * TSmallRecord::kImage * 2);
}
BENCHMARK(BM_StreamMillionRecords)->Unit(benchmark::kMillisecond);

// BM_Strf picks these by index, so the placeholders of each text must match the arguments given
// there.
const qvchar* const kTexts[] = {
    L"The goblin hits you for %i damage.",
    L"You see %s lying on the floor.",
    L"%s says: \"Welcome to %s, traveller. Rooms cost %u gold a night.\"",
    L"Level %i reached! Strength +%i, Dexterity +%i.",
};

void BM_Strf(benchmark::State& state)
{
    const qvstring item = L"a rusty long sword";
    const qvstring npc = L"Innkeeper Bormir";
    const qvstring town = L"Ghaaran";
    size_t bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        qvstring a = qv::strf(kTexts[0], 12);
        qvstring b = qv::strf(kTexts[1], item);
        qvstring c = qv::strf(kTexts[2], npc, town, 15u);
        qvstring d = qv::strf(kTexts[3], 7, 2, 1);
        // The clock is read before the four strings are destroyed, so building them is timed and
        // freeing them is not.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The reference copies as many bytes as the four results hold, terminators excluded.
        bytes = (a.size() + b.size() + c.size() + d.size()) * sizeof(qvchar);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(d.data());
    }
    ReportRatio(state, seconds, bytes);
}
BENCHMARK(BM_Strf);

const char* const kNarrowText =
    "You enter the Ghaaran market. Merchants shout their prices; a guard watches the crowd from the gate.";

void BM_StrToUnicode(benchmark::State& state)
{
    // Set before any conversion, so the result does not depend on which benchmark ran earlier.
    qv::StringSettings::Instance.SetLocale(std::locale::classic());
    const std::string text = kNarrowText;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        qvstring w = qv::StrToUnicode(text);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(w.data());
    }
    // Counts the wide side: the text is plain ASCII, one qvchar for each char.
    ReportRatio(state, seconds, text.size() * sizeof(qvchar));
}
BENCHMARK(BM_StrToUnicode);

void BM_UnicodeToStr(benchmark::State& state)
{
    qv::StringSettings::Instance.SetLocale(std::locale::classic());
    // The wide input is made once, outside the timing, and after the locale is set.
    const qvstring text = qv::StrToUnicode(kNarrowText);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::string n = qv::UnicodeToStr(text);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(n.data());
    }
    // Sized by the wide input, so both conversion directions are compared with the same amount of
    // copying.
    ReportRatio(state, seconds, text.size() * sizeof(qvchar));
}
BENCHMARK(BM_UnicodeToStr);

} // namespace

BENCHMARK_MAIN();
