/*
 * Exercises the base GUI element on its own, with no environment, device or skin: rectangles,
 * reference counts, hit tests, lookup, event bubbling and changes of parent. The tests hang
 * children under the fixture's root, whose offset of (10, 20) makes a mix-up of relative and
 * absolute coordinates show. A parent holds one reference to each child, and dropping the root in
 * TearDown releases whatever is still attached, so a test drops just the references it took
 * itself. Events climb from child to parent, where recording probes keep them for comparison.
 */
#include "engine/gui/IGUIElement.h"

#include <gtest/gtest.h>

#include "common/GuiTestSupport.h"

#include <cwchar>
#include <string>

namespace {

using namespace eng;
using namespace eng::gui;
using core::rect;
using core::vector2d;
using ktest::CProbe;

// A root at (10, 20) - (110, 120), as an environment's root would be at the screen origin.
class IGUIElementTest : public ::testing::Test {
protected:
    void SetUp() override { m_root = new IGUIElement(EGUIET_ELEMENT, nullptr, nullptr, 0, rect<s32>(10, 20, 110, 120)); }
    void TearDown() override { m_root->drop(); }

    // A child of parent that the parent alone owns.
    IGUIElement* child(IGUIElement* parent, s32 id, const rect<s32>& r)
    {
        // Construction gives the creator one reference and the parent another. Dropping the first
        // leaves the parent in charge, so parent must not be null, and the returned pointer is
        // good only while the element stays attached or is grabbed.
        IGUIElement* e = new IGUIElement(EGUIET_ELEMENT, nullptr, parent, id, r);
        e->drop();
        return e;
    }

