#pragma once

// Helpers of the scroll-bar and edit-box tests: device event builders, a parent element that
// records the GUI events reaching it, a clipboard-keeping OS operator and a GUI environment
// over the null driver.

#include "engine/CNullDriver.h"
#include "engine/IFileSystem.h"
#include "engine/IOSOperator.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"

#include <string>
#include <vector>

namespace ktest {

inline eng::SEvent Mouse(eng::EMOUSE_EVENT_KIND kind, eng::s32 x, eng::s32 y, eng::f32 wheel = 0.f)
{
    eng::SEvent e{};
    e.Kind = eng::EK_MOUSE_INPUT;
    e.Mouse.X = x;
    e.Mouse.Y = y;
    e.Mouse.Wheel = wheel;
    e.Mouse.Event = kind;
    return e;
}

inline eng::SEvent Key(eng::u32 code, wchar_t ch = 0, bool pressed = true, bool shift = false, bool control = false)
{
    eng::SEvent e{};
    e.Kind = eng::EK_KEY_INPUT;
    e.Key.Char = ch;
    e.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>(code);
    e.Key.Pressed = pressed;
    e.Key.Shift = shift;
    e.Key.Control = control;
    return e;
}

// A plain element that keeps every GUI event it is given and absorbs it.
class CEventLog : public eng::gui::IGUIElement {
public:
    CEventLog(eng::gui::IGUIEnvironment* env, eng::gui::IGUIElement* parent, const eng::core::rect<eng::s32>& r)
        : IGUIElement(eng::gui::EGUIET_ELEMENT, env, parent, -1, r)
    {
    }
    bool OnEvent(const eng::SEvent& event) override
    {
        if (event.Kind == eng::EK_GUI_EVENT) {
            codes.push_back(static_cast<eng::u32>(event.Gui.Code));
            callers.push_back(event.Gui.Caller);
            return true;
        }
        others.push_back(event.Kind);
        return false;
    }
    // How many events of that code arrived from caller.
    int count(eng::u32 code, const eng::gui::IGUIElement* caller) const
    {
        int n = 0;
        for (size_t i = 0; i < codes.size(); ++i)
            n += (codes[i] == code && callers[i] == caller) ? 1 : 0;
        return n;
    }
    void clear()
    {
        codes.clear();
        callers.clear();
        others.clear();
    }
    std::vector<eng::u32> codes;
    std::vector<const eng::gui::IGUIElement*> callers;
    std::vector<eng::u32> others;
};

// An OS operator with a working clipboard.
class CClipboard : public eng::IOSOperator {
public:
    const wchar_t* getOperationSystemVersion() const override { return L"test"; }
    void copyToClipboard(const char* text) const override
    {
        text_ = text ? text : "";
        has = true;
        ++copies;
    }
    const char* getTextFromClipboard() const override { return has ? text_.c_str() : nullptr; }
    mutable std::string text_;
    mutable bool has = false;
    mutable int copies = 0;
};

// A GUI environment over the null driver (800 x 600), with the default skin.
class CNullGui {
public:
    CNullGui()
    {
        fs = eng::io::createFileSystem();
        driver = eng::video::createNullDriver(fs, eng::core::dimension2d<eng::u32>(800, 600));
        env = eng::gui::createGUIEnvironment(fs, driver, nullptr);
    }
    ~CNullGui()
    {
        env->drop();
        driver->drop();
        fs->drop();
    }
    CNullGui(const CNullGui&) = delete;
    CNullGui& operator=(const CNullGui&) = delete;

    eng::io::IFileSystem* fs;
    eng::video::IVideoDriver* driver;
    eng::gui::IGUIEnvironment* env;
};

} // namespace ktest
