#pragma once

// The one GUI environment of the program: the root of the element tree, the router of the
// device's input events (menu bar, mouse capture, hovered element, focus), the factory of the
// standard widgets, the table of named fonts, the holder of the skin, and the runner of modal
// dialogs through two callbacks lent by the game. Factories use the root when parent is null and
// return the new element without a reference for the caller (the parent owns it), except the
// dialog factories (addMessageBox, addInputBox, addFileOpenDialog, addColorSelectDialog, and
// addWindow when modal), which leave one reference for the caller to drop, and createSkin and
// createImageList, which give the caller the only reference.

#include "engine/IReferenceCounted.h"
#include "engine/SColor.h"
#include "engine/dimension2d.h"
#include "engine/engString.h"
#include "engine/engTypes.h"
#include "engine/gui/IGUISkin.h"
#include "engine/rect.h"
#include "engine/vector2d.h"

namespace eng {

class IEventReceiver;
class IOSOperator;
struct SEvent;
namespace io {
class IFileSystem;
}
namespace video {
class IVideoDriver;
class ITexture;
}

namespace gui {

class IGUIButton;
class IGUICheckBox;
class IGUIColorSelectDialog;
class IGUIComboBox;
class IGUIContextMenu;
class IGUIEditBox;
class IGUIElement;
class IGUIFileOpenDialog;
class IGUIFont;
class IGUIImage;
class IGUIImageList;
class IGUIListBox;
class IGUIScrollBar;
class IGUIStaticText;
class IGUITab;
class IGUITabControl;
class IGUIToolBar;
class IGUITreeView;
class IGUIWindow;
class CGUIModalScreen;

// A nested main loop (run) or the end of the innermost one (end), lent by the game.
typedef void (*GUIModalCallback)();

class IGUIEnvironment : public virtual IReferenceCounted {
public:
    ~IGUIEnvironment() override = default;

    // Draws every visible element; no scene begin, end or clearing.
    virtual void drawAll() = 0;
    // The old focus gets the focus-lost event; the new one (null allowed) is grabbed.
    virtual void setFocus(IGUIElement* element) = 0;
    // Only when element holds the focus: it gets the focus-lost event and the focus is cleared.
    virtual void removeFocus(IGUIElement* element) = 0;
    virtual bool hasFocus(IGUIElement* element) const = 0;
    virtual video::IVideoDriver* getVideoDriver() const = 0;
    // Routes one mouse or key event; true when an element absorbed it. A key that finds no
    // focused element inside the topmost open modal screen goes to that screen's dialog and is
    // absorbed.
    virtual bool postEventFromUser(const SEvent& event) = 0;
    // Receiver (not owned) of the GUI events that reach the root: the game.
    virtual void setUserEventReceiver(IEventReceiver* receiver) = 0;
    virtual IGUISkin* getSkin() const = 0;
    // Grabs the new skin and drops the old one.
    virtual void setSkin(IGUISkin* skin) = 0;
    // A new default skin with the built-in font, not installed; the caller holds it.
    virtual IGUISkin* createSkin(EGUI_SKIN_TYPE type) = 0;
    // The font registered under filename (case-folded), else a bitmap font loaded from that
    // file and registered; null when it cannot be loaded. No reference for the caller.
    virtual IGUIFont* getFont(const char* filename) = 0;
    // The first font of the table ("#DefaultFont"), or null.
    virtual IGUIFont* getBuiltInFont() = 0;
    virtual IGUIElement* getRootGUIElement() = 0;

