// The GUI inspector: F1 in play opens it over the real game under Xvfb (real keys and clicks),
// Escape closes it, F1 on the main menu and while a question is pending opens nothing; the labels
// and the information text of the elements it lists.

#include <gtest/gtest.h>

#include "creatures/CHero.h"
#include "editor/CGUISpy.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/IGUITreeView.h"
#include "engine/gui/CGUITreeView.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "world/CLoc.h"

#include "common/FindElement.h"
// The game and its window ids (game/base/EWindowID.h) come with the fixture: game/ is above this folder.
#include "common/GameWindowFixture.h"
#include "common/PlayerThread.h"

#include <string>
#include <vector>

namespace {

using eng::gui::CGUISpy;
using eng::gui::IGUIElement;
using eng::gui::IGUITreeViewNode;

// Checks the inspector in two ways. Two tests send keys and clicks to the running game and look at
// it only through copies: the m_Take function set in SetUp fills a TSpyShot, and the steps given
// to Play read it with Now and WaitFor. There the tree is flattened into indented strings, so one
// exact comparison covers both a label and its depth. The last test builds the inspector directly
// over elements of its own, finds their nodes by pointer, and follows the reference counts until
// the window is gone.
struct TSpyShot {
    bool open = false;
    int openWindow = 0;
    EGameState state = GS_LOADING;
    bool question = false;
    // Every node of the tree in pre-order, indented by two spaces per level below the top.
    std::vector<std::wstring> labels;
    std::wstring info;
    qv::CPoint firstRow; // a point on the tree's first row
};

// The first inspector in the tree below element, or null.
CGUISpy* FindSpy(IGUIElement* element)
{
    return ktest::FindBelow<CGUISpy>(element);
}

// The node passed in is not listed, only what lies below it. Started at the tree's own root with
// level 0, the GUI's root element gets no indent and the modal screen below it two spaces.
void Labels(IGUITreeViewNode* node, int level, std::vector<std::wstring>& out)
{
    for (IGUITreeViewNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        out.push_back(std::wstring(size_t(2 * level), L' ') + child->getText());
        Labels(child, level + 1, out);
    }
}

// The whole string must match, indent included, so a label at another depth does not count.
bool Has(const std::vector<std::wstring>& labels, const std::wstring& label)
{
    for (const std::wstring& l : labels)
        if (l == label)
            return true;
    return false;
}

// The element itself counts, so one without children gives 1.
int CountElements(IGUIElement* element)
{
    int count = 1;
    for (auto* node = element->getChildren().getFirst(); node; node = node->next)
        count += CountElements(node->element);
    return count;
}

using TSpyGame = ktest::CSnapshotGame<TSpyShot>;

class CGUISpyTest : public ktest::CGameWindowFixture<TSpyGame> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<TSpyGame>::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the game and the location are used.
        if (HasFatalFailure())
            return;
        MakeOpenLoc(L"Hollin", 20, 15);
        ResetHero();
        PlayIn(*m_loc, 3, 7);
        m_game->m_Take = [](CGame& game) {
            TSpyShot shot;
            shot.openWindow = game.m_OpenWindowID;
            shot.state = game.GetGameState();
            // The null check lets a snapshot be taken without a current location.
            shot.question = game.m_pCurLoc && game.m_pCurLoc->m_pDirection;
            CGUISpy* spy = FindSpy(game.GetDevice()->getGUIEnvironment()->getRootGUIElement());
            // The window id, state and question are already filled in, because the tests also read
            // them while no inspector is open.
            if (!spy)
                return shot;
            shot.open = true;
            Labels(spy->getTree()->getRoot(), 0, shot.labels);
            shot.info = spy->getInfoBox()->getText();
            const auto* tree = static_cast<eng::gui::CGUITreeView*>(spy->getTree());
            const eng::core::rect<eng::s32>& r = tree->getAbsolutePosition();
            // One pixel below the tree's top edge plus half a row: with the top at 100 and rows 21
            // high, y is 100 + 1 + 10 = 111. No scroll offset is added, so this fits only a tree
            // scrolled to its top.
            shot.firstRow = qv::CPoint(r.upperLeft.x + 80, r.upperLeft.y + 1 + tree->getItemHeight() / 2);
            return shot;
        };
    }

    void Play(const std::function<void(ktest::CPlayer<TSpyShot>&)>& steps)
    {
        // No opening action is passed, so an inspector can come only from the keys the steps
        // press.
        ktest::PlayWith<TSpyShot>(*m_game, m_originX, m_originY, nullptr, steps);
        EXPECT_EQ(WND_NONE, m_game->m_OpenWindowID);
    }
};

