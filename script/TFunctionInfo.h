#pragma once

// One entry of a script's function table: the built-ins at the index equal to their
// id, then the script's own functions (id -1) and the simple procs of the game's
// script class (id -2), which call a member function of the script's object.

#include <string>

class IObject;

// Kind of object a simple proc applies to: 0 other, 1 monster, 2 non-player character.
enum EClassID : int { CLASS_OTHER = 0, CLASS_MONSTER = 1, CLASS_NPC = 2 };
// Kind of simple proc; 0 for every function that is not one.
enum ESimpleProcType : int { SPT_NONE = 0 };

struct TFunctionInfo {
    std::wstring m_Name;
    int m_Id = 0;
    std::wstring m_Signature;  // one letter per argument: n number, s string, f float
    void (IObject::*m_Proc)() = nullptr;
    EClassID m_Class = CLASS_OTHER;
    ESimpleProcType m_ProcType = SPT_NONE;
};
