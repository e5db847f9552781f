#pragma once

// The batch location tools ("QuickChange Tools"): the "-qc" run loads every fixed location of the
// game's world once and writes each again, in the location format as the program writes it now,
// to "Data/Locations/" + its file name + ".qcf"; the location files themselves are not changed.
// The maintenance operations change the listed locations before they are written. The game owns
// one, built and destroyed with it; the tool owns the locations it loaded (m_Owned true) until
// SaveAllLocations deletes them. The locations are the tool's own: none is entered or current,
// and no world cell points to one.

#include "QVLib/qvstring.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CLoc;

class CQCTools {
public:
    CQCTools() = default;
    ~CQCTools() = default;
    CQCTools(const CQCTools&) = delete;
    CQCTools& operator=(const CQCTools&) = delete;

    // The "-qc" run on the game's world: its start and end lines and the copies of
    // EnumWorldLocationsAsLL and SaveAllLocations, each location written as soon as it is read.
    void Launch();
    // Loads the fixed locations of the game's world (no random cells, no dungeon-site cells, no
    // cells without a file name), each UID once. A cell whose file name is no bare name, or whose
    // location does not load, is skipped with a console line.
    void EnumWorldLocationsAsLL();
    // Writes the ".qcf" copy of every listed location, then deletes the owned ones and empties
    // the list. A copy that cannot be written is skipped with a console line.
    void SaveAllLocations();
    void AddLocPtr(CLoc* loc, bool owned);

    // Maintenance operations on the listed locations.
    void SetInsideOutsideFlag();
    void SetNormalAccess(const std::vector<std::wstring>& uids, bool value);
    void DumpInfo();
    void SaveWorld(const std::wstring& path);
    void MakeMonstersAttackHero();
    void SetupIds();
    void ResetLastVisit();
    void ResizeRevMap();

    const std::vector<CLoc*>& GetLocs() const { return m_Locs; }
    // The number of cells the last runs skipped for a failure (load or write).
    unsigned GetSkippedCount() const { return m_Skipped; }

    // The path of a location's copy: "Data/Locations/" + file name + ".qcf".
    static qvstring CopyPath(const qvstring& fileName);

private:
    // Loads the fixed locations as EnumWorldLocationsAsLL describes and hands each, with its file
    // name set, to take, which owns it from then on.
    void ForEachWorldLocation(const std::function<void(CLoc*)>& take);

    std::vector<CLoc*> m_Locs;
    std::map<CLoc*, bool> m_Owned;
    unsigned m_Skipped = 0;
};
