/*
 * Keeps the hero's numbers: attribute levels follow from training points, and the maxima of
 * energy, hit points and focus follow from the levels. UseAttr ties these together by adding
 * points and recomputing the maximum, and Reset calls it with 0 points merely to refresh. A new
 * hero needs his training set, as DefaultAttr does, before Reset fills the current values from the
 * maxima. Saving packs the fixed-size fields into one raw block, followed by name, states, sack
 * and relations; loading takes the same order and ends in Init, which clears transient fields.
 */
#include "creatures/CHero.h"

#include "QVLib/CRnd.h"
#include "creatures/CreatureText.h"
#include "creatures/RawBlock.h"
#include "creatures/StoredCount.h"
#include "game/base/CStringResource.h"
#include "world/CGameContext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t StomachCapacity = 10000;
constexpr uint32_t StartAge = 25;
constexpr uint16_t ReservedAfterReset = 3;
constexpr uint8_t MaxTrainedPoisonRes = 95;
constexpr uint32_t PoisonPointsPerPercent = 30;
constexpr unsigned BaseSkillCount = 12; // skills 0..11: every hero starts with them and they level slowly

// UseAttr indexes this with the attribute, so the order must stay that of EHeroAttr.
const wchar_t* const AttrRiseIds[CHero::AttrCount] = {L"STR_GAME_ATR_STR", L"STR_GAME_ATR_DEX", L"STR_GAME_ATR_VIT",
                                                      L"STR_GAME_ATR_INT", L"STR_GAME_ATR_APP", L"STR_GAME_ATR_REP"};

// lo + level x step - step in extended precision, truncated toward zero and kept between lo and hi.
uint32_t Scale(uint32_t level, uint32_t lo, uint32_t hi, unsigned steps)
{
    // The bounds are converted before subtracting, so hi below lo gives a negative step and a
    // falling range. Level 15 from 10 to 68 in 29 steps has a step of 2: 10 + 30 - 2 = 38.
    const long double step = (static_cast<long double>(hi) - static_cast<long double>(lo)) / steps;
    long double v = static_cast<long double>(level) * step;
    v = static_cast<long double>(lo) + v;
    v = v - step;
    v = std::trunc(v);
    // lo may be the larger bound, so the limits are sorted first. Level 0 lands one step outside
    // the range and is pulled back to lo.
    const long double low = std::min(lo, hi);
    const long double high = std::max(lo, hi);
    v = std::min(std::max(v, low), high);
    return static_cast<uint32_t>(v);
}

// Writing field by field keeps struct padding out: 9 bytes a record, 900 a table.
void PutSkills(CRawBlockWriter& out, const TSkillRecord* table)
{
    for (unsigned i = 0; i < CHero::TableSize; ++i) {
        out.Put(table[i].m_Level);
        out.Put(table[i].m_XP);
        out.Put(table[i].m_Idle);
    }
}

void GetSkills(CRawBlockReader& in, TSkillRecord* table)
{
    for (unsigned i = 0; i < CHero::TableSize; ++i) {
        in.Get(table[i].m_Level);
        in.Get(table[i].m_XP);
        in.Get(table[i].m_Idle);
    }
}

} // namespace

CHero::CHero() : m_States(this)
{
    m_ID = HeroID;
}

uint32_t CHero::AttrLevel(uint32_t training)
{
    // Level n starts just above 30 x (2n - 1)^3, which equals 240 x (n - 0.5)^3, half a level
    // below the value SetAttr stores for n. Training 240000 passes 205770 for level 10 but not
    // 277830 for level 11; 810 or less is level 1.
    for (uint32_t level = MaxAttrLevel; level >= 2; --level) {
        const uint32_t odd = 2 * level - 1;
        if (training > 30u * odd * odd * odd)
            return level;
    }
    return 1;
}

uint16_t CHero::PoolMaximum(uint32_t level)
{
    if (level <= 10)
        return static_cast<uint16_t>(3 * level + 5);
    // Level 21 is set apart: the formula below would give 189. The square term is 0 at level 10,
    // so the curve runs on from 35 there to 39 at level 11 and reaches 495 at level 30.
    if (level == 21)
        return 188;
    return static_cast<uint16_t>(3 * level + 5 + (level - 10) * (level - 10));
}

