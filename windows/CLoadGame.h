#pragma once

// The load game window (window 1049, 450 x 340 at (230, 45), modal): the saved games of "Save/" with
// their modification dates, in the directory's order, and OK, Delete and Cancel. OK and Enter load
// the selected game through the host; a game that cannot be loaded shows its message over the main
// menu and the window stays. Delete asks before it removes the file. The title close button,
// Cancel and Escape close it. Mouse and key input stays inside. Opened by the game's dispatcher
// only when "Save/" holds a save game.

#include "QVLib/CDate.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"

#include <string>
#include <vector>

class ILoadGameHost;

namespace eng {
namespace gui {

class IGUIListBox;

class CLoadGame : public CGUIKestruneWindow {
public:
    CLoadGame(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id,
              ILoadGameHost* host);
    ~CLoadGame() override;

    // Lists "Save/*.sav" afresh; entry 0 is selected when there is one.
    void UpdateList();
    // Loads the selected entry; nothing without one.
    void LoadSelected();

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    IGUIListBox* getList() const { return m_pList; }
    IGUIButton* getOKButton() const { return m_pOK; }
    IGUIButton* getDeleteButton() const { return m_pDelete; }
    IGUIButton* getCancelButton() const { return m_pCancel; }
    const std::vector<std::wstring>& GetFileNames() const { return m_FileNames; }

    // The save files of "Save/" in the directory's order.
    static std::vector<std::wstring> ListSaves();

private:
    void DeleteSelected();
    // The selected index when it names a file, else -1.
    s32 SelectedFile() const;

    ILoadGameHost* m_pHost = nullptr;
    IGUIButton* m_pOK = nullptr;
    IGUIButton* m_pDelete = nullptr;
    IGUIButton* m_pCancel = nullptr;
    IGUIListBox* m_pList = nullptr;
    std::vector<std::wstring> m_FileNames;
    std::vector<qv::CDate> m_FileDates;
};

} // namespace gui
} // namespace eng
