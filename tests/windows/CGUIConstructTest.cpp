// The crafting window on a real OpenGL device under Xvfb with a hero of the test: its panes and
// ids, presses with real clicks (with the Shift key held for the number prompt), the recipes and
// their rolls, the description under the pointer, and its closing with items of every kind on the
// table: stacks back to the hero whole, what finds no room on his cell, never lost.

#include "windows/CGUIConstruct.h"

#include "QVLib/CException.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUIStaticText.h"
#include "windows/IConstructHost.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"
#include "common/HeroTestSupport.h"
#include "common/ScratchDir.h"

#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// A real window is driven with mouse and key events at screen positions worked out from its
// layout, and the results are read from the hero, the table slots, the log and the hero's map
// cell. The window draws and asks for numbers through CTestHost, which paints plain squares and
// records each prompt. The fixture holds a reference to the windows it opens, so a test can still
// read a table after its window has closed. The game's string table is global and is set and
// cleared around each test; rolls are made predictable by reseeding the generator just before a
// press.
constexpr uint16_t Bladder = 92, Powder = 200, Tongs = 201, Spring = 202, Box = 203, BlastTrap = 204, GasTrap = 205;
constexpr uint16_t Pebble = 150; // kept in the sack
// These two types keep the "filler" entry that SetUp gives to unnamed items. Stone is type 0, so
// an empty slot has to be told by its count of 0 and not by its type.
constexpr uint16_t Sword = 1, Stone = 0;
constexpr unsigned EmptyCellColour = 0x404040u;

// An item's colour in the test's pictures.
unsigned ItemColour(uint16_t type)
{
    // The red part is fixed at 0x80, so no item can have the grey of an empty cell, whose red is
    // 0x40. For Spring, 202 * 37 = 7474 leaves 0x32 and 202 * 91 = 18382 leaves 0xCE, which gives
    // 0x8032CE.
    return 0x800000u | ((type * 37u) & 0xFFu) << 8 | ((type * 91u) & 0xFFu);
}

// Draws cells and items as plain squares, answers the number prompt from a script and reads
// the real Shift key.
class CTestHost : public IConstructHost {
public:
    explicit CTestHost(CGuiTestDevice& gui) : m_Gui(gui) {}
    void DrawCell(const qv::CPoint& at) override { Fill(at, EmptyCellColour); }
    void DrawItem(const CItem& item, const qv::CPoint& at, bool showCount) override
    {
        Fill(at, ItemColour(item.m_Type));
        if (showCount)
            ++m_CountsShown;
    }
    void DrawFrame(int, int, int, int) override { ++m_Frames; }
    // The prompt is kept as one line with its range and start value, for example "How many of 5
    // springs? 1..5 from 1". The answer is returned without a range check, so a test can also
    // answer 0, below the minimum.
    unsigned GetNumber(unsigned minimum, unsigned maximum, unsigned initial, const std::wstring& prompt) override
    {
        m_Asked.push_back(prompt + L" " + std::to_wstring(minimum) + L".." + std::to_wstring(maximum) + L" from " +
                          std::to_wstring(initial));
        return m_Answer;
    }
    // This is the device's own key state, so a Shift press sent by a test has to be pumped through
    // before it counts.
    bool IsShiftDown() const override { return m_Gui.device->isShiftDown(); }

    std::vector<std::wstring> m_Asked;
    unsigned m_Answer = 0;
    int m_Frames = 0;
    int m_CountsShown = 0;

private:
    // Cells and items fill the same 32 by 32 square, so one pixel at the centre tells which of
    // them was drawn last.
    void Fill(const qv::CPoint& at, unsigned rgb)
    {
        m_Gui.driver->draw2DRectangle(video::SColor(0xFF000000u | rgb), core::rect<s32>(at.x, at.y, at.x + 32, at.y + 32));
    }
    CGuiTestDevice& m_Gui;
};

// The plural is the name with an "s", as the number prompt shows it, and the article is "a", as in
// the logged "a blast trap".
TItemInfo Info(const wchar_t* name, uint8_t flags = 0)
{
    TItemInfo info;
    info.name = info.nameb = name;
    info.namem = info.namemd = std::wstring(name) + L"s";
    info.indefinite = L"a";
    info.weight = 1;
    info.durab = 10;
    info.flags = flags;
    return info;
}

