// The hero's crafts, a production chain started from the skills window: mining breaks a lode on
// the hero's cell into ore, founding smelts ore into an ingot or casts an ingot in a mould, and
// smithing at the anvil turns a cast into its item. Each attempt lets the game's turns pass while
// the hero works, may cost energy, wears the tools and trains the skill.
//
// The windows the crafts open (the inventory's choice and the item choice) and the turns of the
// work let the player and the game change the hero's items meanwhile. So every item the crafts
// hold on to is kept as its place, index and a copy (THeld), and after each window and each wait
// it is found again there and used only while it still equals the copy; otherwise the attempt
// ends without a word, as if nothing had been picked. Values of an item are always read from the
// copy, never through an address into a list that may have changed.

#include "creatures/CHero.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "QVLib/qvstring.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "game/base/EWindowID.h"
#include "items/CItemRef.h"
#include "items/TInvActionFlags.h"
#include "script/TQuestItem.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Item types and objects of the crafts.
constexpr uint16_t ItemIngot = 40;
constexpr uint16_t ItemMiningTool = 144;
constexpr uint16_t ItemCast = 146;
constexpr uint16_t ItemRubble = 153;
constexpr uint16_t ItemHammer = 156;
constexpr uint16_t ItemSupply = 157;    // one piece used up by each founding that is carried out
constexpr uint16_t ItemMould = 158;
constexpr uint16_t ItemImplement = 159; // carried and worn by each founding
constexpr uint16_t AlloyOreA = 148;
constexpr uint16_t AlloyOreB = 150;
constexpr uint8_t AlloyMaterial = 5;
constexpr uint16_t Ores[] = {145, 147, 148, 149, 150, 151, 152}; // by lode, three lodes each
constexpr uint16_t FirstLode = 199;
constexpr uint16_t LastLode = 219;
constexpr uint16_t ObjFurnace = 220;
constexpr uint16_t ObjAnvil = 221;

constexpr uint32_t LeastMaxEnergy = 2000;
constexpr uint32_t LeastStrengthTraining = 10;
// The shell's window ids.

// An item the craft holds on to: where it lay when it was found, and what it was then.
struct THeld {
    CItemRef m_Ref; // place, index and cell; the address is not used
    CItem m_Copy;
};

const TItemInfo* ItemType(uint32_t type)
{
    const CGameContext* game = GameContext();
    return game && type < game->m_Info.items.size() ? &game->m_Info.items[type] : nullptr;
}

uint16_t BaseDurability(uint16_t type)
{
    const TItemInfo* info = ItemType(type);
    return info ? info->durab : 0;
}

// The material's difficulty; a row the table lacks counts as row 0, as for the item's durability.
float Difficulty(uint8_t material)
{
    const CGameContext* game = GameContext();
    if (!game || game->m_Info.materials.empty())
        return 1.0f;
    return game->m_Info.materials[material < game->m_Info.materials.size() ? material : 0].diffmod;
}

bool IsOre(uint16_t type)
{
    for (uint16_t ore : Ores)
        if (ore == type)
            return true;
    return false;
}

// +1 blessed, -1 cursed, 0 otherwise.
int BlessModifier(const CItem& item)
{
    if (item.m_Flags & FLG_BLESSED)
        return 1;
    if (item.m_Flags & FLG_CURSED)
        return -1;
    return 0;
}

// trunc(fraction / 100 x base) in extended precision, kept to 16 bits.
uint16_t Percent(uint32_t fraction, uint32_t base)
{
    const long double v = std::trunc(static_cast<long double>(fraction) / 100.0L * static_cast<long double>(base));
    return v >= 65535.0L ? 65535 : static_cast<uint16_t>(v);
}

void Log(const std::wstring& text)
{
    if (CGameContext* game = GameContext())
        game->LogMsg(text.c_str(), LMT_INFO, false);
}

void Log(const wchar_t* id)
{
    Log(CreatureStrings().GetString(id));
}

// The held item, found again where it lay and still equal to its copy; null otherwise.
CItem* Still(CHero& hero, const THeld& held)
{
    CItem* item = hero.ResolveRef(held.m_Ref);
    return item && *item == held.m_Copy ? item : nullptr;
}

bool Hold(CHero& hero, const CItemRef& ref, THeld& held)
{
    const CItem* item = hero.ResolveRef(ref);
    if (!item)
        return false;
    held.m_Ref = ref;
    held.m_Ref.m_pItem = nullptr;
    held.m_Copy = *item;
    return true;
}