uint32_t CHero::GetAttr(EHeroAttr attr) const
{
    return attr < AttrCount ? AttrLevel(m_AttrTraining[attr]) : 1;
}

void CHero::SetAttr(EHeroAttr attr, uint32_t level)
{
    if (attr >= AttrCount)
        return;
    level = std::min(std::max(level, 1u), MaxAttrLevel);
    // The result lies between the thresholds of this level and the next, so GetAttr gives the same
    // level back. UseAttr with 0 points then brings the maximum up to date.
    m_AttrTraining[attr] = level * level * level * 240u;
}

std::wstring CHero::ShownName() const
{
    return m_Name.empty() ? CreatureStrings().GetString(L"STR_GAME_DEFAULT_HERO_NAME") : m_Name;
}

uint32_t CHero::UseAttr(EHeroAttr attr, uint32_t points)
{
    if (attr >= AttrCount)
        return 1;
    const uint32_t before = GetAttr(attr);
    const uint32_t training = m_AttrTraining[attr];
    // The room left is compared first, since a plain sum could wrap to a small value and throw the
    // level back.
    m_AttrTraining[attr] = points > UINT32_MAX - training ? UINT32_MAX : training + points;
    const uint32_t level = GetAttr(attr);
    // The maximum is set on every call, whether the level rose or not; the current energy, hit
    // points and focus are left alone.
    switch (attr) {
    case ATTR_STR: m_MaxEnergy = 900 * level + 1000; break;
    case ATTR_VIT: m_MaxHP = PoolMaximum(level); break;
    case ATTR_INT: m_MaxFocus = PoolMaximum(level); break;
    default: break;
    }
    if (level > before) {
        if (CGameContext* context = GameContext())
            context->LogMsg(CreatureStrings().GetString(AttrRiseIds[attr]).c_str(), LMT_INFO, false);
    }
    return level;
}

uint32_t CHero::AttrDepValue(EHeroAttr attr, uint32_t lo, uint32_t hi) const
{
    return Scale(GetAttr(attr), lo, hi, 29);
}

uint32_t CHero::LevelDepValue(uint16_t id, uint32_t lo, uint32_t hi) const
{
    return Scale(GetLevel(id), lo, hi, 99);
}

uint8_t CHero::GetLevel(uint16_t id) const
{
    // Ids from 100 to 49999 fall between the two tables and give level 0. The subtraction below
    // runs only from SpellBase up, so it cannot wrap.
    if (id < SpellBase)
        return id < TableSize ? m_Skills[id].m_Level : 0;
    const unsigned spell = id - SpellBase;
    return spell < TableSize ? m_Spells[spell].m_Level : 0;
}

