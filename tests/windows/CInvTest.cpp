// The inventory window on a real OpenGL device under Xvfb, driven by real mouse and keys through
// XTest, with the hero of the hero tests standing on (2, 2) of an empty location: the slot
// geometry, every mode (help line, cursor, buttons, what a click does), drag and drop between the
// panes under the equipment and hand rules, stack division with Shift, refused drops, the repair
// prices, the unique item box and the faults the window guards against (a stale selection, items
// with no place to go back to, a new drag over a pending one). Frames go to screenshots/.

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"
#include "common/HeroTestSupport.h"
#include "common/InvTestSupport.h"

#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/base/CStringResource.h"
#include "windows/CInv.h"

#include <X11/keysym.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;
using ktest::CTestInvHost;

// Item types of the hero context (0 stone, 1 sword, 2 shield, 3 helm, 4 armour, 5 dagger, 6 bow,
// 7 torch, 8 axe, 9 gold, 10 bread) and the ones added here.
constexpr uint16_t Stone = 0, Sword = 1, Shield = 2, Helm = 3, Armour = 4, Gold = 9, Bread = 10;
// These ids are positions in the item table: SetUp pushes its ten rows in this same order behind
// the eleven of the hero context, so a new type goes at the end of both lists.
constexpr uint16_t GreatSword = 11, Herb = 12, StarRing = 13, Potion = 14, Javelin = 15, Anvil = 16, Mace = 17,
                   Ring = 18, Amulet = 19, GreatAxe = 20;
// SetUp pads the table up to index 84 before it adds the two bolts. They share a category and
// differ in name and type number, which the great sword cases depend on.
constexpr uint16_t BoltA = 84, BoltB = 85;
// Stored as the star ring's data value and used as the index into m_UniqueBonus in the bonus test.
constexpr uint16_t BonusSet = 7;
constexpr uint16_t HeroX = 2, HeroY = 2;
// The highest stack count, and also what GetRepairCost answers when there is nothing to repair.
constexpr uint32_t Full = std::numeric_limits<uint32_t>::max();

// Cell ids.
constexpr uint16_t Inv(int k) { return static_cast<uint16_t>(17 + k); }
// The sack has 8 cells, 47 to 54, and the floor 16, 55 to 70. An id names a place on the page
// being shown, so the stack behind it depends on the scroll bar.
constexpr uint16_t Sack(int k) { return static_cast<uint16_t>(47 + k); }
constexpr uint16_t Floor(int k) { return static_cast<uint16_t>(55 + k); }
// For equipment the cell id is also the index into m_Equip, so Head works both as a drag target
// and as a slot to inspect.
constexpr uint16_t Head = 1, Neck = 2, Chest = 4, RHand = 5, LHand = 6, RRing = 7, LRing = 12;

// Items that agree in type and durability join into one stack. Tests that need separate stacks of
// one type therefore pass a different durability for each, such as 100 + n.
CItem Make(uint16_t type, uint32_t count, uint16_t durability = 10, uint16_t weight = 1)
{
    CItem item;
    item.m_Type = type;
    item.m_Count = count;
    item.m_Durability = durability;
    item.m_Weight = weight;
    return item;
}

// Ties a hero context, a real GUI device and a recording host to at most one open inventory
// window. Tests fill the hero's panes and the floor first, then call Open, then act through the
// mouse helpers and read the results back from the hero, the location, the host or the window.
class CInvTest : public ::testing::Test {
protected:
    // The reference binds to the hero inside game, which is possible because game is declared
    // before hero and so is constructed first.
    CInvTest() : hero(game.Hero()) {}

    void SetUp() override
    {
        std::string reason;
        // A failure here skips the test body, but googletest still runs TearDown, so Close has to
        // cope with no window having been opened.
        ASSERT_TRUE(gui.open(reason)) << reason;
        // The host takes the device pointer, so it can be created only after the device was
        // opened.
        host = std::make_unique<CTestInvHost>(gui.device);
        CInv::SetHost(host.get());
        CStringResource::SetGame(&game.m_Strings);
        // Each of these strings has its own id as its text, so an expectation can name the id and
        // doesn't depend on any wording.
        for (const wchar_t* id :
             {L"STR_DLG_TITLE_INV", L"STR_DLG_BTN_CLOSE", L"STR_HELP_READ", L"STR_HELP_EATDRINK", L"STR_HELP_REPAIR",
              L"STR_HELP_IDENTIFY", L"STR_HELP_DIP1", L"STR_HELP_DIP2", L"STR_INV_HEAD", L"STR_INV_NECK",
              L"STR_INV_CHEST", L"STR_INV_HAND", L"STR_INV_RING", L"STR_GAME_MSG_NO_GOLD", L"STR_CHAR_WEIGHT_REPORT",
              L"STR_CHAR_DMG_REPORT", L"STR_CHAR_AC_REPORT", L"STR_CHAR_BLOCK_REPORT", L"STR_BONUS_NONE",
              L"STR_BONUS_VAMPIRISM", L"STR_GAME_RES_N_FIRE", L"STR_TOOLTIP_INV_READ", L"STR_TOOLTIP_INV_EAT",
              L"STR_TOOLTIP_INV_DIP", L"STR_TOOLTIP_INV_USE", L"STR_TOOLTIP_INV_CANCEL"})
            game.m_Strings.AddString(id, id);
        // Strings with a placeholder, or whose words a test checks, get a real text. The text
        // comes first and the id second.
        game.m_Strings.AddString(L"cost %u", L"STR_OTHER_REPAIR_COST");
        game.m_Strings.AddString(L"divide %s", L"STR_OTHER_DIVIDE_ITEMS");
        game.m_Strings.AddString(L"repaired %s", L"STR_GAME_MSG_REPAIR");
        game.m_Strings.AddString(L"cursed %s", L"STR_GAME_MSG_ITEM_CURSED_FOUND_OUT");
        game.m_Strings.AddString(L"strength", L"STR_GAME_ATR_N_STR");
        game.m_Strings.AddString(L"dexterity", L"STR_GAME_ATR_N_DEX");
        game.m_Strings.AddString(L"weight %u", L"STR_OTHER_ITEM_WEIGHT");
        game.m_Strings.AddString(L"corpse of %s", L"STR_OTHER_CORPSEOF");

        std::vector<TItemInfo>& items = game.m_Info.items;
        // The flag values matter to the drag cases: great sword and great axe both carry 0x04, and
        // the sword also has 0x20. Mace has value 100 and durability 50, from which the repair
        // tests derive their prices.
        const struct {
            const wchar_t* name;
            uint8_t category, flags;
            uint16_t durab;
            uint32_t value, data;
        } types[] = {{L"great sword", 2, 0x04 | 0x20, 50, 100, 0}, {L"herb", 16, 0x02, 10, 1, 0},
                     {L"star ring", 12, 0x01, 10, 1, BonusSet},     {L"potion", 16, 0x80, 0, 1, 0},
                     {L"javelin", 5, 0, 10, 1, 0},                  {L"anvil", 18, 0, 0, 1, 0},
                     {L"mace", 3, 0, 50, 100, 0},                   {L"ring", 12, 0, 10, 1, 0},
                     {L"amulet", 13, 0, 10, 1, 0},                  {L"great axe", 3, 0x04, 50, 100, 0}};
        // The order of the rows decides the type numbers, since each one is appended to the table.
        for (const auto& row : types) {
            TItemInfo info;
            info.name = info.nameb = info.namem = info.namemd = row.name;
            info.category = row.category;
            info.flags = row.flags;
            info.durab = row.durab;
            info.value = row.value;
            info.data = row.data;
            items.push_back(info);
        }
        TItemInfo filler;
        filler.name = filler.nameb = filler.namem = filler.namemd = L"pebble";
        // With 21 types present, this adds 63 pebbles at 21 to 83, so that the next two entries
        // become types 84 and 85.
        items.resize(BoltA, filler);
        for (const wchar_t* name : {L"bolt", L"quarrel"}) {
            TItemInfo bolt;
            bolt.name = bolt.nameb = bolt.namem = bolt.namemd = name;
            bolt.category = 22;
            bolt.durab = 10;
            items.push_back(bolt);
        }
        // The floor pane shows the cell the hero stands on, so the position is set before any
        // window opens.
        hero.m_PosX = HeroX;
        hero.m_PosY = HeroY;
        // The selection is static and would otherwise carry over from the test that ran before.
        CInv::m_Sel.Clear();
    }
    void TearDown() override
    {
        // The window closes while the host and the strings are still set, because closing may put
        // a dragged item back and uses both the hero and the host. The static pointers are cleared
        // afterwards, before the objects they point to are destroyed.
        Close();
        CInv::SetHost(nullptr);
        CStringResource::SetGame(nullptr);
    }

