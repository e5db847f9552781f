#pragma once

// One location of the world: a tile map (a town, a stretch of wilderness, a
// dungeon level, a tower floor) with its layers (terrain, objects, explored
// marks, the items of each cell, the special object of each cell, the occupant
// of each cell), its creatures, its effects, the work grids of the path search
// and its location script. The world owns its locations; a location owns its
// layers, its creatures, its effects and its script, and knows (without owning)
// the world cell it hangs in. Nearly every subsystem reads the layers of the
// current location directly.

#include "QVLib/CPoint.h"
#include "QVLib/Map2D"
#include "QVLib/Serialization.h"
#include "QVLib/qvstring.h"
#include "world/TLocEffect.h"
#include "world/TSpecialObject.h"

#include <cstdint>
#include <stack>
#include <vector>

class CBitmap;
class CItem;
class CItemRef;
class CMonster;
class CNpc;
class CDirection;
class CScriptBase;
class CWorld;
class TQuestItem;
struct TWorldLocInfo;
struct TPrevLocInfo;
enum EMonActivity : uint32_t;
enum EStateType : uint16_t;
struct TAttackInfo;
enum EPointDirection : uint32_t;
namespace eng {
struct SEvent;
}
namespace qv {
class CRandomGeneratorBase;
}

// Location flags.
enum ELocFlags : uint16_t {
    LF_VISITED = 0x1,
    LF_LOADED = 0x2,
    LF_DUNGEONSITE = 0x4,
    LF_OUTSIDE = 0x8,
    LF_GENERATED = 0x100,
};

// Cell values of the object and occupant layers.
constexpr uint16_t NO_OBJECT = 0xFFFE;
constexpr uint16_t NO_MONSTER = 0xFFFE;
constexpr uint16_t HERO_MARKER = 0xFFFF;
constexpr uint32_t HERO_ID = 0xFFFF;

// Where the path search takes its grid from.
enum EMapMode {
    MM_TEMPLATE = 0, // the way template for the mask
    MM_GRID = 1,     // the caller's byte grid
};

// Passability mask bit: creatures do not block.
constexpr uint32_t WAY_IGNORE_CREATURES = 0x1;

enum EGeneratorType : uint32_t {
    GT_FIRECAMP = 1,
    GT_CREATURES = 2,
};

enum ETrapType : uint32_t {
    TT_EXPLODE = 0,
    TT_FLAME = 1,
    TT_FREEZE = 2,
    TT_GAS = 3,
};

// A heading of eight directions, or none.
enum EHeading : int {
    HEAD_NONE = -1,
    HEAD_NW = 0,
    HEAD_N = 1,
    HEAD_NE = 2,
    HEAD_E = 3,
    HEAD_SE = 4,
    HEAD_S = 5,
    HEAD_SW = 6,
    HEAD_W = 7,
};

// A staircase down (18 or 35) pairs with one up (19 or 36), either way round.
bool IsMatchingPortalTypes(uint16_t a, uint16_t b);

class CLoc : public qv::ISerializable {
public:
    CLoc();
    ~CLoc() override;
    CLoc(const CLoc&) = delete;
    CLoc& operator=(const CLoc&) = delete;

    // Layers, creatures and script go; names, effects, the header fields (but
    // flag 0x100) and the world cell stay. Deleted NPCs leave null entries in
    // the game's NPC list.
    void DestroyLoc();
    // A fresh empty map of the given size; the creature list is emptied without
    // deleting (the caller passes a new or destroyed location).
    void CreateLoc(const qvstring& name, uint16_t width, uint16_t height, uint16_t baseTerrain, uint16_t flags);
    // Top-left anchored change of size; creatures cut away are taken off the map.
    void Resize(uint16_t width, uint16_t height);
    void Reveal();
    // Every cell within the radius (doubled and widened outside) becomes explored.
    void Reveal(int x, int y, int radius);
    // A text picture of the way grid, or of the caller's byte grid ([y][x]).
    qvstring GetDebugImage(unsigned char** grid);
    void DebugMonsterMap();
    void DebugHeroMarkerPos() {}

