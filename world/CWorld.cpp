/*
 * Keeps the grid of world cells, converts it to and from the world stream, and deletes the
 * locations its cells point to. Load checks the file's header, lets a temporary world read the
 * rest, and takes over the result only when that has succeeded; Save serialises this world behind
 * the same kind of header. Both use the stream shared through qv::ISerializable, so Start must
 * come before the reading or writing and End after it, on failure too. Several cells may point to
 * one location, so code that drops cells first collects the distinct pointers, and clears the game
 * context's current location before deleting it.
 */
#include "world/CWorld.h"

#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "QVLib/SafeFileWrite.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/KestruneDefs.h"
#include "world/BareName.h"
#include "world/CGameContext.h"
#include "world/CGenesis.h"
#include "world/CLoc.h"

#include <cstring>
#include <memory>
#include <set>
#include <utility>

namespace {

const qvchar* const kSource = L"World";
// The smallest stored world cell: three empty strings, the block, the second
// level, three empty strings and the marker.
const uint32_t MinCellBytes = 3 * 4 + 31 + 2 + 3 * 4 + 4;
// Five letters and three version bytes; the world stream starts at offset 8.
const uint32_t HeaderSize = 8;

// Deserialize passes an empty file name because it knows only the stream. Load recognises such an
// exception by that empty name and throws it again with the path.
[[noreturn]] void Invalid(const qvstring& file, const qvchar* message, const qvchar* function, int line)
{
    throw qv::CFileException(file, qv::FET_INVALID_CONTENT, message, line, kSource, function, true);
}

// Copies every stored field; the location pointer and the marker go along.
void CopyCell(TWorldLocInfo& to, const TWorldLocInfo& from)
{
    to = from;
}

} // namespace

TWorldInfo::TWorldInfo(const TWorldInfo& other)
    : qv::ISerializable(other), m_Name(other.m_Name), m_Info1(other.m_Info1), m_Info2(other.m_Info2),
      m_Info3(other.m_Info3), m_Info4(other.m_Info4), m_Width(other.m_Width), m_Height(other.m_Height),
      m_Cells(other.m_Cells), m_Languages(other.m_Languages)
{
    // An array member cannot be copied in the initialiser list; without this line the copy would
    // keep the five default zeros.
    std::memcpy(m_Bytes, other.m_Bytes, sizeof m_Bytes);
}

// The order here is the stream format: Deserialize must read the same fields in the same order,
// and the languages come after the four info texts although they are declared last.
void TWorldInfo::Serialize()
{
    SerializeString(m_Name, qv::CE_UTF16);
    SerializeString(m_Info1, qv::CE_UTF16);
    SerializeString(m_Info2, qv::CE_UTF16);
    SerializeString(m_Info3, qv::CE_UTF16);
    SerializeString(m_Info4, qv::CE_UTF16);
    SerializeString(m_Languages, qv::CE_UTF16);
    // Bytes 0-1 hold the width, 2-3 the height and 4-8 m_Bytes, with the numbers in the machine's
    // own byte order.
    unsigned char block[9] = {};
    std::memcpy(block, &m_Width, 2);
    std::memcpy(block + 2, &m_Height, 2);
    std::memcpy(block + 4, m_Bytes, 5);
    SerializeAddress(block, 9);
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x)
            m_Cells.At(x, y).Serialize();
    qv::ISerializable::Serialize();
}

