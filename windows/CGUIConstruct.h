#pragma once

// The crafting window: the hero's 30 inventory slots, his sack (ten rows a page, paged by a scroll
// bar) and a crafting table of nine slots that belongs to the window. A press on a hero's cell
// moves one item of it to the first empty table slot, a press on a table slot moves one back to
// the hero (sack-type items to the sack); with Shift held the number prompt asks how many. The
// "<construct>" button tries the recipes on the table's items: the first whose ingredients lie on
// the table and whose tools the hero carries uses its ingredients up, and a roll on its skill
// decides whether the product lies on the table afterwards. Pointing at a cell shows the item's
// one-line description in its colour. No game time passes in the window.
//
// Closing it (its close button, the title close button, Escape) gives every table item back to
// the hero whole, whatever Shift says; what finds no room with him is put on his cell. The window
// never takes items with it: one destroyed without closing gives its table back the same way.
//
// Modal, made by the game's window dispatcher for each opening; the hero and the location are
// the game context's.

#include "QVLib/CPoint.h"
#include "QVLib/CRect.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "items/CItem.h"

#include <cstdint>
#include <vector>

namespace eng {
namespace gui {

class IConstructHost;
class IGUIScrollBar;
class IGUIStaticText;

struct TRecipe {
    std::vector<uint16_t> m_Ingredients; // item types on the table; used up by an attempt
    std::vector<uint16_t> m_Tools;       // item types the hero must carry; never used up
    uint32_t m_Skill = 0;                // required, sets the chance, is trained
    uint16_t m_Product = 0;
};

class CGUIConstruct : public CGUIKestruneWindow {
public:
    static constexpr uint16_t InvPane = 100;
    static constexpr uint16_t SackPane = 200;
    static constexpr uint16_t TablePane = 300;
    static constexpr uint16_t NoPlace = 0xFFFF;
    static constexpr int TableSlots = 9;
    static constexpr int SackRows = 10;

    static const qv::CRect s_InvRect;
    static const qv::CRect s_SackRect;
    static const qv::CRect s_TableRect;
    static const qv::CRect s_InfoRect;

    // 325 x 415 at (220, 15) of parent, with an empty table and the two trap recipes. host is
    // not owned and must outlive the window.
    CGUIConstruct(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id,
                  IConstructHost* host);
    // Gives back what still lies on the table.
    ~CGUIConstruct() override;

    // The top-left corner of a cell relative to the window; (-1, -1) below 100.
    qv::CPoint GetIDPos(uint16_t id) const;
    // The item a cell shows: an inventory slot, a sack entry of the page shown, a table slot, or
    // the empty item for an id that names none. Throws qv::CException for ids below 100.
    CItem& IDToRef(uint16_t id);
    void RefreshItem(uint16_t id);
    void draw() override;
    // The cell under a point relative to the window; 0 for none.
    uint16_t DetectID(const qv::CPoint& point) const;
    // Where an item moved into a pane (100, 200, 300) goes: an equal stack that can take all of
    // it without passing 0xFFFFFFFF pieces (inventory, the sack rows shown), else an empty slot
    // (inventory, table); NoPlace when there is none.
    uint16_t FindFreePlace(uint16_t pane, const CItem& item);
    // Sack scroll bar: one position per ten entries, back to the first page.
    void UpdateScrollbars();
    // Moves count items (0: the whole stack) from one cell into a pane; with Shift held and
    // prompt set the number prompt asks how many. True when something moved.
    bool MoveItem(uint16_t from, uint16_t to, uint32_t count, bool prompt = true);
    // One crafting attempt with the table's items.
    void Construct();
    // Gives the table back to the hero and closes the window.
    void Hide() override;
    bool OnEvent(const SEvent& event) override;
    TRecipe& AddRecipe(const TRecipe& recipe);

    const CItem& GetTableItem(int slot) const { return m_Table[slot]; }
    CItem& TableItem(int slot) { return m_Table[slot]; }
    const std::vector<TRecipe>& GetRecipes() const { return m_Recipes; }
    IGUIButton* getBodyCloseButton() const { return m_CloseButton; }
    IGUIButton* getConstructButton() const { return m_ConstructButton; }
    IGUIScrollBar* getSackScroll() const { return m_SackScroll; }
    IGUIStaticText* getInfoText() const { return m_InfoText; }

private:
    // Every table item back to the hero whole; what finds no room goes on his cell.
    void ReturnTable();

    CItem m_EmptyItem;
    IGUIButton* m_CloseButton = nullptr;
    IGUIButton* m_ConstructButton = nullptr;
    IGUIScrollBar* m_SackScroll = nullptr;
    IGUIStaticText* m_InfoText = nullptr;
    bool m_InfoShown = false;
    uint16_t m_LastID = 0;
    std::vector<TRecipe> m_Recipes;
    CItem m_Table[TableSlots];
    IConstructHost* m_pHost = nullptr;
};

} // namespace gui
} // namespace eng
