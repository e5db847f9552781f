#pragma once

// The standard file-open dialog: a 350 x 250 window listing the entries of a directory, with
// OK, Cancel and close buttons. The first click on an entry selects it; a second click on a
// directory enters it. OK with a file chosen reports EGET_FILE_SELECTED, Cancel or the close
// button EGET_FILE_CHOOSE_DIALOG_CANCELLED; then the dialog ends the modal loop when modal and
// leaves the tree. It browses by a directory of its own: the process's working directory is
// changed only for the moment a listing is made and is the one found before it whenever the
// dialog is not inside a call. The caller of the environment's factory holds the dialog.

#include "engine/gui/IGUIFileOpenDialog.h"
#include "engine/gui/IGUIModalComponent.h"

namespace eng {
namespace io {
class IFileList;
class IFileSystem;
}
namespace gui {

class IGUIButton;
class IGUIListBox;
class IGUIStaticText;

class CGUIFileOpenDialog : public IGUIFileOpenDialog, public IGUIModalComponent {
public:
    // fileSystem is grabbed when given; startDirectory (null for the working directory) is the
    // directory listed first.
    CGUIFileOpenDialog(io::IFileSystem* fileSystem, const wchar_t* title, IGUIEnvironment* environment,
                       IGUIElement* parent, s32 id, bool modal, const char* startDirectory);
    ~CGUIFileOpenDialog() override;

    const wchar_t* getFilename() const override { return m_fileName.c_str(); }
    void restoreWorkingDirectory() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // The directory listed (absolute, as the file system names it).
    const core::string<char>& getDirectory() const { return m_browseDirectory; }
    IGUIListBox* getFileBox() const { return m_pFileBox; }
    IGUIStaticText* getDirectoryText() const { return m_pDirectoryText; }
    IGUIButton* getOKButton() const { return m_pOKButton; }
    IGUIButton* getCancelButton() const { return m_pCancelButton; }
    IGUIButton* getCloseButton() const { return m_pCloseButton; }

    // 1 after Cancel or the close button, 0 after OK; 1 until the dialog closes.
    s32 m_cancelled = 1;

private:
    void fillListBox();
    // Makes directory (absolute, or relative to the one listed) the one listed; false when it
    // cannot be entered.
    bool enterDirectory(const core::string<char>& directory);
    // Makes directory the working directory again when a listing moved it.
    void returnTo(const core::string<char>& directory);
    void close();

    core::vector2d<s32> m_dragStart = core::vector2d<s32>(0, 0);
    core::string<wchar_t> m_fileName;
    bool m_dragging = false;
    IGUIButton* m_pCloseButton = nullptr;
    IGUIButton* m_pOKButton = nullptr;
    IGUIButton* m_pCancelButton = nullptr;
    IGUIListBox* m_pFileBox = nullptr;
    IGUIStaticText* m_pDirectoryText = nullptr;
    io::IFileSystem* m_pFileSystem = nullptr;
    io::IFileList* m_pFileList = nullptr;
    core::string<char> m_restoreDirectory;
    core::string<char> m_browseDirectory;
};

// A file name as the dialog shows it: each byte one character (0x80-0xFF as U+0080-U+00FF), so
// cutting every character back to 8 bits gives the bytes again.
core::string<wchar_t> WidenFileName(const core::string<char>& name);

} // namespace gui
} // namespace eng
