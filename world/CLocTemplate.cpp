#include "world/CLoc.h"

#include "QVLib/CException.h"
#include "creatures/CNpc.h"
#include "game/base/KestruneDefs.h"
#include "world/CGameContext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const qvchar* const kSource = L"Loc";

// Loading a template registers its NPCs with the game's NPC list, and destroying the
// temporary location leaves their entries null. The guard drops those trailing null
// entries again, so that a template with NPCs leaves the list as it found it.
class CNpcListGuard {
public:
    CNpcListGuard()
    {
        if (CGameContext* game = GameContext())
            m_Size = game->m_NPCs.size();
    }
    ~CNpcListGuard()
    {
        CGameContext* game = GameContext();
        if (!game)
            return;
        std::vector<CNpc*>& list = game->m_NPCs;
        while (list.size() > m_Size && !list.back())
            list.pop_back();
    }
    CNpcListGuard(const CNpcListGuard&) = delete;
    CNpcListGuard& operator=(const CNpcListGuard&) = delete;

private:
    size_t m_Size = 0;
};

} // namespace

void CLoc::LoadTemplate(const qvstring& name, bool terrain, bool objects, bool specials, qv::CPoint offset)
{
    CNpcListGuard guard;
    // Declared after the guard: the template's NPCs are gone before the guard trims the list.
    CLoc temp;
    temp.LoadFromFile(Dir_Templates, name, true, false, false, true);
    if (temp.m_Width > m_Width || temp.m_Height > m_Height)
        throw qv::CException(L"Template size is too large for the current location.", __LINE__, kSource,
                             L"LoadTemplate", true);
    for (uint16_t y = 0; y < temp.m_Height; ++y)
        for (uint16_t x = 0; x < temp.m_Width; ++x) {
            if (terrain)
                m_TerrainMap.At(x, y) = temp.m_TerrainMap.At(x, y);
            if (objects) {
                const uint16_t object = temp.m_ObjectMap.At(x, y);
                const int64_t tx = std::max<int64_t>(0, int64_t(x) + offset.x);
                const int64_t ty = std::max<int64_t>(0, int64_t(y) + offset.y);
                if (object != NO_OBJECT && tx < m_Width && ty < m_Height)
                    m_ObjectMap.At(static_cast<uint16_t>(tx), static_cast<uint16_t>(ty)) = object;
            }
            if (specials && !m_SpecialMap.At(x, y).m_Present)
                m_SpecialMap.At(x, y) = temp.m_SpecialMap.At(x, y);
        }
}