// The tool of the type in a hand: the right hand's, unless the left hand holds one too.
bool HandTool(CHero& hero, uint16_t type, THeld& tool)
{
    bool found = false;
    for (uint16_t slot : {CHero::SlotRightHand, CHero::SlotLeftHand})
        if (hero.m_Equip[slot].m_Count != 0 && hero.m_Equip[slot].m_Type == type)
            found = Hold(hero, CItemRef(nullptr, CItemRef::IRP_EQUIPMENT, slot), tool) || found;
    return found;
}

// The first carried stack of the type, as CHero::FindInvItem lists it.
bool FirstCarried(CHero& hero, uint16_t type, THeld& held)
{
    TQuestItem query(type);
    std::vector<CItemRef> refs;
    unsigned total = 0;
    hero.FindInvItem(query, refs, total);
    return !refs.empty() && Hold(hero, refs.front(), held);
}

// Every carried mould that names an item type of the table: the choice offers no other.
void Moulds(CHero& hero, std::vector<THeld>& moulds)
{
    TQuestItem query(ItemMould);
    // A wanted count no stacks reach: every matching stack is listed.
    query.m_Count = std::numeric_limits<int>::max();
    std::vector<CItemRef> refs;
    unsigned total = 0;
    hero.FindInvItem(query, refs, total);
    for (const CItemRef& ref : refs) {
        THeld mould;
        if (Hold(hero, ref, mould) && ItemType(mould.m_Copy.m_Extra))
            moulds.push_back(mould);
    }
}

// The inventory window in choice mode, with the earlier pick forgotten first. False when the game
// is being left or nothing was picked.
bool PickItem(CHero& hero, THeld& pick)
{
    CGameContext* game = GameContext();
    game->ClearInvSelection();
    game->ShowGameWindow(WND_INVENTORY, INV_CHOOSE, nullptr);
    if (game->m_State == GS_EXITING)
        return false;
    const CItemRef ref = game->GetInvSelection();
    return ref.m_Place != CItemRef::IRP_NONE && Hold(hero, ref, pick);
}

// The pick is still the inventory window's selection, and still lies there unchanged.
bool PickStill(CHero& hero, const THeld& pick)
{
    const CItemRef now = GameContext()->GetInvSelection();
    return now.m_Place == pick.m_Ref.m_Place && now.m_Index == pick.m_Ref.m_Index && now.m_X == pick.m_Ref.m_X &&
           now.m_Y == pick.m_Ref.m_Y && Still(hero, pick);
}

// A product into the inventory; what the inventory refuses lands on the hero's cell.
void Give(CHero& hero, const CItem& product)
{
    if (hero.InvAdd(product) == CHero::InvAdded)
        return;
    CGameContext* game = GameContext();
    if (CLoc* loc = game ? game->m_pCurLoc : nullptr; loc && hero.m_PosX < loc->m_Width && hero.m_PosY < loc->m_Height)
        loc->AddItem(hero.m_PosX, hero.m_PosY, product);
}

// The skill's level as a factor of what can be worked: L / 25, kept to 0.5 .. 4.
bool SkilledFor(const CHero& hero, uint16_t skill, uint8_t material)
{
    const float factor = std::min(std::max(static_cast<float>(hero.GetLevel(skill)) / 25.0f, 0.5f), 4.0f);
    if (Difficulty(material) <= factor)
        return true;
    const CGameContext* game = GameContext();
    Log(CheckedStrf(CreatureStrings().GetString(L"STR_OTHER_SKILL_LOW_LEVEL"), L"%s",
                    game ? game->GetSkillName(skill, false) : std::wstring()));
    return false;
}

// The energy an attempt costs: percent of the maximum, p = LevelDepValue(skill, lo, hi). False,
// with the craft's message, when the maximum is below 2000 or the cost above the energy left.
bool EnergyFor(const CHero& hero, uint16_t skill, uint32_t lo, uint32_t hi, const wchar_t* lowMaximum,
               const wchar_t* tooTired, uint32_t& cost)
{
    if (hero.m_MaxEnergy < LeastMaxEnergy) {
        Log(lowMaximum);
        return false;
    }
    cost = static_cast<uint32_t>(static_cast<uint64_t>(hero.m_MaxEnergy) * hero.LevelDepValue(skill, lo, hi) / 100);
    if (cost > hero.m_Energy) {
        Log(tooTired);
        return false;
    }
    return true;
}

enum class EWork { Done, Interrupted, Dead };

