#pragma once

// A real OpenGL device under Xvfb with its GUI environment and the default skin (built-in font),
// for the standard widget tests. Frames are read back from the frame buffer and saved as BMP
// files in the build's tests folder; input is real (XTest events pumped by the device). GUI
// events that reach the root land in a recording receiver. Include after gtest.

#include "engine/CreateDevice.h"
#include "engine/IEngineDevice.h"
#include "engine/IEventReceiver.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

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

// Keeps the GUI events that reach the game, with the state a test wants to see during delivery.
class CWidgetEvents : public eng::IEventReceiver {
public:
    bool OnEvent(const eng::SEvent& event) override
    {
        if (event.Kind == eng::EK_GUI_EVENT) {
            codes.push_back(static_cast<unsigned>(event.Gui.Code));
            callers.push_back(event.Gui.Caller);
            if (during)
                during(event);
        }
        return false;
    }
    int count(unsigned code, const eng::gui::IGUIElement* caller = nullptr) const
    {
        int n = 0;
        for (size_t i = 0; i < codes.size(); ++i)
            n += (codes[i] == code && (!caller || callers[i] == caller)) ? 1 : 0;
        return n;
    }
    // The codes in arrival order, without the focus, hover and leave traffic.
    std::vector<unsigned> widgetCodes() const
    {
        std::vector<unsigned> out;
        for (unsigned c : codes)
            if (c > eng::gui::EGET_ELEMENT_LEFT)
                out.push_back(c);
        return out;
    }
    void clear()
    {
        codes.clear();
        callers.clear();
    }
    std::vector<unsigned> codes;
    std::vector<const eng::gui::IGUIElement*> callers;
    std::function<void(const eng::SEvent&)> during;
};

// The nested main loop a modal dialog runs, as the game lends it: the loop plays the test's
// script of real input, then pumps the device until the dialog ends it.
class CModalLoop {
public:
    static std::function<void()>& script()
    {
        static std::function<void()> s;
        return s;
    }
    static bool& ended()
    {
        static bool e = false;
        return e;
    }
    static eng::IEngineDevice*& device()
    {
        static eng::IEngineDevice* d = nullptr;
        return d;
    }
    static void run()
    {
        ended() = false;
        if (script())
            script()();
        PollUntil(
            [] {
                device()->run();
                return ended();
            },
            std::chrono::milliseconds(10));
        ended() = false;
    }
    static void end() { ended() = true; }
};

// The first element of that kind in the subtree below element, or null.
inline eng::gui::IGUIElement* FindKind(eng::gui::IGUIElement* element, eng::gui::EGUI_ELEMENT_KIND kind)
{
    for (auto* node = element->getChildren().getFirst(); node; node = node->next) {
        if (node->element->getType() == kind)
            return node->element;
        if (eng::gui::IGUIElement* found = FindKind(node->element, kind))
            return found;
    }
    return nullptr;
}

// Stands between the root and a widget (as its parent, at (0, 0) - (600, 500)); keeps the
// characters of the key presses that reach it and absorbs every key event.
struct CKeyParent : eng::gui::IGUIElement {
    explicit CKeyParent(eng::gui::IGUIEnvironment* env)
        : IGUIElement(eng::gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1,
                      eng::core::rect<eng::s32>(0, 0, 600, 500))
    {
    }
    bool OnEvent(const eng::SEvent& e) override
    {
        if (e.Kind == eng::EK_KEY_INPUT && e.Key.Pressed)
            keys.push_back(e.Key.Char);
        return e.Kind == eng::EK_KEY_INPUT;
    }
    std::vector<wchar_t> keys;
};