    // Replaces the window of an earlier call, so a test can open one mode after another without
    // closing by hand. The returned pointer stays valid until the next Open or Close.
    CInv* Open(EInvMode mode)
    {
        Close();
        window = new CInv(mode, gui.env, gui.env->getRootGUIElement(), L"Inventory", 1025);
        // This reference belongs to the fixture. Many clicks make the window close itself, and
        // tests still read its texts and parent afterwards; Close gives the reference back.
        window->grab();
        gui.pump();
        return window;
    }
    // Can be called at any time and more than once. With no window it returns at once.
    void Close()
    {
        if (!window)
            return;
        // A window that has already closed itself has no parent and must not be hidden a second
        // time; its reference is still released below.
        if (window->getParent())
            window->Hide();
        window->drop();
        window = nullptr;
    }
    // Leaving the element tree is what counts as closed here: the object itself lives on through
    // the reference taken in Open.
    bool IsOpen() const { return window && window->getParent(); }

    // The centre of a cell on the screen (the window stays at (30, 100)).
    static qv::CPoint Cell(uint16_t id)
    {
        // GetIDPos gives the top left corner relative to the window, and a cell is 32 pixels wide,
        // so 16 reaches the middle. For id 28 at (133, 222) the result is (179, 338). An id that
        // is no cell yields (-1, -1) and so a meaningless point.
        const qv::CPoint at = CInv::GetIDPos(id);
        return qv::CPoint(30 + at.x + 16, 100 + at.y + 16);
    }
    // Works on the page that is showing, so set the scroll bar first to reach a later stack.
    void Click(uint16_t id)
    {
        const qv::CPoint p = Cell(id);
        gui.click(p.x, p.y);
    }
    // A real drag from one cell to another: press, move, release.
    void Drag(uint16_t from, uint16_t to, const std::function<void()>& whileHeld = nullptr)
    {
        const qv::CPoint a = Cell(from), b = Cell(to);
        gui.press(a.x, a.y);
        // Both moves end inside the target cell, the second one on its centre, so the cell under
        // the pointer is settled before whileHeld looks at it.
        gui.moveTo(b.x - 3, b.y - 3);
        gui.moveTo(b.x, b.y);
        // Runs with the button still down: the item is on the cursor, the target is marked and
        // nothing has been dropped yet.
        if (whileHeld)
            whileHeld();
        gui.release(b.x, b.y);
    }
    // A left press or release sent straight to the window.
    void Send(uint16_t id, EMOUSE_EVENT_KIND kind)
    {
        // This skips the X server and calls the window directly, which allows sequences a real
        // mouse can't produce, such as two presses with no release between them.
        const qv::CPoint p = Cell(id);
        SEvent event;
        event.Kind = EK_MOUSE_INPUT;
        event.Mouse.X = p.x;
        event.Mouse.Y = p.y;
        event.Mouse.Wheel = 0;
        event.Mouse.Event = kind;
        window->OnEvent(event);
    }

    // Returns null when there are fewer than n + 1 stacks. The default cell is the hero's starting
    // place and doesn't follow the hero when a test moves him.
    CItem* FloorItem(uint16_t n, uint16_t x = HeroX, uint16_t y = HeroY)
    {
        return n < game.m_Loc.GetItemCount(x, y) ? game.m_Loc.GetItem(x, y, n) : nullptr;
    }
    uint16_t FloorCount(uint16_t x = HeroX, uint16_t y = HeroY) { return game.m_Loc.GetItemCount(x, y); }
    std::wstring StatusText() const { return window->GetStatusLine()->getText(); }
    std::wstring InfoText() const { return window->GetInfoBox()->getText(); }

    // The declaration order counts: hero refers into game, and host, which was given the device,
    // is destroyed before gui.
    hero_test::CHeroContext game;
    CHero& hero;
    CGuiTestDevice gui;
    std::unique_ptr<CTestInvHost> host;
    CInv* window = nullptr;
};

// Checks the mapping between points and cell ids in both directions, then how an id and the
// current page together name a stack.
TEST_F(CInvTest, CellIdsGeometryAndSelection)
{
    // The points sit on both sides of the pane borders. The inventory has ten columns and three
    // rows of 32 pixels from (101, 190), so x = 420 and y = 285 are its last pixels and 421 and
    // 286 are outside. Id 0 means no cell.
    const struct {
        int x, y;
        uint16_t id;
    } points[] = {{101, 190, 17}, {420, 190, 26}, {421, 190, 0},  {100, 190, 0},   {101, 285, 37},
                  {420, 285, 46}, {101, 286, 0},  {10, 30, 55},   {73, 285, 70},   {74, 30, 0},
                  {340, 30, 47},  {403, 157, 54}, {135, 90, 5},   {270, 120, 6},   {210, 75, 4},
                  {205, 25, 1},   {165, 50, 2},   {130, 140, 7},  {275, 80, 12},   {0, 0, 0}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(p.id, CInv::DetectID(qv::CPoint(p.x, p.y)));
    }
    // Id 28 is inventory slot 11, so column 1 of row 1: 101 + 32 = 133 and 190 + 32 = 222. The
    // next two do the same for the sack, slot 7, and the floor, place 14, which have two columns.
    EXPECT_EQ(qv::CPoint(133, 222), CInv::GetIDPos(28));
    EXPECT_EQ(qv::CPoint(372, 126), CInv::GetIDPos(54));
    EXPECT_EQ(qv::CPoint(10, 254), CInv::GetIDPos(69));
    // Indexed by cell id: 1, 2, 4, 5, 6, 7 and 12 are equipment, while 3 and 8 to 11 are gaps in
    // the numbering.
    const bool valid[13] = {false, true, true, false, true, true, true, true, false, false, false, false, true};
    for (uint16_t id = 0; id <= 12; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(valid[id], CInv::IsEquip(id));
        if (!valid[id]) {
            EXPECT_EQ(qv::CPoint(-1, -1), CInv::GetIDPos(id));
        }
    }
    EXPECT_FALSE(CInv::IsEquip(13));

    // 17 floor stacks: two pages; id 55 on page 1 names stack 16, id 56 nothing.
    for (uint16_t n = 0; n < 17; ++n)
        game.m_Loc.AddItem(HeroX, HeroY, Make(Stone, 1, static_cast<uint16_t>(100 + n)));
    // The slot really holds a helm, so the count of 0 expected for id 3 below must come from the
    // id being no cell and not from an empty slot.
    hero.m_Equip[3] = Make(Helm, 1);
    Open(INV_BROWSE);
    // Sixteen stacks fit on a page, so 17 need two, and the bar runs from 0 to 1.
    EXPECT_EQ(1, window->GetFloorBar()->getMax());
    window->GetFloorBar()->setPos(1);
    // Page 1 starts at stack 16, which was given durability 100 + 16 = 116.
    EXPECT_EQ(116, window->IDToRef(Floor(0))->m_Durability);
    // Where there is nothing, IDToRef still returns something that can be dereferenced: an item
    // with count 0.
    EXPECT_EQ(0u, window->IDToRef(Floor(1))->m_Count);
    EXPECT_EQ(0u, window->IDToRef(3)->m_Count); // slot 3 is no cell
    window->SetSel(Floor(0));
    EXPECT_EQ(CItemRef::IRP_FLOOR, CInv::m_Sel.m_Place);
    // The selection keeps the position in the whole pile, 16, and not the place 0 on the page, so
    // it still fits after scrolling.
    EXPECT_EQ(16u, CInv::m_Sel.m_Index);
    // An id without a cell wipes the selection made just before instead of leaving it.
    window->SetSel(9);
    EXPECT_EQ(CItemRef::IRP_NONE, CInv::m_Sel.m_Place);
    EXPECT_EQ(CItemRef::NoIndex, CInv::m_Sel.m_Index);
}

