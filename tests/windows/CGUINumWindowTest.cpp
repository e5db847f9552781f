// The number prompt and the name prompt on a real OpenGL device under Xvfb, answered with real
// keys and clicks: what each prompt accepts and refuses, and what it gives back for OK, Enter,
// MAX, space, Delete, Cancel, the title close button and Escape.

#include "windows/CGUINameWindow.h"
#include "windows/CGUINumWindow.h"

#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui-ext/CGUINumBox.h"
#include "game/base/CStringResource.h"

#include <gtest/gtest.h>

#include "common/StringWindowTest.h"

#include <string>

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

const char* const StringFile = "STR_DLG_BTN_OK OK\n"
                               "STR_DLG_BTN_MAX MAX\n"
                               "STR_DLG_BTN_CANCEL Cancel\n";

// Both prompts lie at (215, 240), 200 x 105: buttons at y 320 to 340, OK from x 225, MAX from 275,
// Cancel from 325; the title close button 11 pixels in from the right edge, 10 down.
constexpr int ButtonY = 330;
constexpr int OkX = 247, MaxX = 297, CancelX = 347;
constexpr int TitleCloseX = 215 + 200 - 11, TitleCloseY = 250;

class CGUINumWindowTest : public ktest::CStringWindowTest {
protected:
    CGUINumWindowTest() : CStringWindowTest(StringFile) {}

    // Plays the script of input: a digit types it, 'M' 'O' 'C' click MAX, OK and Cancel, 'E'
    // Enter, 'X' Escape, 'T' the title close button, ' ' space, 'D' Delete, 'B' Backspace, 'a' the letter
    // a.
    void Play(const char* script)
    {
        for (const char* c = script; *c; ++c) {
            switch (*c) {
            case 'M': gui.click(MaxX, ButtonY); break;
            case 'O': gui.click(OkX, ButtonY); break;
            case 'C': gui.click(CancelX, ButtonY); break;
            case 'E': gui.tap(XK_Return); break;
            case 'X': gui.tap(XK_Escape); break;
            case 'T': gui.click(TitleCloseX, TitleCloseY); break;
            case ' ': gui.tap(XK_space); break;
            case 'D': gui.tap(XK_Delete); break;
            case 'B': gui.tap(XK_BackSpace); break;
            case 'a': gui.tap(XK_a); break;
            default: gui.tap(XK_0 + (*c - '0')); break;
            }
        }
    }

};

