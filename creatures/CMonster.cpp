/*
 * Holds the basic life of a monster: setup from its type, names, states, attitude to the hero,
 * speed, healing and saving. The type number is the link to the game context's monster table;
 * Create copies the fighting values from there, while names, speed and the healing limit are
 * looked up on each call. Saving and loading go through a fixed raw block followed by the state
 * list and the base class data, and both directions must keep the same order.
 */
#include "creatures/CMonster.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/qvstring.h"
#include "creatures/CreatureText.h"
#include "creatures/RawBlock.h"
#include "game/base/CStringResource.h"
#include "world/CGameContext.h"

#include <iostream>

std::vector<TBrainInfo> CMonster::BrainList;
std::map<uint16_t, uint16_t> CMonster::BrainMap;
CScript* CMonster::CompanionScript = nullptr;

namespace {

const wchar_t* const kSource = L"CMonster.cpp";

} // namespace

CMonster::CMonster() : m_Pos(1, 1), m_States(this)
{
}

CMonster& CMonster::operator=(const CMonster& other)
{
    if (this == &other)
        return *this;
    // The base class part is copied here; the fields below are listed by hand, so a new field has
    // to be added to this list or it is lost in a copy.
    CGroupMember::operator=(other);
    m_Reserved0 = other.m_Reserved0;
    m_MonType = other.m_MonType;
    m_HP = other.m_HP;
    m_DmgMin = other.m_DmgMin;
    m_DmgMax = other.m_DmgMax;
    m_LocalIndex = other.m_LocalIndex;
    m_BlockedSteps = other.m_BlockedSteps;
    m_Pos = other.m_Pos;
    m_ResNormal = other.m_ResNormal;
    m_ResFire = other.m_ResFire;
    m_ResCold = other.m_ResCold;
    m_ResMagic = other.m_ResMagic;
    m_ToHit = other.m_ToHit;
    m_Reserved1 = other.m_Reserved1;
    m_TurnCount = other.m_TurnCount;
    m_Reserved2 = other.m_Reserved2;
    m_Present = other.m_Present;
    m_Activity = other.m_Activity;
    m_TargetDist = other.m_TargetDist;
    m_JustBled = other.m_JustBled;
    m_Path = other.m_Path;
    m_HasPath = other.m_HasPath;
    m_States = other.m_States;
    return *this;
}

// The pointer leads into the context's table, so it is fetched anew for each use instead of being
// kept. Callers must expect null.
const TMonsterInfo* CMonster::GetTypeInfo() const
{
    const CGameContext* context = GameContext();
    if (!context || m_MonType >= context->m_Info.monsters.size())
        return nullptr;
    return &context->m_Info.monsters[m_MonType];
}

void CMonster::Create(unsigned short type, unsigned short x, unsigned short y)
{
    const CGameContext* context = GameContext();
    if (!context || type >= context->m_Info.monsters.size())
        throw qv::CException(qv::strf(L"Invalid monster type %hu", type), __LINE__, kSource, L"Create", true);
    const TMonsterInfo& info = context->m_Info.monsters[type];
    m_MonType = type;
    m_Pos.Set(x, y);
    m_HP = info.hp;
    m_DmgMin = info.dmg1;
    m_DmgMax = info.dmg2;
    m_ResNormal = info.resnormal;
    m_ResFire = info.resfire;
    m_ResCold = info.rescold;
    m_ResMagic = info.resmagic;
    // The same for each type: the class constant, not a value of the type record.
    m_ToHit = ToHit;
    m_Present = 1;
    m_Activity = AI_IDLE;
    m_JustBled = 0;
    m_Path = std::stack<qv::CPoint>();
    m_HasPath = 0;
    m_Enemies.clear();
    m_Friends.clear();
}

std::wstring CMonster::GetStatName(EGrammarCase grammarCase, bool capital) const
{
    const TMonsterInfo* info = GetTypeInfo();
    // An unknown type yields an empty name instead of an exception, unlike Create.
    if (!info)
        return std::wstring();
    const std::wstring* name = nullptr;
    switch (grammarCase) {
    case CASE_NA:
    case CASE_M: name = &info->name; break;
    case CASE_D: name = &info->named; break;
    case CASE_B: name = &info->nameb; break;
    case CASE_MD: name = &info->namemd; break;
    case CASE_MM: name = &info->namem; break;
    default: return std::wstring();
    }
    return capital ? qv::up_first(*name) : *name;
}

// The message is logged before the list decides, so it appears whatever Add returns. Types from
// FirstSilentState on are added without one.
bool CMonster::AddState(EStateType type, bool stack, unsigned short turns, unsigned int param)
{
    if (type < FirstSilentState) {
        if (CGameContext* context = GameContext()) {
            const std::wstring text = StateMessage(type, StateMessageKind::Creature);
            context->LogMsg(FormatWithName(text, GetStatName(CASE_M, true)).c_str(), LMT_WARNING, false);
        }
    }
    return m_States.Add(type, turns, stack, param);
}

bool CMonster::RemoveState(EStateType type, unsigned short turns)
{
    const uint16_t index = m_States.Find(type);
    if (index == NOSTATE)
        return false;
    return m_States.Remove(index, turns);
}

void CMonster::OnReceiveState(TStateInfo const& state)
{
    // Only a mark for fresh bleeding; it is not saved, and Create and loading reset it.
    if (state.Type == ST_BLEEDING)
        m_JustBled = 1;
}

void CMonster::OnLoseState(TStateInfo const&)
{
}