    IGUIElement* m_root = nullptr;
};

TEST_F(IGUIElementTest, AbsoluteAndClippingRectangles)
{
    struct SCase {
        const char* name;
        rect<s32> relative;
        rect<s32> absolute;
        rect<s32> clip;
    };
    // Absolute is relative plus the root's (10, 20); clip is that cut to the root's (10, 20) -
    // (110, 120). For (80, 90, 150, 160) this gives (90, 110, 160, 180), cut to (90, 110, 110,
    // 120). An element wholly outside keeps a clip of zero width or height on the root's edge, not
    // an inverted one.
    const SCase cases[] = {
        {"inside", {5, 5, 50, 40}, {15, 25, 60, 60}, {15, 25, 60, 60}},
        {"over the lower-right edge", {80, 90, 150, 160}, {90, 110, 160, 180}, {90, 110, 110, 120}},
        {"over the upper-left edge", {-5, -8, 20, 20}, {5, 12, 30, 40}, {10, 20, 30, 40}},
        {"wholly to the right", {200, 10, 250, 30}, {210, 30, 260, 50}, {110, 30, 110, 50}},
        {"wholly below", {10, 300, 30, 320}, {20, 320, 40, 340}, {20, 120, 40, 120}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        IGUIElement* e = child(m_root, 1, c.relative);
        EXPECT_EQ(c.relative, e->getRelativePosition());
        EXPECT_EQ(c.absolute, e->getAbsolutePosition());
        EXPECT_EQ(c.clip, e->getClippingRect());
        EXPECT_EQ(m_root, e->getParent());
        e->remove();
    }
}

TEST_F(IGUIElementTest, ConstructionCountsAndDefaults)
{
    IGUIElement* e = new IGUIElement(EGUIET_BUTTON, nullptr, m_root, 7, rect<s32>(0, 0, 5, 5));
    EXPECT_EQ(2, e->getReferenceCount());
    EXPECT_EQ(EGUIET_BUTTON, e->getType());
    EXPECT_EQ(7, e->getID());
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->isEnabled());
    EXPECT_STREQ(L"", e->getText());
    EXPECT_STREQ(L"", e->getTag());
    e->setText(L"caption");
    e->setText(e->getText());
    EXPECT_STREQ(L"caption", e->getText());
    e->setText(nullptr);
    EXPECT_STREQ(L"", e->getText());
    e->setTag(L"marked");
    EXPECT_STREQ(L"marked", e->getTag());
    e->drop();
    EXPECT_EQ(1, e->getReferenceCount());
    EXPECT_EQ(1u, m_root->getChildren().size());
}

TEST_F(IGUIElementTest, KindNamesTable)
{
    EXPECT_STREQ(L"element", GUIElementTypeNames[EGUIET_ELEMENT]);
    EXPECT_STREQ(L"CGUIModalScreen", GUIElementTypeNames[11]);
    EXPECT_STREQ(L"CGUIWindow", GUIElementTypeNames[17]);
    EXPECT_STREQ(L"CGUIPanel", GUIElementTypeNames[27]);
    EXPECT_EQ(nullptr, GUIElementTypeNames[28]);
}

TEST_F(IGUIElementTest, HitTestTakesTopmostAndIncludesEdges)
{
    IGUIElement* first = child(m_root, 1, rect<s32>(0, 0, 50, 50));  // abs (10,20)-(60,70)
    IGUIElement* second = child(m_root, 2, rect<s32>(30, 30, 80, 80)); // abs (40,50)-(90,100)
    IGUIElement* grand = child(first, 3, rect<s32>(5, 5, 15, 15));     // abs (15,25)-(25,35)
    IGUIElement* outside = child(m_root, 4, rect<s32>(200, 10, 250, 30));

    struct SCase {
        vector2d<s32> point;
        IGUIElement* expected;
    };
    // Points are tested against the clip rectangle with its edges included, children before their
    // parent and later siblings first. At (45, 55) both first and second match, and second wins
    // because it was added later.
    const SCase cases[] = {
        {{45, 55}, second},        // overlap: the later sibling
        {{12, 22}, first},
        {{20, 30}, grand},
        {{25, 35}, grand},         // lower-right corner is inside
        {{60, 40}, first},         // right edge
        {{100, 115}, m_root},      // bare root
        {{110, 120}, m_root},      // root's own lower-right corner
        {{110, 40}, outside},      // the zero-width clip column at the root's right edge
        {{111, 40}, nullptr},
        {{5, 5}, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(c.expected, m_root->getElementFromPoint(c.point));
    }

    // Bringing to front moves the element to the end of the child list, so the same point now
    // gives first. Only a direct child can be moved, hence the refusal for grand.
    EXPECT_TRUE(m_root->bringToFront(first));
    EXPECT_EQ(first, m_root->getElementFromPoint(vector2d<s32>(45, 55)));
    EXPECT_EQ(first, m_root->getChildren().getLast()->element);
    EXPECT_FALSE(m_root->bringToFront(grand));

    // Hiding an element takes its whole subtree out of hit testing, but not out of the lookup by
    // id.
    first->setVisible(false);
    EXPECT_EQ(second, m_root->getElementFromPoint(vector2d<s32>(45, 55)));
    EXPECT_EQ(m_root, m_root->getElementFromPoint(vector2d<s32>(20, 30))); // grand hidden with its parent
    EXPECT_EQ(grand, m_root->getElementFromId(3, true));
    m_root->setVisible(false);
    EXPECT_EQ(nullptr, m_root->getElementFromPoint(vector2d<s32>(100, 115)));
}

TEST_F(IGUIElementTest, ElementFromIdSearchesDepthFirstAndNeverItself)
{
    IGUIElement* a = child(m_root, 1, rect<s32>(0, 0, 10, 10));
    IGUIElement* deep = child(a, 5, rect<s32>(0, 0, 5, 5));
    IGUIElement* later = child(m_root, 5, rect<s32>(0, 0, 10, 10));
    m_root->setID(9);

    // Without the deep flag only direct children are compared. With it, a's subtree is searched
    // before the sibling later, so the nested 5 is found first.
    EXPECT_EQ(later, m_root->getElementFromId(5, false));
    EXPECT_EQ(deep, m_root->getElementFromId(5, true));
    EXPECT_EQ(a, m_root->getElementFromId(1));
    EXPECT_EQ(nullptr, m_root->getElementFromId(9, true));
    EXPECT_EQ(nullptr, m_root->getElementFromId(42, true));
}

TEST_F(IGUIElementTest, DefaultHandlingBubblesAndAbsorbs)
{
    std::vector<std::pair<CProbe*, ktest::SSeen>> order;
    CProbe* top = new CProbe(m_root, 1, rect<s32>(0, 0, 50, 50));
    CProbe* middle = new CProbe(top, 2, rect<s32>(0, 0, 20, 20));
    IGUIElement* plain = child(middle, 3, rect<s32>(0, 0, 5, 5));
    top->log = middle->log = &order;
    top->refuse = true; // its own answer would be false; the plain child still absorbs

    EXPECT_TRUE(plain->OnEvent(ktest::Key(13, true)));
    ASSERT_EQ(2u, order.size());
    EXPECT_EQ(middle, order[0].first);
    EXPECT_EQ(top, order[1].first);
    EXPECT_EQ(13u, order[1].second.code);

    IGUIElement* orphan = new IGUIElement(EGUIET_ELEMENT, nullptr, nullptr, 0, rect<s32>(0, 0, 1, 1));
    // Without a parent the default handling still reports the event as absorbed, unlike
    // passToParent, which returns false then.
    EXPECT_TRUE(orphan->OnEvent(ktest::Key(13, true)));
    orphan->drop();
    top->drop();
    middle->drop();
}

// Opens the parent helpers to the test.
class CSender : public IGUIElement {
public:
    CSender(IGUIElement* parent) : IGUIElement(EGUIET_ELEMENT, nullptr, parent, 9, rect<s32>(0, 0, 5, 5)) {}
    using IGUIElement::passToParent;
    using IGUIElement::sendGUIEvent;
};

TEST_F(IGUIElementTest, ParentHelpersGiveTheParentsAnswer)
{
    CProbe* parent = new CProbe(m_root, 1, rect<s32>(0, 0, 50, 50));
    CSender* sender = new CSender(parent);

    EXPECT_TRUE(sender->sendGUIEvent(static_cast<EGUI_EVENT_CODE>(7)));
    parent->refuse = true;
    EXPECT_FALSE(sender->sendGUIEvent(static_cast<EGUI_EVENT_CODE>(8)));
    EXPECT_FALSE(sender->passToParent(ktest::Key(13, true)));
    ASSERT_EQ(3u, parent->seen.size());
    EXPECT_EQ(EK_GUI_EVENT, parent->seen[0].kind);
    EXPECT_EQ(sender, parent->seen[0].caller);
    EXPECT_EQ(7u, parent->seen[0].code);
    EXPECT_EQ(8u, parent->seen[1].code);
    EXPECT_EQ(EK_KEY_INPUT, parent->seen[2].kind);
    EXPECT_EQ(13u, parent->seen[2].code);

    // After remove the sender has no parent but lives on through the creator's reference. Both
    // helpers then answer false and nothing more reaches the probe.
    sender->remove();
    EXPECT_FALSE(sender->sendGUIEvent(static_cast<EGUI_EVENT_CODE>(7)));
    EXPECT_FALSE(sender->passToParent(ktest::Key(13, true)));
    EXPECT_EQ(3u, parent->seen.size());
    sender->drop();
    parent->drop();
}

TEST_F(IGUIElementTest, MoveUpdatesDescendantsButPlainRectangleChangeDoesNot)
{
    IGUIElement* parent = child(m_root, 1, rect<s32>(0, 0, 50, 50));
    IGUIElement* kid = child(parent, 2, rect<s32>(5, 5, 10, 10));
    // move shifts the rectangle and updates the subtree: parent lands at (13, 24) on the screen,
    // so kid starts at (13 + 5, 24 + 5) = (18, 29).
    parent->move(vector2d<s32>(3, 4));
    EXPECT_EQ(rect<s32>(3, 4, 53, 54), parent->getRelativePosition());
    EXPECT_EQ(rect<s32>(18, 29, 23, 34), kid->getAbsolutePosition());

    // Setting the rectangle leaves kid's absolute position stale until updateAbsolutePosition
    // walks down: parent is then at (30, 40) and kid at (35, 45).
    parent->setRelativePosition(rect<s32>(20, 20, 70, 70));
    EXPECT_EQ(rect<s32>(18, 29, 23, 34), kid->getAbsolutePosition());
    parent->updateAbsolutePosition();
    EXPECT_EQ(rect<s32>(35, 45, 40, 50), kid->getAbsolutePosition());
}

TEST_F(IGUIElementTest, ReparentingKeepsElementAliveAndItsRectangle)
{
    IGUIElement* a = child(m_root, 1, rect<s32>(0, 0, 50, 50));
    IGUIElement* b = child(m_root, 2, rect<s32>(60, 60, 90, 90));
    IGUIElement* kid = child(a, 3, rect<s32>(1, 1, 5, 5));
    const rect<s32> before = kid->getAbsolutePosition();

    // The parent's reference is kid's only one, so addChild has to keep kid alive between leaving
    // a and joining b. The absolute rectangle stays (11, 21) - (15, 25) until updated, then starts
    // at b's (70, 80) plus (1, 1).
    b->addChild(kid);
    EXPECT_EQ(1, kid->getReferenceCount());
    EXPECT_EQ(b, kid->getParent());
    EXPECT_TRUE(a->getChildren().empty());
    EXPECT_EQ(1u, b->getChildren().size());
    EXPECT_EQ(before, kid->getAbsolutePosition());
    kid->updateAbsolutePosition();
    EXPECT_EQ(rect<s32>(71, 81, 75, 85), kid->getAbsolutePosition());

    b->addChild(nullptr);
    b->removeChild(a); // not a child: nothing
    EXPECT_EQ(m_root, a->getParent());
}

TEST_F(IGUIElementTest, DestroyingParentDropsChildrenHeldOnesSurvive)
{
    IGUIElement* parent = child(m_root, 1, rect<s32>(0, 0, 50, 50));
    IGUIElement* kept = child(parent, 2, rect<s32>(0, 0, 5, 5));
    child(parent, 3, rect<s32>(0, 0, 5, 5));
    // The extra reference lets kept outlive its parent: the count goes from 2 to 1 and the parent
    // pointer is cleared, so it cannot dangle.
    kept->grab();

    parent->remove(); // the root held the last reference
    EXPECT_TRUE(m_root->getChildren().empty());
    EXPECT_EQ(nullptr, kept->getParent());
    EXPECT_EQ(1, kept->getReferenceCount());
    kept->drop();
}

} // namespace
