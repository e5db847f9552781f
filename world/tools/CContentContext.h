#pragma once

// The game context of the content tool: the configuration and the game-data
// tables of a content folder, loaded as the game loads them at start-up, the texts
// of every configured language (to check string ids) and no game clock. Messages
// go to the console. It installs itself for its lifetime; the tool makes one after
// changing into the content folder.

#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "world/CNoGameContext.h"

#include <string>
#include <vector>

class CContentContext : public CNoGameContext {
public:
    // Reads Data/game.ini, the tables and Data/strings.<lang>.txt of every language
    // of the working directory; a table error is thrown as the loaders throw it.
    CContentContext();
    ~CContentContext() override;
    CContentContext(const CContentContext&) = delete;
    CContentContext& operator=(const CContentContext&) = delete;

    void LogMsg(const wchar_t* text, ELogMsgType type, bool noRefresh) override;
    void ImportantMsg(const qvstring& text, bool flag) override;
    uint64_t GetGameTimeInSeconds() const override { return 0; }

    // The languages of all_available_langs, in their order.
    const std::vector<std::wstring>& Languages() const { return m_Config.GetLangs(); }
    // The id has a text in every language's string file.
    bool HasStringEverywhere(const std::wstring& id) const;

private:
    CGameContext* m_pPrevious = nullptr;
    CKestruneConfig m_Config;
    CStringResource m_Strings;
    std::vector<CStringResource> m_LangStrings;
};
