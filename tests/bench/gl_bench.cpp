// Frames per second of a full 800 x 600 game scene through the OpenGL driver, beside the same
// quads sent with bare OpenGL calls, and the cost of a screenshot beside the same read done with
// bare Xlib (the driver takes its screenshot from the X server: an XGetImage of the window,
// converted to 24-bit RGB).
// The map view is 20 x 15 cells of 32 x 32 tiles in four layers (terrain, object, item,
// creature), as the game draws its map. Runs on DISPLAY, or on a private Xvfb when none is set.

#include "engine/CImage.h"
#include "engine/COpenGLDriver.h"
#include "engine/COpenGLTexture.h"
#include "engine/CreateDevice.h"
#include "engine/IImage.h"
#include "engine/ILogger.h"
#include "engine/SEvent.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"

#include <benchmark/benchmark.h>

#include "common/BareGL.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace eng;
using core::rect;
using core::vector2d;
using video::SColor;

constexpr int Columns = 20;
constexpr int Rows = 15;
constexpr int Cell = 32;
constexpr int Layers = 4;

struct SScene {
    IEngineDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    video::ITexture* atlas = nullptr;

    SScene()
    {
        // Mesa's rasteriser with its usual worker threads, as a player's machine without a GPU has it.
        setenv("LP_NUM_THREADS", std::to_string(std::thread::hardware_concurrency()).c_str(), 0);
        if (!bench::HaveXServer())
            return;
        SEngineCreationParameters parameters;
        parameters.DriverType = video::DT_OPENGL;
        parameters.WindowSize = core::dimension2d<u32>(800, 600);
        parameters.Bits = 32;
        parameters.Vsync = true;
        device = createDeviceEx(parameters);
        if (!device)
            return;
        device->getLogger()->setLogLevel(LL_ERROR);
        driver = device->getVideoDriver();
        // The game's texture flags: 16-bit textures, no mip maps.
        driver->setTextureCreationFlag(video::TCF_PREFER_SPEED, true);
        driver->setTextureCreationFlag(video::TCF_MIP_MAPS, false);

        // An 8 x 8 sheet of 32 x 32 tiles; every tile but the terrain ones has a magenta border.
        video::CImage* sheet = new video::CImage(video::CF_A8R8G8B8, core::dimension2d<u32>(256, 256));
        for (u32 y = 0; y < 256; ++y) {
            for (u32 x = 0; x < 256; ++x) {
                const u32 tileRow = y / 32;
                const bool border = tileRow > 1 && (x % 32 < 4 || y % 32 < 4);
                sheet->setPixel(x, y, border ? SColor(0xFFFF00FF) : SColor(255, x, y, (x ^ y) & 0xFF));
            }
        }
        atlas = driver->addTexture("atlas", sheet);
        sheet->drop();
        driver->makeColorKeyTexture(atlas, SColor(0xFFFF00FF));
    }
    ~SScene()
    {
        if (device)
            device->drop();
    }

    // Source rectangle of a layer's tile for a cell.
    static rect<s32> tile(int layer, int column, int row)
    {
        const int index = (layer * 16 + column * 3 + row * 5) % 16 + layer * 16;
        const int x = (index % 8) * Cell, y = (index / 8) * Cell;
        return rect<s32>(x, y, x + Cell, y + Cell);
    }

    void drawFrame()
    {
        driver->beginScene(true, SColor(0xFF000000), video::SExposedVideoData(), nullptr);
        for (int layer = 0; layer < Layers; ++layer) {
            for (int row = 0; row < Rows; ++row) {
                for (int column = 0; column < Columns; ++column) {
                    driver->draw2DImage(atlas, vector2d<s32>(column * Cell, row * Cell), tile(layer, column, row),
                                        nullptr, SColor(0xFFFFFFFF), layer > 0);
                }
            }
        }
        // The HUD beside and below the map view.
        driver->draw2DRectangle(SColor(0xFF202020), rect<s32>(640, 0, 800, 600), nullptr);
        driver->draw2DRectangle(SColor(0xFF202020), rect<s32>(0, 480, 640, 600), nullptr);
        driver->endScene();
    }

    // The same quads with bare OpenGL: one bind, one glBegin, alpha test for the upper layers.
    void drawFrameBare()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, static_cast<video::COpenGLTexture*>(atlas)->getOpenGLTextureName());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glColor4ub(255, 255, 255, 255);
        const f32 inv = 1.0f / 256.0f;
        for (int layer = 0; layer < Layers; ++layer) {
            if (layer == 1) {
                glEnable(GL_BLEND);
                glEnable(GL_ALPHA_TEST);
            }
            glBegin(GL_QUADS);
            for (int row = 0; row < Rows; ++row) {
                for (int column = 0; column < Columns; ++column) {
                    const rect<s32> t = tile(layer, column, row);
                    const f32 x0 = static_cast<f32>(column * Cell), y0 = static_cast<f32>(row * Cell);
                    bench::TexturedQuad(x0, y0, x0 + Cell, y0 + Cell, t.upperLeft.x * inv, t.upperLeft.y * inv,
                                        t.lowerRight.x * inv, t.lowerRight.y * inv);
                }
            }
            glEnd();
        }
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_TEXTURE_2D);
        glColor4ub(32, 32, 32, 255);
        glRectf(640, 0, 800, 600);
        glRectf(0, 480, 640, 600);
        bench::FlushAndSwapCurrent();
        // The driver's cached texture binding no longer holds.
        driver->setMaterial(video::SMaterial());
    }
};

SScene& Scene()
{
    static SScene scene;
    return scene;
}

