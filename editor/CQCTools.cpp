/*
 * Walks the cells of the running world, loads the location file each usable cell names into a
 * temporary location, and writes that location out again under a second name. ForEachWorldLocation
 * does the reading and hands its results to a callback; m_Locs and m_Owned carry them to
 * SaveAllLocations, which writes, frees and empties. The operations that alter locations work on
 * whatever m_Locs holds, so they belong between the listing and the saving. SetNormalAccess,
 * DumpInfo and SaveWorld use the world itself and need no list. A failed cell or copy is counted
 * in m_Skipped and the run goes on.
 */
#include "editor/CQCTools.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/CSize.h"
#include "creatures/CMonster.h"
#include "editor/TemporaryLocs.h"
#include "game/base/KestruneDefs.h"
#include "script/CScriptException.h"
#include "world/BareName.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <functional>
#include <iostream>
#include <set>

namespace {

// Null without a game context as well as without a world, so a caller has one pointer to test
// before it touches the cells.
CWorld* GameWorld()
{
    CGameContext* game = GameContext();
    return game ? game->m_pWorld : nullptr;
}

void SkipLine(const qvstring& what, const TWorldLocInfo& cell, const qvstring& details)
{
    std::wcout << qv::red << L"QuickChange Tools: " << what << L" '" << cell.m_UID << L"' (" << cell.m_X << L","
               << cell.m_Y << L") skipped. Details: " << details << qv::eendl;
}

} // namespace

// The suffix is appended and the old extension kept: "town.map" becomes
// "Data/Locations/town.map.qcf", a name that differs from the source file's.
qvstring CQCTools::CopyPath(const qvstring& fileName)
{
    return qvstring(Dir_Maps) + fileName + L".qcf";
}

void CQCTools::Launch()
{
    std::wcout << qv::cyan << L"QuickChange Tools working..." << qv::eendl;
    // The same copies as EnumWorldLocationsAsLL followed by SaveAllLocations, written as each
    // location is read, so that only one location is held at a time.
    ForEachWorldLocation([this](CLoc* loc) {
        // Listed as owned, so the save that follows deletes the location and leaves the list empty
        // for the next one. Locations listed before the run are written along with the first one
        // loaded.
        AddLocPtr(loc, true);
        SaveAllLocations();
    });
    std::wcout << qv::cyan << L"QuickChange Tools finished." << qv::eendl;
}

// The loaded locations all stay in memory until SaveAllLocations is called, which is also what
// frees them.
void CQCTools::EnumWorldLocationsAsLL()
{
    ForEachWorldLocation([this](CLoc* loc) { AddLocPtr(loc, true); });
}

// Goes through the cells row by row. The set of loaded UIDs is local, so a second call reads
// everything again.
void CQCTools::ForEachWorldLocation(const std::function<void(CLoc*)>& take)
{
    CWorld* world = GameWorld();
    if (!world)
        return;
    std::set<qvstring> loaded;
    for (uint16_t y = 0; y < world->m_Height; ++y)
        for (uint16_t x = 0; x < world->m_Width; ++x) {
            TWorldLocInfo& cell = world->m_Cells.At(x, y);
            if (cell.IsRandom() || cell.m_SiteMark != 0)
                continue;
            // These cells are passed over silently and do not count in m_Skipped; the failures
            // below do both, count and print.
            if (loaded.count(cell.m_UID) || cell.m_FileName.empty())
                continue;
            // The file name comes from the world file and names both the file read and the copy.
            if (!IsBareName(cell.m_FileName)) {
                ++m_Skipped;
                SkipLine(L"location", cell, L"\"" + cell.m_FileName + L"\" is not a bare file name");
                continue;
            }
            CLoc* loc = new CLoc;
            loc->m_pWorldLoc = &cell;
            try {
                loc->LoadFromFile(Dir_Maps, cell.m_FileName, true, false, false, false);
            } catch (const CScriptException& e) {
                ++m_Skipped;
                SkipLine(L"script error in location", cell, e.GetShortMessage());
                // The location has not reached take yet, so it must be freed here. Its UID stays
                // out of the loaded set, and a later cell with the same UID gets its own try.
                DeleteTemporaryLoc(loc);
                continue;
            } catch (const qv::CException& e) {
                ++m_Skipped;
                SkipLine(L"cannot load location", cell, e.GetShortMessage());
                DeleteTemporaryLoc(loc);
                continue;
            }
            loaded.insert(cell.m_UID);
            // SaveAllLocations builds the path of the copy from this name, so it has to be set
            // before take runs.
            loc->m_FileName = cell.m_FileName;
            take(loc);
        }
}

// A location that cannot be written is still released like the others, because the catch ends
// before the ownership test.
void CQCTools::SaveAllLocations()
{
    for (CLoc* loc : m_Locs) {
        try {
            // Checked here too, since AddLocPtr accepts locations that did not come through
            // ForEachWorldLocation. The throw lands in the handler below, so a bad name is
            // reported and counted like a failed write.
            if (!IsBareName(loc->m_FileName))
                throw qv::CException(L"\"" + loc->m_FileName + L"\" is not a bare file name", __LINE__,
                                     L"CQCTools.cpp", L"CQCTools::SaveAllLocations", true);
            loc->SaveToFile(CopyPath(loc->m_FileName), true);
        } catch (const qv::CException& e) {
            ++m_Skipped;
            std::wcout << qv::red << L"QuickChange Tools: the copy of '" << loc->m_FileName
                       << L"' could not be written. Details: " << e.GetShortMessage() << qv::eendl;
        }
        // Locations listed with owned false are written but stay alive; they remain the caller's.
        const auto owned = m_Owned.find(loc);
        if (owned != m_Owned.end() && owned->second) {
            // The world cell it points to may outlive it, but nothing reads that link.
            loc->m_pWorldLoc = nullptr;
            DeleteTemporaryLoc(loc);
        }
    }
    // Emptied after the loop, which still iterates over m_Locs; from here on both containers would
    // hold pointers to deleted locations.
    m_Locs.clear();
    m_Owned.clear();
}

