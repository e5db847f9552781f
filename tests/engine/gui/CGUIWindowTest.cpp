/*
 * Tests windows against an environment that draws into a recording driver, with mouse and key
 * events posted by hand. Layout, dragging, mouse capture and closing are checked directly. The
 * modal cases depend on order: a call that opens a modal window returns only after the window has
 * closed, so the test first queues a step in CModalTestLoop, and that step inspects and closes the
 * window from inside the loop. Reference counts are checked along the way, since closed windows
 * are still read afterwards.
 */
#include "engine/gui/CGUIWindow.h"

#include "engine/gui/CGUIEnvironment.h"
#include "engine/gui/CGUIModalScreen.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIFont.h"

#include <gtest/gtest.h>

#include "common/GuiTestSupport.h"
#include "common/ModalTestLoop.h"

namespace {

using namespace eng;
using namespace eng::gui;
using core::rect;
using core::vector2d;
using ktest::CModalTestLoop;
using ktest::Key;
using ktest::Mouse;

// Gives each test a fresh driver, environment and game receiver, and routes the environment's
// modal loop to CModalTestLoop, so that queued steps run instead of a wait for real input.
class CGUIWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue of steps is static and outlives a test, so leftovers must go before the next
        // one.
        CModalTestLoop::reset();
        m_driver = new ktest::CRecordingDriver();
        m_env = static_cast<CGUIEnvironment*>(createGUIEnvironment(nullptr, m_driver, nullptr));
        m_env->setUserEventReceiver(&m_game);
        m_env->setModalMaintainers(&CModalTestLoop::run, &CModalTestLoop::end);
    }
    void TearDown() override
    {
        // The environment was built on the driver, so it is released first.
        m_env->drop();
        m_driver->drop();
    }
    void post(const SEvent& e) { m_env->postEventFromUser(e); }
    void click(vector2d<s32> p)
    {
        post(Mouse(MK_LEFT_DOWN, p.x, p.y));
        post(Mouse(MK_LEFT_UP, p.x, p.y));
    }
    // Uses the absolute rectangle because posted mouse events carry screen positions. A button
    // spanning (381, 103) - (396, 118) gives (388, 110), as the halves are cut off.
    static vector2d<s32> centre(IGUIElement* e)
    {
        const rect<s32>& r = e->getAbsolutePosition();
        return vector2d<s32>((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
    }

    ktest::CRecordingDriver* m_driver = nullptr;
    CGUIEnvironment* m_env = nullptr;
    ktest::CGameReceiver m_game;
};

TEST_F(CGUIWindowTest, TitleButtonsAndCaption)
{
    IGUIWindow* window = m_env->addWindow(rect<s32>(100, 100, 400, 300), false, L"Tools");
    EXPECT_EQ(EGUIET_WINDOW, window->getType());
    // S = 15, w = 300: close (281, 3) - (296, 18), restore 2 px left of it, minimise 2 px further.
    EXPECT_EQ(rect<s32>(281, 3, 296, 18), window->getCloseButton()->getRelativePosition());
    EXPECT_EQ(rect<s32>(264, 3, 279, 18), window->getMaximizeButton()->getRelativePosition());
    EXPECT_EQ(rect<s32>(247, 3, 262, 18), window->getMinimizeButton()->getRelativePosition());
    // All three buttons have a place in the layout, but a new window shows only the one for
    // closing.
    EXPECT_TRUE(window->getCloseButton()->isVisible());
    EXPECT_FALSE(window->getMaximizeButton()->isVisible());
    EXPECT_FALSE(window->getMinimizeButton()->isVisible());
    EXPECT_STREQ(L"\x0103", window->getCloseButton()->getText());
    EXPECT_EQ(2, window->getCloseButton()->getReferenceCount()); // the list's and the window's

    // Discards what was recorded earlier, so the indices below count from the start of this frame.
    m_driver->reset();
    m_env->drawAll();
    // The caption: title bar (102, 102) - (398, 119), 2 px in, vertically centred, in colour 6.
    ASSERT_FALSE(m_driver->batches.empty());
    EXPECT_EQ(vector2d<s32>(104, 105), m_driver->batches[0].pos);
    EXPECT_EQ(m_env->getSkin()->getColor(EGDC_ACTIVE_CAPTION), m_driver->batches[0].color);
    // The title bar is the eighth fill of the frame; a skin that draws one more or one fewer
    // before it shifts this index.
    const ktest::SFill& title = m_driver->fills[7];
    EXPECT_EQ(rect<s32>(102, 102, 398, 119), title.rect);
    EXPECT_EQ(m_env->getSkin()->getColor(EGDC_ACTIVE_BORDER), title.corners[0]);
}

TEST_F(CGUIWindowTest, DragMovesWithoutLimitAndBringsToFront)
{
    IGUIWindow* window = m_env->addWindow(rect<s32>(100, 100, 400, 300));
    IGUIWindow* other = m_env->addWindow(rect<s32>(150, 150, 450, 350));
    // Clears the focus so that the check after the press can only succeed through the press
    // itself.
    m_env->setFocus(nullptr);
    // The last child of the root is the frontmost one.
    EXPECT_EQ(other, m_env->getRootGUIElement()->getChildren().getLast()->element);

    post(Mouse(MK_LEFT_DOWN, 120, 120)); // on the uncovered part of the first window
    EXPECT_TRUE(m_env->hasFocus(window));
    EXPECT_EQ(window, m_env->getRootGUIElement()->getChildren().getLast()->element);
    EXPECT_EQ(window, m_env->getMouseCapture());
    post(Mouse(MK_MOVED, 130, 125));
    post(Mouse(MK_MOVED, 1000, 900)); // off the screen: the capture keeps the drag going
    // The pointer went from (120, 120) to (1000, 900), that is by (880, 780), and the rectangle
    // moved by the same amount without being held at the screen's edge.
    EXPECT_EQ(rect<s32>(980, 880, 1280, 1080), window->getRelativePosition());
    EXPECT_EQ(rect<s32>(980, 880, 1280, 1080), window->getAbsolutePosition());
    post(Mouse(MK_LEFT_UP, 1000, 900));
    EXPECT_EQ(nullptr, m_env->getMouseCapture());
    EXPECT_FALSE(m_env->hasFocus(window));
    // With the capture gone, a further move must not drag the window.
    post(Mouse(MK_MOVED, 500, 500));
    EXPECT_EQ(rect<s32>(980, 880, 1280, 1080), window->getRelativePosition());
}

TEST_F(CGUIWindowTest, CapturingElementRemovedFromTheTreeStaysReachable)
{
    ktest::CProbe* probe = new ktest::CProbe(m_env->getRootGUIElement(), 5, rect<s32>(500, 500, 600, 600), m_env);
    probe->drop();
    // The capture takes its own reference, the one counted after the removal.
    m_env->notifyMouseCapture(probe);
    probe->remove(); // the tree lets go; the capture still holds it
    ASSERT_EQ(1, probe->getReferenceCount());
    // The position is far outside the probe's rectangle, so only the capture can bring the event
    // to it.
    EXPECT_TRUE(m_env->postEventFromUser(Mouse(MK_MOVED, 10, 10)));
    EXPECT_EQ(1u, probe->seen.size());
    // Releases the last reference, so probe must not be used after this line.
    m_env->notifyMouseCapture(nullptr);

    // A real drag: the window takes the capture and lets it go on release.
    IGUIWindow* window = m_env->addWindow(rect<s32>(100, 100, 400, 300));
    m_env->setFocus(nullptr);
    post(Mouse(MK_LEFT_DOWN, 120, 120));
    EXPECT_EQ(window, m_env->getMouseCapture());
    post(Mouse(MK_LEFT_UP, 120, 120));
    EXPECT_EQ(nullptr, m_env->getMouseCapture());
}

TEST_F(CGUIWindowTest, CloseButtonRemovesOrHides)
{
    IGUIWindow* hidden = m_env->addWindow(rect<s32>(0, 0, 200, 100));
    hidden->setHideOnClose(true);
    click(centre(hidden->getCloseButton()));
    EXPECT_FALSE(hidden->isVisible());
    // Hiding leaves the window in the tree, whereas a plain close takes it out, as the second half
    // shows.
    EXPECT_EQ(m_env->getRootGUIElement(), hidden->getParent());

    IGUIWindow* plain = m_env->addWindow(rect<s32>(300, 0, 500, 100));
    // Keeps the window readable after its close button has removed it.
    plain->grab();
    m_game.seen.clear();
    click(centre(plain->getCloseButton()));
    EXPECT_EQ(nullptr, plain->getParent());
    for (const ktest::SSeen& s : m_game.seen)
        EXPECT_FALSE(s.kind == EK_GUI_EVENT && s.caller == plain); // no result sent
    // The focus may still hold a reference to the closed window or its button, so it is cleared
    // before the last drop.
    m_env->setFocus(nullptr);
    plain->drop();
}

TEST_F(CGUIWindowTest, ModalWindowHandsButtonClicksToGameButNotKeys)
{
    IGUIButton* inside = nullptr;
    IGUIWindow* opened = nullptr;
    std::vector<IGUIElement*> clicked;
    // Queued before addWindow, which doesn't return while the window is open. The locals above are
    // captured by reference to carry the findings out of the step.
    CModalTestLoop::steps().push_back([&] {
        // addWindow has not returned yet, so the window is reached through the focus it was given.
        opened = static_cast<IGUIWindow*>(m_env->getFocus());
        EXPECT_EQ(EGUIET_MODAL_SCREEN, opened->getParent()->getType());
        // The modal screen's colour is fully transparent here.
        EXPECT_EQ(0u, static_cast<CGUIModalScreen*>(opened->getParent())->getBackgroundColor().color);
        inside = m_env->addButton(rect<s32>(20, 40, 100, 70), opened, 7, L"Apply");
        click(centre(inside));
        clicked = m_game.callersOf(EGET_BUTTON_CLICKED);
        // Puts the focus back on the window after the click on the button, so the key starts there
        // and is kept from the game.
        m_env->setFocus(opened);
        m_game.seen.clear();
        post(Key(65, true, L'a'));
        EXPECT_TRUE(m_game.seen.empty());
        // Ends the modal loop, which lets addWindow return.
        opened->close();
    });
    IGUIWindow* window = m_env->addWindow(rect<s32>(100, 100, 400, 300), true, L"Modal");
    EXPECT_EQ(opened, window);
    EXPECT_EQ(std::vector<IGUIElement*>{inside}, clicked);
    EXPECT_TRUE(m_env->getRootGUIElement()->getChildren().empty());
    m_env->setFocus(nullptr);
    // With the tree and the focus out of the way, the one reference left is the caller's, which
    // the drop gives back.
    EXPECT_EQ(1, window->getReferenceCount());
    window->drop();
}

TEST_F(CGUIWindowTest, GoModalPutsWindowOnScreenInPlace)
{
    IGUIWindow* window = m_env->addWindow(rect<s32>(100, 100, 400, 300));
    // The window leaves the tree when it closes, and the test reads its parent after that.
    window->grab();
    CModalTestLoop::steps().push_back([&] {
        EXPECT_EQ(EGUIET_MODAL_SCREEN, window->getParent()->getType());
        // Moving under the modal screen must not shift the window.
        EXPECT_EQ(rect<s32>(100, 100, 400, 300), window->getRelativePosition());
        click(centre(window->getCloseButton()));
    });
    window->goModal();
    EXPECT_EQ(nullptr, window->getParent());
    EXPECT_TRUE(m_env->getRootGUIElement()->getChildren().empty());
    m_env->setFocus(nullptr);
    window->drop();
}

} // namespace

