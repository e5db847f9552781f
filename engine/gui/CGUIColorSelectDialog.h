#pragma once

// The standard colour dialog: a movable 350 x 300 window with a hue ring, seven rows of label,
// number field and slider (A, R, G, B, H, S, L) and the buttons OK, Cancel and close. A slider
// writes its value into its row's field; only the A, R, G and B fields make the colour. OK
// reports EGET_FILE_SELECTED, Cancel or close EGET_FILE_CHOOSE_DIALOG_CANCELLED; then the dialog
// ends the modal loop when modal and leaves the tree. The ring texture "#colorring" is built
// once and stays in the driver's cache. The caller of the environment's factory holds the dialog.

#include "engine/array.h"
#include "engine/gui/IGUIColorSelectDialog.h"
#include "engine/gui/IGUIModalComponent.h"

namespace eng {
namespace video {
class ITexture;
class IVideoDriver;
}
namespace gui {

class IGUIButton;
class IGUIEditBox;
class IGUIImage;
class IGUIScrollBar;

// Each character cut to its low 8 bits.
core::string<char> wstr2str(const wchar_t* text);

class CGUIColorSelectDialog : public IGUIColorSelectDialog, public IGUIModalComponent {
public:
    struct SBatteryItem {
        IGUIEditBox* Edit = nullptr;
        IGUIScrollBar* Scrollbar = nullptr;
    };

    CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                          bool modal);
    ~CGUIColorSelectDialog() override;

    video::SColor getColor() override;
    bool OnEvent(const SEvent& event) override;
    void draw() override;


    // Row i in table order: A, R, G, B, H, S, L.
    const SBatteryItem& getRow(u32 index) const { return m_battery[index]; }
    IGUIButton* getOKButton() const { return m_pOKButton; }
    IGUIButton* getCancelButton() const { return m_pCancelButton; }
    IGUIButton* getCloseButton() const { return m_pCloseButton; }
    IGUIImage* getRingImage() const { return m_pColorRing; }

    // A size x size ring painted at size * supersample and boxed down, added to the driver's cache
    // as "#colorring"; no reference for the caller. Null when the driver cannot make it.
    static video::ITexture* buildColorRing(video::IVideoDriver* driver, u32 size, u32 supersample);

private:
    void close(bool chosen);

    core::vector2d<s32> m_dragStart = core::vector2d<s32>(0, 0);
    bool m_dragging = false;
    IGUIButton* m_pCloseButton = nullptr;
    IGUIButton* m_pOKButton = nullptr;
    IGUIButton* m_pCancelButton = nullptr;
    core::array<SBatteryItem> m_battery;
    IGUIImage* m_pColorRing = nullptr;
    video::ITexture* m_pColorRingTexture = nullptr; // the driver's
};

} // namespace gui
} // namespace eng
