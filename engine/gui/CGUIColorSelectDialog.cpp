/*
 * Builds the colour dialog from a table of rows, copies slider positions into the number fields
 * and composes the colour from the text of the first four fields. Template and m_battery share one
 * index, so the row order decides both which slider feeds which field and which part of the colour
 * a field supplies. The ring is looked up in the driver by name and painted pixel by pixel only
 * when it is not found there. The three buttons end in close(), which reports to the parent before
 * the dialog leaves the tree.
 */
#include "engine/gui/CGUIColorSelectDialog.h"
#include "engine/gui/DialogFrame.h"

#include "engine/IImage.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIImage.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/SColorHSL.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace eng {
namespace gui {

namespace {

constexpr s32 DialogWidth = 350;
constexpr s32 DialogHeight = 300;
constexpr f32 TwoPi = 6.2831855f;
constexpr f32 HalfPi = 1.5707964f;

// One row: label, starting text, optional unit sign, top left corner inside the dialog, and the
// range of values. The constructor places the other parts relative to x and y.
struct STemplate {
    const wchar_t* pre;
    const wchar_t* init;
    const wchar_t* post;
    s32 x, y;
    s32 rangeDown, rangeUp;
};

// The first four rows must stay in the order A, R, G, B, because getColor() reads them by index.
const STemplate Template[] = {
    {L"A:", L"0", nullptr, 20, 165, 0, 255},
    {L"R:", L"0", nullptr, 20, 205, 0, 255},
    {L"G:", L"0", nullptr, 20, 230, 0, 255},
    {L"B:", L"0", nullptr, 20, 255, 0, 255},
    {L"H:", L"0", L"\u00B0", 180, 205, 0, 360},
    {L"S:", L"0", L"%", 180, 230, 0, 100},
    {L"L:", L"0", L"%", 180, 255, 0, 100},
};

// Truncates toward zero and keeps the low byte, so 127.5 gives 127, while 256 would wrap to 0.
u32 LowByte(f32 value)
{
    return static_cast<u32>(static_cast<s32>(value)) & 0xFFu;
}

} // namespace

// A null text gives an empty string. Characters above 0xFF lose their high bits, so U+0141 comes
// out as 'A'.
core::string<char> wstr2str(const wchar_t* text)
{
    core::string<char> out;
    for (const wchar_t* c = text; c && *c; ++c)
        out.append(static_cast<char>(static_cast<u32>(*c) & 0xFFu));
    return out;
}

video::ITexture* CGUIColorSelectDialog::buildColorRing(video::IVideoDriver* driver, u32 size, u32 supersample)
{
    if (!driver || size == 0)
        return nullptr;
    if (supersample == 0)
        supersample = 1;
    const u32 big = size * supersample;
    video::IImage* image = driver->createImage(video::CF_A8R8G8B8, core::dimension2d<u32>(big, big));
    if (!image)
        return nullptr;
    // Pixels outside the ring keep this grey with zero alpha.
    for (u32 y = 0; y < big; ++y)
        for (u32 x = 0; x < big; ++x)
            image->setPixel(x, y, video::SColor(0x00808080u));

    const s32 centre = static_cast<s32>(big / 2);
    // Leaves a margin of four pixels: a size of 128 gives centre 64 and radius 60, so the ring
    // stays within 4 to 124. Below a size of 8 the radius is negative and the loops paint nothing.
    const s32 radius = centre - 4;
    const f32 rf = static_cast<f32>(radius);
    for (s32 dy = -radius; dy <= radius; ++dy) {
        for (s32 dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy >= radius * radius)
                continue;
            const f32 r = std::sqrt(static_cast<f32>(dx * dx + dy * dy));
            const f32 t = r / rf;
            // Leaves the inner half open. This also skips the centre pixel, where r is 0, before
            // the division by r below.
            if (t < 0.5f)
                continue;
            // The angle is 0 at the left and grows clockwise on the screen: a half turn at the
            // right, and the lower half is mirrored because acos covers only half a circle. After
            // HalfPi is taken off, hue 0 lies at the top, and the upper left quarter gets negative
            // hues.
            f32 angle = std::acos(-static_cast<f32>(dx) / r);
            if (dy > 0)
                angle = TwoPi - angle;
            video::SColor colour(0xFF000000u);
            video::SColorHSL(angle - HalfPi, 1.f, 0.5f).settoRGB(colour);
            u32 alpha = 255;
            // Fades the inner edge in and the outer edge out over a twentieth of the radius each,
            // as 0.05 * 5100 = 255. At t = 0.525 the alpha is about 127.
            if (t <= 0.55f)
                alpha = LowByte((t - 0.5f) * 5100.f);
            if (t >= 0.95f)
                alpha = 255u - LowByte((t - 0.95f) * 5100.f);
            colour = video::SColor(alpha, colour.getRed(), colour.getGreen(), colour.getBlue());
            image->setPixel(static_cast<u32>(centre + dx), static_cast<u32>(centre + dy), colour);
        }
    }

    if (supersample > 1) {
        video::IImage* small = driver->createImage(video::CF_A8R8G8B8, core::dimension2d<u32>(size, size));
        image->copyToScalingBoxFilter(small);
        image->drop();
        image = small;
    }
    // The flag belongs to the driver and affects other textures, so it is switched off for this
    // one only and then restored.
    const bool mipMaps = driver->getTextureCreationFlag(video::TCF_MIP_MAPS);
    driver->setTextureCreationFlag(video::TCF_MIP_MAPS, false);
    video::ITexture* texture = driver->addTexture("#colorring", image);
    driver->setTextureCreationFlag(video::TCF_MIP_MAPS, mipMaps);
    image->drop();
    return texture;
}

