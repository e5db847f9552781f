// The monsters and floor items of a freshly carved random level, stronger and rarer with depth.
// The depth is the level number plus one over the number of levels: the deepest level has 1.0.

#include "world/CLoc.h"

#include "QVLib/CRnd.h"
#include "creatures/CMonster.h"
#include "items/CItem.h"
#include "world/CGameContext.h"
#include "world/ItemChoice.h"
#include "world/LocCells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

using namespace loccells;

namespace {

constexpr int MonstersPerLevel = 20;
// A cell search gives up after this many attempts per cell of the map.
constexpr uint64_t AttemptsPerCell = 64;

constexpr int Classes = 6; // occurrence classes 0..5; 1..5 take part
constexpr uint16_t NoType = 0xFFFE;
constexpr uint16_t PersonFamily = 255;
constexpr uint8_t UniqueType = 0x01;
constexpr uint16_t Torch = 153;
constexpr uint8_t ThrownCategory = 5;
constexpr uint8_t LightCategory = 22;

// Percent weights of the occurrence classes by depth (bounds in single precision).
std::array<int, Classes> ClassWeights(float depth)
{
    if (depth < 0.25f)
        return {0, 0, 1, 15, 34, 50};
    if (depth < 0.5f)
        return {0, 1, 5, 19, 35, 40};
    if (depth < 0.75f)
        return {0, 2, 10, 18, 40, 30};
    if (depth < 0.9f)
        return {0, 5, 15, 20, 35, 25};
    return {0, 10, 20, 30, 20, 20};
}

// A value truncated toward zero into lo..hi; not a number gives lo.
int64_t TruncClamp(long double v, int64_t lo, int64_t hi)
{
    if (!(v >= static_cast<long double>(lo)))
        return lo;
    if (v > static_cast<long double>(hi))
        return hi;
    return static_cast<int64_t>(v);
}

} // namespace

void CLoc::GenerateMonsters(float depth)
{
    CGameContext* game = GameContext();
    if (!game || game->m_MonStrength.empty())
        return;
    // Persons (family 255) are the townsfolk of fixed maps and never come from random stocking:
    // the window is taken over the strength list without them.
    std::vector<uint16_t> kinds;
    kinds.reserve(game->m_MonStrength.size());
    for (const TMonStrengthInfo& entry : game->m_MonStrength) {
        const std::vector<TMonsterInfo>& types = game->m_Info.monsters;
        if (entry.type < types.size() && types[entry.type].family != PersonFamily)
            kinds.push_back(entry.type);
    }
    if (kinds.empty())
        return;
    const int64_t last = static_cast<int64_t>(kinds.size()) - 1;

    const long double p = static_cast<long double>(depth) * 100;
    int stepBack = 0, spread = 1;
    if (p < 10) {
        stepBack = 1;
        spread = 2;
    } else if (p < 50) {
        stepBack = 2;
        spread = 4;
    } else if (p < 75) {
        stepBack = 1;
        spread = 2;
    }
    const long double first = p * static_cast<long double>(0.01f) * last - stepBack;
    const int64_t start = std::isnan(first) ? 0 : TruncClamp(first, 0, last);
    const int64_t end = std::min<int64_t>(start + spread, last);

    // A cell with nothing on it: no blocking object, no special object, nobody standing there.
    const auto fits = [this](uint16_t x, uint16_t y) {
        return ObjectPassable(m_ObjectMap.At(x, y)) && !m_SpecialMap.At(x, y).m_Present && IsFree(*this, x, y);
    };
    const uint64_t cells = uint64_t(m_Width) * m_Height;
    for (int n = 0; n < MonstersPerLevel; ++n) {
        bool any = false;
        for (uint16_t y = 0; y < m_Height && !any; ++y)
            for (uint16_t x = 0; x < m_Width && !any; ++x)
                any = fits(x, y);
        if (!any)
            return;
        bool found = false;
        uint16_t x = 0, y = 0;
        for (uint64_t attempt = 0; attempt < AttemptsPerCell * cells && !found; ++attempt) {
            x = static_cast<uint16_t>(qv::CRnd::Rand(0, m_Width - 1));
            y = static_cast<uint16_t>(qv::CRnd::Rand(0, m_Height - 1));
            found = fits(x, y);
        }
        if (!found)
            return;
        const int32_t position = qv::CRnd::Rand(static_cast<int32_t>(start), static_cast<int32_t>(end));
        const uint16_t type = kinds[static_cast<size_t>(position)];
        // A large type whose block does not fit the cell stays away.
        if (RoomFor(*this, type, x, y))
            AddMonster(type, x, y, AI_ATTACK, nullptr);
    }
}