void TWorldInfo::Deserialize()
{
    DeserializeString(m_Name, qv::CE_UTF16);
    DeserializeString(m_Info1, qv::CE_UTF16);
    DeserializeString(m_Info2, qv::CE_UTF16);
    DeserializeString(m_Info3, qv::CE_UTF16);
    DeserializeString(m_Info4, qv::CE_UTF16);
    DeserializeString(m_Languages, qv::CE_UTF16);
    unsigned char block[9] = {};
    // Checked before the block is read, so that a stream ending in one of the six strings is
    // reported here and no size is taken from missing bytes.
    if (HadShortRead() || GetBytesLeft() < 9)
        Invalid(L"", L"The world stream ends inside its header.", L"Deserialize", __LINE__);
    DeserializeAddress(block, 9);
    uint16_t width = 0;
    uint16_t height = 0;
    std::memcpy(&width, block, 2);
    std::memcpy(&height, block + 2, 2);
    // Computed in 64 bits because 65535 x 65535 cells of at least 61 bytes go far beyond 32 bits.
    // A 4 x 4 world, for example, needs at least 16 x 61 = 976 bytes left in the stream. Testing
    // this before the resize keeps a false size from causing a huge allocation.
    const uint64_t cells = static_cast<uint64_t>(width) * height;
    if (cells == 0 || cells * MinCellBytes > GetBytesLeft())
        Invalid(L"", L"The world's size does not match the cells stored.", L"Deserialize", __LINE__);
    m_Cells.Resize(width, height);
    m_Width = width;
    m_Height = height;
    std::memcpy(m_Bytes, block + 4, 5);
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x)
            m_Cells.At(x, y).Deserialize();
    // The size check above counts cells with empty strings only; longer strings can still exhaust
    // the stream, which shows up here after the loop.
    if (HadShortRead())
        Invalid(L"", L"The world stream ends inside a world cell.", L"Deserialize", __LINE__);
    // A cell's file is read from "Data/Locations/": its name may not lead out of that folder.
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            const qvstring& file = m_Cells.At(x, y).m_FileName;
            // An empty name is allowed: ResetLoc leaves a cell without a file in that state.
            if (!file.empty() && !IsBareName(file))
                Invalid(L"", L"A world cell's location file name is not a bare file name.", L"Deserialize", __LINE__);
        }
    qv::ISerializable::Deserialize();
}

CWorld::CWorld()
{
    Reset();
}

CWorld::~CWorld()
{
    DeleteLocations();
}

// Works in two passes: the set reduces repeated pointers to one entry and the cells are cleared,
// then the locations are deleted. The loop uses the map's own size, because in the constructor
// m_Width is already 1 before Reset has sized the grid.
void CWorld::DeleteLocations()
{
    std::set<CLoc*> locations;
    for (uint16_t y = 0; y < m_Cells.m_Height; ++y)
        for (uint16_t x = 0; x < m_Cells.m_Width; ++x) {
            TWorldLocInfo& cell = m_Cells.At(x, y);
            if (cell.m_pLoc)
                locations.insert(cell.m_pLoc);
            cell.m_pLoc = nullptr;
        }
    CGameContext* game = GameContext();
    for (CLoc* loc : locations) {
        // The context would otherwise keep a pointer to a deleted location.
        if (game && game->m_pCurLoc == loc)
            game->m_pCurLoc = nullptr;
        delete loc;
    }
}

void CWorld::Reset()
{
    // Must come before the grid is resized, while the cells still hold the only pointers this
    // class has to its locations.
    DeleteLocations();
    m_Name.clear();
    m_Info1.clear();
    m_Info2.clear();
    m_Info3.clear();
    m_Info4.clear();
    m_Cells.Resize(4, 4);
    m_Width = 4;
    m_Height = 4;
    std::memset(m_Bytes, 0, sizeof m_Bytes);
    m_Languages = L"en pl";
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x)
            ResetLoc(x, y);
}

