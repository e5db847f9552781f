/*
 * Checks how a CGUIEnvironment built on a recording driver routes input, tracks hover, focus and
 * mouse capture, looks up fonts and owns the elements it makes. Events enter through
 * postEventFromUser; probe elements record what reaches them, and m_game records what the
 * environment passes on to the user's receiver. The probes made by the fixture's helper also share
 * one log, m_order, so a test can check the sequence across elements as well as the recipients.
 * Tests clear these logs between setting up a state and the event under test, because hover and
 * focus changes produce events of their own.
 */
#include "engine/gui/CGUIEnvironment.h"

#include "engine/gui/BuiltInFont.h"
#include "engine/gui/CGUIModalScreen.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIContextMenu.h"
#include "engine/gui/IGUICheckBox.h"
#include "engine/gui/IGUIWindow.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIStaticText.h"

#include <gtest/gtest.h>

#include "common/GuiTestSupport.h"
#include "common/ScratchDir.h"
#include "common/BmpBuilder.h"
#include "common/CaptureLogger.h"

#include <string>

namespace {

using namespace eng;
using namespace eng::gui;
using core::rect;
using ktest::CProbe;
using ktest::Key;
using ktest::Mouse;

// Gives each test a fresh environment with m_game as its user receiver. The tests work through raw
// element pointers, which stay valid only while a parent, the focus or an explicit grab still
// holds a reference.
class CGUIEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_driver = new ktest::CRecordingDriver();
        // The factory returns the interface type; the cast gives the tests access to the concrete
        // class, whose addModalScreen result they use as a CGUIModalScreen.
        m_env = static_cast<CGUIEnvironment*>(createGUIEnvironment(nullptr, m_driver, nullptr));
        m_env->setUserEventReceiver(&m_game);
    }
    void TearDown() override
    {
        // The environment goes first because it was built on the driver; the driver's own
        // reference is given up only after that.
        m_env->drop();
        m_driver->drop();
    }

    // A probe on the root (or parent) that the parent alone owns, logging into m_order.
    CProbe* probe(s32 id, const rect<s32>& r, IGUIElement* parent = nullptr)
    {
        // A null parent means the root, so a bare probe(id, r) is a direct child of the screen and
        // its rectangle is in screen coordinates.
        CProbe* p = new CProbe(parent ? parent : m_env->getRootGUIElement(), id, r, m_env);
        p->log = &m_order;
        // Gives up the creation reference, leaving the parent's. The returned pointer is therefore
        // borrowed: after p->remove() it may be used only if something else, such as the focus,
        // still holds the element.
        p->drop();
        return p;
    }

    ktest::CRecordingDriver* m_driver = nullptr;
    CGUIEnvironment* m_env = nullptr;
    ktest::CGameReceiver m_game;
    // Shared by the probes from probe(): each entry pairs the receiving element with what it saw,
    // in order of arrival. A probe's own seen list cannot show the order between two elements.
    std::vector<std::pair<CProbe*, ktest::SSeen>> m_order;
};

TEST_F(CGUIEnvironmentTest, CreatedWithScreenRootBuiltInFontAndSkin)
{
    IGUIElement* root = m_env->getRootGUIElement();
    // The root takes its size from the driver's screen, here 800 x 600. The test without a driver
    // gets an empty rectangle instead.
    EXPECT_EQ(rect<s32>(0, 0, 800, 600), root->getAbsolutePosition());
    EXPECT_EQ(EGUIET_ELEMENT, root->getType());
    EXPECT_EQ(nullptr, root->getEnvironment());
    ASSERT_NE(nullptr, m_env->getBuiltInFont());
    EXPECT_EQ(core::dimension2d<s32>(6, 10), m_env->getBuiltInFont()->getDimension(L"A"));
    ASSERT_NE(nullptr, m_env->getSkin());
    EXPECT_EQ(m_env->getBuiltInFont(), m_env->getSkin()->getFont());
    EXPECT_EQ(0x65100E73u, m_env->getSkin()->getColor(EGDC_ACTIVE_BORDER).color);
    EXPECT_EQ(nullptr, m_env->getFont("#DefaultFont")); // capitals: never found by name

    IGUISkin* made = m_env->createSkin(EGST_UNKNOWN);
    // A skin from createSkin belongs to the caller: its count is 1, it is not installed as the
    // current skin, and the drop below releases it. It already carries the built-in font.
    EXPECT_EQ(1, made->getReferenceCount());
    EXPECT_EQ(m_env->getBuiltInFont(), made->getFont());
    EXPECT_NE(made, m_env->getSkin());
    made->drop();
}

