/*
 * Checks a tool tip's box, text and lifetime, and the fill and outline of a static background.
 * Tips are drawn by an explicit call inside the frame, over a white page, so that translucent blue
 * and black outlines can be told from the surroundings. Expected edges are worked out from the
 * cursor position and the measured width of the text.
 */
#include "engine/gui-ext/CGUIStaticBackground.h"
#include "engine/gui-ext/CGUIToolTip.h"

#include "QVLib/CPoint.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

class CGUIToolTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
    }
    // A white page with the tip drawn for the cursor.
    video::IImage* tipFrame(CGUIToolTip* tip, int x, int y, const char* name)
    {
        // The page is painted before the tip, inside the same frame; in the other order it would
        // cover the tip. The caller drops the returned image.
        return gui.frame(name, [&] {
            gui.driver->draw2DRectangle(video::SColor(0xFFFFFFFFu), core::rect<s32>(0, 0, 800, 600));
            tip->DrawTip(qv::CPoint(x, y), gui.driver);
        });
    }
    CGuiTestDevice gui;
};

TEST_F(CGUIToolTipTest, BoxBesideTheCursor)
{
    CGUIToolTip* tip = new CGUIToolTip(L"Save", gui.env, 65);
    EXPECT_EQ(EGUIET_ELEMENT, tip->getType());
    EXPECT_EQ(nullptr, tip->getParent());
    // Filled with ones, so that the zeros expected next must have been written by the getter.
    core::rect<s32> area(1, 1, 1, 1);
    tip->GetActivationRect(area);
    EXPECT_EQ(core::rect<s32>(0, 0, 0, 0), area);
    tip->SetActivationRect(core::rect<s32>(658, 378, 690, 410));
    tip->GetActivationRect(area);
    EXPECT_EQ(core::rect<s32>(658, 378, 690, 410), area);

    const s32 w = gui.font->getDimension(L"Save").width;
    struct Row {
        const char* what;
        int cursorX, cursorY;
        int boxLeft, boxTop, boxRight, boxBottom; // inclusive outline pixels
    };
    // The box starts 12 pixels right of and 15 above the cursor, and is w + 6 wide and 15 high:
    // from 400, 300 the left edge is 412 and the rows run from 285 to 299. At 790 it would pass
    // the right border, so it is moved back to end at 799. Nothing moves it down when 5 - 15 gives
    // a top of -10.
    const Row rows[] = {
        {"middle", 400, 300, 412, 285, 418 + w - 1, 299},
        {"kept inside the screen's width, box and all", 790, 300, 794 - w, 285, 799, 299},
        {"no clamping at the top", 300, 5, 312, -10, 318 + w - 1, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        video::IImage* shot = tipFrame(tip, row.cursorX, row.cursorY, "CGUIToolTipTest");
        ASSERT_NE(nullptr, shot);
        // Normally the middle row of the box. For a top of -10 that would be row -3, off the
        // screen, so row 2 is read, which is still inside the box.
        const int midY = row.boxTop + 7 > 0 ? row.boxTop + 7 : 2;
        EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, row.boxLeft, midY)) << "left outline";
        EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, row.boxRight, midY)) << "right outline";
        EXPECT_EQ(0xFFFFFFu, CGuiTestDevice::rgb(shot, row.boxLeft - 1, midY));
        // Blue at alpha 150 over white.
        EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, row.boxLeft + 1, midY), 0x6969FF, 3))
            << std::hex << CGuiTestDevice::rgb(shot, row.boxLeft + 1, midY);
        // The row just below the box must be untouched, which pins its height.
        EXPECT_EQ(0xFFFFFFu, CGuiTestDevice::rgb(shot, row.boxLeft + 5, row.boxBottom + 1));
        int yellow = 0;
        // The loops stay within the screen, since a box may start above row 0.
        for (int y = std::max(0, row.boxTop); y <= row.boxBottom; ++y)
            for (int x = row.boxLeft; x <= std::min(799, row.boxRight); ++x)
                yellow += CGuiTestDevice::near(CGuiTestDevice::rgb(shot, x, y), 0xFFFF00, 0x40);
        // Near the top the text lies above the screen.
        if (row.boxTop >= 0) {
            EXPECT_GT(yellow, 5);
        }
        shot->drop();
    }
    tip->SafeDestroy();
}

TEST_F(CGUIToolTipTest, EmptyTipDrawsNothingAndAChildTipDiesWithItsRemoval)
{
    CGUIToolTip* empty = new CGUIToolTip(nullptr, gui.env, 1);
    video::IImage* shot = tipFrame(empty, 400, 300, "CGUIToolTipTest_empty");
    ASSERT_NE(nullptr, shot);
    // Crosses the place where a tip with text would put its left edge, 400 + 12 = 412, in a row
    // between 285 and 299.
    for (int x = 405; x < 440; ++x)
        ASSERT_EQ(0xFFFFFFu, CGuiTestDevice::rgb(shot, x, 292));
    shot->drop();
    empty->SafeDestroy();

    IGUIElement* owner = gui.env->getRootGUIElement();
    CGUIToolTip* child = new CGUIToolTip(L"Inventory", gui.env, 2);
    owner->addChild(child);
    // After this the parent holds the remaining reference.
    child->drop();
    EXPECT_EQ(owner, child->getParent());
    const u32 before = owner->getChildren().size();
    child->SafeDestroy();
    // SafeDestroy took the tip out of its parent, and with that the last reference went, so the
    // pointer must not be used any more.
    EXPECT_EQ(before - 1, owner->getChildren().size());
}

TEST_F(CGUIToolTipTest, StaticBackgroundFillAndOutline)
{
    CGUIStaticBackground* filled =
        new CGUIStaticBackground(gui.env, gui.env->getRootGUIElement(), -1, core::rect<s32>(100, 100, 200, 150));
    filled->setBackgroundColor(video::SColor(0xFF008000u));
    filled->drop();
    IGUIElement* box = new ktest::CRecordingParent(gui.env, gui.env->getRootGUIElement(), core::rect<s32>(300, 100, 340, 140));
    box->drop();
    // Outline only, reaching outside its parent's clipping rectangle.
    CGUIStaticBackground* outline = new CGUIStaticBackground(gui.env, box, -1, core::rect<s32>(20, 10, 80, 30));
    outline->setBackground(false);
    outline->setBorder(true);
    outline->drop();
    video::IImage* shot = gui.frame("CGUIStaticBackgroundTest", [&] {});
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ(0x008000u, CGuiTestDevice::rgb(shot, 150, 125));
    EXPECT_EQ(0x008000u, CGuiTestDevice::rgb(shot, 100, 100));
    // The right edge is exclusive: 199 is the last filled column.
    EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, 200, 125));
    shot->drop();
    // The outline is black: draw it over white to see it.
    shot = gui.frame("CGUIStaticBackgroundTest_outline", [&] {
        // Covers what the frame has drawn so far; the outline is then drawn once more by a direct
        // call.
        gui.driver->draw2DRectangle(video::SColor(0xFFFFFFFFu), core::rect<s32>(0, 0, 800, 600));
        outline->draw();
    });
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, 330, 110)) << "top edge";
    EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, 370, 110)) << "top edge beyond the parent's clip";
    EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, 320, 120)) << "left edge";
    // A pixel within the outline still shows the page, because the fill was switched off.
    EXPECT_EQ(0xFFFFFFu, CGuiTestDevice::rgb(shot, 340, 120)) << "not filled";
    shot->drop();
}

} // namespace
