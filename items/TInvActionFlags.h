#pragma once

// What the inventory window does with a left click on an item (EInvMode), and what it does after
// a click has been handled (TInvActionFlags). The hero's reading may change the flags: a scroll asks
// for the identify or uncurse mode. Both live here because the hero's item actions and the window
// share them.

#include <cstdint>

enum EInvMode : int32_t {
    INV_BROWSE = 0,      // drag and drop
    INV_READ = 1,        // reads the clicked item
    INV_EATDRINK = 2,    // eats or drinks the clicked item
    INV_REPAIR = 3,      // repairs the clicked item for gold
    INV_IDENTIFY = 4,    // identifies the clicked item, then browse
    INV_UNCURSE = 5,     // lifts the clicked item's curse, then browse
    INV_DIP_ITEM = 6,    // remembers the item to dip, then INV_DIP_LIQUID
    INV_DIP_LIQUID = 7,  // dips the remembered item into the clicked liquid
    INV_CHOOSE = 8,      // selects the clicked item and closes; values above 8 act the same
};

// Built fresh for every click.
struct TInvActionFlags {
    bool m_bDestroy = false; // remove one piece of the clicked item
    bool m_bClose = true;    // close the window
    int32_t m_NewMode = -1;  // switch to this mode (-1: none); wins over m_bClose
};
