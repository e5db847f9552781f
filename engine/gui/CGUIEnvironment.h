/*
 * Declares the class that serves as element factory, input dispatcher and tree root at once. Since
 * it is an element itself, events climb to its OnEvent and a null parent can stand for it. The add
 * methods build elements below a parent, while setFocus, notifyMouseCapture and postEventFromUser
 * share the focus, capture and hover pointers that decide who gets input. Modal dialogs also
 * depend on the two loop callbacks, which have to be installed before such a dialog is opened if
 * the call is to wait for it.
 */
#pragma once

// The GUI environment (see IGUIEnvironment) and the root element of the tree in one object.
// The device creates it through createGUIEnvironment and holds it for its whole life.

#include "engine/array.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"

namespace eng {
namespace gui {

class CGUIModalScreen;

class CGUIEnvironment : public IGUIEnvironment, public IGUIElement {
public:
    // The arguments may be null. The environment takes its own references, so the caller keeps the
    // ones it has.
    CGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver, IOSOperator* op);
    ~CGUIEnvironment() override;

    // The root's handling: GUI events not sent by the root go to the user receiver.
    bool OnEvent(const SEvent& event) override;

    void drawAll() override;
    // The previous holder gets EGET_ELEMENT_FOCUS_LOST before the new element is stored. Null only
    // clears the focus.
    void setFocus(IGUIElement* element) override;
    // Does nothing unless element is the one that has the focus.
    void removeFocus(IGUIElement* element) override;
    bool hasFocus(IGUIElement* element) const override;
    video::IVideoDriver* getVideoDriver() const override;
    // Returns true when an element absorbed the event. Mouse and key input are dispatched; other
    // kinds return false.
    bool postEventFromUser(const SEvent& event) override;
    void setUserEventReceiver(IEventReceiver* receiver) override;
    IGUISkin* getSkin() const override;
    void setSkin(IGUISkin* skin) override;
    IGUISkin* createSkin(EGUI_SKIN_TYPE type) override;
    // Loads a font on first use and caches it under its lower-case name. Null when loading fails;
    // the caller does not own the result.
    IGUIFont* getFont(const char* filename) override;
    IGUIFont* getBuiltInFont() override;
    IGUIElement* getRootGUIElement() override;

