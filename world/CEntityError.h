#pragma once

// The error of a failed lookup of a named entity (an item, monster, spell,
// terrain or object searched for by its name on behalf of a script).

#include "QVLib/CException.h"

// The kind of a named entity.
enum EEntityID {
    EID_ITEM = 0,
    EID_MONSTER = 1,
    EID_NPC = 2,
    EID_SPELL = 3,
    EID_TERRAIN = 4,
    EID_OBJECT = 5,
};

class CEntityError : public qv::CException {
public:
    // The full text is " entity not found: " and the kind word, then the name in quotation marks.
    CEntityError(EEntityID kind, const qvstring& name, long line, const qvstring& file, const qvstring& function);
    ~CEntityError() override = default;

    static const qvchar* KindWord(int kind);
};
