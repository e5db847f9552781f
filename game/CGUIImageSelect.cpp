/*
 * Shows pictures cut from sprite sheets as a paged grid in which one can be picked. The pictures
 * form one flat list, and a grid cell maps to the index column + columns * (row + rows * page);
 * hit testing, selection and drawing must all keep to this formula. Input changes the state first
 * and then posts a user event, with code 21 for a picked picture and 22 for the page buttons,
 * while the setters post nothing. The static device must be set before an element is made, because
 * the GUI environment comes from it.
 */
#include "game/CGUIImageSelect.h"

#include "engine/IEngineDevice.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CBitmap.h"

#include <cwchar>

namespace eng {
namespace gui {

// Shared by all selectors and read when one is constructed.
IEngineDevice* CGUIImageSelect::m_pDevice = nullptr;

namespace {

// A free function, since it supplies an argument for the base class before the members of the
// element exist.
IGUIEnvironment* DeviceEnvironment()
{
    return CGUIImageSelect::m_pDevice ? CGUIImageSelect::m_pDevice->getGUIEnvironment() : nullptr;
}

} // namespace

CGUIImageSelect::CGUIImageSelect(IGUIElement* parent, const core::rect<s32>& rectangle, s32 columns, s32 rows,
                                 s32 cellWidth, s32 cellHeight, s32 id)
    : IGUIElement(EGUIET_IMAGE_SELECT, DeviceEnvironment(), parent, id, rectangle),
      m_rows(rows < 1 ? 1 : rows), m_columns(columns < 1 ? 1 : columns), m_cellWidth(cellWidth),
      m_cellHeight(cellHeight)
{
    IGUIEnvironment* env = m_pEnvironment;
    // Without an environment there are no labels or buttons, so the other methods test those
    // pointers before use.
    if (!env)
        return;
    const s32 R = rectangle.lowerRight.x, B = rectangle.lowerRight.y, W = rectangle.getWidth();
    m_pNameLabel = env->addStaticText(L"", core::rect<s32>(5, B - 80, W - 5, B - 60), false, false, this, -1, false);
    m_pPageLabel = env->addStaticText(L"", core::rect<s32>(5, B - 105, W - 5, B - 85), false, false, this, -1, false);
    m_pFirst = env->addButton(core::rect<s32>(R - 100, B - 105, R - 80, B - 85), this, -1, L"|<");
    m_pPrevious = env->addButton(core::rect<s32>(R - 75, B - 105, R - 55, B - 85), this, -1, GUI_ICON_CURSOR_LEFT);
    m_pNext = env->addButton(core::rect<s32>(R - 50, B - 105, R - 30, B - 85), this, -1, GUI_ICON_CURSOR_RIGHT);
    m_pLast = env->addButton(core::rect<s32>(R - 25, B - 105, R - 5, B - 85), this, -1, L">|");
    IGUIButton* buttons[] = {m_pFirst, m_pPrevious, m_pNext, m_pLast};
    for (IGUIButton* button : buttons)
        if (button)
            button->setOverrideFont(env->getBuiltInFont());
}

CGUIImageSelect::~CGUIImageSelect() = default;

bool CGUIImageSelect::AddImage(CBitmap* bitmap, const qv::CPoint& source, const std::wstring& name)
{
    // The position in this list is the index that selection and events report, so the order of the
    // calls matters to the owner.
    m_images.pushBack(TImgInfo{bitmap, source, name});
    m_page = 0;
    m_pageCount = static_cast<s32>(m_images.size()) / pageSize() + 1;
    // The first picture added becomes the selection; later ones leave it alone.
    if (m_selected < 0)
        m_selected = 0;
    if (m_pPageLabel) {
        wchar_t label[64];
        // The page was just set to 0, which is shown as 1. The casts to long match %li.
        std::swprintf(label, 64, L"%li/%li", 1L, static_cast<long>(m_pageCount));
        m_pPageLabel->setText(label);
    }
    if (m_pNameLabel)
        m_pNameLabel->setText(L"");
    return true;
}

void CGUIImageSelect::RemoveAllImages()
{
    m_images.clear();
    // -1 means no selection, and lets the next AddImage select its picture.
    m_selected = -1;
    m_pageCount = 0;
    m_page = 0;
    if (m_pNameLabel)
        m_pNameLabel->setText(L"");
}

void CGUIImageSelect::SetSpacing(s32 pixels)
{
    // A negative value is ignored and the old spacing stays.
    if (pixels >= 0)
        m_spacing = pixels;
}

void CGUIImageSelect::SetSelected(s32 index)
{
    // An index outside the list leaves the selection as it was.
    if (index >= 0 && index < static_cast<s32>(m_images.size()))
        m_selected = index;
}

void CGUIImageSelect::SetSelected(s32 column, s32 row)
{
    if (column >= 0 && row >= 0 && column < m_columns && row < m_rows)
        m_selected = column + m_columns * (row + m_rows * m_page);
}

void CGUIImageSelect::SetPage(s32 page)
{
    // After RemoveAllImages the page count is 0, so every page is refused until a picture is
    // added.
    if (page >= 0 && page < m_pageCount) {
        m_page = page;
        m_selected = page * pageSize();
    }
}

void CGUIImageSelect::RefreshLabel()
{
    if (!m_pPageLabel)
        return;
    wchar_t label[64];
    std::swprintf(label, 64, L"%li/%li", static_cast<long>(m_page + 1), static_cast<long>(m_pageCount));
    m_pPageLabel->setText(label);
}

// Expects m_page to be set already. It moves the selection to the first index of that page, for
// example 24 for page 2 at 12 pictures a page, and then tells the owner.
void CGUIImageSelect::ChangePage()
{
    m_selected = m_page * pageSize();
    RefreshLabel();
    notify(22, m_page);
}

// Callers update the members first, so a listener that asks for the selection or page gets the new
// value.
void CGUIImageSelect::notify(s32 code, s32 value)
{
    if (!m_pEnvironment)
        return;
    SEvent event;
    event.Kind = EK_USER_EVENT;
    event.User.Data1 = code;
    event.User.Data2 = value;
    m_pEnvironment->postEventFromUser(event);
}

s32 CGUIImageSelect::pictureAt(s32 x, s32 y) const
{
    // A step is the cell plus its spacing, so the gap to the right of or below a picture belongs
    // to it. With cells of 32 and a spacing of 4, a point 70 pixels in gives 70 / 36 = column 1.
    const s32 column = (x - m_absoluteRect.upperLeft.x) / (m_cellWidth + m_spacing);
    const s32 row = (y - m_absoluteRect.upperLeft.y) / (m_cellHeight + m_spacing);
    // Points just left of or above the grid count as its first column or row (truncation); further out none,
    // so a point left of the grid never lands on a picture of another page.
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return -1;
    const s32 index = column + m_columns * (row + m_rows * m_page);
    // A page that is not full has cells without a picture, which count as a miss.
    if (index >= static_cast<s32>(m_images.size()))
        return -1;
    return index;
}

bool CGUIImageSelect::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_MOUSE_INPUT) {
        const s32 index = pictureAt(event.Mouse.X, event.Mouse.Y);
        // A press that hits no picture keeps the selection and posts nothing.
        if (event.Mouse.Event == MK_LEFT_DOWN && index >= 0) {
            m_selected = index;
            notify(21, m_selected);
        } else if (event.Mouse.Event == MK_MOVED && m_pNameLabel) {
            // Moving off the pictures clears the name again.
            m_pNameLabel->setText(index >= 0 ? m_images[static_cast<u32>(index)].name.c_str() : L"");
        }
    } else if (event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_BUTTON_CLICKED) {
        const IGUIElement* caller = event.Gui.Caller;
        if (m_pPrevious && caller == m_pPrevious) {
            // On the first page this button does nothing, so no event is posted.
            if (m_page > 0) {
                --m_page;
                ChangePage();
            }
        } else if (m_pNext && caller == m_pNext) {
            if (m_page < m_pageCount - 1) {
                ++m_page;
                ChangePage();
            }
        } else if (m_pFirst && caller == m_pFirst) {
            // Goes through ChangePage even from page 0, so the selection returns to the first
            // picture and event 22 is posted again.
            m_page = 0;
            ChangePage();
        } else if (m_pLast && caller == m_pLast) {
            m_page = m_pageCount - 1;
            ChangePage();
        }
    }
    // Reports every event as handled, including those no branch above acts on.
    return true;
}

