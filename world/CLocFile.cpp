/*
 * Turns one location into a byte stream and back: header, three tile layers, item cells, special
 * objects, creatures and effects, in that fixed order. The stream belongs to qv::ISerializable and
 * is shared, so the reader objects hold no position of their own and each goes on where the last
 * one stopped. SaveToFile and LoadFromFile either open and close that stream themselves for a
 * location file, or work inside one the caller has begun. Sizes, counts and table indices are
 * checked before they are used, and a load that fails while reading ends in DestroyLoc and a
 * rethrow.
 */
#include "world/CLoc.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "QVLib/SafeFileWrite.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "game/base/CStringResource.h"
#include "game/base/KestruneDefs.h"
#include "items/CItem.h"
#include "world/BareName.h"
#include "world/CGameContext.h"
#include "world/CWorld.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <new>

namespace {

const qvchar* const kSource = L"Loc";
// The reader accepts this number and no other, so raising it shuts out files written with the old
// one.
constexpr uint16_t FileVersion = 3;
// The packed fields add up as 2+1+2+2+2+1+4+4+8 = 26, with no padding between them.
constexpr uint32_t HeaderBlockSize = 26;
// The x, the y and the item count of one cell. Like the other minimum sizes, it lets ReadCount
// turn down an impossible count before anything is allocated or looped over.
constexpr uint32_t ItemCellMinBytes = 2 + 2 + 4;
constexpr uint32_t SpecialMinBytes = 2 + 2 + 16;
// A creature record without states, friends or enemies: the raw block, three counts and the id.
constexpr uint32_t CreatureMinBytes = 43 + 4 + 4 + 4 + 4;
constexpr uint32_t EffectBytes = 20;
// The two kind tags must match what Class() returns, since WriteLocation stores that value and
// ReadCreatures picks the class to create from it.
constexpr uint16_t KindMonster = 1;
constexpr uint16_t KindNpc = 2;
// Bit in a monster type's flags; ReadCreatures gives such a creature a block four cells wide and
// three high.
constexpr uint8_t LargeMonster = 0x2;

// The reader of the location stream; a failure throws kind 5 for the file.
class CLocReader : public qv::ISerializable {
public:
    // The path is used only in error messages; the reader opens nothing.
    explicit CLocReader(const qvstring& path) : m_Path(path) {}