TEST_F(CInvTest, EveryModeHasItsHelpLineCursorAndButtons)
{
    hero.m_Inv[0] = Make(Sword, 1);
    hero.m_Inv[1] = Make(Bread, 4);
    hero.m_Equip[RHand] = Make(Mace, 1, 30);
    hero.m_Sack.push_back(Make(Herb, 3));
    game.m_Loc.AddItem(HeroX, HeroY, Make(Stone, 2));
    // Modes 5 and 9 touch neither the help line nor the cursor, and mode 8 sets the cursor only.
    // The last column tells whether the action buttons belong to the mode at all.
    const struct {
        int mode;
        const wchar_t* help; // null: the help line of the mode before (read) stays
        int cursor;          // -1: unchanged
        bool actions;
    } modes[] = {{0, L"", 1, true},
                 {1, L"STR_HELP_READ", 2, true},
                 {2, L"STR_HELP_EATDRINK", 2, true},
                 {3, L"STR_HELP_REPAIR", 2, false},
                 {4, L"STR_HELP_IDENTIFY", 2, false},
                 {5, nullptr, -1, false},
                 {6, L"STR_HELP_DIP1", 2, true},
                 {7, L"STR_HELP_DIP2", 2, false},
                 {8, nullptr, 2, false},
                 {9, nullptr, -1, false}};
    // Both passes go through the same table. The second one has item uses available and shows that
    // this changes the first three buttons and nothing else in the rows.
    for (bool itemUse : {false, true}) {
        host->useOn = itemUse;
        for (const auto& row : modes) {
            SCOPED_TRACE(std::to_string(row.mode) + (itemUse ? " with item uses" : " without"));
            // Starting from reading gives a known help line, so a mode that leaves the line alone
            // can be told from one that empties it.
            Open(INV_READ);
            // Opening in read mode has recorded a cursor already; clearing the list leaves just
            // what the following Init sets.
            host->cursors.clear();
            window->Init(static_cast<EInvMode>(row.mode));
            EXPECT_EQ(std::wstring(row.help ? row.help : L"STR_HELP_READ"), window->GetHelpLine()->getText());
            if (row.cursor == -1)
                EXPECT_TRUE(host->cursors.empty());
            else
                EXPECT_EQ(std::vector<int>{row.cursor}, host->cursors);
            // Reading, eating and dipping show only when the game has the hero's item uses.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(row.actions && itemUse, window->GetActionButton(k)->isVisible()) << k;
            // Button 3, the use button, follows the mode alone, and button 4 is visible in every
            // mode.
            EXPECT_EQ(row.actions, window->GetActionButton(3)->isVisible());
            EXPECT_TRUE(window->GetActionButton(4)->isVisible());
            EXPECT_EQ(std::wstring(L"STR_DLG_TITLE_INV"), window->getText());
            if (itemUse)
                gui.show(("inv_mode_" + std::to_string(row.mode)).c_str());
        }
    }
    // Twenty windows have been opened by now and five tool tips are left, those of the window
    // still open. Closing it has to take these away too.
    EXPECT_EQ(5u, host->toolTips.size());
    Close();
    EXPECT_TRUE(host->toolTips.empty());
}

// Hovers over empty and filled cells, compares the status line with the item's own description,
// then presses the use button and looks for the message box it opens.
TEST_F(CInvTest, TheStatusLineTheStatisticsAndTheUseButton)
{
    hero.m_Inv[0] = Make(Mace, 1, 30);
    hero.m_Inv[1] = Make(Gold, 200);
    Open(INV_BROWSE);
    const qv::CPoint empty = Cell(LHand);
    // An empty equipment cell names its slot, while an empty inventory cell shows nothing.
    gui.moveTo(empty.x, empty.y);
    EXPECT_EQ(std::wstring(L"STR_INV_HAND"), StatusText());
    const qv::CPoint emptyInv = Cell(Inv(5));
    gui.moveTo(emptyInv.x, emptyInv.y);
    EXPECT_EQ(std::wstring(), StatusText());
    std::wstring desc;
    // The expected text comes from the item itself, so the test checks that the window passes it
    // on and not how it is worded.
    hero.m_Inv[0].GetStatDesc(desc, true);
    const qv::CPoint mace = Cell(Inv(0));
    gui.moveTo(mace.x, mace.y);
    EXPECT_EQ(desc, StatusText());
    // Emptied first, so the count below covers only the values reported while this picture is
    // made.
    host->values.clear();
    gui.show("inv_status_line");
    ASSERT_EQ(4u, host->values.size());
    EXPECT_EQ(qv::strf(L"STR_CHAR_WEIGHT_REPORT: %u/%u", hero.CurLoad(), hero.MaxLoad()), host->values[0]);

    // In repair mode a repairable item shows what mending it costs: 20 points at 4 gold.
    window->Init(INV_REPAIR);
    // The pointer leaves the mace and comes back, so the text read next comes from a new hover in
    // repair mode.
    gui.moveTo(emptyInv.x, emptyInv.y);
    gui.moveTo(mace.x, mace.y);
    EXPECT_EQ(desc + L" cost 80", StatusText());
    gui.moveTo(emptyInv.x, emptyInv.y);
    // 50 is the full durability of a mace, so nothing is left to mend and the price has to
    // disappear from the line.
    hero.m_Inv[0].m_Durability = 50;
    desc.clear();
    hero.m_Inv[0].GetStatDesc(desc, true);
    gui.moveTo(mace.x, mace.y);
    EXPECT_EQ(desc, StatusText());

    // The use button answers with the system's own box and leaves the mode.
    window->Init(INV_BROWSE);
    // The rectangle is already in screen coordinates, so the window offset that Cell adds isn't
    // needed.
    const core::rect<s32> use = window->GetActionButton(3)->getAbsolutePosition();
    const size_t before = gui.env->getRootGUIElement()->getChildren().size();
    gui.click(use.upperLeft.x + 10, use.upperLeft.y + 10);
    gui.pump(100);
    const auto& children = gui.env->getRootGUIElement()->getChildren();
    ASSERT_GT(children.size(), before);
    // The box on its modal screen, the newest child of the root.
    IGUIElement* screen = children.getLast()->element;
    // Searches the element and its descendants for the text, depth first. It is a std::function
    // because the lambda calls itself by name.
    std::function<bool(IGUIElement*)> holds = [&](IGUIElement* e) {
        if (std::wstring(e->getText()) == L"Sorry, not implemented yet.")
            return true;
        for (auto* node = e->getChildren().getFirst(); node; node = node->next)
            if (holds(node->element))
                return true;
        return false;
    };
    EXPECT_TRUE(holds(screen));
    gui.show("inv_use_button");
    // Removing the modal screen takes the box inside it along, so the fixture can close the
    // inventory as usual.
    screen->remove();
    EXPECT_EQ(INV_BROWSE, window->GetMode());
}

// One drag case: the hero's items before, the cells, and what the panes hold afterwards.
struct TDragCase {
    // Goes into the trace, so a failure names its case.
    const char* name;
    // Runs on emptied panes and before the window is opened, so the window starts with these
    // items.
    std::function<void(CHero&, CLoc&)> setup;
    uint16_t from, to;
    // What the window must signal while the button is still down. Some accepted drops also send
    // part of the stack back, which check covers.
    bool refused;
    // Looks at the panes after the release, when the item has either arrived or gone back to where
    // it came from.
    std::function<void(CHero&, CLoc&)> check;
};

