#pragma once

// The look of the standard widgets: colours, sizes, default texts and the font they read, and
// the recurring panes they ask it to paint. Replacing the environment's skin restyles the GUI.
// Reference counted; the environment holds the current one. Drawing rectangles are in screen
// coordinates; a null clip means no clipping.

#include "engine/IReferenceCounted.h"
#include "engine/SColor.h"
#include "engine/engString.h"
#include "engine/engTypes.h"
#include "engine/rect.h"

namespace eng {
namespace gui {

class IGUIElement;
class IGUIFont;

enum EGUI_SKIN_TYPE : u32 {
    EGST_WINDOWS_CLASSIC = 0,
    EGST_WINDOWS_METALLIC = 1,
    EGST_BURNING_SKIN = 2,
    EGST_UNKNOWN = 3,
};

enum EGUI_DEFAULT_COLOR : u32 {
    EGDC_3D_DARK_SHADOW = 0,
    EGDC_3D_SHADOW,
    EGDC_3D_FACE,
    EGDC_3D_HIGH_LIGHT,
    EGDC_3D_LIGHT,
    EGDC_ACTIVE_BORDER,
    EGDC_ACTIVE_CAPTION,
    EGDC_APP_WORKSPACE,
    EGDC_BUTTON_TEXT,
    EGDC_GRAY_TEXT,
    EGDC_HIGH_LIGHT,
    EGDC_HIGH_LIGHT_TEXT,
    EGDC_INACTIVE_BORDER,
    EGDC_INACTIVE_CAPTION,
    EGDC_TOOLTIP,
    EGDC_SCROLLBAR,
    EGDC_WINDOW,
    EGDC_COUNT,
};

enum EGUI_DEFAULT_SIZE : u32 {
    EGDS_SCROLLBAR_SIZE = 0,
    EGDS_MENU_HEIGHT,
    EGDS_WINDOW_BUTTON_WIDTH,
    EGDS_CHECK_BOX_WIDTH,
    EGDS_MESSAGE_BOX_WIDTH,
    EGDS_MESSAGE_BOX_HEIGHT,
    EGDS_BUTTON_WIDTH,
    EGDS_BUTTON_HEIGHT,
    EGDS_TEXT_DISTANCE_X,
    EGDS_TEXT_DISTANCE_Y,
    EGDS_COUNT,
};

enum EGUI_DEFAULT_TEXT : u32 {
    EGDT_MSG_BOX_OK = 0,
    EGDT_MSG_BOX_CANCEL,
    EGDT_MSG_BOX_YES,
    EGDT_MSG_BOX_NO,
    EGDT_MSG_BOX_ABORT,
    EGDT_MSG_BOX_RETRY,
    EGDT_MSG_BOX_IGNORE,
    EGDT_COUNT,
};

class IGUISkin : public virtual IReferenceCounted {
public:
    ~IGUISkin() override = default;

    virtual video::SColor getColor(EGUI_DEFAULT_COLOR color) const = 0;
    // Indices from EGDC_COUNT on are ignored.
    virtual void setColor(EGUI_DEFAULT_COLOR which, video::SColor newColor) = 0;
    // Pixels.
    virtual s32 getSize(EGUI_DEFAULT_SIZE size) const = 0;
    virtual const wchar_t* getDefaultText(EGUI_DEFAULT_TEXT text) const = 0;
    // Null gives the empty text.
    virtual void setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText) = 0;
    // Indices from EGDS_COUNT on are ignored.
    virtual void setSize(EGUI_DEFAULT_SIZE which, s32 size) = 0;
    // The skin's font (no reference for the caller), or null.
    virtual IGUIFont* getFont() const = 0;
    // Grabs the new font and drops the old one; null allowed.
    virtual void setFont(IGUIFont* font) = 0;

    // A raised button pane.
    virtual void draw3DButtonPaneStandard(IGUIElement* element, const core::rect<s32>& rect,
                                          const core::rect<s32>* clip = nullptr) = 0;
    // A pressed button pane.
    virtual void draw3DButtonPanePressed(IGUIElement* element, const core::rect<s32>& rect,
                                         const core::rect<s32>* clip = nullptr) = 0;
    // A sunken field around a background colour.
    virtual void draw3DSunkenPane(IGUIElement* element, video::SColor bgcolor, bool flat, bool fillBackGround,
                                  const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr) = 0;
    // A window body; returns its title-bar rectangle, also when the title bar is not drawn.
    virtual core::rect<s32> draw3DWindowBackground(IGUIElement* element, bool drawTitleBar,
                                                   video::SColor titleBarColor, const core::rect<s32>& rect,
                                                   const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw3DMenuPane(IGUIElement* element, const core::rect<s32>& rect,
                                const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw3DToolBar(IGUIElement* element, const core::rect<s32>& rect,
                               const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw3DTabButton(IGUIElement* element, bool active, const core::rect<s32>& rect,
                                 const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw3DTabBody(IGUIElement* element, bool border, bool background, const core::rect<s32>& rect,
                               const core::rect<s32>* clip = nullptr) = 0;

    // A free text by which widgets recognise a particular skin; empty at creation.
    virtual const wchar_t* getTag() const { return m_tag.c_str(); }
    // Null gives the empty tag.
    virtual void setTag(const wchar_t* tag) { m_tag = tag ? tag : L""; }

protected:
    core::string<wchar_t> m_tag;
};

} // namespace gui
} // namespace eng
