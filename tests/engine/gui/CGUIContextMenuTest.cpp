/*
 * Covers the pop-up context menu and the menu bar with its drop-downs, from layout to mouse
 * handling. Points to click are computed from the font height, because items are as high as the
 * font, separators are 10 high and the first item starts 3 below the top edge. The mouse lights an
 * item and opens its sub-menu, and a click on an enabled plain item in a pop-up or drop-down sends
 * EGET_MENU_ITEM_SELECTED. A pop-up then removes itself from the tree, while the bar only closes
 * its drop-down and stays.
 */
#include <gtest/gtest.h>

#include "engine/IImage.h"
#include "engine/gui/CGUIContextMenu.h"
#include "engine/gui/CGUIMenu.h"

#include "common/WidgetTestDevice.h"

#include <string>

namespace {

using eng::s32;
using eng::core::rect;
using eng::core::vector2d;
namespace gui = eng::gui;

TEST(CGUIContextMenuTest, LayoutOfItemsAndSeparators)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    const s32 h = dev.font->getDimension(L"x").height;
    const std::wstring wide(30, L'W');
    const s32 wideWidth = dev.font->getDimension(wide.c_str()).width;
    // The last row of the table means something only if its text pushes the menu past the minimum
    // width of 100.
    ASSERT_GT(wideWidth + 40, 100);

    // Height is 3 above, 5 below, h for each text and 10 for each separator; with h = 12, one text
    // and a separator make 3 + 12 + 10 + 5 = 30. The empty menu is 10 high, not 3 + 5 = 8, so
    // there is a minimum. Width is the widest text plus 40, at least 100.
    const struct {
        const wchar_t* items[3]; // null ends; L"-" a separator
        s32 width, height;
    } rows[] = {
        {{nullptr}, 100, 10},
        {{L"x", nullptr}, 100, 3 + h + 5},
        {{L"x", L"-", nullptr}, 100, 3 + h + 10 + 5},
        {{wide.c_str(), L"x", nullptr}, wideWidth + 40, 3 + 2 * h + 5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.height);
        // Only the corner (50, 60) of this rectangle survives; the menu sets its own size as items
        // come and go.
        gui::IGUIContextMenu* menu = dev.env->addContextMenu(rect<s32>(50, 60, 51, 61));
        for (int i = 0; r.items[i]; ++i) {
            if (std::wstring(r.items[i]) == L"-")
                menu->addSeparator();
            else
                EXPECT_EQ(menu->addItem(r.items[i], 7), i);
        }
        EXPECT_EQ(menu->getRelativePosition(), rect<s32>(50, 60, 50 + r.width, 60 + r.height));
        menu->remove();
    }

    gui::IGUIContextMenu* menu = dev.env->addContextMenu(rect<s32>(0, 0, 10, 10));
    EXPECT_EQ(menu->addItem(L"a", 1), 0);
    // A separator takes up an index like any item, which is why "c" below gets 2. Its command is
    // -1 and its text is empty, not null.
    menu->addSeparator();
    EXPECT_EQ(menu->getItemCommandId(1), -1);
    EXPECT_EQ(menu->getItemText(1)[0], L'\0');
    EXPECT_EQ(menu->addItem(L"c", 3, false, true), 2);
    ASSERT_NE(menu->getSubMenu(2), nullptr);
    EXPECT_FALSE(menu->getSubMenu(2)->isVisible());
    EXPECT_EQ(menu->getSubMenu(0), nullptr);
    // Out of range: ignored or null, false, -1.
    menu->setItemText(9, L"x");
    menu->setItemEnabled(-1, true);
    // Index 3 is one past the last of the three items, the nearest value that has to be ignored.
    menu->setItemCommandId(3, 5);
    menu->removeItem(3);
    EXPECT_EQ(menu->getItemText(3), nullptr);
    EXPECT_FALSE(menu->isItemEnabled(3));
    EXPECT_EQ(menu->getItemCommandId(-1), -1);
    EXPECT_EQ(menu->getSubMenu(-1), nullptr);
    EXPECT_FALSE(menu->isItemEnabled(2));
    // The later items move down by one: "c" with command 3 goes from index 2 to index 1.
    menu->removeItem(0);
    EXPECT_EQ(menu->getItemCount(), 2u);
    EXPECT_EQ(menu->getItemCommandId(1), 3);
    menu->removeAllItems();
    EXPECT_EQ(menu->getItemCount(), 0u);
    EXPECT_EQ(menu->getRelativePosition().getSize(), eng::core::dimension2d<s32>(100, 10));
}

