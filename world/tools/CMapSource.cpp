/*
 * Turns the text source of one location into a location object and saves it as a map file. The
 * constructor gathers header values, legends, grid rows and entry lines in one pass; Build then
 * checks that the needed parts were given, creates the location, fills its terrain and objects and
 * places the entries. CheckPortals is a later step of its own, because it needs the world and the
 * other built sources. A broken rule goes to Fail with its source line, and the code after such a
 * check relies on Fail not returning.
 */
#include "world/tools/CMapSource.h"

#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "game/base/KestruneDefs.h"
#include "items/CItem.h"
#include "world/BareName.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/tools/CContentContext.h"

namespace {

constexpr uint8_t ObjPassable = 0x1;
constexpr uint8_t ObjDoor = 0x40;
constexpr uint8_t MonLarge = 0x2;
constexpr uint16_t PersonFamily = 255;
constexpr uint16_t NoKey = 0xFFFE;
constexpr uint16_t CellWidth = 20;
constexpr uint16_t CellHeight = 15;

// The cast is unchecked: the installed game context must be a CContentContext while a source is
// read and built.
CContentContext& Context()
{
    return *static_cast<CContentContext*>(GameContext());
}

std::wstring Wide(const std::string& text)
{
    return qv::StrToUnicode(text);
}

std::string Narrow(const std::wstring& text)
{
    return qv::UnicodeToStr(text);
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsStaircase(uint16_t object)
{
    return object == 18 || object == 19 || object == 35 || object == 36;
}

} // namespace

CMapSource::CMapSource(const std::string& path) : m_Text(path)
{
    int gridEnd = 0;
    for (const TSourceLine& line : m_Text.Lines()) {
        if (line.m_Number <= gridEnd)
            continue;
        const std::string& key = line.m_Words[0];
        if (key == "terrain-grid" || key == "object-grid") {
            ReadGrid(line, key == "object-grid");
            gridEnd = line.m_Number + m_Height;
        } else {
            ReadLine(line);
        }
    }
    // Runs after the last line, so legends and entries may stand before or after the grids that
    // they belong to.
    Build();
}

CMapSource::~CMapSource() = default;

// A repeated file, name or base statement replaces the earlier value; a legend key may be given
// once.
void CMapSource::ReadLine(const TSourceLine& line)
{
    const std::string& key = line.m_Words[0];
    if (key == "file") {
        m_Text.Expect(line, 2);
        m_FileName = line.m_Words[1];
        // Write appends this name to a directory, so it must not carry a path of its own.
        if (!IsBareName(Wide(m_FileName)) || !EndsWith(m_FileName, ".map"))
            m_Text.Fail(line.m_Number, "a location file is a bare name ending in .map");
    } else if (key == "name") {
        m_Text.Expect(line, 2);
        m_Name = line.m_Words[1];
    } else if (key == "size") {
        m_Text.Expect(line, 3);
        m_Width = static_cast<uint16_t>(m_Text.Number(line, 1, 0xFFFF));
        m_Height = static_cast<uint16_t>(m_Text.Number(line, 2, 0xFFFF));
        // Zero needs its own test because 0 % 20 is 0. A size of 40 x 30 passes; 40 x 20 fails, as
        // 20 % 15 is 5.
        if (m_Width == 0 || m_Height == 0 || m_Width % CellWidth || m_Height % CellHeight)
            m_Text.Fail(line.m_Number, "the size must be a multiple of 20 x 15");
        m_HasSize = true;
    } else if (key == "base") {
        m_Text.Expect(line, 2);
        m_Base = static_cast<uint16_t>(m_Text.Number(line, 1, Context().m_Info.terrains.size() - 1));
        m_HasBase = true;
    } else if (key == "open-air") {
        m_Text.Expect(line, 1);
        m_OpenAir = true;
    } else if (key == "terrain" || key == "object") {
        m_Text.Expect(line, 3);
        if (line.m_Words[1].size() != 1)
            m_Text.Fail(line.m_Number, "a legend key is one character");
        const char c = line.m_Words[1][0];
        // Two separate legends, so one character may stand for a terrain in one grid and an object
        // in the other.
        std::map<char, uint16_t>& legend = key == "terrain" ? m_TerrainLegend : m_ObjectLegend;
        if (legend.count(c))
            m_Text.Fail(line.m_Number, std::string("the ") + key + " legend already has '" + c + "'");
        if (key == "object" && line.m_Words[2] == "none")
            legend[c] = NO_OBJECT;
        else
            legend[c] = static_cast<uint16_t>(m_Text.Number(
                line, 2,
                (key == "terrain" ? Context().m_Info.terrains.size() : Context().m_Info.objects.size()) - 1));
    } else if (key == "item" || key == "portal" || key == "sign" || key == "door" || key == "gemsite" ||
               key == "trigger" || key == "npc" || key == "monster") {
        // Kept as a pointer into the lines of m_Text, which must therefore stay unchanged until
        // Build has placed the entry.
        m_Entries.push_back(&line);
    } else {
        m_Text.Fail(line.m_Number, "unknown statement \"" + key + "\"");
    }
}

// Takes the m_Height raw lines after the statement as rows. Raw text is used because each
// character is one column, which splitting into words would lose.
void CMapSource::ReadGrid(const TSourceLine& line, bool objects)
{
    m_Text.Expect(line, 1);
    if (!m_HasSize)
        m_Text.Fail(line.m_Number, "the size must come before a grid");
    auto& rows = objects ? m_ObjectRows : m_TerrainRows;
    if (!rows.empty())
        m_Text.Fail(line.m_Number, "the grid is given twice");
    const std::vector<std::string>& raw = m_Text.RawLines();
    for (uint16_t y = 0; y < m_Height; ++y) {
        const size_t index = static_cast<size_t>(line.m_Number) + y;
        if (index >= raw.size())
            m_Text.Fail(line.m_Number, "the grid has " + std::to_string(y) + " rows, the map " +
                                           std::to_string(m_Height));
        if (raw[index].size() != m_Width)
            m_Text.Fail(static_cast<int>(index + 1), "a grid row has " + std::to_string(raw[index].size()) +
                                                         " characters, the map is " + std::to_string(m_Width) +
                                                         " wide");
        rows.emplace_back(static_cast<int>(index + 1), raw[index]);
    }
}

void CMapSource::Build()
{
    const int end = static_cast<int>(m_Text.RawLines().size());
    if (m_FileName.empty())
        m_Text.Fail(end, "the source names no location file (file NAME.map)");
    if (m_Name.empty())
        m_Text.Fail(end, "the location has no display name (name \"...\")");
    if (!m_HasSize || !m_HasBase)
        m_Text.Fail(end, "the location needs its size and its base terrain");
    if (m_TerrainRows.empty() || m_ObjectRows.empty())
        m_Text.Fail(end, "the location needs a terrain-grid and an object-grid");

    // NPC indices are stored as loading makes them: from an empty NPC list.
    Context().m_NPCs.clear();
    m_pLoc = std::make_unique<CLoc>();
    CLoc& loc = *m_pLoc;
    // The file holds the loaded mark, as a location read from it and saved again does.
    loc.CreateLoc(Wide(m_Name), m_Width, m_Height, m_Base,
                  static_cast<uint16_t>(LF_LOADED | (m_OpenAir ? LF_OUTSIDE : 0)));
    loc.m_FileName = Wide(m_FileName);
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            const char t = m_TerrainRows[y].second[x];
            const char o = m_ObjectRows[y].second[x];
            if (!m_TerrainLegend.count(t))
                m_Text.Fail(m_TerrainRows[y].first,
                            std::string("column ") + std::to_string(x) + ": no terrain for '" + t + "'");
            if (!m_ObjectLegend.count(o))
                m_Text.Fail(m_ObjectRows[y].first,
                            std::string("column ") + std::to_string(x) + ": no object for '" + o + "'");
            loc.m_TerrainMap.At(x, y) = m_TerrainLegend[t];
            loc.m_ObjectMap.At(x, y) = m_ObjectLegend[o];
        }
    // Entries come last, in source order: their checks read the finished object map and see what
    // earlier entries placed.
    for (const TSourceLine* line : m_Entries)
        BuildEntry(*line);
}