// The hero is moved between the enemy and friend lists so that he does not stand in both. Hostile
// to friendly removes the enemy entry and adds a friend, leaving the AI mode alone; friendly to
// hostile does the reverse and switches to AI_ATTACK. Neutral means he is in neither list.
void CMonster::SetAttitude(EAttitude attitude)
{
    const uint32_t hero = HeroID;
    if (IsEnemyOf(hero) && attitude != ATT_HOSTILE) {
        RemoveEnemy(hero);
        if (attitude == ATT_FRIENDLY)
            AddFriend(hero);
        return;
    }
    if (IsFriendOf(hero)) {
        if (attitude == ATT_FRIENDLY)
            return;
        RemoveFriend(hero);
    }
    if (attitude == ATT_HOSTILE) {
        AddEnemy(hero);
        m_Activity = AI_ATTACK;
    } else if (attitude == ATT_FRIENDLY) {
        AddFriend(hero);
    }
}

uint16_t CMonster::GetSpeed() const
{
    const TMonsterInfo* info = GetTypeInfo();
    // Without a type record dexterity counts as 0, which gives a base speed of 40. With dexterity
    // 12 the speed is 100, hasted 150, and with slowness on top 75.
    const uint32_t dexterity = info ? info->dexterity : 0;
    unsigned short speed = static_cast<unsigned short>(5u * dexterity + 40u);
    if (m_States.IsState(ST_HASTED))
        qv::fmultiply(&speed, 1.5f);
    if (m_States.IsState(ST_SLOWED)) {
        qv::fmultiply(&speed, 0.5f);
        if (speed == 0)
            speed = 1;
    }
    return speed;
}

void CMonster::RestoreHP(unsigned int n, CLoc*)
{
    const TMonsterInfo* info = GetTypeInfo();
    // Without a type the current value is the limit, so nothing is healed.
    const uint32_t limit = info ? info->hp : m_HP;
    const uint32_t sum = static_cast<uint32_t>(m_HP) + n;
    // sum < m_HP detects a 32-bit wrap from a huge n. At 20 of 30 with n 15 the result is 30; a
    // monster that already has 40 keeps 40, since healing does not lower it.
    if (sum < m_HP || sum > limit)
        m_HP = static_cast<uint16_t>(limit > m_HP ? limit : m_HP);
    else
        m_HP = static_cast<uint16_t>(sum);
}

void CMonster::STLDebug() const
{
    std::wcout << qv::white << qv::strf(L"%04u", static_cast<unsigned>(m_ID & 0xFFFFu)) << qv::eendl;
}

void CMonster::SerializeMonster()
{
    unsigned char block[RawBlockSize];
    CRawBlockWriter out(block);
    // The order and width of these fields are the stored format: they must add up to the 43 bytes
    // of RawBlockSize and match the Get calls in DeserializeMonster one by one.
    out.Put(m_Reserved0);
    out.Put(m_MonType);
    out.Put(m_HP);
    out.Put(m_DmgMin);
    out.Put(m_DmgMax);
    out.Put(m_LocalIndex);
    out.Put(m_BlockedSteps);
    out.Put(m_Pos.x);
    out.Put(m_Pos.y);
    out.Put(m_ResNormal);
    out.Put(m_ResFire);
    out.Put(m_ResCold);
    out.Put(m_ResMagic);
    out.Put(m_ToHit);
    out.Put(m_Reserved1);
    out.Put(m_TurnCount);
    out.Put(m_Reserved2);
    out.Put(m_Present);
    out.Put(m_Activity);
    out.Put(m_TargetDist);
    SerializeAddress(block, RawBlockSize);
    m_States.Serialize();
    CGroupMember::Serialize();
}

void CMonster::DeserializeMonster()
{
    if (GetBytesLeft() >= RawBlockSize) {
        unsigned char block[RawBlockSize];
        DeserializeAddress(block, RawBlockSize);
        CRawBlockReader in(block);
        in.Get(m_Reserved0);
        in.Get(m_MonType);
        in.Get(m_HP);
        in.Get(m_DmgMin);
        in.Get(m_DmgMax);
        in.Get(m_LocalIndex);
        in.Get(m_BlockedSteps);
        in.Get(m_Pos.x);
        in.Get(m_Pos.y);
        in.Get(m_ResNormal);
        in.Get(m_ResFire);
        in.Get(m_ResCold);
        in.Get(m_ResMagic);
        in.Get(m_ToHit);
        in.Get(m_Reserved1);
        in.Get(m_TurnCount);
        in.Get(m_Reserved2);
        in.Get(m_Present);
        in.Get(m_Activity);
        in.Get(m_TargetDist);
    } else {
        // With too few bytes left the block is not read at all: the fields keep their earlier
        // values and the short read is recorded.
        MarkShortRead();
    }
    m_States.Deserialize();
    // The owner is a pointer and not part of the stored data, so the loaded list is tied to this
    // monster again.
    m_States.SetOwner(this);
    CGroupMember::Deserialize();
    // These fields are not saved either. A path from before loading would not belong to the loaded
    // position, so the monster starts without one.
    m_JustBled = 0;
    m_Path = std::stack<qv::CPoint>();
    m_HasPath = 0;
}

void CMonster::Serialize()
{
    // The monster's data goes before the ISerializable part, and Deserialize reads in the same
    // order.
    SerializeMonster();
    qv::ISerializable::Serialize();
}

void CMonster::Deserialize()
{
    DeserializeMonster();
    qv::ISerializable::Deserialize();
}