double DriverFrameSeconds = 0;
double BareFrameSeconds = 0;
// The main thread's CPU time per frame (Mesa's threads rasterise beside it).
double DriverFrameCpuSeconds = 0;
double BareFrameCpuSeconds = 0;
double ShotSeconds = 0;
double BareGrabSeconds = 0;

void BM_MapSceneThroughDriver(benchmark::State& state)
{
    SScene& scene = Scene();
    if (!scene.driver) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state) {
        scene.device->run();
        scene.drawFrame();
    }
    glFinish();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws/frame"] = Columns * Rows * Layers;
}

void BM_MapSceneBareGL(benchmark::State& state)
{
    SScene& scene = Scene();
    if (!scene.driver) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // Same 2D projection as the driver's.
    scene.drawFrame();
    for (auto _ : state) {
        scene.device->run();
        scene.drawFrameBare();
    }
    glFinish();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ScreenShot(benchmark::State& state)
{
    SScene& scene = Scene();
    if (!scene.driver) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    scene.drawFrame();
    for (auto _ : state) {
        video::IImage* shot = scene.driver->createScreenShot();
        benchmark::DoNotOptimize(shot);
        if (shot)
            shot->drop();
    }
}

// One colour channel of an X pixel: its mask and where the mask's bits start.
struct SChannelMask {
    explicit SChannelMask(unsigned long m) : mask(m), shift(m ? __builtin_ctzl(m) : 0), bits(__builtin_popcountl(m)) {}
    // The channel's top eight bits.
    u8 of(unsigned long pixel) const
    {
        const unsigned long value = (pixel & mask) >> shift;
        return static_cast<u8>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
    }
    unsigned long mask;
    int shift;
    int bits;
};

// What the driver's screenshot does, with bare Xlib: finish drawing, read the window's area from
// the X server and turn it into rows of red, green and blue bytes.
void BM_ScreenShotBareXGetImage(benchmark::State& state)
{
    SScene& scene = Scene();
    if (!scene.driver) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const video::SExposedVideoData& exposed = scene.driver->getExposedVideoData();
    Display* display = static_cast<Display*>(exposed.X11Display);
    const Window window = exposed.X11Window;
    if (!display || !window) {
        state.SkipWithError("the driver knows no X window");
        return;
    }
    scene.drawFrame();
    constexpr unsigned Width = 800, Height = 600;
    std::vector<u8> pixels(Width * Height * 3);
    for (auto _ : state) {
        glFinish();
        XImage* grabbed = XGetImage(display, window, 0, 0, Width, Height, AllPlanes, ZPixmap);
        if (!grabbed) {
            state.SkipWithError("XGetImage failed");
            break;
        }
        const SChannelMask red(grabbed->red_mask), green(grabbed->green_mask), blue(grabbed->blue_mask);
        const bool fast32 = grabbed->bits_per_pixel == 32 && grabbed->byte_order == LSBFirst;
        for (unsigned y = 0; y < Height; ++y) {
            u8* row = pixels.data() + static_cast<size_t>(y) * Width * 3;
            const u8* source =
                reinterpret_cast<const u8*>(grabbed->data) + static_cast<size_t>(y) * grabbed->bytes_per_line;
            for (unsigned x = 0; x < Width; ++x) {
                unsigned long pixel;
                if (fast32) {
                    u32 value;
                    std::memcpy(&value, source + x * 4, 4);
                    pixel = value;
                } else {
                    pixel = XGetPixel(grabbed, static_cast<int>(x), static_cast<int>(y));
                }
                row[x * 3 + 0] = red.of(pixel);
                row[x * 3 + 1] = green.of(pixel);
                row[x * 3 + 2] = blue.of(pixel);
            }
        }
        XDestroyImage(grabbed);
        benchmark::DoNotOptimize(pixels.data());
    }
}

BENCHMARK(BM_MapSceneThroughDriver)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_MapSceneBareGL)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ScreenShot)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ScreenShotBareXGetImage)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1000.0;
            const std::string name = run.benchmark_name();
            const double cpuSeconds = run.GetAdjustedCPUTime() / 1000.0;
            if (name.find("MapSceneThroughDriver") != std::string::npos) {
                DriverFrameSeconds = seconds;
                DriverFrameCpuSeconds = cpuSeconds;
            } else if (name.find("MapSceneBareGL") != std::string::npos) {
                BareFrameSeconds = seconds;
                BareFrameCpuSeconds = cpuSeconds;
            }
            else if (name.find("ScreenShotBareXGetImage") != std::string::npos)
                BareGrabSeconds = seconds;
            else if (name.find("ScreenShot") != std::string::npos)
                ShotSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (DriverFrameSeconds > 0 && BareFrameSeconds > 0)
        std::printf("map scene: %.1f fps through the driver, %.1f fps bare OpenGL, driver / bare time %.2f\n",
                    1.0 / DriverFrameSeconds, 1.0 / BareFrameSeconds, DriverFrameSeconds / BareFrameSeconds);
    if (DriverFrameCpuSeconds > 0 && BareFrameCpuSeconds > 0)
        std::printf("map scene, main thread's CPU per frame: %.2f ms through the driver, %.2f ms bare OpenGL, "
                    "driver / bare %.2f\n",
                    DriverFrameCpuSeconds * 1000.0, BareFrameCpuSeconds * 1000.0,
                    DriverFrameCpuSeconds / BareFrameCpuSeconds);
    if (ShotSeconds > 0 && BareGrabSeconds > 0)
        std::printf("screenshot: %.2f ms through the driver, %.2f ms bare XGetImage of the window to RGB, "
                    "driver / bare time %.2f\n",
                    ShotSeconds * 1000.0, BareGrabSeconds * 1000.0, ShotSeconds / BareGrabSeconds);
    benchmark::Shutdown();
    return 0;
}