TEST_F(CGUISpyTest, F1InPlayShowsTheWholeGuiAndEscapeClosesIt)
{
    Play([](ktest::CPlayer<TSpyShot>& p) {
        p.Tap(XK_F1);
        if (!p.WaitFor("the inspector", [](const TSpyShot& s) { return s.open; }))
            return;
        const TSpyShot shot = p.Now();
        EXPECT_EQ(WND_SPY, shot.openWindow);
        // Stops the steps here, since labels[0] below needs at least one entry.
        ASSERT_FALSE(shot.labels.empty());
        // One top node, the root element; the modal screen below it holds the inspector, which
        // lists its own parts made before the tree was filled, but not its information box.
        EXPECT_EQ(L"element", shot.labels[0]);
        // The indents fix the nesting: modal screen at level 1, window at 2, its parts at 3 and
        // the tree's scroll bar at 4.
        for (const wchar_t* label : {L"  CGUIModalScreen", L"    CGUIKestruneWindow \"GUI Spy\"",
                                     L"      CGUIButton \"[close]\"", L"      CGUIButton \"Close\"",
                                     L"      CGUITreeView", L"        CGUIScrollBar"}) {
            SCOPED_TRACE(qv::UnicodeToStr(label));
            EXPECT_TRUE(Has(shot.labels, label));
        }
        EXPECT_FALSE(Has(shot.labels, L"      CGUITextBox"));
        EXPECT_EQ(L"", shot.info) << "nothing is shown before a node is picked";

        // A click on the first row shows the root element.
        p.Click(shot.firstRow);
        if (p.WaitFor("the root element's properties", [](const TSpyShot& s) { return !s.info.empty(); })) {
            EXPECT_EQ(L"class: element\ntext: \nabs rect: 0, 0 800x600\nclip rect: 0, 0 800x600\nrel pos: 0, 0\n"
                      L"visible: yes\nenabled: yes\nid: 0\ntag: \n",
                      p.Now().info);
        }
        p.Tap(XK_Escape);
        // Both the element and the window id have to go; either one alone would leave the close
        // half done.
        p.WaitFor("the inspector to close", [](const TSpyShot& s) { return !s.open && s.openWindow == WND_NONE; });
    });
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
}

TEST_F(CGUISpyTest, F1OpensNothingWhileAQuestionIsPendingNorOnTheMainMenu)
{
    Play([](ktest::CPlayer<TSpyShot>& p) {
        p.Tap(XK_q);
        // F1 pressed before the question is up could open the inspector, so the question is
        // awaited first.
        if (!p.WaitFor("the quit question", [](const TSpyShot& s) { return s.question; }))
            return;
        p.Tap(XK_F1);
        // Something that must not happen cannot be waited for, so frames are left to pass before
        // the check.
        p.Settle(40);
        EXPECT_FALSE(p.Now().open) << "the pending question takes F1";
        p.Tap(XK_n);
        p.WaitFor("the question to go", [](const TSpyShot& s) { return !s.question; });
        // Looks again after the answer, in case the earlier F1 was only held back.
        EXPECT_FALSE(p.Now().open);
    });

    m_game->ChangeState(GS_MAINMENU);
    // Counted after the state change, so the comparison at the end covers only what happens during
    // play. It also catches leftover elements that are not an inspector.
    const int before = CountElements(m_root);
    Play([](ktest::CPlayer<TSpyShot>& p) {
        p.Settle(5);
        p.Tap(XK_F1);
        p.Settle(40);
        EXPECT_FALSE(p.Now().open);
        EXPECT_EQ(GS_MAINMENU, p.Now().state);
    });
    EXPECT_EQ(before, CountElements(m_root));
}

// An element of a kind past the name table.
class CStrangeElement : public IGUIElement {
public:
    CStrangeElement(eng::gui::IGUIEnvironment* env, IGUIElement* parent)
        : IGUIElement(static_cast<eng::gui::EGUI_ELEMENT_KIND>(28), env, parent, 7, MakeRect(1, 2, 3, 4))
    {
    }
    // Turns position and size into the two corners the rectangle holds: 10, 20, 30, 40 becomes
    // (10, 20) to (40, 60).
    static eng::core::rect<eng::s32> MakeRect(int x, int y, int w, int h)
    {
        return eng::core::rect<eng::s32>(x, y, x + w, y + h);
    }
};

// The tree node standing for element, or null.
IGUITreeViewNode* NodeOf(IGUITreeViewNode* node, IGUIElement* element)
{
    // Searches depth first and compares pointers, not labels, so elements with equal labels are
    // told apart. The starting node itself is not compared.
    for (IGUITreeViewNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getData2() == element)
            return child;
        if (IGUITreeViewNode* found = NodeOf(child, element))
            return found;
    }
    return nullptr;
}

