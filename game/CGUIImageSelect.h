#pragma once

// A palette of small pictures shown as a grid of equal cells, one page at a time, with buttons
// for the first, previous, next and last page, a label with the page number and count, and a
// label naming the picture under the mouse. A click selects a picture, which is framed. Every
// picture is a cell-sized part of a game bitmap, so a whole sprite sheet can feed the grid.
// CGUIImageSelect::Init must run once with the game's device before the first selector is made;
// the creator keeps its reference. The bitmaps are borrowed.
// It lives with the game shell because it draws through CBitmap.

#include "QVLib/CPoint.h"
#include "engine/array.h"
#include "engine/gui/IGUIElement.h"

#include <string>

class CBitmap;

namespace eng {
class IEngineDevice;
namespace gui {

class IGUIButton;
class IGUIStaticText;

class CGUIImageSelect : public IGUIElement {
public:
    struct TImgInfo {
        CBitmap* bitmap; // not owned
        qv::CPoint source;
        std::wstring name;
    };

    static void Init(IEngineDevice* device) { m_pDevice = device; }
    static IEngineDevice* m_pDevice;

    // Columns and rows below 1 become 1.
    CGUIImageSelect(IGUIElement* parent, const core::rect<s32>& rectangle, s32 columns, s32 rows, s32 cellWidth,
                    s32 cellHeight, s32 id);
    ~CGUIImageSelect() override;

    // Absorbs every event.
    bool OnEvent(const SEvent& event) override;
    void draw() override;

    bool AddImage(CBitmap* bitmap, const qv::CPoint& source, const std::wstring& name);
    void RemoveAllImages();
    // Below 0 is ignored.
    void SetSpacing(s32 pixels);
    s32 GetSpacing() const { return m_spacing; }
    // Taken for an existing picture.
    void SetSelected(s32 index);
    // A cell of the current page; the number of pictures is not checked.
    void SetSelected(s32 column, s32 row);
    s32 GetSelected() const { return m_selected; }
    // Within the page count; the selection moves to the page's first cell.
    void SetPage(s32 page);
    s32 GetPage() const { return m_page; }
    s32 GetPageCount() const { return m_pageCount; }
    // Selects the current page's first cell, updates the page label and notifies.
    void ChangePage();
    void RefreshLabel();

    IGUIStaticText* getNameLabel() const { return m_pNameLabel; }
    IGUIStaticText* getPageLabel() const { return m_pPageLabel; }
    IGUIButton* getPreviousButton() const { return m_pPrevious; }
    IGUIButton* getNextButton() const { return m_pNext; }
    IGUIButton* getFirstButton() const { return m_pFirst; }
    IGUIButton* getLastButton() const { return m_pLast; }

private:
    s32 pageSize() const { return m_columns * m_rows; }
    // The picture index of the grid cell under the point, -1 when none holds a picture.
    s32 pictureAt(s32 x, s32 y) const;
    void notify(s32 code, s32 value);

    s32 m_rows;
    s32 m_columns;
    s32 m_selected = 0;
    s32 m_cellWidth;
    s32 m_cellHeight;
    s32 m_spacing = 0;
    s32 m_page = 0;
    s32 m_pageCount = 0;
    core::array<TImgInfo> m_images;
    IGUIStaticText* m_pNameLabel = nullptr;
    IGUIStaticText* m_pPageLabel = nullptr;
    IGUIButton* m_pPrevious = nullptr;
    IGUIButton* m_pNext = nullptr;
    IGUIButton* m_pFirst = nullptr;
    IGUIButton* m_pLast = nullptr;
};

} // namespace gui
} // namespace eng
