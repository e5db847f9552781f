#pragma once

// The world validator: checks the portals of locations (the target file exists and is a bare
// name, the target cell lies in the target map and holds a matching portal) and collects the
// problems as texts, which its dialog "World Validation" lists. It runs over the whole world of
// the configuration ("-validate", CGame::ValidateWorld) or over one location (the editor's
// Validate). The target locations it loads are its own: they live in two static members across
// runs and go in ClearMap, which the game calls when it frees its resources. A validator holds
// only its results; it borrows the configuration.

#include "QVLib/qvstring.h"
#include "world/TWorldLocInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CKestruneConfig;
class CLoc;
struct TSpecialObject;

namespace eng {
namespace gui {
class IGUIEnvironment;
class IGUIWindow;
} // namespace gui
} // namespace eng

enum EValidateErrorKind : uint32_t {
    VEK_ERROR = 0,
    VEK_WARNING = 1,
};

struct TValidateErrorEntry {
    uint32_t m_Kind = VEK_ERROR;
    // "• ", the message and a line break.
    qvstring m_Text;
};

using TValidateResults = std::vector<TValidateErrorEntry>;

// The element ids of the result dialog.
constexpr int VALIDATOR_DIALOG_ID = 61;
constexpr int VALIDATOR_TEXT_ID = 62;
constexpr int VALIDATOR_OK_ID = 63;

class CValidator {
public:
    explicit CValidator(const CKestruneConfig& config) : m_Config(config) {}

    // Checks every fixed location of the world file named by "world". The world is loaded first
    // (its error leaves here before anything changes) and stands in the game's place while the
    // checks run; the validator's loaded locations and the results start afresh.
    void ValidateAll();
    // Checks the portals of one location; prefix puts its world cell's UID before each message,
    // inWorld resolves the targets in the game's world (without it a ".map" text is taken as file
    // name and UID, and other texts are not checked). A special layer smaller than the location
    // throws the map's bounds error out of here.
    void ValidateLoc(CLoc* loc, bool prefix, bool inWorld);
    // The location of the world cell, loaded once: a UID seen before gives its location when
    // returnMapped is set (null for one that failed), a new one is loaded and remembered; a load
    // that fails is reported and gives null.
    CLoc* LoadAndMapLoc(const TWorldLocInfo& record, bool returnMapped);

    static void ProduceError(TValidateResults& results, const qvstring& message);
    static void ProduceWarning(TValidateResults& results, const qvstring& message);

    // The result dialog (element id 61) on the GUI root, filled and not yet modal; its OK button
    // closes it.
    eng::gui::IGUIWindow* CreateDialog(eng::gui::IGUIEnvironment* env) const;
    // The result dialog, modal: returns when it has been closed.
    void ShowDialog(eng::gui::IGUIEnvironment* env) const;
    // The dialog's rich text of the results.
    qvstring GetDialogText() const;

    // Deletes the loaded locations (their NPCs leave the game's NPC list) and forgets them.
    static void ClearMap();
    // Takes the loaded locations' NPCs off the game's NPC list; the locations stay. ValidateAll
    // ends with it: the copies are the validator's, never the game's NPCs.
    static void ReleaseNpcEntries();
    // The number of locations the validator holds.
    static size_t GetLoadedCount() { return s_LocPtrs.size(); }

    const TValidateResults& GetResults() const { return m_Results; }
    TValidateResults& GetResults() { return m_Results; }

    static std::map<qvstring, uint32_t> s_EnumMap;
    static std::vector<CLoc*> s_LocPtrs;

private:
    void CheckPortal(const TSpecialObject& special, uint16_t x, uint16_t y, const qvstring& prefix, bool inWorld);
    // The rules that need the target's file: a file name that is not blank, the target loaded
    // (once; its load error reported once), and a matching portal on the target cell, which must
    // lie inside the target map unless it is the random free cell 0x0000FFFF.
    void CheckTargetFile(const TSpecialObject& special, const TWorldLocInfo& record, const qvstring& where);

    const CKestruneConfig& m_Config;
    TValidateResults m_Results;
    // The world-cell records the loaded locations point to, owned here so that the pointers stay
    // valid as long as the locations.
    static std::vector<std::unique_ptr<TWorldLocInfo>> s_Records;
};