// Runs one real drag per table row. While the item is held it reads the window's verdict and the
// colour of the target cell; after the release it checks that the cursor is empty, that nothing
// was logged and that the items are where the row says.
TEST_F(CInvTest, DragAndDropBetweenThePanesUnderTheEquipmentAndHandRules)
{
    using H = CHero;
    using L = CLoc;
    auto floorAt = [](L& loc, uint16_t n) -> CItem {
        // Returns a copy, and a default item when the stack doesn't exist, so a failed drop shows
        // up as a failed comparison and not as a null dereference.
        return n < loc.GetItemCount(HeroX, HeroY) ? *loc.GetItem(HeroX, HeroY, n) : CItem();
    };
    const TDragCase cases[] = {
        {"inventory to an empty inventory slot", [](H& h, L&) { h.m_Inv[0] = Make(Sword, 1); }, Inv(0), Inv(7), false,
         [](H& h, L&) {
             EXPECT_EQ(0u, h.m_Inv[0].m_Count);
             EXPECT_EQ(Sword, h.m_Inv[7].m_Type);
         }},
        {"inventory onto a stack of the same kind",
         [](H& h, L&) {
             // Both have the default durability and so count as one kind: 3 + 4 gives 7.
             h.m_Inv[0] = Make(Bread, 3);
             h.m_Inv[1] = Make(Bread, 4);
         },
         Inv(0), Inv(1), false,
         [](H& h, L&) {
             EXPECT_EQ(0u, h.m_Inv[0].m_Count);
             EXPECT_EQ(7u, h.m_Inv[1].m_Count);
         }},
        {"inventory onto another kind",
         [](H& h, L&) {
             // A different kind is refused, not swapped: both stacks keep their place and their
             // count.
             h.m_Inv[0] = Make(Bread, 3);
             h.m_Inv[1] = Make(Stone, 4);
         },
         Inv(0), Inv(1), true,
         [](H& h, L&) {
             EXPECT_EQ(3u, h.m_Inv[0].m_Count);
             EXPECT_EQ(4u, h.m_Inv[1].m_Count);
         }},
        {"a stack whose sum would pass the 32-bit limit",
         [](H& h, L&) {
             // 0xFFFFFFEF + 0x20 would wrap round to 0x0F and destroy nearly the whole stack, so
             // the drop has to be refused before anything is added.
             h.m_Inv[0] = Make(Bread, 0x20);
             h.m_Inv[1] = Make(Bread, Full - 0x10);
         },
         Inv(0), Inv(1), true,
         [](H& h, L&) {
             EXPECT_EQ(0x20u, h.m_Inv[0].m_Count);
             EXPECT_EQ(Full - 0x10, h.m_Inv[1].m_Count);
         }},
        {"a stack of 0xFFFFFFFF accepts nothing",
         [](H& h, L&) {
             // The tightest case: even a single piece would wrap the sum to 0.
             h.m_Inv[0] = Make(Bread, 1);
             h.m_Inv[1] = Make(Bread, Full);
         },
         Inv(0), Inv(1), true, [](H& h, L&) { EXPECT_EQ(1u, h.m_Inv[0].m_Count); }},
        {"a sword into the empty right hand", [](H& h, L&) { h.m_Inv[0] = Make(Sword, 1); }, Inv(0), RHand, false,
         [](H& h, L&) {
             EXPECT_EQ(Sword, h.m_Equip[RHand].m_Type);
             EXPECT_EQ(0u, h.m_Inv[0].m_Count);
         }},
        {"three helmets on the head: one on, two back", [](H& h, L&) { h.m_Inv[2] = Make(Helm, 3); }, Inv(2), Head,
         false,
         [](H& h, L&) {
             // A head slot takes one piece. The other two return to the slot the drag began in.
             EXPECT_EQ(1u, h.m_Equip[Head].m_Count);
             EXPECT_EQ(2u, h.m_Inv[2].m_Count);
         }},
        {"a helm on the chest", [](H& h, L&) { h.m_Inv[2] = Make(Helm, 1); }, Inv(2), Chest, true,
         [](H& h, L&) { EXPECT_EQ(1u, h.m_Inv[2].m_Count); }},
        {"armour, amulet and ring to their slots",
         [](H& h, L&) {
             // Only the armour is dragged. The amulet and the ring are already worn and show that
             // filled neighbouring slots don't block the chest.
             h.m_Inv[0] = Make(Armour, 1);
             h.m_Equip[Neck] = Make(Amulet, 1);
             h.m_Equip[RRing] = Make(Ring, 1);
         },
         Inv(0), Chest, false, [](H& h, L&) { EXPECT_EQ(Armour, h.m_Equip[Chest].m_Type); }},
        {"a second sword on an equipped sword",
         [](H& h, L&) {
             // Being the same kind isn't enough here: a sword doesn't stack in a hand, whereas the
             // bolts in the next case do, 5 + 10 = 15.
             h.m_Inv[0] = Make(Sword, 1);
             h.m_Equip[RHand] = Make(Sword, 1);
         },
         Inv(0), RHand, true, [](H& h, L&) { EXPECT_EQ(1u, h.m_Inv[0].m_Count); }},
        {"ten bolts on the same bolts in a hand",
         [](H& h, L&) {
             h.m_Inv[0] = Make(BoltA, 10);
             h.m_Equip[LHand] = Make(BoltA, 5);
         },
         Inv(0), LHand, false,
         [](H& h, L&) {
             EXPECT_EQ(15u, h.m_Equip[LHand].m_Count);
             EXPECT_EQ(0u, h.m_Inv[0].m_Count);
         }},
        {"a weapon into the left hand beside a weapon",
         [](H& h, L&) {
             // Sword and mace are both weapons, and the second hand takes no second one. The
             // following case shows that a shield is accepted beside a weapon.
             h.m_Inv[0] = Make(Sword, 1);
             h.m_Equip[RHand] = Make(Mace, 1);
         },
         Inv(0), LHand, true, [](H& h, L&) { EXPECT_EQ(1u, h.m_Inv[0].m_Count); }},
        {"a shield beside a weapon",
         [](H& h, L&) {
             h.m_Inv[0] = Make(Shield, 1);
             h.m_Equip[RHand] = Make(Sword, 1);
         },
         Inv(0), LHand, false, [](H& h, L&) { EXPECT_EQ(Shield, h.m_Equip[LHand].m_Type); }},
        {"a two-handed axe while the left hand holds a shield",
         [](H& h, L&) {
             // The rule also works from the other side: the hand being filled is empty, yet the
             // shield in the other one refuses the two-handed axe.
             h.m_Inv[0] = Make(GreatAxe, 1);
             h.m_Equip[LHand] = Make(Shield, 1);
         },
         Inv(0), RHand, true, [](H& h, L&) { EXPECT_EQ(1u, h.m_Inv[0].m_Count); }},
        {"bolts of type 84 beside a two-handed sword of flag 0x20",
         [](H& h, L&) {
             // The great sword needs both hands, but its flag 0x20 lets type 84 into the free one.
             h.m_Inv[0] = Make(BoltA, 10);
             h.m_Equip[RHand] = Make(GreatSword, 1);
         },
         Inv(0), LHand, false, [](H& h, L&) { EXPECT_EQ(10u, h.m_Equip[LHand].m_Count); }},
        {"quarrels of type 85 beside it",
         [](H& h, L&) {
             // Same category and same sword as before; only the type number differs, and that
             // alone gets the quarrels refused.
             h.m_Inv[0] = Make(BoltB, 10);
             h.m_Equip[RHand] = Make(GreatSword, 1);
         },
         Inv(0), LHand, true, [](H& h, L&) { EXPECT_EQ(10u, h.m_Inv[0].m_Count); }},
        {"a helm while a two-handed sword is held",
         [](H& h, L&) {
             h.m_Inv[0] = Make(Helm, 1);
             h.m_Equip[RHand] = Make(GreatSword, 1);
         },
         Inv(0), Head, true, [](H& h, L&) { EXPECT_EQ(0u, h.m_Equip[Head].m_Count); }},
        {"a javelin while the other hand holds a shield",
         [](H& h, L&) {
             // This pair tries the javelin and the shield in both orders, since the rule must hold
             // whichever of them is in the hand first.
             h.m_Inv[0] = Make(Javelin, 1);
             h.m_Equip[LHand] = Make(Shield, 1);
         },
         Inv(0), RHand, true, [](H& h, L&) { EXPECT_EQ(1u, h.m_Inv[0].m_Count); }},
        {"a shield while the other hand holds a javelin",
         [](H& h, L&) {
             h.m_Inv[0] = Make(Shield, 1);
             h.m_Equip[RHand] = Make(Javelin, 1);
         },
         Inv(0), LHand, true, [](H& h, L&) { EXPECT_EQ(1u, h.m_Inv[0].m_Count); }},
        {"a corpse into a hand", [](H& h, L&) { h.m_Inv[0] = Make(CItem::CorpseBase, 1); }, Inv(0), RHand, true,
         [](H& h, L&) { EXPECT_EQ(1u, h.m_Inv[0].m_Count); }},
        {"equipment back into the inventory", [](H& h, L&) { h.m_Equip[Head] = Make(Helm, 1); }, Head, Inv(3), false,
         [](H& h, L&) {
             EXPECT_EQ(0u, h.m_Equip[Head].m_Count);
             EXPECT_EQ(Helm, h.m_Inv[3].m_Type);
         }},
        {"equipment to the floor", [](H& h, L&) { h.m_Equip[RHand] = Make(Sword, 1); }, RHand, Floor(0), false,
         [floorAt](H& h, L& l) {
             EXPECT_EQ(0u, h.m_Equip[RHand].m_Count);
             EXPECT_EQ(Sword, floorAt(l, 0).m_Type);
         }},
        {"a herb into the sack", [](H& h, L&) { h.m_Inv[0] = Make(Herb, 3); }, Inv(0), Sack(0), false,
         [](H& h, L&) {
             // The sack is a list that grows with the drop, so an empty sack has no entry 0 until
             // now.
             ASSERT_EQ(1u, h.m_Sack.size());
             EXPECT_EQ(3u, h.m_Sack[0].m_Count);
         }},
        {"a stone into the sack", [](H& h, L&) { h.m_Inv[0] = Make(Stone, 3); }, Inv(0), Sack(0), true,
         [](H& h, L&) { EXPECT_TRUE(h.m_Sack.empty()); }},
        {"a corpse onto an empty sack place", [](H& h, L&) { h.m_Inv[0] = Make(CItem::CorpseBase, 1); }, Inv(0),
         Sack(0), false, [](H& h, L&) { EXPECT_EQ(1u, h.m_Sack.size()); }},
        {"the sack to the inventory", [](H& h, L&) { h.m_Sack.push_back(Make(Herb, 2)); }, Sack(0), Inv(4), false,
         [](H& h, L&) {
             EXPECT_TRUE(h.m_Sack.empty());
             EXPECT_EQ(2u, h.m_Inv[4].m_Count);
         }},
        {"the inventory to the floor", [](H& h, L&) { h.m_Inv[0] = Make(Stone, 6); }, Inv(0), Floor(3), false,
         [floorAt](H& h, L& l) {
             // Dropped on the fourth floor cell, the stones still become stack 0: the floor is a
             // list, and the cell aimed at doesn't fix the position in it.
             EXPECT_EQ(0u, h.m_Inv[0].m_Count);
             EXPECT_EQ(6u, floorAt(l, 0).m_Count);
         }},
        {"onto a floor stack at the 32-bit limit: a stack of its own",
         [](H& h, L& l) {
             // The inventory refuses such a sum, but the floor can hold any kind twice, so the
             // drop is accepted and the two stacks stay apart.
             h.m_Inv[0] = Make(Bread, 0x20);
             l.AddItem(HeroX, HeroY, Make(Bread, Full - 0x10));
         },
         Inv(0), Floor(0), false,
         [](H& h, L& l) {
             EXPECT_EQ(0u, h.m_Inv[0].m_Count);
             ASSERT_EQ(2u, l.GetItemCount(HeroX, HeroY));
             EXPECT_EQ(Full - 0x10, l.GetItem(HeroX, HeroY, 0)->m_Count);
             EXPECT_EQ(0x20u, l.GetItem(HeroX, HeroY, 1)->m_Count);
         }},
        {"into the sack beside an entry at the limit: an entry of its own",
         [](H& h, L&) {
             // The sack acts like the floor here: the full entry isn't touched and a second one is
             // appended.
             h.m_Inv[0] = Make(Herb, 0x20);
             h.m_Sack.push_back(Make(Herb, Full));
         },
         Inv(0), Sack(0), false,
         [](H& h, L&) {
             ASSERT_EQ(2u, h.m_Sack.size());
             EXPECT_EQ(0x20u, h.m_Sack[1].m_Count);
         }},
        {"the floor to the inventory", [](H&, L& l) { l.AddItem(HeroX, HeroY, Make(Bread, 2)); }, Floor(0), Inv(9),
         false,
         [](H& h, L& l) {
             EXPECT_EQ(2u, h.m_Inv[9].m_Count);
             EXPECT_EQ(0u, l.GetItemCount(HeroX, HeroY));
         }},
        {"the floor to the sack", [](H&, L& l) { l.AddItem(HeroX, HeroY, Make(Herb, 5)); }, Floor(0), Sack(0), false,
         [](H& h, L& l) {
             ASSERT_EQ(1u, h.m_Sack.size());
             EXPECT_EQ(0u, l.GetItemCount(HeroX, HeroY));
         }},
        {"an anvil too heavy to carry", [](H&, L& l) { l.AddItem(HeroX, HeroY, Make(Anvil, 1, 0, 500)); }, Floor(0),
         Inv(0), true,
         [](H& h, L& l) {
             // The weight of 500 stops the anvil at the inventory, and it has to be back on the
             // floor after the release.
             EXPECT_EQ(0u, h.m_Inv[0].m_Count);
             ASSERT_EQ(1u, l.GetItemCount(HeroX, HeroY));
             EXPECT_EQ(Anvil, l.GetItem(HeroX, HeroY, 0)->m_Type);
         }},
    };
    for (const TDragCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The hero and the location are shared by all the cases, so what an earlier one left
        // behind must go first.
        for (CItem& item : hero.m_Inv)
            item.Clear();
        for (CItem& item : hero.m_Equip)
            item.Clear();
        hero.m_Sack.clear();
        game.m_Loc.RemoveAllItems(HeroX, HeroY, false);
        row.setup(hero, game.m_Loc);
        Open(INV_BROWSE);
        // Taken before the drag, so the comparison afterwards shows whether the drag itself
        // reported anything.
        const size_t logged = game.m_Log.size(), important = game.m_Important.size();
        bool refused = false, marked = false;
        unsigned highlight = 0;
        Drag(row.from, row.to, [&] {
            refused = window->IsDropRefused();
            marked = window->IsDropMarked();
            const qv::CPoint at = Cell(row.to);
            // If no frame can be taken, highlight stays 0 and both colour checks below fail, so a
            // lost picture can't pass unnoticed.
            if (video::IImage* shot = gui.frame(refused ? "inv_drag_refused" : "inv_drag_accepted")) {
                // Cell returns the centre, so this is a pixel 2 to the right of and 2 below the
                // cell's top left corner.
                highlight = CGuiTestDevice::rgb(shot, at.x - 14, at.y - 14);
                shot->drop();
            }
        });
        EXPECT_TRUE(marked);
        EXPECT_EQ(row.refused, refused);
        // The refused slot is red, an accepting one blue; nothing is reported either way.
        const unsigned red = highlight >> 16 & 0xFF, blue = highlight & 0xFF;
        // The margin of 0x30 asks for a clear difference between red and blue without fixing the
        // exact shade.
        if (row.refused)
            EXPECT_GT(red, blue + 0x30) << std::hex << highlight;
        else
            EXPECT_GT(blue, red + 0x30) << std::hex << highlight;
        EXPECT_EQ(0u, window->GetDragItem().m_Count);
        EXPECT_EQ(logged, game.m_Log.size());
        EXPECT_EQ(important, game.m_Important.size());
        row.check(hero, game.m_Loc);
    }
}

