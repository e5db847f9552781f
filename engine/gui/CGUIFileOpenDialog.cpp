/*
 * Shows a directory in a list box and lets the user pick a file from it. Events of the child
 * controls climb to OnEvent, which records the chosen file in m_fileName, moves to another
 * directory through enterDirectory and fillListBox, or reports the result and closes.
 * m_browseDirectory is the directory listed; both functions that visit it change the working
 * directory, do their work and go back through returnTo. Row numbers in the box serve directly as
 * indices into m_pFileList, so fillListBox rebuilds the two together.
 */
#include "engine/gui/CGUIFileOpenDialog.h"
#include "engine/gui/DialogFrame.h"

#include "engine/IFileList.h"
#include "engine/IFileSystem.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIListBox.h"
#include "engine/gui/IGUIStaticText.h"

namespace eng {
namespace gui {

namespace {

constexpr s32 DialogWidth = 350;
constexpr s32 DialogHeight = 250;

} // namespace

core::string<wchar_t> WidenFileName(const core::string<char>& name)
{
    core::string<wchar_t> out;
    // The step through unsigned char matters where char is signed: byte 0xE9 becomes 0x00E9, while
    // a direct cast would sign-extend it.
    for (u32 i = 0; i < name.size(); ++i)
        out.append(static_cast<wchar_t>(static_cast<unsigned char>(name[i])));
    return out;
}

CGUIFileOpenDialog::CGUIFileOpenDialog(io::IFileSystem* fileSystem, const wchar_t* title,
                                       IGUIEnvironment* environment, IGUIElement* parent, s32 id, bool modal,
                                       const char* startDirectory)
    : IGUIFileOpenDialog(environment, parent, id, centredDialogRect(parent, DialogWidth, DialogHeight))
{
    m_modal = modal;
    setText(title);

    addDialogButtons(environment, this, DialogWidth, m_pCloseButton, m_pOKButton, m_pCancelButton);
    const s32 w = DialogWidth;
    m_pFileBox = environment->addListBox(core::rect<s32>(10, 55, w - 90, 230), this, -1, true);
    // This grab and the one below pair with the drops in the destructor, so both pointers stay
    // valid even if a child leaves the element tree first.
    m_pFileBox->grab();
    m_pDirectoryText =
        environment->addStaticText(nullptr, core::rect<s32>(10, 30, w - 90, 50), true, false, this, -1, false);
    m_pDirectoryText->grab();

    m_pFileSystem = fileSystem;
    if (m_pFileSystem) {
        m_pFileSystem->grab();
        m_restoreDirectory = m_pFileSystem->getWorkingDirectory();
        // Must be set before enterDirectory, which starts from m_browseDirectory; a relative
        // startDirectory is thus resolved against the working directory.
        m_browseDirectory = m_restoreDirectory;
        if (startDirectory && !enterDirectory(core::string<char>(startDirectory)))
            m_browseDirectory = m_restoreDirectory;
    }
    fillListBox();
}

CGUIFileOpenDialog::~CGUIFileOpenDialog()
{
    m_pCloseButton->drop();
    m_pOKButton->drop();
    m_pCancelButton->drop();
    m_pFileBox->drop();
    m_pDirectoryText->drop();
    if (m_pFileSystem)
        m_pFileSystem->drop();
    if (m_pFileList)
        m_pFileList->drop();
}

void CGUIFileOpenDialog::restoreWorkingDirectory()
{
    if (m_pFileSystem && m_restoreDirectory.size() && m_pFileSystem->getWorkingDirectory() != m_restoreDirectory)
        m_pFileSystem->changeWorkingDirectoryTo(m_restoreDirectory);
}

// Moves to the directory listed, then to the requested one, and reads the result back from the
// file system, so entering ".." stores the resolved parent path and not a chain of dots. If either
// step fails, m_browseDirectory keeps its value. Needs a non-null m_pFileSystem, which the callers
// check.
bool CGUIFileOpenDialog::enterDirectory(const core::string<char>& directory)
{
    // Relative names are taken from the directory listed; the working directory returns at once
    // to the one found here.
    const core::string<char> here = m_pFileSystem->getWorkingDirectory();
    bool entered = m_pFileSystem->changeWorkingDirectoryTo(m_browseDirectory);
    entered = entered && m_pFileSystem->changeWorkingDirectoryTo(directory);
    if (entered)
        m_browseDirectory = m_pFileSystem->getWorkingDirectory();
    returnTo(here);
    return entered;
}

void CGUIFileOpenDialog::returnTo(const core::string<char>& directory)
{
    if (directory.size() && m_pFileSystem->getWorkingDirectory() != directory)
        m_pFileSystem->changeWorkingDirectoryTo(directory);
}

void CGUIFileOpenDialog::fillListBox()
{
    if (!m_pFileSystem || !m_pFileBox)
        return;
    if (m_pFileList) {
        m_pFileList->drop();
        m_pFileList = nullptr;
    }
    m_pFileBox->clear();
    const core::string<char> here = m_pFileSystem->getWorkingDirectory();
    // If the directory cannot be entered, m_pFileList stays null: the box stays empty and OnEvent
    // ignores its selection events.
    if (m_pFileSystem->changeWorkingDirectoryTo(m_browseDirectory))
        m_pFileList = m_pFileSystem->createFileList();
    returnTo(here);
    if (m_pFileList) {
        for (u32 i = 0; i < m_pFileList->getFileCount(); ++i) {
            m_pFileBox->addItem(WidenFileName(m_pFileList->getFileName(i)).c_str(),
                                m_pFileList->isDirectory(i) ? GUI_ICON_DIRECTORY : GUI_ICON_FILE);
        }
    }
    m_pDirectoryText->setText(WidenFileName(m_browseDirectory).c_str());
}

void CGUIFileOpenDialog::close()
{
    if (m_modal)
        m_pEnvironment->endDialog();
    // Comes last, so that no member is read after it.
    remove();
}

bool CGUIFileOpenDialog::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_GUI_EVENT) {
        const IGUIElement* caller = event.Gui.Caller;
        switch (event.Gui.Code) {
        case EGET_ELEMENT_FOCUS_LOST:
            // Without this, a drag cut short by a loss of focus would go on with the next mouse
            // move.
            m_dragging = false;
            return passToParent(event);
        case EGET_BUTTON_CLICKED:
            if (caller == m_pCloseButton || caller == m_pCancelButton) {
                grab(); // remove may free the dialog inside close
                sendGUIEvent(EGET_FILE_CHOOSE_DIALOG_CANCELLED);
                m_cancelled = 1;
                close();
                drop();
                return true;
            }
            // While m_fileName is empty, because nothing or a directory is selected, the click
            // goes to the parent and the dialog stays open.
            if (caller == m_pOKButton && m_fileName.size()) {
                grab();
                // Sent before close, so a handler finds the dialog still in the tree and can call
                // getFilename.
                sendGUIEvent(EGET_FILE_SELECTED);
                m_cancelled = 0;
                close();
                drop();
                return true;
            }
            return passToParent(event);
        case EGET_LISTBOX_CHANGED:
            if (caller == m_pFileBox && m_pFileList && m_pFileSystem) {
                const s32 selected = m_pFileBox->getSelected();
                // Cleared first, so that selecting a directory leaves no earlier file name for OK
                // to report.
                m_fileName = L"";
                if (selected >= 0 && static_cast<u32>(selected) < m_pFileList->getFileCount() &&
                    !m_pFileList->isDirectory(static_cast<u32>(selected)))
                    m_fileName = WidenFileName(m_pFileList->getFullFileName(static_cast<u32>(selected)));
            }
            return passToParent(event);
        case EGET_LISTBOX_SELECTED_AGAIN:
            if (caller == m_pFileBox && m_pFileList && m_pFileSystem) {
                const s32 selected = m_pFileBox->getSelected();
                // CGUIListBox sends this code with selection -1 when an empty list is clicked, so
                // the index is checked before use.
                if (selected < 0 || static_cast<u32>(selected) >= m_pFileList->getFileCount())
                    return passToParent(event);
                const u32 index = static_cast<u32>(selected);
                // A second click on a file only stores its name again; closing is left to the OK
                // button.
                if (!m_pFileList->isDirectory(index)) {
                    m_fileName = WidenFileName(m_pFileList->getFullFileName(index));
                    return true;
                }
                const core::string<char> name = m_pFileList->getFileName(index);
                m_fileName = L"";
                if (enterDirectory(name)) {
                    // The box is still sending its event here; it can be refilled because
                    // CGUIListBox::selectNew touches nothing after sending.
                    fillListBox();
                } else {
                    core::string<wchar_t> message(L"Cannot open ");
                    message.append(WidenFileName(name));
                    // The list and m_browseDirectory are unchanged in this case; the message
                    // replaces the path until fillListBox next writes it.
                    m_pDirectoryText->setText(message.c_str());
                }
            }
            return passToParent(event);
        default:
            return passToParent(event);
        }
    }
    // Every GUI event has returned above, so only other kinds get here; what dragDialog does not
    // take goes to the parent.
    return dragDialog(this, event, m_dragStart, m_dragging) || passToParent(event);
}

void CGUIFileOpenDialog::draw()
{
    if (!m_visible)
        return;
    drawDialogFrame(m_pEnvironment, this, m_text.c_str(), m_absoluteRect, m_absoluteClippingRect);
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
