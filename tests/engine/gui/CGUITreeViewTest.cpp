/*
 * Exercises the tree view at two levels: the node structure through the API, and the widget
 * through clicks, wheel steps and rendered pixels. Visible and Children flatten a tree into text
 * lists, so that order can be compared in one step. TreeFixture builds a small collapsed tree and
 * caches the row height and indentation, from which its helpers compute window coordinates. The
 * pixel tests compare two frames that differ in one setting, because the colours come from the
 * skin.
 */
#include <gtest/gtest.h>

#include "engine/IImage.h"
#include "engine/ITexture.h"
#include "engine/gui/CGUIScrollBar.h"
#include "engine/gui/CGUITreeView.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIImageList.h"

#include "common/WidgetTestDevice.h"

#include <string>
#include <vector>

namespace {

using eng::s32;
using eng::u32;
using eng::core::dimension2d;
using eng::core::rect;
namespace gui = eng::gui;

// Texts of the visible nodes in display order.
std::vector<std::wstring> Visible(gui::IGUITreeView* view)
{
    // The walk begins at the root's first child, so the root itself is not listed.
    std::vector<std::wstring> out;
    for (gui::IGUITreeViewNode* n = view->getRoot()->getFirstChild(); n; n = n->getNextVisible())
        out.push_back(n->getText());
    return out;
}

std::vector<std::wstring> Children(gui::IGUITreeViewNode* node)
{
    // Follows siblings at one level only, whether or not the node is expanded.
    std::vector<std::wstring> out;
    for (gui::IGUITreeViewNode* n = node->getFirstChild(); n; n = n->getNextSibling())
        out.push_back(n->getText());
    return out;
}

struct CCounted : eng::IReferenceCounted {
    // The cast to int lets the count be compared with plain literals.
    int count() const { return static_cast<int>(getReferenceCount()); }
};

TEST(CGUITreeViewTest, NodeOperations)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    gui::IGUITreeView* view = dev.env->addTreeView(rect<s32>(0, 0, 200, 200));
    gui::IGUITreeViewNode* root = view->getRoot();
    EXPECT_TRUE(root->isRoot());
    EXPECT_EQ(root->getLevel(), 0);
    // The order grows as b; a b; a b d; a b c d; 0 a b c d.
    gui::IGUITreeViewNode* b = root->addChildBack(L"b");
    gui::IGUITreeViewNode* a = root->addChildFront(L"a");
    gui::IGUITreeViewNode* d = root->addChildBack(L"d", nullptr, 3, 4);
    root->insertChildAfter(b, L"c");
    root->insertChildBefore(a, L"0");
    EXPECT_EQ(Children(root), (std::vector<std::wstring>{L"0", L"a", L"b", L"c", L"d"}));
    gui::IGUITreeViewNode* a1 = a->addChildBack(L"a1");
    EXPECT_EQ(root->insertChildBefore(a1, L"x"), nullptr) << "not a child of root";
    EXPECT_EQ(root->getChildCount(), 5u);
    // The root is level 0, so a is level 1 and its child a1 level 2.
    EXPECT_EQ(a1->getLevel(), 2);
    EXPECT_EQ(a1->getParent(), a);
    EXPECT_EQ(a1->getOwner(), view);

    // The first child can't go up, the last can't go down, and a1 is a grandchild, so root refuses
    // to move it.
    EXPECT_FALSE(root->moveChildUp(root->getFirstChild()));
    EXPECT_FALSE(root->moveChildDown(d));
    EXPECT_FALSE(root->moveChildUp(a1));
    // Moving b up gives 0 b a c d; moving the first child down then gives b 0 a c d.
    EXPECT_TRUE(root->moveChildUp(b));
    EXPECT_TRUE(root->moveChildDown(root->getFirstChild()));
    EXPECT_EQ(Children(root), (std::vector<std::wstring>{L"b", L"0", L"a", L"c", L"d"}));
    EXPECT_EQ(b->getPrevSibling(), nullptr);
    EXPECT_EQ(d->getNextSibling(), nullptr);
    EXPECT_EQ(root->getNextSibling(), nullptr);

