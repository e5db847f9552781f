/*
 * Draws a node tree as indented rows and turns mouse input into selection, expansion and
 * scrolling. Painting and hit testing walk the same sequence, from the root's first child through
 * getNextVisible, and share the item height, indent width and vertical scroll position, so a
 * change to the row geometry has to be made in both. Sizes and scroll ranges are refreshed at the
 * start of each visible draw. A press only begins a drag; the release picks the row, toggles it if
 * needed and reports to the parent.
 */
#include "engine/gui/CGUITreeView.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/CGUIScrollBar.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIImageList.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

namespace {

// Yields 0 without an environment or skin, which gives the scroll bars no thickness.
s32 skinSize(IGUIEnvironment* environment, EGUI_DEFAULT_SIZE size)
{
    IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    return skin ? skin->getSize(size) : 0;
}

} // namespace

CGUITreeView::CGUITreeView(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle,
                           bool clip, bool drawBack, bool scrollBarVertical, bool scrollBarHorizontal)
    : IGUITreeView(environment, parent, id, rectangle), m_clip(clip), m_drawBack(drawBack)
{
    const s32 s = skinSize(environment, EGDS_SCROLLBAR_SIZE);
    const s32 w = m_relativeRect.getWidth();
    const s32 h = m_relativeRect.getHeight();
    // With both bars on, the corner square stays free: for a 200 by 100 view and s = 16 the
    // vertical bar covers (184, 0) to (200, 84) and the horizontal one (0, 84) to (184, 100).
    if (scrollBarVertical) {
        m_pScrollBarV = new CGUIScrollBar(false, environment, this, 0,
                                          core::rect<s32>(w - s, 0, w, scrollBarHorizontal ? h - s : h), !clip);
        m_pScrollBarV->setPos(0);
    }
    if (scrollBarHorizontal) {
        m_pScrollBarH = new CGUIScrollBar(true, environment, this, 1, core::rect<s32>(0, h - s, w - s, h), !clip);
        m_pScrollBarH->setPos(0);
    }
    // The root is never drawn as a row. It has to be expanded, because isVisible asks every
    // ancestor, and it has to exist before recalculateItemHeight, which counts rows from it.
    m_pRoot = new CGUITreeViewNode(this, nullptr);
    m_pRoot->m_expanded = true;
    recalculateItemHeight();
}

CGUITreeView::~CGUITreeView()
{
    if (m_pScrollBarV)
        m_pScrollBarV->drop();
    if (m_pScrollBarH)
        m_pScrollBarH->drop();
    if (m_pFont)
        m_pFont->drop();
    if (m_pIconFont)
        m_pIconFont->drop();
    if (m_pImageList)
        m_pImageList->drop();
    // The owner pointers are cleared before the drop, so the node destructors skip their look at
    // the view's selection while the view is being torn down.
    if (m_pRoot) {
        m_pSelected = nullptr;
        disown(m_pRoot);
        m_pRoot->drop();
    }
}

void CGUITreeView::disown(CGUITreeViewNode* node)
{
    node->m_pOwner = nullptr;
    for (u32 i = 0; i < node->m_children.size(); ++i)
        disown(node->m_children[i]);
}

IGUITreeViewNode* CGUITreeView::getRoot() const
{
    return m_pRoot;
}

// Only ever raises the row height: a smaller font, or null, leaves it as it is until a change of
// the skin font makes recalculateItemHeight start afresh.
void CGUITreeView::setIconFont(IGUIFont* font)
{
    replaceReference(m_pIconFont, font);
    if (m_pIconFont) {
        const s32 h = m_pIconFont->getDimension(L" ").height;
        if (h > m_itemHeight)
            m_itemHeight = h;
    }
}

void CGUITreeView::setImageList(IGUIImageList* imageList)
{
    replaceReference(m_pImageList, imageList);
    // The extra pixel keeps pictures in neighbouring rows apart. With pictures 16 high, a row
    // height of 15 or 16 becomes 17, while 17 stays.
    if (m_pImageList && m_pImageList->getImageSize().height >= m_itemHeight)
        m_itemHeight = m_pImageList->getImageSize().height + 1;
}

