#pragma once

// Helpers of the creature tests: storing a record into bytes and reading it back through the
// process-wide stream, and a game context with a small monster table and the state texts.

#include "common/TestGameContext.h"
#include "game/base/CStringResource.h"

#include <QVLib/Serialization.h>

#include <algorithm>
#include <string>
#include <vector>

namespace creature_test {

using Bytes = std::vector<unsigned char>;

template <typename T> Bytes Store(T& record)
{
    qv::ISerializable::Start();
    record.Serialize();
    const unsigned char* b = qv::ISerializable::GetStream();
    Bytes out(b, b + qv::ISerializable::GetStreamSize());
    qv::ISerializable::End();
    return out;
}

// Reads one record from the bytes; answers whether the stream reported a short read. bytesLeft
// receives what the record left unread.
template <typename T> bool Restore(T& record, const Bytes& bytes, uint32_t* bytesLeft = nullptr)
{
    qv::ISerializable::Start();
    unsigned char* copy = new unsigned char[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), copy);
    qv::ISerializable::SetStream(copy, static_cast<uint32_t>(bytes.size()));
    record.Deserialize();
    const bool shortRead = qv::ISerializable::HadShortRead();
    if (bytesLeft)
        *bytesLeft = qv::ISerializable::GetBytesLeft();
    qv::ISerializable::End();
    return shortRead;
}

inline void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

inline uint32_t GetU32(const Bytes& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

inline uint16_t GetU16(const Bytes& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Monster types: 0 "wolf" (dexterity 0), 1 "troll" (dexterity 12), 2 "smith" (a person of the
// "npcwander.k" brain). Item types with their categories: 0 stone 18, 1 sword 1, 2 shield 9,
// 3 helm 10, 4 armour 11, 5 dagger 4, 6 bow 5, 7 torch 22, 8 axe 3, 9 gold 18. Materials: none,
// random. The state texts hold "T<type>H", "T<type>M %s" and "T<type>N"; the attribute texts
// "<id> up".
class CCreatureContext : public CTestGameContext {
public:
    CCreatureContext()
    {
        const struct {
            const wchar_t* name;
            uint8_t category, dmg1, dmg2, ac;
        } items[] = {{L"stone", 18, 0, 0, 0}, {L"sword", 1, 2, 5, 0},  {L"shield", 9, 0, 0, 3},
                     {L"helm", 10, 0, 0, 2},  {L"armour", 11, 0, 0, 5}, {L"dagger", 4, 1, 3, 0},
                     {L"bow", 5, 2, 7, 0},    {L"torch", 22, 0, 0, 1},  {L"axe", 3, 3, 8, 0},
                     {L"gold", 18, 0, 0, 0}};
        for (const auto& row : items) {
            TItemInfo info;
            info.name = info.nameb = info.namem = info.namemd = row.name;
            info.category = row.category;
            info.dmg1 = row.dmg1;
            info.dmg2 = row.dmg2;
            info.ac = row.ac;
            info.durab = 10;
            info.weight = 5;
            m_Info.items.push_back(info);
        }
        m_Info.materials.resize(2);
        AddMonster(L"wolf", L"wolfa", L"wolfb", L"wolves", L"wolvesd", 30, 2, 6, 0, 10, 20, 30, 40);
        AddMonster(L"troll", L"trolla", L"trollb", L"trolls", L"trollsd", 80, 5, 12, 12, 0, 0, 0, 0);
        AddMonster(L"smith", L"smitha", L"smithb", L"smiths", L"smithsd", 40, 1, 3, 4, 0, 0, 0, 0);
        m_Info.monsters.back().brain = L"npcwander.k";
        m_Info.monsters.back().family = 255;
        m_Strings.AddString(L"States", L"STR_GAME_STATE_BEGIN");
        for (int t = 1; t <= 19; ++t) {
            const std::wstring n = std::to_wstring(t);
            m_Strings.AddString(L"T" + n + L"H", L"STR_STATE_" + n + L"_HERO");
            m_Strings.AddString(L"T" + n + L"M %s", L"STR_STATE_" + n + L"_MON");
            m_Strings.AddString(L"T" + n + L"N", L"STR_STATE_" + n + L"_NAME");
        }
        for (const wchar_t* id : {L"STR_GAME_ATR_STR", L"STR_GAME_ATR_DEX", L"STR_GAME_ATR_VIT", L"STR_GAME_ATR_INT",
                                  L"STR_GAME_ATR_APP", L"STR_GAME_ATR_REP"})
            m_Strings.AddString(std::wstring(id) + L" up", id);
        m_pStrings = &m_Strings;
    }

    void AddMonster(const wchar_t* name, const wchar_t* named, const wchar_t* nameb, const wchar_t* namem,
                    const wchar_t* namemd, uint16_t hp, uint16_t dmg1, uint16_t dmg2, uint16_t dexterity,
                    uint8_t resnormal, uint8_t resfire, uint8_t rescold, uint8_t resmagic)
    {
        TMonsterInfo m;
        m.name = name;
        m.named = named;
        m.nameb = nameb;
        m.namem = namem;
        m.namemd = namemd;
        m.hp = hp;
        m.dmg1 = dmg1;
        m.dmg2 = dmg2;
        m.dexterity = dexterity;
        m.resnormal = resnormal;
        m.resfire = resfire;
        m.rescold = rescold;
        m.resmagic = resmagic;
        m_Info.monsters.push_back(m);
    }

    CStringResource m_Strings;
};

} // namespace creature_test