    // Display order skips the children of collapsed nodes.
    a1->addChildBack(L"a1x");
    a->addChildBack(L"a2");
    EXPECT_EQ(Visible(view), (std::vector<std::wstring>{L"b", L"0", L"a", L"c", L"d"}));
    EXPECT_FALSE(a1->isVisible());
    a->setExpanded(true);
    // a1 is still collapsed, so its child a1x stays out of the list although a is open.
    EXPECT_EQ(Visible(view), (std::vector<std::wstring>{L"b", L"0", L"a", L"a1", L"a2", L"c", L"d"}));
    a1->setExpanded(true);
    EXPECT_EQ(Visible(view), (std::vector<std::wstring>{L"b", L"0", L"a", L"a1", L"a1x", L"a2", L"c", L"d"}));
    EXPECT_EQ(d->getNextVisible(), nullptr);

    // Image indices keep their bits; data2 is held once.
    EXPECT_EQ(d->getImageIndex(), 3);
    EXPECT_EQ(d->getSelectedImageIndex(), 4);
    // The setter takes an unsigned value and the getter returns a signed one; 0xFFFFFFFF has to
    // come back as -1.
    d->setImageIndex(static_cast<u32>(-1));
    EXPECT_EQ(d->getImageIndex(), -1);
    // The count is 1 after new and 2 once d holds the object. Setting the same object again must
    // not add a reference, and node e brings it to 3.
    auto* held = new CCounted;
    d->setData2(held);
    d->setData2(held);
    EXPECT_EQ(held->count(), 2);
    gui::IGUITreeViewNode* e = root->addChildBack(L"e", nullptr, -1, -1, nullptr, held);
    EXPECT_EQ(held->count(), 3);
    e->setSelected(true);
    EXPECT_EQ(view->getSelected(), e);
    EXPECT_TRUE(root->deleteChild(e));
    EXPECT_EQ(view->getSelected(), nullptr) << "a destroyed node leaves no selection";
    EXPECT_FALSE(root->deleteChild(a1));
    // Deleting e gave its reference back; clearing the children destroys d and leaves the test's
    // own.
    EXPECT_EQ(held->count(), 2);
    root->clearChilds();
    EXPECT_EQ(held->count(), 1);
    EXPECT_FALSE(root->hasChilds());
    held->drop();

    // A node the caller still holds outlives its view without reaching back into it.
    gui::IGUITreeViewNode* kept = root->addChildBack(L"kept");
    // Without this reference the node could be destroyed together with the view, and the getters
    // below would read freed memory.
    kept->grab();
    kept->setSelected(true);
    view->remove();
    EXPECT_EQ(kept->getOwner(), nullptr);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_FALSE(kept->getSelected());
    EXPECT_EQ(kept->getNextVisible(), nullptr);
    kept->drop();
}

TEST(CGUITreeViewTest, RowHeightAndIndent)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    auto* view = static_cast<gui::CGUITreeView*>(dev.env->addTreeView(rect<s32>(0, 0, 200, 200)));
    const s32 fh = dev.fontHeight();
    // The icon font (the built-in one) is not taller than "A" + 4.
    EXPECT_EQ(view->getItemHeight(), fh + 4);
    view->recalculateItemHeight();
    const s32 ih = fh + 4;
    // The indentation is an odd number from 9 to 15: the row height itself when that is odd and in
    // range, one less when it is even. A height of 12 gives 11, 13 gives 13, and anything above 15
    // gives 15.
    EXPECT_EQ(view->getIndentWidth(), ih <= 8 ? 9 : ih > 15 ? 15 : (ih % 2 ? ih : ih - 1));

    // Without a skin font the pictures alone set the row height.
    eng::video::IImage* image = dev.driver->createImage(eng::video::CF_A8R8G8B8, dimension2d<u32>(64, 64));
    eng::video::ITexture* sheet = dev.driver->addTexture("tree-icons", image);
    image->drop();
    gui::IGUIFont* font = dev.skin->getFont();
    // Held by the test because the loop takes the font away from the skin and puts it back on each
    // pass.
    font->grab();
    // A row is one pixel taller than its picture, and the indentation follows from the row: 12
    // gives 13 and 13, while 20 gives 21 and the upper limit 15. The first entry, 7, gives a row
    // of 8 and the lower limit 9.
    const struct {
        s32 imageHeight, itemHeight, indent;
    } rows[] = {{7, 8, 9}, {9, 10, 9}, {12, 13, 13}, {13, 14, 13}, {15, 16, 15}, {20, 21, 15}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.imageHeight);
        auto* v = static_cast<gui::CGUITreeView*>(dev.env->addTreeView(rect<s32>(0, 0, 200, 200)));
        // Both fonts have to go, the view's icon font and the skin's, or text height would take
        // part in the result.
        v->setIconFont(nullptr);
        dev.skin->setFont(nullptr);
        v->recalculateItemHeight();
        gui::IGUIImageList* list = dev.env->createImageList(sheet, dimension2d<s32>(16, r.imageHeight), false);
        v->setImageList(list);
        list->drop();
        v->recalculateItemHeight();
        EXPECT_EQ(v->getItemHeight(), r.itemHeight);
        EXPECT_EQ(v->getIndentWidth(), r.indent);
        // Restored inside the loop so that the next view is created with a font again.
        dev.skin->setFont(font);
        v->remove();
    }
    // With the font: a 20-pixel picture still sets the height when it is the taller.
    gui::IGUIImageList* list = dev.env->createImageList(sheet, dimension2d<s32>(16, 20), false);
    view->setImageList(list);
    list->drop();
    view->recalculateItemHeight();
    // The picture asks for 20 + 1 pixels and the font for ih, and the larger wins: 17 becomes 21,
    // while 24 stays 24.
    EXPECT_EQ(view->getItemHeight(), ih <= 20 ? 21 : ih);
    font->drop();
}