// Rebuilds the row height only when the skin's font has changed, but the indent and the scroll
// ranges on each call, since nodes may have been added or expanded in between.
void CGUITreeView::recalculateItemHeight()
{
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont() : nullptr;
    if (font != m_pFont) {
        replaceReference(m_pFont, font);
        // A font 12 high gives rows of 16; an icon font 18 high then raises that to 18, and
        // pictures 18 high to 19. The order matters, because each step compares with the result of
        // the one before.
        m_itemHeight = m_pFont ? m_pFont->getDimension(L"A").height + 4 : 0;
        if (m_pIconFont) {
            const s32 h = m_pIconFont->getDimension(L" ").height;
            if (h > m_itemHeight)
                m_itemHeight = h;
        }
        if (m_pImageList && m_pImageList->getImageSize().height >= m_itemHeight)
            m_itemHeight = m_pImageList->getImageSize().height + 1;
    }

    // The indent is odd in each case, from 9 to 15, so that the expander box, 4 pixels smaller,
    // has a true middle pixel for its plus and minus. Row height 12 gives 11, 13 gives 13, and 16
    // or more gives 15.
    if (m_itemHeight <= 8)
        m_indentWidth = 9;
    else if (m_itemHeight > 15)
        m_indentWidth = 15;
    else
        m_indentWidth = (m_itemHeight % 2 == 0) ? m_itemHeight - 1 : m_itemHeight;

    // Counts the rows reachable through expanded nodes; children of a collapsed node add nothing.
    // Ten rows of 16 in a view 100 high give a vertical maximum of 60.
    s32 visible = 0;
    for (IGUITreeViewNode* node = m_pRoot->getFirstChild(); node; node = node->getNextVisible())
        ++visible;
    m_totalItemHeight = m_itemHeight * visible;
    // The content width is not measured from the texts but taken as twice the view's width, so the
    // horizontal maximum equals the view's width.
    m_totalItemWidth = m_absoluteRect.getWidth() * 2;
    if (m_pScrollBarV)
        m_pScrollBarV->setMax(m_totalItemHeight - m_absoluteRect.getHeight());
    if (m_pScrollBarH)
        m_pScrollBarH->setMax(m_totalItemWidth - m_absoluteRect.getWidth());
}

void CGUITreeView::sendNodeEvent(EGUI_EVENT_CODE code, IGUITreeViewNode* node)
{
    m_pLastEventNode = node;
    sendGUIEvent(code);
    m_pLastEventNode = nullptr;
}

// Finds the row under the point, then moves the selection or toggles the node. With onlyHover the
// selection still follows the pointer, but nothing is toggled and no event is sent. A point that
// hits no row keeps the current selection, provided it is still visible.
void CGUITreeView::mouseAction(s32 x, s32 y, bool onlyHover)
{
    IGUITreeViewNode* const oldSelected = m_pSelected;
    IGUITreeViewNode* hit = nullptr;
    if (m_itemHeight != 0 && m_pScrollBarV) {
        // The 1 accounts for the frame line. With the view's top at 100, scroll position 20 and
        // rows of 16, y = 130 gives 49 / 16 = 3, the fourth visible row.
        const s32 row = (y - m_absoluteRect.upperLeft.y - 1 + m_pScrollBarV->getPos()) / m_itemHeight;
        if (row >= 0) {
            s32 index = 0;
            for (IGUITreeViewNode* node = m_pRoot->getFirstChild(); node; node = node->getNextVisible(), ++index) {
                if (index == row) {
                    hit = node;
                    break;
                }
            }
        }
    }

    const s32 xr = x - m_absoluteRect.upperLeft.x;
    if (hit) {
        // Levels start at 1 below the root. With an indent of 15, a level 2 row toggles for xr
        // from 16 to 29 and is selected from 31 on; 30 does neither.
        const s32 level = hit->getLevel();
        if (xr > level * m_indentWidth)
            m_pSelected = hit;
        if (!onlyHover && hit->hasChilds() && xr > (level - 1) * m_indentWidth && xr < level * m_indentWidth) {
            hit->setExpanded(!hit->getExpanded());
            if (m_pParent)
                sendNodeEvent(hit->getExpanded() ? EGET_TREEVIEW_NODE_EXPAND : EGET_TREEVIEW_NODE_COLLAPSE, hit);
        }
    }

    // Collapsing a node may have hidden the selected one below it. The selection is then dropped
    // here, ahead of the comparison, so that the parent also hears of this deselection.
    if (m_pSelected && !m_pSelected->isVisible())
        m_pSelected = nullptr;

    if (m_pParent && !onlyHover && m_pSelected != oldSelected) {
        // The deselection is reported before the new selection, and both come after an expansion
        // or collapse from the same click.
        if (oldSelected)
            sendNodeEvent(EGET_TREEVIEW_NODE_DESELECT, oldSelected);
        if (m_pSelected)
            sendNodeEvent(EGET_TREEVIEW_NODE_SELECT, m_pSelected);
    }
}