// Resizing can move the cells in memory, so the m_pWorldLoc pointers are noted as coordinates
// first and set again afterwards. Example, shrinking 4 x 4 to 2 x 4: a location in cells (1,0) and
// (2,0) whose own cell was (2,0) is pointed at (1,0), and one found only in (3,0) is deleted.
void CWorld::Resize(uint16_t width, uint16_t height)
{
    const qv::CMap<TWorldLocInfo> old(m_Cells);
    // Where each location's own cell lies, to point it at the new cell there.
    std::map<CLoc*, qv::CPoint> home;
    std::set<CLoc*> before;
    for (uint16_t y = 0; y < old.m_Height; ++y)
        for (uint16_t x = 0; x < old.m_Width; ++x) {
            CLoc* loc = m_Cells.At(x, y).m_pLoc;
            if (!loc)
                continue;
            before.insert(loc);
            // Compares addresses, so it has to run before m_Cells is resized.
            if (loc->m_pWorldLoc == &m_Cells.At(x, y))
                home[loc] = qv::CPoint(x, y);
        }
    m_Cells.Resize(width, height);
    const uint16_t oldWidth = old.m_Width;
    const uint16_t oldHeight = old.m_Height;
    for (uint16_t y = 0; y < oldHeight && y < height; ++y)
        for (uint16_t x = 0; x < oldWidth && x < width; ++x)
            CopyCell(m_Cells.At(x, y), old.At(x, y));
    // New columns are reset over the full new height, then new rows over the full new width.
    // Growing 2 x 2 to 3 x 3 resets cell (2,2) twice, which does no harm.
    if (width > oldWidth)
        for (uint16_t y = 0; y < height; ++y)
            for (uint16_t x = oldWidth; x < width; ++x)
                ResetLoc(x, y);
    if (height > oldHeight)
        for (uint16_t y = oldHeight; y < height; ++y)
            for (uint16_t x = 0; x < width; ++x)
                ResetLoc(x, y);
    m_Width = width;
    m_Height = height;

    // The first remaining cell of each location in reading order, used when its own cell is cut
    // off.
    std::map<CLoc*, qv::CPoint> kept;
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            CLoc* loc = m_Cells.At(x, y).m_pLoc;
            if (loc && !kept.count(loc))
                kept[loc] = qv::CPoint(x, y);
        }
    for (CLoc* loc : before) {
        auto at = kept.find(loc);
        if (at == kept.end()) {
            CGameContext* game = GameContext();
            if (game && game->m_pCurLoc == loc)
                game->m_pCurLoc = nullptr;
            delete loc;
            continue;
        }
        // The location's former own cell is preferred while it still lies inside the new size.
        auto own = home.find(loc);
        qv::CPoint cell = at->second;
        if (own != home.end() && own->second.x < width && own->second.y < height)
            cell = own->second;
        loc->m_pWorldLoc = &m_Cells.At(static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y));
    }
}

// Fills in only the name, size, bytes and languages. The info texts and m_Cells keep their
// defaults, so the size describes this world and not the grid inside the returned header.
TWorldInfo CWorld::GetHeader() const
{
    TWorldInfo header;
    header.m_Name = m_Name;
    header.m_Width = m_Width;
    header.m_Height = m_Height;
    std::memcpy(header.m_Bytes, m_Bytes, sizeof m_Bytes);
    header.m_Languages = m_Languages;
    return header;
}

void CWorld::QuickOne(const qvstring& fileName)
{
    // Owns the location until the grid takes it over, so an exception while loading or checking
    // the size deletes it.
    std::unique_ptr<CLoc> loc(new CLoc);
    TWorldLocInfo record;
    record.m_pLoc = loc.get();
    // Two world cells of 20 x 15 in each direction, giving 40 x 30.
    record.m_Width = 2 * 20;
    record.m_Height = 2 * 15;
    record.m_Flags = WLF_DEFAULT;
    record.m_Level = 10;
    // The location is made before the old world goes, so that a failure leaves the world as it was.
    if (fileName.empty()) {
        record.m_FileName = L"New Location.map";
        CGenesis::Start(loc.get(), &record);
    } else {
        loc->LoadFromFile(Dir_Maps, fileName, true, false, false, true);
        // The world's 2 x 2 cells hold no more: a larger location would reach world cells the
        // test world does not have.
        if (loc->m_Width > record.m_Width || loc->m_Height > record.m_Height)
            throw qv::CException(qv::strf(L"The location %s is %u x %u cells: a game in one location takes a "
                                          L"location of at most %u x %u cells.",
                                          qvstring(Dir_Maps) + fileName, unsigned(loc->m_Width),
                                          unsigned(loc->m_Height), unsigned(record.m_Width),
                                          unsigned(record.m_Height)),
                                 __LINE__, kSource, L"QuickOne", true);
        record.m_FileName = fileName;
        record.m_UID = loc->m_Name;
    }

    // The replacement is ready and has passed its checks, so the old locations can go.
    DeleteLocations();
    m_Name = L"TestWorld";
    m_Cells.Resize(2, 2);
    m_Width = 2;
    m_Height = 2;
    for (uint16_t y = 0; y < 2; ++y)
        for (uint16_t x = 0; x < 2; ++x)
            CopyCell(m_Cells.At(x, y), record);
    // Points the location at a cell that outlasts this call, since record is a local variable. All
    // four cells share the location, and the first serves as its own cell.
    loc->m_pWorldLoc = &m_Cells.At(0, 0);
    // The cells hold the pointer now; without the release the location would be deleted on return
    // and leave them dangling.
    loc.release();
}