    // Always modal, with OK and Cancel, centred in the root with the given size: returns after
    // the box closed, with the entered text in result and cancelled set when it closed with 13.
    // The caller drops the box. Null (and cancelled) while no input box maker is registered.
    virtual IGUIWindow* addInputBox(const wchar_t* caption, const wchar_t* prompt, const core::vector2d<s32>& position,
                                    const core::dimension2d<s32>& size, bool& cancelled,
                                    core::string<wchar_t>& result, IGUIElement* parent = nullptr,
                                    const wchar_t* lastText = nullptr) = 0;
    virtual IGUIButton* addButton(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                  const wchar_t* text = nullptr) = 0;
    // With modal set: returns after the window closed, with a reference for the caller.
    virtual IGUIWindow* addWindow(const core::rect<s32>& rectangle, bool modal = false, const wchar_t* text = nullptr,
                                  IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // flags: EMESSAGE_BOX_BUTTON bits. screenColor tints what lies under a modal box. Null
    // without a skin; otherwise a reference for the caller (after the box closed, when modal).
    virtual IGUIWindow* addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr, bool modal = true,
                                      s32 flags = 1, IGUIElement* parent = nullptr, s32 id = -1,
                                      video::SColor screenColor = video::SColor(0)) = 0;
    virtual IGUIScrollBar* addScrollBar(bool horizontal, const core::rect<s32>& rectangle,
                                        IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // Null for a null texture; the rectangle is the texture's original size at position.
    virtual IGUIImage* addImage(video::ITexture* image, core::vector2d<s32> position, bool useAlphaChannel = true,
                                IGUIElement* parent = nullptr, s32 id = -1, const wchar_t* text = nullptr) = 0;
    virtual IGUIImage* addImage(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                const wchar_t* text = nullptr) = 0;
    virtual IGUICheckBox* addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                      s32 id = -1, const wchar_t* text = nullptr) = 0;
    virtual IGUIListBox* addListBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                    bool drawBackground = false) = 0;
    virtual IGUIFileOpenDialog* addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                                  IGUIElement* parent = nullptr, s32 id = -1,
                                                  const char* startDirectory = nullptr) = 0;
    virtual IGUIColorSelectDialog* addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                        IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIStaticText* addStaticText(const wchar_t* text, const core::rect<s32>& rectangle, bool border = false,
                                          bool wordWrap = true, IGUIElement* parent = nullptr, s32 id = -1,
                                          bool fillBackground = false, bool plain = false) = 0;
    virtual IGUIEditBox* addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border = true,
                                    IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUITabControl* addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                          bool fillBackground = false, bool border = true, s32 id = -1) = 0;
    virtual IGUITab* addTab(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIContextMenu* addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                            s32 id = -1) = 0;
    virtual IGUIContextMenu* addMenu(IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIToolBar* addToolBar(IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIComboBox* addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                      s32 id = -1) = 0;

    virtual void setModalMaintainers(GUIModalCallback runLoop, GUIModalCallback endLoop) = 0;
    // Ends the innermost nested loop (at its next check).
    virtual void endDialog() = 0;
    // Runs one nested main loop; returns when it ends.
    virtual void startModalLoop() = 0;
    virtual IEventReceiver* getUserReceiver() const = 0;
    // The element that sees mouse events before the hovered one (held with a reference while it
    // has the capture); null clears it.
    virtual void notifyMouseCapture(IGUIElement* element) = 0;
    virtual bool isHovered(IGUIElement* element) const = 0;
    virtual io::IFileSystem* getFileSystem() const = 0;
    // Appends {name, font}; the caller's reference passes to the table.
    virtual void addFont(IGUIFont* font, const char* name) = 0;
    // A modal screen over parent, owned by parent.
    virtual CGUIModalScreen* addModalScreen(IGUIElement* parent) = 0;
    virtual IGUITreeView* addTreeView(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                      bool drawBackground = false, bool scrollBarVertical = true,
                                      bool scrollBarHorizontal = false) = 0;
    // Null when the list cannot be built; otherwise the caller holds it.
    virtual IGUIImageList* createImageList(video::ITexture* texture, core::dimension2d<s32> imageSize,
                                           bool useAlphaChannel) = 0;
};

// A new environment over the device's parts (each grabbed when not null); the caller holds it.
IGUIEnvironment* createGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver, IOSOperator* op);

// How addInputBox reaches the input box, which lives in engine/gui-ext above this library.
struct SInputBoxMaker {
    // A new modal box with the creator's reference, the child of parent (its modal screen), the
    // rectangle relative to it; flags are EMESSAGE_BOX_BUTTON bits; lastText may be null.
    IGUIWindow* (*create)(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* prompt, s32 flags,
                          IGUIElement* parent, s32 id, const core::rect<s32>& rectangle, const wchar_t* lastText);
    // The text entered in the box.
    const wchar_t* (*inputText)(IGUIWindow* box);
};

// The maker is copied; null removes it. Without one addInputBox makes nothing.
void registerInputBoxMaker(const SInputBoxMaker* maker);

// Lets devices created afterwards make their GUI environment with createGUIEnvironment
// (engine/ cannot call upward itself). Call once before creating the device.
void registerGUIEnvironmentLink();

} // namespace gui
} // namespace eng