// Follows a unique ring through its life: putting it on adds its bonuses, resting the pointer on
// it brings up the box, and taking it off removes the bonuses.
TEST_F(CInvTest, UniqueBonusesComeWithTheItemAndShowOnHover)
{
    // Four of the seven rows show up in the box. {1, 0, 3, 0} becomes strength +3, {3, 2, 4, 0}
    // skill 2 +4 and {4, 1, 10, 0} fire resistance +10, which is also what the hero's value must
    // rise by.
    game.m_UniqueBonus[BonusSet] = {{1, 0, 3, 0}, {3, 2, 4, 0}, {4, 1, 10, 0}, {4, 6, 5, 0},
                                    {0, 0, 0, 0}, {12, 0, 0, 0}, {8, 0, 0, 0}};
    hero.m_Inv[0] = Make(StarRing, 1);
    hero.m_Inv[1] = Make(Ring, 1);
    const uint8_t fire = hero.m_FireRes;
    Open(INV_BROWSE);
    Drag(Inv(0), LRing);
    EXPECT_EQ(fire + 10, hero.m_FireRes);

    // From here the window sees the time in host->now, so the delay can be tested to the
    // millisecond without waiting.
    host->fixedTime = true;
    host->now = 10000;
    const qv::CPoint ring = Cell(LRing), plain = Cell(Inv(1));
    gui.moveTo(plain.x, plain.y);
    // The hover over the ring begins at 10000. At 10999 it has lasted 999 ms and there is no box
    // yet; at 11000 the full second is reached.
    gui.moveTo(ring.x, ring.y);
    host->now = 10999;
    host->boxLines.clear();
    gui.show("inv_unique_999ms");
    EXPECT_TRUE(host->boxLines.empty());
    host->now = 11000;
    gui.show("inv_unique_box");
    // The item's name and the attribute are registered in small letters; the box begins these
    // lines with a capital.
    const std::vector<std::wstring> lines = {L"Star ring", L"", L"Strength +3", L"skill 2 +4",
                                             L"STR_GAME_RES_N_FIRE +10", L"STR_BONUS_VAMPIRISM"};
    EXPECT_EQ(lines, host->boxLines);
    // A plain ring shows no box.
    gui.moveTo(plain.x, plain.y);
    // Two seconds have passed over the plain ring, twice the delay, so the missing box is due to
    // the item and not to the time.
    host->now = 13000;
    host->boxLines.clear();
    gui.show("inv_plain_ring");
    EXPECT_TRUE(host->boxLines.empty());

    // Taking the ring off takes its bonuses away.
    host->fixedTime = false;
    Drag(LRing, Inv(5));
    EXPECT_EQ(fire, hero.m_FireRes);
    EXPECT_EQ(StarRing, hero.m_Inv[5].m_Type);
}

