#pragma once

// The event record that every sender fills and every IEventReceiver reads: a kind and one of
// five variants sharing the same storage. Receivers read only the variant the kind names.
// Passed by constant reference; copied by value where a receiver keeps one.

#include "engine/engTypes.h"

namespace eng {

enum EEVENT_KIND : u32 {
    EK_GUI_EVENT = 0,
    EK_MOUSE_INPUT = 1,
    EK_KEY_INPUT = 2,
    EK_LOG_TEXT = 5,
    EK_USER_EVENT = 7,
};

enum EMOUSE_EVENT_KIND : u32 {
    MK_LEFT_DOWN = 0,
    MK_RIGHT_DOWN = 1,
    MK_MIDDLE_DOWN = 2,
    MK_LEFT_UP = 3,
    MK_RIGHT_UP = 4,
    MK_MIDDLE_UP = 5,
    MK_MOVED = 6,
    MK_WHEEL = 8,
};

// Levels of engine messages.
enum ELOG_LEVEL : u32 {
    LL_INFORMATION = 0,
    LL_WARNING = 1,
    LL_ERROR = 2,
    LL_NONE = 3,
};

// A Windows virtual-key number (13 Enter, 27 Escape, 37-40 arrows, ...); the X11 key map
// gives the numbers the device produces. Values are cast from those numbers.
enum EVIRTUAL_KEY : u32;

namespace gui {
class IGUIElement;
// What a GUI element reports, 0 to 24. The GUI layer names the values in a definition with
// the same underlying type: enum EGUI_EVENT_CODE : u32 { ... }.
enum EGUI_EVENT_CODE : u32;
} // namespace gui

struct SEvent {
    struct SGUIEvent {
        gui::IGUIElement* Caller; // not owned
        gui::EGUI_EVENT_CODE Code;
    };
    struct SMouseInput {
        s32 X; // window pixels, origin top-left
        s32 Y;
        f32 Wheel; // +1.0 or -1.0; meaningful only for MK_WHEEL
        EMOUSE_EVENT_KIND Event;
    };
    struct SKeyInput {
        wchar_t Char; // 0 when the key produced no character
        EVIRTUAL_KEY KeyCode;
        bool Pressed;
        bool Shift;
        bool Control;
    };
    struct SLogEvent {
        const char* Text; // owned by the sender, valid only while the event is delivered
        ELOG_LEVEL Level;
    };
    struct SUserEvent {
        s32 Data1;
        s32 Data2;
    };

    EEVENT_KIND Kind;
    union {
        SGUIEvent Gui;
        SMouseInput Mouse;
        SKeyInput Key;
        SLogEvent Log;
        SUserEvent User;
    };
};

} // namespace eng
