#pragma once

// The game context of the benchmarks and fuzz targets that run without the game object:
// installed for its lifetime, it drops every message and keeps the clock at 0. A user fills the
// game tables it needs (m_Info) in its own constructor.

#include "world/CNoGameContext.h"

namespace bench {

class CQuietContext : public CNoGameContext {
public:
    CQuietContext() { SetGameContext(this); }
    ~CQuietContext() override { SetGameContext(nullptr); }
    CQuietContext(const CQuietContext&) = delete;
    CQuietContext& operator=(const CQuietContext&) = delete;

    void LogMsg(const wchar_t*, ELogMsgType, bool) override {}
    void ImportantMsg(const qvstring&, bool) override {}
    uint64_t GetGameTimeInSeconds() const override { return 0; }
};

} // namespace bench
