/*
 * Creates, owns and drives the GUI: one object is both the factory for GUI elements and the root
 * of their tree. Input enters at postEventFromUser, which offers mouse events to an open menu,
 * then to the mouse capture, then to the hovered element, and key events to the innermost modal
 * dialog or the focused element. GUI events that climb to the root leave through OnEvent for the
 * user receiver. Focus, hover and capture are shared state kept as counted references, because
 * handlers may remove elements or run a nested modal loop. The modal add methods block in
 * startModalLoop until the installed loop callback returns.
 */
#include "engine/gui/CGUIEnvironment.h"

#include "engine/GUIEnvironmentLink.h"
#include "engine/IFileSystem.h"
#include "engine/IOSOperator.h"
#include "engine/IReadFile.h"
#include "engine/IVideoDriver.h"
#include "engine/os.h"
#include "engine/gui/BuiltInFont.h"
#include "engine/gui/CGUIButton.h"
#include "engine/gui/CGUICheckBox.h"
#include "engine/gui/CGUIEditBox.h"
#include "engine/gui/CGUIFont.h"
#include "engine/gui/CGUIMessageBox.h"
#include "engine/gui/CGUIColorSelectDialog.h"
#include "engine/gui/CGUIComboBox.h"
#include "engine/gui/CGUIContextMenu.h"
#include "engine/gui/CGUIFileOpenDialog.h"
#include "engine/gui/CGUIImage.h"
#include "engine/gui/CGUIImageList.h"
#include "engine/gui/CGUIListBox.h"
#include "engine/gui/CGUIMenu.h"
#include "engine/gui/CGUITab.h"
#include "engine/gui/CGUITabControl.h"
#include "engine/gui/CGUIToolBar.h"
#include "engine/gui/CGUITreeView.h"
#include "engine/gui/CGUIModalScreen.h"
#include "engine/gui/CGUIScrollBar.h"
#include "engine/gui/CGUISkin.h"
#include "engine/gui/CGUIStaticText.h"
#include "engine/gui/CGUIWindow.h"
#include "engine/gui/EGUIEventTypes.h"

#include <typeinfo>

