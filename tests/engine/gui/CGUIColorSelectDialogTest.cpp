/*
 * Checks the colour dialog from the hue arithmetic up to real mouse clicks. The first case needs
 * no window; the rest open a widget device, make a dialog through the environment and read back
 * its fields, pixels or events. The colour comes from the texts of the edit fields, which the
 * sliders write. The caller gets a reference of its own from addColorSelectDialog, which keeps the
 * dialog usable after a button has taken it out of the tree and is dropped at the end.
 */
#include <gtest/gtest.h>

#include "engine/IImage.h"
#include "engine/gui/CGUIColorSelectDialog.h"
#include "engine/gui/CGUIScrollBar.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIImage.h"
#include "engine/gui/SColorHSL.h"

#include <cmath>

#include "common/WidgetTestDevice.h"

#include <string>

namespace {

using eng::s32;
using eng::u32;
using eng::core::rect;
namespace gui = eng::gui;
using eng::video::SColor;
using eng::video::SColorHSL;

// Hue is in radians with red at 0, so a quarter turn (1.5707964) gives 0x7FFF00 and half a turn
// gives cyan. Half intensity is 0x7F: 127.5 is cut down, not rounded up.
TEST(CGUIColorSelectDialogTest, HslToRgb)
{
    // No masked 24-bit colour can equal this value, so it can mark the rows where only the return
    // and the alpha matter.
    const unsigned AnyRgb = ~0u;
    const struct {
        float h, s, l;
        unsigned rgb;
    } rows[] = {
        {0.f, 1.f, 0.5f, 0xFF0000},
        {1.5707964f, 1.f, 0.5f, 0x7FFF00},
        {3.1415927f, 1.f, 0.5f, 0x00FFFF},
        {-1.5707964f, 1.f, 0.5f, 0x7F00FF},
        {2.f, 0.f, 0.5f, 0x7F7F7F},
        {0.f, 0.f, 1.f, 0xFFFFFF},
        {12.566371f, 1.f, 0.5f, 0xFF0000}, // taken modulo 2 pi
        // Angles the stepping alone never brings into range: no hang; an infinite hue counts as 0.
        {INFINITY, 1.f, 0.5f, 0xFF0000},
        {-INFINITY, 1.f, 0.5f, 0xFF0000},
        {1.0e30f, 1.f, 0.5f, AnyRgb},
        {-1.0e30f, 1.f, 0.5f, AnyRgb},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.h);
        // The top byte 0x12 is a seed that settoRGB has to leave alone while it replaces the other
        // 24 bits.
        SColor c(0x12345678u);
        SColorHSL(r.h, r.s, r.l).settoRGB(c);
        if (r.rgb != AnyRgb) {
            EXPECT_EQ(c.color & 0xFFFFFFu, r.rgb);
        }
        EXPECT_EQ(c.getAlpha(), 0x12u) << "alpha stays";
    }
    // One channel on an infinite angle ends too: the angle counts as 0, so the channel is m1.
    EXPECT_EQ(SColorHSL::toRGB1(0.f, 1.f, INFINITY), 0u);
}

TEST(CGUIColorSelectDialogTest, FieldsGiveTheColourCutToEightBits)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    gui::IGUIColorSelectDialog* d = dev.env->addColorSelectDialog(L"Colour", false);
    ASSERT_NE(d, nullptr);
    auto* dialog = static_cast<gui::CGUIColorSelectDialog*>(d);
    // 350 by 300, centred in the 800 by 600 window: (800 - 350) / 2 = 225 and (600 - 300) / 2 =
    // 150.
    EXPECT_EQ(dialog->getAbsolutePosition(), rect<s32>(225, 150, 575, 450));
    EXPECT_EQ(d->getColor().color, 0u) << "the initial texts";

    // A field is read as a leading number and cut to its low byte: 300 - 256 = 44, -1 becomes 255,
    // 12x stops at the x, and text without digits counts as 0. The twenty-digit number ends as
    // 255.
    const struct {
        const wchar_t* text;
        u32 value;
    } rows[] = {{L"300", 44}, {L"-1", 255}, {L"abc", 0}, {L"12x", 12}, {L"99999999999999999999", 255}, {L"", 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::wstring(r.text).size());
        dialog->getRow(1).Edit->setText(r.text);
        EXPECT_EQ(d->getColor().getRed(), r.value);
    }
    // Rows 0 to 3 are alpha, red, green and blue, highest byte first.
    dialog->getRow(0).Edit->setText(L"1");
    dialog->getRow(1).Edit->setText(L"2");
    dialog->getRow(2).Edit->setText(L"3");
    dialog->getRow(3).Edit->setText(L"4");
    dialog->getRow(4).Edit->setText(L"200"); // H, S and L do not count
    EXPECT_EQ(d->getColor().color, 0x01020304u);
    d->drop();
}

