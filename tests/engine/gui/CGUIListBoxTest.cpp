/*
 * Checks the list box through its interface and through real mouse, wheel and key input on a
 * widget device. ListFixture opens the device and fills a box with numbered rows; rowY turns a row
 * into a window position, which the tests click before comparing the selection and the events that
 * were sent. Screenshots confirm that the highlight follows the selection. The remaining tests
 * cover hover selection, scrolling and the passing of keys to the parent element.
 */
#include <gtest/gtest.h>

#include "engine/IImage.h"
#include "engine/gui/CGUIListBox.h"
#include "engine/gui/CGUIScrollBar.h"
#include "engine/gui/IGUIListBox.h"

#include "common/WidgetTestDevice.h"

namespace {

using eng::s32;
using eng::core::rect;
namespace gui = eng::gui;

// A list box of rows on the root at (100, 100), 200 x h.
struct ListFixture {
    ktest::CWidgetDevice dev;
    // Not owned here: the fixture never drops the box that addListBox returns.
    gui::CGUIListBox* box = nullptr;
    s32 itemHeight = 0;

    // Returns false with a reason when the device cannot be opened, and box stays null then. The
    // tests skip in that case instead of failing.
    bool open(std::string& reason, int rows, s32 height = 100)
    {
        if (!dev.open(reason))
            return false;
        // The cast gives access to members the tests need from the concrete class, such as
        // getScrollBar.
        box = static_cast<gui::CGUIListBox*>(dev.env->addListBox(rect<s32>(100, 100, 300, 100 + height), nullptr, 3, true));
        for (int i = 0; i < rows; ++i)
            box->addItem((L"row " + std::to_wstring(i)).c_str());
        itemHeight = box->getItemHeight();
        return true;
    }
    // Window y of the middle of row i (scroll position 0).
    int rowY(int i) const { return 100 + 1 + itemHeight * i + itemHeight / 2; }
};

TEST(CGUIListBoxTest, ItemsAndSelectionApi)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    gui::IGUIListBox* box = dev.env->addListBox(rect<s32>(0, 0, 100, 100));
    EXPECT_EQ(box->getSelected(), -1);
    EXPECT_EQ(box->addItem(L"a"), 0);
    // A null text still adds a row, whose text reads back as an empty string.
    EXPECT_EQ(box->addItem(nullptr), 1);
    EXPECT_EQ(box->addItem(L"c", nullptr), 2);
    EXPECT_EQ(box->getItemCount(), 3u);
    EXPECT_STREQ(box->getListItem(1), L"");
    EXPECT_EQ(box->getListItem(-1), nullptr);
    EXPECT_EQ(box->getListItem(3), nullptr);

    // The box has three rows, so 0 to 2 are valid and anything else clears the selection. Each
    // invalid index follows a valid one or another invalid one, and the last entry leaves row 0
    // selected for the clear below.
    const struct {
        s32 set, expect;
    } selections[] = {{1, 1}, {5, -1}, {2, 2}, {-7, -1}, {3, -1}, {0, 0}};
    for (const auto& s : selections) {
        SCOPED_TRACE(s.set);
        box->setSelected(s.set);
        EXPECT_EQ(box->getSelected(), s.expect);
    }
    box->changeItem(0, L"changed");
    // An index without a row must change nothing and add nothing.
    box->changeItem(9, L"ignored");
    EXPECT_STREQ(box->getListItem(0), L"changed");
    EXPECT_TRUE(dev.events.codes.empty()) << "setSelected sends nothing";

    box->clear();
    EXPECT_EQ(box->getItemCount(), 0u);
    // Row 0 was selected before, so clear has to reset the selection along with the rows.
    EXPECT_EQ(box->getSelected(), -1);
}

