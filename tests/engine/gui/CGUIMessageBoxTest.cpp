/*
 * Opens message boxes through the GUI environment and checks which result each key or button
 * gives, how the box is laid out, and how the modal screen under it behaves. A modal addMessageBox
 * does not return until the box has closed, so a test queues its input as steps first, and the
 * loop installed in SetUp runs them while the call is still waiting. The result is then read from
 * the returned box, which the caller drops once it is done with it. Boxes opened with the modal
 * argument false come back at once and are measured while still open. The last test uses a widget
 * device instead of the fixture, so that press, release and focus take their ordinary route.
 */
#include "engine/gui/CGUIMessageBox.h"

#include "engine/gui/CGUIEnvironment.h"
#include "engine/gui/CGUIModalScreen.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/os.h"

#include <gtest/gtest.h>

#include "common/GuiTestSupport.h"
#include "common/ModalTestLoop.h"
#include "common/WidgetTestDevice.h"

#include <string>

namespace {

using namespace eng;
using namespace eng::gui;
using core::rect;
using ktest::CModalTestLoop;
using ktest::Key;
using ktest::Mouse;

constexpr u32 Enter = 13;
constexpr u32 Escape = 27;

// Gives each test a fresh environment on a recording driver, with a test loop in place of the real
// modal one and a receiver that notes the events reaching the game.
class CGUIMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loop is reached through static functions, so its queue and depth outlive a single
        // test and have to be cleared before the next one.
        CModalTestLoop::reset();
        m_driver = new ktest::CRecordingDriver();
        m_env = static_cast<CGUIEnvironment*>(createGUIEnvironment(nullptr, m_driver, nullptr));
        m_env->setUserEventReceiver(&m_game);
        // Has to be set before the first modal box opens, because addMessageBox runs its loop
        // through these two functions.
        m_env->setModalMaintainers(&CModalTestLoop::run, &CModalTestLoop::end);
    }
    void TearDown() override
    {
        // The environment was built on the driver, so it is released first and the fixture's own
        // driver reference last.
        m_env->drop();
        m_driver->drop();
    }

    // Queues f for the modal loop; nothing runs until a modal box opens. Steps capture locals by
    // reference, which holds because the addMessageBox call that runs them returns before those
    // locals go out of scope.
    void step(std::function<void()> f) { CModalTestLoop::steps().push_back(std::move(f)); }
    void post(const SEvent& e) { m_env->postEventFromUser(e); }
    void clickAt(core::vector2d<s32> p)
    {
        post(Mouse(MK_LEFT_DOWN, p.x, p.y));
        post(Mouse(MK_LEFT_UP, p.x, p.y));
    }
    // The centre of the box's child whose text is caption (the close button's is U+0103).
    static core::vector2d<s32> centreOf(IGUIElement* box, const wchar_t* caption)
    {
        for (auto* n = box->getChildren().getFirst(); n; n = n->next) {
            if (std::wstring(n->element->getText()) == caption) {
                const rect<s32>& r = n->element->getAbsolutePosition();
                return core::vector2d<s32>((r.upperLeft.x + r.lowerRight.x) / 2,
                                           (r.upperLeft.y + r.lowerRight.y) / 2);
            }
        }
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded here and a point outside the screen is returned. A click there cannot hit a
        // button by accident.
        ADD_FAILURE() << "no child with that caption";
        return core::vector2d<s32>(-1, -1);
    }
    // The box the environment made most recently: the focus while it is open.
    IGUIWindow* openBox() const { return static_cast<IGUIWindow*>(m_env->getFocus()); }

    ktest::CRecordingDriver* m_driver = nullptr;
    CGUIEnvironment* m_env = nullptr;
    ktest::CGameReceiver m_game;
};

