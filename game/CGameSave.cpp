// Saving and loading a game (CGame::Save, CGame::Load). A save file is a 19-byte header ("SAVEGAME",
// the version bytes, the game clock) followed by the serialization stream with the hero, the global
// script's variables, the world, depth and site levels, the saved locations, the kill statistics,
// the monster strengths, the groups and the battles.
//
// Saving builds the whole file in memory and then replaces the old file through a temporary file in
// "Save/" (made when it is missing; "<name>.sav.XXXXXX", which no listing of "*.sav" sees), so the old save survives any
// failure; a failed save removes its own temporary file and no other. Loading reads the whole file, checks the header and the version before anything changes,
// and reads every record into new objects; on any inconsistency what was read is freed, the game
// goes back to the main menu and the error passes on as qv::CFileException.

#include "game/CGame.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/CLogger.h"
#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "QVLib/SafeFileWrite.h"
#include "creatures/CGroup.h"
#include "creatures/CHero.h"
#include "creatures/StoredCount.h"
#include "game/CAutoMap.h"
#include "game/CLog.h"
#include "game/Gfx.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIWindow.h"
#include "game/base/CheckedFormat.h"
#include "game/base/CTime.h"
#include "game/base/CVersion.h"
#include "game/base/KestruneDefs.h"
#include "scripting/CGlobals.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

const qvchar* const kSource = L"CGameSave";

constexpr uint32_t HeaderSize = 19;
// The answer of a message box's Yes button.
constexpr int MessageBoxYes = 10;
// A group record holds at least its id, an empty name and two empty id lists.
constexpr uint32_t GroupMinBytes = 16;
// A battle record holds at least the counts of its three names.
constexpr uint32_t BattleMinBytes = 12;

void Line(const wchar_t* text)
{
    Gfx::SimpleText(text);
}

[[noreturn]] void Corrupt(const qvstring& path, const qvstring& message, int line)
{
    throw qv::CFileException(path, qv::FET_INVALID_CONTENT, message, line, kSource, L"Load", true);
}

// What a reader's error says, without where in the code it was raised: its details ("invalid
// format", "invalid content: ..."), or its short message when it has none ("File not found (...)").
qvstring DetailOf(const qv::CException& e)
{
    const qvstring text = e.GetMesage();
    const size_t at = text.find(L"Details: ");
    if (at == qvstring::npos)
        return e.GetShortMessage();
    const size_t from = at + 9;
    const size_t end = text.find(L"\r\n", from);
    return text.substr(from, end == qvstring::npos ? qvstring::npos : end - from);
}

// A record cut short by the end of the file: what names the record.
void CheckRead(const qvstring& path, const wchar_t* what, int line)
{
    if (qv::ISerializable::HadShortRead())
        Corrupt(path, qvstring(L"invalid format: the file ends inside ") + what, line);
}

// The whole file at path into bytes (got of them); false when it is missing or cannot be read.
bool ReadWholeFile(const qvstring& path, std::unique_ptr<unsigned char[]>& bytes, uint32_t& got)
{
    if (!qv::FileExists(path.c_str()))
        return false;
    const uint32_t size = qv::FileSize(path.c_str());
    bytes.reset(new unsigned char[size ? size : 1]);
    try {
        qv::CVirtualFileRead file(false, 0);
        file.Open(path);
        got = size ? file.Read(bytes.get(), size) : 0;
        file.Close();
    } catch (const qv::CException&) {
        return false;
    }
    return true;
}

// The save header's kind ("SAVEGAME") and version, then its length: qv::CFileException kind 5,
// 6 and 5, before the game changes.
void CheckSaveHeader(const qvstring& path, const unsigned char* bytes, uint32_t got)
{
    if (got < 8 || std::memcmp(bytes, STR_SAVEHDR, 8) != 0)
        throw qv::CFileException(path, qv::FET_INVALID_CONTENT, L"invalid format", __LINE__, kSource, L"Load", true);
    if (got < 11 || !CVersion::IsSaveCompatible(CVersion(bytes[8], bytes[9], bytes[10])))
        throw qv::CFileException(path, qv::FET_INVALID_VERSION, L"incorrect version", __LINE__, kSource, L"Load",
                                 true);
    if (got < HeaderSize)
        Corrupt(path, L"invalid format", __LINE__);
}

// Ends the stream however a save or load ends.
struct CStreamGuard {
    CStreamGuard() { qv::ISerializable::Start(); }
    ~CStreamGuard() { qv::ISerializable::End(); }
    CStreamGuard(const CStreamGuard&) = delete;
    CStreamGuard& operator=(const CStreamGuard&) = delete;
};

} // namespace

