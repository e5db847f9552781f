#pragma once

// What one command or condition node found the last time it ran: the variable it
// names, or the function it calls and that function's closing brace. The script
// object stamps it with what its search depended on (see CScriptBase.h: the locals up
// to the one found, the script variables, or the commands' generation); a stamp that
// no longer matches means "search again". Run-time state only: never saved, and a
// stamp from another script never matches (stamps are unique per process).

// A variable find also keeps the variable's address, which stays valid as long as the stamp
// does: what it was found in never changes, nor moves, without a new stamp.

class CVariable;

struct TLookupCache {
    unsigned long long m_Generation = 0; // 0: nothing found yet
    int m_First = 0;  // variable: local index, or ~index into the script variables; a loop's counter: the
                      // index of the newest local then; call: function command
    int m_Second = 0; // call: the function's closing brace; a loop's brace: the loop's end value
    CVariable* m_Variable = nullptr; // variable: the variable found
};
