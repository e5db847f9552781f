#pragma once

// The editor's object panel as the editor sees it: a grid of pictures cut from the game's sprite
// sheets, one page at a time, with one selected entry. The game shell makes it (its image selector
// draws through the shell's bitmaps) as a child of the editor's tool-bar window, which owns it; the
// editor only borrows it while that window lives.

#include "QVLib/CPoint.h"

#include <string>

namespace eng {
namespace gui {
class IGUIElement;
}
} // namespace eng

// The sheets the panel and the editor's markers take their pictures from.
enum EEditorSheet {
    ESH_EDITOR = 0, // "editor.bmp": 0 drag marker, 1 eraser, 2 properties, 3 drag marker while erasing
    ESH_TERRAIN,
    ESH_OBJECTS,
    ESH_MONSTERS,
    ESH_NPC,
    ESH_ITEMS,
};

class IEditorPanel {
public:
    virtual ~IEditorPanel() = default;

    virtual eng::gui::IGUIElement* GetElement() = 0;
    // Appends a picture: the 32 x 32 part of the sheet whose top-left corner is source. The first
    // picture added to an empty panel becomes the selected one, on page 0.
    virtual void AddImage(EEditorSheet sheet, const qv::CPoint& source, const std::wstring& caption) = 0;
    virtual void RemoveAllImages() = 0;
    // Pixels between cells; below 0 is ignored.
    virtual void SetSpacing(int pixels) = 0;
    // The selected entry counted from 0 over all pages, -1 when none.
    virtual int GetSelected() const = 0;
    virtual int GetPage() const = 0;
};
