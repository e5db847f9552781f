/*
 * Composes the message of a failed lookup itself: the base class gets an empty text, and the
 * constructor body then sets the full one.
 */
#include "world/CEntityError.h"

CEntityError::CEntityError(EEntityID kind, const qvstring& name, long line, const qvstring& file,
                           const qvstring& function)
    : qv::CException(qvstring(), static_cast<int>(line), file, function, true)
{
    m_FullText = qvstring(L" entity not found: ") + KindWord(kind) + L" \"" + name + L"\"";
}

// Takes an int, so a number outside EEntityID yields "Unknown" instead of failing.
const qvchar* CEntityError::KindWord(int kind)
{
    switch (kind) {
    case EID_ITEM: return L"Item";
    case EID_MONSTER: return L"Monster";
    case EID_NPC: return L"NPC";
    case EID_SPELL: return L"Spell";
    case EID_TERRAIN: return L"Terrain";
    case EID_OBJECT: return L"Object";
    default: return L"Unknown";
    }
}