    [[noreturn]] void Refuse(const qvstring& message, int line) const
    {
        throw qv::CFileException(m_Path, qv::FET_INVALID_CONTENT, message, line, kSource, L"LoadFromFile", true);
    }
    // A short read that happened earlier also refuses here, so a damaged stream cannot go on being
    // read.
    void Need(uint64_t bytes, int line) const
    {
        if (HadShortRead() || bytes > GetBytesLeft())
            Refuse(L"invalid format", line);
    }
    // Copies raw bytes, so T must be a plain type whose size equals the stored width. The check
    // comes first, so a value is never half filled.
    template <typename T> T Read(int line)
    {
        T value{};
        Need(sizeof(T), line);
        DeserializeAddress(&value, sizeof(T));
        return value;
    }
    // A count whose elements, each at least elementBytes long, fit in the bytes left.
    uint32_t ReadCount(uint32_t elementBytes, int line)
    {
        const uint32_t n = Read<uint32_t>(line);
        // The product is taken in 64 bits: 0x20000000 cells of 8 bytes would wrap to 0 in 32 bits
        // and pass.
        Need(uint64_t(n) * elementBytes, line);
        return n;
    }
    void ReadString(qvstring& text, int line)
    {
        // The length is not known beforehand, so the check can only follow the read.
        DeserializeString(text, qv::CE_UTF16);
        if (HadShortRead())
            Refuse(L"invalid format", line);
    }
    // Looks at the next four bytes without moving on, so the layer's own Deserialize still finds
    // them. The copy by memcpy is needed because the position may be unaligned.
    uint32_t Peek32(int line) const
    {
        Need(4, line);
        uint32_t value = 0;
        std::memcpy(&value, GetStream() + GetStreamPos(), 4);
        return value;
    }
    // Runs a record's reader; its own errors and a short read become kind 5.
    template <typename F> void Record(F&& read, int line)
    {
        try {
            read();
        } catch (const qv::CFileException&) {
            // A file error already names its file and kind, so it passes unchanged; other
            // qv::CException errors are reworded for this file.
            throw;
        } catch (const qv::CException& e) {
            Refuse(L"invalid content: " + e.GetShortMessage(), line);
        }
        if (HadShortRead())
            Refuse(L"invalid format", line);
    }

private:
    qvstring m_Path;
};

// Writes a value's bytes as they lie in memory. The argument's type decides the stored width,
// which is why callers cast sizes and kinds explicitly.
class CLocWriter : public qv::ISerializable {
public:
    template <typename T> void Write(const T& value) { SerializeAddress(&value, sizeof(T)); }
};

void WriteLayerHint(uint32_t bytes)
{
    qv::ISerializable::Reserve(bytes);
}

// The name a location read for the game takes from its world cell (the name of its UID), else
// from its base terrain's default; the editor keeps the stored one.
qvstring NameFromWorld(CGameContext* game, const qvstring& fileName, uint16_t baseTerrain, const qvstring& stored)
{
    if (game && game->m_State == GS_EDITOR)
        return stored;
    TWorldLocInfo cell;
    const bool found =
        game && game->m_pWorld && game->m_pWorld->FindLoc(qv::GetFileTitleExt(fileName), cell, FLT_FILENAME);
    if (found && !cell.m_UID.empty() && game->m_pStrings)
        return game->m_pStrings->GetLocName(cell.m_UID);
    // The base terrain comes straight from the header and CheckTiles looks only at the cells, so
    // it is range-checked here. An index outside the table keeps the stored name.
    if (game && baseTerrain < game->m_Info.terrains.size())
        return game->m_Info.terrains[baseTerrain].deflocname;
    return stored;
}

// Every tile must name an entry of the game-data tables: a bad index found here refuses the
// file by its name, where the first frame would end the game. A new location's unpainted
// terrain (0xFFFE, as CreateLoc fills it) is what the game itself writes, and passes.
void CheckTiles(const CLocReader& in, CLoc& loc, const CGameContext& game)
{
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            const uint16_t terrain = loc.m_TerrainMap.At(x, y);
            const uint16_t object = loc.m_ObjectMap.At(x, y);
            if (terrain >= game.m_Info.terrains.size() && terrain != 0xFFFE)
                in.Refuse(qv::strf(L"invalid content: terrain index %u at %u,%u", unsigned(terrain), unsigned(x),
                                   unsigned(y)),
                          __LINE__);
            // NO_OBJECT marks a cell without an object and is let through before the table size is
            // considered.
            if (object != NO_OBJECT && object >= game.m_Info.objects.size())
                in.Refuse(qv::strf(L"invalid content: object index %u at %u,%u", unsigned(object), unsigned(x),
                                   unsigned(y)),
                          __LINE__);
        }
}

} // namespace