// List a location once: a second call adds another entry to m_Locs, while m_Owned keeps a single
// flag per pointer, the latest one given.
void CQCTools::AddLocPtr(CLoc* loc, bool owned)
{
    m_Locs.push_back(loc);
    m_Owned[loc] = owned;
}

void CQCTools::SetInsideOutsideFlag()
{
    for (CLoc* loc : m_Locs) {
        std::wcout << L"Altering location " << loc->m_Name << qv::eendl;
        // Only adds the bit and leaves the other flags as they were; the cast brings the int
        // result of the OR back to 16 bits.
        loc->m_Flags = static_cast<uint16_t>(loc->m_Flags | LF_OUTSIDE);
    }
}

// Changes cells of the running world, not the listed locations. The scan does not stop at the
// first hit, so each cell that carries the UID gets the value. Without a world every UID is
// reported as not found.
void CQCTools::SetNormalAccess(const std::vector<std::wstring>& uids, bool value)
{
    CWorld* world = GameWorld();
    for (const std::wstring& uid : uids) {
        bool found = false;
        if (world)
            for (uint16_t y = 0; y < world->m_Height; ++y)
                for (uint16_t x = 0; x < world->m_Width; ++x) {
                    TWorldLocInfo& cell = world->m_Cells.At(x, y);
                    if (qv::equals(cell.m_UID, uid, false)) {
                        cell.m_Spare1 = value ? 1 : 0;
                        found = true;
                    }
                }
        if (!found)
            std::wcout << L"Loc " << uid << L" not found!" << qv::eendl;
    }
}

void CQCTools::DumpInfo()
{
    CWorld* world = GameWorld();
    if (!world)
        return;
    for (uint16_t y = 0; y < world->m_Height; ++y)
        for (uint16_t x = 0; x < world->m_Width; ++x) {
            const TWorldLocInfo& cell = world->m_Cells.At(x, y);
            std::wcout << L"Loc UID " << x << L"," << y << L": " << cell.m_UID << L", def terr: " << cell.m_Terrain
                       << qv::eendl;
        }
}

void CQCTools::SaveWorld(const std::wstring& path)
{
    if (CWorld* world = GameWorld())
        world->Save(path, false);
}

void CQCTools::MakeMonstersAttackHero()
{
    for (CLoc* loc : m_Locs)
        for (CMonster* creature : loc->m_Monsters) {
            // Empty slots, creatures without the lowest m_Present bit, those with no hit points
            // and those of another class keep their enemies and activity.
            if (!creature || !(creature->m_Present & 1) || creature->m_HP == 0 || creature->Class() != 1)
                continue;
            creature->AddEnemy(HERO_ID);
            creature->m_Activity = AI_ATTACK;
        }
}

// Numbers the creatures by their position in m_Monsters and strips their relations down to the one
// with the hero.
void CQCTools::SetupIds()
{
    for (size_t i = 0; i < m_Locs.size(); ++i) {
        CLoc* loc = m_Locs[i];
        const size_t count = loc->m_Monsters.size();
        for (size_t j = 0; j < count; ++j) {
            CMonster* creature = loc->m_Monsters[j];
            creature->m_LocalIndex = static_cast<uint16_t>(j);
            creature->m_ID = loc->GetMonsterID(static_cast<uint16_t>(j));
            creature->m_States.Empty();
            // Has to be read before the two lists are cleared, because it decides whether the hero
            // is entered again afterwards.
            const bool enemy = creature->IsEnemyOf(HERO_ID);
            creature->m_Friends.clear();
            creature->m_Enemies.clear();
            if (enemy)
                creature->AddEnemy(HERO_ID);
            std::wcout << L"loc " << i << L", mon " << j << L" of " << count << L", m_ID " << creature->m_ID
                       << qv::eendl;
        }
    }
}

void CQCTools::ResetLastVisit()
{
    for (CLoc* loc : m_Locs)
        loc->m_LastExitTime = 0;
}

// Brings the explored map to the location's size and then zeroes it. A 20 x 20 map in a 30 x 30
// location is resized first, then all 900 cells are cleared; without the resize the loop would run
// past the map.
void CQCTools::ResizeRevMap()
{
    for (CLoc* loc : m_Locs) {
        const qv::CSize have(loc->m_ExploredMap.m_Width, loc->m_ExploredMap.m_Height);
        if (have.width != loc->m_Width || have.height != loc->m_Height) {
            const qvstring uid = loc->m_pWorldLoc ? loc->m_pWorldLoc->m_UID : qvstring();
            std::wcout << L"Need to resize location " << uid << L", prev size " << have << L", tgt "
                       << qv::CSize(loc->m_Width, loc->m_Height) << qv::eendl;
            loc->m_ExploredMap.Resize(loc->m_Width, loc->m_Height);
        }
        // Stands outside the size test, so maps that already had the right size are wiped too.
        for (uint16_t y = 0; y < loc->m_Height; ++y)
            for (uint16_t x = 0; x < loc->m_Width; ++x)
                loc->m_ExploredMap.At(x, y) = 0;
    }
}