// Tries to take off the same cursed helm twice: it stays on both times, and the important message
// appears the first time only.
TEST_F(CInvTest, ACursedItemStaysOnAndTheCurseIsReportedOnlyWhenFoundOut)
{
    hero.m_Equip[Head] = Make(Helm, 1);
    // The curse is set without FLG_BLESS_KNOWN, so the hero doesn't know about it before he tries.
    hero.m_Equip[Head].m_Flags = FLG_CURSED;
    Open(INV_BROWSE);
    Drag(Head, Inv(0));
    EXPECT_EQ(1u, hero.m_Equip[Head].m_Count);
    EXPECT_EQ(0u, hero.m_Inv[0].m_Count);
    ASSERT_EQ(1u, game.m_Important.size());
    EXPECT_EQ(0u, game.m_Important[0].find(L"cursed "));
    // By now the curse is known, so the second attempt fails in silence.
    Drag(Head, Inv(0));
    EXPECT_EQ(1u, game.m_Important.size());
    EXPECT_EQ(1u, hero.m_Equip[Head].m_Count);
}

// Divides a stack of five with three different answers and then repeats the drag without Shift as
// the counterpart.
TEST_F(CInvTest, ShiftDividesAStackThroughTheNumberPrompt)
{
    const struct {
        unsigned answer;
        uint32_t back, dropped;
    } rows[] = {{2, 3, 2}, {0, 5, 0}, {5, 0, 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        for (CItem& item : hero.m_Inv)
            item.Clear();
        hero.m_Inv[0] = Make(Bread, 5);
        Open(INV_BROWSE);
        // The host gives this as the player's answer when the window asks for a number.
        host->numbers = {row.answer};
        host->prompts.clear();
        host->promptRanges.clear();
        // Shift held alone while the item is let go, as a player does.
        Drag(Inv(0), Inv(6), [&] {
            gui.client.key(XK_Shift_L, true);
            gui.pump();
        });
        // Released in each round, or the next drag would already start with Shift down.
        gui.client.key(XK_Shift_L, false);
        gui.pump();
        ASSERT_EQ(1u, host->prompts.size());
        EXPECT_EQ(std::wstring(L"divide 5 bread"), host->prompts[0]);
        EXPECT_EQ(0u, host->promptRanges[0].minimum);
        EXPECT_EQ(5u, host->promptRanges[0].maximum);
        EXPECT_EQ(row.back, hero.m_Inv[0].m_Count);
        EXPECT_EQ(row.dropped, hero.m_Inv[6].m_Count);
    }
    // Without Shift the whole stack moves and nothing is asked.
    for (CItem& item : hero.m_Inv)
        item.Clear();
    hero.m_Inv[0] = Make(Bread, 5);
    Open(INV_BROWSE);
    host->prompts.clear();
    Drag(Inv(0), Inv(6));
    EXPECT_TRUE(host->prompts.empty());
    EXPECT_EQ(5u, hero.m_Inv[6].m_Count);
}

TEST_F(CInvTest, ReadEatAndDipGoThroughTheHerosItemUses)
{
    host->useOn = true;
    // Reading closes the window, unless the item asks for another mode.
    hero.m_Inv[0] = Make(Stone, 1);
    Open(INV_READ);
    Click(Inv(0));
    ASSERT_EQ(1u, host->use.calls.size());
    EXPECT_EQ("read", host->use.calls[0].what);
    EXPECT_FALSE(IsOpen());
    // The recorder now asks for identify mode in reply to a read, so the second click must leave
    // the window open in that mode.
    host->use.readMode = INV_IDENTIFY;
    Open(INV_READ);
    Click(Inv(0));
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(INV_IDENTIFY, window->GetMode());
    EXPECT_EQ(std::wstring(L"STR_HELP_IDENTIFY"), window->GetHelpLine()->getText());

    // Eating on the floor removes one piece of the stack the hero ate from.
    game.m_Loc.AddItem(HeroX, HeroY, Make(Bread, 3));
    Open(INV_EATDRINK);
    host->use.calls.clear();
    Click(Floor(0));
    ASSERT_EQ(1u, host->use.calls.size());
    EXPECT_TRUE(host->use.calls[0].onFloor);
    EXPECT_EQ(2u, FloorItem(0)->m_Count);
    EXPECT_FALSE(IsOpen());

    // Dipping: the item chosen on floor page 2, the liquid in the inventory.
    game.m_Loc.RemoveAllItems(HeroX, HeroY, false);
    // Different durabilities keep the twenty stones apart, which fills a second floor page.
    for (uint16_t n = 0; n < 20; ++n)
        game.m_Loc.AddItem(HeroX, HeroY, Make(Stone, 1, static_cast<uint16_t>(100 + n)));
    hero.m_Inv[2] = Make(Potion, 2);
    host->use.calls.clear();
    // Tells the recorder to report the liquid as used up, which must cost one potion of the two.
    host->use.dipUsesUp = true;
    Open(INV_DIP_ITEM);
    window->GetFloorBar()->setPos(1);
    Click(Floor(0));
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(INV_DIP_LIQUID, window->GetMode());
    // Choosing the item switches to the liquid step and turns the floor back to its first page.
    EXPECT_EQ(0, window->GetFloorBar()->getPos());
    gui.show("inv_mode_7_dip");
    Click(Inv(2));
    ASSERT_EQ(1u, host->use.calls.size());
    EXPECT_EQ("dip", host->use.calls[0].what);
    // 116 belongs to stack 16, the first one on page 2. The choice has to survive the page change;
    // taken from the page now showing it would be 100.
    EXPECT_EQ(116, host->use.calls[0].item.m_Durability);
    EXPECT_EQ(Potion, host->use.calls[0].other.m_Type);
    EXPECT_EQ(1u, hero.m_Inv[2].m_Count);
    EXPECT_FALSE(IsOpen());
}

// The window has to look again at what lies in the slot after the item use returns, before it
// takes a piece.
TEST_F(CInvTest, AnItemMovedAwayWhileItWasUsedIsNotTaken)
{
    // The use moves the eaten stack and puts another kind in its slot, as a window opened from
    // it might: the window then takes nothing.
    struct CMovingUse : ktest::CRecordingItemUse {
        // item refers to the hero's own slot 0, so assigning to it replaces what the window is
        // about to take from. Returning true reports the food as eaten.
        bool Eat(CItem& item, bool, bool) override
        {
            CGameContext* context = GameContext();
            context->m_pHero->m_Inv[5] = item;
            item = Make(Stone, 4);
            return true;
        }
    };
    hero.m_Inv[0] = Make(Bread, 3);
    Open(INV_EATDRINK);
    CMovingUse moving;
    struct CHostWithUse : CTestInvHost {
        using CTestInvHost::CTestInvHost;
        IHeroItemUse* ItemUse() override { return other; }
        IHeroItemUse* other = nullptr;
    } custom(gui.device);
    custom.other = &moving;
    // Set after the window was opened, so the click shows that the window asks the current host
    // for item uses.
    CInv::SetHost(&custom);
    Click(Inv(0));
    // custom ends with the test body, before TearDown runs, so the static pointer must be moved
    // off it here.
    CInv::SetHost(host.get());
    // Four stones and three loaves: neither the new content of the slot nor the moved stack has
    // lost a piece.
    EXPECT_EQ(4u, hero.m_Inv[0].m_Count);
    EXPECT_EQ(3u, hero.m_Inv[5].m_Count);
}

// Goes through the three modes that act on the clicked cell itself. Identify and uncurse return to
// browsing; choosing closes the window and leaves its result in the static selection.
TEST_F(CInvTest, IdentifyUncurseAndChoose)
{
    game.m_Loc.AddItem(HeroX, HeroY, Make(Sword, 1));
    Open(INV_IDENTIFY);
    Click(Floor(0));
    EXPECT_EQ(FLG_BLESS_KNOWN | FLG_IDENTIFIED, FloorItem(0)->m_Flags & (FLG_BLESS_KNOWN | FLG_IDENTIFIED));
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(INV_BROWSE, window->GetMode());

    hero.m_Inv[0] = Make(Helm, 1);
    // The helm is cursed and known to be so. Lifting the curse must clear that one flag and keep
    // the knowledge.
    hero.m_Inv[0].m_Flags = FLG_CURSED | FLG_BLESS_KNOWN;
    hero.m_Inv[1] = Make(Helm, 1);
    hero.m_Inv[1].m_Flags = FLG_BLESS_KNOWN;
    window->Init(INV_UNCURSE);
    Click(Inv(0));
    EXPECT_EQ(FLG_BLESS_KNOWN, hero.m_Inv[0].m_Flags);
    // The click before has put the window back into browse mode, so uncurse has to be set again.
    // The helm clicked now has no curse and must come out unchanged.
    window->Init(INV_UNCURSE);
    Click(Inv(1));
    EXPECT_EQ(FLG_BLESS_KNOWN, hero.m_Inv[1].m_Flags);
    EXPECT_EQ(INV_BROWSE, window->GetMode());

    // Choice mode starts with no choice; Escape leaves none, a click chooses and closes.
    window->SetSel(Inv(0));
    ASSERT_TRUE(CInv::m_Sel.IsValid());
    Open(INV_CHOOSE);
    EXPECT_FALSE(CInv::m_Sel.IsValid());
    gui.tap(XK_Escape);
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(CInv::m_Sel.IsValid());
    Open(INV_CHOOSE);
    Click(Inv(1));
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(CItemRef::IRP_INVENTORY, CInv::m_Sel.m_Place);
    EXPECT_EQ(1u, CInv::m_Sel.m_Index);
    EXPECT_EQ(&hero.m_Inv[1], CInv::m_Sel.m_pItem);
}

// SelDestroy removes one piece of the chosen stack after the window has closed, even if the hero
// has walked on.
TEST_F(CInvTest, SelDestroyTakesFromTheCellTheChoiceWasMadeOn)
{
    game.m_Loc.AddItem(HeroX, HeroY, Make(Stone, 3));
    // An equal stack on the cell the hero walks to, so that taking from the wrong cell would show.
    game.m_Loc.AddItem(5, 5, Make(Stone, 3));
    Open(INV_CHOOSE);
    Click(Floor(0));
    hero.m_PosX = 5;
    hero.m_PosY = 5;
    CInv::SelDestroy();
    // One piece is gone from the cell the choice was made on: 3 - 1 = 2.
    EXPECT_EQ(2u, FloorItem(0)->m_Count);
    EXPECT_EQ(3u, FloorItem(0, 5, 5)->m_Count);
    // A selection whose place holds nothing any more removes nothing.
    game.m_Loc.RemoveAllItems(HeroX, HeroY, false);
    CInv::SelDestroy();
    EXPECT_EQ(3u, FloorItem(0, 5, 5)->m_Count);
}

// Checks the arithmetic without a window. The price per point is the value divided by the full
// durability, in whole numbers, then doubled; the payment covers as many points as the money
// allows.
TEST_F(CInvTest, RepairPricesAndPayments)
{
    auto mace = [](uint16_t durability) { return Make(Mace, 1, durability); };
    // 100 / 50 * 2 = 4 gold for each point.
    EXPECT_EQ(4u, CInv::GetRepairCost(mace(30)));
    const struct {
        uint16_t durability;
        uint32_t money, payment;
    } rows[] = {{30, 200, 80}, {30, 50, 48}, {30, 3, 0}, {50, 1000, 0}, {60, 1000, 0}, {0, Full, 200}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.durability);
        EXPECT_EQ(row.payment, CInv::CalcRepairPayment(row.money, mace(row.durability)));
    }
    // Above the type's durability, or at it: nothing to repair and no price.
    EXPECT_EQ(Full, CInv::GetRepairCost(mace(50)));
    EXPECT_EQ(Full, CInv::GetRepairCost(mace(60)));
    EXPECT_EQ(Full, CInv::GetRepairCost(Make(Bread, 1, 3)));
    EXPECT_EQ(Full, CInv::GetRepairCost(Make(CItem::CorpseBase, 1, 3)));
    // A price that would pass 32 bits saturates below the "not repairable" answer, and the
    // payment never wraps.
    game.m_Info.items[Mace].value = Full;
    game.m_Info.items[Mace].durab = 1;
    // Twice the value would pass 32 bits. The result stops one below Full, because Full itself
    // means that there is nothing to repair.
    EXPECT_EQ(Full - 1, CInv::GetRepairCost(mace(0)));
    EXPECT_EQ(Full - 1, CInv::CalcRepairPayment(Full, mace(0)));
    game.m_Info.items[Mace].durab = 3;
    // Three points are missing at 0xAAAAAAAA each, and their sum would wrap. The money is enough
    // for one point, so the payment equals the price of one.
    EXPECT_EQ((Full / 3) * 2, CInv::GetRepairCost(mace(0)));
    EXPECT_EQ((Full / 3) * 2, CInv::CalcRepairPayment(Full, mace(0)));
    // A value below the durability: repaired in full for nothing.
    game.m_Info.items[Mace].value = 10;
    game.m_Info.items[Mace].durab = 50;
    // 10 / 50 is 0 in whole numbers. A price of 0 means free, quite unlike Full, and even a hero
    // without money gets the mace mended.
    EXPECT_EQ(0u, CInv::GetRepairCost(mace(30)));
    EXPECT_EQ(0u, CInv::CalcRepairPayment(0, mace(30)));
}