TEST(CGUIContextMenuTest, SendClickResults)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    auto* menu = static_cast<gui::CGUIContextMenu*>(dev.env->addContextMenu(rect<s32>(100, 100, 101, 101)));
    menu->addItem(L"plain", 1);
    menu->addSeparator();
    menu->addItem(L"off", 2, false);
    menu->addItem(L"more", 3, true, true);
    const s32 h = dev.font->getDimension(L"x").height;
    // Offset of each item's top edge from the top of the menu. The separator at index 1 adds 10
    // where a text adds h.
    const s32 tops[] = {3, 3 + h, 3 + h + 10, 3 + 2 * h + 10};
    // sendClick gives 2 when the menu should stay open (separator, disabled item, item with a
    // sub-menu), 1 when a command was chosen and 0 when the point is beside the menu. Only the
    // result 1 comes with an event.
    const struct {
        int item;
        s32 result;
        int events;
    } rows[] = {{1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {0, 1, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.item);
        dev.events.clear();
        const vector2d<s32> p(150, 100 + tops[r.item] + 2);
        // Lights the item under the point before the click, as moving the mouse would.
        ASSERT_TRUE(menu->highlight(p));
        EXPECT_EQ(menu->getSelectedItem(), r.item);
        EXPECT_EQ(menu->sendClick(p), r.result);
        EXPECT_EQ(dev.events.count(gui::EGET_MENU_ITEM_SELECTED, menu), r.events);
    }
    EXPECT_FALSE(menu->highlight(vector2d<s32>(500, 500)));
    EXPECT_EQ(menu->sendClick(vector2d<s32>(500, 500)), 0) << "beside the menu";
}

