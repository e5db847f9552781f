#pragma once

// A fixture for GUI tests in a real window: SetUp opens an OpenGL device of 800 x 600 under Xvfb
// with the caption and the game's event receiver the test names, finds its X window and notes its
// origin; TearDown drops the device. Input is real (XTest events pumped by the device), frames are
// read back from the frame buffer and saved as BMP files under screenshots/ in the build tree.
// A test that keeps more adds it in its own SetUp after this one's and frees it in its TearDown
// before this one's. Include after gtest.

#include <gtest/gtest.h>

#include "engine/CreateDevice.h"
#include "engine/IEngineDevice.h"
#include "engine/IEventReceiver.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"

#include "common/XTestDisplay.h"
#include "common/Waiting.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace ktest {

class CGuiScreenFixture : public ::testing::Test {
protected:
    CGuiScreenFixture(const char* caption, eng::IEventReceiver* game) : m_caption(caption), m_gameReceiver(game) {}

    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(EnsureXDisplay(&reason)) << reason;
        eng::gui::registerGUIEnvironmentLink();
        eng::SEngineCreationParameters parameters;
        parameters.DriverType = eng::video::DT_OPENGL;
        parameters.WindowSize = eng::core::dimension2d<eng::u32>(800, 600);
        parameters.Bits = 32;
        parameters.EventReceiver = m_gameReceiver;
        m_device = eng::createDeviceEx(parameters);
        ASSERT_NE(nullptr, m_device);
        m_device->setWindowCaption(std::wstring(m_caption, m_caption + std::strlen(m_caption)).c_str());
        m_device->run();
        m_driver = m_device->getVideoDriver();
        m_env = m_device->getGUIEnvironment();
        ASSERT_NE(nullptr, m_env);
        m_skin = m_env->getSkin();
        ASSERT_TRUE(m_client.hasXTest());
        m_window = m_client.findWindow(m_caption);
        ASSERT_NE(0u, m_window);
        m_client.windowOrigin(m_window, m_originX, m_originY);
    }
    void TearDown() override
    {
        if (m_device)
            m_device->drop();
    }

    // Pumps the device until the condition holds; false when it never did.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return PollUntil(
            [&] {
                m_device->run();
                return condition();
            },
            std::chrono::milliseconds(10));
    }
    // Handles whatever is still arriving, for about 50 ms.
    void drain()
    {
        for (int i = 0; i < 5; ++i) {
            m_device->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Pointer to window coordinates; the pointer's arrival is pumped through.
    void pointAt(eng::s32 x, eng::s32 y)
    {
        m_client.movePointer(m_originX + x, m_originY + y);
        drain();
    }
    void pointAt(eng::core::vector2d<eng::s32> p) { pointAt(p.x, p.y); }

    // Draws the whole GUI on black (after a pump of the device unless told not to), saves the frame as
    // screenshots/<name>.bmp in the build tree and returns it. The caller drops it.
    eng::video::IImage* frame(const char* name, bool pump = true)
    {
        if (pump)
            m_device->run();
        m_driver->beginScene(true, eng::video::SColor(0xFF000000));
        m_env->drawAll();
        m_driver->endScene();
        eng::video::IImage* shot = m_driver->createScreenShot();
        if (shot) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            m_driver->writeImageToFile(shot, (dir + "/" + name + ".bmp").c_str());
        }
        return shot;
    }

    // c blended over the opaque colour under it by c's alpha.
    static eng::video::SColor Over(eng::video::SColor c, eng::video::SColor under)
    {
        const eng::u32 a = c.getAlpha();
        auto ch = [&](eng::u32 top, eng::u32 bottom) { return (top * a + bottom * (255 - a)) / 255; };
        return eng::video::SColor(255, ch(c.getRed(), under.getRed()), ch(c.getGreen(), under.getGreen()),
                                  ch(c.getBlue(), under.getBlue()));
    }
    // The largest difference of one channel.
    static int Distance(eng::video::SColor a, eng::video::SColor b)
    {
        return std::max({std::abs(static_cast<int>(a.getRed()) - static_cast<int>(b.getRed())),
                         std::abs(static_cast<int>(a.getGreen()) - static_cast<int>(b.getGreen())),
                         std::abs(static_cast<int>(a.getBlue()) - static_cast<int>(b.getBlue()))});
    }

    const char* m_caption;
    eng::IEventReceiver* m_gameReceiver;
    CXClient m_client;
    eng::IEngineDevice* m_device = nullptr;
    eng::video::IVideoDriver* m_driver = nullptr;
    eng::gui::IGUIEnvironment* m_env = nullptr;
    eng::gui::IGUISkin* m_skin = nullptr;
    Window m_window = 0;
    int m_originX = 0, m_originY = 0;
};

} // namespace ktest