// Reads the X and Y that start each entry; more words may follow for the entry's own builder. A
// map 20 wide takes columns 0 to 19.
void CMapSource::ReadCell(const TSourceLine& line, uint16_t& x, uint16_t& y) const
{
    m_Text.Expect(line, 3, true);
    x = static_cast<uint16_t>(m_Text.Number(line, 1, m_Width - 1u));
    y = static_cast<uint16_t>(m_Text.Number(line, 2, m_Height - 1u));
}

// A cell has one special object, so a portal, sign, door, gem site and trigger exclude one
// another. Items and creatures are not held back by this test.
void CMapSource::NeedFreeSpecial(const TSourceLine& line, uint16_t x, uint16_t y) const
{
    if (m_pLoc->m_SpecialMap.At(x, y).m_Present)
        m_Text.Fail(line.m_Number, "the cell already has a special object");
}

// The test for NO_OBJECT comes first because it is no index into the object table; other values
// must be valid rows.
bool CMapSource::IsPassableObject(uint16_t object) const
{
    return object == NO_OBJECT || (Context().m_Info.objects[object].flags & ObjPassable) != 0;
}

void CMapSource::NeedOpenCell(const TSourceLine& line, uint16_t x, uint16_t y) const
{
    if (!IsPassableObject(m_pLoc->m_ObjectMap.At(x, y)))
        m_Text.Fail(line.m_Number, "the cell's object cannot be walked onto");
    if (m_pLoc->m_MonsterMap.At(x, y) != NO_MONSTER)
        m_Text.Fail(line.m_Number, "a creature already stands on the cell");
}

