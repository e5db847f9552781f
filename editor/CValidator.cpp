/*
 * Checks portals by following each one to its target, loading the target's file when needed and
 * looking for a matching portal on the cell it names. ValidateLoc finds the portals, CheckPortal
 * resolves the target text to a record, and CheckTargetFile compares the two ends. LoadAndMapLoc
 * stands behind them as a cache shared by all validators, so a target is read once however many
 * portals lead to it. Messages gather in m_Results, which the dialog turns into tagged text.
 * ValidateAll wraps this in a temporary world and must clear the cache before it starts.
 */
#include "editor/CValidator.h"

#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "editor/TemporaryLocs.h"
#include "engine/SEvent.h"
#include "engine/gui-ext/CGUIExtendedText.h"
#include "engine/gui-ext/CGUIPanel.h"
#include "engine/gui-ext/CTextTags.h"
#include "engine/gui/CGUIWindow.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/KestruneDefs.h"
#include "script/CScriptException.h"
#include "windows/WindowHelpers.h"
#include "world/BareName.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <string>

// Maps a UID to its index in s_LocPtrs, or to NotLoaded when loading failed.
std::map<qvstring, uint32_t> CValidator::s_EnumMap;
// Owns its locations. Entries are only appended until ClearMap empties the list, so the indexes in
// s_EnumMap stay valid.
std::vector<CLoc*> CValidator::s_LocPtrs;
// Each record sits behind its own pointer, so its address does not change when the vector grows.
std::vector<std::unique_ptr<TWorldLocInfo>> CValidator::s_Records;

using eng::gui::windowhelpers::Box;

namespace {

// Stored in place of an index; LoadAndMapLoc tests for it before it uses the value.
constexpr uint32_t NotLoaded = 0xFFFFFFFFu;
// The m_Param of a portal that names no target cell; it earns a warning and the target is not
// loaded.
constexpr uint32_t NoTargetObject = 0xFFFFFFFFu;
// A portal parameter that sends the hero to a random free cell of the target.
constexpr uint32_t RandomTargetCell = 0x0000FFFFu;

qvstring PortalAt(uint16_t x, uint16_t y)
{
    return L"Portal at (" + std::to_wstring(x) + L"," + std::to_wstring(y) + L") ";
}

qvstring LocationAt(const TWorldLocInfo& record)
{
    return L"'" + record.m_UID + L"' (" + std::to_wstring(record.m_X) + L"," + std::to_wstring(record.m_Y) + L")";
}

// The game's world replaced by another for the life of the guard.
class CWorldSwap {
public:
    // Without a game context nothing is replaced, and m_pGame stays null to tell the destructor
    // so. The guard owns neither world.
    explicit CWorldSwap(CWorld* world)
    {
        CGameContext* game = GameContext();
        if (!game)
            return;
        m_pGame = game;
        m_pOld = game->m_pWorld;
        game->m_pWorld = world;
    }
    // Also runs when an exception leaves the scope, so the game does not keep a pointer to the
    // temporary world.
    ~CWorldSwap()
    {
        if (m_pGame)
            m_pGame->m_pWorld = m_pOld;
    }
    // A copy would put the old world back a second time, at the end of its own life.
    CWorldSwap(const CWorldSwap&) = delete;
    CWorldSwap& operator=(const CWorldSwap&) = delete;

private:
    CGameContext* m_pGame = nullptr;
    CWorld* m_pOld = nullptr;
};

// The result dialog: a plain window whose OK button closes it.
class CValidatorDialog : public eng::gui::CGUIWindow {
public:
    CValidatorDialog(eng::gui::IGUIEnvironment* env, eng::gui::IGUIElement* parent, const eng::core::rect<eng::s32>& r)
        : CGUIWindow(env, parent, VALIDATOR_DIALOG_ID, r, false)
    {
    }

    bool OnEvent(const eng::SEvent& event) override
    {
        // Both the id and the parent must match, so a button with the same id in another window
        // does not close this one.
        if (event.Kind == eng::EK_GUI_EVENT && event.Gui.Code == eng::gui::EGET_BUTTON_CLICKED && event.Gui.Caller &&
            event.Gui.Caller->getID() == VALIDATOR_OK_ID && event.Gui.Caller->getParent() == this) {
            close();
            return true;
        }
        return CGUIWindow::OnEvent(event);
    }
};

} // namespace

