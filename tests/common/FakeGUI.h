/*
 * Lets GUI elements be measured, focused and drawn through without a window, a renderer or font
 * files. CFakeEnvironment holds the root element by value and a counted reference to the skin
 * handed to setSkin; its element factories return null, so a test constructs its elements itself
 * and hangs them under the root. Focus moves through setFocus and removeFocus, while hover is a
 * public pointer that the test writes directly. CFixedFont computes text sizes by adding up
 * character widths, which makes expected positions easy to work out by hand. CFakeDevice is
 * separate from the environment and serves code that reaches the clipboard through a device.
 */
#pragma once

// Test doubles for the layout tests that need no pixels: an environment that only answers its
// skin, its driver (null) and its focus and hover, and a font of fixed-width characters.

#include "engine/IEngineDevice.h"
#include "engine/IOSOperator.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

#include <cwchar>
#include <string>

namespace ktest {

using namespace eng;
using namespace eng::gui;

// Every character is `advance` pixels wide ('W' twice as wide), the text `height` pixels high.
class CFixedFont : public IGUIFont {
public:
    CFixedFont(s32 advance, s32 height) : m_advance(advance), m_height(height) {}
    void draw(const wchar_t*, const core::rect<s32>&, video::SColor, bool, bool, const core::rect<s32>*) override {}
    // The height is the same for empty text, and a line break counts as one more character of
    // ordinary width, so the result is a single line.
    core::dimension2d<s32> getDimension(const wchar_t* text) override
    {
        return core::dimension2d<s32>(width(text, -1), m_height);
    }
    // Returns the index of the first character whose right edge lies beyond pixelX, or -1 when the
    // text ends before that. With an advance of 10, "aWb" has right edges at 10, 30 and 40: pixel
    // 9 gives 0, pixel 10 gives 1 and pixel 40 gives -1. A negative pixelX gives 0 unless the text
    // is empty.
    s32 getCharacterFromPos(const wchar_t* text, s32 pixelX) override
    {
        s32 x = 0;
        for (s32 i = 0; text[i]; ++i) {
            x += charWidth(text[i]);
            if (x > pixelX)
                return i;
        }
        return -1;
    }
    // Width of the first count characters, or of the whole text when count is negative. A count
    // past the end stops at the terminator. With an advance of 10, "aWb" measures 30 for a count
    // of 2 and 40 for -1.
    s32 width(const wchar_t* text, s32 count) const
    {
        s32 w = 0;
        for (s32 i = 0; text[i] && (count < 0 || i < count); ++i)
            w += charWidth(text[i]);
        return w;
    }

private:
    // Because 'W' differs, multiplying a character count by one width gives a wrong result: "aW"
    // is 30 pixels at an advance of 10, not 20.
    s32 charWidth(wchar_t c) const { return c == L'W' ? 2 * m_advance : m_advance; }
    s32 m_advance;
    s32 m_height;
};

// A bare element to serve as the tree's top; it has neither parent nor environment, so the fake
// environment can't be reached through it.
class CRootElement : public IGUIElement {
public:
    explicit CRootElement(const core::rect<s32>& r) : IGUIElement(EGUIET_ELEMENT, nullptr, nullptr, 0, r) {}
};

class CFakeEnvironment : public IGUIEnvironment {
public:
    CFakeEnvironment() : m_root(core::rect<s32>(0, 0, 800, 600)) {}
    ~CFakeEnvironment() override
    {
        // Gives back the reference taken in setSkin. The root is a member and is destroyed after
        // this body, so its tree still exists here.
        if (m_skin)
            m_skin->drop();
    }
    void drawAll() override { m_root.draw(); }
    void setFocus(IGUIElement* element) override { m_focus = element; }
    void removeFocus(IGUIElement* element) override
    {
        // An element that has already lost the focus must not take it away from the one that holds
        // it now.
        if (m_focus == element)
            m_focus = nullptr;
    }
    bool hasFocus(IGUIElement* element) const override { return m_focus == element; }
    video::IVideoDriver* getVideoDriver() const override { return nullptr; }
    bool postEventFromUser(const SEvent&) override { return false; }
    void setUserEventReceiver(IEventReceiver*) override {}
    IGUISkin* getSkin() const override { return m_skin; }
    void setSkin(IGUISkin* skin) override
    {
        // The new skin is grabbed before the old one is dropped: if the same skin is set again and
        // this is its last reference, the count goes from 1 to 2 and back to 1, where the other
        // order would destroy it. Null just clears the skin.
        if (skin)
            skin->grab();
        if (m_skin)
            m_skin->drop();
        m_skin = skin;
    }
    IGUISkin* createSkin(EGUI_SKIN_TYPE) override { return nullptr; }
    IGUIFont* getFont(const char*) override { return nullptr; }
    IGUIFont* getBuiltInFont() override { return nullptr; }
    IGUIElement* getRootGUIElement() override { return &m_root; }
    IGUIWindow* addInputBox(const wchar_t*, const wchar_t*, const core::vector2d<s32>&, const core::dimension2d<s32>&,
                            bool&, core::string<wchar_t>&, IGUIElement*, const wchar_t*) override
    {
        return nullptr;
    }
    IGUIButton* addButton(const core::rect<s32>&, IGUIElement*, s32, const wchar_t*) override { return nullptr; }
    IGUIWindow* addWindow(const core::rect<s32>&, bool, const wchar_t*, IGUIElement*, s32) override { return nullptr; }
    IGUIWindow* addMessageBox(const wchar_t*, const wchar_t*, bool, s32, IGUIElement*, s32, video::SColor) override
    {
        return nullptr;
    }
    IGUIScrollBar* addScrollBar(bool, const core::rect<s32>&, IGUIElement*, s32) override { return nullptr; }
    IGUIImage* addImage(video::ITexture*, core::vector2d<s32>, bool, IGUIElement*, s32, const wchar_t*) override
    {
        return nullptr;
    }
    IGUIImage* addImage(const core::rect<s32>&, IGUIElement*, s32, const wchar_t*) override { return nullptr; }
    IGUICheckBox* addCheckBox(bool, const core::rect<s32>&, IGUIElement*, s32, const wchar_t*) override
    {
        return nullptr;
    }
    IGUIListBox* addListBox(const core::rect<s32>&, IGUIElement*, s32, bool) override { return nullptr; }
    IGUIFileOpenDialog* addFileOpenDialog(const wchar_t*, bool, IGUIElement*, s32, const char*) override
    {
        return nullptr;
    }
    IGUIColorSelectDialog* addColorSelectDialog(const wchar_t*, bool, IGUIElement*, s32) override { return nullptr; }
    IGUIStaticText* addStaticText(const wchar_t*, const core::rect<s32>&, bool, bool, IGUIElement*, s32, bool,
                                  bool) override
    {
        return nullptr;
    }
    IGUIEditBox* addEditBox(const wchar_t*, const core::rect<s32>&, bool, IGUIElement*, s32) override
    {
        return nullptr;
    }
    IGUITabControl* addTabControl(const core::rect<s32>&, IGUIElement*, bool, bool, s32) override { return nullptr; }
    IGUITab* addTab(const core::rect<s32>&, IGUIElement*, s32) override { return nullptr; }
    IGUIContextMenu* addContextMenu(const core::rect<s32>&, IGUIElement*, s32) override { return nullptr; }
    IGUIContextMenu* addMenu(IGUIElement*, s32) override { return nullptr; }
    IGUIToolBar* addToolBar(IGUIElement*, s32) override { return nullptr; }
    IGUIComboBox* addComboBox(const core::rect<s32>&, IGUIElement*, s32) override { return nullptr; }
    void setModalMaintainers(GUIModalCallback, GUIModalCallback) override {}
    void endDialog() override {}
    void startModalLoop() override {}
    IEventReceiver* getUserReceiver() const override { return nullptr; }
    void notifyMouseCapture(IGUIElement*) override {}
    bool isHovered(IGUIElement* element) const override { return m_hovered == element; }
    io::IFileSystem* getFileSystem() const override { return nullptr; }
    void addFont(IGUIFont*, const char*) override {}
    CGUIModalScreen* addModalScreen(IGUIElement*) override { return nullptr; }
    IGUITreeView* addTreeView(const core::rect<s32>&, IGUIElement*, s32, bool, bool, bool) override { return nullptr; }
    IGUIImageList* createImageList(video::ITexture*, core::dimension2d<s32>, bool) override { return nullptr; }