// Repairs through real clicks: first from the inventory with enough, too little and next to no
// gold, then a split stack with no room left, then an item and its payment both in the sack.
TEST_F(CInvTest, TheRepairClick)
{
    const struct {
        uint32_t gold;
        uint16_t durability;
        uint32_t goldLeft;
        const wchar_t* message;
    } rows[] = {{200, 50, 120, L" repaired mace"}, {50, 42, 2, L" repaired mace"}, {3, 30, 3, L" STR_GAME_MSG_NO_GOLD"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.gold);
        for (CItem& item : hero.m_Inv)
            item.Clear();
        hero.m_Inv[0] = Make(Mace, 1, 30);
        hero.m_Inv[1] = Make(Gold, row.gold);
        Open(INV_REPAIR);
        Click(Inv(0));
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(row.durability, hero.m_Inv[0].m_Durability);
        EXPECT_EQ(row.goldLeft, hero.GetTotalGoldAmount());
        // The window has closed by now, but its text can still be read through the fixture's
        // reference. The info box puts a space before the message, which the log entry doesn't
        // have.
        EXPECT_EQ(std::wstring(row.message), InfoText());
        // The window closes at once, so the game's log has the message too.
        ASSERT_FALSE(game.m_Log.empty());
        EXPECT_EQ(std::wstring(row.message).substr(1), game.m_Log.back().first);
    }
    // A piece split off a stack that finds no room in the inventory goes onto the hero's cell.
    for (unsigned k = 0; k < CHero::InvSlots; ++k)
        hero.m_Inv[k] = Make(Stone, 1, static_cast<uint16_t>(200 + k));
    // With each slot taken and two maces in one stack, the piece that gets mended can't stay in
    // the stack or move to a free slot. It costs 80 of the 500 gold.
    hero.m_Inv[0] = Make(Mace, 2, 30);
    hero.m_Inv[1] = Make(Gold, 500);
    Open(INV_REPAIR);
    Click(Inv(0));
    EXPECT_EQ(1u, hero.m_Inv[0].m_Count);
    EXPECT_EQ(30, hero.m_Inv[0].m_Durability);
    ASSERT_EQ(1u, FloorCount());
    EXPECT_EQ(Mace, FloorItem(0)->m_Type);
    EXPECT_EQ(50, FloorItem(0)->m_Durability);
    EXPECT_EQ(420u, hero.GetTotalGoldAmount());
    // The gold in the sack is taken after the clicked sack item was mended.
    for (CItem& item : hero.m_Inv)
        item.Clear();
    // The herb carries the same flag value; mace and gold get it here because this part keeps both
    // in the sack.
    game.m_Info.items[Mace].flags = 0x02;
    game.m_Info.items[Gold].flags = 0x02;
    // The 80 gold is exactly the price and lies before the mace, so paying uses up entry 0 while
    // entry 1 is the one being mended.
    hero.m_Sack = {Make(Gold, 80), Make(Mace, 1, 30)};
    Open(INV_REPAIR);
    Click(Sack(1));
    const CItem* mended = nullptr;
    // Looks for the mace by type, since its index may shift once the gold entry is gone.
    for (const CItem& entry : hero.m_Sack)
        if (entry.m_Type == Mace && entry.m_Count != 0)
            mended = &entry;
    ASSERT_NE(nullptr, mended);
    EXPECT_EQ(50, mended->m_Durability);
    EXPECT_EQ(0u, hero.GetTotalGoldAmount());
}

