/*
 * Draws rich text on a real device and judges it by the pixels of the captured frame. Each test
 * places elements over a white page, takes a shot, counts colours in rectangles and drops the
 * shot. Expected positions come from the element's rectangle and from sizes measured with the
 * font, so they do not depend on one glyph shape.
 */
#include "engine/gui-ext/CGUIExtendedText.h"
#include "engine/gui-ext/CGUIPanel.h"
#include "engine/gui-ext/CGUIStaticBackground.h"
#include "engine/gui-ext/CTextTags.h"

#include "engine/gui/IGUIScrollBar.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

#include <algorithm>

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// Rich text drawn on the real device over a white page, with the built-in font.
class CGUIExtendedTextDrawTest : public ::testing::Test {
protected:
    // The order matters: the device must be open before the driver is used, and the picture must
    // be on disk before its texture is loaded. The page is created first so that the elements of
    // the tests come after it and are drawn on top. A fatal failure here keeps the test body from
    // running.
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        // 8 x 16: the top half blue, the bottom half yellow.
        ASSERT_TRUE(ktest::WriteBytes("Graphics/icon.bmp", ktest::MakeBmp24(8, 16, [](int, int y) {
            return y < 8 ? 0x0000FFu : 0xFFFF00u;
        })));
        icon = gui.driver->getTexture("Graphics/icon.bmp");
        ASSERT_NE(nullptr, icon);
        CGUIStaticBackground* page =
            new CGUIStaticBackground(gui.env, gui.env->getRootGUIElement(), -1, core::rect<s32>(0, 0, 800, 600));
        page->setBackgroundColor(video::SColor(0xFFFFFFFFu));
        page->drop();
    }
    CGUIExtendedText* text(IGUIElement* parent, const core::rect<s32>& r, const wchar_t* markup)
    {
        // The parent keeps its own reference, so after the drop the returned pointer is borrowed
        // and stays good while the element is in the tree.
        CGUIExtendedText* e = new CGUIExtendedText(gui.env, parent ? parent : gui.env->getRootGUIElement(), -1, r);
        e->drop();
        CColorTextTag* colors = new CColorTextTag;
        colors->addDefaultColors();
        CImageTextTag* images = new CImageTextTag;
        images->addImage(L"pic", icon, core::dimension2d<s32>(8, 16));
        ITextTag* tags[] = {colors, images, new CHLineTextTag, new CAlignTextTag};
        // Handlers must be in place before setText, which lays the text out and runs them. The
        // element holds its own reference to each, so ours can go at once.
        for (ITextTag* tag : tags) {
            e->addTextTag(tag);
            tag->drop();
        }
        e->setText(markup);
        return e;
    }
    // Pixels of a colour (within tolerance) in the rectangle.
    static int count(video::IImage* shot, const core::rect<s32>& r, unsigned rgb, int tolerance = 0)
    {
        // The right and bottom edges are left out, so a strip from x = 100 to 300 that is one row
        // high has 200 pixels.
        int n = 0;
        for (int y = r.upperLeft.y; y < r.lowerRight.y; ++y)
            for (int x = r.upperLeft.x; x < r.lowerRight.x; ++x)
                n += CGuiTestDevice::near(CGuiTestDevice::rgb(shot, x, y), rgb, tolerance);
        return n;
    }

    CGuiTestDevice gui;
    video::ITexture* icon = nullptr;
};

