/*
 * Translates the editor's sheet names and cell numbers into bitmaps and pixel positions. Sheet is
 * the one place where a name becomes a bitmap; the panel's AddImage, CellSource and DrawSheetCell
 * all go through it. The panel and its pictures refer back to the shell, so the shell must outlive
 * them.
 */
#include "game/CEditorShell.h"

#include "engine/ITexture.h"
#include "game/CGUIImageSelect.h"
#include "game/CGame.h"

namespace {

constexpr int SheetCell = 32;

// The image selector as the editor's object panel; a GUI element owned by its parent.
class CEditorPanel : public eng::gui::CGUIImageSelect, public IEditorPanel {
public:
    CEditorPanel(const CEditorShell& shell, eng::gui::IGUIElement* parent, const eng::core::rect<int>& rectangle,
                 int columns, int rows, int cellWidth, int cellHeight, int id)
        : CGUIImageSelect(parent, rectangle, columns, rows, cellWidth, cellHeight, id), m_Shell(shell)
    {
    }

    eng::gui::IGUIElement* GetElement() override { return this; }
    void AddImage(EEditorSheet sheet, const qv::CPoint& source, const std::wstring& caption) override
    {
        // The selector keeps this bitmap pointer and draws through it later. For ESH_EDITOR it
        // points into the shell itself.
        CGUIImageSelect::AddImage(m_Shell.Sheet(sheet), source, caption);
    }
    // The class name is needed in these forwarding methods: without it each would call itself
    // without end.
    void RemoveAllImages() override { CGUIImageSelect::RemoveAllImages(); }
    void SetSpacing(int pixels) override { CGUIImageSelect::SetSpacing(pixels); }
    int GetSelected() const override { return CGUIImageSelect::GetSelected(); }
    int GetPage() const override { return CGUIImageSelect::GetPage(); }

private:
    const CEditorShell& m_Shell;
};

} // namespace

CEditorShell::CEditorShell(CGame& game) : m_Game(game)
{
    m_EditorSheet.Load(L"editor.bmp", true);
    m_EditorSheet.SetClipSize(qv::CSize(SheetCell, SheetCell));
}

eng::IEngineDevice* CEditorShell::GetDevice()
{
    return m_Game.GetDevice();
}

IEditorPanel* CEditorShell::AddObjectPanel(eng::gui::IGUIElement* parent, const eng::core::rect<int>& rectangle,
                                           int columns, int rows, int cellWidth, int cellHeight, int id)
{
    auto* panel = new CEditorPanel(*this, parent, rectangle, columns, rows, cellWidth, cellHeight, id);
    // Gives up the creator's reference, which leaves the panel to its parent; the returned pointer
    // is borrowed.
    panel->drop();
    return panel;
}

CBitmap* CEditorShell::Sheet(EEditorSheet sheet) const
{
    switch (sheet) {
    case ESH_EDITOR:
        return &m_EditorSheet;
    case ESH_TERRAIN:
        return &m_Game.GetBitmap(BMP_TERRAIN);
    case ESH_OBJECTS:
        return &m_Game.GetBitmap(BMP_OBJECTS);
    case ESH_MONSTERS:
        return &m_Game.GetBitmap(BMP_MONSTERS);
    case ESH_NPC:
        return &m_Game.GetBitmap(BMP_NPC);
    case ESH_ITEMS:
        return &m_Game.GetBitmap(BMP_ITEMS);
    }
    // A value that matches no case gets the editor sheet, so the result is never null and callers
    // use it untested.
    return &m_EditorSheet;
}

qv::CPoint CEditorShell::CellSource(EEditorSheet sheet, int cell) const
{
    const CBitmap* bitmap = Sheet(sheet);
    if (!bitmap->GetTexture() || cell < 0)
        return qv::CPoint(0, 0);
    const int columns = static_cast<int>(bitmap->GetTexture()->getOriginalSize().width) / SheetCell;
    // A texture narrower than one cell gives 0 columns, which must not reach the divisions below.
    if (columns <= 0)
        return qv::CPoint(0, 0);
    // Cells run row by row: in a sheet 256 pixels wide there are 8 columns, so cell 19 is column 3
    // of row 2, at (96, 64).
    return qv::CPoint((cell % columns) * SheetCell, (cell / columns) * SheetCell);
}

void CEditorShell::DrawSheetCell(EEditorSheet sheet, int cell, int x, int y)
{
    CBitmap* bitmap = Sheet(sheet);
    if (!bitmap->GetTexture())
        return;
    const qv::CPoint source = CellSource(sheet, cell);
    // The clip stays set on the bitmap afterwards, so other users of the sheet must set their own
    // before drawing.
    bitmap->SetClip(source.x, source.y, SheetCell, SheetCell);
    bitmap->Draw(x, y, nullptr);
}
