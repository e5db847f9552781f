/*
 * Checks with a table which names count as bare: single dots inside are fine, but an empty name,
 * either kind of slash or two dots in a row, as in "x..k", are refused.
 */
#include "world/BareName.h"

#include <gtest/gtest.h>

namespace {

TEST(BareNameTest, NamesThatStayInTheirDirectory)
{
    struct Row {
        const wchar_t* name;
        bool bare;
    } rows[] = {
        {L"brisca.k", true},   {L"tower_0", true},     {L"a.b.c", true},    {L"", false},
        {L"../x.k", false},    {L"..", false},          {L"sub/x.k", false}, {L"sub\\x.k", false},
        {L"/etc/passwd", false}, {L"x..k", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsBareName(row.name), row.bare) << qv::UnicodeToStr(row.name);
}

} // namespace