// Appends to a stream that is already begun. ReadLocation takes the parts back in the same order,
// so any change of order or width has to be made in both, together with FileVersion.
void CLoc::WriteLocation()
{
    CLocWriter out;
    out.SerializeAddress(STR_MAPHDR, 3);
    out.Write(FileVersion);
    out.SerializeString(m_Name, qv::CE_UTF16);
    out.SerializeString(m_FileName, qv::CE_UTF16);
    // Fields are copied to fixed offsets because several lie unaligned, such as the width at 3; a
    // struct would bring padding.
    unsigned char header[HeaderBlockSize] = {};
    std::memcpy(header + 0, &m_Flags, 2);
    header[2] = m_Spare1;
    std::memcpy(header + 3, &m_Width, 2);
    std::memcpy(header + 5, &m_Height, 2);
    std::memcpy(header + 7, &m_BaseTerrain, 2);
    header[9] = m_Spare2;
    std::memcpy(header + 10, &m_Spare3, 4);
    // ReadLocation ignores these four bytes, but they keep the exit time at offset 18.
    std::memcpy(header + 14, &m_PendingTarget, 4);
    std::memcpy(header + 18, &m_LastExitTime, 8);
    out.SerializeAddress(header, HeaderBlockSize);

    const uint32_t cells = uint32_t(m_Width) * m_Height;
    // A layer is four bytes of dimensions and then its cells: 100 by 50 at two bytes a cell makes
    // 10004.
    WriteLayerHint(2 * cells + 4);
    m_TerrainMap.Serialize();
    WriteLayerHint(2 * cells + 4);
    m_ObjectMap.Serialize();
    WriteLayerHint(cells + 4);
    m_ExploredMap.Serialize();

    // The counts stand before their records in the stream, so the cells are counted in a pass of
    // their own.
    uint32_t itemCells = 0;
    uint32_t specialCells = 0;
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            itemCells += m_ItemMap.At(x, y).empty() ? 0 : 1;
            specialCells += m_SpecialMap.At(x, y).m_Present ? 1 : 0;
        }
    WriteLayerHint(28 * itemCells + 4);
    out.Write(itemCells);
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            std::vector<CItem>& list = m_ItemMap.At(x, y);
            if (list.empty())
                continue;
            // Only cells that hold items are stored, so each record carries its own coordinates.
            out.Write(x);
            out.Write(y);
            out.Write(static_cast<uint32_t>(list.size()));
            for (CItem& item : list)
                item.Serialize();
        }
    WriteLayerHint(48 * specialCells + 4);
    out.Write(specialCells);
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            TSpecialObject& special = m_SpecialMap.At(x, y);
            if (!special.m_Present)
                continue;
            out.Write(x);
            out.Write(y);
            special.Serialize();
        }

    // The cleanup runs before the size is taken, so that both counts, the kind tags and the
    // records describe the same list.
    MonsterCleanup(true);
    const uint32_t creatures = static_cast<uint32_t>(m_Monsters.size());
    WriteLayerHint(133 * creatures + 8);
    out.Write(creatures);
    // The kinds go out as a table ahead of the records, because the reader must know which class
    // to create before it can deserialize one.
    for (CMonster* creature : m_Monsters)
        out.Write(static_cast<uint16_t>(creature->Class()));
    // The count is written a second time; the reader refuses the file if the two differ.
    out.Write(creatures);
    for (CMonster* creature : m_Monsters)
        creature->Serialize();
    const uint32_t effects = static_cast<uint32_t>(m_Effects.size());
    WriteLayerHint(12 * effects + 4);
    out.Write(effects);
    for (TLocEffect& effect : m_Effects)
        effect.Serialize();
}

// Without ownFile the location is appended to the caller's stream and the path is not used.
void CLoc::SaveToFile(const qvstring& path, bool ownFile)
{
    if (!ownFile) {
        WriteLocation();
        return;
    }
    qv::ISerializable::Start();
    try {
        WriteLocation();
        // The whole location is in memory by now, so an error while serializing it leaves the
        // existing file untouched.
        qv::WriteFileReplacing(path, nullptr, 0, qv::ISerializable::GetStream(),
                               qv::ISerializable::GetStreamSize());
    } catch (...) {
        // The stream is shared, so it has to be closed on failure too, before anyone else starts
        // one.
        qv::ISerializable::End();
        throw;
    }
    std::wcout << L"Serialized " << qv::ISerializable::GetSerializedCount() << L" of "
               << qv::ISerializable::GetObjectCount() << L" objects, " << qv::ISerializable::GetStreamSize()
               << L" bytes total." << qv::eendl;
    qv::ISerializable::End();
}