TEST(CGUIContextMenuTest, PopUpOpensItsSubMenuAndReportsTheChosenCommand)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    auto* menu = static_cast<gui::CGUIContextMenu*>(dev.env->addContextMenu(rect<s32>(200, 200, 201, 201)));
    // Choosing a command takes the menu out of the tree, which lets go of the tree's reference.
    // This one keeps the pointer good for the checks after the click, until the drop at the end.
    menu->grab();
    EXPECT_TRUE(dev.env->hasFocus(menu));
    menu->addItem(L"Alpha", 11);
    menu->addSeparator();
    menu->addItem(L"Beta", 12, false);
    menu->addItem(L"Gamma", 13, true, true);
    auto* sub = static_cast<gui::CGUIContextMenu*>(menu->getSubMenu(3));
    sub->addItem(L"Inner", 14);
    const s32 h = dev.font->getDimension(L"x").height;
    // Above Gamma lie the 3 at the top, two texts (Alpha, Beta) and the separator's 10; h / 2 then
    // reaches its middle.
    const int gammaY = 200 + 3 + 2 * h + 10 + h / 2;

    dev.moveTo(230, gammaY);
    EXPECT_EQ(menu->getSelectedItem(), 3);
    EXPECT_TRUE(sub->isVisible());
    // The sub-menu overlaps its parent by 5 pixels and starts level with the top edge of the item
    // that opens it.
    EXPECT_EQ(sub->getAbsolutePosition().upperLeft, vector2d<s32>(menu->getAbsolutePosition().lowerRight.x - 5, 200 + 3 + 2 * h + 10));

    const rect<s32> subRect = sub->getAbsolutePosition();
    const int innerX = subRect.upperLeft.x + 40, innerY = subRect.upperLeft.y + 3 + h / 2;
    dev.moveTo(innerX, innerY);
    EXPECT_EQ(sub->getSelectedItem(), 0);
    EXPECT_EQ(menu->getSelectedItem(), 3) << "the item of the open sub-menu stays lit";

    eng::video::IImage* shot = dev.frame("gui_context_menu");
    ASSERT_NE(shot, nullptr);
    // The separator is a dark line over a light one; the sub-menu is drawn.
    const int sepY = 200 + 3 + h + 3;
    EXPECT_NE(dev.rgb(shot, 230, sepY), dev.rgb(shot, 230, sepY + 1));
    EXPECT_NE(dev.rgb(shot, 230, sepY + 1), dev.rgb(shot, 230, sepY + 3));
    EXPECT_NE(dev.rgb(shot, innerX + 30, innerY), 0u);
    // The lit item's band differs from an unlit item's background.
    EXPECT_NE(dev.rgb(shot, innerX - 30, innerY), dev.rgb(shot, 206, 200 + 3 + 1));
    shot->drop();

    int selectedDuring = -2, commandDuring = -2;
    // Selection and command are read while the event is being sent, because a listener has to be
    // able to ask the caller which item was chosen. The start value -2 is neither an index nor the
    // -1 of no selection.
    dev.events.during = [&](const eng::SEvent& e) {
        if (e.Gui.Code == gui::EGET_MENU_ITEM_SELECTED) {
            auto* caller = static_cast<gui::CGUIContextMenu*>(e.Gui.Caller);
            selectedDuring = caller->getSelectedItem();
            commandDuring = caller->getItemCommandId(selectedDuring);
        }
    };
    dev.click(innerX, innerY);
    EXPECT_EQ(dev.events.count(gui::EGET_MENU_ITEM_SELECTED, sub), 1) << "the sub-menu is the caller";
    EXPECT_EQ(selectedDuring, 0);
    EXPECT_EQ(commandDuring, 14);
    EXPECT_EQ(menu->getParent(), nullptr) << "the menu removed itself";
    EXPECT_FALSE(dev.env->hasFocus(menu));
    menu->drop();
}

TEST(CGUIContextMenuTest, DisabledItemKeepsItOpenAndFocusElsewhereRemovesIt)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    gui::IGUIContextMenu* menu = dev.env->addContextMenu(rect<s32>(200, 200, 201, 201));
    menu->grab();
    menu->addItem(L"Alpha", 11);
    menu->addItem(L"Beta", 12, false);
    const s32 h = dev.font->getDimension(L"x").height;
    dev.click(230, 200 + 3 + h + h / 2); // the disabled item: stays open
    EXPECT_EQ(menu->getParent(), dev.env->getRootGUIElement());
    EXPECT_EQ(dev.events.count(gui::EGET_MENU_ITEM_SELECTED), 0);
    // The reference from grab() lets the parent be read after the menu has left the tree.
    dev.env->setFocus(nullptr);
    EXPECT_EQ(menu->getParent(), nullptr) << "losing the focus removes it";
    menu->drop();

    // Any other element taking the focus removes it too.
    menu = dev.env->addContextMenu(rect<s32>(200, 200, 201, 201));
    menu->grab();
    dev.env->addListBox(rect<s32>(500, 500, 600, 580));
    // The middle of the list box, well away from the menu; the click hands the focus over.
    dev.click(550, 540);
    EXPECT_EQ(menu->getParent(), nullptr);
    menu->drop();
}

// A bar with File (Open, a separator, Quit), Edit (Undo) and Plain, which has no drop-down. The x
// values are points on the bar's items, each of which is as wide as its text plus 20. open() must
// have returned true before the pointers and positions are used.
struct MenuBarFixture {
    ktest::CWidgetDevice dev;
    gui::CGUIMenu* bar = nullptr;
    gui::CGUIContextMenu* file = nullptr;
    gui::CGUIContextMenu* edit = nullptr;
    s32 h = 0;     // font height
    s32 barH = 0;  // bar height
    int fileX = 0, editX = 0, plainX = 0;