// All but type, count and flags is fixed, so two items made here with the same type and flags
// belong on one stack.
CItem Item(uint16_t type, uint32_t count, uint8_t flags = 0)
{
    CItem item(type, count, false, flags, 0, MAT_NONE);
    return item;
}

// The window lies at (220, 15): screen centres of its cells and buttons.
int InvX(int k) { return 220 + 11 + 32 * (k % 3) + 16; }
// Slots run row by row in three columns of 32 pixels, and the last 16 leads to the cell's centre.
// Slot 4 is in column 1 and row 1, so its centre is at x = 220 + 11 + 32 + 16 = 279 and y = 15 +
// 45 + 32 + 16 = 108.
int InvY(int k) { return 15 + 45 + 32 * (k / 3) + 16; }
int SackY(int row) { return 15 + 45 + 32 * row + 16; }
constexpr int SackX = 220 + 115 + 16;
// Table slot 5 is in column 2 and row 1: x = 220 + 195 + 64 + 16 = 495 and y = 15 + 65 + 32 + 16 =
// 128.
int TableX(int k) { return 220 + 195 + 32 * (k % 3) + 16; }
int TableY(int k) { return 15 + 65 + 32 * (k / 3) + 16; }
// The offsets follow the button rectangles checked in PanesIdsAndTheSackPages: this one spans 195
// to 290 and 345 to 365, so half its size is 47 and 10. If the layout changes, these constants
// have to change with it.
constexpr int CloseX = 220 + 195 + 47, CloseY = 15 + 345 + 10;
constexpr int ConstructX = 220 + 195 + 47, ConstructY = 15 + 190 + 17;
constexpr int TitleCloseX = 220 + 325 - 11, TitleCloseY = 25;

class CGUIConstructTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<TItemInfo>& items = context.m_Info.items;
        // The table is indexed by item type, so its size must stay above the largest type used,
        // 205. The filler gives each type without a name of its own a valid entry.
        items.resize(210, Info(L"filler"));
        items[Bladder] = Info(L"bladder");
        items[Powder] = Info(L"powder");
        items[Tongs] = Info(L"tongs");
        items[Spring] = Info(L"spring");
        items[Box] = Info(L"box");
        items[BlastTrap] = Info(L"blast trap");
        items[GasTrap] = Info(L"gas trap");
        items[Pebble] = Info(L"pebble", 0x02);
        CStringResource& texts = context.m_Strings;
        texts.AddString(L"Close", L"STR_DLG_BTN_CLOSE");
        texts.AddString(L"How many of %s?", L"STR_OTHER_DIVIDE_ITEMS");
        texts.AddString(L"You have made %s.", L"STR_CONSTRUCT_SUCCESS");
        texts.AddString(L"Nothing came of it.", L"STR_CONSTRUCT_FAIL");
        // This installs a pointer to the fixture's own string table, so TearDown has to clear it
        // before the context is destroyed.
        CStringResource::SetGame(&texts);
        // The closing test looks for the items that found no room on this cell, (3, 4).
        hero().m_PosX = 3;
        hero().m_PosY = 4;
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
    }
    void TearDown() override
    {
        for (CGUIConstruct* window : windows) {
            // A window that closed itself has no parent any more; only one still attached is
            // removed here.
            if (window->getParent())
                window->remove();
            // Gives back the reference that Open took.
            window->drop();
        }
        CStringResource::SetGame(nullptr);
    }

    CHero& hero() { return context.Hero(); }

    CGUIConstruct* Open()
    {
        CGUIConstruct* window = new CGUIConstruct(gui.env, gui.env->getRootGUIElement(), L"Crafting", 1050, &host);
        // The extra reference keeps the object alive after the window removes itself, which the
        // checks of a closed window's table need. It is paired with the drop in TearDown, or with
        // the test's own drop if the test takes the window off the list.
        window->grab();
        windows.push_back(window);
        gui.pump();
        return window;
    }

    // The trap skill at a level, and the tongs in inventory slot 29.
    void ReadyTrapper(uint8_t level, uint8_t tongsFlags = 0)
    {
        hero().m_Skills[27].m_Level = level;
        hero().m_Inv[29] = Item(Tongs, 1, tongsFlags);
    }

    // A seed whose first roll of a chance of p + 1 in 101 comes out as wanted.
    static int SeedFor(uint32_t p, bool success)
    {
        // The search ends only if the wanted outcome is possible: asking for a failure with p =
        // 100 would find no seed. The roll has already been drawn when a seed is returned, so the
        // caller must reset the generator to it before using it.
        for (int seed = 1;; ++seed) {
            qv::CRnd::Reset(seed);
            if (qv::CRnd::Chance(p, 100) == success)
                return seed;
        }
    }

    unsigned Pixel(int x, int y)
    {
        video::IImage* shot = gui.frame("construct_pixels");
        // Without a picture the result is black, which is neither an item's colour nor that of an
        // empty cell.
        const unsigned rgb = shot ? CGuiTestDevice::rgb(shot, x, y) : 0;
        if (shot)
            shot->drop();
        return rgb;
    }

    ktest::ScratchDir dir;
    hero_test::CHeroContext context;
    CGuiTestDevice gui;
    // The host keeps a reference to gui, so gui has to be declared before it.
    CTestHost host{gui};
    std::vector<CGUIConstruct*> windows;
};

