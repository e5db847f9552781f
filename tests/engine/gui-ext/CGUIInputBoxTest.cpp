/*
 * Drives a text-entry box on a live test device and checks its layout, the result codes it reports
 * to its parent, and its use as a blocking dialog. The fixture opens a device and an
 * event-recording parent; the earlier tests build a box under that parent, feed it clicks or keys,
 * then count the events it raised. The last test has the GUI environment build the box instead,
 * while two free functions sharing a global flag run a nested event loop until the box closes.
 */
#include "engine/gui-ext/CGUIInputBox.h"
#include "engine/gui-ext/InputBoxMaker.h"

#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIStaticText.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

class CGUIInputBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        parent = new ktest::CRecordingParent(gui.env, gui.env->getRootGUIElement(), core::rect<s32>(0, 0, 800, 600));
        // The parent is used after this drop, so it lives on the reference held by the GUI tree;
        // TearDown must not drop it again.
        parent->drop();
        line = gui.font->getDimension(L"A").height;
    }
    void TearDown() override
    {
        // A test that drops the box itself must null the pointer, or it would be dropped twice
        // here.
        if (box)
            box->drop();
    }
    void make(const wchar_t* prompt, s32 flags)
    {
        box = new CGUIInputBox(gui.env, L"Name", prompt, flags, parent, 50, core::rect<s32>(100, 100, 400, 300), false);
    }
    int closed(s32 code) const { return parent->count(static_cast<EGUI_EVENT_CODE>(code), box); }
    // Centre of a child in window coordinates.
    static core::vector2d<s32> centre(const IGUIElement* e)
    {
        const core::rect<s32>& r = e->getAbsolutePosition();
        return core::vector2d<s32>((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
    }

    CGuiTestDevice gui;
    ktest::CRecordingParent* parent = nullptr;
    CGUIInputBox* box = nullptr;
    s32 line = 0;
};

TEST_F(CGUIInputBoxTest, LayoutWithOneLinePromptAndOKOnly)
{
    make(L"Short", EMBF_OK);
    EXPECT_EQ(EGUIET_WINDOW, box->getType());
    EXPECT_STREQ(L"Name", box->getText());
    EXPECT_EQ(nullptr, box->getCancelButton());
    // Both buttons still exist as objects but hang under no parent.
    EXPECT_EQ(nullptr, box->getMinimizeButton()->getParent());
    EXPECT_EQ(nullptr, box->getMaximizeButton()->getParent());
    EXPECT_EQ(box, box->getCloseButton()->getParent());
    // From the top: the prompt starts at 32, then come 10 of gap, 20 of edit box, 15 of gap, 30 of
    // button and 25 of margin, which makes 132 + th.
    const s32 th = box->getPrompt()->getTextHeight();
    EXPECT_EQ(line, th);
    EXPECT_EQ(core::rect<s32>(40, 32, 260, 32 + th), box->getPrompt()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(40, 42 + th, 260, 62 + th), box->getEditBox()->getRelativePosition());
    EXPECT_EQ(132 + th, box->getRelativePosition().getHeight());
    // The requested top of 100 is not kept: a 16-pixel line puts the box at (600 - 128) / 2 = 236.
    EXPECT_EQ((600 - (112 + th)) / 2, box->getRelativePosition().upperLeft.y);
    // A lone OK stands left of the centre.
    EXPECT_EQ(core::rect<s32>(55, 77 + th, 135, 107 + th), box->getOKButton()->getRelativePosition());
    EXPECT_STREQ(L"OK", box->getOKButton()->getText());
    EXPECT_TRUE(gui.env->hasFocus(box->getEditBox()));
    gui.show("CGUIInputBoxTest_layout");
}

TEST_F(CGUIInputBoxTest, LongPromptWrapsAndGrowsTheBox)
{
    make(L"A prompt long enough to need several lines in a box only three hundred pixels wide, "
         L"so that it wraps over and over again",
         EMBF_OK | EMBF_CANCEL);
    const s32 th = box->getPrompt()->getTextHeight();
    EXPECT_GT(th, line);
    EXPECT_EQ(132 + th, box->getRelativePosition().getHeight());
    EXPECT_EQ(box->getPrompt()->getRelativePosition().lowerRight.y + 10,
              box->getEditBox()->getRelativePosition().upperLeft.y);
    ASSERT_NE(nullptr, box->getCancelButton());
    // Cancel starts 95 right of OK: 80 of button width and 15 of gap.
    EXPECT_EQ(55 + 95, box->getCancelButton()->getRelativePosition().upperLeft.x);
    EXPECT_STREQ(L"Cancel", box->getCancelButton()->getText());
    gui.show("CGUIInputBoxTest_long");
}

TEST_F(CGUIInputBoxTest, ButtonsCloseWithTheirResults)
{
    struct Row {
        const char* what;
        int button; // 0 OK, 1 Cancel, 2 close
        s32 result;
    };
    // Cancel and the close button both give 13, so a caller can't tell them apart.
    const Row rows[] = {{"OK", 0, 12}, {"Cancel", 1, 13}, {"close button", 2, 13}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        make(L"Prompt", EMBF_OK | EMBF_CANCEL);
        IGUIElement* target = row.button == 0   ? static_cast<IGUIElement*>(box->getOKButton())
                              : row.button == 1 ? static_cast<IGUIElement*>(box->getCancelButton())
                                                : static_cast<IGUIElement*>(box->getCloseButton());
        gui.show("CGUIInputBoxTest_buttons");
        const core::vector2d<s32> at = centre(target);
        gui.click(at.x, at.y);
        EXPECT_EQ(1, closed(row.result));
        EXPECT_EQ(row.result, box->getReturnValue());
        EXPECT_EQ(nullptr, box->getParent()) << "the box removed itself";
        EXPECT_STREQ(L"", box->GetInputText()) << "an empty entry is empty, not an error";
        box->drop();
        box = nullptr;
        // Events are counted by box pointer, and the next box may get the same address, so old
        // records must go.
        parent->events.clear();
    }
}

TEST_F(CGUIInputBoxTest, EnterInTheEditBoxClosesWithOK)
{
    make(L"Prompt", EMBF_OK);
    gui.moveTo(250, 250);
    // No click comes first: the keys rely on the focus the new box gives its edit box.
    gui.tap(XK_a);
    gui.tap(XK_b);
    gui.tap(XK_7);
    gui.tap(XK_Return);
    EXPECT_EQ(1, closed(12));
    EXPECT_STREQ(L"ab7", box->GetInputText());
}

// The game's nested loop, as the modal maintainers run it.
IEngineDevice* LoopDevice = nullptr;
// Global because the modal maintainers are plain functions without arguments and can't reach the
// fixture.
bool LoopEnded = false;
void RunLoop()
{
    // Reset first, or a flag left over from an earlier run would end the loop at once.
    LoopEnded = false;
    ktest::PollUntil(
        [] {
            LoopDevice->run();
            return LoopEnded;
        },
        std::chrono::milliseconds(10));
}
void EndLoop()
{
    // Only raises the flag; RunLoop reads it after run() returns, so the current pass still
    // finishes.
    LoopEnded = true;
}

TEST_F(CGUIInputBoxTest, EnvironmentRunsItModally)
{
    registerInputBox();
    // Must be set before addInputBox, since RunLoop dereferences it.
    LoopDevice = gui.device;
    gui.env->setModalMaintainers(RunLoop, EndLoop);
    gui.moveTo(400, 300);
    // Typed before the box exists: the nested loop delivers the keys to its edit box.
    gui.client.tapKey(XK_m);
    gui.client.tapKey(XK_a);
    gui.client.tapKey(XK_p);
    gui.client.tapKey(XK_Return);
    // Starts as true so that the false expected below proves the call wrote it.
    bool cancelled = true;
    core::string<wchar_t> result;
    IGUIWindow* dialog = gui.env->addInputBox(L"File", L"Name of the map", core::vector2d<s32>(0, 0),
                                              core::dimension2d<s32>(300, 200), cancelled, result);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(LoopEnded);
    EXPECT_FALSE(cancelled);
    EXPECT_STREQ(L"map", result.c_str());
    EXPECT_EQ(12, dialog->getReturnValue());
    EXPECT_EQ(nullptr, dialog->getParent());
    // The closed dialog comes back detached from the tree, and the caller has to release it.
    dialog->drop();
    gui.env->setModalMaintainers(nullptr, nullptr);
    registerInputBoxMaker(nullptr);
}

} // namespace