void CValidator::ProduceError(TValidateResults& results, const qvstring& message)
{
    results.push_back(TValidateErrorEntry{VEK_ERROR, L"\u2022 " + message + L"\n"});
}

void CValidator::ProduceWarning(TValidateResults& results, const qvstring& message)
{
    results.push_back(TValidateErrorEntry{VEK_WARNING, L"\u2022 " + message + L"\n"});
}

// The locations go before s_Records, since each points to a record there. The UID map goes with
// them, as its indexes would otherwise lead to entries that no longer exist.
void CValidator::ClearMap()
{
    for (CLoc* loc : s_LocPtrs)
        delete loc;
    s_LocPtrs.clear();
    s_EnumMap.clear();
    s_Records.clear();
    DropTrailingNpcEntries();
}

CLoc* CValidator::LoadAndMapLoc(const TWorldLocInfo& record, bool returnMapped)
{
    const auto known = s_EnumMap.find(record.m_UID);
    if (known != s_EnumMap.end()) {
        // Null here means either that the load failed earlier or that the caller did not ask for
        // known locations; no new message is added in either case.
        if (returnMapped && known->second != NotLoaded && known->second < s_LocPtrs.size())
            return s_LocPtrs[known->second];
        return nullptr;
    }

    // The caller's record may be a local variable of CheckPortal or a cell of the temporary world,
    // and both end before the location does. The location therefore points to a copy of its own.
    auto kept = std::make_unique<TWorldLocInfo>(record);
    // The copy must not carry over the source cell's link to a location.
    kept->m_pLoc = nullptr;
    CLoc* loc = new CLoc;
    loc->m_pWorldLoc = kept.get();
    try {
        // A file name from the world or a portal must not leave the location folder.
        if (!IsBareName(record.m_FileName))
            throw qv::CException(L"\"" + record.m_FileName + L"\" is not a bare file name", __LINE__,
                                 L"CValidator.cpp", L"CValidator::LoadAndMapLoc", true);
        loc->LoadFromFile(Dir_Maps, record.m_FileName, true, false, false, false);
    } catch (const CScriptException& e) {
        // Remembering the failure keeps the file from being read again, and its error from being
        // repeated, for each further portal that leads here.
        s_EnumMap[record.m_UID] = NotLoaded;
        ProduceError(m_Results, L"Script error in location " + LocationAt(record) + L". Details: " + e.GetShortMessage());
        // The location is not in s_LocPtrs yet, so ClearMap would not reach it. The record it
        // points to is still alive at this point.
        DeleteTemporaryLoc(loc);
        return nullptr;
    } catch (const qv::CException& e) {
        s_EnumMap[record.m_UID] = NotLoaded;
        ProduceError(m_Results, L"Cannot load location " + LocationAt(record) + L". Details: " + e.GetShortMessage());
        DeleteTemporaryLoc(loc);
        return nullptr;
    }
    // The index is taken before the push: with three locations held, the new one is entered as 3
    // and then lands in slot 3.
    s_EnumMap[record.m_UID] = static_cast<uint32_t>(s_LocPtrs.size());
    s_LocPtrs.push_back(loc);
    // Moving the pointer leaves the record where it is, so the link set in m_pWorldLoc above stays
    // good.
    s_Records.push_back(std::move(kept));
    loc->m_FileName = record.m_FileName;
    return loc;
}

void CValidator::CheckTargetFile(const TSpecialObject& special, const TWorldLocInfo& record, const qvstring& where)
{
    if (qv::is_blank(record.m_FileName)) {
        ProduceError(m_Results, where + L"has target set to an empty filename");
        return;
    }
    // Asks for known locations as well, because several portals may share a target. On null the
    // load error has already been reported.
    CLoc* target = LoadAndMapLoc(record, true);
    if (!target)
        return;
    // Tested after the load, so a portal to a random cell still needs a target that can be read.
    // Taken as coordinates, the value would mean (65535,0).
    if (special.m_Param == RandomTargetCell)
        return;
    // The low half of the parameter is x and the high half y: 0x00050003 stands for cell (3,5).
    const uint16_t tx = static_cast<uint16_t>(special.m_Param & 0xFFFFu);
    const uint16_t ty = static_cast<uint16_t>(special.m_Param >> 16);
    bool matches = false;
    // At throws outside the map, so the range is tested first; a cell beyond the edge leaves
    // matches false and gives the same message as a missing portal.
    if (tx < target->m_Width && ty < target->m_Height) {
        const TSpecialObject& back = target->m_SpecialMap.At(tx, ty);
        matches = back.m_Present && IsMatchingPortalTypes(special.m_Value, back.m_Value);
    }
    if (!matches)
        ProduceError(m_Results, where + L"has invalid or non-existing target object");
}