TEST(CGUIColorSelectDialogTest, RingPixelsAndOneTextureForEveryDialog)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    gui::IGUIColorSelectDialog* first = dev.env->addColorSelectDialog(L"Colour", false);
    eng::video::ITexture* ring = dev.driver->findTexture("#colorring");
    ASSERT_NE(ring, nullptr);
    // Taken after the first dialog, so a second copy of the ring would show in the count even
    // under another name.
    const u32 textures = dev.driver->getTextureCount();

    eng::video::IImage* shot = dev.frame("gui_color_select_dialog");
    ASSERT_NE(shot, nullptr);
    // The ring's centre pixel (64, 64) sits at dialog (84, 84), the dialog at (225, 150).
    const int cx = 225 + 84, cy = 150 + 84;
    // Forty pixels out lies on the coloured band, between the hole (still clear at 29) and the
    // outside (clear at 60).
    EXPECT_EQ(dev.rgb(shot, cx, cy - 40), 0xFF0000u) << "red on top";
    EXPECT_EQ(dev.rgb(shot, cx + 40, cy), 0x7FFF00u) << "hue grows clockwise";
    EXPECT_TRUE(dev.near(dev.rgb(shot, cx, cy + 40), 0x00FFFFu, 1));
    EXPECT_TRUE(dev.near(dev.rgb(shot, cx - 40, cy), 0x7F00FFu, 1));
    // The hole and the outside are transparent: the frame without the ring shows the same there.
    const int clear[][2] = {{0, 0}, {-29, 0}, {0, 29}, {-60, 0}, {-63, -63}};
    eng::video::IImage* bare = nullptr;
    // With only the ring hidden, equal pixels in both frames mean that the ring is transparent
    // there. The inequality after the loop makes sure that hiding it changed the frame at all.
    static_cast<gui::CGUIColorSelectDialog*>(first)->getRingImage()->setVisible(false);
    bare = dev.frame(nullptr);
    ASSERT_NE(bare, nullptr);
    for (const auto& c : clear) {
        SCOPED_TRACE(c[0] * 1000 + c[1]);
        EXPECT_EQ(dev.rgb(shot, cx + c[0], cy + c[1]), dev.rgb(bare, cx + c[0], cy + c[1]));
    }
    EXPECT_NE(dev.rgb(shot, cx + 40, cy), dev.rgb(bare, cx + 40, cy));
    bare->drop();
    shot->drop();

    gui::IGUIColorSelectDialog* second = dev.env->addColorSelectDialog(L"Again", false);
    EXPECT_EQ(dev.driver->findTexture("#colorring"), ring) << "not built again";
    EXPECT_EQ(dev.driver->getTextureCount(), textures);
    first->drop();
    second->drop();
}