TEST_F(CGUIConstructTest, PanesIdsAndTheSackPages)
{
    // One entry more than the ten rows of the pane, so that a second page exists.
    hero().m_Sack.assign(11, Item(Pebble, 1));
    CGUIConstruct* window = Open();
    EXPECT_EQ(core::rect<s32>(220, 15, 545, 430), window->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(195, 345, 290, 365), window->getBodyCloseButton()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(195, 190, 290, 225), window->getConstructButton()->getRelativePosition());
    EXPECT_EQ(std::wstring(L"<construct>"), window->getConstructButton()->getText());
    EXPECT_EQ(core::rect<s32>(147, 45, 162, 365), window->getSackScroll()->getRelativePosition());
    EXPECT_EQ(1, window->getSackScroll()->getMax());
    ASSERT_EQ(2u, window->GetRecipes().size());
    EXPECT_EQ((std::vector<uint16_t>{Spring, Box, Bladder}), window->GetRecipes()[1].m_Ingredients);

    // Ids from 100 name inventory slots, from 200 visible sack rows and from 300 table slots; 0
    // means no cell. The points lie on the panes' outermost pixels and just beyond: x = 106 is
    // still column 2, as 11 + 3 * 32 = 107 is the first pixel outside. The point (106, 364) is
    // column 2 of row 9, so slot 29, id 129, with its corner at (75, 333).
    const struct {
        int x, y;
        uint16_t id;
        int posX, posY;
    } cells[] = {
        {11, 45, 100, 11, 45},   {106, 45, 102, 75, 45},  {11, 364, 127, 11, 333}, {106, 364, 129, 75, 333},
        {107, 45, 0, 0, 0},      {115, 45, 200, 115, 45}, {146, 364, 209, 115, 333}, {147, 100, 0, 0, 0},
        {195, 65, 300, 195, 65}, {290, 160, 308, 259, 129}, {291, 100, 0, 0, 0},  {195, 161, 0, 0, 0},
        {10, 45, 0, 0, 0},       {11, 44, 0, 0, 0},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(c.id, window->DetectID(qv::CPoint(c.x, c.y)));
        if (c.id != 0) {
            EXPECT_EQ(qv::CPoint(c.posX, c.posY), window->GetIDPos(c.id));
        }
    }
    EXPECT_EQ(qv::CPoint(-1, -1), window->GetIDPos(99));

    // The sack's second page shows entry 10; ids naming no slot give an empty item.
    hero().m_Sack[10].m_Count = 7;
    window->getSackScroll()->setPos(1);
    // The scroll position counts pages of ten, so at position 1 id 200 means entry 10 and id 201
    // entry 11, one past the end.
    EXPECT_EQ(7u, window->IDToRef(200).m_Count);
    EXPECT_EQ(0u, window->IDToRef(201).m_Count);
    // The addresses are compared because IDToRef must return the hero's own slot; a change made to
    // a copy would be lost.
    EXPECT_EQ(&hero().m_Inv[4], &window->IDToRef(104));
    // The inventory ends at id 129 and the table at 308, so these two ids are each one past their
    // pane. They give an empty item, while an id below 100 throws.
    EXPECT_EQ(0u, window->IDToRef(130).m_Count);
    EXPECT_EQ(0u, window->IDToRef(309).m_Count);
    EXPECT_THROW(window->IDToRef(99), qv::CException);
    try {
        window->IDToRef(7);
    } catch (qv::CException& e) {
        EXPECT_EQ(L"Unknown ID in inventory - CGUIConstruct::IDToRef (ID=7)", e.GetShortMessage());
    }

    // Ten entries fill exactly one page and need no scrolling, 11 need a second page and 21 a
    // third, so the maximum is 0, 1 and 2. The position was left at 1 above and has to return to 0
    // once the sack has shrunk to one page.
    for (size_t entries : {0u, 10u, 11u, 21u}) {
        hero().m_Sack.assign(entries, Item(Pebble, 1));
        window->UpdateScrollbars();
        EXPECT_EQ(entries == 21 ? 2 : entries == 11 ? 1 : 0, window->getSackScroll()->getMax()) << entries;
        EXPECT_EQ(0, window->getSackScroll()->getPos());
    }
}

