#pragma once

// A playing field for the spell and blast tests: the monster field with a spell table shaped as the
// shipped one (pictures, focus costs, priority flags, neutralities and aims of the seventeen
// spells), the spell and blast texts, and an animation view that records what it is asked to draw
// and how long it pauses, installed while m_bScreen is set.

#include "common/MonsterTestSupport.h"
#include "world/IAnimationView.h"

#include <string>
#include <vector>

namespace spell_test {

// Records every call of the animation view; the sheets are distinct dummy addresses that are never
// dereferenced.
class CRecordingView : public IAnimationView {
public:
    struct TPicture {
        int sheet;
        uint16_t picture;
        int x, y;
    };

    CBitmap* Sheet(ESheet sheet) override { return reinterpret_cast<CBitmap*>(&m_Sheets[sheet]); }
    void BeginOverlay() override { ++m_Scenes; }
    void DrawPicture(CBitmap* sheet, uint16_t picture, int x, int y) override
    {
        int kind = -1;
        for (int i = 0; i < 4; ++i)
            if (sheet == reinterpret_cast<CBitmap*>(&m_Sheets[i]))
                kind = i;
        m_Pictures.push_back({kind, picture, x, y});
    }
    void DrawViewCell(uint16_t column, uint16_t row) override { m_Cells.emplace_back(column, row); }
    void PostDraw(int, int, int, int) override { ++m_PostDraws; }
    void EndOverlay() override { ++m_Presents; }
    void Pause(uint32_t ms) override { m_Paused += ms; }

    int m_Scenes = 0, m_Presents = 0, m_PostDraws = 0;
    uint32_t m_Paused = 0;
    std::vector<TPicture> m_Pictures;
    std::vector<std::pair<uint16_t, uint16_t>> m_Cells;

private:
    char m_Sheets[4] = {};
};

class CSpellField : public monster_test::CFieldContext {
public:
    CSpellField()
    {
        const struct {
            uint16_t picstart, piccount, cost, flags;
            int32_t neutrality;
            bool needaim;
        } rows[] = {
            {4, 1, 8, 1, 0, true},    {5, 4, 7, 1, 0, true},    {9, 1, 12, 0, 1, true},  {12, 1, 15, 0, 1, false},
            {1, 1, 9, 1, 0, true},    {13, 1, 5, 0, 2, true},   {14, 1, 8, 1, 2, true},  {15, 1, 6, 1, 2, true},
            {16, 1, 6, 0, 1, true},   {10, 2, 20, 0, 0, true},  {17, 1, 10, 0, 1, false}, {18, 1, 10, 1, 0, true},
            {19, 1, 9, 0, 0, true},   {20, 1, 12, 0, 1, true},  {21, 1, 7, 1, 0, true},  {22, 1, 8, 1, 2, true},
            {23, 1, 8, 1, 2, true},
        };
        for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
            TSpellInfo info;
            info.name = L"spell" + std::to_wstring(i);
            info.picstart = rows[i].picstart;
            info.piccount = rows[i].piccount;
            info.focuscostbase = rows[i].cost;
            info.flags = rows[i].flags;
            info.neutrality = rows[i].neutrality;
            info.needaim = rows[i].needaim;
            m_Info.spells.push_back(info);
        }
        const wchar_t* texts[][2] = {
            {L"STR_GAME_MSG_HERO_HEALED", L"Your wounds heal."},
            {L"STR_GAME_MSG_HERO_TELEKINESIS", L"You pull %s towards you."},
            {L"STR_GAME_MSG_MON_HEALED", L"%s recovers."},
            {L"STR_GAME_MSG_NO_EFFECT", L"No effect."},
            {L"STR_GAME_MSG_REPAIR", L"You mend %s."},
            {L"STR_MSG_NPC_ANIMATE", L"%s rises from the dead!"},
            {L"STR_MSG_SUMMON", L"Something answers your call."},
            {L"STR_GAME_MSG_YOU", L"you"},
            {L"STR_GAME_MSG_MON_MISS", L"%s misses %s."},
            {L"STR_GAME_MSG_HIT_FROZEN_THING", L"Ice."},
            {L"STR_GAME_MSG_HITS_HEAD", L"In the head!"},
            {L"STR_GAME_MSG_ITEM_DESTROYED", L"%s falls apart."},
            {L"STR_GAME_MSG_OWN_SPELL_HITS", L"Your own spell catches you."},
        };
        for (const auto& t : texts)
            m_Strings.AddString(t[1], t[0]);
        m_Loc.m_PendingTarget = -1;
    }

    IAnimationView* GetAnimationView() override { return m_bScreen ? &m_View : nullptr; }

    // The whole map explored, as a visited location is around the hero.
    void ExploreAll()
    {
        for (uint16_t y = 0; y < m_Loc.m_Height; ++y)
            for (uint16_t x = 0; x < m_Loc.m_Width; ++x)
                m_Loc.m_ExploredMap.At(x, y) = 1;
    }

    void Point(int x, int y)
    {
        m_Loc.m_PendingTarget = static_cast<int32_t>(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16);
    }

    CItem Item(uint16_t type, uint32_t count, uint16_t durability = 10)
    {
        CItem item;
        item.m_Type = type;
        item.m_Count = count;
        item.m_Durability = durability;
        return item;
    }

    bool m_bScreen = false;
    CRecordingView m_View;
};

} // namespace spell_test