    bool open(std::string& reason)
    {
        if (!dev.open(reason))
            return false;
        bar = static_cast<gui::CGUIMenu*>(dev.env->addMenu());
        bar->addItem(L"File", -1, true, true);
        bar->addItem(L"Edit", -1, true, true);
        bar->addItem(L"Plain", 5);
        // The drop-down exists as soon as its item was added with the sub-menu flag, so it can be
        // filled before it is ever shown.
        file = static_cast<gui::CGUIContextMenu*>(bar->getSubMenu(0));
        edit = static_cast<gui::CGUIContextMenu*>(bar->getSubMenu(1));
        file->addItem(L"Open", 101);
        file->addSeparator();
        file->addItem(L"Quit", 102);
        edit->addItem(L"Undo", 201);
        h = dev.font->getDimension(L"A").height;
        barH = h + 5;
        const s32 wFile = dev.font->getDimension(L"File").width + 20;
        const s32 wEdit = dev.font->getDimension(L"Edit").width + 20;
        fileX = wFile / 2;
        editX = wFile + wEdit / 2;
        plainX = wFile + wEdit + 10;
        return true;
    }
    // Middle of an item in the File drop-down. Quit has index 2, but the separator before it is 10
    // high instead of h, hence the correction: with h = 12 and barH = 17 it is 17 + 3 + 24 + 6 - 2
    // = 48.
    int fileItemY(int item) const { return barH + 3 + item * h + h / 2 + (item > 1 ? 10 - h : 0); }
};

TEST(CGUIContextMenuTest, MenuBarSpansItsParent)
{
    MenuBarFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    EXPECT_EQ(f.bar->getAbsolutePosition(), rect<s32>(0, 0, 800, f.barH));
    // The drop-down already has its place under its item while it is still hidden.
    EXPECT_EQ(f.file->getAbsolutePosition().upperLeft, vector2d<s32>(0, f.barH));
    EXPECT_FALSE(f.file->isVisible());
}

TEST(CGUIContextMenuTest, MenuBarOpensFollowsAndChooses)
{
    MenuBarFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    f.dev.click(f.fileX, f.barH / 2);
    EXPECT_TRUE(f.dev.env->hasFocus(f.bar));
    EXPECT_EQ(f.bar->getSelectedItem(), 0);
    EXPECT_TRUE(f.file->isVisible());

    f.dev.moveTo(f.editX, f.barH / 2);
    EXPECT_TRUE(f.edit->isVisible());
    EXPECT_FALSE(f.file->isVisible()) << "the drop-down follows the mouse along the bar";
    // Back along the bar first, so that File is open again before the mouse goes down into it.
    f.dev.moveTo(f.fileX, f.barH / 2);
    f.dev.moveTo(f.fileX, f.fileItemY(0));
    EXPECT_EQ(f.file->getSelectedItem(), 0);
    f.dev.moveTo(500, 400);
    EXPECT_EQ(f.bar->getSelectedItem(), 0) << "off the menus the open item stays";
    EXPECT_TRUE(f.file->isVisible());
    f.dev.moveTo(f.fileX, f.fileItemY(2));
    EXPECT_EQ(f.file->getSelectedItem(), 2);

    eng::video::IImage* shot = f.dev.frame("gui_menu_bar");
    ASSERT_NE(shot, nullptr);
    EXPECT_NE(f.dev.rgb(shot, 60, f.fileItemY(0)), 0u) << "the drop-down is drawn";
    EXPECT_NE(f.dev.rgb(shot, 400, f.barH / 2), 0u) << "the bar spans the width";
    shot->drop();

    // Needed because the selection is gone after the click: the event sees index 2, while the
    // check at the end finds -1.
    s32 duringSelected = -2;
    f.dev.events.during = [&](const eng::SEvent& e) {
        if (e.Gui.Code == gui::EGET_MENU_ITEM_SELECTED)
            duringSelected = static_cast<gui::CGUIContextMenu*>(e.Gui.Caller)->getSelectedItem();
    };
    f.dev.click(f.fileX, f.fileItemY(2));
    EXPECT_EQ(f.dev.events.count(gui::EGET_MENU_ITEM_SELECTED, f.file), 1);
    EXPECT_EQ(duringSelected, 2);
    EXPECT_EQ(f.file->getItemCommandId(2), 102);
    EXPECT_FALSE(f.dev.env->hasFocus(f.bar));
    // Unlike a pop-up, the drop-down is only hidden and its selection reset, so the bar can open
    // it again.
    EXPECT_FALSE(f.file->isVisible());
    EXPECT_EQ(f.file->getSelectedItem(), -1);
    EXPECT_EQ(f.bar->getSelectedItem(), -1);
}