TEST_F(CGUIConstructTest, PressesMoveOneItemBetweenTheHeroAndTheTable)
{
    hero().m_Inv[0] = Item(Spring, 5);
    hero().m_Inv[1] = Item(Box, 1);
    hero().m_Sack = {Item(Pebble, 4)};
    CGUIConstruct* window = Open();

    // Three presses on a stack of five: one item in each of three table slots.
    for (int i = 0; i < 3; ++i)
        gui.click(InvX(0), InvY(0));
    // Single items do not join an equal one already on the table; each press takes the next free
    // slot, and 5 - 3 = 2 stay behind.
    EXPECT_EQ(2u, hero().m_Inv[0].m_Count);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(Spring, window->GetTableItem(slot).m_Type) << slot;
        EXPECT_EQ(1u, window->GetTableItem(slot).m_Count) << slot;
    }
    // What the table shows, in the pixels of the test's pictures.
    EXPECT_TRUE(CGuiTestDevice::near(ItemColour(Spring), Pixel(TableX(2), TableY(2))));
    EXPECT_TRUE(CGuiTestDevice::near(EmptyCellColour, Pixel(TableX(3), TableY(3))));
    EXPECT_TRUE(CGuiTestDevice::near(ItemColour(Box), Pixel(InvX(1), InvY(1))));

    // A sack entry goes to the table too; a right press works as a left one.
    gui.moveTo(SackX, SackY(0));
    // Button 3 is the right button in X11. Press and release are pumped one after the other so
    // that the window handles each as its own event.
    gui.client.button(3, true);
    gui.pump();
    gui.client.button(3, false);
    gui.pump();
    EXPECT_EQ(3u, hero().m_Sack[0].m_Count);
    EXPECT_EQ(Pebble, window->GetTableItem(3).m_Type);

    // A table item back: onto the equal stack; the pebble back into its sack entry.
    gui.click(TableX(1), TableY(1));
    // The stack grows from 2 to 3 while table slots 0 and 2 keep their springs: taking an item out
    // does not move the others up.
    EXPECT_EQ(3u, hero().m_Inv[0].m_Count);
    EXPECT_EQ(0u, window->GetTableItem(1).m_Count);
    gui.click(TableX(3), TableY(3));
    EXPECT_EQ(4u, hero().m_Sack[0].m_Count);
    EXPECT_EQ(0u, window->GetTableItem(3).m_Count);

    // Empty cells and places outside the panes move nothing.
    gui.click(InvX(5), InvY(5));
    gui.click(TableX(8), TableY(8));
    gui.click(300, 300);
    gui.click(SackX, SackY(4));
    EXPECT_EQ(3u, hero().m_Inv[0].m_Count);
    EXPECT_EQ(1u, hero().m_Inv[1].m_Count);
    EXPECT_EQ(4u, hero().m_Sack[0].m_Count);

    // A full table takes nothing more.
    for (int slot = 0; slot < CGUIConstruct::TableSlots; ++slot)
        if (window->GetTableItem(slot).m_Count == 0)
            window->TableItem(slot) = Item(Stone, 1);
    // All nine slots are taken now, the springs in 0 and 2 and the box-free rest by stones, so
    // neither an inventory press nor a sack press may reduce its stack.
    gui.click(InvX(1), InvY(1));
    gui.click(SackX, SackY(0));
    EXPECT_EQ(1u, hero().m_Inv[1].m_Count);
    EXPECT_EQ(4u, hero().m_Sack[0].m_Count);
    EXPECT_TRUE(host.m_Asked.empty());
    EXPECT_GT(host.m_Frames, 0);
}