void CGame::NoteOwnSave(const qvstring& path)
{
    if (std::find(m_OwnSaves.begin(), m_OwnSaves.end(), path) == m_OwnSaves.end())
        m_OwnSaves.push_back(path);
}

void CGame::ReportLoadFailure(const qv::CFileException& e)
{
    qvstring text = L"Error - the saved game could not be loaded: " + e.GetShortMessage();
    const qvstring detail = DetailOf(e);
    if (detail != e.GetShortMessage())
        text += L": " + detail;
    std::wcout << qv::red << text << qv::eendl;
    qv::CLogger logger(L"error.log", qv::CLogger::LO_FILE, true);
    logger.Print(text, true);
}

void CGame::ReportSaveFailure(const qv::CFileException& e)
{
    // The first line is the one the console has always shown; the second says which file and why.
    const qvstring text = L"Error - file write error occurred, game not saved!";
    const qvstring reason = L"Error - " + e.GetFileName() + L": " + DetailOf(e);
    std::wcout << qv::red << text << qv::eendl;
    std::wcout << qv::red << reason << qv::eendl;
    qv::CLogger logger(L"error.log", qv::CLogger::LO_FILE, true);
    logger.Print(text, true);
    logger.Print(reason, true);
}

bool CGame::MayReplaceSave(const qvstring& path)
{
    if (!qv::FileExists(path.c_str()) || std::find(m_OwnSaves.begin(), m_OwnSaves.end(), path) != m_OwnSaves.end())
        return true;
    eng::gui::IGUIEnvironment* env = m_pDevice ? m_pDevice->getGUIEnvironment() : nullptr;
    if (!env)
        return false;
    SetArrowCursor();
    const qvstring text = CheckedStrf(m_Strings.GetString(L"STR_GAME_SAVE_REPLACE"),
                                      L"The file %s holds a game this game did not load or write. Replace it?",
                                      qv::GetFileTitleExt(path));
    eng::gui::IGUIWindow* box = env->addMessageBox(m_Strings.GetString(L"STR_IMPORTANT_MSG").c_str(), text.c_str(),
                                                   true, 12, nullptr, -1, eng::video::SColor(0));
    const int answer = box ? box->getReturnValue() : 0;
    if (box)
        box->drop();
    return answer == MessageBoxYes;
}

qvstring CGame::SaveFileName(bool autoSave)
{
    if (autoSave)
        return File_AutoSave;
    qvstring name = m_pHero ? m_pHero->m_Name : qvstring();
    if (name.empty())
        name = m_Strings.GetString(L"STR_GAME_DEFAULT_HERO_NAME");
    return qvstring(Dir_Save) + qv::NormalizeFileName(name) + Ext_Save;
}

void CGame::WriteSaveStream()
{
    m_pHero->Serialize();
    TheGlobals.Serialize();
    Line(L"Saving world info...");
    m_pWorld->Serialize();
    SerializeAddress(&m_Depth, 2);
    SerializeAddress(&m_SiteLevels, 2);
    Line(L"Saving locations...");
    const uint32_t cells = uint32_t(m_pWorld->m_Width) * m_pWorld->m_Height;
    uint32_t visited = 0;
    for (uint16_t y = 0; y < m_pWorld->m_Height; ++y)
        for (uint16_t x = 0; x < m_pWorld->m_Width; ++x) {
            CLoc* loc = m_pWorld->m_Cells.At(x, y).m_pLoc;
            const bool saved = loc && (loc->m_Flags & (LF_VISITED | LF_DUNGEONSITE));
            const bool covered = (x > 0 && m_pWorld->m_Cells.At(x - 1, y).m_pLoc == loc) ||
                                 (y > 0 && m_pWorld->m_Cells.At(x, y - 1).m_pLoc == loc);
            if (saved && !covered)
                loc->SaveToFile(L"", false);
            ++visited;
            const int progress = static_cast<int>(uint64_t(visited) * 100 / cells);
            if (progress != m_SaveProgress) {
                m_SaveProgress = progress;
                DrawAll(true);
            }
        }
    Line(L"Saving other stuff...");
    uint32_t count = static_cast<uint32_t>(m_KillStats.size());
    SerializeAddress(&count, 4);
    for (const TStatEntry& entry : m_KillStats) {
        SerializeAddress(&entry.m_Kills, 2);
        SerializeAddress(&entry.m_Person, 1);
    }
    count = static_cast<uint32_t>(m_MonStrength.size());
    SerializeAddress(&count, 4);
    for (const TMonStrengthInfo& entry : m_MonStrength) {
        const uint16_t unused = 0;
        SerializeAddress(&entry.type, 2);
        SerializeAddress(&unused, 2);
        SerializeAddress(&entry.strength, 4);
    }
    count = static_cast<uint32_t>(m_Groups.size());
    SerializeAddress(&count, 4);
    for (CGroup* group : m_Groups)
        group->Serialize();
    count = static_cast<uint32_t>(m_Battles.size());
    SerializeAddress(&count, 4);
    for (const TBattleInfo& battle : m_Battles)
        battle.Serialize();
}