// Without a driver the environment is still created, but the built-in font cannot be loaded: an
// error is logged, getBuiltInFont answers null and the root has no area.
TEST_F(CGUIEnvironmentTest, WithoutDriverBuiltInFontIsMissing)
{
    ktest::CaptureLogger log;
    IGUIEnvironment* bare = createGUIEnvironment(nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.has("Error: Could not load built-in Font.", LL_ERROR));
    EXPECT_EQ(nullptr, bare->getBuiltInFont());
    EXPECT_EQ(rect<s32>(0, 0, 0, 0), bare->getRootGUIElement()->getAbsolutePosition());
    // Taking the skin away as well shows that addMessageBox then answers null instead of building
    // a box.
    bare->setSkin(nullptr);
    EXPECT_EQ(nullptr, bare->addMessageBox(L"caption", L"text", false));
    bare->drop();
}

TEST_F(CGUIEnvironmentTest, HoverSendsLeftThenHoveredBeforeTheMove)
{
    CProbe* a = probe(1, rect<s32>(10, 10, 100, 100));
    CProbe* b = probe(2, rect<s32>(200, 10, 300, 100));

    // Puts the hover on a first. The events this causes are thrown away below, so that the next
    // move starts from a known state with empty logs.
    EXPECT_TRUE(m_env->postEventFromUser(Mouse(MK_MOVED, 50, 50)));
    EXPECT_TRUE(m_env->isHovered(a));
    m_order.clear();
    m_game.seen.clear();

    EXPECT_TRUE(m_env->postEventFromUser(Mouse(MK_MOVED, 250, 50)));
    // One move from a to b gives exactly three entries: a is told it was left, b that it is
    // hovered, and only then does b get the mouse event itself. Hover state is thus already up to
    // date when an element handles a move.
    ASSERT_EQ(3u, m_order.size());
    EXPECT_EQ(a, m_order[0].first);
    EXPECT_EQ(ktest::SSeen({EK_GUI_EVENT, a, EGET_ELEMENT_LEFT}).code, m_order[0].second.code);
    EXPECT_EQ(a, m_order[0].second.caller);
    EXPECT_EQ(b, m_order[1].first);
    EXPECT_EQ(static_cast<u32>(EGET_ELEMENT_HOVERED), m_order[1].second.code);
    EXPECT_EQ(b, m_order[2].first);
    EXPECT_EQ(EK_MOUSE_INPUT, m_order[2].second.kind);
    // Both GUI events bubbled on to the game.
    EXPECT_EQ(std::vector<IGUIElement*>{a}, m_game.callersOf(EGET_ELEMENT_LEFT));
    EXPECT_EQ(std::vector<IGUIElement*>{b}, m_game.callersOf(EGET_ELEMENT_HOVERED));

    // Onto bare screen: the root becomes hovered; its own hovered event stays in the GUI.
    m_order.clear();
    m_game.seen.clear();
    // No probe lies at (500, 400), so only b's left event is logged. The move is not absorbed,
    // hence the false result.
    EXPECT_FALSE(m_env->postEventFromUser(Mouse(MK_MOVED, 500, 400)));
    EXPECT_TRUE(m_env->isHovered(m_env->getRootGUIElement()));
    ASSERT_EQ(1u, m_order.size());
    EXPECT_EQ(b, m_order[0].first);
    EXPECT_EQ(static_cast<u32>(EGET_ELEMENT_LEFT), m_order[0].second.code);
    EXPECT_TRUE(m_game.callersOf(EGET_ELEMENT_HOVERED).empty());

    // Outside the screen: nothing hovered and no events.
    probe(3, rect<s32>(0, 0, 800, 600));
    // The probe just added covers the whole screen, so this move makes sure a probe is under the
    // mouse before the pointer goes outside. Without it, the empty log below would prove less.
    m_env->postEventFromUser(Mouse(MK_MOVED, 5, 5));
    m_order.clear();
    EXPECT_FALSE(m_env->postEventFromUser(Mouse(MK_MOVED, 900, 700)));
    EXPECT_TRUE(m_env->isHovered(nullptr));
    EXPECT_TRUE(m_order.empty());
}

