/*
 * Runs one generic rule check over nine field tables, so that a bad row is reported by its key.
 * The check collects faults as text, and the test compares that list with an empty one, which
 * makes a failure print the broken rows under the name of their record.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <cwctype>

#include "world/GameFields.h"

namespace {

struct TTableCheck {
    std::set<qvstring> keys;
    std::vector<std::string> faults;
};

// Rules a new row must keep: keys are distinct (without regard to case, as the
// reader matches them), a row listed after another names a listed row, and a
// text read only in one language copies a text or nothing.
template <typename R>
TTableCheck Check(const TFieldTable<R>& fields)
{
    TTableCheck c;
    std::set<qvstring> listed;
    for (const TField<R>& f : fields) {
        if (!f.key)
            continue;
        // Only this copy is lowered, so "HP" and "hp" collide in the set while the fault text
        // keeps the table's own spelling.
        qvstring lower = f.key;
        for (qvchar& ch : lower)
            ch = static_cast<qvchar>(towlower(static_cast<wint_t>(ch)));
        if (!c.keys.insert(lower).second)
            c.faults.push_back("duplicate key " + qv::UnicodeToStr(f.key));
        // The spelling is kept as written here, so listAfter has to match a listed key in case as
        // well.
        if (f.listed)
            listed.insert(f.key);
        if (f.otherwise && !f.onlyLang)
            c.faults.push_back("copy without a language " + qv::UnicodeToStr(f.key));
        if ((f.onlyLang || f.localized) && !std::holds_alternative<qvstring R::*>(f.member))
            c.faults.push_back("language rule on a number " + qv::UnicodeToStr(f.key));
    }
    // A second pass is needed because listAfter may name a row further down the table.
    for (const TField<R>& f : fields) {
        if (f.listAfter && (!f.listed || !listed.count(f.listAfter)))
            c.faults.push_back("listed after an unlisted row " + qv::UnicodeToStr(f.key));
    }
    return c;
}

TEST(GameFieldsTest, TablesKeepTheRowRules)
{
    struct Row {
        const char* record;
        std::function<TTableCheck()> check;
    };
    const Row rows[] = {
        {"monster", [] { return Check(MonsterFields()); }},
        {"item", [] { return Check(ItemFields()); }},
        {"terrain", [] { return Check(TerrainFields()); }},
        {"object", [] { return Check(ObjectFields()); }},
        {"material", [] { return Check(MatFields()); }},
        {"encounter", [] { return Check(EncounterFields()); }},
        {"encounter group", [] { return Check(EncounterGroupFields()); }},
        {"spell", [] { return Check(SpellFields()); }},
        {"hero", [] { return Check(HeroFields()); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.record);
        EXPECT_EQ(r.check().faults, std::vector<std::string>());
    }
}

} // namespace