bool CGame::Save(bool autoSave)
{
    if (!m_pHero || !m_pWorld)
        return false;
    Line(L"Saving...");
    unsigned char header[HeaderSize] = {};
    std::memcpy(header, STR_SAVEHDR, 8);
    header[8] = static_cast<unsigned char>(CVersion::CurrentMajor);
    header[9] = static_cast<unsigned char>(CVersion::CurrentMinor);
    header[10] = static_cast<unsigned char>(CVersion::CurrentBuild);
    const uint64_t time = CTime::GetGameTimeInSeconds();
    std::memcpy(header + 11, &time, 8);

    const qvstring path = SaveFileName(autoSave);
    if (!autoSave && !MayReplaceSave(path)) {
        Line(L"Save cancelled: the file of another game was kept.");
        return false;
    }
    CStreamGuard stream;
    qv::ISerializable::Reserve(1048576);
    try {
        WriteSaveStream();
    } catch (...) {
        m_SaveProgress = 0;
        throw;
    }
    Line(L"Writing data to file...");
    // A fresh installation has no save folder yet: the first save makes it. Nothing else in the
    // folder is touched: a temporary file of this save goes with its failure (WriteFileReplacing),
    // and whatever else lies there is the player's or another running game's.
    if (!qv::MakeFolder(Dir_Save)) {
        const int error = errno;
        std::wcout << qv::red << L"Error - the folder " << Dir_Save << L" cannot be made: "
                   << qv::StrToUnicode(std::strerror(error)) << qv::eendl;
    }
    try {
        qv::WriteFileReplacing(path, header, HeaderSize, qv::ISerializable::GetStream(),
                               qv::ISerializable::GetStreamSize());
    } catch (const qv::CFileException& e) {
        LogMsg(m_Strings.GetString(L"STR_GAME_CANNOT_SAVE").c_str(), LMT_INFO, false);
        ReportSaveFailure(e);
        m_SaveProgress = 0;
        return false;
    }
    Line(L"Save completed.");
    if (!autoSave)
        NoteOwnSave(path);
    std::wcout << qv::dyellow << L"Serialized " << qv::ISerializable::GetSerializedCount() << L" of "
               << qv::ISerializable::GetObjectCount() << L" objects, " << qv::ISerializable::GetStreamSize()
               << L" bytes total." << qv::eendl;
    m_SaveProgress = 0;
    if (autoSave) {
        Line(L"Autosave successful.");
    } else {
        LogMsg(m_Strings.GetString(L"STR_GAME_SAVED").c_str(), LMT_INFO, false);
        Line(L"Game saved successfully.");
    }
    return true;
}

// What one load reads before it replaces the game's state; freed when the load fails.
struct CGame::TLoadedGame {
    std::unique_ptr<CWorld> world;
    std::vector<std::unique_ptr<CGroup>> groups;
    std::vector<TBattleInfo> battles;
    std::vector<TStatEntry> killStats;
    std::vector<TMonStrengthInfo> strengths;
    uint16_t depth = 0;
    uint16_t siteLevels = 0;
    CLoc* current = nullptr;
};

