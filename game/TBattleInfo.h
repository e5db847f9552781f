#pragma once

// One battle a script declared between two named groups, kept in the game's battle registry in
// the order of registration for the whole game, so that later scripts can ask whether it has
// ended and who won. Stored form: the name, the first group and the second group, each as a u32
// character count and the characters as UTF-16LE units.

#include "QVLib/Serialization.h"

#include <string>

class TBattleInfo : public qv::ISerializable {
public:
    TBattleInfo() = default;
    TBattleInfo(const std::wstring& name, const std::wstring& first, const std::wstring& second)
        : m_Name(name), m_FirstGroup(first), m_SecondGroup(second)
    {
    }
    TBattleInfo(const TBattleInfo&) = default;
    TBattleInfo& operator=(const TBattleInfo&) = default;
    ~TBattleInfo() override = default;

    using qv::ISerializable::Serialize;
    void Serialize() const override
    {
        SerializeString(m_Name, qv::CE_UTF16);
        SerializeString(m_FirstGroup, qv::CE_UTF16);
        SerializeString(m_SecondGroup, qv::CE_UTF16);
        qv::ISerializable::Serialize();
    }
    void Deserialize() override
    {
        DeserializeString(m_Name, qv::CE_UTF16);
        DeserializeString(m_FirstGroup, qv::CE_UTF16);
        DeserializeString(m_SecondGroup, qv::CE_UTF16);
        qv::ISerializable::Deserialize();
    }

    std::wstring m_Name;
    std::wstring m_FirstGroup;
    std::wstring m_SecondGroup;
};