// A text ending in ".map" is a file name, any other a UID. The tests run from cheap to costly and
// each failure returns, so a portal adds at most one message, and the target's file is read only
// when all earlier tests have passed.
void CValidator::CheckPortal(const TSpecialObject& special, uint16_t x, uint16_t y, const qvstring& prefix,
                             bool inWorld)
{
    const qvstring where = prefix + PortalAt(x, y);
    const qvstring text = special.GetText();
    if (text.empty()) {
        ProduceWarning(m_Results, where + L"does not have a target location");
        return;
    }
    CGameContext* game = GameContext();
    // During ValidateAll this is the temporary world, put in place by CWorldSwap; otherwise it is
    // the game's own.
    CWorld* world = game ? game->m_pWorld : nullptr;

    if (!qv::ends_with(text, L".map")) {
        // A UID: only the world can tell what it names.
        if (!inWorld)
            return;
        TWorldLocInfo cell;
        if (!world || !world->FindLoc(text, cell, FLT_UID)) {
            ProduceError(m_Results, where + L"targets a non-existing location");
            return;
        }
        // A random cell is accepted as a target without further checks.
        if (cell.IsRandom())
            return;
        // A blank file name is let through here, so that CheckTargetFile can report it in its own
        // words. The name is tested before the path is built, so a name that is not bare never
        // reaches the disk.
        if (!qv::is_blank(cell.m_FileName) &&
            (!IsBareName(cell.m_FileName) || !qv::FileExists((qvstring(Dir_Maps) + cell.m_FileName).c_str()))) {
            ProduceError(m_Results, where + L"targets a non-existing location");
            return;
        }
        if (special.m_Param == NoTargetObject) {
            ProduceWarning(m_Results, where + L"does not have a target object");
            return;
        }
        CheckTargetFile(special, cell, where);
        return;
    }

    if (!IsBareName(text) || !qv::FileExists((qvstring(Dir_Maps) + text).c_str())) {
        ProduceError(m_Results, where + L"targets a non-existing location");
        return;
    }
    if (special.m_Param == NoTargetObject) {
        ProduceWarning(m_Results, where + L"does not have a target object");
        return;
    }
    TWorldLocInfo record;
    if (inWorld) {
        if (world)
            world->FindLoc(text, record, FLT_FILENAME);
    } else {
        record.m_FileName = text;
        // LoadAndMapLoc remembers locations by UID, so without a world the file name serves as the
        // key: "cave.map" is kept under "cave.map".
        record.m_UID = text;
        record.m_RandomKind = 0;
    }
    if (record.IsRandom()) {
        ProduceError(m_Results, where + L"has target set to a random location");
        return;
    }
    CheckTargetFile(special, record, where);
}

// Adds to the results without clearing them, so messages from several calls on one validator pile
// up. A null location is ignored.
void CValidator::ValidateLoc(CLoc* loc, bool prefix, bool inWorld)
{
    if (!loc)
        return;
    // With prefix set and a UID of "T1", messages begin "T1: Portal at (3,4) "; a location without
    // a world record gets no prefix.
    const qvstring before = prefix && loc->m_pWorldLoc ? loc->m_pWorldLoc->m_UID + L": " : qvstring();
    for (uint16_t y = 0; y < loc->m_Height; ++y)
        for (uint16_t x = 0; x < loc->m_Width; ++x) {
            const TSpecialObject& special = loc->m_SpecialMap.At(x, y);
            if (special.m_Present && special.m_Type == SOT_PORTAL)
                CheckPortal(special, x, y, before, inWorld);
        }
}

