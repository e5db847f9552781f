// The hero's second of game time and its bookkeeping: speed, states, food, energy, focus and hit
// points, resting and waiting, and the search command.

#include "creatures/CHero.h"

#include "QVLib/CRnd.h"
#include "creatures/CDirection.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/EWindowID.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <algorithm>
#include <limits>

namespace {

// The limits are inclusive at their upper end: 400 is starving, 401 and 1000 are hungry, 1001 is
// fed. DigestFood and RestoreFood must test the same bounds, or a state set by one would not match
// the other.
constexpr uint32_t FedAbove = 1000;     // food above this: fed
constexpr uint32_t StarvingUpTo = 400;  // food 1..400: starving
constexpr uint32_t StrainedBelow = 1000; // energy 1..999: strained
constexpr uint16_t PoisonTrainingStep = 30;
constexpr uint8_t MaxTrainedPoisonRes = 95;
constexpr uint64_t SecondsPerDay = 86400;
constexpr uint64_t Morning = 6 * 3600;
constexpr uint64_t Evening = 19 * 3600;

// The factor (100 - resistance) / 100 in single precision; a resistance above 100 gives 0.
float ResistanceFactor(uint8_t resistance)
{
    return resistance >= 100 ? 0.0f : static_cast<float>(100 - resistance) / 100.0f;
}

uint16_t Scaled(uint16_t value, float factor)
{
    qv::fmultiply(&value, factor);
    return value;
}

// Seconds from the time of day now until the next time of day at (0 at that very second).
uint64_t SecondsUntil(uint64_t now, uint64_t at)
{
    // The added day keeps the unsigned subtraction from wrapping, and the last modulo folds a full
    // day back to 0. At 20:00 (72000) with at 6:00 (21600): 108000 - 72000 = 36000, ten hours.
    return (at + SecondsPerDay - now % SecondsPerDay) % SecondsPerDay;
}

// Clears the rest flag however the rest ends (a death inside a sleep throws).
class CRestingFlag {
public:
    // Holds a reference, so the flag has to outlive this object; Rest passes the hero's own
    // m_Resting.
    explicit CRestingFlag(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~CRestingFlag() { m_Flag = false; }
    CRestingFlag(const CRestingFlag&) = delete;
    CRestingFlag& operator=(const CRestingFlag&) = delete;

private:
    bool& m_Flag;
};

} // namespace

void CHero::Say(const wchar_t* id, ELogMsgType type) const
{
    Say(CreatureStrings().GetString(id), type);
}

// Without an installed game context the text is dropped, so the bookkeeping here also runs without
// a game.
void CHero::Say(const std::wstring& text, ELogMsgType type) const
{
    if (CGameContext* game = GameContext())
        game->LogMsg(text.c_str(), type, false);
}

uint16_t CHero::GetSpeed() const
{
    // Dexterity 10 gives 90; hasted this becomes 135. Haste is applied before slowness, and with
    // both states the factors multiply.
    uint16_t speed = static_cast<uint16_t>(5 * GetAttr(ATTR_DEX) + 40);
    if (m_States.IsState(ST_HASTED))
        qv::fmultiply(&speed, 1.5f);
    if (m_States.IsState(ST_SLOWED)) {
        qv::fmultiply(&speed, 0.7f);
        // A speed of 0 would make GetPeriod divide by zero.
        speed = std::max<uint16_t>(speed, 1);
    }
    return speed;
}

uint16_t CHero::GetPeriod() const
{
    // Speed 90 gives 500 / 90 = 5, a turn every five seconds. Above 500 the quotient is 0, and the
    // lower bound of 1 keeps the modulo in NextTurn valid.
    return static_cast<uint16_t>(std::max(1, 500 / GetSpeed()));
}

// Returns true whenever a turn was due, even if the hero died in it. The effects below are counted
// per turn, not per second, so a faster hero also digests and heals more often. Without a game
// context the clock reads 0 and each call is a turn.
bool CHero::NextTurn()
{
    const CGameContext* game = GameContext();
    const uint64_t now = game ? game->GetGameTimeInSeconds() : 0;
    if (now % GetPeriod() != 0)
        return false;

    // Time runs off before the effects, so a state with one turn left expires here and does no
    // more harm.
    m_States.Timer(1);
    for (uint16_t i = 0; i < m_States.GetStateCount(); ++i) {
        // A copy, because the effects can change the list during the loop: LoseEnergy may add
        // ST_STRAINED.
        const TStateInfo state = m_States.GetState(i);
        switch (state.Type) {
        case ST_BURNING: LoseHP(static_cast<uint16_t>(qv::CRnd::Rand(1, 2)), DR_BURN, nullptr); break;
        case ST_POISONED: {
            // A longer remaining poisoning hurts more: below 20 turns k is 1, from 20 to 29 it is
            // 2, from 30 on 3. With 25 turns and no resistance the loss is drawn from 1 to 2; a
            // resistance of 100 brings both bounds to 0.
            const uint32_t k = std::min<uint32_t>(std::max<uint32_t>(state.Turns / 10u, 1u), 3u);
            const float f = ResistanceFactor(m_PoisonRes);
            const uint32_t lo = qv::fmultiply(1u, f);
            const uint32_t hi = qv::fmultiply(k, f);
            LoseHP(static_cast<uint16_t>(qv::CRnd::Rand(static_cast<int32_t>(lo), static_cast<int32_t>(hi))),
                   DR_POISON, nullptr);
            // Each poisoned turn the hero survives counts as training, even if resistance reduced
            // the loss to 0. The 30th raises the resistance by one point.
            if (m_HP != 0 && ++m_PoisonTraining >= PoisonTrainingStep) {
                m_PoisonRes = static_cast<uint8_t>(std::min<uint32_t>(m_PoisonRes + 1u, MaxTrainedPoisonRes));
                m_PoisonTraining = static_cast<uint8_t>(m_PoisonTraining - PoisonTrainingStep);
            }
            break;
        }
        case ST_BLEEDING: LoseHP(static_cast<uint16_t>(qv::CRnd::Rand(1, 2)), DR_BLEEDING, nullptr); break;
        case ST_LIFE_DRAIN:
            if (qv::CRnd::Chance(1, 3))
                LoseHP(1, DR_FATALARTIFACT, nullptr);
            break;
        case ST_ENERGY_DRAIN: LoseEnergy(2); break;
        default: break;
        }
        // Leaves before the regeneration below, which would otherwise lift a dead hero from 0 to 1
        // hit point. This also catches a death through LoseEnergy.
        if (m_HP == 0)
            return true;
    }

    if (!m_Resting) {
        DigestFood(1);
        if (m_HP == 0)
            return true;
    }

    // Carried food ages more slowly with the cooking skill: 1 at levels up to 15, 7 from 86 on.
    const uint32_t level = std::max<uint32_t>(GetLevel(SKILL_COOKING), 1u);
    // Level 0 was lifted to 1 because level - 1 is unsigned and would wrap. Level 50 gives 49 *
    // 0.0707 = 3.46, cut to 3, so the slowdown is 4.
    const int slowdown = 1 + static_cast<int>(static_cast<float>(level - 1) * 0.07070707f);
    for (CItem& item : m_Inv)
        if (item.m_Count != 0)
            item.TimeEffects(1, slowdown, CItemRef::IRP_INVENTORY, nullptr, true);

    // The attribute plus 20 is a percentage: vitality 15 heals one point in 35 of 100 turns on
    // average. Focus below follows the same rule with intelligence, but gains two points from
    // intelligence 16 on.
    if (m_HP < m_MaxHP && qv::CRnd::Chance(GetAttr(ATTR_VIT) + 20, 100))
        ++m_HP;
    if (m_Focus < m_MaxFocus && qv::CRnd::Chance(GetAttr(ATTR_INT) + 20, 100))
        RestoreFocus(GetAttr(ATTR_INT) <= 15 ? 1 : 2);
    // Unlike hit points and focus, energy comes back here only during a rest, and then without a
    // roll.
    if (m_Energy < m_MaxEnergy && m_Resting) {
        ++m_Energy;
        if (m_Energy >= StrainedBelow)
            m_States.DeleteMatching(ST_STRAINED);
    }

    ++m_PendingIdle;
    ForgetSkills();
    return true;
}

// The two hunger states cancel each other: with both active n is taken as it is, with ST_NO_HUNGER
// alone nothing is digested, with ST_DOUBLE_HUNGER alone twice n, held at the 32-bit maximum.
void CHero::DigestFood(uint32_t n)
{
    const bool noHunger = m_States.IsState(ST_NO_HUNGER);
    const bool doubleHunger = m_States.IsState(ST_DOUBLE_HUNGER);
    if (noHunger && !doubleHunger)
        return;
    if (doubleHunger && !noHunger)
        n = n > std::numeric_limits<uint32_t>::max() / 2 ? std::numeric_limits<uint32_t>::max() : 2 * n;
    m_Food = n > m_Food ? 0 : m_Food - n;
    if (m_Food <= m_FoodCapacity)
        m_States.DeleteMatching(ST_BLOATED);
    // Food at 0 is deadly at once: the loss equals all remaining hit points.
    if (m_Food == 0) {
        Say(L"STR_GAME_MSG_EXHAUSTED", LMT_DANGER);
        LoseHP(m_HP, DR_HUNGER, nullptr);
    } else if (m_Food <= StarvingUpTo) {
        // Hungry and starving exclude each other, so the milder state goes first. AddState returns
        // false while starving is already listed, which keeps the message from repeating every
        // turn.
        m_States.DeleteMatching(ST_HUNGRY);
        if (AddState(ST_STARVING, false, TStateInfo::Permanent, 0))
            Say(L"STR_GAME_MSG_STARVING", LMT_DANGER);
    } else if (m_Food <= FedAbove) {
        if (AddState(ST_HUNGRY, false, TStateInfo::Permanent, 0))
            Say(L"STR_GAME_MSG_HUNGRY", LMT_WARNING);
    }
}

void CHero::RestoreFood(uint32_t n)
{
    if (n == 0)
        return;
    m_Food = n > std::numeric_limits<uint32_t>::max() - m_Food ? std::numeric_limits<uint32_t>::max() : m_Food + n;
    // Still starving after the meal: the state stays as it is and only the warning is repeated.
    if (m_Food <= StarvingUpTo) {
        Say(L"STR_GAME_MSG_STARVING", LMT_DANGER);
    } else if (m_Food > FedAbove) {
        m_States.DeleteMatching(ST_STARVING);
        m_States.DeleteMatching(ST_HUNGRY);
    } else {
        m_States.DeleteMatching(ST_STARVING);
        if (AddState(ST_HUNGRY, false, TStateInfo::Permanent, 0))
            Say(L"STR_GAME_MSG_HUNGRY", LMT_WARNING);
    }
}

void CHero::LoseEnergy(uint32_t n)
{
    // Spending exactly the last point already counts as exhaustion and kills, just as food at 0
    // does.
    if (n >= m_Energy) {
        m_Energy = 0;
        Say(L"STR_GAME_MSG_EXHAUSTED", LMT_DANGER);
        LoseHP(m_HP, DR_ENERGY, nullptr);
        return;
    }
    m_Energy -= n;
    if (m_Energy < StrainedBelow && AddState(ST_STRAINED, false, TStateInfo::Permanent, 0))
        Say(L"STR_GAME_MSG_STRAINED", LMT_WARNING);
}

void CHero::RestoreEnergy(uint32_t n)
{
    // n is compared with the free room instead of being added first, so a huge n cannot overflow.
    // At 900 of 2000 with n 300 the room is 1100 and the result 1200, which also ends the strain.
    // The inner min keeps the room from wrapping if the energy is above its maximum.
    m_Energy = n >= m_MaxEnergy - std::min(m_Energy, m_MaxEnergy) ? m_MaxEnergy : m_Energy + n;
    if (m_Energy >= StrainedBelow)
        m_States.DeleteMatching(ST_STRAINED);
}

void CHero::LoseFocus(uint16_t n)
{
    m_Focus = n >= m_Focus ? 0 : static_cast<uint16_t>(m_Focus - n);
}

void CHero::RestoreFocus(uint16_t n)
{
    // Added in 32 bits, since a 16-bit sum could wrap to a small value before the cap applies;
    // RestoreHP does the same.
    m_Focus = static_cast<uint16_t>(std::min<uint32_t>(static_cast<uint32_t>(m_Focus) + n, m_MaxFocus));
}

void CHero::RestoreHP(uint16_t n)
{
    m_HP = static_cast<uint16_t>(std::min<uint32_t>(static_cast<uint32_t>(m_HP) + n, m_MaxHP));
}

// With min set to Permanent the duration is not drawn and max is ignored, hence the 0 the hunger
// and strain callers pass. Returns false when the state was not added.
bool CHero::AddState(EStateType type, bool stack, uint16_t min, uint16_t max)
{
    uint16_t turns = TStateInfo::Permanent;
    if (min != TStateInfo::Permanent)
        turns = static_cast<uint16_t>(qv::CRnd::Rand(min, max));
    if (type >= ST_BURNING && type < FirstSilentState)
        Say(StateMessage(type, StateMessageKind::Hero), LMT_WARNING);
    if (type == ST_POISONED) {
        // Resistance shortens the poisoning here and weakens each turn's loss in NextTurn. A draw
        // of 20 turns at resistance 50 leaves 10; at 100 nothing is left and no state is added.
        turns = Scaled(turns, ResistanceFactor(m_PoisonRes));
        if (turns == 0)
            return false;
    }
    return m_States.Add(type, turns, stack, 0);
}

bool CHero::RemoveState(EStateType type, uint16_t turns)
{
    const uint16_t index = m_States.Find(type);
    if (index == NOSTATE)
        return false;
    return m_States.Remove(index, turns);
}

void CHero::Rest(ERestType type)
{
    CGameContext* game = GameContext();
    if (!game)
        return;
    // Waiting a single turn stays possible beside monsters. The test comes before the rest window,
    // so the player is not asked for a choice that would be refused.
    if (type != REST_TURN && game->m_pCurLoc && game->m_pCurLoc->IsAnyMonster()) {
        Say(L"STR_GAME_MSG_CANT_REST", LMT_INFO);
        return;
    }
    if (type == REST_ASK) {
        // The rest window writes the chosen kind; closed without a choice it leaves REST_ASK.
        ERestType chosen = REST_ASK;
        game->ShowGameWindow(WND_REST, 0, &chosen);
        if (game->m_State == GS_EXITING || chosen == REST_ASK)
            return;
        type = chosen;
    }
    if (type == REST_HEALED) {
        CRestingFlag resting(m_Resting);
        // A sleep cut short (an attack, a warning) ends the rest: the hero does not lie down again.
        while (m_HP < m_MaxHP)
            if (!game->Sleep(static_cast<uint32_t>(m_MaxHP - m_HP)))
                break;
        return;
    }

    // Sleep counts turns, not seconds, so the spans are divided by the period and the remainder is
    // dropped. With a period of 5 an hour is 720 turns, and from 20:00 to morning 36000 / 5 =
    // 7200. At exactly 6:00 a rest until morning has 0 turns.
    const uint32_t period = GetPeriod();
    const uint64_t now = game->GetGameTimeInSeconds();
    uint64_t turns = 0;
    switch (type) {
    case REST_TURN: turns = 1; break;
    case REST_HOUR: turns = 3600 / period; break;
    case REST_DAY: turns = SecondsPerDay / period; break;
    case REST_MORNING: turns = SecondsUntil(now, Morning) / period; break;
    case REST_EVENING: turns = SecondsUntil(now, Evening) / period; break;
    default: break;
    }
    {
        // The inner block ends the resting flag before RefreshTime runs.
        CRestingFlag resting(m_Resting);
        game->Sleep(static_cast<uint32_t>(turns));
    }
    game->RefreshTime();
}

void CHero::Search()
{
    // An untrained hero is turned away before the location is involved; from level 1 on the
    // current location takes over with PD_SEARCH.
    if (GetLevel(SKILL_TRAPS) == 0) {
        Say(L"STR_SEARCH_FAIL", LMT_INFO);
        return;
    }
    if (CGameContext* game = GameContext())
        if (game->m_pCurLoc)
            game->m_pCurLoc->PointDirection(PD_SEARCH, nullptr);
}