TEST_F(CGUISpyTest, LabelsAndPropertiesOfTheListedElements)
{
    eng::gui::IGUIEnvironment* env = m_device->getGUIEnvironment();
    IGUIElement* panel = env->addStaticText(L"panel", CStrangeElement::MakeRect(100, 100, 300, 200), false, false,
                                            m_root, 51);
    const wchar_t closeAndX[] = {0x0103, L'x', 0};
    IGUIElement* icon = env->addStaticText(eng::gui::GUI_ICON_WINDOW_CLOSE, CStrangeElement::MakeRect(10, 20, 30, 40),
                                           false, false, panel, 52);
    IGUIElement* iconText = env->addButton(CStrangeElement::MakeRect(0, 0, 20, 20), panel, 53, closeAndX);
    IGUIElement* empty = env->addButton(CStrangeElement::MakeRect(0, 30, 20, 20), panel, 54, L"");
    IGUIElement* hidden = env->addStaticText(L"hidden", CStrangeElement::MakeRect(0, 60, 20, 20), false, false, panel, 55);
    // Hidden before the inspector is built, so its row below shows that invisible elements are
    // listed too.
    hidden->setVisible(false);
    hidden->setTag(L"secret");
    auto* strange = new CStrangeElement(env, panel);
    // Gives up the reference from new; the panel, as parent, keeps the element alive.
    strange->drop();

    // Taken before the inspector exists, as the baseline to which the count must return at the
    // end.
    const int rootReferences = m_root->getReferenceCount();
    auto* spy = new CGUISpy(env, m_root);
    IGUITreeViewNode* root = spy->getTree()->getRoot();
    EXPECT_GT(m_root->getReferenceCount(), rootReferences) << "the root element's node holds it";
    ASSERT_NE(nullptr, root->getFirstChild());
    EXPECT_TRUE(root->getFirstChild()->getExpanded());

    // A lone icon character is shown by name, but with another character after it the text stays
    // as it is. An empty text gives no quotes at all.
    const struct {
        const char* what;
        IGUIElement* element;
        std::wstring label;
    } rows[] = {
        {"the root element", m_root, L"element"},
        {"one icon character", icon, L"CGUIStaticText \"[close]\""},
        {"an icon character and more", iconText, std::wstring(L"CGUIButton \"") + closeAndX + L"\""},
        {"an empty text", empty, L"CGUIButton"},
        {"a hidden element", hidden, L"CGUIStaticText \"hidden\""},
        {"a kind past the table", strange, L"unknown"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        IGUITreeViewNode* node = NodeOf(root, row.element);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(row.label, node->getText());
        // Only the root element's node starts expanded.
        EXPECT_EQ(row.element == m_root, node->getExpanded());
    }

    // Information texts; the hidden element is taken out of the GUI after the inspector opened
    // and is still shown from its node.
    IGUITreeViewNode* hiddenNode = NodeOf(root, hidden);
    // The parent lets go of the element here; the reference held by its node keeps it valid for
    // the texts below.
    hidden->remove();
    // Absolute positions add the panel's corner at 100, 100: the icon at 10, 20 shows 110, 120,
    // and the hidden text at 0, 60 shows 100, 160.
    const struct {
        const char* what;
        IGUITreeViewNode* node;
        std::wstring info;
    } infos[] = {
        {"an icon", NodeOf(root, icon),
         L"class: CGUIStaticText\ntext: [close]\nabs rect: 110, 120 30x40\nclip rect: 110, 120 30x40\n"
         L"rel pos: 10, 20\nvisible: yes\nenabled: yes\nid: 52\ntag: \n"},
        {"a removed, hidden, tagged element", hiddenNode,
         L"class: CGUIStaticText\ntext: hidden\nabs rect: 100, 160 20x20\nclip rect: 100, 160 20x20\n"
         L"rel pos: 0, 60\nvisible: no\nenabled: yes\nid: 55\ntag: secret\n"},
        {"a strange kind", NodeOf(root, strange),
         L"class: unknown\ntext: \nabs rect: 101, 102 3x4\nclip rect: 101, 102 3x4\nrel pos: 1, 2\n"
         L"visible: yes\nenabled: yes\nid: 7\ntag: \n"},
    };
    for (const auto& row : infos) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(nullptr, row.node);
        // Called directly, without selecting the node. The node's data has a more general type, so
        // it is cast back to an element.
        spy->UpdateInfo(dynamic_cast<IGUIElement*>(row.node->getData2()));
        EXPECT_EQ(row.info, spy->getInfoBox()->getText());
    }

    // Leaving the GUI, the tree lets go of every element, the window itself included.
    spy->grab();
    // The environment holds a reference to the focused element, which would upset the count of 1
    // expected below.
    env->removeFocus(spy);
    spy->remove();
    // The tree's root node can still be read because the grab above keeps the window, and the tree
    // with it, alive.
    EXPECT_EQ(0u, root->getChildCount());
    EXPECT_EQ(1, spy->getReferenceCount()) << "only the test's own reference is left";
    EXPECT_EQ(rootReferences, m_root->getReferenceCount());
    // Frees the window, so spy and the node pointers must not be used after this.
    spy->drop();
    panel->remove();
}

} // namespace