// Reads what the entry kinds share and hands over to one builder. The kinds must match the list in
// ReadLine: a key accepted there but absent here would be dropped without a message.
void CMapSource::BuildEntry(const TSourceLine& line)
{
    const std::string& key = line.m_Words[0];
    uint16_t x = 0, y = 0;
    ReadCell(line, x, y);
    const uint16_t object = m_pLoc->m_ObjectMap.At(x, y);

    if (key == "item")
        BuildItem(line, x, y, object);
    else if (key == "portal")
        BuildPortal(line, x, y, object);
    else if (key == "sign")
        BuildSign(line, x, y, object);
    else if (key == "door")
        BuildDoor(line, x, y, object);
    else if (key == "gemsite")
        BuildGemSite(line, x, y, object);
    else if (key == "trigger")
        BuildTrigger(line, x, y, object);
    else if (key == "npc" || key == "monster")
        BuildCreature(line, x, y, object);
}

// Marks may come in any order, so rules that join several of them are tested after the loop.
void CMapSource::BuildItem(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object)
{
    CContentContext& game = Context();
    CLoc& loc = *m_pLoc;
    const size_t n = line.m_Words.size();

    m_Text.Expect(line, 4, true);
    const auto type = static_cast<uint16_t>(m_Text.Number(line, 3, game.m_Info.items.size() - 1));
    if (game.m_Info.items[type].name == L"???")
        m_Text.Fail(line.m_Number, "item " + std::to_string(type) + " is an unused row of the item table");
    uint32_t count = 1;
    int flags = 0;
    uint32_t makes = 0;
    bool madeNamed = false;
    for (size_t i = 4; i < n; ++i) {
        const std::string& word = line.m_Words[i];
        // A count is recognised just after the type: "item 3 4 17 5 blessed" is five blessed items
        // of type 17, while in "item 3 4 17 blessed 5" the 5 is an unknown mark.
        if (i == 4 && word.find_first_not_of("0123456789") == std::string::npos) {
            count = static_cast<uint32_t>(m_Text.Number(line, 4, 0xFFFFFFFEul));
        } else if (word == "makes") {
            // A mould names the item type that a cast made in it becomes.
            if (type != CItem::Mould)
                m_Text.Fail(line.m_Number, "only a mould makes an item");
            if (madeNamed || i + 1 >= n)
                m_Text.Fail(line.m_Number, "\"makes\" names one item type");
            // Stepping i takes the type along with its keyword, so the loop does not meet the
            // number as a mark.
            makes = static_cast<uint32_t>(m_Text.Number(line, ++i, game.m_Info.items.size() - 1));
            if (game.m_Info.items[makes].name == L"???")
                m_Text.Fail(line.m_Number, "item " + std::to_string(makes) + " is an unused row of the item table");
            madeNamed = true;
        } else if (word == "known") {
            flags |= FLG_BLESS_KNOWN;
        } else if (word == "blessed") {
            flags |= FLG_BLESSED;
        } else if (word == "cursed") {
            flags |= FLG_CURSED;
        } else if (word == "identified") {
            flags |= FLG_IDENTIFIED;
        } else {
            m_Text.Fail(line.m_Number, "unknown item mark \"" + word + "\"");
        }
    }
    if (type == CItem::Mould && !madeNamed)
        m_Text.Fail(line.m_Number, "a mould names the item it makes (\"makes TYPE\")");
    if (count == 0)
        m_Text.Fail(line.m_Number, "an item stack holds at least one item");
    if ((flags & FLG_BLESSED) && (flags & FLG_CURSED))
        m_Text.Fail(line.m_Number, "an item is not blessed and cursed at once");
    if (!IsPassableObject(object))
        m_Text.Fail(line.m_Number, "items lie on cells that can be walked onto");
    loc.AddItem(x, y, CItem(type, count, false, flags, makes, MAT_NONE));
}