// The vertical bar is asked first. A bar that lies under the point but declines the event does not
// end the search.
bool CGUITreeView::offerToScrollBars(const SEvent& event, const core::vector2d<s32>& p)
{
    if (m_pScrollBarV && m_pScrollBarV->getAbsolutePosition().containsPoint(p) && m_pScrollBarV->OnEvent(event))
        return true;
    if (m_pScrollBarH && m_pScrollBarH->getAbsolutePosition().containsPoint(p) && m_pScrollBarH->OnEvent(event))
        return true;
    return false;
}

bool CGUITreeView::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_GUI_EVENT) {
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            // Losing the focus ends a drag, so later moves no longer change the selection. The
            // event itself is left unconsumed.
            m_selecting = false;
            return false;
        }
        // Needs no action beyond stopping the event here: draw and mouseAction read the bars'
        // positions afresh each time.
        if (event.Gui.Code == EGET_SCROLL_BAR_CHANGED &&
            (event.Gui.Caller == m_pScrollBarV || event.Gui.Caller == m_pScrollBarH))
            return true;
        return passToParent(event);
    }
    if (event.Kind != EK_MOUSE_INPUT)
        return passToParent(event);

    const core::vector2d<s32> p(event.Mouse.X, event.Mouse.Y);
    switch (event.Mouse.Event) {
    case MK_LEFT_DOWN:
        // While the view has the focus, a press outside its visible area gives the focus up and is
        // not consumed, and the scroll bars get their chance before a selection drag begins.
        if (m_pEnvironment->hasFocus(this)) {
            if (!m_absoluteClippingRect.containsPoint(p)) {
                m_pEnvironment->removeFocus(this);
                return false;
            }
            if (offerToScrollBars(event, p))
                return true;
        }
        m_selecting = true;
        m_pEnvironment->setFocus(this);
        return true;
    case MK_LEFT_UP:
        // The bars are offered the release first, so that letting go of one does not also select
        // the row at that height.
        if (m_pEnvironment->hasFocus(this) && offerToScrollBars(event, p))
            return true;
        m_selecting = false;
        m_pEnvironment->removeFocus(this);
        mouseAction(event.Mouse.X, event.Mouse.Y);
        return true;
    case MK_MOVED:
        if (m_selecting && m_absoluteRect.containsPoint(p)) {
            mouseAction(event.Mouse.X, event.Mouse.Y, true);
            return true;
        }
        return passToParent(event);
    case MK_WHEEL:
        // Scroll positions are pixels: a wheel value of 1 at position 50 leads to 40, towards the
        // top. The event counts as handled even without a vertical bar.
        if (m_pScrollBarV)
            m_pScrollBarV->setPos(m_pScrollBarV->getPos() - 10 * static_cast<s32>(event.Mouse.Wheel));
        return true;
    default:
        return passToParent(event);
    }
}

// Draws the connectors of one row: a horizontal stub, a vertical piece up to the sibling or parent
// above, and the pieces of ancestors' lines that pass through. Rows directly below the root get
// the stub alone.
void CGUITreeView::drawLines(const CGUITreeViewNode* node, const core::rect<s32>& row, const core::rect<s32>* clip)
{
    video::IVideoDriver* driver = m_pEnvironment->getVideoDriver();
    const video::SColor colour = m_pEnvironment->getSkin()->getColor(EGDC_3D_SHADOW);
    const s32 ih = m_itemHeight;
    const s32 indent = m_indentWidth;
    const s32 left = row.upperLeft.x;
    const s32 top = row.upperLeft.y;

    // This is the middle column of the parent's expander box. With an indent of 15 and left = 31,
    // x is 8; the parent's box covers 3 to 14 and has its middle at 8 too.
    s32 x = left - indent - (indent >> 1) - 1;
    const s32 y = top + (ih >> 1);
    // The stub stops short of the node's own box if it has one, otherwise 2 pixels before the
    // row's content.
    const s32 end = node->hasChilds() ? left - indent : left - 2;
    driver->draw2DRectangle(colour, core::rect<s32>(x, y, end, y + 1), clip);

    const CGUITreeViewNode* parent = node->m_pParent;
    if (!parent || parent->isRoot())
        return;
    // A first child's line starts just below the parent's box; a later child's reaches half a row
    // up, to the stub level of a row directly above it.
    const s32 from = (parent->getFirstChild() == node) ? top - ((ih - indent) >> 1) : top - (ih >> 1);
    driver->draw2DRectangle(colour, core::rect<s32>(x, from, x + 1, y + 1), clip);

    const CGUITreeViewNode* ancestor = parent;
    // Each step goes one indent left and one ancestor up. A level 4 node checks its ancestors at
    // levels 3 and 2, and a line is drawn only where that ancestor has a later sibling to connect
    // to.
    for (s32 step = node->getLevel() - 2; step > 0 && ancestor; --step) {
        x -= indent;
        if (ancestor->m_pParent && ancestor->m_pParent->getLastChild() != ancestor)
            driver->draw2DRectangle(colour, core::rect<s32>(x, top - (ih >> 1), x + 1, y + 1), clip);
        ancestor = ancestor->m_pParent;
    }
}

