// The item choice and the detected items windows on a real OpenGL device under Xvfb: the rows
// each lists, and the choice's answer for a click on a row, the close button, Enter, Escape and
// the title close button.

#include "windows/CGUICreateItem.h"
#include "windows/CGUIDetectItems.h"

#include "engine/gui/CGUIListBox.h"
#include "engine/gui/IGUIButton.h"
#include "items/CItem.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"
#include "common/ItemTestTables.h"
#include "common/ScratchDir.h"

#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// Collects the texts in index order, so one vector comparison checks the number of rows, their
// order and their wording together. An empty list gives an empty vector.
std::vector<std::wstring> Rows(IGUIListBox* list)
{
    std::vector<std::wstring> rows;
    for (u32 i = 0; i < list->getItemCount(); ++i)
        rows.push_back(list->getListItem(static_cast<s32>(i)));
    return rows;
}

class CGUICreateItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The game's string table becomes a member of this fixture, which is why TearDown sets the
        // pointer back to null. The device opens last, and if that fails the fatal assertion keeps
        // the test body from running.
        context.m_Texts.AddString(L"Close", L"STR_DLG_BTN_CLOSE");
        CStringResource::SetGame(&context.m_Texts);
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
    }
    void TearDown() override { CStringResource::SetGame(nullptr); }

    // Templates (moulds) that make the given values' types, as the hero's inventory holds them.
    std::vector<CItemRef> Templates(const std::vector<uint32_t>& made)
    {
        // This destroys the moulds of the previous call, so references from that call must not be
        // used any more.
        moulds.clear();
        for (uint32_t type : made) {
            CItem mould(CItem::Mould, 1, false, 0, type, MAT_NONE);
            moulds.push_back(mould);
        }
        // The references hold addresses of vector elements, so they are built in a second loop,
        // once moulds has its final size. A later push_back could move the elements and leave the
        // references dangling.
        std::vector<CItemRef> refs;
        for (size_t i = 0; i < moulds.size(); ++i)
            refs.emplace_back(&moulds[i], CItemRef::IRP_INVENTORY, static_cast<uint32_t>(i));
        return refs;
    }

    // The centre of a row of the list, in screen coordinates.
    static core::vector2d<s32> RowCentre(CGUICreateItem* window, int row)
    {
        // The point comes from the list's geometry alone, so it also exists for a row that is not
        // there, as the case with only skipped templates needs. Row 1 lies one and a half row
        // heights below the list's top.
        auto* list = static_cast<CGUIListBox*>(window->getList());
        const core::rect<s32> at = list->getAbsolutePosition();
        return core::vector2d<s32>(at.upperLeft.x + 60,
                                     at.upperLeft.y + list->getItemHeight() * row + list->getItemHeight() / 2);
    }

    ktest::ScratchDir dir;
    ktest::CItemTestContext context;
    CGuiTestDevice gui;
    std::vector<CItem> moulds;
};

TEST_F(CGUICreateItemTest, TheChoiceListsWhatTheTemplatesMakeAndSkipsTypesOutsideTheTable)
{
    // A made type beyond the table, a corpse type and one whose low 16 bits would name a sword.
    const std::vector<CItemRef> refs = Templates({1, 9999, 5, 50000, 0x10001, 1});
    CGUICreateItem* window = new CGUICreateItem(gui.env, gui.env->getRootGUIElement(), L"Make", 1044);
    window->Init(refs);
    EXPECT_EQ(core::rect<s32>(250, 150, 550, 350), window->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(5, 25, 295, 170), window->getList()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(230, 170, 290, 190), window->getBodyCloseButton()->getRelativePosition());
    EXPECT_EQ((std::vector<std::wstring>{L"Sword", L"Ring", L"Sword"}), Rows(window->getList()));
    // The list highlights its first row from the start, but the window's own answer stays -1 until
    // the choice is confirmed.
    EXPECT_EQ(0, window->getList()->getSelected());
    EXPECT_EQ(-1, window->GetSelected());
    gui.show("item_choice");
    window->remove();
}

