// The look popup: the description of one map cell (terrain, object, special object, the creature
// standing there with its wounds and states, the items lying there) in the look window next to
// the pointed cell.

#include "game/CGame.h"

#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/EngineWrap.h"
#include "items/CItem.h"
#include "world/CLoc.h"
#include "world/MapView.h"
#include "world/TSpecialObject.h"
#include "windows/CLookWnd.h"

namespace {

// Limits the item lines of the popup; stacks beyond it are summed up in one closing line.
constexpr uint16_t ListedStacks = 7;
constexpr uint32_t NoPortalTarget = 0xFFFFFFFFu;
// Carries its own line break, so each use starts a new line of the description.
constexpr const wchar_t* Bullet = L"\n\u2022 ";

// The wound text of a creature with the share r (below 1) of its type's hit points. Below a tenth
// it is the serious wound as well.
const wchar_t* WoundText(float r)
{
    // The limits are inclusive and tested from the lowest up. With 40 hit points for the type, 20
    // left is serious, 30 is moderate and 31 is slight.
    if (r <= 0.5f)
        return L"STR_LOOK_SERIOUSLY_WOUNDED";
    if (r <= 0.75f)
        return L"STR_LOOK_MODERATELY_WOUNDED";
    return L"STR_LOOK_SLIGHTLY_WOUNDED";
}

// Gives null for a state that the popup does not mention, and the caller then adds no entry for
// it.
const wchar_t* StateText(uint16_t type)
{
    switch (type) {
    case ST_BLEEDING: return L"STR_LOOK_BLEEDING";
    case ST_BURNING: return L"STR_LOOK_BURNING";
    case ST_FROZEN: return L"STR_LOOK_FROZEN";
    case ST_POISONED: return L"STR_LOOK_POISONED";
    default: return nullptr;
    }
}

} // namespace

// Builds the text from the ground up: terrain, object, special object, creature, items. It tests
// neither the location pointer nor the coordinates, so the caller must pass a cell inside the
// current location, as ShowLookWindow does.
std::wstring CGame::LookDescription(uint16_t x, uint16_t y)
{
    CLoc& loc = *m_pCurLoc;
    const bool editor = m_State == GS_EDITOR;
    auto text = [this](const wchar_t* id) { return m_Strings.GetString(id); };

    // The first bullet is written out without the line break of Bullet, so the text does not begin
    // with an empty line.
    std::wstring out = L"\u2022 ";
    const uint16_t terrain = loc.m_TerrainMap.At(x, y);
    // Map values are checked against the size of the info table before they index it; an unknown
    // terrain adds no name.
    if (terrain < m_Info.terrains.size())
        out += m_Info.terrains[terrain].name;
    const uint16_t object = loc.m_ObjectMap.At(x, y);
    if (object != NO_OBJECT && object < m_Info.objects.size())
        out += Bullet + m_Info.objects[object].name;

    const TSpecialObject& special = loc.m_SpecialMap.At(x, y);
    if (special.m_Present) {
        out += Bullet;
        if (special.m_Value < m_Info.objects.size())
            out += m_Info.objects[special.m_Value].name;
        switch (special.m_Type) {
        case SOT_PORTAL:
            // A portal without a target is reported in both states, with different words, but a
            // target that is set is named only in the editor.
            if (special.m_Param == NoPortalTarget)
                out += editor ? std::wstring(L" (target not set)") : L" " + text(L"STR_OTHER_BAD_PORTAL");
            else if (editor)
                out += L" (target: " + special.GetText() + L")";
            break;
        case SOT_GENERATOR:
            if (editor)
                out += Bullet + text(L"STR_OTHER_GENERATOR") + L" - " + text(L"STR_GEN_MONFIRECAMP");
            break;
        case SOT_DOOR:
            // The trap result is added only once the examined flag is set, so a door that was not
            // examined gives no hint of a trap.
            if (special.m_Param & DOOR_EXAMINED)
                out += L" " + text((special.m_Param & DOOR_TRAPPED) ? L"STR_TRAP_DETECTED_TRAP"
                                                                    : L"STR_TRAP_DETECTED_NO_TRAP");
            break;
        default:
            break;
        }
    }

    // The cell holds either a marker or an index into the monster list. The hero's marker is
    // tested first, and an index is used only if it is in range and its slot is not empty.
    const uint16_t occupant = loc.m_MonsterMap.At(x, y);
    if (occupant == HERO_MARKER) {
        out += text(L"STR_OTHER_HERO");
    } else if (occupant != NO_MONSTER && occupant < loc.m_Monsters.size() && loc.m_Monsters[occupant]) {
        const CMonster& creature = *loc.m_Monsters[occupant];
        out += Bullet + creature.GetStatName(CASE_M, true);
        // Counts the entries so that the first opens the bracket, later ones get a comma, and the
        // bracket is closed only if one was opened. A poisoned creature with 8 of 20 hit points
        // shows the serious wound, then the poison, in one bracket.
        int entries = 0;
        auto add = [&](const wchar_t* id) {
            out += entries++ == 0 ? L" (" : L", ";
            out += text(id);
        };
        const TMonsterInfo* type = creature.GetTypeInfo();
        // The test for positive hit points keeps the division from dividing by zero. A creature at
        // or above its type's value gets no wound entry.
        if (type && type->hp > 0) {
            const float r = static_cast<float>(creature.m_HP) / static_cast<float>(type->hp);
            if (r < 1.0f)
                add(WoundText(r));
        }
        for (uint16_t i = 0; i < creature.m_States.GetStateCount(); ++i)
            if (const wchar_t* id = StateText(creature.m_States.GetState(i).Type))
                add(id);
        if (creature.m_Activity == AI_FLEE) // the panic of the look text
            add(L"STR_LOOK_PANIC");
        if (entries > 0)
            out += L")";
    }

    if (loc.IsAnyItem(x, y)) {
        out += text(L"STR_OTHER_ITEMS");
        const uint16_t count = loc.GetItemCount(x, y);
        // With 9 stacks, numbers 0 to 6 are listed and the closing line follows; with exactly 7
        // that line is left out.
        for (uint16_t n = 0; n < count && n < ListedStacks; ++n)
            out += L"\n  - " + loc.GetItem(x, y, n)->GetStatName(CASE_NA, false, false, false);
        if (count > ListedStacks)
            out += text(L"STR_OTHER_MORE_ITEMS");
    }
    return out;
}

