/*
 * Checks the names creatures report, first on a bare group member and then on a monster set up as
 * type 0. The second part walks a table of grammar cases and capital flags and reports each empty
 * name under its own label. It needs an installed game context with a loaded monster table,
 * because names are looked up there.
 */
#include "creatures/CModuleTestMonster.h"

#include "QVLib/qvstring.h"
#include "creatures/CMonster.h"

#include <memory>

namespace {

const char* const kTitle = "Monster";

} // namespace

void CModuleTestMonster::Run()
{
    auto mon1 = std::make_unique<CGroupMember>();
    DoTest(mon1->GetStatName() == L"#unknown#", "mon1->GetStatName() == L\"#unknown#\"", kTitle, __LINE__);

    auto mon2 = std::make_unique<CMonster>();
    // Throws qv::CException when type 0 is not in the table, which ends the run before any case is
    // checked.
    mon2->Create(0, 0, 0);
    const struct {
        EGrammarCase grammarCase;
        bool capital;
        const char* text;
    } checks[] = {
        {CASE_NA, false, "!is_string_empty (mon2->GetStatName (CASE_NA, false))"},
        {CASE_M, false, "!is_string_empty (mon2->GetStatName (CASE_M, false))"},
        {CASE_M, true, "!is_string_empty (mon2->GetStatName (CASE_M, true))"},
        {CASE_B, false, "!is_string_empty (mon2->GetStatName (CASE_B, false))"},
        {CASE_B, true, "!is_string_empty (mon2->GetStatName (CASE_B, true))"},
        {CASE_D, false, "!is_string_empty (mon2->GetStatName (CASE_D, false))"},
        {CASE_D, true, "!is_string_empty (mon2->GetStatName (CASE_D, true))"},
        {CASE_MM, false, "!is_string_empty (mon2->GetStatName (CASE_MM, false))"},
        {CASE_MM, true, "!is_string_empty (mon2->GetStatName (CASE_MM, true))"},
        {CASE_MD, false, "!is_string_empty (mon2->GetStatName (CASE_MD, false))"},
        {CASE_MD, true, "!is_string_empty (mon2->GetStatName (CASE_MD, true))"},
    };
    for (size_t i = 0; i < sizeof checks / sizeof checks[0]; ++i) {
        // Held in a local so that the pointer from c_str stays valid during the check.
        const std::wstring name = mon2->GetStatName(checks[i].grammarCase, checks[i].capital);
        DoTest(!qv::is_string_empty(name.c_str()), checks[i].text, kTitle, __LINE__);
    }
}
