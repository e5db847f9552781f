/*
 * Captures GUI traffic in plain vectors that a test can inspect afterwards. Draw calls end up in
 * the driver's fills, batches and images; events end up in the `seen` list of the receiver or
 * probe they reach. The builders make mouse, key and GUI events to feed in. A probe records first
 * and then passes the event to the base element, so several probes sharing one log show the order
 * in which an event travelled. The lists grow until cleared, so a test that draws several frames
 * calls reset between them.
 */
#pragma once

// Helpers of the GUI core tests: a null driver that records the 2D calls the GUI makes, a
// receiver that records what reaches the game, and builders of input events.

#include "engine/CNullDriver.h"
#include "engine/IEventReceiver.h"
#include "engine/IFileSystem.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIElement.h"

#include <vector>

namespace ktest {

using eng::s32;
using eng::u32;

struct SFill {
    eng::video::SColor color; // the upper-left colour of a gradient
    eng::core::rect<s32> rect;
    bool gradient = false;
    // Upper left, upper right, lower left, lower right. Filled by the gradient overload alone, so
    // test `gradient` before reading them.
    eng::video::SColor corners[4];
    bool clipped = false;
    // A copy of the caller's rectangle, meaningful only when `clipped` is true.
    eng::core::rect<s32> clip;
};

struct SBatch {
    eng::core::vector2d<s32> pos;
    std::vector<s32> indices;
    eng::video::SColor color;
    bool clipped = false;
};

// The using-declarations keep the base overloads visible, which the overrides of the same names
// would otherwise hide from callers holding this type.
class CRecordingDriver : public eng::video::CNullDriver {
public:
    // FileSystem is static because it is called before the base class and the vectors are
    // constructed.
    CRecordingDriver() : CNullDriver(FileSystem(), eng::core::dimension2d<u32>(800, 600)) {}

    void draw2DRectangle(eng::video::SColor color, const eng::core::rect<s32>& pos,
                         const eng::core::rect<s32>* clip = nullptr) override
    {
        SFill f;
        f.color = color;
        f.rect = pos;
        f.clipped = clip != nullptr;
        if (clip)
            f.clip = *clip;
        fills.push_back(f);
    }
    void draw2DRectangle(const eng::core::rect<s32>& pos, eng::video::SColor ul, eng::video::SColor ur,
                         eng::video::SColor ll, eng::video::SColor lr,
                         const eng::core::rect<s32>* clip = nullptr) override
    {
        SFill f;
        f.color = ul;
        f.rect = pos;
        f.gradient = true;
        f.corners[0] = ul;
        f.corners[1] = ur;
        f.corners[2] = ll;
        f.corners[3] = lr;
        f.clipped = clip != nullptr;
        if (clip)
            f.clip = *clip;
        fills.push_back(f);
    }
    // Keeps position, indices, colour and whether a clip was given; the texture, the source
    // rectangles and the clip's extent are not recorded.
    void draw2DImageBatch(const eng::video::ITexture*, const eng::core::vector2d<s32>& pos,
                          const eng::core::array<eng::core::rect<s32>>&, const eng::core::array<s32>& indices,
                          s32 = 0, const eng::core::rect<s32>* clip = nullptr,
                          eng::video::SColor color = eng::video::SColor(0xFFFFFFFF), bool = false) override
    {
        SBatch b;
        b.pos = pos;
        for (u32 i = 0; i < indices.size(); ++i)
            b.indices.push_back(indices[i]);
        b.color = color;
        b.clipped = clip != nullptr;
        batches.push_back(b);
    }
    // Clip and colour are dropped, so a test can check what was drawn and where, but not its tint.
    // The texture is kept as a bare pointer for comparison.
    void draw2DImage(const eng::video::ITexture* texture, const eng::core::vector2d<s32>& destPos,
                     const eng::core::rect<s32>& sourceRect, const eng::core::rect<s32>* = nullptr,
                     eng::video::SColor = eng::video::SColor(0xFFFFFFFF), bool = false) override
    {
        images.push_back({texture, destPos, sourceRect});
    }
    using CNullDriver::draw2DImage;
    using CNullDriver::draw2DImageBatch;
    using CNullDriver::draw2DRectangle;

    void reset()
    {
        fills.clear();
        batches.clear();
        images.clear();
    }