// Covers three ways a drag can end without a drop: a second press, a slot that has been filled in
// the meantime, and closing the window.
TEST_F(CInvTest, ItemsOnTheCursorAreNeverLost)
{
    // A press while an item is still on the cursor puts it back before the new drag starts.
    hero.m_Inv[0] = Make(Sword, 1);
    hero.m_Inv[1] = Make(Bread, 2);
    Open(INV_BROWSE);
    Send(Inv(0), MK_LEFT_DOWN);
    ASSERT_EQ(Sword, window->GetDragItem().m_Type);
    // There was no release in between, so the sword is still on the cursor when this press
    // arrives.
    Send(Inv(1), MK_LEFT_DOWN);
    EXPECT_EQ(Bread, window->GetDragItem().m_Type);
    EXPECT_EQ(Sword, hero.m_Inv[0].m_Type);
    EXPECT_EQ(1u, hero.m_Inv[0].m_Count);
    // Its slot holds another kind by the time it goes back: it goes onto the hero's cell.
    hero.m_Inv[1] = Make(Stone, 1);
    // The bread is still being dragged and its slot now holds a stone, so it can neither join nor
    // replace what is there.
    window->Hide();
    EXPECT_EQ(Stone, hero.m_Inv[1].m_Type);
    ASSERT_EQ(1u, FloorCount());
    EXPECT_EQ(Bread, FloorItem(0)->m_Type);
    EXPECT_EQ(2u, FloorItem(0)->m_Count);
    // Closing the window while dragging puts the item back.
    Open(INV_BROWSE);
    Send(Inv(0), MK_LEFT_DOWN);
    gui.tap(XK_Escape);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Sword, hero.m_Inv[0].m_Type);
}

// A pane's page position is kept while the number of stacks is unchanged and goes back to the
// start when that number changes.
TEST_F(CInvTest, PanesJumpToTheirFirstPageWhenTheirCountChanges)
{
    for (uint16_t n = 0; n < 20; ++n)
        game.m_Loc.AddItem(HeroX, HeroY, Make(Stone, 1, static_cast<uint16_t>(100 + n)));
    for (uint16_t n = 0; n < 9; ++n)
        hero.m_Sack.push_back(Make(Herb, 1, static_cast<uint16_t>(n)));
    // Durability 105 matches floor stack 5, so the stone joins it wherever it is dropped and the
    // floor stays at 20 stacks.
    hero.m_Inv[0] = Make(Stone, 1, 105);
    Open(INV_BROWSE);
    // Nine herbs against eight sack cells on a page make two pages.
    EXPECT_EQ(1, window->GetSackBar()->getMax());
    window->GetFloorBar()->setPos(1);
    window->GetSackBar()->setPos(1);
    gui.show("inv_floor_page_2");
    // Joining an existing floor stack leaves the pages.
    Drag(Inv(0), Floor(0));
    EXPECT_EQ(1, window->GetFloorBar()->getPos());
    EXPECT_EQ(2u, FloorItem(5)->m_Count);
    // A new sack entry shows the first pages again.
    hero.m_Inv[1] = Make(Herb, 1, 99);
    // No herb in the sack has durability 99, so this becomes a tenth entry. Both bars return to 0,
    // although the floor itself hasn't changed.
    Drag(Inv(1), Sack(0));
    EXPECT_EQ(0, window->GetFloorBar()->getPos());
    EXPECT_EQ(0, window->GetSackBar()->getPos());
    EXPECT_EQ(10u, hero.m_Sack.size());
}

} // namespace