namespace eng {
namespace gui {

namespace {

// The root element's rectangle, starting at 0,0; without a driver it is empty, so the environment
// can still be constructed.
core::rect<s32> ScreenRect(video::IVideoDriver* driver)
{
    if (!driver)
        return core::rect<s32>(0, 0, 0, 0);
    const core::dimension2d<u32>& size = driver->getScreenSize();
    return core::rect<s32>(0, 0, static_cast<s32>(size.width), static_cast<s32>(size.height));
}

// Builds a GUI event by value. The caller field matters to OnEvent: an event whose caller is the
// root is not passed on to the user receiver.
SEvent GuiEvent(IGUIElement* caller, EGUI_EVENT_CODE code)
{
    SEvent event;
    event.Kind = EK_GUI_EVENT;
    event.Gui.Caller = caller;
    event.Gui.Code = code;
    return event;
}

// Value-initialised, so its function pointers are null until a maker is registered; addInputBox
// tests them before use.
SInputBoxMaker InputBoxMaker = {};

// The last visible modal screen below element in drawing order (each element before its
// children), or null.
CGUIModalScreen* LastModalScreen(IGUIElement* element)
{
    CGUIModalScreen* last = nullptr;
    for (auto* node = element->getChildren().getFirst(); node; node = node->next) {
        IGUIElement* child = node->element;
        // A hidden child is skipped together with its whole subtree, so a visible screen below a
        // hidden element does not count.
        if (!child->isVisible())
            continue;
        if (child->getType() == EGUIET_MODAL_SCREEN)
            if (auto* screen = dynamic_cast<CGUIModalScreen*>(child))
                last = screen;
        // Overwriting the earlier result makes the deepest and latest screen win. With screen A
        // holding a dialog that holds screen B, A is found first and then replaced by B; a later
        // sibling screen C would replace both.
        if (CGUIModalScreen* below = LastModalScreen(child))
            last = below;
    }
    return last;
}

// Walks up the parent chain. An element counts as within itself, and a null element is within
// nothing.
bool IsWithin(const IGUIElement* element, const IGUIElement* ancestor)
{
    for (; element; element = element->getParent())
        if (element == ancestor)
            return true;
    return false;
}

} // namespace

// The struct is copied, so the caller's object need not outlive the call. Null clears the maker,
// after which addInputBox returns null.
void registerInputBoxMaker(const SInputBoxMaker* maker)
{
    InputBoxMaker = maker ? *maker : SInputBoxMaker{};
}

// The object is returned with its creation reference, which the caller has to drop.
IGUIEnvironment* createGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver, IOSOperator* op)
{
    return new CGUIEnvironment(fileSystem, driver, op);
}

// Fills a table of forwarding functions through which an environment can be created, fed with
// events, given a receiver and released, then hands the table to installGUIEnvironmentLink.
void registerGUIEnvironmentLink()
{
    SGUIEnvironmentLink link;
    link.create = [](io::IFileSystem* fileSystem, video::IVideoDriver* driver, IOSOperator* op) {
        return createGUIEnvironment(fileSystem, driver, op);
    };
    link.postEventFromUser = [](IGUIEnvironment* environment, const SEvent& event) {
        return environment->postEventFromUser(event);
    };
    link.setUserEventReceiver = [](IGUIEnvironment* environment, IEventReceiver* receiver) {
        environment->setUserEventReceiver(receiver);
    };
    link.drop = [](IGUIEnvironment* environment) { environment->drop(); };
    installGUIEnvironmentLink(&link);
}

// Each of the three services may be null; those present are held with a reference until the
// destructor.
CGUIEnvironment::CGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver, IOSOperator* op)
    : IGUIElement(EGUIET_ELEMENT, nullptr, nullptr, 0, ScreenRect(driver)), m_pDriver(driver),
      m_pFileSystem(fileSystem), m_pOperator(op)
{
    IGUIElement::setDebugName("CGUIEnvironment");
    if (m_pDriver)
        m_pDriver->grab();
    if (m_pFileSystem)
        m_pFileSystem->grab();
    if (m_pOperator)
        m_pOperator->grab();

    // Has to come before the skin is set up, since getBuiltInFont reads the list that this call
    // fills. If loading fails, the skin is given a null font.
    loadBuiltInFont();

    IGUISkin* skin = new CGUISkin(EGST_WINDOWS_METALLIC, m_pDriver);
    skin->setFont(getBuiltInFont());
    setSkin(skin);
    // setSkin has taken its own reference, so the creation reference is given back and m_pSkin
    // holds the only one left here.
    skin->drop();
}

CGUIEnvironment::~CGUIEnvironment()
{
    // The root may be the hovered element, but updateHoveredElement takes no reference on it, so
    // none may be dropped here.
    if (m_pHovered && m_pHovered != this)
        m_pHovered->drop();
    m_pHovered = nullptr;
    if (m_pSkin)
        m_pSkin->drop();
    m_pSkin = nullptr;
    if (m_pDriver)
        m_pDriver->drop();
    m_pDriver = nullptr;
    if (m_pFocus)
        m_pFocus->drop();
    m_pFocus = nullptr;
    if (m_pFileSystem)
        m_pFileSystem->drop();
    m_pFileSystem = nullptr;
    if (m_pOperator)
        m_pOperator->drop();
    m_pOperator = nullptr;
    // Each list entry owns one reference to its font, and it is released here. Pointers handed out
    // by getFont are borrowed from these entries.
    for (u32 i = 0; i < m_fonts.size(); ++i)
        m_fonts[i].font->drop();
    m_fonts.clear();
    if (m_pMouseCapture)
        m_pMouseCapture->drop();
    m_pMouseCapture = nullptr;
}