    // Blocks while the box is open. The position is ignored, and without a registered maker the
    // call returns null with cancelled set to true.
    IGUIWindow* addInputBox(const wchar_t* caption, const wchar_t* prompt, const core::vector2d<s32>& position,
                            const core::dimension2d<s32>& size, bool& cancelled, core::string<wchar_t>& result,
                            IGUIElement* parent = nullptr, const wchar_t* lastText = nullptr) override;
    IGUIButton* addButton(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                          const wchar_t* text = nullptr) override;
    // A modal window blocks the call and comes back with a reference the caller must drop. A
    // window that is not modal is held by its parent alone.
    IGUIWindow* addWindow(const core::rect<s32>& rectangle, bool modal = false, const wchar_t* text = nullptr,
                          IGUIElement* parent = nullptr, s32 id = -1) override;
    // Returns null without a skin. The result carries the creation reference in both modes, unlike
    // that of addButton. The screen colour is used in modal mode only.
    IGUIWindow* addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr, bool modal = true, s32 flags = 1,
                              IGUIElement* parent = nullptr, s32 id = -1,
                              video::SColor screenColor = video::SColor(0)) override;
    IGUIScrollBar* addScrollBar(bool horizontal, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                s32 id = -1) override;
    // Returns null when there is no image, since the element's size is taken from it.
    IGUIImage* addImage(video::ITexture* image, core::vector2d<s32> position, bool useAlphaChannel = true,
                        IGUIElement* parent = nullptr, s32 id = -1, const wchar_t* text = nullptr) override;
    IGUIImage* addImage(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                        const wchar_t* text = nullptr) override;
    IGUICheckBox* addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                              s32 id = -1, const wchar_t* text = nullptr) override;
    IGUIListBox* addListBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                            bool drawBackground = false) override;
    // Modal by default, so the call blocks. The caller owns a reference to the returned dialog in
    // both modes.
    IGUIFileOpenDialog* addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                          IGUIElement* parent = nullptr, s32 id = -1,
                                          const char* startDirectory = nullptr) override;
    IGUIColorSelectDialog* addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIStaticText* addStaticText(const wchar_t* text, const core::rect<s32>& rectangle, bool border = false,
                                  bool wordWrap = true, IGUIElement* parent = nullptr, s32 id = -1,
                                  bool fillBackground = false, bool plain = false) override;
    IGUIEditBox* addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border = true,
                            IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUITabControl* addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                  bool fillBackground = false, bool border = true, s32 id = -1) override;
    IGUITab* addTab(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIContextMenu* addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                    s32 id = -1) override;
    IGUIContextMenu* addMenu(IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIToolBar* addToolBar(IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIComboBox* addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1) override;

    // The callbacks are plain function pointers; the first runs the loop and the second ends it.
    // Each is tested for null before the call.
    void setModalMaintainers(GUIModalCallback runLoop, GUIModalCallback endLoop) override;
    void endDialog() override;
    void startModalLoop() override;
    IEventReceiver* getUserReceiver() const override;
    // Null releases the capture. While it is set, the element is offered mouse events before the
    // one under the mouse.
    void notifyMouseCapture(IGUIElement* element) override;
    bool isHovered(IGUIElement* element) const override;
    io::IFileSystem* getFileSystem() const override;
    void addFont(IGUIFont* font, const char* name) override;
    CGUIModalScreen* addModalScreen(IGUIElement* parent) override;
    IGUITreeView* addTreeView(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                              bool drawBackground = false, bool scrollBarVertical = true,
                              bool scrollBarHorizontal = false) override;
    IGUIImageList* createImageList(video::ITexture* texture, core::dimension2d<s32> imageSize,
                                   bool useAlphaChannel) override;

    // The element that has the focus, holds the mouse capture, or lies under the mouse.
    IGUIElement* getFocus() const { return m_pFocus; }
    // The three getters return borrowed pointers, and each may be null.
    IGUIElement* getMouseCapture() const { return m_pMouseCapture; }
    IGUIElement* getHovered() const { return m_pHovered; }

private:
    // One cached font. Both comparisons look at the name alone, so getFont can search with a key
    // whose font is still null.
    struct SFont {
        core::string<char> name;
        IGUIFont* font = nullptr;
        bool operator<(const SFont& other) const { return name < other.name; }
        bool operator==(const SFont& other) const { return name == other.name; }
    };

    // Called once, by the constructor, so that the built-in font becomes the first entry of the
    // list.
    void loadBuiltInFont();
    // Sends the left and hovered events when the element under the mouse changes.
    void updateHoveredElement(core::vector2d<s32> mousePos);
    // Gives the event to element with a reference held for the call.
    static bool deliver(IGUIElement* element, const SEvent& event);
    // The visible modal screen drawn last (the one of the innermost open dialog), or null.
    CGUIModalScreen* topModalScreen();
    IGUIElement* parentOrRoot(IGUIElement* parent);

    // Each entry owns one reference to its font, which the destructor drops.
    core::array<SFont> m_fonts;
    video::IVideoDriver* m_pDriver = nullptr;
    // Holds a reference, except when it points to the root: the environment must not keep itself
    // alive.
    IGUIElement* m_pHovered = nullptr;
    // Holds a reference. It can change during a handler, so code that calls one has to read it
    // again afterwards.
    IGUIElement* m_pFocus = nullptr;
    IGUISkin* m_pSkin = nullptr;
    io::IFileSystem* m_pFileSystem = nullptr;
    // Not counted: the receiver has to outlive its registration here.
    IEventReceiver* m_pUserReceiver = nullptr;
    IOSOperator* m_pOperator = nullptr;
    GUIModalCallback m_runLoop = nullptr;
    GUIModalCallback m_endLoop = nullptr;
    // Holds a reference, so an element removed during a drag can still be sent its mouse events.
    IGUIElement* m_pMouseCapture = nullptr;
};

} // namespace gui
} // namespace eng