namespace {

using namespace eng;
using namespace eng::gui;

// Stands in for the input box of engine/gui-ext: a modal window that the test closes.
class CFakeInputBox : public CGUIWindow {
public:
    CFakeInputBox(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& r)
        : CGUIWindow(environment, parent, -1, r, true)
    {
    }
    // Stores the result before ending the dialog, so it is there when the modal call goes on, and
    // leaves the tree last.
    void finish(s32 result)
    {
        m_returnValue = result;
        m_pEnvironment->endDialog();
        remove();
    }
    std::wstring entered;
};

// Records what the maker was called with, for the test to compare. The box pointer is good only
// until the test drops that box.
struct SMade {
    CFakeInputBox* box = nullptr;
    s32 flags = 0;
    core::rect<s32> rectangle;
    std::wstring lastText;
    IGUIElement* parent = nullptr;
};

SMade& Made()
{
    // Static because the maker is a plain function pointer and has no other way to pass its
    // findings to the test.
    static SMade made;
    return made;
}

IGUIWindow* MakeFakeInputBox(IGUIEnvironment* environment, const wchar_t*, const wchar_t*, s32 flags,
                             IGUIElement* parent, s32, const core::rect<s32>& rectangle, const wchar_t* lastText)
{
    Made().box = new CFakeInputBox(environment, parent, rectangle);
    Made().flags = flags;
    Made().rectangle = rectangle;
    // A null text is recorded as an empty one, since a wstring can't be built from null.
    Made().lastText = lastText ? lastText : L"";
    Made().parent = parent;
    return Made().box;
}

const wchar_t* FakeInputText(IGUIWindow* box)
{
    // Points into the box's own string, so it holds while the box lives and entered is not
    // changed.
    return static_cast<CFakeInputBox*>(box)->entered.c_str();
}

TEST_F(CGUIWindowTest, InputBoxRunsModallyThroughTheRegisteredMaker)
{
    bool cancelled = false;
    core::string<wchar_t> result;
    // With no maker registered there is no box: the call returns null and sets cancelled, which
    // began as false.
    EXPECT_EQ(nullptr, m_env->addInputBox(L"Save", L"Name:", core::vector2d<s32>(100, 100),
                                          core::dimension2d<s32>(380, 190), cancelled, result));
    EXPECT_TRUE(cancelled);

    const SInputBoxMaker maker = {&MakeFakeInputBox, &FakeInputText};
    registerInputBoxMaker(&maker);
    struct SCase {
        s32 closing;
        bool cancelled;
    };
    // The text comes back in both cases; only cancelled tells OK from Cancel.
    for (const SCase& c : {SCase{EGET_MESSAGEBOX_OK, false}, SCase{EGET_MESSAGEBOX_CANCEL, true}}) {
        SCOPED_TRACE(c.closing);
        // Plays the user during addInputBox: types a text, then closes the box with the case's
        // result.
        CModalTestLoop::steps().push_back([&] {
            EXPECT_EQ(EGUIET_MODAL_SCREEN, Made().parent->getType());
            Made().box->entered = L"cave.map";
            Made().box->finish(c.closing);
        });
        IGUIWindow* box = m_env->addInputBox(L"Save", L"Name:", core::vector2d<s32>(100, 100),
                                             core::dimension2d<s32>(380, 190), cancelled, result, nullptr, L"old");
        ASSERT_EQ(Made().box, box);
        EXPECT_EQ(c.cancelled, cancelled);
        EXPECT_STREQ(L"cave.map", result.c_str());
        EXPECT_EQ(EMBF_OK | EMBF_CANCEL, Made().flags);
        // The box keeps its size of 380 x 190 and is centred on (400, 300): 400 - 190 = 210 and
        // 300 - 95 = 205. The position (100, 100) passed in has no part in it.
        EXPECT_EQ(core::rect<s32>(210, 205, 590, 395), Made().rectangle);
        EXPECT_EQ(L"old", Made().lastText);
        EXPECT_TRUE(m_env->getRootGUIElement()->getChildren().empty());
        // The box is handed over with one reference, which the caller has to drop.
        EXPECT_EQ(1, box->getReferenceCount());
        box->drop();
    }
    // The registration is not tied to an environment, so it is undone here for the tests that
    // follow.
    registerInputBoxMaker(nullptr);
}

} // namespace
