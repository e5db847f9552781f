#pragma once

// The codes of GUI events (the Gui part of eng::SEvent) and the message-box button flags.

#include "engine/SEvent.h"

namespace eng {
namespace gui {

// Completes the opaque declaration of engine/SEvent.h.
enum EGUI_EVENT_CODE : u32 {
    EGET_ELEMENT_FOCUS_LOST = 0, // caller is the root element
    EGET_ELEMENT_HOVERED = 1,
    EGET_ELEMENT_LEFT = 2,
    EGET_BUTTON_CLICKED = 3,
    EGET_SCROLL_BAR_CHANGED = 4,
    EGET_CHECKBOX_CHANGED = 5,
    EGET_LISTBOX_CHANGED = 6,
    EGET_LISTBOX_SELECTED_AGAIN = 7,
    EGET_FILE_SELECTED = 8,
    EGET_FILE_CHOOSE_DIALOG_CANCELLED = 9,
    // Dialog results: a window's getReturnValue and the code a closing dialog sends.
    EGET_MESSAGEBOX_YES = 10,
    EGET_MESSAGEBOX_NO = 11,
    EGET_MESSAGEBOX_OK = 12,
    EGET_MESSAGEBOX_CANCEL = 13, // also closed by the close button or Escape
    EGET_MESSAGEBOX_ABORT = 14,
    EGET_MESSAGEBOX_RETRY = 15,
    EGET_MESSAGEBOX_IGNORE = 16,
    EGET_EDITBOX_ENTER = 17,
    EGET_TAB_CHANGED = 18,
    EGET_MENU_ITEM_SELECTED = 19,
    EGET_COMBO_BOX_CHANGED = 20,
    EGET_TREEVIEW_NODE_EXPAND = 21,
    EGET_TREEVIEW_NODE_COLLAPSE = 22,
    EGET_TREEVIEW_NODE_DESELECT = 23,
    EGET_TREEVIEW_NODE_SELECT = 24,
};

// Bit flags, combined with "or".
enum EMESSAGE_BOX_BUTTON : u32 {
    EMBF_OK = 1,
    EMBF_CANCEL = 2,
    EMBF_YES = 4,
    EMBF_NO = 8,
    EMBF_ABORT = 16,
    EMBF_RETRY = 32,
    EMBF_IGNORE = 64,
};

} // namespace gui
} // namespace eng