    // Neither pointer is counted, so an element must stay alive while it is named here. While one
    // is null, hasFocus or isHovered answers true for a null element.
    IGUIElement* m_focus = nullptr;
    IGUIElement* m_hovered = nullptr;

private:
    CRootElement m_root;
    IGUISkin* m_skin = nullptr;
};

// A clipboard kept in memory.
class CFakeOSOperator : public IOSOperator {
public:
    const wchar_t* getOperationSystemVersion() const override { return L"test"; }
    void copyToClipboard(const char* text) const override { clipboard = text ? text : ""; }
    // Null stands for a clipboard without text and depends on hasText alone: copying does not set
    // it, and a fresh clipboard gives an empty string. The pointer is good until the next copy.
    const char* getTextFromClipboard() const override { return hasText ? clipboard.c_str() : nullptr; }
    // Mutable because the interface declares copyToClipboard const.
    mutable std::string clipboard;
    bool hasText = true;
};

// A device that only lends its OS operator (no timer, no driver).
class CFakeDevice : public IEngineDevice {
public:
    // Stays true even after closeDevice, so a loop on run() needs another way out.
    bool run() override { return true; }
    video::IVideoDriver* getVideoDriver() override { return nullptr; }
    io::IFileSystem* getFileSystem() override { return nullptr; }
    gui::IGUIEnvironment* getGUIEnvironment() override { return nullptr; }
    gui::ICursorControl* getCursorControl() override { return nullptr; }
    ILogger* getLogger() override { return nullptr; }
    video::IVideoModeList* getVideoModeList() override { return nullptr; }
    // Points into the device itself, so it must not be used after the device is gone.
    IOSOperator* getOSOperator() override { return &op; }
    ITimer* getTimer() override { return nullptr; }
    void setWindowCaption(const wchar_t*) override {}
    bool isWindowActive() override { return true; }
    void closeDevice() override {}
    const char* getVersion() const override { return "1.7.2"; }
    void setEventReceiver(IEventReceiver*) override {}
    IEventReceiver* getEventReceiver() override { return nullptr; }
    bool postEventFromUser(const SEvent&) override { return false; }
    void setResizeAble(bool) override {}
    void setCloseAble(bool) override {}
    bool isShiftDown() const override { return false; }
    bool isCtrlDown() const override { return false; }

    CFakeOSOperator op;
};

} // namespace ktest