class CWidgetDevice {
public:
    bool open(std::string& reason)
    {
        if (!EnsureXDisplay(&reason))
            return false;
        eng::gui::registerGUIEnvironmentLink();
        eng::SEngineCreationParameters parameters;
        parameters.DriverType = eng::video::DT_OPENGL;
        parameters.WindowSize = eng::core::dimension2d<eng::u32>(800, 600);
        parameters.Bits = 32;
        device = eng::createDeviceEx(parameters);
        if (!device) {
            reason = "no device";
            return false;
        }
        device->setWindowCaption(L"Kestrune standard widgets");
        device->run();
        driver = device->getVideoDriver();
        env = device->getGUIEnvironment();
        if (!driver || !env) {
            reason = "no driver or GUI";
            return false;
        }
        env->setUserEventReceiver(&events);
        skin = env->getSkin();
        if (!skin) {
            eng::gui::IGUISkin* fresh = env->createSkin(eng::gui::EGST_WINDOWS_CLASSIC);
            env->setSkin(fresh);
            fresh->drop();
            skin = env->getSkin();
        }
        font = skin->getFont();
        CModalLoop::device() = device;
        env->setModalMaintainers(&CModalLoop::run, &CModalLoop::end);
        window = client.findWindow("Kestrune standard widgets");
        client.windowOrigin(window, originX, originY);
        return true;
    }
    ~CWidgetDevice()
    {
        CModalLoop::script() = nullptr;
        CModalLoop::device() = nullptr;
        if (device)
            device->drop();
    }

    // Draws a frame of the whole GUI on black, reads it back and, when named, saves it as
    // screenshots/<name>.bmp in the tests build folder. The caller drops it.
    eng::video::IImage* frame(const char* name)
    {
        device->run();
        driver->beginScene(true, eng::video::SColor(0xFF000000u));
        env->drawAll();
        driver->endScene();
        eng::video::IImage* shot = driver->createScreenShot();
        if (shot && name)
            save(shot, name);
        return shot;
    }
    void save(eng::video::IImage* shot, const char* name)
    {
        const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
        mkdir(dir.c_str(), 0755);
        driver->writeImageToFile(shot, (dir + "/" + name + ".bmp").c_str());
    }

    void pump(int ms = 60)
    {
        for (int i = 0; i < ms / 10; ++i) {
            device->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Real input at window coordinates. The pointer moves only when it is elsewhere: a fake
    // motion to the same place still makes a motion event.
    void moveTo(int x, int y)
    {
        if (x == pointerX && y == pointerY)
            return;
        pointerX = x;
        pointerY = y;
        client.movePointer(originX + x, originY + y);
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
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    // One wheel notch (+1 up, -1 down) through the environment's routing, as the device posts it.
    bool wheel(int x, int y, bool up)
    {
        moveTo(x, y);
        eng::SEvent e{};
        e.Kind = eng::EK_MOUSE_INPUT;
        e.Mouse.X = x;
        e.Mouse.Y = y;
        e.Mouse.Wheel = up ? 1.0f : -1.0f;
        e.Mouse.Event = eng::EMOUSE_EVENT_KIND::MK_WHEEL;
        return env->postEventFromUser(e);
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
    // A skin colour as it shows when drawn over black (the skin's colours carry alpha).
    unsigned skinRgb(eng::gui::EGUI_DEFAULT_COLOR c) const { return overBlack(skin->getColor(c)); }
    static unsigned overBlack(eng::video::SColor c)
    {
        const unsigned a = c.getAlpha();
        return ((c.getRed() * a / 255) << 16) | ((c.getGreen() * a / 255) << 8) | (c.getBlue() * a / 255);
    }
    // Each channel within tolerance.
    static bool near(unsigned got, unsigned want, int tolerance = 3)
    {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
            if (a - b > tolerance || b - a > tolerance)
                return false;
        }
        return true;
    }
    // Height of "A" in the skin font.
    int fontHeight() const { return font ? font->getDimension(L"A").height : 0; }

    ScratchDir scratch;
    CWidgetEvents events;
    CXClient client;
    eng::IEngineDevice* device = nullptr;
    eng::video::IVideoDriver* driver = nullptr;
    eng::gui::IGUIEnvironment* env = nullptr;
    eng::gui::IGUISkin* skin = nullptr;
    eng::gui::IGUIFont* font = nullptr;
    Window window = 0;
    int originX = 0, originY = 0;
    int pointerX = -1, pointerY = -1;
};

// Opens the device or skips the test with the reason.
#define KESTRUNE_OPEN_WIDGET_DEVICE(dev)                                                                              \
    do {                                                                                                              \
        std::string reason_;                                                                                          \
        if (!(dev).open(reason_))                                                                                     \
            GTEST_SKIP() << reason_;                                                                                  \
    } while (0)

} // namespace ktest