// Shares one tree among the interaction tests: A with children A1 and A2, A2a below A2, and B
// beside A. Nodes start collapsed, so the rows at first are A (0) and B (1), and tests that expand
// nodes must count rows anew. The coordinate helpers include the view's position (100, 100) and
// hold only while it is not scrolled.
struct TreeFixture {
    ktest::CWidgetDevice dev;
    gui::CGUITreeView* view = nullptr;
    gui::IGUITreeViewNode *a = nullptr, *a1 = nullptr, *a2 = nullptr, *a2a = nullptr, *b = nullptr;
    s32 ih = 0, indent = 0;

    bool open(std::string& reason)
    {
        if (!dev.open(reason))
            return false;
        view = static_cast<gui::CGUITreeView*>(dev.env->addTreeView(rect<s32>(100, 100, 400, 400), nullptr, 9, true));
        gui::IGUITreeViewNode* root = view->getRoot();
        a = root->addChildBack(L"A");
        a1 = a->addChildBack(L"A1");
        a2 = a->addChildBack(L"A2");
        a2a = a2->addChildBack(L"A2a");
        b = root->addChildBack(L"B");
        // The sizes are cached after this call. A test that changes the image list later must read
        // the height again.
        view->recalculateItemHeight();
        ih = view->getItemHeight();
        indent = view->getIndentWidth();
        return true;
    }
    // Window y of the middle of visible row i (no scrolling).
    int rowY(int i) const { return 100 + 1 + i * ih + ih / 2; }
    // Right of the indentation of a node at level, and inside its expander column.
    int textX(int level) const { return 100 + level * indent + 10; }
    // With an indentation of 15, level 1 has its box column around x 107 and its text from 125 on;
    // level 2 has them around 122 and from 140 on.
    int boxX(int level) const { return 100 + (level - 1) * indent + indent / 2; }
};

