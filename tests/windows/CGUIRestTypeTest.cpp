// The rest choice on a real OpenGL device under Xvfb, with real clicks and keys: each rest button
// writes its kind into the caller's variable and closes the window; the close button, the title
// close button and Escape close it without writing; other keys and clicks stay inside.

#include "windows/CGUIRestType.h"

#include "engine/gui/IGUIButton.h"
#include "game/base/CStringResource.h"

#include <gtest/gtest.h>

#include "common/StringWindowTest.h"

#include <string>

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

const char* const StringFile = "STR_DLG_BTN_CLOSE Close\n"
                               "STR_DLG_BTN_REST_HOUR Hour\n"
                               "STR_DLG_BTN_REST_DAY Day\n"
                               "STR_DLG_BTN_REST_MORNING Morning\n"
                               "STR_DLG_BTN_REST_EVENING Evening\n"
                               "STR_DLG_BTN_REST_RECOVERED Healed\n";

class CGUIRestTypeTest : public ktest::CStringWindowTest {
protected:
    CGUIRestTypeTest() : CStringWindowTest(StringFile) {}
};

TEST_F(CGUIRestTypeTest, ARestButtonWritesItsKindTheOtherWaysOutWriteNothing)
{
    // Points relative to the window at (200, 150).
    const struct {
        const char* name;
        int x, y;       // a click there (-1: on the title's close button), or
        KeySym key;     // a key
        ERestType kind; // left in the caller's variable
        const wchar_t* text;
    } rows[] = {
        {"one hour", 100, 55, 0, REST_HOUR, L"Hour"},
        {"a day", 100, 95, 0, REST_DAY, L"Day"},
        {"until morning", 100, 135, 0, REST_MORNING, L"Morning"},
        {"until evening", 100, 175, 0, REST_EVENING, L"Evening"},
        {"until healed", 100, 215, 0, REST_HEALED, L"Healed"},
        {"the close button", 100, 280, 0, REST_ASK, L"Close"},
        {"the title close button", -1, -1, 0, REST_ASK, nullptr},
        {"Escape", 0, 0, XK_Escape, REST_ASK, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* window = new CGUIRestType(gui.env, gui.env->getRootGUIElement(), L"Rest", 1038);
        window->grab();
        ERestType kind = REST_ASK;
        window->Init(kind);
        EXPECT_EQ(core::rect<s32>(200, 150, 400, 460), window->getRelativePosition());
        gui.show(row.key ? "rest_window" : "rest_window_click");
        if (row.text) {
            // The button under the point carries the row's text.
            IGUIElement* hit = window->getElementFromPoint(core::vector2d<s32>(200 + row.x, 150 + row.y));
            ASSERT_NE(nullptr, hit);
            EXPECT_EQ(std::wstring(row.text), hit->getText());
        }

        // Other keys and a click on the empty body change nothing.
        gui.tap(XK_h);
        gui.tap(XK_Return);
        gui.click(200 + 100, 150 + 250);
        gui.pump();
        EXPECT_EQ(REST_ASK, kind);
        ASSERT_NE(nullptr, window->getParent());

        if (row.key) {
            gui.tap(row.key);
        } else if (row.x < 0) {
            ASSERT_NE(nullptr, window->getCloseButton());
            const core::rect<s32>& box = window->getCloseButton()->getAbsolutePosition();
            gui.click((box.upperLeft.x + box.lowerRight.x) / 2, (box.upperLeft.y + box.lowerRight.y) / 2);
        } else {
            gui.click(200 + row.x, 150 + row.y);
        }
        gui.pump();
        EXPECT_EQ(row.kind, kind);
        EXPECT_EQ(nullptr, window->getParent()) << "the window closed";
        window->drop();
    }
}

} // namespace