// The shown object comes from the statement, not the grid, so the grid must leave the cell empty.
// The target cell is optional, but TX and TY come as a pair.
void CMapSource::BuildPortal(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object)
{
    CContentContext& game = Context();
    CLoc& loc = *m_pLoc;
    const size_t n = line.m_Words.size();

    if (n != 5 && n != 7)
        m_Text.Fail(line.m_Number, "portal X Y OBJECT TARGET [TX TY]");
    NeedFreeSpecial(line, x, y);
    TPortal portal;
    portal.m_Line = line.m_Number;
    portal.m_X = x;
    portal.m_Y = y;
    portal.m_Object = static_cast<uint16_t>(m_Text.Number(line, 3, game.m_Info.objects.size() - 1));
    portal.m_Target = line.m_Words[4];
    if (!IsPassableObject(portal.m_Object))
        m_Text.Fail(line.m_Number, "a portal shows an object that can be walked onto");
    if (object != NO_OBJECT)
        m_Text.Fail(line.m_Number, "a portal's cell holds no object in the object grid");
    if (portal.m_Target.empty() || portal.m_Target.find_first_of(" /\\") != std::string::npos)
        m_Text.Fail(line.m_Number, "a portal's target is a file name or a UID");
    if (n == 7) {
        portal.m_Random = false;
        // TX stops at 0xFFFE because 0xFFFF in the low half of the parameter stands for no fixed
        // target cell.
        portal.m_TargetX = static_cast<uint16_t>(m_Text.Number(line, 5, 0xFFFE));
        portal.m_TargetY = static_cast<uint16_t>(m_Text.Number(line, 6, 0xFFFF));
    }
    // Target row in the high half, column in the low half: TX 12 and TY 7 give 0x0007000C.
    const uint32_t param =
        portal.m_Random ? 0x0000FFFFu : (uint32_t(portal.m_TargetY) << 16) | portal.m_TargetX;
    loc.AddPortal(portal.m_Object, x, y, Wide(portal.m_Target), param);
    // Kept with its line number for CheckPortals, since the target may be a source not yet built.
    m_Portals.push_back(portal);
}