// The work's turns pass; fewer game seconds than turns means the hero was interrupted.
EWork Work(const CHero& hero, uint32_t turns)
{
    CGameContext* game = GameContext();
    const uint64_t before = game->GetGameTimeInSeconds();
    game->Sleep(turns);
    const uint64_t after = game->GetGameTimeInSeconds();
    if (hero.m_HP == 0)
        return EWork::Dead;
    if (after - before < turns) {
        Log(L"STR_GAME_MSG_INTERRUPTED");
        return EWork::Interrupted;
    }
    return EWork::Done;
}

// The tool loses trunc(wear / 100 x its type's base durability) points where it lies; a tool that
// is no longer there (or no longer the same) is not worn.
void Wear(CHero& hero, const THeld& tool, uint32_t wear)
{
    if (CItem* item = Still(hero, tool))
        item->AlterDurability(Percent(wear, BaseDurability(tool.m_Copy.m_Type)), 1, tool.m_Ref.m_Place, nullptr, true);
}

// What a founding holds on to: the pick of the inventory window, the implement and the supply; for
// an alloy the other ore, for a cast the mould; and the material and blessing of the product.
struct TFounding {
    THeld m_Pick, m_Implement, m_Supply, m_Partner, m_Mould;
    bool m_HasPartner = false;
    bool m_HasMould = false;
    uint8_t m_Material = 0;
    int m_Bless = 0;
};

// Ore picked: the material of its nugget (an alloy's ores need each other); false when the alloy's
// other ore is not carried.
bool ChooseOre(CHero& hero, TFounding& founding)
{
    const uint16_t picked = founding.m_Pick.m_Copy.m_Type;
    if (picked == AlloyOreA || picked == AlloyOreB) {
        if (!FirstCarried(hero, picked == AlloyOreA ? AlloyOreB : AlloyOreA, founding.m_Partner))
            return false;
        founding.m_HasPartner = true;
        founding.m_Material = AlloyMaterial;
    } else {
        const std::vector<TMatInfo>& materials = GameContext()->m_Info.materials;
        for (size_t row = 0; row < materials.size() && row <= 0xFF; ++row)
            if (materials[row].nugget == picked) {
                founding.m_Material = static_cast<uint8_t>(row);
                break;
            }
    }
    founding.m_Bless = BlessModifier(founding.m_Pick.m_Copy) + BlessModifier(founding.m_Supply.m_Copy) +
                       (founding.m_HasPartner ? BlessModifier(founding.m_Partner.m_Copy) : 0);
    return true;
}

// An ingot picked: the mould chosen in the item choice; false when none is carried, none was
// chosen, or something held changed meanwhile.
bool ChooseMould(CHero& hero, TFounding& founding)
{
    CGameContext* game = GameContext();
    std::vector<THeld> moulds;
    Moulds(hero, moulds);
    if (moulds.empty())
        return false;
    std::vector<CItemRef> offered;
    for (const THeld& m : moulds) {
        offered.push_back(m.m_Ref);
        offered.back().m_pItem = hero.ResolveRef(m.m_Ref);
    }
    const int row = game->ShowGameWindow(WND_CREATEITEM, 0, &offered);
    if (game->m_State == GS_EXITING || row < 0 || static_cast<size_t>(row) >= moulds.size())
        return false;
    founding.m_Mould = moulds[static_cast<size_t>(row)];
    founding.m_HasMould = true;
    if (!PickStill(hero, founding.m_Pick) || !Still(hero, founding.m_Implement) || !Still(hero, founding.m_Supply) ||
        !Still(hero, founding.m_Mould))
        return false;
    founding.m_Bless = BlessModifier(founding.m_Mould.m_Copy);
    founding.m_Material = founding.m_Pick.m_Copy.m_Material;
    return true;
}

// Everything the founding holds is still where it lay, unchanged.
bool FoundingStill(CHero& hero, const TFounding& founding)
{
    return PickStill(hero, founding.m_Pick) && Still(hero, founding.m_Implement) && Still(hero, founding.m_Supply) &&
           (!founding.m_HasPartner || Still(hero, founding.m_Partner)) &&
           (!founding.m_HasMould || Still(hero, founding.m_Mould));
}