void CGUIEnvironment::loadBuiltInFont()
{
    // The font file is read straight from the data linked into the program, so no file system is
    // needed. The const_cast only fits the parameter type.
    io::IReadFile* file = io::createMemoryReadFile(const_cast<unsigned char*>(BuiltInFontData),
                                                   static_cast<long>(BuiltInFontDataSize), "#DefaultFont", false);
    CGUIFont* font = new CGUIFont(m_pDriver);
    if (file && font->load(file)) {
        // Called from the constructor while the list is empty, so this entry gets index 0, the one
        // getBuiltInFont returns. The creation reference of the font passes to the list.
        SFont entry;
        entry.name = "#DefaultFont";
        entry.font = font;
        m_fonts.pushBack(entry);
    } else {
        // A missing font is logged and not fatal: the list stays empty and getBuiltInFont returns
        // null.
        os::Printer::log("Error: Could not load built-in Font.", LL_ERROR);
        font->drop();
    }
    if (file)
        file->drop();
}

bool CGUIEnvironment::OnEvent(const SEvent& event)
{
    // Mouse and key input that climbed the tree stays in the GUI: the device hands the game what
    // no element absorbed. Only a GUI event carries a caller; the focus-lost event sent by the
    // root stays here too.
    if (event.Kind == EK_MOUSE_INPUT || event.Kind == EK_KEY_INPUT)
        return false;
    const bool fromRoot = event.Kind == EK_GUI_EVENT && event.Gui.Caller == static_cast<IGUIElement*>(this);
    if (m_pUserReceiver && !fromRoot)
        return m_pUserReceiver->OnEvent(event);
    return false;
}

// Drawing starts at the root and reaches the elements through the inherited draw.
void CGUIEnvironment::drawAll()
{
    draw();
}

// Setting the element that already has the focus does nothing, so it gets no focus-lost event.
// Null takes the focus away from whoever has it.
void CGUIEnvironment::setFocus(IGUIElement* element)
{
    if (m_pFocus == element)
        return;
    // The old element is told first, while it still counts as focused. Whatever its handler does
    // to the focus, the next line then installs the requested element.
    removeFocus(m_pFocus);
    replaceReference(m_pFocus, element);
}

void CGUIEnvironment::removeFocus(IGUIElement* element)
{
    // Only the current holder can lose the focus, so an element may call this without checking
    // whether it has it.
    if (!element || element != m_pFocus)
        return;
    IGUIElement* focus = m_pFocus;
    // The handler may move the focus and so release the environment's reference. This extra one
    // keeps the object alive for the comparison and the drops below.
    focus->grab();
    focus->OnEvent(GuiEvent(this, EGET_ELEMENT_FOCUS_LOST));
    // The handler may have moved the focus itself.
    if (m_pFocus == focus) {
        // Cleared before the drop, so the member does not point to an element whose reference has
        // already been given up.
        m_pFocus = nullptr;
        focus->drop();
    }
    focus->drop();
}

// A plain pointer comparison: null matches when no element has the focus.
bool CGUIEnvironment::hasFocus(IGUIElement* element) const
{
    return element == m_pFocus;
}

// The root itself can be the hovered element, when the mouse is over no other element.
bool CGUIEnvironment::isHovered(IGUIElement* element) const
{
    return element == m_pHovered;
}

video::IVideoDriver* CGUIEnvironment::getVideoDriver() const
{
    return m_pDriver;
}

io::IFileSystem* CGUIEnvironment::getFileSystem() const
{
    return m_pFileSystem;
}

IGUISkin* CGUIEnvironment::getSkin() const
{
    return m_pSkin;
}

// The environment holds its own reference to the new skin and lets go of the old one. The caller
// keeps its reference and drops it when done, as the constructor does.
void CGUIEnvironment::setSkin(IGUISkin* skin)
{
    replaceReference(m_pSkin, skin);
}

