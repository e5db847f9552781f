/*
 * Lists the save files with their dates and loads or deletes the selected one. UpdateList builds
 * the names, the dates and the list box rows in the same order, so a row's index is also the index
 * into m_FileNames, and SelectedFile checks it before either action uses it. OnEvent turns clicks
 * and keys into LoadSelected or DeleteSelected. Loading itself is left to the host, whose failure
 * arrives here as a qv::CFileException.
 */
#include "windows/CLoadGame.h"

#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIListBox.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/IGUIWindow.h"
#include "game/base/CStringResource.h"
#include "game/base/KestruneDefs.h"
#include "windows/ILoadGameHost.h"
#include "windows/WindowHelpers.h"

#include <sys/stat.h>

namespace eng {
namespace gui {

using windowhelpers::Box;
using windowhelpers::Text;

namespace {

// The return value that DeleteSelected takes as consent; with any other answer the file stays.
constexpr s32 MessageBoxYes = 10;

} // namespace

CLoadGame::CLoadGame(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id,
                     ILoadGameHost* host)
    : CGUIKestruneWindow(environment, parent, caption, Box(230, 45, 450, 340), id, true), m_pHost(host)
{
    m_pOK = environment->addButton(Box(330, 50, 100, 20), this, -1, Text(L"STR_DLG_BTN_OK").c_str());
    m_pDelete = environment->addButton(Box(330, 75, 100, 20), this, -1, Text(L"STR_DLG_BTN_DELETE").c_str());
    m_pCancel = environment->addButton(Box(330, 305, 100, 20), this, -1, Text(L"STR_DLG_BTN_CANCEL").c_str());
    m_pList = environment->addListBox(Box(15, 50, 305, 275), this, -1, true);
    IGUIStaticText* heading =
        environment->addStaticText(Text(L"STR_LOAD_AVAILABLE").c_str(), Box(15, 30, 305, 20), false, false, this, -1);
    if (heading)
        heading->setOverrideColor(video::SColor(0xFFFFFFFFu));
    // Fills m_pList, so it has to come after addListBox.
    UpdateList();
}

CLoadGame::~CLoadGame() = default;

// Static and free of window state, so it can be asked before a window exists. A directory that
// cannot be listed gives an empty result, the same as one without saves.
std::vector<std::wstring> CLoadGame::ListSaves()
{
    std::vector<qvstring> names;
    std::vector<std::wstring> saves;
    if (!qv::ListDir(Dir_Save, names, L"*.sav"))
        return saves;
    for (const qvstring& name : names) {
        // Folders come with every listing; only files are save games.
        const std::string path = qv::UnicodeToStr(qvstring(Dir_Save) + name);
        struct stat info {};
        // The length test keeps size() - 4 from wrapping on shorter names and drops a bare ".sav":
        // four characters fail, "a.sav" with five passes.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, Ext_Save) == 0 && stat(path.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            saves.push_back(name);
    }
    return saves;
}

void CLoadGame::UpdateList()
{
    m_FileNames = ListSaves();
    m_FileDates.assign(m_FileNames.size(), qv::CDate());
    for (size_t i = 0; i < m_FileNames.size(); ++i)
        qv::GetFileDate((qvstring(Dir_Save) + m_FileNames[i]).c_str(), m_FileDates[i]);
    m_pList->clear();
    for (size_t i = 0; i < m_FileNames.size(); ++i) {
        const std::wstring entry = m_FileNames[i] + L" (" + m_FileDates[i].GetString(true) + L")";
        m_pList->addItem(entry.c_str(), GUI_ICON_FILE);
    }
    if (m_pList->getItemCount() > 0)
        m_pList->setSelected(0);
}

s32 CLoadGame::SelectedFile() const
{
    const s32 selected = m_pList->getSelected();
    return selected >= 0 && static_cast<size_t>(selected) < m_FileNames.size() ? selected : -1;
}

void CLoadGame::LoadSelected()
{
    const s32 selected = SelectedFile();
    if (selected < 0 || !m_pHost)
        return;
    // A copy, so that the name given to the host does not depend on m_FileNames during the load.
    const std::wstring name = m_FileNames[static_cast<size_t>(selected)];
    // The window outlasts the load, whatever the load's own loops do with it; it is hidden
    // only while it is still shown, so that its loop ends once.
    grab();
    // Declared outside the try block, so the drop follows the catch block as well, and it also
    // runs when an exception of another type passes through.
    struct CDrop {
        IGUIElement* element;
        ~CDrop() { element->drop(); }
    } held{this};
    try {
        // getParent is asked after the load, which may have taken the window out of the tree; Hide
        // is then skipped.
        if (m_pHost->LoadSavedGame(name) && getParent())
            Hide();
    } catch (const qv::CFileException& e) {
        m_pHost->ShowMainMenu();
        m_pHost->ShowMessage(Text(e.GetType() == qv::FET_INVALID_VERSION ? L"STR_LOAD_INVALID_VERSION"
                                                                          : L"STR_LOAD_ERROR"));
    }
}

void CLoadGame::DeleteSelected()
{
    const s32 selected = SelectedFile();
    if (selected < 0)
        return;
    const std::wstring name = m_FileNames[static_cast<size_t>(selected)];
    IGUIWindow* box = getEnvironment()->addMessageBox(Text(L"STR_GAME_DELETE").c_str(),
                                                 Text(L"STR_GAME_DELETE_CONFIRM").c_str(), true,
                                                 EMBF_YES | EMBF_CANCEL, getEnvironment()->getRootGUIElement(), -1,
                                                 video::SColor(0));
    if (!box)
        return;
    // The answer is read before the drop, after which the box may be gone.
    const s32 answer = box->getReturnValue();
    box->drop();
    if (answer != MessageBoxYes)
        return;
    qv::RemoveFile((qvstring(Dir_Save) + name).c_str());
    // Read from the disk again, so a file that could not be removed is listed again.
    UpdateList();
}

bool CLoadGame::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_BUTTON_CLICKED && event.Gui.Caller == m_pOK) {
            LoadSelected();
            return true;
        }
        if (event.Gui.Code == EGET_BUTTON_CLICKED && event.Gui.Caller == m_pDelete) {
            DeleteSelected();
            return true;
        }
        return CloseOrAbsorb(event, m_pCancel);
    case EK_KEY_INPUT: {
        // Releases are swallowed here, so a key acts on its press alone.
        if (!event.Key.Pressed)
            return true;
        const s32 selected = m_pList->getSelected();
        switch (static_cast<unsigned>(event.Key.KeyCode)) {
        case KeyUp:
            if (selected >= 1)
                m_pList->setSelected(selected - 1);
            break;
        case KeyDown:
            // With three files the selection stops at 2. Without a selection it goes to 0, but in
            // an empty list -1 < -1 fails and nothing is selected.
            if (selected < static_cast<s32>(m_FileNames.size()) - 1)
                m_pList->setSelected(selected < 0 ? 0 : selected + 1);
            break;
        case KeyEscape:
            Hide();
            break;
        case KeyReturn:
            LoadSelected();
            break;
        default:
            break;
        }
        return true;
    }
    default:
        return CloseOrAbsorb(event, m_pCancel);
    }
}

void CLoadGame::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