CGUIColorSelectDialog::CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment,
                                             IGUIElement* parent, s32 id, bool modal)
    : IGUIColorSelectDialog(environment, parent, id, centredDialogRect(parent, DialogWidth, DialogHeight))
{
    m_modal = modal;
    setText(title);

    addDialogButtons(environment, this, DialogWidth, m_pCloseButton, m_pOKButton, m_pCancelButton);

    video::IVideoDriver* driver = environment->getVideoDriver();
    if (driver) {
        // Reuses a ring made by an earlier dialog; without a driver the dialog simply has no ring.
        m_pColorRingTexture = driver->findTexture("#colorring");
        if (!m_pColorRingTexture)
            m_pColorRingTexture = buildColorRing(driver, 128, 1);
    }
    if (m_pColorRingTexture) {
        m_pColorRing = environment->addImage(m_pColorRingTexture, core::vector2d<s32>(20, 20), true, this, -1);
        m_pColorRing->grab();
    }

    for (const STemplate& t : Template) {
        environment->addStaticText(t.pre, core::rect<s32>(t.x, t.y, t.x + 15, t.y + 20), false, false, this, -1);
        // The unit sign fits between the field, which ends at x + 50, and the slider, which starts
        // at x + 70. For the H row these are 230 and 250.
        if (t.post)
            environment->addStaticText(t.post, core::rect<s32>(t.x + 52, t.y, t.x + 67, t.y + 20), false, false,
                                       this, -1);
        SBatteryItem item;
        item.Edit = environment->addEditBox(t.init, core::rect<s32>(t.x + 15, t.y, t.x + 50, t.y + 20), true, this, -1);
        // The dialog keeps its own reference on each field and slider, since it uses them through
        // m_battery later; the destructor drops them.
        item.Edit->grab();
        item.Scrollbar =
            environment->addScrollBar(true, core::rect<s32>(t.x + 70, t.y + 4, t.x + 130, t.y + 16), this, -1);
        item.Scrollbar->grab();
        // The slider runs over the span of the range; rangeDown is added back when its position is
        // read.
        item.Scrollbar->setMax(t.rangeUp - t.rangeDown);
        item.Scrollbar->setSmallStep(1);
        m_battery.pushBack(item);
    }
}

CGUIColorSelectDialog::~CGUIColorSelectDialog()
{
    m_pCloseButton->drop();
    m_pOKButton->drop();
    m_pCancelButton->drop();
    for (u32 i = 0; i < m_battery.size(); ++i) {
        m_battery[i].Edit->drop();
        m_battery[i].Scrollbar->drop();
    }
    if (m_pColorRing)
        m_pColorRing->drop();
}

video::SColor CGUIColorSelectDialog::getColor()
{
    u32 bytes[4];
    for (u32 i = 0; i < 4; ++i) {
        const core::string<char> text = wstr2str(m_battery[i].Edit->getText());
        // Parses leading decimal digits and keeps the low byte: an empty field gives 0, 300 gives
        // 44 and -1 gives 255.
        bytes[i] = static_cast<u32>(static_cast<unsigned long>(std::strtol(text.c_str(), nullptr, 10))) & 0xFFu;
    }
    return video::SColor(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void CGUIColorSelectDialog::close(bool chosen)
{
    // The event goes out first, so a listener can still call getColor() on the live dialog. After
    // the final drop no member may be touched, and OnEvent returns at once.
    grab(); // remove may free the dialog
    if (chosen)
        sendGUIEvent(EGET_FILE_SELECTED);
    else
        sendGUIEvent(EGET_FILE_CHOOSE_DIALOG_CANCELLED);
    if (m_modal)
        m_pEnvironment->endDialog();
    remove();
    drop();
}

bool CGUIColorSelectDialog::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_GUI_EVENT) {
        switch (event.Gui.Code) {
        case EGET_BUTTON_CLICKED:
            if (event.Gui.Caller == m_pCloseButton || event.Gui.Caller == m_pCancelButton) {
                close(false);
                return true;
            }
            if (event.Gui.Caller == m_pOKButton) {
                close(true);
                return true;
            }
            return passToParent(event);
        case EGET_SCROLL_BAR_CHANGED:
            for (u32 i = 0; i < m_battery.size(); ++i) {
                if (event.Gui.Caller == m_battery[i].Scrollbar) {
                    // Text typed into a field is not carried back to the slider here, so the two
                    // may differ until the slider moves again.
                    const s32 value = m_battery[i].Scrollbar->getPos() + Template[i].rangeDown;
                    m_battery[i].Edit->setText(std::to_wstring(value).c_str());
                }
            }
            return true;
        case EGET_ELEMENT_FOCUS_LOST:
            // Ends a drag in progress, so later mouse moves do not carry the window along.
            m_dragging = false;
            return passToParent(event);
        default:
            return passToParent(event);
        }
    }
    return dragDialog(this, event, m_dragStart, m_dragging) || passToParent(event);
}

void CGUIColorSelectDialog::draw()
{
    if (!m_visible)
        return;
    drawDialogFrame(m_pEnvironment, this, m_text.c_str(), m_absoluteRect, m_absoluteClippingRect);
    // The children come after the frame, so they appear on top of it.
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
