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

// A Windows virtual-key number; the X11 key map gives the numbers the device produces. The
// keys the GUI and the game compare are named here; any other number is cast.
enum EVIRTUAL_KEY : u32 {
    KeyBackspace = 0x08,
    KeyReturn = 0x0D,
    KeyEscape = 0x1B,
    KeySpace = 0x20,
    KeyEnd = 0x23,
    KeyHome = 0x24,
    KeyLeft = 0x25,
    KeyUp = 0x26,
    KeyRight = 0x27,
    KeyDown = 0x28,
    KeyDelete = 0x2E,
    // The digits of the main keyboard, 0x30 to 0x39.
    Key0 = 0x30, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
    // The letters, 0x41 to 0x5A: one code for the small and the capital letter.
    KeyA = 0x41, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
    KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
    // The digits of the numeric keypad, 0x60 to 0x69.
    KeyNumPad0 = 0x60, KeyNumPad1, KeyNumPad2, KeyNumPad3, KeyNumPad4, KeyNumPad5, KeyNumPad6,
    KeyNumPad7, KeyNumPad8, KeyNumPad9,
    // The function keys, 0x70 to 0x7B.
    KeyF1 = 0x70, KeyF2, KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8, KeyF9, KeyF10, KeyF11, KeyF12,
    KeyComma = 0xBC,
    KeyPeriod = 0xBE,
    KeySlash = 0xBF,
};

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