TEST_F(CGUIMessageBoxTest, KeysGiveResultsByButtonSet)
{
    struct SCase {
        const char* name;
        s32 flags;
        u32 key;
        s32 result;
    };
    // The button set decides what a key means, not the order of the flags. Enter prefers Yes to
    // Cancel, and with neither Yes nor OK it falls to Retry. Escape takes No, Cancel or Abort,
    // whichever the set has.
    const SCase cases[] = {
        {"Yes/No, Enter", EMBF_YES | EMBF_NO, Enter, EGET_MESSAGEBOX_YES},
        {"Yes/No, Escape", EMBF_YES | EMBF_NO, Escape, EGET_MESSAGEBOX_NO},
        {"Cancel/Yes, Enter", EMBF_CANCEL | EMBF_YES, Enter, EGET_MESSAGEBOX_YES},
        {"Cancel/Yes, Escape", EMBF_CANCEL | EMBF_YES, Escape, EGET_MESSAGEBOX_CANCEL},
        {"OK, Enter", EMBF_OK, Enter, EGET_MESSAGEBOX_OK},
        {"Abort/Retry/Ignore, Enter", EMBF_ABORT | EMBF_RETRY | EMBF_IGNORE, Enter, EGET_MESSAGEBOX_RETRY},
        {"Abort/Retry/Ignore, Escape", EMBF_ABORT | EMBF_RETRY | EMBF_IGNORE, Escape, EGET_MESSAGEBOX_ABORT},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The receiver gathers events across rows, so it is emptied to make the key check below
        // speak for this row alone.
        m_game.seen.clear();
        step([&] { post(Key(c.key, false)); }); // a release never closes the box
        step([&] { post(Key(c.key, true)); });
        IGUIWindow* box = m_env->addMessageBox(L"Question", L"Go on?", true, c.flags);
        ASSERT_NE(nullptr, box);
        // The box is already out of the element tree here, but the caller's reference keeps it
        // alive, so its result can still be read.
        EXPECT_EQ(c.result, box->getReturnValue());
        EXPECT_EQ(nullptr, box->getParent());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(m_env->getRootGUIElement()->getChildren().empty()); // the screen went with it
        // If the focus is still on the box, the environment counts for one reference. Taking that
        // off must leave exactly the caller's own, which the drop below gives back.
        EXPECT_EQ(1, box->getReferenceCount() - (m_env->hasFocus(box) ? 1 : 0));
        for (const ktest::SSeen& s : m_game.seen)
            EXPECT_NE(EK_KEY_INPUT, s.kind); // keys never reach the game under the box
        m_env->setFocus(nullptr);
        box->drop();
        // Both steps must have been used. One left over would still be in the queue when the next
        // row opens its box.
        EXPECT_TRUE(CModalTestLoop::steps().empty());
    }
}

TEST_F(CGUIMessageBoxTest, ClicksGiveResultsOfEachButton)
{
    struct SCase {
        s32 flags;
        const wchar_t* button;
        s32 result;
    };
    // A zero-terminated array, because centreOf compares it as a wide string and the trace below
    // takes its length with wcslen.
    const wchar_t close[] = {0x0103, 0};
    // The results are written as plain numbers, so a change in the values of the enum fails here
    // even though the key test, which uses the names, would still pass. The last row shows that
    // the close button answers 13, the same as Cancel, although the set has no Cancel button.
    const SCase cases[] = {
        {EMBF_OK | EMBF_CANCEL, L"OK", 12},      {EMBF_OK | EMBF_CANCEL, L"Cancel", 13},
        {EMBF_YES | EMBF_NO, L"Yes", 10},        {EMBF_YES | EMBF_NO, L"No", 11},
        {EMBF_ABORT | EMBF_RETRY, L"Abort", 14}, {EMBF_RETRY | EMBF_IGNORE, L"Retry", 15},
        {EMBF_IGNORE, L"Ignore", 16},            {EMBF_OK, close, 13},
    };
    for (const SCase& c : cases) {
        // Narrows the caption one character at a time, which suits the ASCII captions; the close
        // button's 0x0103 does not survive it, so that row's trace is not readable.
        SCOPED_TRACE(std::string(c.button, c.button + std::wcslen(c.button)));
        step([&] { clickAt(centreOf(openBox(), c.button)); });
        IGUIWindow* box = m_env->addMessageBox(L"Question", L"Pick one", true, c.flags);
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(c.result, box->getReturnValue());
        EXPECT_EQ(nullptr, box->getParent());
        m_env->setFocus(nullptr);
        box->drop();
    }
}

TEST_F(CGUIMessageBoxTest, EscapeWithoutFittingButtonIsSwallowedBelowTheBox)
{
    step([&] { post(Key(Escape, true)); });
    // Escape leaves an OK-only box open, so this second step has to close it with a click, or the
    // loop would have nothing to end it.
    step([&] {
        EXPECT_NE(nullptr, openBox()->getParent()); // still open
        clickAt(centreOf(openBox(), L"OK"));
    });
    IGUIWindow* box = m_env->addMessageBox(L"Note", L"Saved.", true, EMBF_OK);
    EXPECT_EQ(EGET_MESSAGEBOX_OK, box->getReturnValue());
    for (const ktest::SSeen& s : m_game.seen)
        EXPECT_NE(EK_KEY_INPUT, s.kind);
    box->drop();
}