void CGame::ReadSaveStream(const qvstring& path, TLoadedGame& out)
{
    m_pHero->Reset(0);
    m_pHero->Deserialize();
    CheckRead(path, L"the hero", __LINE__);
    TheGlobals.Deserialize();
    CheckRead(path, L"the global variables", __LINE__);
    TheGlobals.Reload(qvstring(Dir_Scripts) + File_Global, true);

    Line(L"Loading...");
    out.world = std::make_unique<CWorld>();
    CWorld& world = *out.world;
    // The readers of the records name what they read; the player's file is the save.
    try {
        world.Deserialize();
    } catch (const qv::CException& e) {
        Corrupt(path, L"invalid content: the world: " + DetailOf(e), __LINE__);
    }
    if (GetBytesLeft() < 4)
        Corrupt(path, L"invalid format: the file ends before the depth", __LINE__);
    DeserializeAddress(&out.depth, 2);
    DeserializeAddress(&out.siteLevels, 2);

    m_NPCs.clear();
    ReadSavedLocations(path, world);
    ReadSavedTables(path, out);

    const CHero& hero = *m_pHero;
    if (hero.m_WorldX >= world.m_Width || hero.m_WorldY >= world.m_Height)
        Corrupt(path, L"invalid content: the hero's world cell lies outside the world", __LINE__);
    CLoc* loc = world.m_Cells.At(hero.m_WorldX, hero.m_WorldY).m_pLoc;
    if (!loc || !(loc->m_Flags & LF_LOADED) || hero.m_PosX >= loc->m_Width || hero.m_PosY >= loc->m_Height)
        Corrupt(path, L"invalid content: the hero stands outside his location", __LINE__);
    out.current = loc;
}

void CGame::ReadSavedLocations(const qvstring& path, CWorld& world)
{
    for (uint16_t y = 0; y < world.m_Height; ++y)
        for (uint16_t x = 0; x < world.m_Width; ++x) {
            TWorldLocInfo& cell = world.m_Cells.At(x, y);
            if (cell.m_pLoc)
                continue;
            if (cell.m_StoredMarker != WORLD_LOC_MARKER && cell.m_StoredMarker != 0)
                Corrupt(path, qv::strf(L"invalid content: world cell %u,%u", unsigned(x), unsigned(y)), __LINE__);
            const uint16_t wide = cell.m_Height >= 15 ? uint16_t(cell.m_Width / 20) : 1;
            const uint16_t high = cell.m_Height >= 15 ? uint16_t(cell.m_Height / 15) : 1;
            if (uint32_t(x) + wide > world.m_Width || uint32_t(y) + high > world.m_Height)
                Corrupt(path, qv::strf(L"invalid content: the location of world cell %u,%u lies outside the world",
                                       unsigned(x), unsigned(y)),
                        __LINE__);
            for (uint16_t dy = 0; dy < high; ++dy)
                for (uint16_t dx = 0; dx < wide; ++dx)
                    if (world.m_Cells.At(x + dx, y + dy).m_pLoc)
                        Corrupt(path, qv::strf(L"invalid content: locations overlap at world cell %u,%u",
                                               unsigned(x + dx), unsigned(y + dy)),
                                __LINE__);
            CLoc* loc = new CLoc;
            // The world owns the location from here on, also when its record turns out bad.
            cell.m_pLoc = loc;
            loc->m_pWorldLoc = &cell;
            if (cell.m_StoredMarker == WORLD_LOC_MARKER) {
                try {
                    loc->LoadFromFile(Dir_Maps, cell.m_FileName, false, true, false, true);
                } catch (const qv::CFileException& e) {
                    Corrupt(path,
                            qv::strf(L"invalid content: the location \"%s\" of world cell %u,%u: ",
                                     cell.m_FileName, unsigned(x), unsigned(y)) +
                                DetailOf(e),
                            __LINE__);
                }
            }
            if (cell.m_Height >= 15)
                for (uint16_t dy = 0; dy < high; ++dy)
                    for (uint16_t dx = 0; dx < wide; ++dx)
                        world.m_Cells.At(x + dx, y + dy).m_pLoc = loc;
        }
}

void CGame::ReadSavedTables(const qvstring& path, TLoadedGame& out)
{
    uint32_t count = CStoredCount::Read(*this, 3);
    CheckRead(path, L"the kill statistics", __LINE__);
    out.killStats.resize(count);
    for (TStatEntry& entry : out.killStats) {
        DeserializeAddress(&entry.m_Kills, 2);
        DeserializeAddress(&entry.m_Person, 1);
    }
    count = CStoredCount::Read(*this, 8);
    CheckRead(path, L"the monster strengths", __LINE__);
    out.strengths.resize(count);
    for (TMonStrengthInfo& entry : out.strengths) {
        uint16_t unused = 0;
        DeserializeAddress(&entry.type, 2);
        DeserializeAddress(&unused, 2);
        DeserializeAddress(&entry.strength, 4);
    }
    count = CStoredCount::Read(*this, GroupMinBytes);
    CheckRead(path, L"the groups", __LINE__);
    for (uint32_t i = 0; i < count; ++i) {
        out.groups.push_back(std::make_unique<CGroup>());
        out.groups.back()->Deserialize();
        CheckRead(path, L"a group", __LINE__);
    }
    count = CStoredCount::Read(*this, BattleMinBytes);
    CheckRead(path, L"the battles", __LINE__);
    out.battles.resize(count);
    for (TBattleInfo& battle : out.battles) {
        battle.Deserialize();
        CheckRead(path, L"a battle", __LINE__);
    }
    while (out.killStats.size() < m_Info.monsters.size())
        out.killStats.push_back(TStatEntry());
}

