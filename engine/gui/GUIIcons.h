#pragma once

// The icon characters of the built-in bitmap font (U+0100..U+010F): widgets draw their small
// pictures as these characters. Each constant is the character and a terminating zero.

namespace eng {
namespace gui {

constexpr wchar_t GUI_ICON_WINDOW_RESTORE[] = {0x0102, 0};
constexpr wchar_t GUI_ICON_WINDOW_CLOSE[] = {0x0103, 0};
constexpr wchar_t GUI_ICON_WINDOW_MINIMIZE[] = {0x0104, 0};
constexpr wchar_t GUI_ICON_CURSOR_UP[] = {0x0105, 0};
constexpr wchar_t GUI_ICON_CURSOR_DOWN[] = {0x0106, 0};
constexpr wchar_t GUI_ICON_CURSOR_LEFT[] = {0x0107, 0};
constexpr wchar_t GUI_ICON_CURSOR_RIGHT[] = {0x0108, 0};
constexpr wchar_t GUI_ICON_CHECK_BOX_CHECKED[] = {0x0109, 0};
constexpr wchar_t GUI_ICON_FILE[] = {0x010E, 0};
constexpr wchar_t GUI_ICON_DIRECTORY[] = {0x010F, 0};

} // namespace gui
} // namespace eng