// The new skin is not made current. It comes with its creation reference, so the caller passes it
// to setSkin if wanted and then drops it.
IGUISkin* CGUIEnvironment::createSkin(EGUI_SKIN_TYPE type)
{
    IGUISkin* skin = new CGUISkin(type, m_pDriver);
    skin->setFont(getBuiltInFont());
    return skin;
}

// The receiver is stored as a plain pointer without a reference: it must stay valid until it is
// replaced. Null stops the forwarding of GUI events.
void CGUIEnvironment::setUserEventReceiver(IEventReceiver* receiver)
{
    m_pUserReceiver = receiver;
}

IEventReceiver* CGUIEnvironment::getUserReceiver() const
{
    return m_pUserReceiver;
}

IGUIElement* CGUIEnvironment::getRootGUIElement()
{
    return this;
}

void CGUIEnvironment::notifyMouseCapture(IGUIElement* element)
{
    // Held with a reference: an element removed while it holds the capture must stay reachable.
    replaceReference(m_pMouseCapture, element);
}

bool CGUIEnvironment::deliver(IGUIElement* element, const SEvent& event)
{
    // A nested modal loop inside the handler may drop the environment's own references.
    element->grab();
    // The result is kept in a local because the drop below may destroy the element.
    const bool absorbed = element->OnEvent(event);
    element->drop();
    return absorbed;
}

// Moves the hover to the element under the mouse and reports the change. Going from button A to
// button B sends the left event to A and then the hovered event to B; moving inside A sends
// nothing.
void CGUIEnvironment::updateHoveredElement(core::vector2d<s32> mousePos)
{
    IGUIElement* previous = m_pHovered;
    IGUIElement* hovered = getElementFromPoint(mousePos);
    // Replaced before the events are sent, so isHovered already answers for the new element inside
    // both handlers. The old element's reference now belongs to the local variable.
    m_pHovered = hovered;
    if (hovered && hovered != this)
        hovered->grab();

    // When no element lies under the point, neither event is sent.
    if (hovered && hovered != previous) {
        if (previous)
            deliver(previous, GuiEvent(previous, EGET_ELEMENT_LEFT));
        deliver(hovered, GuiEvent(hovered, EGET_ELEMENT_HOVERED));
    }
    // Released last, because the left event above still needs the old element. The test against
    // the root mirrors the one at the grab. If the element has not changed, this drop balances the
    // new grab.
    if (previous && previous != this)
        previous->drop();
}

CGUIModalScreen* CGUIEnvironment::topModalScreen()
{
    return LastModalScreen(this);
}

// Entry point for device input. True means that an element absorbed the event; false leaves it to
// the caller. Kinds other than mouse and key input are not handled here and return false.
bool CGUIEnvironment::postEventFromUser(const SEvent& event)
{
    switch (event.Kind) {
    case EK_MOUSE_INPUT:
        // An open menu bar sees every mouse event first: its drop-downs lie outside its rectangle.
        if (m_pFocus && typeid(*m_pFocus) == typeid(CGUIMenu) && deliver(m_pFocus, event))
            return true;
        // The capturing element is asked before the hover is updated, so a drag it absorbs leaves
        // the hovered element as it was. An event it declines goes on to the element under the
        // mouse.
        if (m_pMouseCapture && deliver(m_pMouseCapture, event))
            return true;
        // Refreshed on each mouse event that gets this far, clicks included, so the delivery below
        // does not rely on an older position.
        updateHoveredElement(core::vector2d<s32>(event.Mouse.X, event.Mouse.Y));
        if (m_pHovered && m_pHovered != this)
            return deliver(m_pHovered, event);
        // Over the bare root the event counts as not absorbed, which leaves clicks beside the GUI
        // elements to the game.
        return false;
    case EK_KEY_INPUT:
        // Buttons, scroll bars, lists and windows let go of the focus when the mouse is released,
        // which may leave no element focused, or one beneath an open dialog. Such a key goes to
        // the innermost dialog, never to the game behind it.
        if (CGUIModalScreen* screen = topModalScreen()) {
            // A focus inside the innermost screen is left alone, so an edit box in the dialog gets
            // its keys below. With two nested dialogs, a focus left in the outer one fails this
            // test and the inner screen takes the key.
            if (!m_pFocus || !IsWithin(m_pFocus, screen))
                return screen->takeKey(event);
        }
        if (m_pFocus && m_pFocus != this)
            return deliver(m_pFocus, event);
        return false;
    default:
        return false;
    }
}