    // Location file (own file true) or the current stream (a save game's).
    // Saving compacts the creature list; the old file survives a failed save.
    void SaveToFile(const qvstring& path, bool ownFile);
    // Reads a location into a new or destroyed location. A file that is not a
    // well-formed location throws qv::CFileException kind 5 (kind 1: no such file or NPC
    // script); a refused location is left destroyed.
    void LoadFromFile(const qvstring& directory, const qvstring& fileName, bool ownFile, bool keepNpcVariables,
                      bool nameFromWorld, bool handleNpcScriptErrors);
    // Lays the template "Data/Templates/" + name over this location: its terrain
    // and special objects at the template's own cells, its objects shifted by
    // the offset (coordinates raised to 0). A template larger than the location
    // throws and changes nothing.
    void LoadTemplate(const qvstring& name, bool terrain, bool objects, bool specials, qv::CPoint offset);
    // Makes the location of the world cell m_pWorldLoc (which must be set) ready without entering
    // it: a loaded location stays as it is; otherwise the cell's file is read, or (allowRandom) an
    // outdoor cell is generated, a random dungeon cell carved, a dungeon-site cell only marked
    // loaded; then the location script "Data/Scripts/Locations/" + UID + ".k" replaces the old
    // one. Errors are qv::CException (source "Loc"); a UID that cannot name a file gets no script
    // and a console warning.
    void Preload(bool allowRandom);

    // Towers and dungeon sites (CLocTower.cpp): one level each, carved from a clock-seeded
    // generator (GetTimeSeed), given its staircases, linked back and stocked. Errors are
    // qv::CException with source "Genesis"; the location is then left half built.
    // Floor floor (from 0) of a tower of floors floors whose world cell has the UID uid: floor 0 a
    // walled room left by a door in the bottom row, the others dungeon levels. The portal prev
    // names in prev.m_pLoc (when set) is pointed at the arrival cell returned.
    void CreateLocForTower(unsigned short floor, unsigned short floors, const TPrevLocInfo& prev,
                           unsigned short& arrivalX, unsigned short& arrivalY, const std::wstring& uid);
    // Level level (from 0) of a dungeon site of levels levels, width x height cells, named name;
    // level 0's staircase up leads to outerCell of the location with the file name outerName.
    // arrival: the staircase down when arriveOnStairsDown, else the staircase up.
    void GenerateLocForSite(unsigned short width, unsigned short height, unsigned short level,
                            unsigned short levels, qv::CPoint& arrival, bool arriveOnStairsDown,
                            const std::wstring& outerName, const qv::CPoint& outerCell, const std::wstring& name);

    // Effects and the upkeep on return (CLocEffects.cpp).
    // Adds the effect in place of any of its type, at the end of the list.
    void AddLocEffect(const TLocEffect& effect);
    // Brings the floor items up to date for the time since the last exit: food ages, broken
    // items go, and in a village valuables on cells the hero can reach are gone after an hour.
    void TimeEffects();
    // Spells do not work in the location whose world cell has the UID "tower_5" (exact case).
    bool IsAntiMagicalAuraPresent() const;

    // Entering and leaving (CLocEnter.cpp). Moves the hero in: mode 0 a random free cell, 3 a step
    // (x, y) = (dx, dy) as signed 16-bit values across the edge of prev.m_pLoc, any other mode the
    // cell (x, y). Loads the location when needed (a random tower builds a floor every time),
    // brings the creatures next to the hero along, leaves the previous location, ties the area's
    // world cells to this one and runs the encounters, the upkeep and the entry scripts. False
    // when the hero could not be placed: the bump message is logged and the previous location is
    // current again. Errors are qv::CException (source "Loc").
    bool Enter(uint16_t x, uint16_t y, uint8_t mode, const TPrevLocInfo& prev);
    // Reports companions left behind, runs the exit script and stamps the exit time.
    void Exit(uint8_t unused);

    // Uses the special object of (x, y) of the current location (CLocExecute.cpp): a closed door
    // is unlocked (when its key is carried or lies on the hero's cell; it stays closed) or opened,
    // a trigger runs its script, a portal or staircase takes the hero on. Other kinds do nothing.
    // No special object there: qv::CException (source "Loc"); a cell off the map the layer's error.
    void ExecuteSpecialObject(uint16_t x, uint16_t y, bool byHero);

    // Path search over the way grid; the path's top is the first step.
    bool FindWay(qv::CPoint from, qv::CPoint to, EMapMode mode, uint32_t mask, unsigned char** grid,
                 std::stack<qv::CPoint>& path, bool reachOnly, bool endsMustBeFree);
    void GenerateWayTemplate();
    void UpdateWayTemplate(uint32_t mask);