TEST(CGUIContextMenuTest, DisablingTheLitItemDropsItsBandAtTheNextFrame)
{
    MenuBarFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    f.dev.click(f.fileX, f.barH / 2);
    // With the mouse on Quit, the frame shows Open enabled and unlit, the reference for both later
    // frames.
    f.dev.moveTo(f.fileX, f.fileItemY(2));
    eng::video::IImage* plain = f.dev.frame(nullptr); // Open unlit
    ASSERT_NE(plain, nullptr);
    f.dev.moveTo(f.fileX, f.fileItemY(0));
    ASSERT_EQ(f.file->getSelectedItem(), 0);
    eng::video::IImage* lit = f.dev.frame(nullptr);
    ASSERT_NE(lit, nullptr);
    const int y = f.fileItemY(0);
    const int bandX = f.file->getAbsolutePosition().upperLeft.x + 8; // left of the text
    EXPECT_NE(f.dev.rgb(lit, bandX, y), f.dev.rgb(plain, bandX, y)) << "lit band";

    // The mouse does not move between this call and the next frame, so the band has to vanish
    // through drawing alone while the index stays.
    f.file->setItemEnabled(0, false);
    EXPECT_EQ(f.file->getSelectedItem(), 0) << "still the highlighted index";
    eng::video::IImage* off = f.dev.frame("gui_menu_disabled_item");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(f.dev.rgb(off, bandX, y), f.dev.rgb(plain, bandX, y)) << "no band";
    // The text is drawn in another colour than the normal one.
    const int textLeft = f.file->getAbsolutePosition().upperLeft.x + 20;
    const int textW = f.dev.font->getDimension(L"Open").width;
    // Where the glyphs have ink depends on the font, so the whole text box is searched up to the
    // first pixel that differs from the normal colour.
    bool differs = false;
    for (int x = textLeft; x < textLeft + textW && !differs; ++x)
        for (int ty = y - f.h / 2; ty <= y + f.h / 2 && !differs; ++ty)
            differs = f.dev.rgb(off, x, ty) != f.dev.rgb(plain, x, ty);
    EXPECT_TRUE(differs) << "disabled text colour";
    plain->drop();
    lit->drop();
    off->drop();
}

TEST(CGUIContextMenuTest, MenuBarClosesOnSecondClickAndPlainItemsSendNothing)
{
    MenuBarFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    f.dev.click(f.fileX, f.barH / 2);
    EXPECT_TRUE(f.file->isVisible());
    f.dev.click(f.fileX, f.barH / 2);
    EXPECT_FALSE(f.file->isVisible());
    EXPECT_FALSE(f.dev.env->hasFocus(f.bar));

    // A separator of a drop-down keeps everything open; a click beside closes it.
    f.dev.click(f.fileX, f.barH / 2);
    // Five pixels into the separator, which is half its height of 10.
    f.dev.moveTo(f.fileX, f.barH + 3 + f.h + 5);
    f.dev.click(f.fileX, f.barH + 3 + f.h + 5);
    EXPECT_TRUE(f.file->isVisible());
    f.dev.click(600, 400);
    EXPECT_FALSE(f.file->isVisible());

    // An item directly on the bar without a drop-down sends no event, even with a command id of
    // its own and two clicks.
    f.dev.click(f.plainX, f.barH / 2);
    f.dev.click(f.plainX, f.barH / 2);
    EXPECT_EQ(f.dev.events.count(gui::EGET_MENU_ITEM_SELECTED), 0);
}

} // namespace
