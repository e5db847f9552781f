#pragma once

// What one command or condition node found the last time it ran: the variable it
// names, or the function it calls and that function's closing brace. The script
// object stamps it with the generation of the lists it searched; a stamp that no
// longer matches means "search again". Run-time state only: never saved, and a
// stamp from another script never matches (generations are unique per process).

// A variable find also keeps the variable's address, which stays valid as long as the stamp
// does: the lists never change, nor move, without a new generation.

class CVariable;

struct TLookupCache {
    unsigned long long m_Generation = 0; // 0: nothing found yet
    int m_First = 0;  // variable: local index, or ~index into the script variables; call: function command
    int m_Second = 0; // call: the function's closing brace; a loop's brace: the loop's end value
    CVariable* m_Variable = nullptr; // variable: the variable found
};