void CWorld::Load(const qvstring& name, bool fullPath)
{
    const qvstring path = fullPath ? name : qvstring(Dir_Data) + name;
    if (!qv::FileExists(path.c_str()))
        throw qv::CFileException(path, qv::FET_NOT_FOUND, L"", __LINE__, kSource, L"Load", true);
    const uint32_t size = qv::FileSize(path.c_str());
    // An empty file still gets a one-byte buffer; it is then refused below because got is 0.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    uint32_t got = 0;
    {
        qv::CVirtualFileRead file(false, 16 * 1024);
        file.Open(path);
        got = size ? file.Read(bytes.get(), size) : 0;
        file.Close();
    }
    if (got < 5 || std::memcmp(bytes.get(), STR_SAVEHDR, 5) != 0)
        Invalid(path, L"invalid format", L"Load", __LINE__);
    if (got < HeaderSize)
        Invalid(path, L"invalid version", L"Load", __LINE__);
    const signed char major = static_cast<signed char>(bytes[5]);
    const signed char minor = static_cast<signed char>(bytes[6]);
    // Accepts 2.0 and 1.0, for example, and refuses 3.0 and 2.1. The third version byte is not
    // looked at.
    if (major > 2 || minor > 0)
        Invalid(path, L"invalid version", L"Load", __LINE__);

    // The stream is read into a world of its own, so that a refused file
    // leaves this one as it was.
    CWorld fresh;
    const uint32_t rest = got - HeaderSize;
    unsigned char* stream = new unsigned char[rest ? rest : 1];
    std::memcpy(stream, bytes.get() + HeaderSize, rest);
    // Frees the file's buffer early, as the stream has its own copy of the bytes.
    bytes.reset();
    qv::ISerializable::Start();
    // The stream is set from this object but read by fresh, which works because ISerializable
    // shares it between objects.
    qv::ISerializable::SetStream(stream, rest);
    try {
        fresh.Deserialize();
    } catch (qv::CFileException& e) {
        qv::ISerializable::End();
        // An exception that already names a file, such as one about another file read along the
        // way, passes on unchanged.
        if (e.GetFileName().empty()) {
            // The stream's own words ("Details: ..." up to the line end) go with the file's name.
            const qvstring full = e.GetMesage();
            const size_t at = full.find(L"Details: ");
            // The 9 is the length of "Details: ". With "Details: abc" and a line end at position
            // 12, the count is 12 - 0 - 9 = 3, giving "abc". Without a line end the count becomes
            // huge and substr takes the rest of the text.
            const qvstring detail =
                at == qvstring::npos ? e.GetShortMessage() : full.substr(at + 9, full.find(L"\r\n", at) - at - 9);
            throw qv::CFileException(path, e.GetType(), detail, __LINE__, kSource, L"Load", true);
        }
        throw;
    } catch (...) {
        qv::ISerializable::End();
        throw;
    }
    qv::ISerializable::End();

    // From here on the old world is replaced. The temporary world must hold no locations by now:
    // CopyCell would take their pointers along, and fresh deletes its locations when Load returns.
    DeleteLocations();
    m_Name = fresh.m_Name;
    m_Info1 = fresh.m_Info1;
    m_Info2 = fresh.m_Info2;
    m_Info3 = fresh.m_Info3;
    m_Info4 = fresh.m_Info4;
    m_Languages = fresh.m_Languages;
    std::memcpy(m_Bytes, fresh.m_Bytes, sizeof m_Bytes);
    m_Cells.Resize(fresh.m_Width, fresh.m_Height);
    m_Width = fresh.m_Width;
    m_Height = fresh.m_Height;
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x)
            CopyCell(m_Cells.At(x, y), fresh.m_Cells.At(x, y));
}