// The founding carried out: the pick, a supply (and the alloy's other ore) used up; with the
// chance (a quarter when cursed, four times when blessed) the ingot or the cast is made.
void Cast(CHero& hero, const TFounding& founding)
{
    int chance = static_cast<int>(hero.LevelDepValue(SKILL_FOUNDING, 25, 95));
    if (founding.m_Bless < 0)
        chance /= 4;
    else if (founding.m_Bless > 0)
        chance *= 4;
    const bool success = qv::CRnd::Chance(chance, 100);
    GameContext()->DestroyInvSelection();
    if (founding.m_HasPartner)
        hero.TakeItem_Partial(founding.m_Partner.m_Ref, 1);
    hero.TakeItem_Partial(founding.m_Supply.m_Ref, 1);
    if (success) {
        if (founding.m_HasMould) {
            CItem cast(ItemCast, 1, true, 0, founding.m_Mould.m_Copy.m_Extra,
                       static_cast<EMatType>(founding.m_Material));
            if (founding.m_Pick.m_Copy.m_Flags & FLG_BLESSED)
                cast.m_Flags |= FLG_BLESSED;
            else if (founding.m_Pick.m_Copy.m_Flags & FLG_CURSED)
                cast.m_Flags |= FLG_CURSED;
            Give(hero, cast);
        } else {
            Give(hero, CItem(ItemIngot, 1, true, 0, 0, static_cast<EMatType>(founding.m_Material)));
        }
        Log(L"STR_FOUNDING_SUCCESS");
    } else {
        Log(L"STR_GAME_MSG_FAIL");
    }
    hero.UseSkill(SKILL_FOUNDING, static_cast<uint32_t>(qv::CRnd::Rand(1, 3)));
}

} // namespace

void CHero::Mine()
{
    CGameContext* game = GameContext();
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    THeld tool;
    if (!loc || !HandTool(*this, ItemMiningTool, tool) || m_PosX >= loc->m_Width || m_PosY >= loc->m_Height)
        return;
    const uint16_t x = m_PosX, y = m_PosY;
    const uint16_t lode = loc->m_ObjectMap.At(x, y);
    if (lode < FirstLode || lode > LastLode)
        return;
    uint32_t cost = 0;
    if (!EnergyFor(*this, SKILL_MINING, 90, 10, L"STR_MINING_FAIL_MAXENERGY", L"STR_MINING_FAIL_ENERGY", cost))
        return;
    Log(L"STR_MINING_START");
    const EWork work = Work(*this, LevelDepValue(SKILL_MINING, 18000, 150));
    if (work == EWork::Dead)
        return;
    if (work == EWork::Done) {
        if (game->m_pCurLoc != loc || loc->m_ObjectMap.At(x, y) != lode)
            return;
        loc->m_ObjectMap.At(x, y) = NO_OBJECT;
        const uint32_t pieces = LevelDepValue(SKILL_MINING, 1, 10);
        const uint16_t type = Ores[(lode - FirstLode) / 3];
        const TItemInfo* info = ItemType(type);
        if (!info)
            throw qv::CException(L"Unknown lode type!", __LINE__, L"Hero", L"TrySkill", true);
        CItem ore(type, pieces, true, 0, 0, static_cast<EMatType>(0));
        const uint32_t quality = static_cast<uint32_t>(qv::CRnd::Rand(
            static_cast<int>(LevelDepValue(SKILL_MINING, 30, 95)), static_cast<int>(LevelDepValue(SKILL_MINING, 70, 100))));
        ore.m_Durability = Percent(quality, info->durab);
        loc->AddItem(x, y, ore);
        const CItem rubble(ItemRubble, static_cast<uint32_t>(qv::CRnd::Rand(2, 10)), 0, 0, 0, 0, 0, 0, 0);
        loc->AddItem(x, y, rubble);
        UseSkill(SKILL_MINING, static_cast<uint32_t>(qv::CRnd::Rand(1, 3)));
        Log(L"STR_MINING_SUCCESS");
    }
    LoseEnergy(cost);
    if (m_HP != 0)
        Wear(*this, tool, LevelDepValue(SKILL_MINING, 80, 15));
}