    std::vector<SFill> fills;
    std::vector<SBatch> batches;
    struct SImage {
        const eng::video::ITexture* texture;
        eng::core::vector2d<s32> pos;
        eng::core::rect<s32> source;
    };
    std::vector<SImage> images;

private:
    // One file system for every recording driver of the process (the driver grabs it).
    static eng::io::IFileSystem* FileSystem()
    {
        // Created on the first call. This pointer keeps the creation reference for the whole
        // process, so a driver that drops its own grab does not destroy the object.
        static eng::io::IFileSystem* fileSystem = eng::io::createFileSystem();
        return fileSystem;
    }
};

struct SSeen {
    eng::EEVENT_KIND kind;
    eng::gui::IGUIElement* caller; // GUI events only
    u32 code;                      // GUI code, mouse kind or key number
};

// The game's receiver: keeps every event it is given and answers `answer`.
class CGameReceiver : public eng::IEventReceiver {
public:
    // Event kinds other than GUI, mouse and key are still recorded, with a null caller and code 0.
    bool OnEvent(const eng::SEvent& event) override
    {
        SSeen s{event.Kind, nullptr, 0};
        if (event.Kind == eng::EK_GUI_EVENT) {
            s.caller = event.Gui.Caller;
            s.code = event.Gui.Code;
        } else if (event.Kind == eng::EK_MOUSE_INPUT) {
            s.code = event.Mouse.Event;
        } else if (event.Kind == eng::EK_KEY_INPUT) {
            s.code = static_cast<u32>(event.Key.KeyCode);
        }
        seen.push_back(s);
        return answer;
    }
    // GUI events of that code, in order of arrival.
    std::vector<eng::gui::IGUIElement*> callersOf(u32 code) const
    {
        std::vector<eng::gui::IGUIElement*> out;
        // The kind is tested as well because `code` is shared: a key number or mouse kind may
        // equal the GUI code sought.
        for (const SSeen& s : seen)
            if (s.kind == eng::EK_GUI_EVENT && s.code == code)
                out.push_back(s.caller);
        return out;
    }
    std::vector<SSeen> seen;
    // False reports each event as unhandled; set it to true to play a game that absorbs input.
    bool answer = false;
};

inline eng::SEvent Mouse(eng::EMOUSE_EVENT_KIND kind, s32 x, s32 y)
{
    eng::SEvent e;
    e.Kind = eng::EK_MOUSE_INPUT;
    e.Mouse.X = x;
    e.Mouse.Y = y;
    e.Mouse.Wheel = 0.0f;
    e.Mouse.Event = kind;
    return e;
}

// Takes a plain number so that tests can send codes without naming an enumerator. Shift and
// Control are left up; a test that needs them sets them on the returned event.
inline eng::SEvent Key(u32 key, bool pressed, wchar_t ch = 0)
{
    eng::SEvent e;
    e.Kind = eng::EK_KEY_INPUT;
    e.Key.Char = ch;
    e.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>(key);
    e.Key.Pressed = pressed;
    e.Key.Shift = false;
    e.Key.Control = false;
    return e;
}

inline eng::SEvent Gui(eng::gui::IGUIElement* caller, eng::gui::EGUI_EVENT_CODE code)
{
    eng::SEvent e;
    e.Kind = eng::EK_GUI_EVENT;
    e.Gui.Caller = caller;
    e.Gui.Code = code;
    return e;
}

// An element that records every event it is offered, then handles it as the default does.
class CProbe : public eng::gui::IGUIElement {
public:
    CProbe(eng::gui::IGUIElement* parent, s32 id, const eng::core::rect<s32>& r,
           eng::gui::IGUIEnvironment* environment = nullptr)
        : IGUIElement(eng::gui::EGUIET_ELEMENT, environment, parent, id, r)
    {
    }
    bool OnEvent(const eng::SEvent& event) override
    {
        SSeen s{event.Kind, nullptr, 0};
        if (event.Kind == eng::EK_GUI_EVENT) {
            s.caller = event.Gui.Caller;
            s.code = event.Gui.Code;
        } else if (event.Kind == eng::EK_MOUSE_INPUT) {
            s.code = event.Mouse.Event;
        } else if (event.Kind == eng::EK_KEY_INPUT) {
            s.code = static_cast<u32>(event.Key.KeyCode);
        }
        // Logged before the base handler runs, so a probe reached through that handling appears
        // later in the log.
        if (log)
            log->push_back({this, s});
        seen.push_back(s);
        // A refusing probe still records the event but skips the base handling entirely.
        return refuse ? false : IGUIElement::OnEvent(event);
    }
    std::vector<SSeen> seen;
    std::vector<std::pair<CProbe*, SSeen>>* log = nullptr; // shared order of arrival
    bool refuse = false;
};

} // namespace ktest
