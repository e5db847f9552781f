#pragma once

// The two language rules the game's messages need beyond plain string lookup: whether a count
// takes the plural form, and which pronoun stands for a creature. Both are static and read the
// configuration key "lang" on every call. Pure logic on the configuration and the game's string
// table: it knows no creature, so the creature code passes what decides the pronoun (whether the
// creature is an NPC and the flags byte of its monster type).
//
// CModuleTestGrammar is the "Grammar" module test of the game's "-test" suite.

#include "QVLib/CTest.h"

#include <ostream>
#include <string>

class CKestruneConfig;

// Flag bits of a monster type that choose its pronoun.
enum EPronounFlag : unsigned char {
    PF_MALE = 0x04,
    PF_FEMALE = 0x08,
};

class CGrammar {
public:
    // Polish: true for 2 to 4 and for every count from 22 on whose last digit is 2, 3 or 4, except
    // those whose last two digits are 12 to 14 (112 to 114 take the form of 5 and more). Every
    // other language: true unless n is 1.
    static bool UsePluralForm(unsigned int n, const CKestruneConfig& config);

    // An NPC, or any creature in Polish, gets the text of "STR_PRONOUN_HER" (female bit, which wins),
    // "STR_PRONOUN_HIM" (male bit) or an empty text; any other creature gets "STR_PRONOUN_IT".
    static std::wstring GetMonsterPronoun(bool isNpc, unsigned char monsterTypeFlags, const CKestruneConfig& config);
};

class CModuleTestGrammar : public qv::CTest {
public:
    explicit CModuleTestGrammar(std::wostream* stream);
    void Run() override;
};