// Returns a cached font or loads and caches it. The pointer is borrowed from the list: a caller
// that keeps it beyond the environment's life needs its own reference. A null name is treated as
// an empty one.
IGUIFont* CGUIEnvironment::getFont(const char* filename)
{
    SFont key;
    key.name = filename ? filename : "";
    // The name is lowered for the lookup and for the new entry, so "Fonts/Big.bmp" is stored as
    // "fonts/big.bmp" and a second request in other case finds it. Loading below uses the spelling
    // as given.
    key.name.toLowerAscii();
    if (!m_fonts.empty()) {
        const s32 index = m_fonts.binarySearch(key);
        // A negative index means not found, so it is tested before the cast to unsigned.
        if (index >= 0)
            return m_fonts[static_cast<u32>(index)].font;
    }

    CGUIFont* font = new CGUIFont(m_pDriver);
    if (!font->load(filename ? filename : "")) {
        // A failed load is not remembered: the next request for the same name tries the file
        // again.
        font->drop();
        return nullptr;
    }
    key.font = font;
    m_fonts.pushBack(key);
    return font;
}

IGUIFont* CGUIEnvironment::getBuiltInFont()
{
    return m_fonts.empty() ? nullptr : m_fonts[0].font;
}

void CGUIEnvironment::addFont(IGUIFont* font, const char* name)
{
    if (!font)
        return;
    SFont entry;
    entry.name = name ? name : "";
    entry.font = font;
    m_fonts.pushBack(entry);
}

// Installs the two callbacks behind modal dialogs. Both may be null; startModalLoop and endDialog
// then do nothing.
void CGUIEnvironment::setModalMaintainers(GUIModalCallback runLoop, GUIModalCallback endLoop)
{
    m_runLoop = runLoop;
    m_endLoop = endLoop;
}

// Returns when the callback returns. Without a callback it returns at once, and the modal add
// methods then hand back their dialog while it is still open.
void CGUIEnvironment::startModalLoop()
{
    if (m_runLoop)
        m_runLoop();
}

void CGUIEnvironment::endDialog()
{
    if (m_endLoop)
        m_endLoop();
}

// Lets the add methods accept a null parent, which stands for the root.
IGUIElement* CGUIEnvironment::parentOrRoot(IGUIElement* parent)
{
    return parent ? parent : this;
}

// The parent holds the new screen, so the creation reference is dropped and the returned pointer
// is borrowed.
CGUIModalScreen* CGUIEnvironment::addModalScreen(IGUIElement* parent)
{
    CGUIModalScreen* screen = new CGUIModalScreen(this, parentOrRoot(parent), -1);
    screen->drop();
    return screen;
}

IGUIButton* CGUIEnvironment::addButton(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                       const wchar_t* text)
{
    CGUIButton* button = new CGUIButton(this, parentOrRoot(parent), id, rectangle, false);
    if (text)
        button->setText(text);
    // The constructor has attached the button to its parent, which keeps it alive. The caller gets
    // a borrowed pointer and must grab it to keep it past its removal from the tree. The other add
    // methods that drop before returning work the same way.
    button->drop();
    return button;
}

IGUICheckBox* CGUIEnvironment::addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent,
                                           s32 id, const wchar_t* text)
{
    CGUICheckBox* box = new CGUICheckBox(checked, this, parentOrRoot(parent), id, rectangle);
    if (text)
        box->setText(text);
    box->drop();
    return box;
}