TEST_F(CGUIEnvironmentTest, MouseOverPlainElementIsAbsorbedAndRefusalReachesGame)
{
    IGUIStaticText* label = m_env->addStaticText(L"label", rect<s32>(10, 10, 100, 30));
    EXPECT_TRUE(m_env->postEventFromUser(Mouse(MK_LEFT_DOWN, 20, 20)));
    EXPECT_TRUE(m_env->isHovered(label));
    // The list need not be empty, since the label's hovered event may bubble to the game. Only
    // mouse input is ruled out, so the check filters by kind.
    for (const ktest::SSeen& s : m_game.seen)
        EXPECT_NE(EK_MOUSE_INPUT, s.kind); // the press never reached the game

    CProbe* refusing = probe(1, rect<s32>(200, 200, 300, 300));
    refusing->refuse = true;
    // The probe under the mouse answers false, so the press is not absorbed and postEventFromUser
    // passes that answer back.
    EXPECT_FALSE(m_env->postEventFromUser(Mouse(MK_LEFT_DOWN, 250, 250)));
}

TEST_F(CGUIEnvironmentTest, KeysGoToTheFocusOnly)
{
    CProbe* a = probe(1, rect<s32>(10, 10, 100, 100));
    m_env->postEventFromUser(Mouse(MK_MOVED, 50, 50));
    // The mouse is over a, yet the key is not absorbed: hovering alone does not make an element a
    // target for keys. Focusing the root gives the same result below.
    EXPECT_FALSE(m_env->postEventFromUser(Key(13, true)));
    m_env->setFocus(m_env->getRootGUIElement());
    EXPECT_FALSE(m_env->postEventFromUser(Key(13, true)));

    m_env->setFocus(a);
    // Cleared after setFocus, so the single entry expected below can only come from the key.
    m_order.clear();
    EXPECT_TRUE(m_env->postEventFromUser(Key(65, true, L'a')));
    ASSERT_EQ(1u, m_order.size());
    EXPECT_EQ(EK_KEY_INPUT, m_order[0].second.kind);
    EXPECT_EQ(65u, m_order[0].second.code);
}

