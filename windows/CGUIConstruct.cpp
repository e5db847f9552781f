/*
 * Moves items between the hero and a crafting table, and turns table items into products. Cells
 * are named by numbers: from 100 the inventory, from 200 the sack rows shown, from 300 the table,
 * with 0 for no cell. A mouse press goes through DetectID to MoveItem, which asks FindFreePlace
 * for a target and reaches both items through IDToRef. Construct works on the table directly, and
 * ReturnTable empties it through MoveItem, from Hide and from the destructor. An item with count 0
 * is an empty cell throughout.
 */
#include "windows/CGUIConstruct.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/base/CheckedFormat.h"
#include "script/TQuestItem.h"
#include "windows/IConstructHost.h"
#include "windows/WindowHelpers.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

namespace eng {
namespace gui {

using namespace windowhelpers;

// Positions are relative to the window's corner. The panes are grids of 32-pixel cells: 96 x 320
// gives 3 x 10 inventory slots, 32 x 320 the ten sack rows, 96 x 96 the nine table slots. Their
// sizes must agree with the slot counts.
const qv::CRect CGUIConstruct::s_InvRect(11, 45, 96, 320);
const qv::CRect CGUIConstruct::s_SackRect(115, 45, 32, 320);
const qv::CRect CGUIConstruct::s_TableRect(195, 65, 96, 96);
const qv::CRect CGUIConstruct::s_InfoRect(10, 375, 305, 25);

CGUIConstruct::CGUIConstruct(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id,
                             IConstructHost* host)
    : CGUIKestruneWindow(environment, parent, caption, Box(220, 15, 325, 415), id, true), m_pHost(host)
{
    m_CloseButton = environment->addButton(Box(195, 345, 95, 20), this, -1, Text(L"STR_DLG_BTN_CLOSE").c_str());
    m_ConstructButton = environment->addButton(Box(195, 190, 95, 35), this, -1, L"<construct>");
    m_SackScroll = environment->addScrollBar(false, Box(147, 45, 15, 320), this, -1);
    m_InfoText = environment->addStaticText(L"", Box(s_InfoRect), false, true, this, -1, false);
    m_InfoText->setOverrideColor(video::SColor(0xFFFFFFFFu));
    m_LastID = 0;
    m_InfoShown = false;

    // Recipes are tried in the order they are added. These two differ only in the third
    // ingredient, so with 202, 203, 200 and 92 all on the table the first one is made.
    TRecipe explosive;
    explosive.m_Ingredients = {202, 203, 200};
    explosive.m_Tools = {201};
    explosive.m_Skill = SKILL_TRAPS;
    explosive.m_Product = 204;
    AddRecipe(explosive);
    TRecipe gas;
    gas.m_Ingredients = {202, 203, 92};
    gas.m_Tools = {201};
    gas.m_Skill = SKILL_TRAPS;
    gas.m_Product = 205;
    AddRecipe(gas);
    // Needs the scroll bar made above.
    UpdateScrollbars();
}

CGUIConstruct::~CGUIConstruct()
{
    // The child widgets still exist here, which MoveItem relies on when it resets the scroll bar.
    // After a Hide that emptied the table there is nothing left to do.
    ReturnTable();
}

TRecipe& CGUIConstruct::AddRecipe(const TRecipe& recipe)
{
    m_Recipes.push_back(recipe);
    // The reference holds only until the next AddRecipe, which may move the vector's elements.
    return m_Recipes.back();
}

qv::CPoint CGUIConstruct::GetIDPos(uint16_t id) const
{
    if (id < InvPane)
        return qv::CPoint(-1, -1);
    if (id < SackPane)
        return CellPos(s_InvRect, id - InvPane);
    if (id < TablePane)
        return CellPos(s_SackRect, id - SackPane);
    return CellPos(s_TableRect, id - TablePane);
}

CItem& CGUIConstruct::IDToRef(uint16_t id)
{
    if (id < InvPane)
        throw qv::CException(L"Unknown ID in inventory - " +
                                 qv::strf(L"CGUIConstruct::IDToRef (ID=%lu)", static_cast<unsigned long>(id)),
                             __LINE__, L"Construct", L"IDToRef", true);
    CHero* hero = Hero();
    // Without a hero, his cells all answer with the one shared empty item. It is writable, so
    // callers must check the count or the hero before they change what they get.
    if (id < InvPane + CHero::InvSlots)
        return hero ? hero->m_Inv[id - InvPane] : m_EmptyItem;
    if (id >= SackPane && id < SackPane + SackRows) {
        if (!hero)
            return m_EmptyItem;
        // The scroll position counts pages of ten: id 203 at position 2 is entry 3 + 10 * 2 = 23.
        // Rows past the sack's end show the empty item.
        const size_t entry = static_cast<size_t>(id - SackPane) + SackRows * static_cast<size_t>(m_SackScroll->getPos());
        return entry < hero->m_Sack.size() ? hero->m_Sack[entry] : m_EmptyItem;
    }
    if (id >= TablePane && id < TablePane + TableSlots)
        return m_Table[id - TablePane];
    return m_EmptyItem;
}

void CGUIConstruct::RefreshItem(uint16_t id)
{
    if (!m_pHost)
        return;
    // GetIDPos is relative to the window, while the host draws at absolute positions.
    const qv::CPoint at = Corner(*this) + GetIDPos(id);
    m_pHost->DrawCell(at);
    const CItem& item = IDToRef(id);
    if (item.m_Count != 0)
        m_pHost->DrawItem(item, at, item.m_Count > 1);
}

void CGUIConstruct::draw()
{
    if (!isVisible())
        return;
    CGUIKestruneWindow::draw();
    if (m_pHost) {
        const int x0 = Corner(*this).x, y0 = Corner(*this).y;
        // Each frame lies 2 pixels outside its pane, so 96 x 320 becomes 100 x 324. The sack's
        // frame also takes in the 15-pixel scroll bar: 32 + 15 + 4 = 51.
        m_pHost->DrawFrame(x0 + 9, y0 + 43, 100, 324);
        m_pHost->DrawFrame(x0 + 113, y0 + 43, 51, 324);
        m_pHost->DrawFrame(x0 + 193, y0 + 63, 100, 100);
        m_pHost->DrawFrame(x0 + 8, y0 + 373, 309, 29);
        for (uint16_t id = InvPane; id < InvPane + CHero::InvSlots; ++id)
            RefreshItem(id);
        for (uint16_t id = SackPane; id < SackPane + SackRows; ++id)
            RefreshItem(id);
        for (uint16_t id = TablePane; id < TablePane + TableSlots; ++id)
            RefreshItem(id);
    }
    // Children come last, so that buttons and the description line lie over the frames.
    drawChildren();
}

uint16_t CGUIConstruct::DetectID(const qv::CPoint& point) const
{
    if (s_InvRect.Inside(point))
        return static_cast<uint16_t>(InvPane + CellAt(s_InvRect, point));
    if (s_TableRect.Inside(point))
        return static_cast<uint16_t>(TablePane + CellAt(s_TableRect, point));
    if (s_SackRect.Inside(point))
        return static_cast<uint16_t>(SackPane + CellAt(s_SackRect, point));
    return 0;
}

uint16_t CGUIConstruct::FindFreePlace(uint16_t pane, const CItem& item)
{
    switch (pane) {
    case SackPane:
        // Looks only for a stack to join; the sack has no fixed slots, and MoveItem appends an
        // entry when this finds none.
        for (uint16_t id = SackPane; id < SackPane + SackRows; ++id)
            if (JoinsOnto(IDToRef(id), item))
                return id;
        return NoPlace;
    case TablePane:
        // Table items are not stacked by this search: two pieces of one kind moved one after the
        // other take two slots.
        for (uint16_t id = TablePane; id < TablePane + TableSlots; ++id)
            if (IDToRef(id).m_Count == 0)
                return id;
        return NoPlace;
    case InvPane:
        // Needed because IDToRef gives the empty item for every slot when there is no hero; the
        // search below would take that for a free slot and the moved item would end up in it.
        if (!Hero())
            return NoPlace;
        // The whole inventory is searched for a stack to join before any empty slot is considered,
        // so a stack in slot 117 wins over an empty slot 100.
        for (uint16_t id = InvPane; id < InvPane + CHero::InvSlots; ++id)
            if (JoinsOnto(IDToRef(id), item))
                return id;
        for (uint16_t id = InvPane; id < InvPane + CHero::InvSlots; ++id)
            if (IDToRef(id).m_Count == 0)
                return id;
        return NoPlace;
    default:
        return NoPlace;
    }
}

void CGUIConstruct::UpdateScrollbars()
{
    const CHero* hero = Hero();
    const size_t entries = hero ? hero->m_Sack.size() : 0;
    // The division starts a new page at the 11th entry: 10 entries give 0, 11 give 1. Zero entries
    // are handled apart, as the unsigned subtraction would wrap.
    m_SackScroll->setMax(entries == 0 ? 0 : static_cast<s32>((entries - 1) / SackRows));
    m_SackScroll->setPos(0);
}

bool CGUIConstruct::MoveItem(uint16_t from, uint16_t to, uint32_t count, bool prompt)
{
    CItem* src = &IDToRef(from);
    if (src->m_Count == 0)
        return false;
    // Sack-type items aimed at the inventory are sent to the sack, so callers returning an item
    // can simply name InvPane.
    if (to >= InvPane && to < SackPane && IsSackType(*src))
        to = SackPane;
    CItem* dst = nullptr;
    const uint16_t dest = FindFreePlace(to, *src);
    if (dest != NoPlace) {
        dst = &IDToRef(dest);
    } else if (to == SackPane && Hero()) {
        // A new entry at the end of the sack, whatever page is shown. The sack may move in
        // memory: the source (a table slot here, never a sack entry) is found again.
        std::vector<CItem>& sack = Hero()->m_Sack;
        sack.emplace_back();
        src = &IDToRef(from);
        dst = &sack.back();
    } else {
        return false;
    }
    TakeKind(*dst, *src);
    const uint32_t amount = MoveAmount(m_pHost, *src, count, prompt);
    // The same amount is added and taken, so no piece is gained or lost.
    dst->m_Count += amount;
    src->m_Count -= amount;
    // May change the page shown, so a sack id from before the move can name another entry
    // afterwards.
    UpdateScrollbars();
    return true;
}

void CGUIConstruct::Construct()
{
    CHero* hero = Hero();
    if (!hero)
        return;
    const TRecipe* used = nullptr;
    std::vector<int> matched;
    int balance = 0;
    bool halve = false;
    bool twice = false;
    for (const TRecipe& recipe : m_Recipes) {
        if (recipe.m_Skill <= LastNamedSkill && hero->GetLevel(static_cast<uint16_t>(recipe.m_Skill)) == 0)
            return;
        // Starts afresh for each recipe; otherwise slots matched by one that failed halfway would
        // be used up by the next.
        matched.clear();
        balance = 0;
        bool found = true;
        for (uint16_t type : recipe.m_Ingredients) {
            int slot = 0;
            while (slot < TableSlots && (m_Table[slot].m_Count == 0 || m_Table[slot].m_Type != type))
                ++slot;
            if (slot == TableSlots) {
                found = false;
                break;
            }
            matched.push_back(slot);
            // Balance goes up for a cursed ingredient and down for a blessed one, counted once per
            // matched slot whatever its stack size.
            if (m_Table[slot].m_Flags & FLG_CURSED)
                ++balance;
            if (m_Table[slot].m_Flags & FLG_BLESSED)
                --balance;
        }
        if (!found)
            continue;
        halve = false;
        twice = false;
        for (uint16_t type : recipe.m_Tools) {
            TQuestItem query(type);
            query.m_Count = 1;
            query.m_Condition = 0;
            std::vector<CItemRef> refs;
            unsigned total = 0;
            hero->FindInvItem(query, refs, total);
            // A missing tool rules out this recipe only, and the loop goes on to the next. Of
            // several matching tools, the first one found decides the curse or blessing.
            if (refs.empty() || !refs[0].m_pItem) {
                found = false;
                break;
            }
            if (refs[0].m_pItem->m_Flags & FLG_CURSED)
                halve = true;
            if (refs[0].m_pItem->m_Flags & FLG_BLESSED)
                twice = true;
        }
        if (found) {
            used = &recipe;
            break;
        }
    }
    if (!used)
        return;

    // Done before the roll, so a failed attempt costs the ingredients too.
    for (int slot : matched)
        m_Table[slot].m_Count = 0;
    const uint16_t skill = static_cast<uint16_t>(used->m_Skill);
    uint16_t p = static_cast<uint16_t>(hero->LevelDepValue(skill, 30, 100));
    // A cursed tool halves the chance and a blessed one doubles it. If different tools set both
    // flags, the halving comes first and rounds down: 61 becomes 30, then 60.
    if (halve)
        p = static_cast<uint16_t>(p / 2);
    if (twice)
        p = static_cast<uint16_t>(2 * p);
    CGameContext* context = GameContext();
    if (qv::CRnd::Chance(p, 100)) {
        // Two cursed ingredients and a blessed one leave a balance of 1 and give a cursed product;
        // one of each cancel out to a plain one.
        const int flags = balance > 0 ? FLG_CURSED : balance < 0 ? FLG_BLESSED : 0;
        // The product takes the slot of the first ingredient, which has just been emptied. A
        // recipe therefore needs at least one ingredient.
        CItem& product = m_Table[matched.front()];
        product = CItem(used->m_Product, 1, false, flags, 0, MAT_NONE);
        const std::wstring name = product.GetStatName(CASE_M, false, true, true);
        context->LogMsg(CheckedStrf(Text(L"STR_CONSTRUCT_SUCCESS"), L"%s", name).c_str(), LMT_INFO, false);
        hero->UseSkill(skill, 5);
    } else {
        context->LogMsg(Text(L"STR_CONSTRUCT_FAIL").c_str(), LMT_INFO, false);
        hero->UseSkill(skill, 2);
    }
}

void CGUIConstruct::ReturnTable()
{
    CGameContext* context = GameContext();
    CHero* hero = Hero();
    for (int slot = 0; slot < TableSlots; ++slot) {
        CItem& item = m_Table[slot];
        if (item.m_Count == 0)
            continue;
        // Count 0 means the whole stack, and false turns the number prompt off. Failure needs no
        // check here, because the item's count tells afterwards what is left.
        if (hero)
            MoveItem(static_cast<uint16_t>(TablePane + slot), InvPane, 0, false);
        // No room with the hero: the item goes on his cell.
        if (item.m_Count != 0 && hero && context && context->m_pCurLoc &&
            context->m_pCurLoc->AddItem(hero->m_PosX, hero->m_PosY, item))
            item.m_Count = 0;
    }
}

void CGUIConstruct::Hide()
{
    ReturnTable();
    CGUIKestruneWindow::Hide();
}

bool CGUIConstruct::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_BUTTON_CLICKED && event.Gui.Caller == m_ConstructButton) {
            Construct();
            return false;
        }
        return CloseOrAbsorb(event, m_CloseButton);
    case EK_MOUSE_INPUT: {
        // DetectID expects a point relative to the window, so the corner is taken off the mouse
        // position.
        const qv::CPoint point = qv::CPoint(event.Mouse.X, event.Mouse.Y) - Corner(*this);
        const uint16_t id = DetectID(point);
        if (event.Mouse.Event == MK_LEFT_DOWN || event.Mouse.Event == MK_RIGHT_DOWN) {
            if (id >= InvPane && id < InvPane + CHero::InvSlots)
                MoveItem(id, TablePane, 1);
            else if (id >= SackPane && id < SackPane + SackRows)
                MoveItem(id, TablePane, 1);
            else if (id >= TablePane && id < TablePane + TableSlots)
                MoveItem(id, InvPane, 1);
        } else if (event.Mouse.Event == MK_MOVED && id != m_LastID) {
            // Remembering the cell means that the description is built when the pointer enters
            // another cell, not at every movement.
            m_LastID = id;
            // The old text goes first, so that moving to an empty cell or off the panes leaves the
            // line blank.
            if (m_InfoShown)
                m_InfoText->setText(L"");
            // The test for 0 must come first, as IDToRef throws for ids below 100.
            if (id != 0 && IDToRef(id).m_Count != 0) {
                const CItem& item = IDToRef(id);
                std::wstring description;
                item.GetStatDesc(description, true);
                m_InfoText->setOverrideColor(item.GetColor());
                m_InfoText->setText(description.c_str());
                m_InfoShown = true;
            }
        }
        // Mouse events end here whether or not they hit a cell.
        return true;
    }
    default:
        return CloseOrAbsorb(event, m_CloseButton);
    }
}

} // namespace gui
} // namespace eng