IGUIStaticText* CGUIEnvironment::addStaticText(const wchar_t* text, const core::rect<s32>& rectangle, bool border,
                                               bool wordWrap, IGUIElement* parent, s32 id, bool fillBackground,
                                               bool plain)
{
    CGUIStaticText* label =
        new CGUIStaticText(text, border, this, parentOrRoot(parent), id, rectangle, fillBackground, plain);
    label->setWordWrap(wordWrap);
    label->drop();
    return label;
}

IGUIWindow* CGUIEnvironment::addWindow(const core::rect<s32>& rectangle, bool modal, const wchar_t* text,
                                       IGUIElement* parent, s32 id)
{
    parent = parentOrRoot(parent);
    if (!modal) {
        CGUIWindow* window = new CGUIWindow(this, parent, id, rectangle, false);
        if (text)
            window->setText(text);
        setFocus(window);
        window->drop();
        return window;
    }

    // The window is placed inside a modal screen, which makes topModalScreen find it and route
    // keys to it while it is open.
    CGUIModalScreen* screen = addModalScreen(parent);
    CGUIWindow* window = new CGUIWindow(this, screen, id, rectangle, true);
    // The extra reference is the caller's once the loop has ended.
    window->grab();
    window->drop();
    if (text)
        window->setText(text);
    // The focus is set before the loop starts, because this call does not come back until the loop
    // has ended.
    setFocus(window);
    startModalLoop();
    return window;
}

IGUIWindow* CGUIEnvironment::addMessageBox(const wchar_t* caption, const wchar_t* text, bool modal, s32 flags,
                                           IGUIElement* parent, s32 id, video::SColor screenColor)
{
    // The box size comes from the skin, so without one no box can be made.
    if (!m_pSkin)
        return nullptr;
    parent = parentOrRoot(parent);

    const s32 width = m_pSkin->getSize(EGDS_MESSAGE_BOX_WIDTH);
    const s32 height = m_pSkin->getSize(EGDS_MESSAGE_BOX_HEIGHT);
    const core::rect<s32>& area = parent->getAbsolutePosition();
    // Only the parent's width and height are used, as the box position is relative to its parent.
    // In an 800 by 600 parent a 300 by 100 box gets left 250 and top 250, so the rectangle runs to
    // 550, 350. A box larger than the parent gets a negative offset.
    const s32 left = (area.getWidth() - width) / 2;
    const s32 top = (area.getHeight() - height) / 2;
    const core::rect<s32> rectangle(left, top, left + width, top + height);

    IGUIElement* boxParent = parent;
    if (modal) {
        CGUIModalScreen* screen = addModalScreen(parent);
        screen->setBackgroundColor(screenColor);
        boxParent = screen;
    }
    CGUIMessageBox* box = new CGUIMessageBox(this, caption, text, flags, boxParent, id, rectangle, modal);
    if (modal) {
        // Keeps the box alive while it is closed inside the loop. The creation reference is not
        // dropped in either case, so the returned box carries it to the caller.
        box->grab();
        setFocus(box);
        startModalLoop();
        box->drop();
    }
    return box;
}

IGUIScrollBar* CGUIEnvironment::addScrollBar(bool horizontal, const core::rect<s32>& rectangle, IGUIElement* parent,
                                             s32 id)
{
    CGUIScrollBar* bar = new CGUIScrollBar(horizontal, this, parentOrRoot(parent), id, rectangle, false);
    bar->drop();
    return bar;
}

IGUIEditBox* CGUIEnvironment::addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border,
                                         IGUIElement* parent, s32 id)
{
    CGUIEditBox* box = new CGUIEditBox(text, border, this, parentOrRoot(parent), id, rectangle, m_pOperator);
    box->drop();
    return box;
}

