/*
 * Draws shadowed text, gauges, tables, tiled backgrounds and frames straight through the driver,
 * font or bitmap passed in. Text3D is the base for the other text: Value3D and Table3D place their
 * pieces with it, after measuring with the same font. No state is kept here, but Texturize changes
 * the clip of the caller's bitmap. Later drawing covers earlier drawing, so the order of calls
 * inside each routine matters.
 */
#include "game/Gfx.h"

#include "QVLib/CConsoleManager.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"
#include "game/CBitmap.h"
#include "game/EngineWrap.h"

#include <algorithm>
#include <iostream>

namespace Gfx {

namespace {

constexpr int TileSize = 100;

// The default is looked up at each call, so a change of default font takes effect at once. It may
// itself be null, which is why callers test the result again.
eng::gui::IGUIFont* FontOrDefault(eng::gui::IGUIFont* font)
{
    return font ? font : eng::gui::IGUIFontFactory::DefaultFont;
}

// The cells of a table row: the pieces between the "|" separators, empty ones included.
std::vector<std::wstring> SplitCells(const std::wstring& row)
{
    // "a||b" gives "a", an empty cell and "b"; an empty row gives one empty cell. Keeping empty
    // pieces holds the later cells in their columns.
    std::vector<std::wstring> cells;
    size_t start = 0;
    for (;;) {
        const size_t bar = row.find(L'|', start);
        cells.push_back(row.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos)
            return cells;
        start = bar + 1;
    }
}

} // namespace

void SimpleText(const wchar_t* text)
{
    std::wcout << qv::cyan << (text ? text : L"") << qv::eendl;
}

void Text3D(const std::wstring& text, eng::core::rect<int> rect, eng::video::SColor colour, eng::gui::IGUIFont* font,
            bool hcenter, bool vcenter)
{
    font = FontOrDefault(font);
    if (!font)
        return;
    const eng::core::rect<int> shadow(rect.upperLeft.x + 1, rect.upperLeft.y + 1, rect.lowerRight.x + 1,
                                      rect.lowerRight.y + 1);
    // The shadow goes first, so the coloured text lies on top of it.
    font->draw(text.c_str(), shadow, eng::video::SColor(ShadowColor), hcenter, vcenter, nullptr);
    font->draw(text.c_str(), rect, colour, hcenter, vcenter, nullptr);
}

int GetText3DWidth(const std::wstring& text, eng::gui::IGUIFont* font)
{
    font = FontOrDefault(font);
    return font ? font->getDimension(text.c_str()).width : 0;
}

void Value3D(const std::wstring& label, const std::wstring& value, const qv::CPoint& pos,
             eng::video::SColor labelColour, eng::video::SColor valueColour, eng::gui::IGUIFont*)
{
    Text3D(label + L":", MakeTVRect(pos.x, pos.y, 100, 20), labelColour, nullptr, false, false);
    // The colon is not measured, so the 7 pixels have to hold both it and the gap. A label 40
    // pixels wide at x = 10 puts the value at 57.
    const int valueX = pos.x + GetText3DWidth(label, nullptr) + 7;
    Text3D(value, MakeTVRect(valueX, pos.y, 100, 20), valueColour, nullptr, false, false);
}

void SkillBar(int x, int y, unsigned p1, unsigned w1, unsigned p2, unsigned w2, eng::video::IVideoDriver* driver)
{
    if (!driver)
        return;
    // The division is done in floating point, because an integer p1 / 100 would be 0 below 100
    // percent: 50 percent of 75 gives 37. Nothing caps the share, so 150 percent draws a bar
    // longer than w1.
    const int length1 = static_cast<int>(static_cast<long double>(p1) / 100 * w1);
    const int length2 = static_cast<int>(static_cast<long double>(p2) / 100 * w2);
    driver->draw2DRectangle(eng::video::SColor(GaugeColor1), MakeTVRect(x, y, length1, 3));
    driver->draw2DRectangle(eng::video::SColor(GaugeColor2), MakeTVRect(x, y + 5, length2, 3));
}

void Table3D(int x, int y, const std::wstring& title, const std::vector<TTableColInfo>& columns,
             const std::vector<std::wstring>& rows, eng::gui::IGUIFont* font, eng::video::IVideoDriver* driver,
             unsigned short indent)
{
    if (!driver)
        return;
    eng::gui::IGUIFont* measure = FontOrDefault(font);
    // The sample text has a capital and descending letters, so the height suits both. Without a
    // font the rows shrink to the 6 pixels of padding and the grid is still drawn.
    const int h = measure ? measure->getDimension(L"Ryj").height : 0;
    const int rowHeight = h + 6;
    // One row more than the entries, for the title: with h = 12 and 3 entries the grid is 4 x 18 =
    // 72 pixels high.
    const int bottom = y + static_cast<int>(rows.size() + 1) * rowHeight;
    // Running sums of the widths: columns of 50 and 80 at x = 10 give 10, 60, 140. The extra entry
    // keeps left.back() valid even without columns.
    std::vector<int> left(columns.size() + 1, x); // left edge of each column, and the right edge
    for (size_t i = 0; i < columns.size(); ++i)
        left[i + 1] = left[i] + columns[i].m_Width;
    const int width = left.back() - x;
    const eng::video::SColor grid(GridColor);

    // The title row has no inner vertical lines.
    for (size_t i = 0; i <= columns.size(); ++i) {
        const bool outer = i == 0 || i == columns.size();
        driver->draw2DLine(eng::core::vector2d<int>(left[i], outer ? y : y + rowHeight),
                           eng::core::vector2d<int>(left[i], bottom), grid);
    }
    // Every row has a line above it and the last one also a line below: 3 entries and the title
    // take 5 lines.
    for (size_t r = 0; r <= rows.size() + 1; ++r) {
        const int lineY = y + static_cast<int>(r) * rowHeight;
        driver->draw2DLine(eng::core::vector2d<int>(x, lineY), eng::core::vector2d<int>(x + width, lineY), grid);
    }

    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::wstring> cells = SplitCells(rows[r]);
        // r + 1 skips the title row; the 3 pixels are the upper half of the padding in rowHeight.
        const int cellY = y + 3 + static_cast<int>(r + 1) * rowHeight;
        // Both limits are needed: a short row leaves its remaining columns blank, and a long one
        // must not read past columns.
        for (size_t k = 0; k < cells.size() && k < columns.size(); ++k) {
            const int cellX = left[k] + 3 + (k == 0 ? indent : 0);
            Text3D(cells[k], MakeTVRect(cellX, cellY, columns[k].m_Width - 6, h), eng::video::SColor(CellTextColor),
                   font, false, false);
        }
    }
    Text3D(title, MakeTVRect(x + 3, y + 3, width, rowHeight), eng::video::SColor(TableTitleColor), font, true, false);
}