void CWorld::Save(const qvstring& path, bool)
{
    qv::ISerializable::Start();
    try {
        // The whole stream is built in memory before the file is touched, so an error while
        // serialising leaves the old file alone.
        Serialize();
        // Load has to accept the version written here, so the two must be changed together.
        const unsigned char header[HeaderSize] = {'W', 'O', 'R', 'L', 'D', 2, 0, 0};
        qv::WriteFileReplacing(path, header, HeaderSize, qv::ISerializable::GetStream(),
                               qv::ISerializable::GetStreamSize());
    } catch (...) {
        qv::ISerializable::End();
        throw;
    }
    qv::ISerializable::End();
}

void CWorld::Serialize()
{
    TWorldInfo::Serialize();
}

// The cells are read first because the location names and levels loaded afterwards apply to them.
// With "lang" set to "pl" the file is locations.pl.ini in the data folder. A missing context,
// configuration or language throws after the cells have already been replaced; Load avoids harm to
// its own world by calling this on a temporary one.
void CWorld::Deserialize()
{
    TWorldInfo::Deserialize();
    qvstring lang;
    CGameContext* game = GameContext();
    if (game && game->m_pConfig)
        lang = game->m_pConfig->GetValue(L"lang").ConvertToString();
    if (lang.empty())
        throw qv::CException(L"No configured language for the location names.", __LINE__, kSource, L"Deserialize",
                             true);
    LoadLocNames(qvstring(Dir_Data) + L"locations." + lang + L".ini");
}

// Column first, then row: x = 3 and y = 1 give "3,1".
qvstring CWorld::GetDefaultUID(uint16_t x, uint16_t y)
{
    return qv::strf(L"%u,%u", unsigned(x), unsigned(y));
}

// Does not touch m_pLoc, so a caller that wants the cell's location gone must delete it and clear
// the pointer separately.
void CWorld::ResetLoc(uint16_t x, uint16_t y)
{
    TWorldLocInfo& cell = m_Cells.At(x, y);
    cell.m_X = x;
    cell.m_Y = y;
    cell.m_Width = 20;
    cell.m_Height = 15;
    cell.m_RandomKind = 0;
    cell.m_Spare1 = 1;
    cell.m_Terrain = 0;
    cell.m_UID = GetDefaultUID(x, y);
    cell.m_Flags = WLF_DEFAULT;
    cell.m_Spare3.clear();
    cell.m_Name.clear();
    cell.m_FileName.clear();
    cell.m_Spare2 = 0;
    cell.m_SiteMark = 0;
    cell.m_SiteLevels = 0;
}

bool CWorld::MatchCell(const TWorldLocInfo& cell, const qvstring& text, EFindLocType kind) const
{
    switch (kind) {
    case FLT_NAME:
        return qv::equals(text, cell.m_Name, false);
    case FLT_FILENAME:
        return qv::equals(text, cell.m_FileName, false);
    default:
        return qv::equals(text, cell.m_UID, false);
    }
}

// The first match in reading order wins, so for a location spread over several cells with one UID
// it is the leftmost cell of the top row. When nothing matches, out keeps its old value.
bool CWorld::FindLoc(const qvstring& text, qv::CPoint& out, EFindLocType kind)
{
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x)
            if (MatchCell(m_Cells.At(x, y), text, kind)) {
                out = qv::CPoint(x, y);
                return true;
            }
    return false;
}

bool CWorld::FindLoc(const qvstring& text, TWorldLocInfo& out, EFindLocType kind)
{
    qv::CPoint at;
    if (!FindLoc(text, at, kind))
        return false;
    // The caller gets a snapshot: changes to it do not reach the grid, and the location it points
    // to still belongs to the world.
    CopyCell(out, m_Cells.At(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y)));
    return true;
}

// Does not clear out first. The pointers lead into the grid itself, so they must not be kept
// across Resize, Reset, Load or QuickOne, which size it anew.
void CWorld::EnumLocations(std::vector<TWorldLocInfo*>& out)
{
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x)
            out.push_back(&m_Cells.At(x, y));
}