// Widgets let go of the focus on a mouse release: a key that then finds no focused element
// inside the topmost modal screen goes to that screen's dialog and never to the game.
TEST_F(CGUIEnvironmentTest, KeysWithoutAFocusedElementAboveAModalScreenGoToItsDialog)
{
    CProbe* behind = probe(1, rect<s32>(0, 0, 50, 50));
    CGUIModalScreen* outer = m_env->addModalScreen(nullptr);
    CProbe* dialog = probe(2, rect<s32>(100, 100, 300, 300), outer);
    CProbe* widget = probe(3, rect<s32>(10, 10, 50, 30), dialog);
    // A refusing widget shows that a key the focused element turns down may climb to its dialog
    // but goes no further.
    widget->refuse = true;
    CGUIModalScreen* inner = m_env->addModalScreen(nullptr);
    CProbe* hidden = probe(4, rect<s32>(0, 0, 10, 10), inner);
    // The hidden probe is inner's first child, nested its second. A key for the inner screen must
    // pass over the invisible child and reach nested, so the order in which the two are created
    // matters.
    hidden->setVisible(false);
    CProbe* nested = probe(5, rect<s32>(150, 150, 250, 250), inner);

    // One row per state: which element has the focus, whether the inner screen is visible, who
    // must get the key first and what postEventFromUser must answer. With gets null, the key is
    // absorbed although no element sees it, as when the dialog is disabled.
    struct SCase {
        const char* what;
        IGUIElement* focus;
        bool innerOpen;
        CProbe* gets; // null: no element
        bool absorbed;
        bool dialogDisabled = false;
    };
    const SCase cases[] = {
        {"no focus", nullptr, false, dialog, true},
        {"the root focused", m_env->getRootGUIElement(), false, dialog, true},
        {"an element beneath the screen focused", behind, false, dialog, true},
        {"the dialog's widget focused, refusing the key", widget, false, widget, false},
        {"no focus, a dialog opened from the dialog", nullptr, true, nested, true},
        {"the outer dialog's widget focused under the inner screen", widget, true, nested, true},
        {"no focus, the dialog disabled", nullptr, false, nullptr, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both states are set anew in each round, so no row inherits an open inner screen or a
        // disabled dialog from the row before.
        inner->setVisible(c.innerOpen);
        dialog->setEnabled(!c.dialogDisabled);
        m_env->setFocus(c.focus);
        // Moving the focus can send a focus-lost event to the previous row's element, so the log
        // is cleared only after setFocus.
        m_order.clear();
        EXPECT_EQ(c.absorbed, m_env->postEventFromUser(Key(49, true, L'1')));
        if (!c.gets) {
            EXPECT_TRUE(m_order.empty());
            continue;
        }
        ASSERT_FALSE(m_order.empty());
        EXPECT_EQ(c.gets, m_order[0].first);
        EXPECT_EQ(EK_KEY_INPUT, m_order[0].second.kind);
        // The widget's refused key may also show up at its parent, the dialog. Any other receiver
        // would mean that the key escaped the modal screen.
        for (const auto& seen : m_order)
            EXPECT_TRUE(seen.first == c.gets || seen.first == dialog) << "only the dialog's own chain";
    }
    const auto keysSeen = [](const CProbe* p) {
        int n = 0;
        for (const ktest::SSeen& seen : p->seen)
            n += seen.kind == EK_KEY_INPUT ? 1 : 0;
        return n;
    };
    // The seen lists are not cleared between rows, so these counts cover every row, including the
    // one where behind had the focus. Counting only keys leaves out its focus-lost event.
    EXPECT_EQ(0, keysSeen(hidden));
    EXPECT_EQ(0, keysSeen(behind));
    m_env->setFocus(nullptr);
    // Once the screens are gone, a key without a focused element reaches the game again.
    outer->remove();
    inner->remove();
    EXPECT_FALSE(m_env->postEventFromUser(Key(49, true, L'1')));
    EXPECT_EQ(0, keysSeen(behind));
}

TEST_F(CGUIEnvironmentTest, FocusChangesAndFocusLost)
{
    CProbe* a = probe(1, rect<s32>(10, 10, 100, 100));
    CProbe* b = probe(2, rect<s32>(200, 10, 300, 100));
    m_env->setFocus(a);
    EXPECT_TRUE(m_env->hasFocus(a));
    // One reference is the parent's and one the focus's. Once the focus moves to b, the count
    // falls back to 1.
    EXPECT_EQ(2, a->getReferenceCount());
    m_env->setFocus(a);
    // Focusing the element that already has the focus is no change, so a gets no focus-lost event.
    EXPECT_TRUE(a->seen.empty());

    m_env->setFocus(b);
    ASSERT_EQ(1u, a->seen.size());
    EXPECT_EQ(static_cast<u32>(EGET_ELEMENT_FOCUS_LOST), a->seen[0].code);
    // The caller of a focus-lost event is the root, not the element losing the focus, so a handler
    // cannot learn from it who lost the focus.
    EXPECT_EQ(m_env->getRootGUIElement(), a->seen[0].caller);
    EXPECT_EQ(1, a->getReferenceCount());
    EXPECT_TRUE(b->seen.empty()); // gaining the focus sends nothing

    m_env->removeFocus(a); // not the focus: nothing
    EXPECT_TRUE(m_env->hasFocus(b));
    m_env->setFocus(nullptr);
    ASSERT_EQ(1u, b->seen.size());
    EXPECT_TRUE(m_env->hasFocus(nullptr));
    // The focus-lost events bubbled up to the root and stopped there.
    EXPECT_TRUE(m_game.callersOf(EGET_ELEMENT_FOCUS_LOST).empty());

    // The focus keeps a removed element alive.
    m_env->setFocus(a);
    a->remove();
    // The parent's reference went with remove(), leaving the focus's. Clearing the focus below
    // releases that last one, so a must not be touched afterwards.
    EXPECT_EQ(1, a->getReferenceCount());
    m_env->setFocus(nullptr);
}

TEST_F(CGUIEnvironmentTest, MouseCaptureComesBeforeHover)
{
    CProbe* a = probe(1, rect<s32>(10, 10, 100, 100));
    CProbe* b = probe(2, rect<s32>(200, 10, 300, 100));
    m_env->postEventFromUser(Mouse(MK_MOVED, 50, 50));
    m_env->notifyMouseCapture(a);
    m_order.clear();

    // The point lies on b, but a holds the capture and absorbs the move, so b sees nothing and the
    // hover stays on a.
    EXPECT_TRUE(m_env->postEventFromUser(Mouse(MK_MOVED, 250, 50)));
    ASSERT_EQ(1u, m_order.size()); // absorbed by the capture: no hover change
    EXPECT_EQ(a, m_order[0].first);
    EXPECT_TRUE(m_env->isHovered(a));

    a->refuse = true; // a capture that answers false lets routing go on
    m_order.clear();
    // The same move once more: now that a refuses it, routing falls through to the hover step and
    // b becomes hovered even though the capture is still set.
    m_env->postEventFromUser(Mouse(MK_MOVED, 250, 50));
    EXPECT_TRUE(m_env->isHovered(b));
    m_env->notifyMouseCapture(nullptr);
    EXPECT_EQ(nullptr, m_env->getMouseCapture());
}

TEST_F(CGUIEnvironmentTest, FocusedMenuBarSeesMouseFirstContextMenuDoesNot)
{
    struct SCase {
        bool menuBar;
        bool probeSeesPress;
    };
    const SCase cases[] = {{true, false}, {false, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.menuBar ? "menu bar" : "context menu");
        // Either menu stays clear of the probe at (400, 300), so the press at (450, 350) can reach
        // the menu only through its focus, not through its position.
        IGUIContextMenu* menu = c.menuBar ? m_env->addMenu()
                                          : m_env->addContextMenu(rect<s32>(0, 0, 50, 50));
        menu->grab(); // a context menu removes itself when it loses the focus
        menu->addItem(L"File");
        CProbe* p = probe(1, rect<s32>(400, 300, 500, 400));
        m_env->setFocus(menu);
        m_env->postEventFromUser(Mouse(MK_LEFT_DOWN, 450, 350));
        bool sawPress = false;
        for (const ktest::SSeen& s : p->seen)
            sawPress = sawPress || (s.kind == EK_MOUSE_INPUT && s.code == MK_LEFT_DOWN);
        // A focused menu bar takes the press before the probe under the mouse can see it; with a
        // focused context menu the press goes to the probe as usual.
        EXPECT_EQ(c.probeSeesPress, sawPress);
        m_env->setFocus(nullptr);
        p->remove();
        menu->remove();
        // Pairs with the grab above, which kept the pointer valid even if losing the focus had
        // already detached the menu.
        menu->drop();
    }
}

TEST_F(CGUIEnvironmentTest, OtherEventKindsAreLeftAlone)
{
    SEvent user;
    user.Kind = EK_USER_EVENT;
    user.User.Data1 = 1;
    user.User.Data2 = 2;
    // A user event is neither handled nor forwarded: the answer is false and the game's receiver,
    // which could have sent it, does not get it back.
    EXPECT_FALSE(m_env->postEventFromUser(user));
    EXPECT_TRUE(m_game.seen.empty());
}

TEST_F(CGUIEnvironmentTest, FontsByNameIgnoreCaseAndFailuresLeaveTableAlone)
{
    ktest::ScratchDir scratch;
    // The built-in font's bytes form a complete picture file, so writing them out gives a valid
    // font to load by name.
    ASSERT_TRUE(ktest::WriteBytes("MyFont.bmp", std::string(reinterpret_cast<const char*>(BuiltInFontData),
                                                            BuiltInFontDataSize)));
    ASSERT_TRUE(ktest::WriteBytes("broken.bmp", "BM not a picture"));

    // A readable picture whose markers are broken: the scan's message and no font.
    ktest::BmpFields spec;
    spec.width = 4;
    spec.height = 1;
    // Each pixel is stored as blue, green, red, so 0, 255, 255 is yellow. Four pixels take 12
    // bytes, a multiple of four, so the row needs no padding.
    spec.pixels = ktest::bytes({0, 255, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0}); // yellow, red, black, black
    ASSERT_TRUE(ktest::WriteBytes("markers.bmp", ktest::makeBmp(spec)));
    {
        ktest::CaptureLogger log;
        EXPECT_EQ(nullptr, m_env->getFont("markers.bmp"));
        EXPECT_TRUE(log.has("The amount of upper corner pixels or lower corner pixels is == 0, font file may be "
                            "corrupted.",
                            LL_ERROR));
    }
    EXPECT_EQ(nullptr, m_env->getFont("missing.bmp"));
    EXPECT_EQ(nullptr, m_env->getFont("broken.bmp"));
    EXPECT_EQ(nullptr, m_env->getFont(nullptr));
    IGUIFont* font = m_env->getFont("MyFont.bmp");
    ASSERT_NE(nullptr, font);
    EXPECT_NE(m_env->getBuiltInFont(), font);
    // Overwriting the file with junk proves that the later lookups come from the font table:
    // loading again would fail, yet the same pointer is returned for either spelling.
    ASSERT_TRUE(ktest::WriteBytes("MyFont.bmp", "gone"));
    EXPECT_EQ(font, m_env->getFont("MYFONT.BMP"));
    EXPECT_EQ(font, m_env->getFont("myfont.bmp"));

    // Registered fonts keep their case: found only by lower-case names.
    font->grab();
    m_env->addFont(font, "Shown");
    font->grab();
    m_env->addFont(font, "tahoma");
    EXPECT_EQ(font, m_env->getFont("tahoma"));
    // The name asked for is lower-cased but the registered one is not, so the search is for
    // "shown" while the table holds "Shown".
    EXPECT_EQ(nullptr, m_env->getFont("Shown"));
    EXPECT_NE(nullptr, m_env->getBuiltInFont());
}

TEST_F(CGUIEnvironmentTest, FactoriesLeaveOwnershipWithTheParent)
{
    IGUIButton* button = m_env->addButton(rect<s32>(0, 0, 10, 10), nullptr, 4, L"go");
    // The count of 1 is the parent's reference. Callers of these add functions must not drop the
    // result unless they grabbed it first.
    EXPECT_EQ(1, button->getReferenceCount());
    EXPECT_EQ(m_env->getRootGUIElement(), button->getParent());
    EXPECT_STREQ(L"go", button->getText());
    EXPECT_EQ(button, m_env->getRootGUIElement()->getElementFromId(4));
    EXPECT_EQ(EGUIET_BUTTON, button->getType());

    IGUICheckBox* check = m_env->addCheckBox(true, rect<s32>(0, 0, 5, 5), button, 5);
    EXPECT_EQ(1, check->getReferenceCount());
    EXPECT_EQ(button, check->getParent());

    CGUIModalScreen* screen = m_env->addModalScreen(button);
    EXPECT_EQ(EGUIET_MODAL_SCREEN, screen->getType());
    // The screen covers its parent, not the whole display: the button measures 10 x 10, so the
    // screen does too.
    EXPECT_EQ(rect<s32>(0, 0, 10, 10), screen->getRelativePosition());
    EXPECT_EQ(-1, screen->getID());
    screen->remove(); // childless: goes at once

    IGUIWindow* window = m_env->addWindow(rect<s32>(0, 0, 100, 100));
    EXPECT_EQ(2, window->getReferenceCount()); // the parent's and the focus's
    EXPECT_TRUE(m_env->hasFocus(window));
    m_env->setFocus(nullptr);
    EXPECT_EQ(1, window->getReferenceCount());
}

} // namespace
