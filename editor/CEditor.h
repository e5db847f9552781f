#pragma once

// The location editor: edits the game's current location in place while the game is in the editor
// state. It adds a tool-bar window (element id 64) with the object groups and the object panel, a
// menu bar with the file and tool commands, the markers of a wall being dragged, and turns left
// presses, moves and releases on the map view into placements, paintings and erasures. The game
// shell makes the one editor when the editor state begins (keeping it in the global Editor) and
// deletes it when that state ends; the editor owns its host, its menu bar and its tool-bar window.

#include "QVLib/CPoint.h"
#include "QVLib/CRect.h"
#include "editor/IEditorHost.h"
#include "items/CItem.h"
#include "world/TSpecialObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CLoc;

namespace eng {
struct SEvent;
namespace gui {
class IGUIComboBox;
class IGUIContextMenu;
class IGUIElement;
class IGUIEnvironment;
class IGUIListBox;
class IGUIWindow;
} // namespace gui
} // namespace eng

// The entries of the group combo box, in their order.
enum EObjectGroup : int {
    OG_MISC = 0,
    OG_VLG,
    OG_WLD,
    OG_DESR,
    OG_DUNG,
    OG_BURN,
    OG_TOWN,
    OG_FORT,
    OG_BIG,
    OG_WTR,
    OG_WALL,
    OG_ROAD,
    OG_ITEM,
    OG_NPC,
    OG_MON,
    OG_TERR,
    OG_GATE,
    OG_SPEC,
    OG_SIGN,
    OG_DOOR,
    OG_ALTARS,
    OG_LODES,
    OG_COUNT
};

// Panel values that are no table index.
constexpr uint16_t EDITOR_PROPERTIES = 0xFFFE;
constexpr uint16_t EDITOR_ERASER = 0xFFFF;

// The tool-bar window's element id.
constexpr int EDITOR_TOOLBAR_ID = 64;

class CEditor {
public:
    // Builds the tool bar and the menu bar on the host's GUI and starts on a new location.
    explicit CEditor(std::unique_ptr<IEditorHost> host);
    ~CEditor();
    CEditor(const CEditor&) = delete;
    CEditor& operator=(const CEditor&) = delete;

    // A new world of one generated 40 x 30 location in the game's place, and the editor's
    // selection and drag state reset; the file title is emptied, so the next Save asks for a name.
    void New();

    bool OnEvent(const eng::SEvent& event);
    bool OnGUIEvent(const eng::SEvent& event);
    bool OnMouseEvent(const eng::SEvent& event);
    bool OnKeyEvent(const eng::SEvent& event);
    bool OnMenuEvent(const eng::SEvent& event);

    // A placement of the selected panel entry at a cell inside the location; released is true for
    // the release of the button.
    void PlaceObject(uint16_t x, uint16_t y, bool released);
    void UpdateObjectPanel();
    static int GetNormalObjectGroup(int value);
    static bool IsObjInSpecialGroup(int group, int value);

    void OnPlaceItem(uint16_t x, uint16_t y, int value);
    void OnPlaceNPC(uint16_t x, uint16_t y, int value);
    void OnPlaceMonster(uint16_t x, uint16_t y, int value);
    void OnPlaceAltar(uint16_t x, uint16_t y, int value);
    void OnPlacePortal(uint16_t x, uint16_t y, int value);
    void OnPlaceSpecial(uint16_t x, uint16_t y, int value);
    void OnPlaceSign(uint16_t x, uint16_t y, int value);
    void OnPlaceDoor(uint16_t x, uint16_t y, int value);

    // The buttons of the property dialogs, by the caller's element id.
    bool OnButtonEvent(const eng::SEvent& event);

