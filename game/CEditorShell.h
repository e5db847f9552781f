#pragma once

// The game shell's side of the location editor: its device, the object panel (an image selector
// over the game's sprite sheets), the editor sheet "editor.bmp" and the drawing of sheet cells.
// LaunchEditor makes one for each editor, which owns it; the sheets other than the editor's own
// are the game's and are borrowed.

#include "editor/IEditorHost.h"
#include "game/CBitmap.h"

class CGame;

class CEditorShell : public IEditorHost {
public:
    explicit CEditorShell(CGame& game);

    eng::IEngineDevice* GetDevice() override;
    IEditorPanel* AddObjectPanel(eng::gui::IGUIElement* parent, const eng::core::rect<int>& rectangle, int columns,
                                 int rows, int cellWidth, int cellHeight, int id) override;
    qv::CPoint CellSource(EEditorSheet sheet, int cell) const override;
    void DrawSheetCell(EEditorSheet sheet, int cell, int x, int y) override;

    // The bitmap of a sheet; the editor sheet is this shell's own.
    CBitmap* Sheet(EEditorSheet sheet) const;

private:
    CGame& m_Game;
    mutable CBitmap m_EditorSheet;
};