void CValidator::ValidateAll()
{
    auto world = std::make_unique<CWorld>();
    world->Load(m_Config.GetValue(L"world").ToString(), false);
    // Declared after the world, so it is destroyed first: the game has its old world back before
    // the temporary one is freed.
    CWorldSwap swap(world.get());

    // UIDs left from an earlier run would make LoadAndMapLoc treat the cells as known and return
    // null for them.
    ClearMap();
    m_Results.clear();
    // The cast widens the first factor, so the product is computed as size_t.
    s_LocPtrs.reserve(size_t(world->m_Width) * world->m_Height);

    for (uint16_t y = 0; y < world->m_Height; ++y)
        for (uint16_t x = 0; x < world->m_Width; ++x) {
            const TWorldLocInfo& cell = world->m_Cells.At(x, y);
            if (cell.IsRandom() || cell.m_SiteMark != 0 || cell.m_FileName.empty())
                continue;
            CLoc* loc = LoadAndMapLoc(cell, false);
            if (!loc)
                continue;
            // An error thrown while one location is checked becomes a message, and the loop goes
            // on with the next cell.
            try {
                ValidateLoc(loc, true, true);
            } catch (const qv::CException& e) {
                ProduceError(m_Results,
                             L"Problem with location " + LocationAt(cell) + L". Details: " + e.GetMesage());
            }
        }
    // The validation world goes at the end of the run: the records the loaded locations point to
    // are the validator's own copies.
    ReleaseNpcEntries();
}

// Does nothing without a game context. Must run while the locations still exist, as it reads their
// creatures.
void CValidator::ReleaseNpcEntries()
{
    CGameContext* game = GameContext();
    if (!game)
        return;
    for (CLoc* loc : s_LocPtrs)
        for (CMonster* creature : loc->m_Monsters) {
            // Class 2 is what makes the cast to CNpc below valid.
            if (!creature || creature->Class() != 2)
                continue;
            CNpc* npc = static_cast<CNpc*>(creature);
            // The slot is cleared only if it holds this very NPC, since another may stand at that
            // index. It is set to null rather than erased, so the indexes kept by the other NPCs
            // still fit.
            if (npc->m_NpcIndex < game->m_NPCs.size() && game->m_NPCs[npc->m_NpcIndex] == npc)
                game->m_NPCs[npc->m_NpcIndex] = nullptr;
        }
    DropTrailingNpcEntries();
}

// Gives each entry an icon and a colour that is closed again at its end. Entries already end in a
// line break, so the extra one between them leaves a blank line. No results give an empty text.
qvstring CValidator::GetDialogText() const
{
    qvstring text;
    for (size_t i = 0; i < m_Results.size(); ++i) {
        if (i > 0)
            text += L"\n";
        text += L"#img:warn# ";
        text += m_Results[i].m_Kind == VEK_WARNING ? L"#col:orange#" : L"#col:red#";
        text += m_Results[i].m_Text;
        text += L"#col#";
    }
    return text;
}

// The returned window belongs to the GUI, and the caller must grab it to keep it beyond closing.
// env must not be null; ShowDialog tests that before calling.
eng::gui::IGUIWindow* CValidator::CreateDialog(eng::gui::IGUIEnvironment* env) const
{
    using namespace eng::gui;
    IGUIElement* root = env->getRootGUIElement();
    CValidatorDialog* window = new CValidatorDialog(env, root, Box(300, 25, 320, 365));
    window->setText(L"World Validation");
    env->setFocus(window);
    // Gives up the reference from new. The root element holds the window as its child, so it can
    // still be used below.
    window->drop();

    env->addStaticText(L"Problems found:", Box(15, 45, 100, 20), false, false, window, -1, false);
    env->addButton(Box(115, 325, 100, 25), window, VALIDATOR_OK_ID, L"OK");
    CGUIPanel* panel = new CGUIPanel(env, window, -1, Box(15, 65, 290, 250), true, ES_SBM_ALWAYS_VISIBLE,
                                     ES_SBM_ALWAYS_INVISIBLE);
    panel->setChildMargin(eng::core::dimension2d<eng::s32>(2, 2));
    CGUIExtendedText* text = new CGUIExtendedText(env, panel, VALIDATOR_TEXT_ID, Box(0, 0, 270, 250));
    CColorTextTag* colours = new CColorTextTag;
    colours->addDefaultColors();
    // Registered before the text is set, because that text contains the colour tags this object
    // handles.
    text->addTextTag(colours);
    colours->drop();
    text->setText(GetDialogText().c_str());
    text->drop();
    panel->drop();
    return window;
}

void CValidator::ShowDialog(eng::gui::IGUIEnvironment* env) const
{
    if (!env)
        return;
    eng::gui::IGUIWindow* window = CreateDialog(env);
    // Closing takes the window off the GUI and with it the root's reference; this one keeps the
    // object alive until goModal has returned.
    window->grab();
    window->goModal();
    window->drop();
}