TEST_F(CGUIConstructTest, ShiftAsksHowManyAndZeroMovesOne)
{
    CGUIConstruct* window = Open();
    // The answer 0 lies below the prompt's minimum of 1 and still moves one item, leaving 4 of 5.
    // The answer 5 moves the whole stack.
    const struct {
        unsigned answer;
        uint32_t onTable, left;
    } rows[] = {{3, 3, 2}, {0, 1, 4}, {5, 5, 0}};
    // Shift held alone, as a player does.
    gui.client.key(XK_Shift_L, true);
    gui.pump();
    // Were Shift not seen as held, the presses below would take the plain path without a prompt,
    // so the test stops here.
    ASSERT_TRUE(gui.device->isShiftDown());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        hero().m_Inv[0] = Item(Spring, 5);
        // The slot is emptied so that each row's items land in slot 0 again.
        window->TableItem(0) = CItem();
        host.m_Answer = row.answer;
        host.m_Asked.clear();
        gui.click(InvX(0), InvY(0));
        EXPECT_EQ(row.onTable, window->GetTableItem(0).m_Count);
        EXPECT_EQ(row.left, hero().m_Inv[0].m_Count);
        ASSERT_EQ(1u, host.m_Asked.size());
        EXPECT_EQ(L"How many of 5 springs? 1..5 from 1", host.m_Asked[0]);
    }
    gui.client.key(XK_Shift_L, false);
    gui.pump();
}

