// The fixed table from X11 keysyms to the Windows virtual-key numbers that key events carry.

#include "engine/CEngineDeviceLinux.h"

namespace eng {

namespace {

struct SKeyRange {
    u32 firstKeySym;
    u32 lastKeySym;
    s32 firstKey;
    bool sameKey; // every keysym of the range gives firstKey; otherwise the keys count up
};

// Keysyms entered twice (Prior, Next, KP_Prior, KP_Next, grave) carry the same key both times,
// so a lookup does not depend on which copy it finds.
constexpr SKeyRange KeyTable[] = {
    {0x20, 0x20, 32, true},     // space
    {0x21, 0x2A, 0, true},      // exclam .. asterisk
    {0x2B, 0x2B, 187, true},    // plus
    {0x2C, 0x2C, 188, true},    // comma
    {0x2D, 0x2D, 189, true},    // minus
    {0x2E, 0x2E, 190, true},    // period
    {0x2F, 0x2F, 191, true},    // slash: VK_OEM_2, the game's key-list key
    {0x30, 0x39, 48, false},    // 0 .. 9
    {0x3A, 0x40, 0, true},      // colon .. at
    {0x41, 0x5A, 65, false},    // A .. Z
    {0x5B, 0x60, 0, true},      // bracketleft .. grave
    {0x60, 0x60, 0, true},      // grave, second entry
    {0x61, 0x7A, 65, false},    // a .. z, the codes of the capitals
    {0xA7, 0xA7, 0, true},      // section
    {0xB0, 0xB0, 0, true},      // degree
    {0xB4, 0xB4, 0, true},      // acute
    {0xB5, 0xB5, 0, true},      // mu
    {0xC4, 0xC4, 0, true},      // Adiaeresis
    {0xD6, 0xD6, 0, true},      // Odiaeresis
    {0xDC, 0xDC, 0, true},      // Udiaeresis
    {0xDF, 0xDF, 0, true},      // ssharp
    {0xE4, 0xE4, 0, true},      // adiaeresis
    {0xF6, 0xF6, 0, true},      // odiaeresis
    {0xFC, 0xFC, 0, true},      // udiaeresis
    {0x20AC, 0x20AC, 0, true},  // EuroSign
    {0xFE03, 0xFE03, 165, true}, // ISO_Level3_Shift
    {0xFF08, 0xFF08, 8, true},  // BackSpace
    {0xFF09, 0xFF09, 9, true},  // Tab
    {0xFF0A, 0xFF0A, 0, true},  // Linefeed
    {0xFF0B, 0xFF0B, 12, true}, // Clear
    {0xFF0D, 0xFF0D, 13, true}, // Return
    {0xFF13, 0xFF13, 19, true}, // Pause
    {0xFF14, 0xFF14, 145, true}, // Scroll_Lock
    {0xFF15, 0xFF15, 0, true},  // Sys_Req
    {0xFF1B, 0xFF1B, 27, true}, // Escape
    {0xFF50, 0xFF50, 36, true}, // Home
    {0xFF51, 0xFF54, 37, false}, // Left, Up, Right, Down
    {0xFF55, 0xFF55, 33, true}, // Prior
    {0xFF55, 0xFF55, 33, true}, // Page_Up
    {0xFF56, 0xFF56, 34, true}, // Next
    {0xFF56, 0xFF56, 34, true}, // Page_Down
    {0xFF57, 0xFF57, 35, true}, // End
    {0xFF58, 0xFF58, 36, true}, // Begin
    {0xFF67, 0xFF67, 18, true}, // Menu
    {0xFF80, 0xFF80, 32, true}, // KP_Space
    {0xFF89, 0xFF89, 9, true},  // KP_Tab
    {0xFF8D, 0xFF8D, 13, true}, // KP_Enter
    {0xFF91, 0xFF94, 112, false}, // KP_F1 .. KP_F4
    // The keypad's cursor block with Num Lock off: the corner and centre keys give the
    // numeric-keypad codes (VK_NUMPAD1..9) so that diagonal moves can be typed; the keypad
    // arrows keep the arrow codes.
    {0xFF95, 0xFF95, 0x67, true}, // KP_Home
    {0xFF96, 0xFF99, 37, false}, // KP_Left, KP_Up, KP_Right, KP_Down
    {0xFF9A, 0xFF9A, 0x69, true}, // KP_Prior
    {0xFF9A, 0xFF9A, 0x69, true}, // KP_Page_Up
    {0xFF9B, 0xFF9B, 0x63, true}, // KP_Next
    {0xFF9B, 0xFF9B, 0x63, true}, // KP_Page_Down
    {0xFF9C, 0xFF9C, 0x61, true}, // KP_End
    {0xFF9D, 0xFF9D, 0x65, true}, // KP_Begin
    {0xFF9E, 0xFF9E, 45, true}, // KP_Insert
    {0xFF9F, 0xFF9F, 46, true}, // KP_Delete
    {0xFFAA, 0xFFAF, 106, false}, // KP_Multiply .. KP_Divide
    {0xFFB0, 0xFFB9, 0x60, false}, // KP_0 .. KP_9: VK_NUMPAD0 .. VK_NUMPAD9
    {0xFFBD, 0xFFBD, 0, true},  // KP_Equal
    {0xFFBE, 0xFFC9, 112, false}, // F1 .. F12
    {0xFFE1, 0xFFE1, 160, true}, // Shift_L
    {0xFFE2, 0xFFE2, 161, true}, // Shift_R
    {0xFFE3, 0xFFE3, 162, true}, // Control_L
    {0xFFE4, 0xFFE4, 163, true}, // Control_R
    {0xFFE5, 0xFFE6, 20, true}, // Caps_Lock, Shift_Lock
    {0xFFE7, 0xFFE7, 91, true}, // Meta_L
    {0xFFE8, 0xFFE8, 92, true}, // Meta_R
    {0xFFE9, 0xFFE9, 164, true}, // Alt_L
    {0xFFEA, 0xFFEA, 165, true}, // Alt_R
    {0xFFFF, 0xFFFF, 46, true}, // Delete
};

} // namespace

void CEngineDeviceLinux::createKeyMap()
{
    for (const SKeyRange& range : KeyTable) {
        s32 key = range.firstKey;
        for (u32 sym = range.firstKeySym; sym <= range.lastKeySym; ++sym) {
            m_keyMap.pushBack(SKeyMap(static_cast<s32>(sym), key));
            if (!range.sameKey)
                ++key;
        }
    }
    m_keyMap.sort();
}

bool CEngineDeviceLinux::translateKeySym(u32 keySym, s32& virtualKey) const
{
    // Binary search over the table sorted by keysym (compared unsigned).
    s32 left = 0;
    s32 right = static_cast<s32>(m_keyMap.size()) - 1;
    while (left <= right) {
        const s32 middle = (left + right) >> 1;
        const u32 found = static_cast<u32>(m_keyMap[middle].KeySym);
        if (found == keySym) {
            virtualKey = m_keyMap[middle].VirtualKey;
            return true;
        }
        if (keySym < found)
            right = middle - 1;
        else
            left = middle + 1;
    }
    return false;
}

} // namespace eng