    // Random dungeon levels; every number is drawn from the generator, so a seed and a size
    // always give the same level. GenerateDungeon carves rooms joined by corridors into this
    // location, which the caller has created (at least 11 x 11 cells; a smaller one throws
    // qv::CException and stays untouched). When it gives up, success is false and the location
    // is unchanged; the caller may call again with the same generator. With entrance not null
    // an entrance is cut through the bottom row and its cell stored there. The game's cursor
    // shows busy during the call.
    void GenerateDungeon(bool wallStyle, bool& success, qv::CRandomGeneratorBase* generator, qv::CPoint* entrance);
    // Terrain, walls and closed doors from a rock/floor grid of width x height cells ([y][x]; 0
    // floor, anything else rock); door cells of the grid become 1, and the way template is left
    // to be built again. A location without flag LF_GENERATED is first recreated at the grid's
    // size with base terrain 26. A generated location of another size, a null grid or
    // generator, or a 0 size throws qv::CException before anything changes.
    void MakeNormalMap(unsigned char** grid, unsigned short width, unsigned short height, bool wallStyle,
                       qv::CRandomGeneratorBase* generator);

    // Special objects. The add operations replace the cell's special object.
    static TSpecialObject GetDummySpecialObject();
    void RemoveSpecialObject(uint16_t x, uint16_t y);
    void AddPortal(uint16_t value, uint16_t x, uint16_t y, const qvstring& text, uint32_t param);
    void AddGenerator(uint16_t x, uint16_t y, EGeneratorType kind, uint16_t monsterType, uint16_t minimum,
                      uint16_t maximum);
    void AddRoadSign(uint16_t x, uint16_t y, uint16_t value, const qvstring& text);
    void AddDoor(uint16_t x, uint16_t y, uint16_t value, uint16_t key, bool closed, bool locked, bool trapped,
                 ETrapType trap);
    void AddSpecialObject(uint16_t x, uint16_t y, uint16_t kind, uint16_t value, const qvstring& text,
                          uint32_t param);

    // Doors and traps (CLocDoors.cpp). Each first reaches the cell of the special layer: a cell off
    // the map throws the layer's bounds error. Messages go to the log.
    // The hero closes the door: its picture becomes the closed one (106 -> 104, 104 -> 103), its key
    // stays with only the closed bit (104 keeps its parameter); the cell blocks the way.
    void CloseDoor(uint16_t x, uint16_t y);
    // The hero locks the closed, unlocked door when he carries its key (or it lies on his cell);
    // without the key the log names it and nothing changes. A door without a key is not locked.
    void LockDoor(uint16_t x, uint16_t y);
    // Sets off the armed trap of the door on the cell or, without a special object there, a floor
    // trap item lying on it: the blast of its kind, then the trap is used up (an explosion takes
    // the door with it). byHero: the trap went off in the hero's hands, which trains his trap skill
    // when he did not know of it. The blast may kill the hero (CHeroDeath leaves at once).
    void TriggerTrap(uint16_t x, uint16_t y, bool byHero);
    // The hero's attempt to disarm the armed trap of the door: it takes game time by his trap
    // skill (cut short: "interrupted", nothing else), then succeeds by that skill or sets it off.
    void DisarmTrap(uint16_t x, uint16_t y);
    // The hero bites the creature on the cell (CLocBlood.cpp): it turns hostile to him and the bite
    // hits three times in four; intoVial collects the blood of a hit into one of his empty vials
    // (none: "no vial" and no bite). The turn ends in every case.
    void SuckBlood(bool intoVial, uint16_t x, uint16_t y);
    // Directed commands (CLocDirection.cpp). Starts the command of the mode as this location's
    // pending command (a pending one is discarded without running) and shows its prompt, which
    // may run or close it at once. Throws what CDirection::Create throws, leaving the old one.
    void PointDirection(EPointDirection mode, const eng::SEvent* event);
    // Destroys the pending command, clears the prompt line and, with the software cursor, shows
    // the arrow. Harmless when none is pending.
    void CancelPointDirection();

    // Heading stays HEAD_NONE unless a cell around (x, y) holds the object.
    void FindObjHeading(uint16_t object, EHeading& heading, uint16_t x, uint16_t y, bool includeOwnCell);