TEST(CGUIColorSelectDialogTest, SlidersWriteTheirFieldsAndOkReturnsTheColour)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    gui::CGUIColorSelectDialog* seen = nullptr;
    std::wstring hText;
    // The modal dialog runs inside addColorSelectDialog, so its clicks must be installed before
    // that call. A failed ASSERT in here leaves only the lambda, not the test.
    ktest::CModalLoop::script() = [&] {
        seen = static_cast<gui::CGUIColorSelectDialog*>(
            ktest::FindKind(dev.env->getRootGUIElement(), gui::EGUIET_COLOR_SELECT_DIALOG));
        ASSERT_NE(seen, nullptr);
        auto clickCentre = [&](gui::IGUIElement* e) {
            const rect<s32>& r = e->getAbsolutePosition();
            dev.click((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
        };
        // Three clicks on the alpha slider's right arrow, two on green's.
        auto* alpha = static_cast<gui::CGUIScrollBar*>(seen->getRow(0).Scrollbar);
        auto* green = static_cast<gui::CGUIScrollBar*>(seen->getRow(2).Scrollbar);
        for (int i = 0; i < 3; ++i)
            clickCentre(alpha->getDownButton());
        for (int i = 0; i < 2; ++i)
            clickCentre(green->getDownButton());
        EXPECT_STREQ(seen->getRow(0).Edit->getText(), L"3");
        EXPECT_STREQ(seen->getRow(2).Edit->getText(), L"2");
        // The hue slider's own range: its right end is 360.
        auto* hue = static_cast<gui::CGUIScrollBar*>(seen->getRow(4).Scrollbar);
        EXPECT_EQ(hue->getMax(), 360);
        clickCentre(hue->getDownButton());
        hText = seen->getRow(4).Edit->getText();
        clickCentre(seen->getOKButton());
    };
    gui::IGUIColorSelectDialog* d = dev.env->addColorSelectDialog(L"Colour", true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, seen);
    EXPECT_EQ(hText, L"1");
    EXPECT_EQ(d->getParent(), nullptr) << "left the tree";
    // Alpha 3 and green 2 come from the arrow clicks; the hue field at 1 adds nothing.
    EXPECT_EQ(d->getColor().color, 0x03000200u);
    d->drop();
}

TEST(CGUIColorSelectDialogTest, ButtonsReportToTheParentAndDragMoves)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    struct CParent : gui::IGUIElement {
        explicit CParent(gui::IGUIEnvironment* env)
            : IGUIElement(gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, rect<s32>(0, 0, 800, 600))
        {
        }
        bool OnEvent(const eng::SEvent& e) override
        {
            // Codes up to EGET_ELEMENT_LEFT are left out, so the exact comparison below sees just
            // what the button reports.
            if (e.Kind == eng::EK_GUI_EVENT && e.Gui.Code > gui::EGET_ELEMENT_LEFT)
                codes.push_back(e.Gui.Code);
            return true;
        }
        std::vector<unsigned> codes;
    };
    auto* parent = new CParent(dev.env);
    // The root element holds its own reference, so the pointer stays valid after this drop.
    parent->drop();
    const struct {
        int button; // 0 OK, 1 Cancel, 2 close
        unsigned code;
    } rows[] = {{0, gui::EGET_FILE_SELECTED}, {1, gui::EGET_FILE_CHOOSE_DIALOG_CANCELLED},
                {2, gui::EGET_FILE_CHOOSE_DIALOG_CANCELLED}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        parent->codes.clear();
        gui::IGUIColorSelectDialog* d = dev.env->addColorSelectDialog(L"Colour", false, parent);
        auto* dialog = static_cast<gui::CGUIColorSelectDialog*>(d);
        if (r.button == 0) {
            // A drag on the body moves the dialog by the mouse's way.
            dev.press(400, 160);
            dev.moveTo(420, 170);
            dev.release(420, 170);
            EXPECT_EQ(dialog->getAbsolutePosition().upperLeft, eng::core::vector2d<s32>(245, 160));
        }
        gui::IGUIButton* button = r.button == 0 ? dialog->getOKButton()
                                : r.button == 1 ? dialog->getCancelButton()
                                                : dialog->getCloseButton();
        // Read after the drag, because the buttons have moved along with the dialog.
        const rect<s32>& b = button->getAbsolutePosition();
        dev.click((b.upperLeft.x + b.lowerRight.x) / 2, (b.upperLeft.y + b.lowerRight.y) / 2);
        // Comparing with a one-element list also rules out a second report.
        EXPECT_EQ(parent->codes, std::vector<unsigned>{r.code});
        EXPECT_EQ(d->getParent(), nullptr);
        d->drop();
    }
}

} // namespace