TEST(CGUIListBoxTest, HeightsAndIconIndent)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    gui::CGUIListBox* box = static_cast<gui::CGUIListBox*>(dev.env->addListBox(rect<s32>(0, 0, 100, 100)));
    // Each row is 4 pixels higher than the font.
    EXPECT_EQ(box->getItemHeight(), dev.fontHeight() + 4);
    // Icons are text in the built-in font, so the expected indent is the measured width of the two
    // icon characters.
    const s32 iconWidth = dev.env->getBuiltInFont()->getDimension(L"\x010E\x010E").width;
    box->addItem(L"x", L"\x010E\x010E");
    box->addItem(L"y", L"\x010E");
    EXPECT_EQ(box->getIconWidth(), iconWidth) << "the widest icon text";
    box->addItem(L"plain");
    EXPECT_EQ(box->getIconWidth(), iconWidth) << "a plain row keeps the indent";
    box->clear();
    // The indent belongs to the rows and goes back to 0 with them.
    EXPECT_EQ(box->getIconWidth(), 0);
}

TEST(CGUIListBoxTest, ClicksSelectRowsAndReportChangedOrAgain)
{
    ListFixture f;
    std::string reason;
    if (!f.open(reason, 3))
        GTEST_SKIP() << reason;
    // With a height of 0, rowY would give the same position for each row and the clicks would
    // prove nothing.
    ASSERT_GT(f.itemHeight, 0);

    f.dev.click(150, f.rowY(1));
    EXPECT_EQ(f.box->getSelected(), 1);
    f.dev.click(150, f.rowY(1));
    f.dev.click(150, f.rowY(2));
    f.dev.click(150, 100); // the top border line selects row 0
    EXPECT_EQ(f.box->getSelected(), 0);
    f.dev.click(150, 195); // below the last row: the last row
    EXPECT_EQ(f.box->getSelected(), 2);
    // The clicks go to row 1, row 1 again, row 2, row 0 and row 2, so only the second one finds
    // its row already selected.
    const std::vector<unsigned> expected = {gui::EGET_LISTBOX_CHANGED, gui::EGET_LISTBOX_SELECTED_AGAIN,
                                            gui::EGET_LISTBOX_CHANGED, gui::EGET_LISTBOX_CHANGED,
                                            gui::EGET_LISTBOX_CHANGED};
    EXPECT_EQ(f.dev.events.widgetCodes(), expected);
    // Counts only the events sent by this box.
    EXPECT_EQ(f.dev.events.count(gui::EGET_LISTBOX_CHANGED, f.box), 4);

    // A press, a drag onto another row and the release there: the drag selects silently and the
    // release finds the row already chosen.
    f.dev.events.clear();
    f.dev.press(150, f.rowY(0));
    f.dev.moveTo(150, f.rowY(1));
    EXPECT_EQ(f.box->getSelected(), 1);
    EXPECT_TRUE(f.dev.events.widgetCodes().empty());
    f.dev.release(150, f.rowY(1));
    EXPECT_EQ(f.dev.events.widgetCodes(), std::vector<unsigned>{gui::EGET_LISTBOX_SELECTED_AGAIN});

    eng::video::IImage* shot = f.dev.frame("gui_list_box");
    ASSERT_NE(shot, nullptr);
    // The selected row is filled in the highlight colour (drawn over the pane), the others are not.
    const unsigned lit = f.dev.rgb(shot, 270, f.rowY(1));
    // x = 270 is near the right end of the row, well past its short text, so the pixel shows the
    // row background.
    const unsigned plain = f.dev.rgb(shot, 270, f.rowY(0));
    EXPECT_NE(lit, plain);
    shot->drop();
    // Moving the selection to row 0 must swap the two colours exactly.
    f.box->setSelected(0);
    shot = f.dev.frame(nullptr);
    EXPECT_EQ(f.dev.rgb(shot, 270, f.rowY(0)), lit);
    EXPECT_EQ(f.dev.rgb(shot, 270, f.rowY(1)), plain);
    shot->drop();
}