TEST_F(CGUIExtendedTextDrawTest, RunsRulesPicturesAndAlignment)
{
    // The rectangles overlap, being 100 high but only 50 apart. That does no harm, because layout
    // cuts each height down to its one or two lines.
    text(nullptr, core::rect<s32>(100, 100, 300, 200), L"#col:green##hline:4#");
    text(nullptr, core::rect<s32>(100, 150, 300, 250), L"#col:red#Ab#col# cd");
    text(nullptr, core::rect<s32>(100, 200, 300, 300), L"#img:pic:left#x\ny");
    text(nullptr, core::rect<s32>(100, 250, 300, 350), L"#align:c#Ab");
    video::IImage* shot = gui.frame("CGUIExtendedTextDrawTest");
    ASSERT_NE(nullptr, shot);

    // A 4-pixel bar in the middle of an 8-pixel line, across the whole width.
    for (int y = 102; y < 106; ++y)
        EXPECT_EQ(200, count(shot, core::rect<s32>(100, y, 300, y + 1), 0x00FF00)) << y;
    // The bar leaves (8 - 4) / 2 = 2 free rows above and below it, so the rows next to it, 101 and
    // 106, must hold no green.
    EXPECT_EQ(0, count(shot, core::rect<s32>(100, 101, 300, 102), 0x00FF00));
    EXPECT_EQ(0, count(shot, core::rect<s32>(100, 106, 300, 107), 0x00FF00));

    // "Ab" in red with its black shadow, then " cd" in the skin's text colour.
    const s32 ab = gui.font->getDimension(L"Ab").width;
    const s32 h = gui.font->getDimension(L"A").height;
    EXPECT_GT(count(shot, core::rect<s32>(100, 150, 100 + ab, 150 + h), 0xFF0000, 0x20), 5);
    // The shadow lies one pixel right and down of the letters, so the counted rectangle is shifted
    // by the same amount.
    EXPECT_GT(count(shot, core::rect<s32>(101, 151, 101 + ab, 151 + h), 0x000000), 5);
    EXPECT_EQ(0, count(shot, core::rect<s32>(100 + ab + 1, 150, 300, 150 + h), 0xFF0000, 0x20));
    EXPECT_GT(count(shot, core::rect<s32>(100 + ab, 150, 300, 150 + h), 0x181818, 0x18), 5);

    // The anchored picture at the left edge, the text beside it 8 pixels further right.
    EXPECT_EQ(0x0000FFu, CGuiTestDevice::rgb(shot, 103, 203));
    // Row 212 is row 12 of the picture, in its yellow half; row 203 above is row 3, in the blue
    // half.
    EXPECT_EQ(0xFFFF00u, CGuiTestDevice::rgb(shot, 103, 212));
    EXPECT_EQ(0, count(shot, core::rect<s32>(100, 216, 108, 240), 0x0000FF));
    // Starts at the right limit, so a text that draws nothing fails the upper check below instead
    // of passing.
    int firstInk = 300;
    for (int y = 200; y < 200 + h; ++y)
        for (int x = 108; x < 300; ++x)
            if (CGuiTestDevice::rgb(shot, x, y) != 0xFFFFFFu)
                firstInk = std::min(firstInk, x);
    EXPECT_GE(firstInk, 108);
    EXPECT_LT(firstInk, 115);

    // Centred: the ink starts half the free width in.
    firstInk = 300;
    for (int y = 250; y < 250 + h; ++y)
        for (int x = 100; x < 300; ++x)
            if (CGuiTestDevice::rgb(shot, x, y) != 0xFFFFFFu)
                firstInk = std::min(firstInk, x);
    // With ab = 20, for example, the free width is 180 and the ink must start at 190, 191 or 192.
    // The slack allows for empty columns at the left of the first letter.
    EXPECT_GE(firstInk, 100 + (200 - ab) / 2);
    EXPECT_LT(firstInk, 100 + (200 - ab) / 2 + 3);
    shot->drop();
}

TEST_F(CGUIExtendedTextDrawTest, PictureAboveTheClipIsCutNotSqueezed)
{
    // The parent clips at y = 100 and the text starts 8 pixels higher, at 92. The picture covers
    // rows 92 to 107, so its blue rows 92 to 99 are cut off.
    ktest::CRecordingParent* box =
        new ktest::CRecordingParent(gui.env, gui.env->getRootGUIElement(), core::rect<s32>(400, 100, 600, 150));
    box->drop();
    text(box, core::rect<s32>(0, -8, 200, 100), L"#img:pic#");
    video::IImage* shot = gui.frame("CGUIExtendedTextDrawTest_clip");
    ASSERT_NE(nullptr, shot);
    // Only the picture's lower (yellow) half lies inside the clip, at its own scale.
    EXPECT_EQ(0, count(shot, core::rect<s32>(400, 92, 408, 108), 0x0000FF));
    // 8 columns by 8 rows. Squeezing the whole picture into the clip would leave fewer yellow
    // pixels and let blue ones in.
    EXPECT_EQ(64, count(shot, core::rect<s32>(400, 100, 408, 108), 0xFFFF00));
    shot->drop();
}