TEST(CGUITreeViewTest, ClicksSelectAndReportInOrder)
{
    TreeFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    std::vector<gui::IGUITreeViewNode*> named;
    // Runs while an event is being delivered, the only time the view names the node concerned. It
    // adds one entry per event, so named and events.codes share their indices.
    f.dev.events.during = [&](const eng::SEvent&) { named.push_back(f.view->getLastEventNode()); };

    f.dev.click(f.textX(1), f.rowY(0));
    EXPECT_EQ(f.view->getSelected(), f.a);
    f.dev.click(f.textX(1), f.rowY(1));
    EXPECT_EQ(f.view->getSelected(), f.b);
    f.dev.click(f.textX(1), f.rowY(1)); // the selected row again: nothing
    // Choosing B while A is selected reports A's deselection first and B's selection second, which
    // is why the nodes below are A, A, B.
    const std::vector<unsigned> expected = {gui::EGET_TREEVIEW_NODE_SELECT, gui::EGET_TREEVIEW_NODE_DESELECT,
                                            gui::EGET_TREEVIEW_NODE_SELECT};
    EXPECT_EQ(f.dev.events.widgetCodes(), expected);
    // Has to happen before the events are cleared: named is not emptied with them, so the indices
    // would no longer match.
    std::vector<gui::IGUITreeViewNode*> nodes;
    for (size_t i = 0; i < f.dev.events.codes.size(); ++i)
        if (f.dev.events.codes[i] > gui::EGET_ELEMENT_LEFT)
            nodes.push_back(named[i]);
    EXPECT_EQ(nodes, (std::vector<gui::IGUITreeViewNode*>{f.a, f.a, f.b}));
    EXPECT_EQ(f.view->getLastEventNode(), nullptr) << "only while the event is delivered";

    // A click left of a row's text selects nothing; past the last row neither.
    f.dev.events.clear();
    // A is collapsed, so only rows 0 and 1 exist and row 5 is empty space. The selection stays on
    // B.
    f.dev.click(f.textX(1), f.rowY(5));
    EXPECT_EQ(f.view->getSelected(), f.b);
    EXPECT_TRUE(f.dev.events.widgetCodes().empty());

    // A press, a drag to another row and the release there: silent.
    f.dev.press(f.textX(1), f.rowY(1));
    f.dev.moveTo(f.textX(1), f.rowY(0));
    // The selection follows the pointer during the drag, yet neither the move nor the release
    // sends a widget event.
    EXPECT_EQ(f.view->getSelected(), f.a);
    f.dev.release(f.textX(1), f.rowY(0));
    EXPECT_TRUE(f.dev.events.widgetCodes().empty());
}

TEST(CGUITreeViewTest, ExpanderClicksExpandCollapseAndDrawPlusOrMinus)
{
    TreeFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    // The box of A (level 1) and the pixel of its plus's vertical bar.
    const int boxLeft = 100 + 1 + f.indent - f.indent + 2;
    // The box is indent - 4 pixels wide and centred in the row. With a row of 17 and an
    // indentation of 15 it is 11 wide with its corner at (103, 103). The plus is then sampled at
    // (108, 106), on its vertical bar but above the horizontal one.
    const int boxTop = 100 + ((f.ih - f.indent + 4) >> 1);
    const int boxSize = f.indent - 4;
    const int plusX = boxLeft + boxSize / 2, plusY = boxTop + 3;
    // Taken before the first click, as the reference picture with A's plus.
    eng::video::IImage* collapsed = f.dev.frame("gui_tree_view_collapsed");
    ASSERT_NE(collapsed, nullptr);

    f.dev.click(f.boxX(1), f.rowY(0));
    EXPECT_TRUE(f.a->getExpanded());
    EXPECT_EQ(f.dev.events.widgetCodes(), std::vector<unsigned>{gui::EGET_TREEVIEW_NODE_EXPAND});
    EXPECT_EQ(f.view->getSelected(), nullptr) << "the expander column does not select";
    // A2 is still collapsed, so A2a is missing and B is row 3.
    EXPECT_EQ(Visible(f.view), (std::vector<std::wstring>{L"A", L"A1", L"A2", L"B"}));

    f.dev.click(f.boxX(2), f.rowY(2)); // A2's box at level 2
    EXPECT_TRUE(f.a2->getExpanded());
    eng::video::IImage* expanded = f.dev.frame("gui_tree_view");
    ASSERT_NE(expanded, nullptr);
    EXPECT_NE(f.dev.rgb(collapsed, plusX, plusY), f.dev.rgb(expanded, plusX, plusY)) << "plus became minus";
    const int barY = boxTop + boxSize / 2;
    // The horizontal bar belongs to both plus and minus, so this pixel must not change.
    EXPECT_EQ(f.dev.rgb(collapsed, boxLeft + 3, barY), f.dev.rgb(expanded, boxLeft + 3, barY)) << "the bar stays";
    // Proves that the pixel compared above is on the bar: two pixels higher, the same column shows
    // another colour.
    EXPECT_NE(f.dev.rgb(expanded, boxLeft + 3, barY), f.dev.rgb(expanded, boxLeft + 3, barY - 2));
    collapsed->drop();
    expanded->drop();

    // Collapsing A hides the selected A2a: collapse, then its deselection, in one click.
    f.dev.click(f.textX(3), f.rowY(3));
    // With A and A2 open the rows are A, A1, A2, A2a, B, so row 3 is A2a.
    EXPECT_EQ(f.view->getSelected(), f.a2a);
    f.dev.events.clear();
    f.dev.click(f.boxX(1), f.rowY(0));
    EXPECT_EQ(f.view->getSelected(), nullptr);
    EXPECT_EQ(f.dev.events.widgetCodes(),
              (std::vector<unsigned>{gui::EGET_TREEVIEW_NODE_COLLAPSE, gui::EGET_TREEVIEW_NODE_DESELECT}));
}

