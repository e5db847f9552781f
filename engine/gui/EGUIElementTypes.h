#pragma once

// The class number every GUI element carries, and the fixed table of their names that the GUI
// inspector shows.

#include "engine/engTypes.h"

namespace eng {
namespace gui {

enum EGUI_ELEMENT_KIND : u32 {
    EGUIET_ELEMENT = 0,
    EGUIET_BUTTON,
    EGUIET_CHECK_BOX,
    EGUIET_COMBO_BOX,
    EGUIET_CONTEXT_MENU,
    EGUIET_EDIT_BOX,
    EGUIET_FILE_OPEN_DIALOG,
    EGUIET_COLOR_SELECT_DIALOG,
    EGUIET_IN_OUT_FADER,
    EGUIET_IMAGE,
    EGUIET_LIST_BOX,
    EGUIET_MODAL_SCREEN,
    EGUIET_SCROLL_BAR,
    EGUIET_STATIC_TEXT,
    EGUIET_TAB,
    EGUIET_TAB_CONTROL,
    EGUIET_TOOL_BAR,
    EGUIET_WINDOW,
    EGUIET_TREE_VIEW,
    EGUIET_IMAGE_SELECT,
    EGUIET_NUM_BOX,
    EGUIET_OPTION_GROUP,
    EGUIET_STATIC_BACKGROUND,
    EGUIET_TEXT_BOX,
    EGUIET_KESTRUNE_WINDOW,
    EGUIET_X_BUTTON,
    EGUIET_EXTENDED_TEXT,
    EGUIET_PANEL,
    EGUIET_COUNT,
};

// EGUIET_COUNT names indexed by kind, then a null entry.
extern const wchar_t* const GUIElementTypeNames[EGUIET_COUNT + 1];

} // namespace gui
} // namespace eng