    // The property dialogs of the location, of a cell's items and of its NPC
    // (CEditorDialogs.cpp). Each works on m_CurrentCell and, but where noted, runs modal:
    // the call returns when the dialog has closed.
    void ShowLocPropsDialog();
    void OnMenuFileProperties() { ShowLocPropsDialog(); }
    // Appends the names of the terrain ids to the combo box; null: the terrain families.
    void FillTerrainList(int elementId, std::vector<unsigned short>* list);
    // False when the size typed is refused (a message tells why; nothing changes).
    bool OnBtnLocPropOK();
    void OnBtnLocColor();
    void ShowItemPropsDialog();
    void FillItemList();
    void ItemTypeChanged();
    void ItemListChanged();
    void OnBtnItemsAdd();
    void OnBtnItemsRemove();
    void OnBtnItemsChange();
    void OnBtnItemsOK();
    // Not modal when the cell holds no creature.
    void ShowNpcPropsDialog();
    // False when the script name is refused or the NPC could not be added (a message tells why).
    bool OnBtnNpcOK();
    // The special objects' dialogs (CEditorSpecials.cpp): portals, generators, triggers, road
    // signs and doors. The trigger dialog is not modal.
    void ShowPortalPropsDialog();
    void OnBtnPortalBrowse();
    void FillPortalCombo();
    // Reads the location file for its portals; a file that does not load throws, and the
    // location read leaves nothing behind in the game (its NPCs leave the NPC list).
    static void EnumLocationPortals(const std::wstring& path, std::vector<TSpecialObject>& portals,
                             std::vector<qv::CPoint>& cells);
    void OnBtnPortalOK();
    void ShowGeneratorPropsDialog();
    void FillMonsterList(int elementId);
    // False when an amount is refused (a message tells why; nothing changes).
    bool OnBtnGeneratorOK();
    void ShowTriggerPropsDialog();
    // False when the script name is refused (a message tells why; nothing changes).
    bool OnBtnTriggerOK();
    // The tag is the sign's text when the properties entry was used on a road sign, else empty.
    void ShowRoadsignPropsDialog(const std::wstring& tag);
    void UpdateRoadsignTagList();
    // Empties the list and lists "(none)" and every string id holding each filter (case ignored).
    void FillTagList(int elementId, const std::vector<std::wstring>& filters);
    void OnListRoadsignTagChanged();
    void OnBtnRoadsignOK();
    void ShowDoorPropsDialog(bool closed, bool locked, int keyEntry, int trapType);
    void OnBtnDoorOK();
    // Closes the window of that id found anywhere in the element tree.
    void CancelWindow(int id);

    // The drag markers over the map view; the shell calls it after drawing the view.
    void Draw();

    // 2x2 objects and walls (CEditorWalls.cpp).
    void SetUp_Big(uint16_t x, uint16_t y);
    void SetUp_Wall(const qv::CRect& rect);
    // The water and road sets have no layout: both change nothing.
    void SetUp_Water(const qv::CRect&) {}
    void SetUp_Road(const qv::CRect&) {}

    // The menu bar and its commands (CEditorMenu.cpp).
    void CreateEditorMenu();
    // Reads the location file at path into a new location first; only a file that loads replaces
    // the current location. A file that does not load shows its error in a message box and
    // changes nothing; true when the location was replaced.
    bool LoadMap(const std::wstring& path);
    void OnMenuFileNew();
    void OnMenuFileOpen();
    void SaveFile(bool saveAs);
    void OnMenuFileSave(bool saveAs) { SaveFile(saveAs); }
    // Asks for the file name; true when a usable bare name was entered (then m_FileTitle holds it
    // with ".map").
    bool GetSavedFileName();
    // Asks as New does and returns to the main menu on Yes.
    void OnMenuFileExit();
    void OnMenuViewToolbar();
    // Every NPC of the loaded locations reads, parses and runs its script again; a script that
    // fails is named in a message box and leaves the editor running.
    void OnMenuToolsReparseScripts();
    void OnMenuToolsValidate();
    void OnMenuToolsClearMap();
    void OnMenuToolsGenerate();
    void OnMenuToolsDungeon();

    // Whether a typed file title is a bare file name: not empty, no '/' or '\', not "..", not only
    // dots, not only dots followed by ".map".
    static bool IsBareFileName(const std::wstring& title);

    // The selected group of the combo box.
    int SelectedGroup() const;
    eng::gui::IGUIWindow* GetToolbar() const { return m_ToolbarWnd; }
    eng::gui::IGUIComboBox* GetGroupCombo() const { return m_GroupCombo; }
    IEditorPanel* GetObjectPanel() const { return m_ObjectPanel; }
    eng::gui::IGUIContextMenu* GetMenu() const { return m_Menu; }

