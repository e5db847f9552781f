// The pictures as start-up reads them: the program itself (kestrune, a separate process as a player
// starts it) on a scratch copy of the shipped content, timed on its main thread from the console
// line "Loading graphics..." to "Initializing fonts...": its 22 pictures read, decoded and made
// into textures as start-up makes them, the first time in the process. The reference runs in the
// same process just before that phase, at the end of the line "Loading graphics..." (the probe,
// ProgramProbe.h, preloaded into the program): read() of the same 22 files into fresh buffers and
// one memcpy of each into a fresh buffer. Mesa runs with its threads and shader cache, as for a
// player. Each round is one process, the reference and the phase within it; the ratio is taken
// within the round, in wall time and in the main thread's CPU time (all of the phase's work runs
// there). Goal: the phase at most 1.3 x the reference.
// Arguments: the number of rounds (default 7).

#include "common/BareGL.h"
#include "common/ProgramProbe.h"
#include "common/ProgramRun.h"
#include "common/ScratchContent.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The pictures in the order start-up loads them.
const char* const Pictures[] = {"menu.bmp",      "logo.bmp",      "terrain.bmp",  "objects.bmp",  "buttons.bmp",
                                "invbtn.bmp",    "texture1.bmp",  "hero.bmp",     "equipm.bmp",   "cell.bmp",
                                "items.bmp",     "monsters.bmp",  "npc.bmp",      "interface.bmp", "dialog.bmp",
                                "spells.bmp",    "panel_a.bmp",   "panel_b.bmp",  "reveal.bmp",   "worldmap.bmp",
                                "worldmap_m.bmp", "cursors.bmp"};

enum { LinePictures, LineFonts };

struct SRound {
    bool ok = false;
    double refMs = 0, refCpuMs = 0, phaseMs = 0, phaseCpuMs = 0;
    unsigned long bytes = 0;
};

double Ms(int64_t from, int64_t to)
{
    return static_cast<double>(to - from) / 1e6;
}

SRound RunOnce(const std::vector<std::string>& files)
{
    SRound round;
    probe::CProbeNotes notes("pictures_probe.bin");
    if (!notes.Ok())
        return round;
    const std::vector<std::string> env = probe::ProbeEnvironment(
        KESTRUNE_PROBE, notes, {"Loading graphics...", "Initializing fonts..."}, LinePictures, files);
    const ktest::SProgramRun run = ktest::StartProgram(KESTRUNE_PROGRAM, {}, "pictures_output.txt", true, env);
    const uint32_t fonts = notes.WaitFor(0, probe::PK_LINE, LineFonts);
    kill(run.pid, SIGKILL);
    ktest::WaitProgram(run, 10000);
    const uint32_t begin = notes.Find(0, probe::PK_REFERENCE_BEGIN);
    const uint32_t end = notes.Find(0, probe::PK_REFERENCE_END);
    if (fonts >= notes.Count() || begin >= notes.Count() || end >= notes.Count() || end > fonts)
        return round;
    round.ok = true;
    round.bytes = notes[end].arg;
    round.refMs = Ms(notes[begin].wallNs, notes[end].wallNs);
    round.refCpuMs = Ms(notes[begin].cpuNs, notes[end].cpuNs);
    round.phaseMs = Ms(notes[end].wallNs, notes[fonts].wallNs);
    round.phaseCpuMs = Ms(notes[end].cpuNs, notes[fonts].cpuNs);
    return round;
}

void PrintMinMedian(const char* format, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf(format, v.empty() ? 0 : v.front(), v.empty() ? 0 : v[v.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    bench::CScratchContent copy;
    if (!bench::HaveXServer() || !copy.Make("pictures_bench", KESTRUNE_CONTENT_DIR)) {
        std::fprintf(stderr, "no X server or no scratch content\n");
        return 1;
    }
    std::vector<std::string> files;
    for (const char* name : Pictures)
        files.push_back(std::string("Graphics/") + name);
    // The first run fills the shader cache and brings the files into the system's cache.
    RunOnce(files);

    std::vector<double> ref, refCpu, phase, phaseCpu, ratio, ratioCpu;
    unsigned long bytes = 0;
    for (int r = 0; r < rounds; ++r) {
        const SRound s = RunOnce(files);
        if (!s.ok) {
            std::fprintf(stderr, "round %d: the program did not reach its fonts\n", r);
            continue;
        }
        bytes = s.bytes;
        ref.push_back(s.refMs);
        refCpu.push_back(s.refCpuMs);
        phase.push_back(s.phaseMs);
        phaseCpu.push_back(s.phaseCpuMs);
        ratio.push_back(s.phaseMs / s.refMs);
        ratioCpu.push_back(s.phaseCpuMs / s.refCpuMs);
        std::printf("round %d: pictures %.2f ms (CPU %.2f), reference %.2f ms (CPU %.2f), %.2f x\n", r, s.phaseMs,
                    s.phaseCpuMs, s.refMs, s.refCpuMs, s.phaseMs / s.refMs);
        std::fflush(stdout);
    }
    std::printf("\nThe start-up's %zu pictures (%lu bytes), the first time in the process, %zu rounds (min / median):\n",
                files.size(), bytes, phase.size());
    PrintMinMedian("  read, decoded, made into textures  %7.2f / %7.2f ms\n", phase);
    PrintMinMedian("  reference: read() + memcpy, fresh  %7.2f / %7.2f ms\n", ref);
    PrintMinMedian("  pictures / reference               %7.2f / %7.2f (goal: at most 1.3)\n", ratio);
    PrintMinMedian("  main thread's CPU, pictures        %7.2f / %7.2f ms\n", phaseCpu);
    PrintMinMedian("  main thread's CPU, reference       %7.2f / %7.2f ms\n", refCpu);
    PrintMinMedian("  CPU pictures / reference           %7.2f / %7.2f (goal: at most 1.3; on a machine shared with\n"
                   "                                                     other work the CPU time holds better)\n",
                   ratioCpu);
    return 0;
}