TEST_F(CGUICreateItemTest, TheChoiceAnswersForClicksKeysAndClosing)
{
    enum EStep { ClickRow1, ClickRow2, PressClose, Enter, Escape, TitleClose };
    const struct {
        const char* name;
        std::vector<uint32_t> made;
        std::vector<EStep> steps;
        bool closed;
        // The expected answer is an index into made, not a row number. With {1, 9999, 5} the type
        // 9999 gets no row, so the second row is type 5 and the answer is 2.
        int choice;
    } rows[] = {
        {"the close button confirms the first row, selected at the start", {1, 5, 6}, {PressClose}, true, 0},
        {"a click on the second row, then the close button", {1, 5, 6}, {ClickRow2, PressClose}, true, 1},
        {"back to the first row", {1, 5, 6}, {ClickRow2, ClickRow1, PressClose}, true, 0},
        {"Enter neither chooses nor closes", {1, 5, 6}, {ClickRow2, Enter}, false, -1},
        {"Enter, then the close button", {1, 5, 6}, {ClickRow2, Enter, PressClose}, true, 1},
        {"Escape chooses nothing", {1, 5, 6}, {ClickRow2, Escape}, true, -1},
        {"the title close button chooses nothing", {1, 5, 6}, {ClickRow2, TitleClose}, true, -1},
        {"an empty list and the close button", {}, {PressClose}, true, -1},
        {"a row after a skipped template names that template", {1, 9999, 5}, {ClickRow2, PressClose}, true, 2},
        {"only skipped templates", {9999}, {ClickRow1, PressClose}, true, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<CItemRef> refs = Templates(row.made);
        CGUICreateItem* window = new CGUICreateItem(gui.env, gui.env->getRootGUIElement(), L"Make", 1044);
        // Closing takes the window off its parent. This extra reference keeps the object alive so
        // that its parent and its answer can still be read afterwards.
        window->grab();
        window->Init(refs);
        gui.pump();
        for (EStep step : row.steps) {
            switch (step) {
            case ClickRow1:
            case ClickRow2: {
                const core::vector2d<s32> at = RowCentre(window, step == ClickRow1 ? 0 : 1);
                gui.click(at.x, at.y);
                break;
            }
            // The button's rectangle (230, 170, 290, 190) in a window at (250, 150) covers x 480
            // to 540 and y 320 to 340 on screen; this is its centre.
            case PressClose: gui.click(510, 330); break;
            case Enter: gui.tap(XK_Return); break;
            case Escape: gui.tap(XK_Escape); break;
            case TitleClose: gui.click(250 + 300 - 11, 160); break;
            }
        }
        EXPECT_EQ(row.closed, window->getParent() == nullptr);
        EXPECT_EQ(row.choice, window->GetSelected());
        // A window that is still open, as after Enter, must leave the root element before the next
        // row opens its own there.
        if (window->getParent())
            window->remove();
        window->drop();
    }
}

TEST_F(CGUICreateItemTest, TheDetectedItemsListEveryStackRowByRow)
{
    qv::CMap<std::vector<CItem>> items;
    items.Resize(3, 2);
    {
        CGUIDetectItems* window = new CGUIDetectItems(gui.env, gui.env->getRootGUIElement(), L"Found", 1032);
        window->Init(items);
        EXPECT_EQ(0u, window->getList()->getItemCount());
        window->remove();
    }
    // The stacks are added out of display order. The list goes through the map by the second
    // coordinate, then the first, so the apples at (2, 0) come first although they are added
    // third, and (0, 1) comes before (1, 1).
    items.At(0, 1).push_back(CItem(1, 1, false, 0, 0, MAT_NONE));
    items.At(0, 1).push_back(CItem(2, 1, false, 0, 0, MAT_NONE));
    items.At(2, 0).push_back(CItem(6, 5, false, 0, 0, MAT_NONE));
    items.At(1, 1).push_back(CItem(7, 1, false, 0, 0, MAT_NONE));
    CGUIDetectItems* window = new CGUIDetectItems(gui.env, gui.env->getRootGUIElement(), L"Found", 1032);
    window->grab();
    window->Init(items);
    EXPECT_EQ(core::rect<s32>(200, 150, 500, 550), window->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(5, 25, 295, 370), window->getList()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(230, 370, 290, 390), window->getBodyCloseButton()->getRelativePosition());
    // Five take the test table's form after 5 and more.
    EXPECT_EQ((std::vector<std::wstring>{L"5 apples-md", L"Sword", L"Shield", L"Arrow"}), Rows(window->getList()));
    // Unlike the item choice, this list starts with no row selected.
    EXPECT_EQ(-1, window->getList()->getSelected());
    gui.show("detected_items");
    // Keys stay inside; the close button closes.
    gui.tap(XK_a);
    EXPECT_NE(nullptr, window->getParent());
    gui.click(460, 530);
    EXPECT_EQ(nullptr, window->getParent());
    window->drop();
}

} // namespace