TEST(CGUITreeViewTest, ConnectingLinesJoinChildrenToTheirParents)
{
    TreeFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    f.a->setExpanded(true);
    f.a2->setExpanded(true); // rows: A, A1, A2, A2a, B
    const int ih = f.ih, indent = f.indent;
    auto rowTop = [&](int row) { return 100 + row * ih; };
    // Start x of the lines of a node at level: the middle of its parent's expander box.
    auto lineX = [&](int level) { return 100 + 1 + level * indent - indent - (indent >> 1) - 1; };
    // For a row height of 17 and an indentation of 15, lineX(2) is 108, the middle of A's box.
    // A1's horizontal line is at y 125 and ends at x 129; its vertical line is sampled at y 118
    // and A2a's row at y 152.
    const int leafY = rowTop(1) + (ih >> 1);       // A1's horizontal line
    const int leafEnd = 100 + 1 + 2 * indent - 2;  // a leaf's line stops 2 pixels before its row
    const int stemY = rowTop(1) + 1;               // A1's vertical line, first child of A
    const int ancestorY = rowTop(3) + 1;            // A2a's row, in the column of A's children

    eng::video::IImage* on = f.dev.frame("gui_tree_view_lines");
    ASSERT_NE(on, nullptr);
    // Only the lines differ between the two frames, so a pixel that changes lies on a line and one
    // that doesn't lies beside it.
    f.view->setLinesVisible(false);
    eng::video::IImage* off = f.dev.frame(nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_NE(f.dev.rgb(on, leafEnd - 2, leafY), f.dev.rgb(off, leafEnd - 2, leafY)) << "horizontal line";
    EXPECT_EQ(f.dev.rgb(on, leafEnd + 1, leafY), f.dev.rgb(off, leafEnd + 1, leafY)) << "ends before the row";
    EXPECT_NE(f.dev.rgb(on, lineX(2), stemY), f.dev.rgb(off, lineX(2), stemY)) << "vertical line";
    EXPECT_EQ(f.dev.rgb(on, lineX(2), ancestorY), f.dev.rgb(off, lineX(2), ancestorY))
        << "A2 is A's last child: no line passes A2a";

    // With a sibling after A2 the line of A's children runs on past A2a.
    f.view->setLinesVisible(true);
    // A3 goes in after A2 and its child, so A2a keeps row 3 and ancestorY still points into it.
    f.a->addChildBack(L"A3");
    eng::video::IImage* more = f.dev.frame(nullptr);
    ASSERT_NE(more, nullptr);
    EXPECT_NE(f.dev.rgb(more, lineX(2), ancestorY), f.dev.rgb(off, lineX(2), ancestorY));
    on->drop();
    off->drop();
    more->drop();
}

TEST(CGUITreeViewTest, NodePicturesFollowTheSelectionAndTheIconOrder)
{
    TreeFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    // Two 8 x 8 cells: red, then blue.
    eng::video::IImage* image = f.dev.driver->createImage(eng::video::CF_A8R8G8B8, dimension2d<u32>(16, 8));
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 16; ++x)
            image->setPixel(x, y, eng::video::SColor(x < 8 ? 0xFFFF0000u : 0xFF0000FFu));
    eng::video::ITexture* sheet = f.dev.driver->addTexture("tree-two-cells", image);
    image->drop();
    // Cells of 8 x 8 split the sheet into index 0, red, and index 1, blue.
    gui::IGUIImageList* list = f.dev.env->createImageList(sheet, dimension2d<s32>(8, 8), false);
    ASSERT_NE(list, nullptr);
    f.view->setImageList(list);
    list->drop();
    f.view->recalculateItemHeight();
    // Read again rather than taken from f.ih, which was cached before the view had an image list.
    const s32 ih = f.view->getItemHeight();
    f.b->setImageIndex(0);
    f.b->setSelectedImageIndex(1);

    const int left = 100 + 1 + f.indent; // B's row, level 1, second row
    // The 8-pixel picture is centred in B's row and sampled at its middle. For a row of 17: 100 +
    // 17 + 4 + 4 = 125.
    const int midY = 100 + ih + ((ih - 8) >> 1) + 4;
    eng::video::IImage* shot = f.dev.frame(nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(f.dev.rgb(shot, left + 4, midY), 0xFF0000u) << "the image index";
    shot->drop();
    f.b->setSelected(true);
    shot = f.dev.frame("gui_tree_view_pictures");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(f.dev.rgb(shot, left + 4, midY), 0x0000FFu) << "the selected image index";
    shot->drop();

    // With an icon, the picture comes first only while the image-left-of-icon flag is set.
    f.b->setSelected(false);
    f.b->setIcon(gui::GUI_ICON_FILE);
    gui::IGUIFont* icons = f.dev.env->getBuiltInFont();
    const int iconW = icons->getDimension(gui::GUI_ICON_FILE).width;
    shot = f.dev.frame(nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(f.dev.rgb(shot, left + 4, midY), 0xFF0000u);
    // Steps over the picture (8), the gap (3) and the icon, then 4 pixels more, where no red may
    // follow.
    EXPECT_NE(f.dev.rgb(shot, left + 8 + 3 + iconW + 4, midY), 0xFF0000u);
    shot->drop();
    f.view->setImageLeftOfIcon(false);
    shot = f.dev.frame(nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_NE(f.dev.rgb(shot, left + 1, midY), 0xFF0000u);
    // The icon now takes the left edge, so the picture starts after its width and a gap of 3; 4
    // more reach its middle.
    EXPECT_EQ(f.dev.rgb(shot, left + iconW + 3 + 4, midY), 0xFF0000u) << "after the icon";
    shot->drop();
}

TEST(CGUITreeViewTest, KeysGoToTheParentUnchanged)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    auto* parent = new ktest::CKeyParent(dev.env);
    parent->drop();
    gui::IGUITreeView* view = dev.env->addTreeView(rect<s32>(10, 10, 210, 210), parent);
    view->getRoot()->addChildBack(L"a");
    // Lands on the view's first row and gives the view the focus, which the key test depends on.
    dev.press(50, 15);
    ASSERT_TRUE(dev.env->hasFocus(view));
    dev.tap(XK_q);
    EXPECT_EQ(parent->keys, std::vector<wchar_t>{L'q'});
    dev.release(50, 15);
}

TEST(CGUITreeViewTest, WheelScrollsTheRows)
{
    TreeFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    for (int i = 0; i < 40; ++i)
        f.view->getRoot()->addChildBack(L"more");
    // Called once the 42 rows exist, before the scroll range is read.
    f.view->recalculateItemHeight();
    gui::CGUIScrollBar* bar = f.view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    // The range is the height of the 42 rows less the view's 300 pixels: with rows of 17, 714 -
    // 300 = 414.
    EXPECT_EQ(bar->getMax(), 42 * f.ih - 300);
    EXPECT_TRUE(f.dev.wheel(200, 200, false));
    EXPECT_EQ(bar->getPos(), 10);
    // One step down and one step up cancel out, from 10 to 20 and back to 10.
    f.dev.wheel(200, 200, false);
    f.dev.wheel(200, 200, true);
    EXPECT_EQ(bar->getPos(), 10);
    // The hit test counts the scrolled pixels.
    f.dev.click(f.textX(1), 100 + 1 + f.ih / 2);
    // The click is half a row below the top and the view is scrolled by 10. With rows of 17 that
    // is (8 + 10) / 17 = 1, so B is expected; with rows of 24 it is 22 / 24 = 0, so A.
    EXPECT_EQ(Visible(f.view)[static_cast<size_t>((f.ih / 2 + 10) / f.ih)], std::wstring(f.view->getSelected()->getText()));
}

} // namespace