uint32_t CHero::NeededXP(uint16_t id) const
{
    const uint32_t level = GetLevel(id);
    if (id >= SpellBase)
        return 10 * level;
    // At level 10 one of the first 12 skills needs 1.08^10 x 10 + 10, cut to 31 points, another
    // skill 1.25^10 x 10 + 10, cut to 103, and a spell 100.
    const double power = std::pow(id < BaseSkillCount ? 1.08 : 1.25, static_cast<double>(level));
    long double v = static_cast<long double>(power) * level;
    v = v + 10;
    // High levels of the faster-growing skills need more than 32 bits: they stay at the maximum.
    if (v >= static_cast<long double>(UINT32_MAX))
        return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

void CHero::IncResistance(EResistance resistance, uint16_t points)
{
    if (resistance != RES_POISON)
        return;
    const uint32_t sum = static_cast<uint32_t>(m_PoisonTraining) + points;
    // Exactly 30 points are still kept as training and pay out with a later gain. From 20, another
    // 50 make 70: 2 percent gained, 10 points kept.
    if (sum <= PoisonPointsPerPercent) {
        m_PoisonTraining = static_cast<uint8_t>(sum);
        return;
    }
    const uint32_t raised = m_PoisonRes + sum / PoisonPointsPerPercent;
    m_PoisonRes = static_cast<uint8_t>(std::min<uint32_t>(raised, MaxTrainedPoisonRes));
    m_PoisonTraining = static_cast<uint8_t>(sum % PoisonPointsPerPercent);
}

void CHero::ForgetSkills()
{
    if (m_PendingIdle == 0)
        return;
    for (TSkillRecord* table : {m_Skills, m_Spells})
        for (unsigned i = 0; i < TableSize; ++i)
            if (table[i].m_Level != 0)
                table[i].m_Idle += m_PendingIdle;
    // Cleared once handed out, so that the same turns are not added again by the next call.
    m_PendingIdle = 0;
}

void CHero::OnReceiveState(TStateInfo const&)
{
}

void CHero::OnLoseState(TStateInfo const& state)
{
    if (state.Type != ST_BURNING && state.Type != ST_POISONED && state.Type != ST_BLEEDING)
        return;
    // The division truncates: with a maximum of 35 the limit is 10, so 9 hit points count as near
    // death and 10 do not. This is worked out before UseAttr, which may raise m_MaxHP.
    const bool nearDeath = m_MaxHP <= 10 || m_HP < 3u * m_MaxHP / 10u;
    UseAttr(ATTR_VIT, nearDeath ? 2400 : 120);
}

void CHero::Init()
{
    const CGameContext* context = GameContext();
    if (!context || context->m_State != GS_EDITOR)
        m_EditorMode = false;
    m_PendingSpell = NoSpell;
    m_PendingSpellFree = false;
    m_PendingSpellFlags = 0;
    m_Resting = false;
}

void CHero::Reset(uint16_t kind)
{
    m_HeroKind = kind;
    // With 0 points no level rises and nothing is logged; the calls recompute the maxima that the
    // next lines copy into the current values.
    for (uint32_t a = 0; a < AttrCount; ++a)
        UseAttr(static_cast<EHeroAttr>(a), 0);
    m_HP = m_MaxHP;
    m_Energy = m_MaxEnergy;
    m_Focus = m_MaxFocus;
    m_FoodCapacity = StomachCapacity;
    m_Food = StomachCapacity;
    m_Age = StartAge;
    m_Reserved16 = ReservedAfterReset;
    // Levels 1 to 30 map to 3 to 100 percent; level 10 gives 33.
    m_ThrowAccuracy = static_cast<uint16_t>(10 * GetAttr(ATTR_DEX) / 3);
    m_PosY = m_PosX = m_ViewY = m_ViewX = 0;
    m_ReservedPair[0] = m_ReservedPair[1] = 0;
    m_States.Empty();
    for (uint16_t& spell : m_QuickSpells)
        spell = NoSpell;
    m_MinDamage = 1;
    m_MaxDamage = 4;
    m_HeroFlags = 0;
    for (CItem& item : m_Equip)
        item = CItem();
    for (CItem& item : m_Inv)
        item = CItem();
    m_Sack.clear();
    m_WorldX = m_WorldY = 0;
    m_PrevLocX = m_PrevLocY = NoLocation;
    m_PendingIdle = 0;
    Init();
}

void CHero::DefaultAttr()
{
    for (TSkillRecord* table : {m_Spells, m_Skills})
        for (unsigned i = 0; i < TableSize; ++i)
            table[i] = TSkillRecord();
    for (unsigned i = 0; i < BaseSkillCount; ++i)
        m_Skills[i].m_Level = 1;
    m_FireRes = static_cast<uint8_t>(qv::CRnd::Rand(0, 5));
    m_ColdRes = static_cast<uint8_t>(qv::CRnd::Rand(0, 4));
    m_MagicRes = static_cast<uint8_t>(qv::CRnd::Rand(0, 5));
    m_MeleeRes = static_cast<uint8_t>(qv::CRnd::Rand(0, 5));
    m_PoisonRes = static_cast<uint8_t>(qv::CRnd::Rand(0, 4));
    m_PoisonTraining = 0;
    // These are values of 240 x level^3: 240000 is level 10, 15360 level 4 and 30000 level 5.
    m_AttrTraining[ATTR_DEX] = 240000;
    m_AttrTraining[ATTR_STR] = 240000;
    m_AttrTraining[ATTR_VIT] = 240000;
    m_AttrTraining[ATTR_INT] = 15360;
    m_AttrTraining[ATTR_APP] = 30000;
    m_AttrTraining[ATTR_REP] = 30000;
    // One point changes no level here but sets the maxima: 10000 energy, 35 hit points, 17 focus.
    // The current values are not filled; Reset does that.
    for (EHeroAttr a : {ATTR_DEX, ATTR_STR, ATTR_VIT, ATTR_INT, ATTR_APP, ATTR_REP})
        UseAttr(a, 1);
}

uint8_t CHero::SlotCategory(uint16_t slot) const
{
    // A count of 0 means an empty slot, whatever else the item there still holds.
    if (slot >= EquipSlots || m_Equip[slot].m_Count == 0)
        return 0;
    return m_Equip[slot].GetCateg();
}

// The answer 0 can stand for none because slot 0 is never returned as a place.
uint16_t CHero::Where(uint16_t category) const
{
    const auto isWeapon = [](uint8_t c) { return c >= 1 && c <= 8; };
    const bool rightHeld = m_Equip[SlotRightHand].m_Count != 0;
    const bool leftHeld = m_Equip[SlotLeftHand].m_Count != 0;
    switch (category) {
    case 1:
        if (isWeapon(SlotCategory(SlotRightHand)))
            return SlotRightHand;
        return isWeapon(SlotCategory(SlotLeftHand)) ? SlotLeftHand : 0;
    // Only the weapon that Where(1) finds is tested, so a category 4 item in the left hand is not
    // reported while the right hand holds another weapon.
    case 4: {
        const uint16_t weapon = Where(1);
        return weapon && SlotCategory(weapon) == 4 ? weapon : 0;
    }
    // Answers with the hand opposite the shield, whatever it holds, without testing for category
    // 5. With no shield the right hand goes first.
    case 5: {
        const uint16_t shield = Where(9);
        if (shield == SlotLeftHand)
            return rightHeld ? SlotRightHand : 0;
        if (shield == SlotRightHand)
            return leftHeld ? SlotLeftHand : 0;
        if (rightHeld)
            return SlotRightHand;
        return leftHeld ? SlotLeftHand : 0;
    }
    case 9:
    case 22:
        if (SlotCategory(SlotLeftHand) == category)
            return SlotLeftHand;
        return SlotCategory(SlotRightHand) == category ? SlotRightHand : 0;
    case 10: return SlotCategory(SlotHead) == 10 ? SlotHead : 0;
    case 11: return SlotCategory(SlotBody) == 11 ? SlotBody : 0;
    default: return 0;
    }
}

void CHero::GetReport(uint16_t& min, uint16_t& max, uint16_t& armour, uint16_t& block) const
{
    min = m_MinDamage;
    max = m_MaxDamage;
    if (const uint16_t weapon = Where(1)) {
        const CItem& item = m_Equip[weapon];
        const uint8_t category = SlotCategory(weapon);
        // Categories 4 and 5 replace the hero's own damage, other weapons add to it: with 1 to 4
        // of his own, a weapon of 2 to 6 gives 2 to 6 or 3 to 10.
        if (category == 4 || category == 5) {
            min = item.m_Dmg1;
            max = item.m_Dmg2;
        } else {
            min = static_cast<uint16_t>(min + item.m_Dmg1);
            max = static_cast<uint16_t>(max + item.m_Dmg2);
        }
    }
    const auto armourAt = [this](uint16_t slot) -> uint16_t { return slot ? m_Equip[slot].m_AC : 0; };
    armour = static_cast<uint16_t>(armourAt(Where(11)) + armourAt(Where(10)));
    block = armourAt(Where(9));
}

// ReadRawBlock must take the fields in this same order, and block must have room for RawBlockSize
// bytes: 104 for the fields before the tables, 2 x 900 for spells and skills, 4 for m_PendingIdle
// and 47 x 24 for the items make 3036.
void CHero::WriteRawBlock(unsigned char* block) const
{
    CRawBlockWriter out(block);
    out.Put(m_PosX);
    out.Put(m_PosY);
    out.Put(m_MaxHP);
    out.Put(m_HP);
    out.Put(m_MaxFocus);
    out.Put(m_Focus);
    out.Put(m_MaxEnergy);
    out.Put(m_Energy);
    out.Put(m_FoodCapacity);
    out.Put(m_Food);
    out.Put(m_PoisonRes);
    out.Put(m_PoisonTraining);
    out.Put(m_HeroKind);
    out.Put(m_MinDamage);
    out.Put(m_MaxDamage);
    out.Put(m_Reserved16);
    out.Put(m_AttrTraining);
    out.Put(m_Age);
    out.Put(m_Reserved32);
    out.Put(m_FireRes);
    out.Put(m_ColdRes);
    out.Put(m_MagicRes);
    out.Put(m_MeleeRes);
    out.Put(m_ThrowAccuracy);
    out.Put(m_HeroFlags);
    out.Put(m_ViewX);
    out.Put(m_ViewY);
    out.Put(m_WorldX);
    out.Put(m_WorldY);
    out.Put(m_PrevLocX);
    out.Put(m_PrevLocY);
    out.Put(m_QuickSpells);
    out.Put(m_ReservedPair);
    PutSkills(out, m_Spells);
    PutSkills(out, m_Skills);
    out.Put(m_PendingIdle);
    for (const CItem& item : m_Inv)
        item.WriteImage(out.Take(CItem::ImageSize));
    for (const CItem& item : m_Equip)
        item.WriteImage(out.Take(CItem::ImageSize));
}

void CHero::ReadRawBlock(const unsigned char* block)
{
    CRawBlockReader in(block);
    in.Get(m_PosX);
    in.Get(m_PosY);
    in.Get(m_MaxHP);
    in.Get(m_HP);
    in.Get(m_MaxFocus);
    in.Get(m_Focus);
    in.Get(m_MaxEnergy);
    in.Get(m_Energy);
    in.Get(m_FoodCapacity);
    in.Get(m_Food);
    in.Get(m_PoisonRes);
    in.Get(m_PoisonTraining);
    in.Get(m_HeroKind);
    in.Get(m_MinDamage);
    in.Get(m_MaxDamage);
    in.Get(m_Reserved16);
    in.Get(m_AttrTraining);
    in.Get(m_Age);
    in.Get(m_Reserved32);
    in.Get(m_FireRes);
    in.Get(m_ColdRes);
    in.Get(m_MagicRes);
    in.Get(m_MeleeRes);
    in.Get(m_ThrowAccuracy);
    in.Get(m_HeroFlags);
    in.Get(m_ViewX);
    in.Get(m_ViewY);
    in.Get(m_WorldX);
    in.Get(m_WorldY);
    in.Get(m_PrevLocX);
    in.Get(m_PrevLocY);
    in.Get(m_QuickSpells);
    in.Get(m_ReservedPair);
    GetSkills(in, m_Spells);
    GetSkills(in, m_Skills);
    in.Get(m_PendingIdle);
    for (CItem& item : m_Inv)
        item.ReadImage(in.Take(CItem::ImageSize));
    for (CItem& item : m_Equip)
        item.ReadImage(in.Take(CItem::ImageSize));
}

void CHero::Serialize()
{
    unsigned char block[RawBlockSize];
    WriteRawBlock(block);
    Reserve(RawBlockSize);
    SerializeAddress(block, RawBlockSize);
    SerializeString(m_Name, qv::CE_UTF16);
    m_States.Serialize();
    const uint32_t count = static_cast<uint32_t>(m_Sack.size());
    Reserve(4 + CItem::StoredSize * count);
    SerializeAddress(&count, 4);
    for (CItem& item : m_Sack)
        item.Serialize();
    CGroupMember::Serialize();
}

void CHero::Deserialize()
{
    // Too few bytes leave the block's fields as they were and mark the read as short; the reads
    // below still run.
    if (GetBytesLeft() >= RawBlockSize) {
        unsigned char block[RawBlockSize];
        DeserializeAddress(block, RawBlockSize);
        ReadRawBlock(block);
    } else {
        MarkShortRead();
    }
    DeserializeString(m_Name, qv::CE_UTF16);
    m_States.Deserialize();
    m_States.SetOwner(this);
    const uint32_t count = CStoredCount::Read(*this, CItem::StoredSize);
    m_Sack.resize(count);
    for (CItem& item : m_Sack)
        item.Deserialize();
    // This also reads m_ID, so the stored id replaces the one set by the constructor.
    CGroupMember::Deserialize();
    Init();
}