    // Blasts over a cell and its eight neighbours (CLocBlast.cpp). The area holds 9 entries: 0 the
    // centre, 1..8 the neighbours by direction code (1 north-west, clockwise), 1 where the blast
    // reaches. Fills the area: an entry is reached when the line from the centre to its cell (the
    // centre left out without includeCentre) lies on the map and is open.
    void CalcExplosionArea(const qv::CPoint& centre, std::vector<char>& area, bool includeCentre);
    // One picture of firstPicture .. + pictureCount - 1 (drawn at random) on every reached cell
    // on screen, over the last frame, then a pause of 200 ms; bitmap null is the spells sheet.
    void ExplodeEffect(const qv::CPoint& centre, const std::vector<char>& area, uint16_t firstPicture,
                       uint16_t pictureCount, CBitmap* bitmap);
    // The blast's harm on every reached cell in entry order: kind BlastPhysical (traps, kicks,
    // throws) or the spell id; the creature there defends and loses the cell's damage (centre or
    // ring) and, alive and not large, gets the state for 10 turns; the hero defends a copy of the
    // attack carrying the cell's damage (as magic for a spell) and then gets the state; his death
    // ends the blast. The floor stacks wear by the damage and the broken ones go.
    void HurtEffect(const qv::CPoint& centre, const std::vector<char>& area, uint16_t kind,
                    const TAttackInfo& attack, uint16_t centreDamage, uint16_t ringDamage, EStateType state);
    static constexpr uint16_t BlastPhysical = 0xFFFE;
    // Every spell goes through here: a spell object for the id is made, given the caster, the
    // origin, the location's pointed target and the attack, cast when it can be, and deleted.
    // An id beyond the spell table throws qv::CException.
    void CastSpell(uint32_t casterID, const qv::CPoint& origin, uint16_t spell, const TAttackInfo& attack);
    // Items through the air (CLocThrow.cpp). The hero's throw or shot at (x, y): one piece of
    // ammunition for a held launcher (from the hand, else the first fitting inventory stack), or one
    // piece of what the hand without a shield holds; then the flight and the end of the turn while
    // the hero lives. A cursed piece in hand, missing ammunition or nothing in hand logs why, throws
    // nothing and passes no turn. A unique item's bonuses go with the last piece out of its slot.
    void ThrowItem(unsigned short x, unsigned short y);
    // The flight of a copy of item from (fromX, fromY) towards (toX, toY), drawn cell by cell in the
    // view: it stops before an obstacle, on a creature, at the edge of the map and after range + 2
    // steps; then an explosive blasts its 9 cells, other pieces strike the creature there (attack),
    // potions break and the rest wear and lie down where the flight ended (the origin when the
    // target is the origin). The caller has taken the piece already.
    void ThrowItem(const CItem& item, TAttackInfo* attack, unsigned short range, unsigned short fromX,
                   unsigned short fromY, unsigned short toX, unsigned short toY);
    // Items on the floor.
    bool AddItem(uint16_t x, uint16_t y, const CItem& item);
    // Throws std::out_of_range for a stack number beyond the cell's list.
    CItem* GetItem(uint16_t x, uint16_t y, uint16_t n);
    uint16_t GetItemCount(uint16_t x, uint16_t y);
    bool IsAnyItem(uint16_t x, uint16_t y);
    // A stack number beyond the cell's list changes nothing.
    void RemoveItem(uint16_t x, uint16_t y, uint16_t n, uint32_t count);
    void RemoveAllItems(uint16_t x, uint16_t y, bool destroyedOnly);
    void FindItem(uint16_t x, uint16_t y, const TQuestItem& query, std::vector<CItemRef>& refs, uint32_t& total);

    // Creatures on the map.
    uint32_t GetMonsterID(uint16_t localIndex) const;
    bool OwnsMonsterID(uint32_t id) const;
    // Throws qv::CException for a local index beyond the list.
    CMonster* GetMonster(uint32_t id);
    // The creature of the cell; null when the cell holds nobody, the hero or a
    // stale index.
    CMonster* GetMonster(uint16_t x, uint16_t y);
    CNpc* GetNPC(uint16_t x, uint16_t y);
    bool IsMonster(uint32_t id);
    bool IsAnyMonster();
    void SwapMonsters(qv::CPoint a, qv::CPoint b);
    void CreateMonsterMap(bool rebuild);
    void RemoveNPC(uint16_t x, uint16_t y);
    void RemoveMonster(uint16_t x, uint16_t y);
    void MonsterCleanup(uint32_t id);
    // With true: dead creatures are deleted, the others renumbered (their ids
    // follow in every friend and enemy list) and the occupant layer rebuilt.
    void MonsterCleanup(bool compact);
    // The location whose creature list a conversation holds by index and id: compaction leaves it
    // as it is until the conversation ends. Null when none; the pointer is only compared.
    static const CLoc* s_pCompactionHeld;
    void ActivateNPC(uint16_t typeId, bool active);
    CNpc* AddNPC(const CNpc& npc);

