#pragma once

// The standard scroll bar: two arrow buttons (children, made here) around a track with a
// thumb. Arrow clicks and wheel notches move by the small step; a left press starts a drag in
// which the thumb's leading edge follows the pointer. Every possible change is reported to the
// parent as EGET_SCROLL_BAR_CHANGED. Owned by its parent like any element.

#include "engine/gui/IGUIScrollBar.h"

namespace eng {
namespace gui {

class CGUIButton;

class CGUIScrollBar : public IGUIScrollBar {
public:
    CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                  core::rect<s32> rectangle, bool noclip = false);
    ~CGUIScrollBar() override;

    bool OnEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;

    void setMax(s32 max) override;
    s32 getMax() const override { return m_max; }
    void setSmallStep(s32 step) override;
    s32 getPos() const override { return m_pos; }
    void setPos(s32 pos) override;

    // Thumb centre along the track and thumb length, in pixels.
    s32 getThumbCentre() const { return m_drawCenter; }
    s32 getThumbLength() const { return m_drawHeight; }
    IGUIElement* getUpButton() const;
    IGUIElement* getDownButton() const;

private:
    // Breadth (across) and length (along) of the bar.
    s32 breadth() const;
    s32 length() const;
    // Room the thumb travels in, in pixels; 0 or less when the bar is too short.
    s32 trackRoom() const;
    void layoutButtons();
    // Position under the pointer while dragging; false when the track has no room.
    bool positionFromPointer(s32 x, s32 y, s32& pos) const;

    CGUIButton* m_pUpButton = nullptr;
    CGUIButton* m_pDownButton = nullptr;
    bool m_dragging = false;
    bool m_horizontal;
    bool m_noClip;
    s32 m_pos = 0;
    s32 m_drawCenter = 0;
    s32 m_drawHeight = 0;
    s32 m_max = 100;
    s32 m_smallStep = 1;
};

} // namespace gui
} // namespace eng