TEST_F(CGUIExtendedTextDrawTest, EmptyTextDrawsNothingNotEvenChildren)
{
    CGUIExtendedText* e = text(nullptr, core::rect<s32>(100, 100, 300, 200), L"");
    CGUIStaticBackground* child = new CGUIStaticBackground(gui.env, e, -1, core::rect<s32>(0, 0, 50, 50));
    child->setBackgroundColor(video::SColor(0xFFFF0000u));
    child->drop();
    video::IImage* shot = gui.frame("CGUIExtendedTextDrawTest_empty");
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ(0xFFFFFFu, CGuiTestDevice::rgb(shot, 110, 104));
    shot->drop();
    // With text present, only the invisible state is left to hide the child. The probe moves to x
    // = 130, clear of the letter but still over the child.
    e->setText(L"x");
    e->setVisible(false);
    shot = gui.frame("CGUIExtendedTextDrawTest_invisible");
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ(0xFFFFFFu, CGuiTestDevice::rgb(shot, 130, 104)) << "an invisible element hides its children";
    shot->drop();
}

TEST_F(CGUIExtendedTextDrawTest, MessageLogInAPanelShowsItsLastLine)
{
    // The message log's arrangement: an invisible rich-text element in a panel without border,
    // vertical bar always shown, horizontal bar never.
    CGUIPanel* panel = new CGUIPanel(gui.env, gui.env->getRootGUIElement(), -1, core::rect<s32>(7, 511, 643, 592),
                                     false, ES_SBM_ALWAYS_VISIBLE, ES_SBM_ALWAYS_INVISIBLE);
    panel->drop();
    CGUIExtendedText* log = text(panel, core::rect<s32>(0, 0, 686, 131), L"");
    // The usual child pass skips invisible elements, as the test above shows, yet the red line
    // must appear below, so the panel has to draw this one itself.
    log->setVisible(false);
    panel->setChildMargin(core::dimension2d<s32>(2, 4));
    // Called after the margin is set, because the fitted width depends on it: of the panel's 643 -
    // 7 = 636 pixels, 618 remain for the text.
    panel->fitChildrenToPanel();
    EXPECT_EQ(618, log->getRelativePosition().getWidth());
    std::wstring markup;
    // Each line ends in a break, the twelfth too, which gives a thirteenth, empty line. Red is
    // used for the twelfth alone so that its place can be found by colour.
    for (int i = 1; i <= 12; ++i)
        markup += (i == 12 ? L"#col:red#last line#col#" : L"line " + std::to_wstring(i)) + std::wstring(L"\n");
    log->setText(markup.c_str());
    const s32 h = gui.font->getDimension(L"A").height;
    EXPECT_EQ(13 * h, log->getRelativePosition().getHeight()) << "twelve lines and the empty one after the break";
    // Two frames go first, so the scroll position is read after the panel has drawn itself with
    // the new text.
    gui.show("CGUIExtendedTextDrawTest_log1");
    gui.show("CGUIExtendedTextDrawTest_log2");
    video::IImage* shot = gui.frame("CGUIExtendedTextDrawTest_log3");
    ASSERT_NE(nullptr, shot);
    // The bar must stand at its end: text height less the 76 visible pixels. A line height of 16
    // would give 208 - 76 = 132.
    EXPECT_EQ(13 * h - 76, panel->getVScrollBar()->getPos());
    // The red last line sits just above the empty line at the bottom of the view (511 + 76).
    EXPECT_GT(count(shot, core::rect<s32>(7, 587 - 2 * h, 300, 587 - h), 0xFF0000, 0x20), 5);
    // Red higher up would mean that the view is not scrolled to the end or that the closing tag
    // did not end the colour.
    EXPECT_EQ(0, count(shot, core::rect<s32>(7, 511, 300, 587 - 2 * h), 0xFF0000, 0x20));
    shot->drop();
}

} // namespace
