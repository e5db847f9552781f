#pragma once

// A scrolling container: its children are laid out in a content area larger than the panel and
// shifted by a vertical and a horizontal scroll bar when they are drawn, clipped to the client
// area (the panel without the visible bars, the border and a bottom margin). Each bar is shown
// when the content needs it, always or never. Until the user scrolls, the vertical bar follows
// the bottom of the content at every frame. Both bars are children of the panel, which also holds
// a reference of its own on each.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIScrollBar;

// When a panel's scroll bar is shown.
enum E_SCROLL_BAR_MODE : u32 {
    ES_SBM_AUTO = 0,
    ES_SBM_ALWAYS_INVISIBLE = 1,
    ES_SBM_ALWAYS_VISIBLE = 2,
};

class CGUIPanel : public IGUIElement {
public:
    CGUIPanel(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
              bool border = false, E_SCROLL_BAR_MODE vMode = ES_SBM_AUTO, E_SCROLL_BAR_MODE hMode = ES_SBM_AUTO);
    ~CGUIPanel() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    bool hasBorder() const { return m_border; }
    void setBorder(bool border) { m_border = border; }
    IGUIScrollBar* getVScrollBar() const { return m_pVScrollBar; }
    IGUIScrollBar* getHScrollBar() const { return m_pHScrollBar; }
    // Null is ignored; the old bar leaves the panel.
    void setVScrollBar(IGUIScrollBar* bar);
    void setHScrollBar(IGUIScrollBar* bar);
    E_SCROLL_BAR_MODE getVScrollBarMode() const { return m_vMode; }
    void setVScrollBarMode(E_SCROLL_BAR_MODE mode) { m_vMode = mode; }
    E_SCROLL_BAR_MODE getHScrollBarMode() const { return m_hMode; }
    void setHScrollBarMode(E_SCROLL_BAR_MODE mode) { m_hMode = mode; }
    // Width: kept free at the right; height: at the bottom.
    void setChildMargin(core::dimension2d<s32> margin) { m_childMargin = margin; }
    void fitChildrenToPanel() { fitChildrenToPanel(true, true); }
    // Shrinks children reaching beyond the client area's width or height.
    void fitChildrenToPanel(bool width, bool height);
    void scrollToBottom();
    void calculateClientArea();
    const core::rect<s32>& getClientArea() const { return m_clientArea; }
    bool hasUserScrolled() const { return m_userScrolled; }

private:
    void setBar(IGUIScrollBar*& slot, IGUIScrollBar* bar);
    void updateBar(IGUIScrollBar* bar, E_SCROLL_BAR_MODE mode, s32 client, s32 content);
    bool isBar(const IGUIElement* element) const;

    IGUIScrollBar* m_pVScrollBar = nullptr;
    IGUIScrollBar* m_pHScrollBar = nullptr;
    bool m_userScrolled = false;
    E_SCROLL_BAR_MODE m_vMode;
    E_SCROLL_BAR_MODE m_hMode;
    core::rect<s32> m_clientArea = core::rect<s32>(0, 0, 0, 0);
    core::dimension2d<s32> m_childMargin = core::dimension2d<s32>(0, 0);
    bool m_border;
};

} // namespace gui
} // namespace eng
