// Preloading: the location of a world cell made ready without entering it, from its file or by
// a generator, with its location script.

#include "world/CLoc.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/CRandomGenerator.h"
#include "QVLib/FileNames.h"
#include "creatures/CNpc.h"
#include "game/base/KestruneDefs.h"
#include "script/CScriptBase.h"
#include "script/CScriptException.h"
#include "world/BareName.h"
#include "world/CGenesis.h"
#include "world/TWorldLocInfo.h"
#include "world/TimeSeed.h"

#include <cwctype>
#include <iostream>
#include <memory>

namespace {

const qvchar* const kSource = L"Loc";
// A random dungeon cell is at least one world cell large.
constexpr uint16_t kMinDungeonWidth = 20;
constexpr uint16_t kMinDungeonHeight = 15;
// Carving attempts before a random dungeon cell is given up.
constexpr int kMaxDungeonAttempts = 1000;

[[noreturn]] void Fail(const qvstring& message, int line)
{
    throw qv::CException(message, line, kSource, L"Preload", true);
}

bool HasText(const qvstring& text)
{
    for (qvchar c : text)
        if (!std::iswspace(static_cast<wint_t>(c)))
            return true;
    return false;
}

// Steps of preloading up to the location script: the location read or generated.
void MakeReady(CLoc& loc, const TWorldLocInfo& cell, bool allowRandom)
{
    if (cell.m_RandomKind == 0) {
        if (!HasText(cell.m_FileName))
            Fail(qv::strf(L"File name not specified for non-random location at (%u, %u).", unsigned(cell.m_X),
                          unsigned(cell.m_Y)),
                 __LINE__);
        if (!IsBareName(cell.m_FileName))
            Fail(L"The location file name '" + cell.m_FileName + L"' is not a bare file name.", __LINE__);
        loc.LoadFromFile(Dir_Maps, cell.m_FileName, true, false, true, true);
    } else if (!allowRandom) {
        Fail(L"Preloading random location '" + cell.m_Name + L"' was not allowed.", __LINE__);
    } else if (cell.m_Terrain != TER_DUNGEON) {
        CGenesis::Start(&loc, loc.m_pWorldLoc);
        loc.m_Flags = static_cast<uint16_t>(loc.m_Flags | LF_LOADED);
    } else if (cell.m_SiteMark != 0) {
        // The levels of a dungeon site are made when the hero reaches them.
        loc.m_Flags = static_cast<uint16_t>(loc.m_Flags | LF_LOADED);
    } else if (qv::begins_with(cell.m_UID, L"tower")) {
        Fail(L"Cannot preload a tower random location.", __LINE__);
    } else {
        if (cell.m_Width < kMinDungeonWidth || cell.m_Height < kMinDungeonHeight)
            Fail(qv::strf(L"A random dungeon needs at least %u x %u cells; '%s' has %u x %u.",
                          unsigned(kMinDungeonWidth), unsigned(kMinDungeonHeight), cell.m_Name,
                          unsigned(cell.m_Width), unsigned(cell.m_Height)),
                 __LINE__);
        loc.CreateLoc(cell.m_Name, cell.m_Width, cell.m_Height, TER_DUNGEON, LF_GENERATED | LF_LOADED);
        qv::CStdRand generator;
        generator.Reset(static_cast<int32_t>(GetTimeSeed()));
        bool ok = false;
        for (int attempt = 0; attempt < kMaxDungeonAttempts && !ok; ++attempt)
            loc.GenerateDungeon(false, ok, &generator, nullptr);
        if (!ok)
            Fail(qv::strf(L"No dungeon could be carved for '%s' in %d attempts.", cell.m_Name,
                          kMaxDungeonAttempts),
                 __LINE__);
        loc.m_Flags = static_cast<uint16_t>(loc.m_Flags | LF_LOADED);
    }
    if (!(loc.m_Flags & LF_LOADED))
        Fail(L"Cannot load location: " + cell.m_FileName, __LINE__);
}

} // namespace

void CLoc::Preload(bool allowRandom)
{
    if (m_Flags & LF_LOADED)
        return;
    if (!m_pWorldLoc)
        Fail(L"The location to preload belongs to no world cell.", __LINE__);
    const TWorldLocInfo& cell = *m_pWorldLoc;

    // Creating the layers forgets the script without deleting it: it is held here, put back when
    // the location cannot be made and deleted once the location is ready.
    std::unique_ptr<CScriptBase> old(m_pScript);
    m_pScript = nullptr;
    try {
        MakeReady(*this, cell, allowRandom);
    } catch (...) {
        if (!m_pScript)
            m_pScript = old.release();
        throw;
    }
    old.reset();

    if (cell.m_UID.empty())
        return;
    if (!IsBareName(cell.m_UID)) {
        std::wcout << qv::yellow << L"Warning: the UID \"" << cell.m_UID
                   << L"\" cannot name a location script; the location has none." << qv::eendl;
        return;
    }
    const qvstring path = qvstring(Dir_LocScripts) + cell.m_UID + L".k";
    if (!qv::FileExists(path.c_str()))
        return;
    // A location script calls the game's built-ins: it is a game script, as an NPC's is.
    m_pScript = CNpc::NewScript().release();
    try {
        m_pScript->LoadFile(path);
        m_pScript->Parse();
    } catch (CScriptException& e) {
        e.Handle();
    }
}