void CLoc::GenerateItems(float depth)
{
    CGameContext* game = GameContext();
    if (!game)
        return;
    const std::array<int, Classes> weights = ClassWeights(depth);
    const std::vector<TItemInfo>& table = game->m_Info.items;

    // Types by occurrence class; unique types never come at random.
    std::vector<std::pair<unsigned, TItemInfo>> byClass;
    byClass.reserve(table.size());
    for (size_t t = 0; t < table.size(); ++t)
        if (!(table[t].flags & UniqueType))
            byClass.emplace_back(static_cast<unsigned>(t), table[t]);
    std::stable_sort(byClass.begin(), byClass.end(), IndexedItemCmp);
    std::array<size_t, Classes> runStart{}, runLength{};
    for (size_t i = 0; i < byClass.size(); ++i) {
        const uint8_t c = byClass[i].second.occurrence;
        if (c >= Classes)
            continue;
        if (runLength[c] == 0)
            runStart[c] = i;
        ++runLength[c];
    }
    std::vector<uint16_t> castable;
    for (size_t t = 0; t < table.size(); ++t)
        if (IsCastableItem(table[t]))
            castable.push_back(static_cast<uint16_t>(t));
    const int32_t materials = static_cast<int32_t>(game->m_Info.materials.size());

    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            if (!IsOpen(*this, x, y) || !qv::CRnd::Chance(1, 100))
                continue;
            const int32_t u = qv::CRnd::Rand(1, 100);
            int cls = 0;
            for (int c = 1, sum = 0; c < Classes; ++c) {
                sum += weights[c];
                if (sum >= u || sum > 99) {
                    cls = c;
                    break;
                }
            }
            if (cls == 0 || runLength[cls] == 0)
                continue;
            const int32_t pick = qv::CRnd::Rand(0, static_cast<int32_t>(runLength[cls] - 1));
            const unsigned type = byClass[runStart[cls] + static_cast<size_t>(pick)].first;
            if (type == NoType)
                continue;
            const TItemInfo& info = table[type];

            uint32_t count = 1;
            if (type == CItem::Gold) {
                const int64_t most = TruncClamp(static_cast<long double>(depth) * 250, 0, INT32_MAX);
                count = static_cast<uint32_t>(qv::CRnd::Rand(1, static_cast<int32_t>(most)));
            } else if (info.category == ThrownCategory || type == Torch) {
                count = static_cast<uint32_t>(qv::CRnd::Rand(1, 6));
            } else if (info.category == LightCategory) {
                count = static_cast<uint32_t>(qv::CRnd::Chance(1, 5) ? qv::CRnd::Rand(10, 100)
                                                                     : qv::CRnd::Rand(5, 10));
            }

            uint32_t parameter = 0;
            int32_t material = MAT_NONE;
            if (type == CItem::Cast || type == CItem::Mould) {
                if (castable.empty())
                    continue;
                parameter = castable[static_cast<size_t>(qv::CRnd::Rand(0, static_cast<int32_t>(castable.size() - 1)))];
                // Drawn for both; a row outside a short material table is no material.
                const int32_t row = qv::CRnd::Rand(2, materials - 1);
                if (type == CItem::Cast && row >= 2 && row < materials && row <= UINT8_MAX)
                    material = row;
            }
            AddItem(x, y, CItem(static_cast<uint16_t>(type), count, true, 0, parameter,
                                static_cast<EMatType>(material)));
        }
}