void CGUITreeView::draw()
{
    if (!m_visible)
        return;
    // Has to come first, because setExpanded and the insert methods change only the nodes and
    // leave row sizes and scroll ranges to this call.
    recalculateItemHeight();
    IGUISkin* skin = m_pEnvironment->getSkin();
    video::IVideoDriver* driver = m_pEnvironment->getVideoDriver();
    if (skin && driver) {
        const core::rect<s32>* clip = m_clip ? &m_absoluteClippingRect : nullptr;
        const core::rect<s32>& a = m_absoluteRect;
        const s32 s = skin->getSize(EGDS_SCROLLBAR_SIZE);
        drawFrame(clip);

        // Selection bars, pictures and texts are kept inside the frame and off the scroll bars by
        // this rectangle; boxes and lines use the plain clip.
        core::rect<s32> clientClip(a.upperLeft.x + 1, a.upperLeft.y + 1, a.lowerRight.x, a.lowerRight.y - 1);
        if (m_pScrollBarV)
            clientClip.lowerRight.x -= s;
        if (m_pScrollBarH)
            clientClip.lowerRight.y -= s;
        if (clip)
            clientClip.clipTo(*clip);

        const s32 vpos = m_pScrollBarV ? m_pScrollBarV->getPos() : 0;
        const s32 hpos = m_pScrollBarH ? m_pScrollBarH->getPos() : 0;
        core::rect<s32> row(a.upperLeft.x, a.upperLeft.y - vpos, a.lowerRight.x - s - hpos,
                            a.upperLeft.y + m_itemHeight - vpos);
        const s32 ih = m_itemHeight;

        for (IGUITreeViewNode* n = m_pRoot->getFirstChild(); n; n = n->getNextVisible()) {
            const CGUITreeViewNode* node = static_cast<const CGUITreeViewNode*>(n);
            row.upperLeft.x = a.upperLeft.x + 1 + node->getLevel() * m_indentWidth;
            // Rows outside the view are skipped, but the rectangle still advances below, since
            // each row's place depends on the count of rows before it.
            if (row.lowerRight.y >= a.upperLeft.y && row.upperLeft.y <= a.lowerRight.y) {
                const bool selected = n == m_pSelected;
                if (selected)
                    driver->draw2DRectangle(skin->getColor(EGDC_HIGH_LIGHT), row, &clientClip);
                if (node->hasChilds())
                    drawExpandBox(node, row, clip);
                if (skin->getFont())
                    drawNodeText(node, row, selected, clientClip);
                if (m_linesVisible)
                    drawLines(node, row, clip);
            }
            row.upperLeft.y += ih;
            row.lowerRight.y += ih;
        }
    }
    // Children come last, so the scroll bars are painted over the rows.
    IGUIElement::draw();
}