void Texturize(int x, int y, int width, int height, CBitmap& bitmap, unsigned char alpha,
               const eng::core::rect<int>* clip)
{
    if (width <= 0 || height <= 0)
        return;
    for (int top = 0; top < height; top += TileSize) {
        // A height of 250 is covered by tiles of 100, 100 and 50.
        const int tileHeight = std::min(TileSize, height - top);
        for (int leftX = 0; leftX < width; leftX += TileSize) {
            const int tileWidth = std::min(TileSize, width - leftX);
            // Set anew for each piece, since the edge pieces are smaller than the full tile before
            // them.
            bitmap.SetClip(0, 0, tileWidth, tileHeight);
            if (alpha == 255)
                bitmap.Draw(x + leftX, y + top, clip);
            else
                bitmap.Blend(x + leftX, y + top, alpha, clip);
        }
    }
}

void DrawFrame(int x, int y, int width, int height, eng::video::IVideoDriver* driver)
{
    if (!driver)
        return;
    driver->draw2DRectangleOutlineFast(MakeTVRect(x + 1, y + 1, width - 1, height - 1),
                                       eng::video::SColor(FrameDarkColor));
    // Drawn second, so the light outline wins at the pixels where the two cross.
    driver->draw2DRectangleOutlineFast(MakeTVRect(x, y, width - 1, height - 1), eng::video::SColor(GridColor));
}

} // namespace Gfx