// The input box belongs to engine/gui-ext, above this library: it comes in through the maker.
// The position is not used: the box is centred in the root.
IGUIWindow* CGUIEnvironment::addInputBox(const wchar_t* caption, const wchar_t* prompt, const core::vector2d<s32>&,
                                         const core::dimension2d<s32>& size, bool& cancelled,
                                         core::string<wchar_t>& result, IGUIElement* parent, const wchar_t* lastText)
{
    // Set first, so that both early returns below report a cancelled box; result is left untouched
    // by them.
    cancelled = true;
    if (!InputBoxMaker.create)
        return nullptr;
    parent = parentOrRoot(parent);
    const core::rect<s32>& root = m_absoluteRect;
    // With a root of 1024 by 768 and a size of 400 by 200 the box gets left 312 and top 284, and
    // its rectangle ends at 712, 484.
    const s32 left = (root.getWidth() - size.width) / 2;
    const s32 top = (root.getHeight() - size.height) / 2;
    const core::rect<s32> rectangle(left, top, left + size.width, top + size.height);

    CGUIModalScreen* screen = addModalScreen(parent);
    IGUIWindow* box = InputBoxMaker.create(this, caption, prompt, EMBF_OK | EMBF_CANCEL, screen, -1, rectangle,
                                           lastText);
    if (!box) {
        // Without a box the empty screen has to go again, or topModalScreen would keep finding it
        // and it would take the keys.
        screen->remove();
        return nullptr;
    }
    // The box is closed during the loop, but its text and return value are read afterwards; this
    // reference keeps it readable until then.
    box->grab();
    startModalLoop();
    // The text is copied out before the outcome is known, so result is also overwritten when the
    // user cancels. Callers have to look at cancelled.
    if (InputBoxMaker.inputText)
        result = InputBoxMaker.inputText(box);
    // Any return value other than the cancel code counts as confirmed.
    cancelled = box->getReturnValue() == EGET_MESSAGEBOX_CANCEL;
    box->drop();
    return box;
}


IGUIImage* CGUIEnvironment::addImage(video::ITexture* image, core::vector2d<s32> pos, bool useAlphaChannel,
                                     IGUIElement* parent, s32 id, const wchar_t* text)
{
    if (!image)
        return nullptr;
    const core::dimension2d<u32>& size = image->getOriginalSize();
    // The element takes the size of the original image: a 64 by 32 image at 10, 20 covers the
    // rectangle from 10, 20 to 74, 52.
    CGUIImage* element = new CGUIImage(this, parentOrRoot(parent), id, core::rect<s32>(pos, size));
    if (text)
        element->setText(text);
    if (useAlphaChannel)
        element->setUseAlphaChannel(true);
    element->setImage(image);
    element->drop();
    return element;
}

// This overload makes an element of a fixed size without a picture; the caller sets the image
// later.
IGUIImage* CGUIEnvironment::addImage(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                     const wchar_t* text)
{
    CGUIImage* element = new CGUIImage(this, parentOrRoot(parent), id, rectangle);
    if (text)
        element->setText(text);
    element->drop();
    return element;
}

IGUIListBox* CGUIEnvironment::addListBox(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                         bool drawBackground)
{
    CGUIListBox* box = new CGUIListBox(this, parentOrRoot(parent), id, rectangle, true, drawBackground, false);
    // The list box draws its icons with the built-in font, whatever font the skin uses for text.
    box->setIconFont(getBuiltInFont());
    box->drop();
    return box;
}