// Turns a screen point into a map cell, fills the popup for it and shows it beside the point. Both
// the right mouse button and the look key come here, and it returns without a change if the cell
// or the window is not available.
void CGame::ShowLookWindow(const qv::CPoint& screenPoint)
{
    if (!m_pCurLoc || !m_pHero || !m_pDevice)
        return;
    // The view's origin is added to the cell offset within the view. The cast turns a small
    // negative result into a large number, -1 into 65535, so the single test against width and
    // height rejects that as well.
    const uint16_t x = static_cast<uint16_t>(m_pHero->m_ViewX + (screenPoint.x - mapview::Left) / mapview::CellSize);
    const uint16_t y = static_cast<uint16_t>(m_pHero->m_ViewY + (screenPoint.y - mapview::Top) / mapview::CellSize);
    // View cells past the edge of a location smaller than the view show nothing.
    if (x >= m_pCurLoc->m_Width || y >= m_pCurLoc->m_Height)
        return;
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    eng::gui::IGUIElement* root = env ? env->getRootGUIElement() : nullptr;
    eng::gui::IGUIElement* window = root ? root->getElementFromId(WND_LOOK, true) : nullptr;
    // The text element is searched for only when the window was found, which also guarantees that
    // root is not null here.
    auto* body = window ? dynamic_cast<eng::gui::IGUIStaticText*>(root->getElementFromId(eng::gui::CLookWnd::TextID, true))
                        : nullptr;
    if (!body)
        return;

    // The text must be set before the size is worked out, because the height below is measured
    // from it.
    body->setText(LookDescription(x, y).c_str());
    eng::gui::IGUIFont* font = env->getSkin() ? env->getSkin()->getFont() : nullptr;
    const int nameWidth = font ? font->getDimension(m_pCurLoc->m_Name.c_str()).width : 0;
    // The box is at least 150 pixels wide and grows with the location's name: a name of 200 pixels
    // gives 220. Without a font the name counts as 0 and the minimum applies.
    const int w = nameWidth <= 129 ? 150 : nameWidth + 20;
    // A text 60 pixels high gives a window of 105, of which the text element below gets 65.
    const int h = static_cast<uint16_t>(body->getTextHeight() + 45);
    window->setText(m_pCurLoc->m_Name.c_str());
    window->setRelativePosition(MakeTVRect(qv::CRect(screenPoint.x + 32, screenPoint.y + 32, w, h)));
    window->updateAbsolutePosition();
    body->setRelativePosition(MakeTVRect(qv::CRect(5, 30, w - 10, h - 40)));
    body->updateAbsolutePosition();
    window->setVisible(true);
    // The popup swallows the keys that reach it; held by the L key, it must leave the key's
    // release to the game, which hides it.
    if (env->hasFocus(window) || env->hasFocus(body))
        env->removeFocus(env->hasFocus(window) ? window : static_cast<eng::gui::IGUIElement*>(body));
}