void CHero::Found()
{
    CGameContext* game = GameContext();
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    if (!loc)
        return;
    EHeading heading = HEAD_NONE;
    loc->FindObjHeading(ObjFurnace, heading, m_PosX, m_PosY, false);
    TFounding founding;
    if (heading == HEAD_NONE || !FirstCarried(*this, ItemImplement, founding.m_Implement) ||
        !FirstCarried(*this, ItemSupply, founding.m_Supply))
        return;
    if (!PickItem(*this, founding.m_Pick) || !Still(*this, founding.m_Implement) || !Still(*this, founding.m_Supply))
        return;

    const uint16_t picked = founding.m_Pick.m_Copy.m_Type;
    if (IsOre(picked)) {
        if (!ChooseOre(*this, founding))
            return;
    } else if (picked == ItemIngot) {
        if (!ChooseMould(*this, founding))
            return;
    } else {
        return;
    }
    if (!SkilledFor(*this, SKILL_FOUNDING, founding.m_Material))
        return;

    Log(L"STR_FOUNDING_START");
    const EWork work = Work(*this, LevelDepValue(SKILL_FOUNDING, 14400, 1800));
    if (work == EWork::Dead)
        return;
    if (work == EWork::Done) {
        if (!FoundingStill(*this, founding))
            return;
        Cast(*this, founding);
    }
    const uint32_t wear = LevelDepValue(SKILL_FOUNDING, 20, 1);
    Wear(*this, founding.m_Implement, wear);
    if (founding.m_HasMould)
        Wear(*this, founding.m_Mould, wear);
}

void CHero::Smith()
{
    CGameContext* game = GameContext();
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    THeld hammer;
    if (!loc || !HandTool(*this, ItemHammer, hammer))
        return;
    if (m_AttrTraining[ATTR_STR] < LeastStrengthTraining) {
        Say(L"STR_GAME_ATR_NO_STR", LMT_INFO);
        return;
    }
    EHeading heading = HEAD_NONE;
    loc->FindObjHeading(ObjAnvil, heading, m_PosX, m_PosY, false);
    THeld pick;
    if (heading == HEAD_NONE || !PickItem(*this, pick) || !Still(*this, hammer))
        return;
    if (pick.m_Ref.m_Place == CItemRef::IRP_EQUIPMENT && pick.m_Ref.m_Index == hammer.m_Ref.m_Index)
        return;

    const CItem& cast = pick.m_Copy;
    if (cast.m_Type != ItemCast || !ItemType(cast.m_Extra)) {
        // The anvil's repair: a stack gives up one piece, which goes into the inventory (back onto
        // an equal stack there); the item itself stays as it was.
        CItem* stack = ResolveRef(pick.m_Ref);
        if (stack && stack->m_Count > 1) {
            --stack->m_Count;
            CItem piece = pick.m_Copy;
            piece.m_Count = 1;
            Give(*this, piece);
        }
        Log(CheckedStrf(CreatureStrings().GetString(L"STR_GAME_MSG_REPAIR"), L"%s",
                        pick.m_Copy.GetStatName(CASE_B, false, true, false)));
        return;
    }

    if (!SkilledFor(*this, SKILL_SMITHING, cast.m_Material))
        return;
    uint32_t cost = 0;
    if (!EnergyFor(*this, SKILL_SMITHING, 60, 5, L"STR_SMITHING_FAIL_MAXENERGY", L"STR_SMITHING_FAIL_ENERGY", cost))
        return;
    Log(L"STR_SMITHING_START");
    uint32_t turns = LevelDepValue(SKILL_SMITHING, 7200, 1800);
    if (hammer.m_Copy.m_Flags & FLG_CURSED)
        turns *= 2;
    if (hammer.m_Copy.m_Flags & FLG_BLESSED)
        turns /= 2;
    const EWork work = Work(*this, turns);
    if (work == EWork::Dead)
        return;
    if (work == EWork::Done) {
        if (!PickStill(*this, pick) || !Still(*this, hammer))
            return;
        const bool success = qv::CRnd::Chance(static_cast<int>(LevelDepValue(SKILL_SMITHING, 50, 95)), 100);
        game->DestroyInvSelection();
        if (success) {
            CItem product(static_cast<uint16_t>(cast.m_Extra), 1, true, 0, 0, static_cast<EMatType>(cast.m_Material));
            uint16_t damage = product.m_Dmg2;
            if (hammer.m_Copy.m_Flags & FLG_CURSED)
                qv::fmultiply(&damage, 0.8f);
            if (hammer.m_Copy.m_Flags & FLG_BLESSED)
                qv::fmultiply(&damage, 1.2f);
            product.m_Dmg2 = static_cast<uint8_t>(std::min<uint16_t>(damage, 255));
            Give(*this, product);
            Log(L"STR_SMITHING_SUCCESS");
        } else {
            Log(L"STR_GAME_MSG_FAIL");
        }
        UseSkill(SKILL_SMITHING, static_cast<uint32_t>(qv::CRnd::Rand(1, 3)));
    }
    LoseEnergy(cost);
    if (m_HP != 0)
        Wear(*this, hammer, LevelDepValue(SKILL_SMITHING, 20, 5));
}