TEST_F(CGUINumWindowTest, TheNumberPromptsAnswersToTypedAndClickedInput)
{
    const struct {
        const char* name;
        uint32_t minimum, maximum, initial;
        const char* input;
        const wchar_t* shown; // the box's text after the input, while the prompt is open
        bool closed;
        uint32_t result;
    } rows[] = {
        {"the initial value", 0, 10, 7, "", L"7", false, 0},
        {"OK gives the initial value", 0, 10, 7, "O", nullptr, true, 7},
        {"MAX shows the maximum and stays open", 0, 10, 7, "M", L"10", false, 0},
        {"MAX, then OK", 0, 10, 7, "MO", nullptr, true, 10},
        {"space shows the maximum", 0, 10, 7, " ", L"10", false, 0},
        {"Delete shows 0", 0, 10, 7, "D", L"0", false, 0},
        {"a digit that leaves the range is refused", 0, 10, 7, "5", L"7", false, 0},
        {"a digit within the range is taken", 0, 100, 7, "5", L"75", false, 0},
        {"a letter is refused", 0, 100, 7, "a", L"7", false, 0},
        {"Backspace and a new digit", 0, 10, 7, "B3", L"3", false, 0},
        {"Enter gives the typed number", 0, 100, 1, "B42E", nullptr, true, 42},
        {"Cancel gives 0 whatever was typed", 0, 100, 7, "5C", nullptr, true, 0},
        {"Escape gives 0", 0, 10, 7, "X", nullptr, true, 0},
        {"the title close button gives 0", 0, 10, 7, "T", nullptr, true, 0},
        {"a range of one stack", 1, 5, 1, "B4O", nullptr, true, 4},
        // The box takes a text it is given unchecked: no more than the maximum comes back.
        {"an initial value above the maximum stops at it", 1, 5, 50, "O", nullptr, true, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CGUINumWindow* prompt = new CGUINumWindow(gui.device, gui.env, gui.env->getRootGUIElement(), L"Number", 1034);
        prompt->grab();
        TNumParams params;
        params.m_Minimum = row.minimum;
        params.m_Maximum = row.maximum;
        params.m_Initial = row.initial;
        params.m_Prompt = L"How many?";
        prompt->Init(params);
        EXPECT_EQ(std::wstring(L"How many?"), prompt->getPromptLine()->getText());
        EXPECT_EQ(row.minimum, prompt->getNumBox()->getMin());
        EXPECT_EQ(row.maximum, prompt->getNumBox()->getMax());
        gui.pump();
        Play(row.input);
        EXPECT_EQ(row.closed, prompt->getParent() == nullptr);
        if (row.shown) {
            EXPECT_EQ(std::wstring(row.shown), prompt->getNumBox()->getText());
        }
        EXPECT_EQ(row.result, prompt->GetResult());
        if (prompt->getParent())
            prompt->remove();
        prompt->drop();
    }
}

TEST_F(CGUINumWindowTest, TheNumberPromptsLayout)
{
    CGUINumWindow* prompt = new CGUINumWindow(gui.device, gui.env, gui.env->getRootGUIElement(), L"Number", 1034);
    TNumParams params;
    params.m_Maximum = 12;
    params.m_Initial = 3;
    params.m_Prompt = L"Split";
    prompt->Init(params);
    EXPECT_EQ(core::rect<s32>(215, 240, 415, 345), prompt->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(10, 50, 190, 70), prompt->getNumBox()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(10, 80, 55, 100), prompt->getOKButton()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(60, 80, 105, 100), prompt->getMaxButton()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(110, 80, 155, 100), prompt->getCancelButton()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(10, 30, 190, 50), prompt->getPromptLine()->getRelativePosition());
    EXPECT_EQ(std::wstring(L"MAX"), prompt->getMaxButton()->getText());
    EXPECT_TRUE(gui.env->hasFocus(prompt->getNumBox()));
    gui.show("number_prompt");
    prompt->remove();
}

TEST_F(CGUINumWindowTest, TheNamePromptWritesTheOpenersString)
{
    const struct {
        const char* name;
        const char* input;
        bool closed;
        const wchar_t* target;
    } rows[] = {
        {"OK copies the typed text", "aaO", true, L"aa"},
        {"Enter copies the typed text", "aE", true, L"a"},
        {"Cancel empties the string", "aaC", true, L""},
        {"Escape leaves it as it was", "aX", true, L"old name"},
        {"the title close button leaves it as it was", "aT", true, L"old name"},
        // Delete in the box is the box's own: it deletes after the cursor.
        {"Delete at the end of the text", "aaDO", true, L"aa"},
        {"typing alone changes nothing", "aa", false, L"old name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::wstring target = L"old name";
        CGUINameWindow* prompt =
            new CGUINameWindow(gui.device->getOSOperator(), gui.env, gui.env->getRootGUIElement(), L"Name", 1043);
        prompt->grab();
        prompt->Init(L"Your name?", &target);
        EXPECT_EQ(std::wstring(L"Your name?"), prompt->getPromptLine()->getText());
        EXPECT_TRUE(gui.env->hasFocus(prompt->getNameBox()));
        EXPECT_EQ(core::rect<s32>(215, 240, 415, 345), prompt->getRelativePosition());
        gui.pump();
        Play(row.input);
        EXPECT_EQ(row.closed, prompt->getParent() == nullptr);
        EXPECT_EQ(std::wstring(row.target), target);
        if (prompt->getParent())
            prompt->remove();
        prompt->drop();
    }
}

} // namespace