void CLoc::LoadFromFile(const qvstring& directory, const qvstring& fileName, bool ownFile, bool keepNpcVariables,
                        bool nameFromWorld, bool handleNpcScriptErrors)
{
    // The two parts are simply joined, so a directory must end with its separator.
    const qvstring path = directory.empty() ? fileName : directory + fileName;
    if (!ownFile) {
        try {
            ReadLocation(path, fileName, false, keepNpcVariables, nameFromWorld, handleNpcScriptErrors);
        } catch (...) {
            DestroyLoc();
            throw;
        }
    } else {
        if (!qv::FileExists(path.c_str()))
            throw qv::CFileException(path, qv::FET_NOT_FOUND, L"", __LINE__, kSource, L"LoadFromFile", true);
        const uint32_t size = qv::FileSize(path.c_str());
        // An empty file still gets a one-byte buffer; it then reads zero bytes and is refused at
        // the header check.
        unsigned char* buffer = new (std::nothrow) unsigned char[size ? size : 1];
        if (!buffer)
            throw qv::CException(L"Out of memory.", __LINE__, kSource, L"LoadFromFile", true);
        uint32_t got = 0;
        try {
            qv::CVirtualFileRead file(false, 0);
            file.Open(path);
            got = size ? file.Read(buffer, size) : 0;
            file.Close();
        } catch (...) {
            // The stream has not been given the buffer yet, so it is freed here.
            delete[] buffer;
            throw;
        }
        qv::ISerializable::Start();
        // The stream gets the number of bytes really read, so a short read shows up as missing
        // content.
        qv::ISerializable::SetStream(buffer, got);
        try {
            ReadLocation(path, fileName, true, keepNpcVariables, nameFromWorld, handleNpcScriptErrors);
        } catch (...) {
            qv::ISerializable::End();
            DestroyLoc();
            throw;
        }
        qv::ISerializable::End();
    }
    // Replaces the file name that ReadLocation took from the stream, so a renamed file goes by its
    // present name.
    m_FileName = directory.empty() ? qv::GetFileTitleExt(fileName) : fileName;
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            // The way grids are not part of the stream, so they start from zero with the template
            // marked as not valid.
            m_WayGrid.At(x, y) = 0;
            m_WayTemplate.At(x, y) = 0;
        }
    m_WayTemplateValid = 0;
    m_pDirection = nullptr;
    m_Flags = static_cast<uint16_t>(m_Flags | LF_LOADED);
}

