/*
 * Drives a tab control inside a widget test device and checks page numbering, visibility, header
 * hit testing, key forwarding and the behaviour without pages or skin. TabFixture opens the
 * device, places the control at (100, 100) and recomputes header edges from font widths, so clicks
 * land on known headers. Each test then reads back the active index, the recorded events and
 * pixels of a rendered frame. When the device can't open, the fixture tests skip with the reason
 * it gave.
 */
#include <gtest/gtest.h>

#include "engine/IImage.h"
#include "engine/gui/CGUITab.h"
#include "engine/gui/CGUITabControl.h"

#include "common/WidgetTestDevice.h"

#include <vector>

namespace {

using eng::s32;
using eng::core::rect;
namespace gui = eng::gui;

struct TabFixture {
    ktest::CWidgetDevice dev;
    gui::CGUITabControl* tabs = nullptr;
    s32 tabH = 0;

    bool open(std::string& reason)
    {
        // A false return leaves tabs null, so callers must skip before they touch it.
        if (!dev.open(reason))
            return false;
        tabs = static_cast<gui::CGUITabControl*>(dev.env->addTabControl(rect<s32>(100, 100, 500, 400), nullptr, true));
        tabH = dev.skin->getSize(gui::EGDS_BUTTON_HEIGHT);
        return true;
    }
    // Header i's right edge (window x), as laid out.
    s32 headerRight(int i) const
    {
        // The row starts 2 pixels inside the control, at 100 + 2, and each header is its text
        // width plus 20. With texts 10 and 20 wide, header 0 ends at 132 and header 1 at 172.
        s32 x = 102;
        for (int k = 0; k <= i; ++k)
            x += dev.font->getDimension(tabs->getTab(k)->getText()).width + 20;
        return x;
    }
};

TEST(CGUITabControlTest, PagesAndActiveTab)
{
    TabFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    EXPECT_EQ(f.tabs->getActiveTab(), -1);
    gui::IGUITab* p0 = f.tabs->addTab(L"One", 30);
    EXPECT_EQ(f.tabs->getActiveTab(), 0);
    EXPECT_TRUE(p0->isVisible());
    EXPECT_EQ(p0->getRelativePosition(), rect<s32>(1, f.tabH + 2, 399, 299));
    gui::IGUITab* p1 = f.tabs->addTab(L"Two");
    gui::IGUITab* p2 = f.tabs->addTab(L"Three");
    EXPECT_FALSE(p1->isVisible());
    EXPECT_EQ(p2->getNumber(), 2);
    EXPECT_EQ(f.tabs->getTabcount(), 3);
    EXPECT_TRUE(f.dev.events.widgetCodes().empty()) << "adding sends nothing";

    // The rows run in order and each starts from the active page the row before left. Choosing the
    // active page again succeeds without an event; -1 and 3 are refused and leave page 2 active.
    const struct {
        s32 index;
        bool ok;
        int events;
        s32 active;
    } rows[] = {{0, true, 0, 0}, {2, true, 1, 2}, {-1, false, 0, 2}, {3, false, 0, 2}, {1, true, 1, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        f.dev.events.clear();
        EXPECT_EQ(f.tabs->setActiveTab(r.index), r.ok);
        EXPECT_EQ(f.dev.events.count(gui::EGET_TAB_CHANGED, f.tabs), r.events);
        EXPECT_EQ(f.tabs->getActiveTab(), r.active);
        for (s32 i = 0; i < 3; ++i)
            EXPECT_EQ(f.tabs->getTab(i)->isVisible(), i == r.active);
    }
    EXPECT_EQ(f.tabs->getTab(3), nullptr);
    EXPECT_EQ(f.tabs->getTab(-1), nullptr);

    // Removing page 0 renumbers the others; the active index stays.
    p0->remove();
    EXPECT_EQ(f.tabs->getTabcount(), 2);
    EXPECT_EQ(p1->getNumber(), 0);
    EXPECT_EQ(p2->getNumber(), 1);
    // Index 1 belonged to p1 before the removal and belongs to p2 now.
    EXPECT_EQ(f.tabs->getActiveTab(), 1);

    // A page made by the environment, outside a tab control, has no number.
    gui::IGUITab* loose = f.dev.env->addTab(rect<s32>(0, 0, 10, 10));
    EXPECT_EQ(loose->getNumber(), -1);
}

TEST(CGUITabControlTest, ClicksOnHeadersSwitchPages)
{
    TabFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    gui::IGUITab* p0 = f.tabs->addTab(L"A");
    gui::IGUITab* p1 = f.tabs->addTab(L"BB");
    gui::IGUITab* p2 = f.tabs->addTab(L"CCC");
    p1->setDrawBackground(true);
    p1->setBackgroundColor(eng::video::SColor(0xFF2040C0u));
    const int y = 100 + 2 + f.tabH / 2;

    // Halfway between the right edges of headers 0 and 1 is the middle of header 1.
    f.dev.click((f.headerRight(0) + f.headerRight(1)) / 2, y);
    EXPECT_EQ(f.tabs->getActiveTab(), 1);
    EXPECT_TRUE(p1->isVisible());
    EXPECT_FALSE(p0->isVisible());
    EXPECT_EQ(f.dev.events.count(gui::EGET_TAB_CHANGED, f.tabs), 1);

    eng::video::IImage* shot = f.dev.frame("gui_tab_control");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(f.dev.rgb(shot, 300, 300), 0x2040C0u) << "the active page's background";
    shot->drop();

    // The shared edge of two headers belongs to the left one.
    f.dev.click(f.headerRight(1), y);
    EXPECT_EQ(f.tabs->getActiveTab(), 1);
    f.dev.click(f.headerRight(1) + 1, y);
    EXPECT_EQ(f.tabs->getActiveTab(), 2);
    EXPECT_TRUE(p2->isVisible());
    // Past the last header and below the row nothing changes.
    f.dev.click(f.headerRight(2) + 5, y);
    f.dev.click(300, 300);
    EXPECT_EQ(f.tabs->getActiveTab(), 2);
    // The events were not cleared in between, so this counts one change to BB and one to CCC; the
    // click on BB's edge added none.
    EXPECT_EQ(f.dev.events.count(gui::EGET_TAB_CHANGED, f.tabs), 2);

    shot = f.dev.frame(nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_NE(f.dev.rgb(shot, 300, 300), 0x2040C0u) << "page 1 hidden again";
    shot->drop();
}

TEST(CGUITabControlTest, KeysGoToTheParentUnchanged)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    auto* parent = new ktest::CKeyParent(dev.env);
    parent->drop();
    gui::IGUITabControl* control = dev.env->addTabControl(rect<s32>(10, 10, 310, 210), parent);
    control->addTab(L"One");
    // The button stays down until the end of the test; the press alone must give the control the
    // focus.
    dev.press(200, 150);
    ASSERT_TRUE(dev.env->hasFocus(control));
    dev.tap(XK_q);
    EXPECT_EQ(parent->keys, std::vector<wchar_t>{L'q'});
    dev.release(200, 150);
}

TEST(CGUITabControlTest, NoPagesShowAFilledBodyAndNoSkinMakesNoPage)
{
    TabFixture f;
    std::string reason;
    if (!f.open(reason))
        GTEST_SKIP() << reason;
    eng::video::IImage* shot = f.dev.frame("gui_tab_control_empty");
    ASSERT_NE(shot, nullptr);
    EXPECT_NE(f.dev.rgb(shot, 300, 250), 0u);
    shot->drop();

    // The extra reference keeps the skin alive while the environment lets go of it, until it is
    // set again.
    f.dev.skin->grab();
    gui::IGUISkin* skin = f.dev.skin;
    f.dev.env->setSkin(nullptr);
    EXPECT_EQ(f.tabs->addTab(L"x"), nullptr);
    f.dev.env->setSkin(skin);
    skin->drop();
    EXPECT_EQ(f.tabs->getTabcount(), 0);
}

} // namespace