bool CGame::Load(const qvstring& name)
{
    // A load asked for while one runs (from a box that the first one shows) would read into the
    // game the first is still replacing.
    if (m_bLoading)
        return false;
    struct CLoadingScope {
        bool& flag;
        explicit CLoadingScope(bool& f) : flag(f) { flag = true; }
        ~CLoadingScope() { flag = false; }
    } loading(m_bLoading);
    m_bKeepCursor = false;
    const qvstring path = qvstring(Dir_Save) + name;
    std::unique_ptr<unsigned char[]> bytes;
    uint32_t got = 0;
    if (!ReadWholeFile(path, bytes, got)) {
        const qvstring text = L"Error - file containing saved game cannot be read!";
        std::wcout << qv::red << text << qv::eendl;
        ImportantMsg(text, false);
        return false;
    }
    CheckSaveHeader(path, bytes.get(), got);

    ChangeState(GS_LOADING);
    uint64_t time = 0;
    std::memcpy(&time, bytes.get() + 11, 8);
    CTime::Reset(time);

    TLoadedGame loaded;
    ReadSavedGame(path, bytes, got, loaded);
    TakeLoadedGame(loaded);

    m_OpenWindowID = WND_NONE;
    m_BreakCounter = 0;
    m_pDialog = nullptr;
    m_bBusy = false;
    Randomize();
    m_bReady = true;
    m_pCurLoc->CancelPointDirection();
    if (m_pLog)
        m_pLog->Clear();
    LogMsg(m_Strings.GetString(L"STR_GAME_LOADED").c_str(), LMT_INFO, false);
    ChangeState(GS_PLAYING);
    SetArrowCursor();
    // The files of the game played before are not this game's.
    m_OwnSaves.clear();
    NoteOwnSave(path);
    Line(L"Game loaded successfully.");
    return true;
}

void CGame::ReadSavedGame(const qvstring& path, std::unique_ptr<unsigned char[]>& bytes, uint32_t got,
                          TLoadedGame& loaded)
{
    try {
        CStreamGuard stream;
        const uint32_t rest = got - HeaderSize;
        unsigned char* buffer = new unsigned char[rest ? rest : 1];
        std::memcpy(buffer, bytes.get() + HeaderSize, rest);
        bytes.reset();
        qv::ISerializable::SetStream(buffer, rest);
        try {
            ReadSaveStream(path, loaded);
        } catch (const qv::CFileException& e) {
            if (e.GetFileName() == path)
                throw;
            Corrupt(path, L"invalid content: " + e.GetShortMessage() + L": " + DetailOf(e), __LINE__);
        } catch (const qv::CException& e) {
            Corrupt(path, L"invalid content: " + e.GetShortMessage(), __LINE__);
        } catch (const std::exception&) {
            Corrupt(path, L"invalid content", __LINE__);
        }
    } catch (...) {
        // Nothing of the file stays: the locations go with their world, their NPCs with them.
        loaded.world.reset();
        loaded.groups.clear();
        m_NPCs.clear();
        m_pCurLoc = nullptr;
        m_pHero->Reset(0);
        m_bReady = false;
        ChangeState(GS_MAINMENU);
        throw;
    }
}

void CGame::TakeLoadedGame(TLoadedGame& loaded)
{
    delete m_pWorld;
    m_pWorld = loaded.world.release();
    for (CGroup* group : m_Groups)
        delete group;
    m_Groups.clear();
    for (std::unique_ptr<CGroup>& group : loaded.groups)
        m_Groups.push_back(group.release());
    m_Battles = std::move(loaded.battles);
    m_KillStats = std::move(loaded.killStats);
    m_MonStrength = std::move(loaded.strengths);
    m_Depth = loaded.depth;
    m_SiteLevels = loaded.siteLevels;
    m_pCurLoc = loaded.current;
    SetUpAutoMap(m_pCurLoc->m_Width, m_pCurLoc->m_Height);
    m_pCurLoc->m_MonsterMap.At(m_pHero->m_PosX, m_pHero->m_PosY) = HERO_MARKER;
    // The monster types get their brains' items and spells as a new game gives them; the kills
    // are the loaded ones.
    Line(L"Loading monster brains...");
    InitBrains(false);
}