    std::wstring m_FileTitle;
    uint16_t m_SelectedObject = EDITOR_ERASER;
    uint16_t m_SelectedPage = 0xFFFF;
    // Panel entry index to the entry's value.
    std::map<int, uint16_t> m_PanelMap;
    // The cells entered while a wall is dragged, in order.
    std::vector<qv::CPoint> m_DragCells;
    qv::CPoint m_CurrentCell;
    bool m_ButtonDown = false;
    // The working list of the item dialog, in the order of its list box.
    std::vector<CItem> m_DlgItems;
    // The portals of the portal dialog's target location and their cells.
    std::vector<TSpecialObject> m_PortalObjects;
    std::vector<qv::CPoint> m_PortalCells;

private:
    void CreateEditorToolbar();
    void SelectGroup(int group);
    eng::gui::IGUIEnvironment* Env() const;
    CLoc* Loc() const;
    std::wstring Text(const wchar_t* id) const;
    // The result of a modal Yes / Cancel box: true unless Cancel.
    bool Confirm(const wchar_t* caption, const wchar_t* text);
    void MessageBox(const wchar_t* caption, const std::wstring& text);
    // The modal file-open dialog in the locations folder: the full name of the file chosen by OK,
    // empty after Cancel or the close button.
    std::wstring ChooseLocationFile(const wchar_t* title, eng::gui::IGUIElement* parent);
    // The steps of PlaceObject. The eraser at a cell: the items, the creature or the special object
    // of the group taken away; false when nothing was (a wall group then goes on as a drag). The
    // release of a drag of the big-object, wall and road groups: a big object, or the wall around the
    // dragged cells. A placement by the group's own command.
    bool EraseAt(CLoc& loc, int group, uint16_t x, uint16_t y);
    void FinishDrag(int group, uint16_t x, uint16_t y);
    void PlaceByGroup(int group, uint16_t x, uint16_t y, int value);
    // Takes every creature off the location: the NPCs leave the game's NPC list.
    void RemoveAllCreatures(CLoc& loc);
    // Dialog helpers (CEditorDialogs.cpp).
    eng::gui::IGUIElement* Element(int id) const;
    template <class T> T* Widget(int id) const { return dynamic_cast<T*>(Element(id)); }
    std::wstring ElementText(int id) const;
    void SetElementText(int id, const std::wstring& text);
    // The number typed into element id for a 16-bit field; false when it does not fit (value is
    // then unchanged, not wrapped). Text that is no number reads as 0.
    bool ReadElementU16(int id, uint16_t& value) const;
    // A property dialog's window on the root (box: x, y, width, height), with its caption and element
    // id, tracked (TrackDialog).
    eng::gui::IGUIWindow* OpenDialog(const qv::CRect& box, const wchar_t* caption, int id);
    // The item dialog's row of m_DlgItems selected in its list, or -1. Its type, quantity,
    // durability and status fields read into item (the other flags kept); false, with a message,
    // when the durability does not fit, item then unchanged.
    int SelectedDlgItem(const eng::gui::IGUIListBox& list) const;
    bool ReadItemFields(const eng::gui::IGUIComboBox& types, CItem& item);
    // Runs the window modal; the window stays alive until the nested loop has ended.
    void RunModal(eng::gui::IGUIWindow* window);
    // Windows closed from inside their own buttons' events: released at the next frame.
    void ReleaseClosedWindows();
    // Every property dialog the editor opened, held until it has left the tree; the editor's end
    // takes those still open away (the non-modal trigger and NPC windows among them).
    void TrackDialog(eng::gui::IGUIElement* dialog);
    void CloseDialogs();
    void DropFocusWithin(eng::gui::IGUIElement* element);
    std::vector<eng::gui::IGUIElement*> m_Dialogs;
    void EmptyCurrentCell();
    // Puts the hero on a random free cell (anew, or when he stands outside the location); when
    // there is none, on the first open free cell, else on the first cell: never outside the map.
    void PlaceHero(bool anew);
    std::vector<eng::gui::IGUIElement*> m_ClosedWindows;

    std::unique_ptr<IEditorHost> m_Host;
    eng::gui::IGUIWindow* m_ToolbarWnd = nullptr;
    eng::gui::IGUIContextMenu* m_Menu = nullptr;
    eng::gui::IGUIComboBox* m_GroupCombo = nullptr;
    IEditorPanel* m_ObjectPanel = nullptr;
};