    // Placing creatures and the hero (CLocPlacement.cpp) and stocking a generated level
    // (CLocStock.cpp). Searches for a random cell give up after a number of attempts far above
    // the cell count; then fewer creatures are placed.
    // Without existing: a new creature of the type on (x, y), which the caller has chosen; a
    // large type's 4 x 3 block must lie inside the map (the bounds error otherwise, nothing
    // changed). With existing: that creature moves onto the first open, free neighbour of (x, y)
    // (a large one's block inside the map), or null and nothing changes. Either joins the list
    // in the first dead slot (whose creature is deleted and its id forgotten) or at the end.
    CMonster* AddMonster(uint16_t type, uint16_t x, uint16_t y, EMonActivity activity, CMonster* existing);
    // The eight neighbours of centre in random order (C library rand), not tested against the map.
    void ShuffleNearCells(std::vector<qv::CPoint>& cells, const qv::CPoint& centre);
    // The hero on a random open, free cell in columns 1..18 and rows 1..13, view origin (0, 0);
    // the occupant layer is not written. False when no cell was found: hero and view unchanged.
    bool SetUpRndHeroPos();
    // Up to count hostile creatures around centre inside the hero's view; count keeps the number
    // not placed. Ends when the search stack holds more than maxStack cells.
    void FillMonsters(const qv::CPoint& centre, uint16_t type, unsigned& count, unsigned maxStack);
    // Fires the creature generators of a location not visited yet.
    void RunGenerators();
    // One creature of the type on a random open, free cell (a large type's whole block), hostile
    // to the hero when asked; null when no cell was found.
    CMonster* AddMonsterSomewhere(uint16_t type, bool hostile);
    // The random encounter on entering a generated location.
    void RunEncounters();
    // Twenty hostile monsters from the strength list by depth (level number + 1 over the levels).
    void GenerateMonsters(float depth);
    // Random items on the floor, rarer ones deeper down.
    void GenerateItems(float depth);

    qvstring m_Name;
    qvstring m_FileName;
    // The header block of the location file, in this order.
    uint16_t m_Flags = 0;
    uint8_t m_Spare1 = 0;
    uint16_t m_Width = 0;
    uint16_t m_Height = 0;
    uint16_t m_BaseTerrain = 0;
    uint8_t m_Spare2 = 0;
    int32_t m_Spare3 = 0;
    // The target a directed command carries from one step to the next: a heading 0..7, or a cell
    // packed as x | y << 16; -1 when none.
    int32_t m_PendingTarget = -1;
    uint64_t m_LastExitTime = 0;

