/*
 * Drives an image selector of 3 x 2 cells in a test window and checks its page arithmetic, its
 * buttons, its answers to the pointer and the pixels it draws. The fixture writes a bitmap of
 * eight coloured cells, hands the device to both classes, loads the sheet and places the selector
 * in a parent that records events. Each test fills the selector through add(), where a picture's
 * number decides its sheet cell and its name, so a name or colour read back tells which picture
 * was hit.
 */
#include "game/CBitmap.h"
#include "game/CGUIImageSelect.h"

#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIStaticText.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// A 128 x 64 sheet of 32 x 32 cells, cell k filled with a colour of its own.
unsigned SheetColour(int k)
{
    // The cell number is column + 4 * row: the pixel (40, 40) lies in cell 1 + 4 * 1 = 5 and gets
    // 0xFF00FF. The mask keeps the index within the eight entries.
    const unsigned colours[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080, 0xFFFFFF};
    return colours[k & 7];
}

// A 3 x 2 grid of 32 x 32 cells, 5 pixels apart, at (100, 100) in the window.
class CGUIImageSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        ASSERT_TRUE(ktest::WriteBytes("Graphics/palette.bmp", ktest::MakeBmp24(128, 64, [](int x, int y) {
            return SheetColour(x / 32 + 4 * (y / 32));
        })));
        CBitmap::Init(gui.device);
        CGUIImageSelect::Init(gui.device);
        sheet.Load(L"palette.bmp", false);
        ASSERT_NE(nullptr, sheet.GetTexture());
        holder = new ktest::CRecordingParent(gui.env, gui.env->getRootGUIElement(), core::rect<s32>(100, 100, 300, 400));
        // Gives up only the reference that came from new; the root element still holds the parent,
        // so the pointer stays usable. The selector's own reference is kept until TearDown.
        holder->drop();
        select = new CGUIImageSelect(holder, core::rect<s32>(0, 0, 200, 300), 3, 2, 32, 32, 19);
        select->SetSpacing(5);
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp has failed, and then the selector may not
        // exist yet.
        if (select)
            select->drop();
        CBitmap::Init(nullptr);
        CGUIImageSelect::Init(nullptr);
    }
    void add(int count)
    {
        // Numbering starts at 0 on each call, so add(5) followed by add(1) ends with a second
        // "pic0". From the ninth picture on, the sheet cells repeat.
        for (int i = 0; i < count; ++i)
            select->AddImage(&sheet, qv::CPoint(32 * (i % 4), 32 * ((i / 4) % 2)), L"pic" + std::to_wstring(i));
    }
    void press(IGUIButton* button)
    {
        // Clicks take window coordinates, hence the absolute rectangle: the first button, at (100,
        // 195) in the selector, is hit at (210, 305).
        const core::rect<s32>& r = button->getAbsolutePosition();
        gui.click((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
    }

    CGuiTestDevice gui;
    CBitmap sheet;
    ktest::CRecordingParent* holder = nullptr;
    CGUIImageSelect* select = nullptr;
};

TEST_F(CGUIImageSelectTest, PageCountsAndSelection)
{
    EXPECT_EQ(EGUIET_IMAGE_SELECT, select->getType());
    EXPECT_EQ(0, select->GetSelected());
    EXPECT_EQ(core::rect<s32>(5, 220, 195, 240), select->getNameLabel()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(100, 195, 120, 215), select->getFirstButton()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(175, 195, 195, 215), select->getLastButton()->getRelativePosition());
    EXPECT_STREQ(GUI_ICON_CURSOR_LEFT, select->getPreviousButton()->getText());
    add(5);
    EXPECT_EQ(1, select->GetPageCount());
    add(1);
    EXPECT_EQ(2, select->GetPageCount()) << "6 pictures on pages of 6: the second page is empty";
    EXPECT_STREQ(L"1/2", select->getPageLabel()->getText());
    select->SetPage(1);
    EXPECT_EQ(1, select->GetPage());
    // Turning the page selects its first cell, 1 * 6, even though only pictures 0 to 5 exist.
    EXPECT_EQ(6, select->GetSelected());
    select->SetSelected(2, 1);
    EXPECT_EQ(2 + 3 * (1 + 2 * 1), select->GetSelected()) << "no check against the number of pictures";
    // Two pages of six cells are numbered 0 to 11, so 40 lies beyond them and the selection is
    // still 11.
    select->SetSelected(40);
    EXPECT_EQ(11, select->GetSelected());
    select->SetSelected(3);
    EXPECT_EQ(3, select->GetSelected());
    select->SetSpacing(-1);
    EXPECT_EQ(5, select->GetSpacing());
    select->RemoveAllImages();
    EXPECT_EQ(-1, select->GetSelected());
    EXPECT_EQ(0, select->GetPageCount());
}

TEST_F(CGUIImageSelectTest, ButtonsClicksAndNames)
{
    add(8);
    ASSERT_EQ(2, select->GetPageCount());
    press(select->getPreviousButton());
    EXPECT_EQ(0, select->GetPage());
    press(select->getNextButton());
    EXPECT_EQ(1, select->GetPage());
    EXPECT_EQ(6, select->GetSelected());
    EXPECT_STREQ(L"2/2", select->getPageLabel()->getText());
    press(select->getNextButton());
    EXPECT_EQ(1, select->GetPage()) << "no page after the last";
    press(select->getFirstButton());
    EXPECT_EQ(0, select->GetPage());
    press(select->getLastButton());
    EXPECT_EQ(1, select->GetPage());
    press(select->getFirstButton());

    // Cell (1, 1) is picture 4, at (100 + 37, 100 + 37).
    gui.moveTo(150, 150);
    EXPECT_STREQ(L"pic4", select->getNameLabel()->getText());
    gui.click(150, 150);
    EXPECT_EQ(4, select->GetSelected());
    // 200 pixels below the grid's top is row 200 / 37 = 5, past the two rows, so the name is
    // cleared.
    gui.moveTo(180, 300);
    EXPECT_STREQ(L"", select->getNameLabel()->getText());
    // Column 2 covers 74 to 105 from the left and this point is at 110, in the gap after it. As
    // 110 / 37 = 2, the gap counts as part of the cell before it.
    gui.moveTo(210, 110);
    EXPECT_STREQ(L"pic2", select->getNameLabel()->getText());
    for (const SEvent& e : holder->events)
        EXPECT_NE(EK_MOUSE_INPUT, e.Kind) << "the selector absorbs every event";

    // Far left of the grid on page 1: no picture, not one of page 0 through a negative column.
    press(select->getLastButton());
    ASSERT_EQ(1, select->GetPage());
    SEvent far{};
    far.Kind = EK_MOUSE_INPUT;
    far.Mouse.Event = MK_MOVED;
    // With integer division -40 / 37 is -1, which unchecked would turn cell 6 into picture 5 of
    // page 0. The later -10 / 37 is 0, the first column.
    far.Mouse.X = 100 - 40;
    far.Mouse.Y = 110;
    EXPECT_TRUE(select->OnEvent(far));
    EXPECT_STREQ(L"", select->getNameLabel()->getText());
    far.Mouse.X = 100 - 10;
    EXPECT_TRUE(select->OnEvent(far));
    EXPECT_STREQ(L"pic6", select->getNameLabel()->getText()) << "just left of the grid is its first column";
    press(select->getFirstButton());

    select->RemoveAllImages();
    // The last page is the page count minus one, so an empty selector lands on -1; the next
    // picture added brings page and selection back to 0.
    press(select->getLastButton());
    EXPECT_EQ(-1, select->GetPage());
    EXPECT_STREQ(L"0/0", select->getPageLabel()->getText());
    add(1);
    EXPECT_EQ(0, select->GetPage());
    EXPECT_EQ(0, select->GetSelected());
}

TEST_F(CGUIImageSelectTest, DrawsCellsAndTheSelectionFrame)
{
    add(6);
    select->SetSelected(4);
    video::IImage* shot = gui.frame("CGUIImageSelectTest");
    ASSERT_NE(nullptr, shot);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const int x = 100 + (i % 3) * 37 + 16, y = 100 + (i / 3) * 37 + 16;
        EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, x, y), SheetColour(i % 4 + 4 * ((i / 4) % 2)), 8))
            << std::hex << CGuiTestDevice::rgb(shot, x, y);
    }
    // Selection frame around cell 4 at (137, 137): red at the top-left corner, green at the top-right.
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 136, 136), 0xFF0000, 8))
        << std::hex << CGuiTestDevice::rgb(shot, 136, 136);
    // The cell spans 137 to 168, so the frame runs one pixel outside it, through columns 136 and
    // 169; column 135 must stay black.
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 169, 136), 0x00FF00, 12))
        << std::hex << CGuiTestDevice::rgb(shot, 169, 136);
    EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, 135, 136));
    shot->drop();
}

} // namespace
