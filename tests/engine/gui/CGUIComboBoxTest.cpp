/*
 * Drives the combo box through its item interface and through mouse clicks on its button, its face
 * and the rows of its drop-down list. The list box exists only while it is open, so getListBox()
 * being null is how the cases tell that it has closed. Row positions are worked out from the font
 * height, since that sets the height of the list.
 */
#include <gtest/gtest.h>

#include "engine/IImage.h"
#include "engine/gui/CGUIComboBox.h"
#include "engine/gui/CGUIListBox.h"
#include "engine/gui/IGUIButton.h"

#include "common/WidgetTestDevice.h"

#include <string>

namespace {

using eng::s32;
using eng::core::rect;
namespace gui = eng::gui;

// A device with one combo at (100, 100) to (300, 120), filled with the given number of items. When
// open() returns false, combo is still null and the case has to skip.
struct ComboFixture {
    ktest::CWidgetDevice dev;
    gui::CGUIComboBox* combo = nullptr;

    bool open(std::string& reason, int items)
    {
        if (!dev.open(reason))
            return false;
        combo = static_cast<gui::CGUIComboBox*>(dev.env->addComboBox(rect<s32>(100, 100, 300, 120), nullptr, 4));
        for (int i = 0; i < items; ++i)
            combo->addItem((L"choice " + std::to_wstring(i)).c_str());
        return true;
    }
    void clickButton()
    {
        const rect<s32>& r = combo->getButton()->getAbsolutePosition();
        dev.click((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
    }
    int rowHeight() const { return dev.fontHeight() + 4; }
    // Window y of the middle of row i of the open list.
    int rowY(int i) const { return 120 + 1 + rowHeight() * i + rowHeight() / 2; }
};

TEST(CGUIComboBoxTest, ItemsAndSelectionApi)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    gui::IGUIComboBox* combo = dev.env->addComboBox(rect<s32>(10, 10, 110, 30));
    EXPECT_EQ(combo->getSelected(), -1);
    EXPECT_EQ(combo->addItem(L"a"), 0);
    EXPECT_EQ(combo->getSelected(), 0) << "the first item is shown";
    EXPECT_EQ(combo->addItem(nullptr), 1);
    EXPECT_STREQ(combo->getItem(1), L"");
    EXPECT_EQ(combo->getItem(2), nullptr);
    EXPECT_EQ(combo->getItem(-1), nullptr);
    // Neither -1 nor an index equal to the item count changes the choice; only clear() brings back
    // -1.
    combo->setSelected(1);
    combo->setSelected(-1);
    combo->setSelected(2);
    EXPECT_EQ(combo->getSelected(), 1) << "invalid indices keep the selection";
    combo->clear();
    EXPECT_EQ(combo->getItemCount(), 0u);
    EXPECT_EQ(combo->getSelected(), -1);
    EXPECT_TRUE(dev.events.widgetCodes().empty());
}

TEST(CGUIComboBoxTest, ListHeightFollowsTheRowLimit)
{
    // A positive limit gives the smaller of limit and item count: 10 items at 3 show 3 rows, 2
    // items at 10 show 2. Zero or a negative limit gives 5 rows, even for an empty combo.
    const struct {
        int items, limit, rows;
    } rows[] = {{2, 0, 5}, {10, 3, 3}, {2, 10, 2}, {0, 0, 5}, {4, -2, 5}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.items * 100 + r.limit);
        ComboFixture f;
        std::string reason;
        if (!f.open(reason, r.items))
            GTEST_SKIP() << reason;
        f.combo->setMaxVisibleItems(r.limit);
        f.clickButton();
        gui::CGUIListBox* list = f.combo->getListBox();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getAbsolutePosition(), rect<s32>(100, 120, 300, 120 + r.rows * f.rowHeight()));
        EXPECT_EQ(list->getItemCount(), static_cast<eng::u32>(r.items));
        EXPECT_TRUE(f.dev.env->hasFocus(list));
        f.clickButton();
        // Asked through the combo, since the list pointer from before must not be used once the
        // list has closed.
        EXPECT_EQ(f.combo->getListBox(), nullptr) << "the button closes it again";
    }
}

TEST(CGUIComboBoxTest, PickingARowClosesTheListAndReports)
{
    ComboFixture f;
    std::string reason;
    if (!f.open(reason, 3))
        GTEST_SKIP() << reason;
    eng::video::IImage* closed = f.dev.frame(nullptr);
    f.clickButton();
    ASSERT_NE(f.combo->getListBox(), nullptr);
    EXPECT_EQ(f.combo->getListBox()->getSelected(), 0) << "the list starts at the combo's choice";
    f.dev.moveTo(150, f.rowY(2));
    EXPECT_EQ(f.combo->getListBox()->getSelected(), 2) << "the row under the mouse lights up";

    eng::video::IImage* open = f.dev.frame("gui_combo_box");
    ASSERT_NE(open, nullptr);
    // Row 4 holds no item, as there are only three, but it lies inside the five-row list, so the
    // list's background is compared with what the closed frame shows there.
    EXPECT_NE(f.dev.rgb(open, 150, f.rowY(4)), f.dev.rgb(closed, 150, f.rowY(4))) << "the list is drawn";
    open->drop();
    closed->drop();

    f.dev.click(150, f.rowY(2));
    EXPECT_EQ(f.combo->getListBox(), nullptr);
    EXPECT_EQ(f.combo->getSelected(), 2);
    EXPECT_EQ(f.dev.events.count(gui::EGET_COMBO_BOX_CHANGED, f.combo), 1);

    // The same row again still reports.
    f.clickButton();
    f.dev.click(150, f.rowY(2));
    EXPECT_EQ(f.combo->getSelected(), 2);
    EXPECT_EQ(f.dev.events.count(gui::EGET_COMBO_BOX_CHANGED, f.combo), 2);

    // A click on the combo's own face opens and closes the list too.
    f.dev.click(150, 110);
    EXPECT_NE(f.combo->getListBox(), nullptr);
    f.dev.click(150, 110);
    EXPECT_EQ(f.combo->getListBox(), nullptr);
    // Counted over all callers: opening and closing without a pick reports nothing.
    EXPECT_EQ(f.dev.events.count(gui::EGET_COMBO_BOX_CHANGED), 2);
}

TEST(CGUIComboBoxTest, ClearResetsTheRowLimit)
{
    ComboFixture f;
    std::string reason;
    if (!f.open(reason, 10))
        GTEST_SKIP() << reason;
    // The limit of 3 would leave a list three rows high; after clear() the ten new items get the
    // default five.
    f.combo->setMaxVisibleItems(3);
    f.combo->clear();
    for (int i = 0; i < 10; ++i)
        f.combo->addItem(L"x");
    f.clickButton();
    ASSERT_NE(f.combo->getListBox(), nullptr);
    EXPECT_EQ(f.combo->getListBox()->getAbsolutePosition().getHeight(), 5 * f.rowHeight());
}

} // namespace