TEST_F(CGUIMessageBoxTest, LayoutCentresBoxAndButtons)
{
    // Not modal, so no step is needed and the call returns with the box still open under the root.
    IGUIWindow* box = m_env->addMessageBox(L"Layout", L"short", false, EMBF_OK | EMBF_YES | EMBF_NO);
    ASSERT_NE(nullptr, box);
    // Height 15 + 2 + (10 + 5) + 75 = 107, centred in 600; width 500 centred in 800.
    EXPECT_EQ(rect<s32>(150, 246, 650, 353), box->getRelativePosition());
    std::vector<s32> lefts;
    s32 top = 0;
    for (auto* n = box->getChildren().getFirst(); n; n = n->next) {
        const std::wstring text = n->element->getText();
        if (text == L"OK" || text == L"Yes" || text == L"No") {
            lefts.push_back(n->element->getRelativePosition().upperLeft.x);
            top = n->element->getRelativePosition().upperLeft.y;
        }
    }
    // The left edges are 95 px apart, and three such widths take 285, so the row starts at (500 -
    // 285) / 2 = 107 after truncation. They are collected in child order, so this also fixes that
    // the buttons are added from left to right.
    EXPECT_EQ((std::vector<s32>{107, 202, 297}), lefts);
    EXPECT_EQ(15 + 2 + 30 + 10 + 5, top);
    EXPECT_EQ(1u + 1u + 3u, box->getChildren().size()); // close button, text, three buttons
    box->drop();

    // Two lines of text: 10 px taller, still centred, buttons 10 px lower.
    std::wstring longText(90, L'x');
    longText[45] = L' ';
    IGUIWindow* tall = m_env->addMessageBox(L"Layout", longText.c_str(), false, EMBF_OK);
    EXPECT_EQ(117, tall->getRelativePosition().getHeight());
    EXPECT_EQ((600 - 117) / 2, tall->getRelativePosition().upperLeft.y);
    // The button's top is at 15 + 2 + 30 + 20 + 5 = 72, against 62 with one line; the final 15
    // goes from the top to the centre that centreOf returns.
    EXPECT_EQ(centreOf(tall, L"OK").y - tall->getAbsolutePosition().upperLeft.y, 15 + 2 + 30 + 20 + 5 + 15);
    tall->drop();
}

TEST_F(CGUIMessageBoxTest, NestedDialogsReturnInnermostFirst)
{
    std::vector<s32> results;
    step([&] {
        // Taken before the inner box opens, since openBox follows the focus and would then answer
        // the inner one.
        IGUIWindow* outerBox = openBox();
        step([&] { post(Key(Enter, true)); }); // runs inside the inner box's loop
        IGUIWindow* inner = m_env->addMessageBox(L"Inner", L"Sure?", true, EMBF_YES | EMBF_NO);
        results.push_back(inner->getReturnValue());
        inner->drop();
        // Back to one running loop: the inner call has returned while the outer box is still
        // waiting.
        EXPECT_EQ(1, CModalTestLoop::depth());
        // Keys go to the focused element, so the outer box needs the focus again before Escape can
        // close it.
        m_env->setFocus(outerBox);
        post(Key(Escape, true)); // now the outer box
    });
    IGUIWindow* outer = m_env->addMessageBox(L"Outer", L"Quit?", true, EMBF_YES | EMBF_NO);
    results.push_back(outer->getReturnValue());
    outer->drop();
    // The inner result is pushed inside the step and the outer one after its call returns, so the
    // order of the vector shows the order of closing.
    EXPECT_EQ((std::vector<s32>{EGET_MESSAGEBOX_YES, EGET_MESSAGEBOX_NO}), results);
    EXPECT_EQ(2, CModalTestLoop::maxDepth());
}