TEST_F(CGUIConstructTest, TheRecipesTheirToolsSkillAndRolls)
{
    // Seeds whose first roll tells the chances apart: 30 fails but 60 succeeds; 30 succeeds but
    // 15 fails.
    int doubled = 1, halved = 1;
    // The generator is reset to the same seed before each chance, so both chances judge the same
    // first roll. A seed is taken when 60 succeeds on it and 30 does not, which only a doubled
    // chance can turn into a trap.
    for (int seed = 1;; ++seed) {
        qv::CRnd::Reset(seed);
        const bool at60 = qv::CRnd::Chance(60, 100);
        qv::CRnd::Reset(seed);
        if (at60 && !qv::CRnd::Chance(30, 100)) {
            doubled = seed;
            break;
        }
    }
    for (int seed = 1;; ++seed) {
        qv::CRnd::Reset(seed);
        const bool at30 = qv::CRnd::Chance(30, 100);
        qv::CRnd::Reset(seed);
        // The same search one step lower: the seed succeeds at 30 but not at the halved chance of
        // 15.
        if (at30 && !qv::CRnd::Chance(15, 100)) {
            halved = seed;
            break;
        }
    }
    const int fails = SeedFor(30, false);
    const int succeeds = SeedFor(30, true);

    enum ETongs { NoTongs, PlainTongs, BlessedTongs, CursedTongs, WornTongs };
    // In the rows that succeed, the product takes the slot where the spring lay: slot 0 for the
    // first recipe, but slot 2 for the second, whose table starts with the bladder. The other
    // ingredients' slots become empty, whatever their count was.
    const struct {
        const char* name;
        std::vector<CItem> table;
        ETongs tongs;
        // Level 1 gives the base chance of 30 that the seeds above were searched for. The rows at
        // level 100 use seed 1 and expect a success, and 0 means that the skill is not known.
        uint8_t level;
        int seed;
        std::vector<CItem> after; // the table afterwards, slot by slot
        const wchar_t* log;       // null: nothing logged
        int xp;                   // gained at level 100; -1 not checked
    } rows[] = {
        {"recipe 1, even with a bladder on the table", {Item(Spring, 1), Item(Box, 1), Item(Powder, 1), Item(Bladder, 1)},
         PlainTongs, 100, 1, {Item(BlastTrap, 1), CItem(), CItem(), Item(Bladder, 1)}, L"You have made a blast trap.", 5},
        {"recipe 2", {Item(Bladder, 1), Item(Box, 1), Item(Spring, 1)}, PlainTongs, 100, 1,
         {CItem(), CItem(), Item(GasTrap, 1)}, L"You have made a gas trap.", 5},
        {"a stack of three springs is used up whole", {Item(Spring, 3), Item(Box, 1), Item(Powder, 1)}, PlainTongs, 100,
         1, {Item(BlastTrap, 1), CItem(), CItem()}, L"You have made a blast trap.", 5},
        {"an ingredient missing", {Item(Spring, 1), Item(Box, 1)}, PlainTongs, 100, 1,
         {Item(Spring, 1), Item(Box, 1)}, nullptr, 0},
        {"no tongs", {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, NoTongs, 100, 1,
         {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, nullptr, 0},
        {"tongs only in the hand", {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, WornTongs, 100, 1,
         {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, nullptr, 0},
        {"the trap skill unknown", {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, PlainTongs, 0, 1,
         {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, nullptr, -1},
        {"a failed roll uses the ingredients up", {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, PlainTongs, 1, fails,
         {CItem(), CItem(), CItem()}, L"Nothing came of it.", -1},
        {"a roll of 30 at level 1", {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, PlainTongs, 1, succeeds,
         {Item(BlastTrap, 1), CItem(), CItem()}, L"You have made a blast trap.", -1},
        {"blessed tongs double the chance", {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, BlessedTongs, 1, doubled,
         {Item(BlastTrap, 1), CItem(), CItem()}, L"You have made a blast trap.", -1},
        {"the same roll with plain tongs", {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, PlainTongs, 1, doubled,
         {CItem(), CItem(), CItem()}, L"Nothing came of it.", -1},
        {"cursed tongs halve it", {Item(Spring, 1), Item(Box, 1), Item(Powder, 1)}, CursedTongs, 1, halved,
         {CItem(), CItem(), CItem()}, L"Nothing came of it.", -1},
        {"two cursed and a blessed ingredient: a cursed product",
         {Item(Spring, 1, FLG_CURSED), Item(Box, 1, FLG_CURSED), Item(Powder, 1, FLG_BLESSED)}, PlainTongs, 100, 1,
         {Item(BlastTrap, 1, FLG_CURSED), CItem(), CItem()}, L"You have made a blast trap.", 5},
        {"a cursed and a blessed one: a plain product",
         {Item(Spring, 1, FLG_CURSED), Item(Box, 1), Item(Powder, 1, FLG_BLESSED)}, PlainTongs, 100, 1,
         {Item(BlastTrap, 1), CItem(), CItem()}, L"You have made a blast trap.", 5},
        {"two blessed: a blessed product", {Item(Spring, 1, FLG_BLESSED), Item(Box, 1, FLG_BLESSED), Item(Powder, 1)},
         PlainTongs, 100, 1, {Item(BlastTrap, 1, FLG_BLESSED), CItem(), CItem()}, L"You have made a blast trap.", 5},
    };
    CGUIConstruct* window = Open();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Slots beyond the row's list are emptied too, so that nothing left by the row before
        // counts as an ingredient.
        for (int slot = 0; slot < CGUIConstruct::TableSlots; ++slot)
            window->TableItem(slot) = slot < static_cast<int>(row.table.size()) ? row.table[slot] : CItem();
        hero().m_Inv[29] = CItem();
        hero().m_Equip[5] = CItem();
        // This puts tongs into slot 29 for each row; the rows without carried tongs take them out
        // again in the next step.
        ReadyTrapper(row.level, row.tongs == BlessedTongs ? FLG_BLESSED : row.tongs == CursedTongs ? FLG_CURSED : 0);
        if (row.tongs == NoTongs || row.tongs == WornTongs)
            hero().m_Inv[29] = CItem();
        if (row.tongs == WornTongs)
            hero().m_Equip[5] = Item(Tongs, 1);
        hero().m_Skills[27].m_XP = 0;
        context.m_Log.clear();
        // The seed is set directly before the press, because a roll drawn in between would shift
        // the one the seed was chosen for.
        qv::CRnd::Reset(row.seed);
        gui.click(ConstructX, ConstructY);
        for (int slot = 0; slot < static_cast<int>(row.after.size()); ++slot) {
            SCOPED_TRACE(slot);
            // An empty slot is compared by its count alone, since the type and flags left in it
            // carry no meaning.
            EXPECT_EQ(row.after[slot].m_Count, window->GetTableItem(slot).m_Count);
            if (row.after[slot].m_Count != 0) {
                EXPECT_EQ(row.after[slot].m_Type, window->GetTableItem(slot).m_Type);
                // With two cursed ingredients against one blessed the product is cursed, with one
                // of each it is plain, and with two blessed and no cursed it is blessed.
                EXPECT_EQ(row.after[slot].m_Flags, window->GetTableItem(slot).m_Flags);
            }
        }
        if (row.log) {
            // The size is asserted first because the next line reads entry 0.
            ASSERT_EQ(1u, context.m_Log.size());
            EXPECT_EQ(std::wstring(row.log), context.m_Log[0].first);
            EXPECT_EQ(LMT_INFO, context.m_Log[0].second);
        } else {
            EXPECT_TRUE(context.m_Log.empty());
        }
        if (row.xp >= 0) {
            EXPECT_EQ(static_cast<uint32_t>(row.xp), hero().m_Skills[27].m_XP);
        }
        // The tongs are never used up.
        if (row.tongs != NoTongs && row.tongs != WornTongs) {
            EXPECT_EQ(1u, hero().m_Inv[29].m_Count);
        }
    }
}

TEST_F(CGUIConstructTest, PointingAtACellShowsItsDescriptionInItsColour)
{
    hero().m_Inv[0] = Item(Spring, 2, FLG_BLESSED | FLG_BLESS_KNOWN);
    CGUIConstruct* window = Open();
    // Counts the pixels close to pure green in the strip of the description, y from 390 to 414 and
    // x from 230 to 534. The spring is blessed and known to be so, which is what colours its text
    // green.
    auto greenText = [this] {
        video::IImage* shot = gui.frame("construct_info");
        int green = 0;
        for (int y = 15 + 375; y < 15 + 400; ++y)
            for (int x = 230; x < 535; ++x)
                green += CGuiTestDevice::near(CGuiTestDevice::rgb(shot, x, y), 0x00FF00u, 24) ? 1 : 0;
        shot->drop();
        return green;
    };
    gui.moveTo(InvX(0), InvY(0));
    // A second move inside the same cell must leave the description standing.
    gui.moveTo(InvX(0) + 2, InvY(0) + 2);
    std::wstring description;
    hero().m_Inv[0].GetStatDesc(description, true);
    EXPECT_EQ(description, std::wstring(window->getInfoText()->getText()));
    EXPECT_GT(greenText(), 20);
    gui.moveTo(InvX(1), InvY(1));
    EXPECT_EQ(std::wstring(L""), window->getInfoText()->getText());
    EXPECT_EQ(0, greenText());
    gui.moveTo(InvX(0), InvY(0));
    EXPECT_EQ(description, std::wstring(window->getInfoText()->getText()));
    // Relative to the window this point is (80, 285), which falls on inventory slot 23. The slot
    // is empty, so the text is cleared.
    gui.moveTo(300, 300);
    EXPECT_EQ(std::wstring(L""), window->getInfoText()->getText());
}

TEST_F(CGUIConstructTest, ClosingGivesEveryTableItemBackOrPutsItOnTheHerosCell)
{
    enum EWay { CloseButton, TitleClose, Escape, CloseWithShift, DestroyedOpen };
    const struct {
        const char* name;
        EWay way;
    } rows[] = {
        {"the close button", CloseButton},
        {"the title close button", TitleClose},
        {"Escape", Escape},
        {"the close button with Shift held: no number asked", CloseWithShift},
        {"a window destroyed without closing", DestroyedOpen},
    };
    // The largest 32-bit count: a stack of this size cannot take even one more item, as the sum
    // would wrap around to a small number.
    const uint32_t full = 0xFFFFFFFFu;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Inventory: springs in slot 0, full stones in 1 to 27, two empty slots; the sack holds
        // one pebble.
        for (CItem& slot : hero().m_Inv)
            slot = CItem();
        hero().m_Inv[0] = Item(Spring, 3);
        for (int i = 1; i < 28; ++i)
            hero().m_Inv[i] = Item(Stone, full);
        hero().m_Sack = {Item(Pebble, 1)};
        // The cell is emptied so that the items dropped in the row before do not add to this row's
        // count.
        context.m_Loc.m_ItemMap.At(3, 4).clear();
        host.m_Asked.clear();
        // Had closing asked for a number, only one item of a stack would be confirmed; the check
        // that nothing was asked covers this too.
        host.m_Answer = 1;

        CGUIConstruct* window = Open();
        // The order matters, as the items go back slot by slot: the sword takes inventory slot 28
        // and the blast trap 29, so the box after them finds no empty slot.
        const CItem table[] = {
            Item(Spring, 2),                // onto the equal stack
            Item(Sword, 1),                 // into the first empty slot
            Item(Pebble, 3),                // onto the sack's equal entry
            Item(Pebble, 1, FLG_CURSED),    // a new sack entry
            Item(BlastTrap, 1),             // a product, into the last empty slot
            Item(Box, 1),                   // no room left: the hero's cell
            Item(Stone, 2),                 // the stones' stacks are full: the hero's cell
        };
        for (int slot = 0; slot < 7; ++slot)
            window->TableItem(slot) = table[slot];

        switch (row.way) {
        case CloseButton: gui.click(CloseX, CloseY); break;
        case TitleClose: gui.click(TitleCloseX, TitleCloseY); break;
        case Escape: gui.tap(XK_Escape); break;
        case CloseWithShift:
            // Shift stays down for the whole click, since closing returns items to the hero and
            // must not prompt as a press on a single cell would.
            gui.client.key(XK_Shift_L, true);
            gui.pump();
            ASSERT_TRUE(gui.device->isShiftDown());
            gui.click(CloseX, CloseY);
            gui.client.key(XK_Shift_L, false);
            gui.pump();
            break;
        case DestroyedOpen:
            window->remove();
            // The window leaves the list before its last kept reference is dropped, otherwise
            // TearDown would use a destroyed object.
            windows.pop_back();
            window->drop();
            window = nullptr;
            // The environment lets go of its focus and its hovered element.
            gui.env->setFocus(nullptr);
            gui.moveTo(10, 590);
            break;
        }
        // A destroyed window cannot be asked for its table; for that row only the hero and the
        // cell are checked. The closed ones are still readable through the reference taken in
        // Open.
        if (window) {
            EXPECT_EQ(nullptr, window->getParent());
            for (int slot = 0; slot < CGUIConstruct::TableSlots; ++slot)
                EXPECT_EQ(0u, window->GetTableItem(slot).m_Count) << slot;
        }
        EXPECT_TRUE(host.m_Asked.empty());
        // The 2 springs from the table join the 3 in slot 0.
        EXPECT_EQ(5u, hero().m_Inv[0].m_Count);
        EXPECT_EQ(Sword, hero().m_Inv[28].m_Type);
        EXPECT_EQ(1u, hero().m_Inv[28].m_Count);
        EXPECT_EQ(BlastTrap, hero().m_Inv[29].m_Type);
        // A stone added to one of these stacks would show here, because the count would have
        // wrapped: full + 2 is 1.
        for (int i = 1; i < 28; ++i)
            EXPECT_EQ(full, hero().m_Inv[i].m_Count) << i;
        ASSERT_EQ(2u, hero().m_Sack.size());
        // The 3 plain pebbles join the 1 in the sack. The cursed one differs in its flags, so it
        // gets an entry of its own.
        EXPECT_EQ(4u, hero().m_Sack[0].m_Count);
        EXPECT_EQ(FLG_CURSED, hero().m_Sack[1].m_Flags);
        EXPECT_EQ(1u, hero().m_Sack[1].m_Count);
        const std::vector<CItem>& cell = context.m_Loc.m_ItemMap.At(3, 4);
        // The items lie on the cell in the order of their table slots, the box first, and the two
        // stones stay one stack.
        ASSERT_EQ(2u, cell.size());
        EXPECT_EQ(Box, cell[0].m_Type);
        EXPECT_EQ(1u, cell[0].m_Count);
        EXPECT_EQ(Stone, cell[1].m_Type);
        EXPECT_EQ(2u, cell[1].m_Count);
    }
}

} // namespace