// The sign shows the grid's object and stores the string id, not a text, so each language must
// have that id.
void CMapSource::BuildSign(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object)
{
    CContentContext& game = Context();
    CLoc& loc = *m_pLoc;

    m_Text.Expect(line, 4);
    NeedFreeSpecial(line, x, y);
    if (object == NO_OBJECT || !IsPassableObject(object))
        m_Text.Fail(line.m_Number, "a sign's cell holds a sign object that can be walked onto");
    if (!game.HasStringEverywhere(Wide(line.m_Words[3])))
        m_Text.Fail(line.m_Number, "the string " + line.m_Words[3] + " is missing from a string file");
    loc.AddRoadSign(x, y, object, Wide(line.m_Words[3]));
}

// Whether the door is closed is not written in the entry: it follows from the grid's object,
// closed when that cannot be walked onto.
void CMapSource::BuildDoor(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object)
{
    CContentContext& game = Context();
    CLoc& loc = *m_pLoc;
    const size_t n = line.m_Words.size();

    NeedFreeSpecial(line, x, y);
    if (object == NO_OBJECT || !(game.m_Info.objects[object].flags & ObjDoor))
        m_Text.Fail(line.m_Number, "a door's cell holds a door object");
    const bool closed = !IsPassableObject(object);
    uint16_t keyItem = NoKey;
    bool locked = false;
    for (size_t i = 3; i < n; ++i) {
        if (line.m_Words[i] == "key" && i + 1 < n) {
            keyItem = static_cast<uint16_t>(m_Text.Number(line, ++i, game.m_Info.items.size() - 1));
        } else if (line.m_Words[i] == "locked") {
            locked = true;
        } else {
            m_Text.Fail(line.m_Number, "door X Y [key ITEM] [locked]");
        }
    }
    // A key alone is allowed: "door 3 4 key 12" has key item 12 and is not locked.
    if (locked && (!closed || keyItem == NoKey))
        m_Text.Fail(line.m_Number, "a locked door is a closed door with a key");
    loc.AddDoor(x, y, object, keyItem, closed, locked, false, TT_EXPLODE);
}

void CMapSource::BuildGemSite(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object)
{
    CLoc& loc = *m_pLoc;

    m_Text.Expect(line, 3);
    NeedFreeSpecial(line, x, y);
    if (object == NO_OBJECT || !IsPassableObject(object))
        m_Text.Fail(line.m_Number, "a gem site's cell holds an altar that can be walked onto");
    loc.AddSpecialObject(x, y, SOT_GEMSITE, object, L"", 0);
}

void CMapSource::BuildTrigger(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object)
{
    CLoc& loc = *m_pLoc;

    m_Text.Expect(line, 4);
    NeedFreeSpecial(line, x, y);
    const std::wstring script = Wide(line.m_Words[3]);
    // The bare-name test comes first, so a name with a path is refused before the disk is asked.
    if (!IsBareName(script) || !qv::FileExists((qvstring(Dir_Scripts) + script).c_str()))
        m_Text.Fail(line.m_Number, "the trigger script Data/Scripts/" + line.m_Words[3] + " does not exist");
    if (!IsPassableObject(object))
        m_Text.Fail(line.m_Number, "a trigger's cell must be walked onto");
    loc.AddSpecialObject(x, y, SOT_TRIGGER, 0, script, 0);
}

