#pragma once

// What the location editor needs of the game shell beyond the game context: the device (GUI
// environment, cursor, keyboard state), the object panel, the sheets' cell positions and the
// drawing of sheet cells over the map view. The shell gives one to each editor it makes, and the
// editor owns it; a test may give its own.

#include "QVLib/CPoint.h"
#include "editor/IEditorPanel.h"
#include "engine/rect.h"

namespace eng {
class IEngineDevice;
namespace gui {
class IGUIElement;
}
} // namespace eng

class IEditorHost {
public:
    virtual ~IEditorHost() = default;

    // The game's device; never null while an editor exists.
    virtual eng::IEngineDevice* GetDevice() = 0;
    // A new panel of columns x rows cells of cellWidth x cellHeight pixels inside parent, which
    // owns it.
    virtual IEditorPanel* AddObjectPanel(eng::gui::IGUIElement* parent, const eng::core::rect<int>& rectangle,
                                         int columns, int rows, int cellWidth, int cellHeight, int id) = 0;
    // The top-left corner of cell c of the sheet: ((c mod (W / 32)) x 32, (c div (W / 32)) x 32)
    // for a sheet W pixels wide; (0, 0) for a sheet that did not load.
    virtual qv::CPoint CellSource(EEditorSheet sheet, int cell) const = 0;
    // Cell c of the sheet with its top-left corner at screen (x, y), without clipping.
    virtual void DrawSheetCell(EEditorSheet sheet, int cell, int x, int y) = 0;
};