// Checks the header first, then lets CreateLoc set up the location, then fills it part by part. It
// does not clean up after a failure; LoadFromFile does that.
void CLoc::ReadLocation(const qvstring& path, const qvstring& fileName, bool ownFile, bool keepNpcVariables,
                        bool nameFromWorld, bool handleNpcScriptErrors)
{
    CLocReader in(path);
    char magic[3] = {};
    if (qv::ISerializable::GetBytesLeft() < 3)
        in.Refuse(L"invalid format", __LINE__);
    in.DeserializeAddress(magic, 3);
    if (std::memcmp(magic, STR_MAPHDR, 3) != 0)
        in.Refuse(L"invalid format", __LINE__);
    if (in.Read<uint16_t>(__LINE__) != FileVersion)
        in.Refuse(L"incorrect version", __LINE__);
    qvstring storedName;
    qvstring storedFileName;
    in.ReadString(storedName, __LINE__);
    in.ReadString(storedFileName, __LINE__);
    unsigned char header[HeaderBlockSize] = {};
    in.Need(HeaderBlockSize, __LINE__);
    in.DeserializeAddress(header, HeaderBlockSize);
    uint16_t flags = 0, width = 0, height = 0, baseTerrain = 0;
    std::memcpy(&flags, header + 0, 2);
    std::memcpy(&width, header + 3, 2);
    std::memcpy(&height, header + 5, 2);
    std::memcpy(&baseTerrain, header + 7, 2);
    // The three layers and the five counts must fit before the layers are made.
    const uint64_t cells = uint64_t(width) * height;
    if (cells == 0)
        in.Refuse(L"invalid format", __LINE__);
    // Counts 12 bytes of layer dimensions, five bytes a cell (2+2+1) and 20 bytes of counts: 100
    // by 50 needs 25032. The cell count is 64-bit because the largest map would overflow 32 bits.
    in.Need(3 * 4 + 5 * cells + 5 * 4, __LINE__);

    CGameContext* game = GameContext();
    const qvstring name = nameFromWorld ? NameFromWorld(game, fileName, baseTerrain, storedName) : storedName;
    m_FileName = storedFileName;
    CreateLoc(name, width, height, baseTerrain, flags);
    // The spare fields are set after CreateLoc so that the stored values have the last word.
    m_Spare1 = header[2];
    m_Spare2 = header[9];
    std::memcpy(&m_Spare3, header + 10, 4);
    // The pending target may have held a pointer when it was saved: it is never read back.
    m_PendingTarget = -1;
    // A save game keeps the time of the last exit, so that the time since the last visit (restocking,
    // encounters) goes on after a load and a loaded game saves to the same bytes. A location file
    // starts without one.
    if (!ownFile)
        std::memcpy(&m_LastExitTime, header + 18, 8);

    // Each layer opens with its width in the low half and its height in the high half: 100 by 50
    // is 0x00320064. Comparing this before every Deserialize keeps a layer from taking a size
    // other than the header's.
    const uint32_t wide = (uint32_t(height) << 16) | width;
    if (in.Peek32(__LINE__) != wide)
        in.Refuse(L"invalid format", __LINE__);
    in.Record([this] { m_TerrainMap.Deserialize(); }, __LINE__);
    if (in.Peek32(__LINE__) != wide)
        in.Refuse(L"invalid format", __LINE__);
    in.Record([this] { m_ObjectMap.Deserialize(); }, __LINE__);
    if (in.Peek32(__LINE__) != wide)
        in.Refuse(L"invalid format", __LINE__);
    in.Record([this] { m_ExploredMap.Deserialize(); }, __LINE__);
    if (game && !game->m_Info.terrains.empty())
        CheckTiles(in, *this, *game);

    const uint32_t itemCells = in.ReadCount(ItemCellMinBytes, __LINE__);
    for (uint32_t i = 0; i < itemCells; ++i) {
        const uint16_t x = in.Read<uint16_t>(__LINE__);
        const uint16_t y = in.Read<uint16_t>(__LINE__);
        // The maps are indexed with these values next, so they are checked against the size
        // CreateLoc has set.
        if (x >= m_Width || y >= m_Height)
            in.Refuse(L"invalid format", __LINE__);
        const uint32_t k = in.ReadCount(CItem::StoredSize, __LINE__);
        std::vector<CItem>& list = m_ItemMap.At(x, y);
        // The list is replaced, not extended: if a cell occurs twice, the later record wins.
        list.assign(k, CItem());
        for (CItem& item : list)
            in.Record([&item] { item.Deserialize(); }, __LINE__);
    }

    const uint32_t specials = in.ReadCount(SpecialMinBytes, __LINE__);
    for (uint32_t i = 0; i < specials; ++i) {
        const uint16_t x = in.Read<uint16_t>(__LINE__);
        const uint16_t y = in.Read<uint16_t>(__LINE__);
        if (x >= m_Width || y >= m_Height)
            in.Refuse(L"invalid format", __LINE__);
        TSpecialObject& special = m_SpecialMap.At(x, y);
        in.Record([&special] { special.Deserialize(); }, __LINE__);
    }

    ReadCreatures(path, ownFile, keepNpcVariables, handleNpcScriptErrors);
    // Has to wait until ReadCreatures has checked the positions and given each creature its slot.
    CreateMonsterMap(true);

    const uint32_t effects = in.ReadCount(EffectBytes, __LINE__);
    m_Effects.assign(effects, TLocEffect());
    for (TLocEffect& effect : m_Effects)
        in.Record([&effect] { effect.Deserialize(); }, __LINE__);
}