void CGUIImageSelect::draw()
{
    if (!isVisible() || !m_pEnvironment)
        return;
    IGUISkin* skin = m_pEnvironment->getSkin();
    video::IVideoDriver* driver = m_pEnvironment->getVideoDriver();
    const s32 x0 = m_absoluteRect.upperLeft.x, y0 = m_absoluteRect.upperLeft.y;
    const core::rect<s32>& clip = m_absoluteClippingRect;
    if (skin && m_pNameLabel) {
        core::rect<s32> back = m_pNameLabel->getAbsolutePosition();
        // The pane reaches 5 pixels past the label on both sides, and is drawn before the label,
        // which comes with the children at the end.
        back.upperLeft.x -= 5;
        back.lowerRight.x += 5;
        skin->draw3DSunkenPane(this, video::SColor(0xC45A5A5Au), false, true, back);
    }
    if (driver && !m_images.empty() && m_selected >= 0) {
        // The place within the page: with 12 pictures a page in 4 columns, selection 17 on page 1
        // gives 5, which is column 1 of row 1.
        const s32 d = m_selected - m_page * pageSize();
        const s32 left = x0 + (d % m_columns) * (m_cellWidth + m_spacing) - 1;
        const s32 top = y0 + (d / m_columns) * (m_cellHeight + m_spacing) - 1;
        const video::SColor red(0xFFFF0000u), green(0xFF00FF00u);
        // Starts one pixel outside the cell and is two pixels larger each way. The picture is
        // drawn over it afterwards, so a one-pixel frame remains visible.
        driver->draw2DRectangle(core::rect<s32>(left, top, left + m_cellWidth + 2, top + m_cellHeight + 2), red,
                                green, green, red);
    }
    for (s32 r = 0; r < m_rows; ++r) {
        for (s32 c = 0; c < m_columns; ++c) {
            const s32 index = c + m_columns * (r + m_rows * m_page);
            if (index < 0 || index >= static_cast<s32>(m_images.size()))
                continue;
            const TImgInfo& info = m_images[static_cast<u32>(index)];
            // An entry without a bitmap stays blank but keeps its index, so it can still be
            // picked.
            if (!info.bitmap)
                continue;
            // Several pictures may share one sheet, so the source area is set anew before each
            // Draw.
            info.bitmap->SetClip(info.source.x, info.source.y, m_cellWidth, m_cellHeight);
            info.bitmap->Draw(x0 + c * (m_cellWidth + m_spacing), y0 + r * (m_cellHeight + m_spacing), &clip);
        }
    }
    // Draws the labels and buttons last, over the pane and the pictures.
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