IGUIFileOpenDialog* CGUIEnvironment::addFileOpenDialog(const wchar_t* title, bool modal, IGUIElement* parent, s32 id,
                                                      const char* startDirectory)
{
    parent = parentOrRoot(parent);
    if (modal)
        parent = addModalScreen(parent);
    CGUIFileOpenDialog* dialog =
        new CGUIFileOpenDialog(m_pFileSystem, title, this, parent, id, modal, startDirectory);
    // The creation reference is the caller's; one more is held for the time of the loop.
    if (modal) {
        dialog->grab();
        // The dialog lies inside the modal screen, so with the focus on it keys pass the test in
        // postEventFromUser and reach it directly.
        setFocus(dialog);
        startModalLoop();
    }
    // In the modal case this runs after the loop has ended, otherwise right after construction,
    // while the dialog is still open.
    dialog->restoreWorkingDirectory();
    if (modal)
        dialog->drop();
    return dialog;
}

IGUIColorSelectDialog* CGUIEnvironment::addColorSelectDialog(const wchar_t* title, bool modal, IGUIElement* parent,
                                                            s32 id)
{
    parent = parentOrRoot(parent);
    if (modal)
        parent = addModalScreen(parent);
    // The creation reference is the caller's; one more is held for the time of the loop.
    CGUIColorSelectDialog* dialog = new CGUIColorSelectDialog(title, this, parent, id, modal);
    // A dialog that is not modal is returned at once and without the focus.
    if (modal) {
        dialog->grab();
        setFocus(dialog);
        startModalLoop();
        dialog->drop();
    }
    return dialog;
}


IGUITabControl* CGUIEnvironment::addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent,
                                               bool fillBackground, bool border, s32 id)
{
    CGUITabControl* control = new CGUITabControl(this, parentOrRoot(parent), rectangle, fillBackground, border, id);
    control->drop();
    return control;
}

IGUITab* CGUIEnvironment::addTab(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id)
{
    CGUITab* tab = new CGUITab(-1, this, parentOrRoot(parent), rectangle, id);
    tab->drop();
    return tab;
}

IGUIContextMenu* CGUIEnvironment::addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id)
{
    CGUIContextMenu* menu = new CGUIContextMenu(this, parentOrRoot(parent), id, rectangle, true);
    menu->drop();
    return menu;
}

IGUIContextMenu* CGUIEnvironment::addMenu(IGUIElement* parent, s32 id)
{
    parent = parentOrRoot(parent);
    const core::rect<s32>& area = parent->getAbsolutePosition();
    // The menu rectangle is relative to the parent, so it starts at 0,0 and takes only the
    // parent's width and height.
    CGUIMenu* menu = new CGUIMenu(this, parent, id, core::rect<s32>(0, 0, area.getWidth(), area.getHeight()));
    menu->drop();
    return menu;
}

IGUIToolBar* CGUIEnvironment::addToolBar(IGUIElement* parent, s32 id)
{
    CGUIToolBar* bar = new CGUIToolBar(this, parentOrRoot(parent), id, core::rect<s32>(0, 0, 10, 10));
    bar->drop();
    return bar;
}

IGUIComboBox* CGUIEnvironment::addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id)
{
    CGUIComboBox* box = new CGUIComboBox(this, parentOrRoot(parent), id, rectangle);
    box->drop();
    return box;
}

IGUITreeView* CGUIEnvironment::addTreeView(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                           bool drawBackground, bool scrollBarVertical, bool scrollBarHorizontal)
{
    CGUITreeView* view = new CGUITreeView(this, parentOrRoot(parent), id, rectangle, true, drawBackground,
                                          scrollBarVertical, scrollBarHorizontal);
    view->setIconFont(getBuiltInFont());
    view->drop();
    return view;
}

// An image list is no element of the tree and has no parent to hold it, so the creation reference
// goes to the caller, who must drop it. Null is returned when the texture cannot be split as
// asked.
IGUIImageList* CGUIEnvironment::createImageList(video::ITexture* texture, core::dimension2d<s32> imageSize,
                                                bool useAlphaChannel)
{
    CGUIImageList* list = new CGUIImageList(m_pDriver);
    if (!list->createImageList(texture, imageSize, useAlphaChannel)) {
        list->drop();
        return nullptr;
    }
    return list;
}

} // namespace gui
} // namespace eng