TEST_F(CGUIMessageBoxTest, ModalScreenTintsAndBlinksAfterClickBeside)
{
    const video::SColor tint(0x80000000);
    const video::SColor frame = m_env->getSkin()->getColor(EGDC_3D_HIGH_LIGHT);
    std::vector<bool> framed;
    // Draws one frame at the given time and records whether a rectangle one pixel larger than the
    // box on each side was filled in the highlight colour. The entry is pushed before the ASSERT,
    // which leaves only the lambda, so each call adds one entry even when it fails. The tint must
    // be the first fill and cover the whole screen.
    auto drawAt = [&](IGUIWindow* box, u32 time) {
        os::Timer::setTime(time);
        m_driver->reset();
        m_env->drawAll();
        const rect<s32> r = box->getAbsolutePosition();
        const rect<s32> grown(r.upperLeft.x - 1, r.upperLeft.y - 1, r.lowerRight.x + 1, r.lowerRight.y + 1);
        bool found = false;
        for (const ktest::SFill& f : m_driver->fills)
            found = found || (f.rect == grown && f.color == frame);
        framed.push_back(found);
        ASSERT_FALSE(m_driver->fills.empty());
        EXPECT_EQ(tint, m_driver->fills[0].color);
        EXPECT_EQ(rect<s32>(0, 0, 800, 600), m_driver->fills[0].rect);
    };
    step([&] {
        IGUIWindow* box = openBox();
        const core::vector2d<s32> onBox = box->getAbsolutePosition().upperLeft + core::vector2d<s32>(20, 30);
        os::Timer::setTime(10000);
        clickAt(onBox); // on the box itself: no blinking
        drawAt(box, 10080);
        drawAt(box, 10150);
        // The clock is set back so that this click also counts as made at 10000, whatever time the
        // last frame used.
        os::Timer::setTime(10000);
        clickAt(core::vector2d<s32>(5, 5)); // beside it
        // The frame shows in the odd 70 ms slices of the clock during the first 300 ms after the
        // click. 10360 fails on both counts, so the draw at 10301, in an odd slice, is the one
        // that tests the time limit by itself.
        drawAt(box, 10080); // 10080 / 70 = 144: even
        drawAt(box, 10150); // 145: odd, 150 ms after the click
        drawAt(box, 10299); // 147: odd, 299 ms after
        drawAt(box, 10360); // 148: even
        drawAt(box, 10301); // 147: odd, but 301 ms after
        // The click beside the box may have moved the focus, and Enter has to reach the box to end
        // the loop.
        m_env->setFocus(box);
        post(Key(Enter, true));
    });
    IGUIWindow* box = m_env->addMessageBox(L"Tint", L"Look", true, EMBF_OK, nullptr, -1, tint);
    box->drop();
    // Two entries come from the click on the box and five from the click beside it.
    EXPECT_EQ((std::vector<bool>{false, false, false, true, true, false, false}), framed);

    // The next frame has no tint: the screen went with the box.
    m_driver->reset();
    m_env->drawAll();
    EXPECT_TRUE(m_driver->fills.empty());
}

TEST_F(CGUIMessageBoxTest, RemovingTheOnlyChildRemovesTheScreen)
{
    CGUIModalScreen* screen = m_env->addModalScreen(nullptr);
    IGUIButton* button = m_env->addButton(rect<s32>(0, 0, 10, 10), screen);
    EXPECT_EQ(EGUIET_MODAL_SCREEN, button->getParent()->getType());
    EXPECT_TRUE(screen->OnEvent(Key(65, true)));
    // The screen leaves the root together with its last child, so its pointer must not be used
    // after this.
    button->remove();
    EXPECT_TRUE(m_env->getRootGUIElement()->getChildren().empty());
}

// Real input: the box's window gives up the focus when the left button is released over it, as
// when the box opens under a press (an item script's message) or its text is clicked. Return
// still closes it with OK, and no key reaches the game.
TEST(CGUIMessageBoxInputTest, ReturnClosesTheBoxAfterAReleaseOverIt)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    struct SCase {
        const char* what;
        bool openedUnderPress;
    };
    const SCase cases[] = {{"opened under a held button", true}, {"its text clicked", false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        bool focusLost = false;
        // Set before addMessageBox, which runs it while the box is open. It refers to this pass's
        // c and focusLost, so it is assigned anew for each case.
        ktest::CModalLoop::script() = [&] {
            CGUIEnvironment* env = static_cast<CGUIEnvironment*>(dev.env);
            IGUIElement* text = ktest::FindKind(env->getRootGUIElement(), EGUIET_STATIC_TEXT);
            // Leaves only the script, not the test; the checks after addMessageBox still run.
            ASSERT_NE(nullptr, text);
            const rect<s32>& r = text->getAbsolutePosition();
            const int x = (r.upperLeft.x + r.lowerRight.x) / 2, y = (r.upperLeft.y + r.lowerRight.y) / 2;
            if (c.openedUnderPress) {
                dev.release(x, y);
            } else {
                dev.click(x, y);
            }
            // Read before Return is sent, because the focus has to be gone while the box is still
            // open for the key to prove anything.
            focusLost = env->getFocus() == nullptr;
            dev.tap(XK_Return);
        };
        // The press comes before the box exists and the release inside the script, so the box sees
        // a release without the press that belongs to it.
        if (c.openedUnderPress)
            dev.press(400, 300);
        IGUIWindow* box = dev.env->addMessageBox(L"Note", L"A notice on the wall.", true, EMBF_OK);
        ASSERT_NE(nullptr, box);
        EXPECT_TRUE(focusLost) << "the release gave up the focus";
        EXPECT_EQ(EGET_MESSAGEBOX_OK, box->getReturnValue());
        EXPECT_EQ(nullptr, box->getParent()) << "closed by Return";
        EXPECT_TRUE(dev.env->getRootGUIElement()->getChildren().empty());
        dev.env->setFocus(nullptr);
        box->drop();
        dev.pump();
    }
}

} // namespace