// Goes on in the same stream right after the special objects and leaves it at the effect count.
void CLoc::ReadCreatures(const qvstring& path, bool ownFile, bool keepNpcVariables, bool handleNpcScriptErrors)
{
    CLocReader in(path);
    CGameContext* game = GameContext();
    const uint32_t kindCount = in.ReadCount(2, __LINE__);
    std::vector<uint16_t> kinds(kindCount);
    for (uint16_t& kind : kinds) {
        kind = in.Read<uint16_t>(__LINE__);
        if (kind != KindMonster && kind != KindNpc)
            in.Refuse(L"invalid format", __LINE__);
    }
    const uint32_t count = in.ReadCount(CreatureMinBytes, __LINE__);
    // The limit keeps slots within 16 bits: with 0xFFFE creatures the last slot is 0xFFFD, so the
    // two highest values never become a local index.
    if (count != kindCount || count > 0xFFFEu)
        in.Refuse(L"invalid format", __LINE__);
    m_Monsters.reserve(count);
    for (uint32_t slot = 0; slot < count; ++slot) {
        CMonster* creature = kinds[slot] == KindMonster ? new CMonster : new CNpc;
        // The creature joins the list before it is read, so that it is already there when a later
        // step throws and LoadFromFile calls DestroyLoc.
        m_Monsters.push_back(creature);
        in.Record([creature] { creature->Deserialize(); }, __LINE__);
        // The type indexes the monster table below, so it is checked first. Without a game there
        // is no table, and any creature at all is refused.
        if (!game || creature->m_MonType >= game->m_Info.monsters.size())
            in.Refuse(qv::strf(L"invalid content: monster type %u", unsigned(creature->m_MonType)), __LINE__);
        // Only creatures on the map are placed, and a large one with its whole block.
        if (creature->m_HP != 0 && (creature->m_Present & 1)) {
            const bool large = (game->m_Info.monsters[creature->m_MonType].flags & LargeMonster) != 0;
            // On a map 100 wide, a large creature at x 96 reaches column 99 and passes; at 97 it
            // reaches 100 and is refused. The 64-bit sum cannot overflow.
            const int64_t right = int64_t(creature->m_Pos.x) + (large ? 3 : 0);
            const int64_t bottom = int64_t(creature->m_Pos.y) + (large ? 2 : 0);
            if (creature->m_Pos.x < 0 || creature->m_Pos.y < 0 || right >= m_Width || bottom >= m_Height)
                in.Refuse(L"invalid content: a creature stands outside the map", __LINE__);
        }
        if (kinds[slot] == KindNpc) {
            CNpc* npc = static_cast<CNpc*>(creature);
            // The name is joined to the script directory next, so it must be a bare name before a
            // path is made of it.
            if (!IsBareName(npc->m_ScriptFile))
                in.Refuse(L"invalid content: NPC script name \"" + npc->m_ScriptFile + L"\"", __LINE__);
            const qvstring script = qvstring(Dir_Scripts) + npc->m_ScriptFile;
            // This error names the missing script, not the location that asks for it.
            if (!qv::FileExists(script.c_str()))
                throw qv::CFileException(script, qv::FET_NOT_FOUND, L"", __LINE__, kSource, L"LoadFromFile", true);
            game->m_NPCs.push_back(npc);
            // The index is the place just taken in the game's list: the fifth NPC gets 4. It is
            // set before the script is parsed.
            npc->m_NpcIndex = static_cast<uint16_t>(game->m_NPCs.size() - 1);
            // The trade terms are not stored: the reparse brings them back (and, for a location
            // read afresh, stocks the NPC). Below the scripting layer there is nothing to parse with.
            if (CNpc::GetScriptHost())
                npc->ReparseScript(keepNpcVariables, handleNpcScriptErrors);
        }
        // The slot is the local index, whatever the record says.
        creature->m_LocalIndex = static_cast<uint16_t>(slot);
        // For a location file with a world cell, the ID is made anew from the slot, so the local
        // index must be set first. In a save game the stored ID stays.
        if (ownFile && m_pWorldLoc)
            creature->m_ID = GetMonsterID(creature->m_LocalIndex);
    }
}