void CGUITreeView::drawFrame(const core::rect<s32>* clip)
{
    IGUISkin* skin = m_pEnvironment->getSkin();
    video::IVideoDriver* driver = m_pEnvironment->getVideoDriver();
    const core::rect<s32>& a = m_absoluteRect;
    const video::SColor shadow = skin->getColor(EGDC_3D_SHADOW);
    const video::SColor light = skin->getColor(EGDC_3D_HIGH_LIGHT);
    // The background goes first, as it would otherwise cover the edge lines. The light edges
    // follow the dark ones and so own the top right and bottom left corner pixels.
    if (m_drawBack)
        driver->draw2DRectangle(light, a, clip);
    driver->draw2DRectangle(shadow, core::rect<s32>(a.upperLeft.x, a.upperLeft.y, a.lowerRight.x, a.upperLeft.y + 1),
                            clip);
    driver->draw2DRectangle(shadow, core::rect<s32>(a.upperLeft.x, a.upperLeft.y, a.upperLeft.x + 1, a.lowerRight.y),
                            clip);
    driver->draw2DRectangle(light, core::rect<s32>(a.lowerRight.x - 1, a.upperLeft.y, a.lowerRight.x, a.lowerRight.y),
                            clip);
    driver->draw2DRectangle(light, core::rect<s32>(a.upperLeft.x, a.lowerRight.y - 1, a.lowerRight.x, a.lowerRight.y),
                            clip);
}

void CGUITreeView::drawExpandBox(const CGUITreeViewNode* node, const core::rect<s32>& row,
                                 const core::rect<s32>* clip)
{
    IGUISkin* skin = m_pEnvironment->getSkin();
    video::IVideoDriver* driver = m_pEnvironment->getVideoDriver();
    const video::SColor shadow = skin->getColor(EGDC_3D_SHADOW);
    const s32 indent = m_indentWidth;
    // With rows of 16 and an indent of 15 the box is 11 pixels square, starting 13 pixels left of
    // the content and 2 below the row's top.
    const s32 bl = row.upperLeft.x - indent + 2;
    const s32 bt = row.upperLeft.y + ((m_itemHeight - indent + 4) >> 1);
    const s32 bs = indent - 4;
    const s32 br = bl + bs;
    const s32 bb = bt + bs;
    driver->draw2DRectangle(shadow, core::rect<s32>(bl, bt, br, bt + 1), clip);
    driver->draw2DRectangle(shadow, core::rect<s32>(bl, bb - 1, br, bb), clip);
    driver->draw2DRectangle(shadow, core::rect<s32>(bl, bt, bl + 1, bb), clip);
    driver->draw2DRectangle(shadow, core::rect<s32>(br - 1, bt, br, bb), clip);
    const video::SColor mark = skin->getColor(EGDC_BUTTON_TEXT);
    const s32 my = bt + bs / 2;
    driver->draw2DRectangle(mark, core::rect<s32>(bl + 2, my, br - 2, my + 1), clip);
    // The horizontal bar alone is the minus; a collapsed node gets the vertical bar as well, which
    // makes it a plus.
    if (!node->getExpanded()) {
        const s32 mx = bl + bs / 2;
        driver->draw2DRectangle(mark, core::rect<s32>(mx, bt + 2, mx + 1, bb - 2), clip);
    }
}

void CGUITreeView::drawNodeText(const CGUITreeViewNode* node, const core::rect<s32>& row, bool selected,
                                const core::rect<s32>& clientClip)
{
    IGUISkin* skin = m_pEnvironment->getSkin();
    IGUIFont* font = skin->getFont();
    const s32 ih = m_itemHeight;
    const video::SColor colour = skin->getColor(selected ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT);
    core::rect<s32> text = row;
    // Two passes draw picture and icon in the order set by m_imageLeftOfIcon. Each part that is
    // drawn moves the left edge by its width plus 3, so a missing part leaves no gap before the
    // text.
    for (int pass = 0; pass < 2; ++pass) {
        const bool picturePass = (pass == 0) == m_imageLeftOfIcon;
        if (picturePass) {
            if (m_pImageList && node->getImageIndex() >= 0) {
                s32 index = node->getImageIndex();
                // A selected node without a selected picture keeps its normal one. A negative
                // normal index means no picture at all, even if a selected index is set.
                if (selected && node->getSelectedImageIndex() >= 0)
                    index = node->getSelectedImageIndex();
                const core::dimension2d<s32> size = m_pImageList->getImageSize();
                m_pImageList->draw(index,
                                   core::vector2d<s32>(text.upperLeft.x, text.upperLeft.y + ((ih - size.height) >> 1)),
                                   &clientClip);
                text.upperLeft.x += size.width + 3;
            }
        } else if (m_pIconFont && node->getIcon()[0]) {
            m_pIconFont->draw(node->getIcon(), text, colour, false, true, &clientClip);
            text.upperLeft.x += m_pIconFont->getDimension(node->getIcon()).width + 3;
        }
    }
    font->draw(node->getText(), text, colour, false, true, &clientClip);
}

} // namespace gui
} // namespace eng