    uint8_t m_WayTemplateValid = 0;
    // The world cell of the location; not owned.
    TWorldLocInfo* m_pWorldLoc = nullptr;
    // The hero's pending directed command, owned; null when none. Closing it destroys it.
    CDirection* m_pDirection = nullptr;
    qv::CMap<std::vector<CItem>> m_ItemMap;
    qv::CMap<TSpecialObject> m_SpecialMap;
    qv::CMap<uint16_t> m_TerrainMap;
    qv::CMap<uint16_t> m_ObjectMap;
    qv::CMap<uint8_t> m_ExploredMap;
    // An index into m_Monsters, NO_MONSTER or HERO_MARKER.
    qv::CMap<uint16_t> m_MonsterMap;
    // Owned; NPCs are CNpc objects.
    std::vector<CMonster*> m_Monsters;
    std::vector<TLocEffect> m_Effects;
    // 0 free, 1 blocked, 2 start, 3 and up wave numbers. Written only by a search on a caller's
    // grid: a search on the way template marks scratch storage of its own over the template, so that
    // it costs the cells it reaches, not the whole map.
    qv::CMap<uint16_t> m_WayGrid;
    uint32_t m_WayGridMask = 0;
    // 0 free, 1 blocked, for m_WayTemplateMask.
    qv::CMap<uint16_t> m_WayTemplate;
    uint32_t m_WayTemplateMask = 0;
    // The location script; owned, null when none.
    CScriptBase* m_pScript = nullptr;

private:
    bool FindWayOnGrid(const qv::CPoint& from, const qv::CPoint& to, unsigned char** grid,
                       std::stack<qv::CPoint>& path, bool reachOnly, bool endsMustBeFree);
    void WriteLocation();
    void ReadLocation(const qvstring& path, const qvstring& fileName, bool ownFile, bool keepNpcVariables,
                      bool nameFromWorld, bool handleNpcScriptErrors);
    void ReadCreatures(const qvstring& path, bool ownFile, bool keepNpcVariables, bool handleNpcScriptErrors);
    void GemTransformation(uint16_t x, uint16_t y);
    // The creature index of a cell, or NO_MONSTER for nobody, the hero or a stale index.
    uint16_t OccupantIndex(uint16_t x, uint16_t y);
    void MarkBlock(const CMonster& creature, uint16_t value);
    bool IsLarge(const CMonster& creature) const;
    // Writes the hero's marker on his cell when this is the current location.
    void MarkHero();
    // The world-cell index of the location's base cell, as the high half of ids.
    uint16_t BaseCellIndex() const;
    // Replaces or removes ids in the friend and enemy lists of this location's
    // creatures, the hero and the groups; a new id of 0 with remove set drops it.
    void ForgetIds(const std::vector<uint32_t>& ids);
    void RenameIds(const std::vector<std::pair<uint32_t, uint32_t>>& renames);
    void ClearNpcEntry(CMonster* creature);
    // The steps of Enter (CLocEnter.cpp), in its order; (hx, hy) is the hero's cell in the location
    // he leaves. A random tower's floor built anew, (x, y) moved to the arrival cell; the hero put on
    // the cell a step (dx, dy) over the old location's edge leads to, or on (x, y) (false when it is
    // blocked); his view and world cell; the world cells of the area pointed here; his cell marked
    // and his surroundings revealed; the encounters, the upkeep, the visited flag and "OnEnter".
    void BuildTowerFloor(const TPrevLocInfo& prev, uint16_t hx, uint16_t hy, uint16_t& x, uint16_t& y);
    bool PlaceHeroAcrossEdge(int16_t dx, int16_t dy, CLoc* old, uint16_t hx, uint16_t hy, uint16_t baseX,
                             uint16_t baseY);
    bool PlaceHeroOnCell(uint16_t x, uint16_t y, CLoc* old, uint16_t hx, uint16_t hy);
    void SetHeroView(uint16_t baseX, uint16_t baseY);
    void TieAreaCells(CWorld& world, uint16_t baseX, uint16_t baseY);
    void MarkAndRevealHero();
    void RunArrival();
    // Entering (CLocEnter.cpp): the living creatures next to (hx, hy) that come along with the
    // hero (every monster, NPCs only when friends of the hero); each placed next to the hero
    // here under a new id, keeping its side, and taken out of from (null: already out of any
    // list); the placed ones are returned. Their NPCs' "OnEnterLoc" with the area origin.
    std::vector<CMonster*> FollowersAround(uint16_t hx, uint16_t hy);
    std::vector<CMonster*> PlaceFollowers(const std::vector<CMonster*>& followers, CLoc* from);
    void RunOnEnterLoc(const std::vector<CMonster*>& creatures, uint16_t baseX, uint16_t baseY);
    // Before a level is built anew in this location: every creature but those kept is deleted (NPCs
    // off the game's list) and its id forgotten; the list is emptied (the kept ones are not in it).
    void DeleteCreaturesBut(const std::vector<CMonster*>& keep);
    // The kinds of special object ExecuteSpecialObject uses (CLocExecute.cpp): a door unlocked with
    // its key or opened (a trapped one goes off); a trigger's script run; a portal or staircase
    // taken, to a tower floor (its UID, the target cell px, py) among others, with the wait window up.
    void UseDoor(TSpecialObject& special, uint16_t x, uint16_t y, bool byHero);
    void RunTrigger(const TSpecialObject& special);
    void TakePortal(const TSpecialObject& special);
    void EnterTower(CWorld& world, const qvstring& uid, uint16_t px, uint16_t py, uint16_t hx, uint16_t hy);
    // Executing a staircase of a dungeon-site level (CLocExecute.cpp): this location rebuilt as
    // level depth with the hero and the creatures next to him.
    void EnterSiteLevel(bool down);
};
