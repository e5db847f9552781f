#pragma once

// The grammatical case of a requested name, shared by item names (CItem::GetStatName) and creature
// names. Item names know only CASE_NA, CASE_M and CASE_B; creature names know all five.

enum EGrammarCase : int {
    CASE_NA = 0, // plain name, no particular case (as CASE_M)
    CASE_M = 1,  // nominative singular
    CASE_D = 2,  // genitive singular
    CASE_B = 3,  // accusative singular
    CASE_MD = 4, // genitive plural
    CASE_MM = 5, // nominative plural
};