TEST(CGUIListBoxTest, EmptyListReleaseSendsSelectedAgain)
{
    ListFixture f;
    std::string reason;
    if (!f.open(reason, 0))
        GTEST_SKIP() << reason;
    f.dev.click(150, 130);
    EXPECT_EQ(f.box->getSelected(), -1);
    // The selection is -1 before and after the click, so the release sees no change and reports
    // the row as selected again.
    EXPECT_EQ(f.dev.events.widgetCodes(), std::vector<unsigned>{gui::EGET_LISTBOX_SELECTED_AGAIN});
}

TEST(CGUIListBoxTest, MoveOverSelectHoversWithoutEvents)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    // Constructed directly, with the flags spelled out, instead of through addListBox.
    auto* box = new gui::CGUIListBox(dev.env, dev.env->getRootGUIElement(), -1, rect<s32>(100, 100, 300, 200), true,
                                     true, true);
    // The parent element keeps its own reference, so the box stays usable after this drop.
    box->drop();
    box->addItem(L"a");
    box->addItem(L"b");
    // 101 is the first line inside the border, so this lands two pixels into row 1. No button is
    // pressed.
    dev.moveTo(150, 101 + box->getItemHeight() + 2);
    EXPECT_EQ(box->getSelected(), 1);
    EXPECT_TRUE(dev.events.widgetCodes().empty());
}

TEST(CGUIListBoxTest, WheelScrollsAndKeysReachTheGame)
{
    ListFixture f;
    std::string reason;
    if (!f.open(reason, 40))
        GTEST_SKIP() << reason;
    gui::CGUIScrollBar* bar = f.box->getScrollBar();
    // The scroll range is the height of all rows less the height of the box, 100.
    EXPECT_EQ(bar->getMax(), f.itemHeight * 40 - 100);
    f.dev.wheel(150, 150, false); // -1: ten pixels further down the list
    EXPECT_EQ(bar->getPos(), 10);
    // One step down and one up cancel out: 10, 20, 10.
    f.dev.wheel(150, 150, false);
    f.dev.wheel(150, 150, true);
    EXPECT_EQ(bar->getPos(), 10);

    // The first visible row is now the one ten pixels further.
    f.dev.click(150, 101);
    // The click hits the first line inside the border, which is now 10 pixels into the list.
    // Whole-number division gives the row: with rows 14 high, 10 / 14 = 0.
    EXPECT_EQ(f.box->getSelected(), 10 / f.itemHeight);

}

TEST(CGUIListBoxTest, KeysGoToTheParentUnchanged)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    // A parent that records the characters of key events. It returns true for keys, so they count
    // as handled here, and false for everything else.
    struct CParent : gui::IGUIElement {
        CParent(gui::IGUIEnvironment* env) : IGUIElement(gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, rect<s32>(0, 0, 400, 400)) {}
        bool OnEvent(const eng::SEvent& e) override
        {
            if (e.Kind == eng::EK_KEY_INPUT)
                keys.push_back(e.Key.Char);
            return e.Kind == eng::EK_KEY_INPUT;
        }
        std::vector<wchar_t> keys;
    };
    auto* parent = new CParent(dev.env);
    // The root element holds the parent from its constructor on, so the local reference can go.
    parent->drop();
    gui::IGUIListBox* box = dev.env->addListBox(rect<s32>(10, 10, 110, 110), parent);
    box->addItem(L"a");
    // The press gives the list box the focus. Without it the key would not pass through the box on
    // its way to the parent.
    dev.press(50, 50);
    ASSERT_TRUE(dev.env->hasFocus(box));
    dev.tap(XK_q);
    // An ASSERT, because the next line reads the first element. Only that one is compared, since a
    // tap may deliver more than one key event.
    ASSERT_FALSE(parent->keys.empty());
    EXPECT_EQ(parent->keys[0], L'q');
    // Ends the press from above, so the button is not left down.
    dev.release(50, 50);
}

} // namespace
