#pragma once

// A real OpenGL device under Xvfb with its GUI environment and the game skin (built-in font),
// working in a scratch directory whose "Graphics/texture1.bmp" is a test-made picture. Frames are
// read back from the frame buffer and saved as BMP files under screenshots/ in the build's tests folder. Input is
// real: synthetic X events through XTest, pumped by the device. Pointer and keyboard belong to the
// whole X server, and windows of parallel tests would overlap, so every test process starts an X
// server of its own. Include after gtest.

#include "common/PaintedBmp.h"
#include "engine/CreateDevice.h"
#include "engine/IEngineDevice.h"
#include "engine/IEventReceiver.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui-ext/CGUIKestruneSkin.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"

#include "common/ScratchDir.h"
#include "common/Waiting.h"
#include "common/XTestDisplay.h"

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ktest {

// The body texture: 128 x 128, a 4-pixel checker of two greens in the top-left 100 x 100, red outside.
inline unsigned Texture1Pixel(int x, int y)
{
    if (x >= 100 || y >= 100)
        return 0xFF0000u;
    return ((x / 4 + y / 4) % 2) ? 0x208020u : 0x40C040u;
}

// A 24-bit uncompressed BMP file painted by rgbAt(x, y) (0xRRGGBB).
inline std::string MakeBmp24(int width, int height, const std::function<unsigned(int, int)>& rgbAt)
{
    return PaintedBmp(width, height, rgbAt);
}

inline std::string Texture1Bmp()
{
    return MakeBmp24(128, 128, Texture1Pixel);
}

// Writes down the GUI events that reach the game.
class CEventLog : public eng::IEventReceiver {
public:
    bool OnEvent(const eng::SEvent& event) override
    {
        events.push_back(event);
        return false;
    }
    std::vector<eng::SEvent> events;
};

// An element that keeps the events its children hand up.
class CRecordingParent : public eng::gui::IGUIElement {
public:
    CRecordingParent(eng::gui::IGUIEnvironment* environment, eng::gui::IGUIElement* parent,
                     const eng::core::rect<eng::s32>& r)
        : IGUIElement(eng::gui::EGUIET_ELEMENT, environment, parent, 77, r)
    {
    }
    bool OnEvent(const eng::SEvent& event) override
    {
        events.push_back(event);
        return true;
    }
    // GUI events of that code from that caller.
    int count(eng::gui::EGUI_EVENT_CODE code, const eng::gui::IGUIElement* caller = nullptr) const
    {
        int n = 0;
        for (const eng::SEvent& e : events)
            if (e.Kind == eng::EK_GUI_EVENT && e.Gui.Code == code && (!caller || e.Gui.Caller == caller))
                ++n;
        return n;
    }
    std::vector<eng::SEvent> events;
};

class CGuiTestDevice {
public:
    bool open(std::string& reason)
    {
        if (xdetail::ServerPid() == 0)
            unsetenv("DISPLAY");
        if (!EnsureXDisplay(&reason))
            return false;
        mkdir("Graphics", 0755);
        WriteBytes("Graphics/texture1.bmp", Texture1Bmp());
        eng::gui::registerGUIEnvironmentLink();
        eng::SEngineCreationParameters parameters;
        parameters.DriverType = eng::video::DT_OPENGL;
        parameters.WindowSize = eng::core::dimension2d<eng::u32>(800, 600);
        parameters.Bits = 32;
        parameters.EventReceiver = &log;
        device = eng::createDeviceEx(parameters);
        if (!device) {
            reason = "no device";
            return false;
        }
        device->setWindowCaption(L"Kestrune widget test");
        device->run();
        driver = device->getVideoDriver();
        env = device->getGUIEnvironment();
        if (!driver || !env) {
            reason = "no driver or GUI";
            return false;
        }
        skin = new eng::gui::CGUIKestruneSkin(eng::gui::EGST_WINDOWS_METALLIC, driver);
        env->setSkin(skin);
        skin->drop();
        font = env->getBuiltInFont();
        skin->setFont(font);
        eng::gui::IGUIFontFactory::DefaultFont = font;
        window = client.findWindow("Kestrune widget test");
        client.windowOrigin(window, originX, originY);
        return true;
    }
    ~CGuiTestDevice()
    {
        eng::gui::IGUIFontFactory::DefaultFont = nullptr;
        if (device)
            device->drop();
    }

    // Draws a frame (the whole GUI, then extra), reads it back and saves it as name.bmp.
    eng::video::IImage* frame(const char* name, const std::function<void()>& extra = nullptr)
    {
        device->run();
        driver->beginScene(true, eng::video::SColor(0xFF000000u));
        env->drawAll();
        if (extra)
            extra();
        driver->endScene();
        eng::video::IImage* shot = driver->createScreenShot();
        if (shot) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            driver->writeImageToFile(shot, (dir + "/" + name + ".bmp").c_str());
        }
        return shot;
    }

    // A frame that is only saved.
    void show(const char* name, const std::function<void()>& extra = nullptr)
    {
        if (eng::video::IImage* shot = frame(name, extra))
            shot->drop();
    }

    bool pumpUntil(const std::function<bool()>& condition)
    {
        return PollUntil(
            [&] {
                device->run();
                return condition();
            },
            std::chrono::milliseconds(10));
    }
    void pump(int ms = 60)
    {
        for (int i = 0; i < ms / 10; ++i) {
            device->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Real input at window coordinates.
    void moveTo(int x, int y)
    {
        client.movePointer(originX + x, originY + y);
        pump();
    }
    void click(int x, int y)
    {
        moveTo(x, y);
        client.button(1, true);
        pump();
        client.button(1, false);
        pump();
    }
    void press(int x, int y)
    {
        moveTo(x, y);
        client.button(1, true);
        pump();
    }
    void release(int x, int y)
    {
        moveTo(x, y);
        client.button(1, false);
        pump();
    }
    void tap(KeySym key)
    {
        client.tapKey(key);
        pump();
    }

    static unsigned rgb(eng::video::IImage* shot, int x, int y)
    {
        return shot->getPixel(static_cast<eng::u32>(x), static_cast<eng::u32>(y)).color & 0xFFFFFFu;
    }
    // Each channel within tolerance (16-bit textures keep 5 bits per channel).
    static bool near(unsigned got, unsigned want, int tolerance = 8)
    {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
            if (a - b > tolerance || b - a > tolerance)
                return false;
        }
        return true;
    }

    ScratchDir scratch;
    CEventLog log;
    CXClient client;
    eng::IEngineDevice* device = nullptr;
    eng::video::IVideoDriver* driver = nullptr;
    eng::gui::IGUIEnvironment* env = nullptr;
    eng::gui::CGUIKestruneSkin* skin = nullptr;
    eng::gui::IGUIFont* font = nullptr;
    Window window = 0;
    int originX = 0, originY = 0;
};

} // namespace ktest