void CMapSource::BuildCreature(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t)
{
    CContentContext& game = Context();
    CLoc& loc = *m_pLoc;
    const std::string& key = line.m_Words[0];
    const size_t n = line.m_Words.size();

    const bool npc = key == "npc";
    if (npc)
        m_Text.Expect(line, 5);
    else if (n != 4 && !(n == 5 && line.m_Words[4] == "hostile"))
        m_Text.Fail(line.m_Number, "monster X Y TYPE [hostile]");
    const auto type = static_cast<uint16_t>(m_Text.Number(line, 3, game.m_Info.monsters.size() - 1));
    const TMonsterInfo& info = game.m_Info.monsters[type];
    // Both sides are yes or no, so the two must agree: family 255 needs npc, other families need
    // monster.
    if ((info.family == PersonFamily) != npc)
        m_Text.Fail(line.m_Number, npc ? "an NPC's type is a person (family 255)"
                                       : "a person (family 255) stands on the map as an npc");
    // A large creature covers a 4 x 3 block, while NeedOpenCell tests one cell.
    if (info.flags & MonLarge)
        m_Text.Fail(line.m_Number, "large creatures are not placed on fixed maps");
    NeedOpenCell(line, x, y);
    // Errors thrown while the creature is made know no source line, so they are reported again
    // with it.
    try {
        if (npc) {
            CNpc person(info.name, Wide(line.m_Words[4]), type, x, y, AI_IDLE);
            loc.AddNPC(person);
        } else {
            auto* monster = new CMonster;
            monster->Create(type, x, y);
            // Taken before push_back, so the index is the place the monster is about to get: with
            // 3 in the list it is 3. The ID is made from this index.
            monster->m_LocalIndex = static_cast<uint16_t>(loc.m_Monsters.size());
            monster->m_ID = loc.GetMonsterID(monster->m_LocalIndex);
            loc.m_Monsters.push_back(monster);
            if (n == 5) {
                monster->AddEnemy(HERO_ID);
                monster->m_Activity = AI_ATTACK;
            }
            // Brought up to date after each monster because NeedOpenCell reads the monster map for
            // the next creature.
            loc.CreateMonsterMap(true);
        }
    } catch (const qv::CException& e) {
        m_Text.Fail(line.m_Number, Narrow(e.GetShortMessage()));
    }
}

// Call it once every source in maps is built, because it reads the special objects of the target
// maps. The keys of maps are file names, spelled as the portals spell them.
void CMapSource::CheckPortals(CWorld& world, const std::map<std::string, CMapSource*>& maps) const
{
    for (const TPortal& portal : m_Portals) {
        const std::string& target = portal.m_Target;
        if (target == "DungeonSite") {
            if (!portal.m_Random)
                m_Text.Fail(portal.m_Line, "the way into a dungeon site takes no target cell");
            continue;
        }
        TWorldLocInfo cell;
        if (EndsWith(target, ".map")) {
            if (!world.FindLoc(Wide(target), cell, FLT_FILENAME))
                m_Text.Fail(portal.m_Line, "no world cell names the location file " + target);
            auto map = maps.find(target);
            // Without a fixed target cell, or with a target that is not in maps, the world lookup
            // is the whole check.
            if (portal.m_Random || map == maps.end())
                continue;
            CLoc& other = map->second->Loc();
            if (portal.m_TargetX >= other.m_Width || portal.m_TargetY >= other.m_Height)
                m_Text.Fail(portal.m_Line, "the target cell lies outside " + target);
            const TSpecialObject& back = other.m_SpecialMap.At(portal.m_TargetX, portal.m_TargetY);
            // A staircase must land on a portal whose shown object matches it; other portal
            // objects may lead to any cell inside the map.
            if (IsStaircase(portal.m_Object) &&
                !(back.m_Present && back.m_Type == SOT_PORTAL && IsMatchingPortalTypes(portal.m_Object, back.m_Value)))
                m_Text.Fail(portal.m_Line, "the staircase finds no matching staircase at its target cell");
            continue;
        }
        if (!world.FindLoc(Wide(target), cell, FLT_UID))
            m_Text.Fail(portal.m_Line, "no world cell has the UID " + target);
        const bool tower = qv::begins_with(cell.m_UID, L"tower") && cell.IsRandom();
        if (tower && (portal.m_Object != 104 || !EndsWith(target, "0")))
            m_Text.Fail(portal.m_Line, "a tower is entered through a gate (object 104) to its floor 0");
        // A UID target has no built map here, so the size comes from the record that FindLoc
        // filled in.
        if (!portal.m_Random && (portal.m_TargetX >= cell.m_Width || portal.m_TargetY >= cell.m_Height))
            m_Text.Fail(portal.m_Line, "the target cell lies outside " + target);
    }
}

// The two strings are joined as they are, so directory must end in a separator: "out/" and "a.map"
// give "out/a.map".
void CMapSource::Write(const std::string& directory)
{
    m_pLoc->SaveToFile(Wide(directory + m_FileName), true);
}
