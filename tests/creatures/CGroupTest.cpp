/*
 * Checks the group registry and the two id lists that a group carries. The fixture owns the groups
 * through unique pointers while the static s_Groups lists them, so a test must start and end with
 * that registry empty. An id holds the registry index in its upper 16 bits and 0xFFFF in its lower
 * ones, which is how GetGroup finds the group again. The stored form is checked by byte offset,
 * then loaded back whole and cut short.
 */
#include <gtest/gtest.h>

#include "common/CreatureTestSupport.h"
#include "creatures/CGroup.h"

#include <memory>
#include <vector>

namespace {

using namespace creature_test;
using Ids = std::vector<uint32_t>;

class CGroupTest : public ::testing::Test {
protected:
    // The ids expected in the tests are absolute, so a group left over from elsewhere would shift
    // them: the first group must get index 0.
    void SetUp() override { ASSERT_TRUE(CGroup::s_Groups.empty()); }
    void TearDown() override
    {
        // The groups have to go before the check, because the fixture's members are otherwise
        // destroyed only after TearDown has returned.
        m_Groups.clear();
        EXPECT_TRUE(CGroup::s_Groups.empty());
    }
    // The pointer stays valid while the vector grows, since only the unique pointers move; erasing
    // or clearing the entry ends it.
    CGroup* Make(const wchar_t* name)
    {
        m_Groups.push_back(std::make_unique<CGroup>(name));
        return m_Groups.back().get();
    }
    std::vector<std::unique_ptr<CGroup>> m_Groups;
};

TEST_F(CGroupTest, IdsFollowTheRegistry)
{
    CGroup* a = Make(L"a");
    CGroup* b = Make(L"b");
    EXPECT_EQ(a->m_GroupID, 0xFFFFu);
    EXPECT_EQ(b->m_GroupID, (1u << 16) | 0xFFFFu);
    EXPECT_EQ(CGroup::GetGroup(0xFFFF), a);
    EXPECT_EQ(CGroup::GetGroup(b->m_GroupID), b);
    EXPECT_EQ(CGroup::GetGroup(2u << 16), nullptr);

    // 0x0003FFFF counts as a group id although only two groups exist: the form of the number is
    // tested, not the registry. 0xFFFFFFFF has the same lower half and is still refused.
    const struct {
        uint32_t id;
        bool group;
    } rows[] = {{0xFFFF, true}, {0x0003FFFF, true}, {0xFFFFFFFF, false}, {0x00030002, false}, {0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(CGroup::IsGroupID(row.id), row.group);
    }
}

TEST_F(CGroupTest, FindGroupIgnoresCaseAndTakesTheFirst)
{
    Make(L"Rebels");
    CGroup* guards = Make(L"Guards");
    Make(L"guards");
    // 42 is a marker that shows whether a search wrote to id; a search without a match must leave
    // it alone.
    unsigned int id = 42;
    EXPECT_TRUE(CGroup::FindGroup(L"gUARDS", id));
    EXPECT_EQ(id, guards->m_GroupID);
    id = 42;
    EXPECT_FALSE(CGroup::FindGroup(L"nobody", id));
    EXPECT_EQ(id, 42u);
}

TEST_F(CGroupTest, ListsRefuseIdsOfEitherList)
{
    CGroup* g = Make(L"g");
    g->AddMember(1);
    g->AddMember(2);
    g->AddMember(3);
    g->AddMember(2);
    g->AddEnemy(2);
    g->AddEnemy(0xFFFF);
    g->AddMember(0xFFFF);
    EXPECT_EQ(g->m_MemberIDs, (Ids{1, 2, 3}));
    EXPECT_EQ(g->m_EnemyIDs, (Ids{0xFFFF}));
    EXPECT_TRUE(g->IsMember(3));
    EXPECT_TRUE(g->IsEnemy(0xFFFF));

    g->RemoveMember(2);
    EXPECT_EQ(g->m_MemberIDs, (Ids{1, 3}));
    g->RemoveMember(3);
    g->RemoveMember(99);
    EXPECT_EQ(g->m_MemberIDs, (Ids{1}));
    g->RemoveEnemy(0xFFFF);
    // The 5 must be gone afterwards, so the enumeration replaces what the vector held.
    std::vector<unsigned int> members, enemies{5};
    g->EnumMembers(members);
    g->EnumEnemies(enemies);
    EXPECT_EQ(members, (std::vector<unsigned int>{1}));
    EXPECT_TRUE(enemies.empty());
}

TEST_F(CGroupTest, FreedGroupsLeaveTheRegistry)
{
    CGroup* a = Make(L"a");
    Make(L"b");
    CGroup* c = Make(L"c");
    const uint32_t bId = m_Groups[1]->m_GroupID;
    // The index of c is part of its id, so the registry keeps an empty place for b instead of
    // closing the gap, and its size stays 3.
    m_Groups.erase(m_Groups.begin() + 1);
    EXPECT_EQ(CGroup::GetGroup(bId), nullptr);
    unsigned int id = 0;
    EXPECT_FALSE(CGroup::FindGroup(L"b", id));
    EXPECT_EQ(CGroup::GetGroup(c->m_GroupID), c);
    EXPECT_EQ(CGroup::GetGroup(a->m_GroupID), a);
    ASSERT_EQ(CGroup::s_Groups.size(), 3u);

    // Once the game's groups are gone, the next game's first group is at index 0 again.
    m_Groups.clear();
    EXPECT_TRUE(CGroup::s_Groups.empty());
    EXPECT_EQ(Make(L"next")->m_GroupID, 0xFFFFu);
}

TEST_F(CGroupTest, StoredFormRoundTrip)
{
    CGroup* g = Make(L"Ab");
    g->AddMember(0x00010002);
    g->AddEnemy(0xFFFF);
    g->AddEnemy(0x0001FFFF);
    const Bytes b = Store(*g);
    // In order: id, name length, two characters of 2 bytes, member count, one member, enemy count,
    // two enemies, 32 bytes in all.
    ASSERT_EQ(b.size(), 4u + 4u + 4u + 4u + 4u + 4u + 8u);
    EXPECT_EQ(GetU32(b, 0), 0xFFFFu);
    EXPECT_EQ(GetU32(b, 4), 2u);
    EXPECT_EQ(GetU16(b, 8), L'A');
    EXPECT_EQ(GetU16(b, 10), L'b');
    EXPECT_EQ(GetU32(b, 12), 1u);
    EXPECT_EQ(GetU32(b, 20), 2u);

    // Loaded groups take the registry places in saved order, so the saved ids stay valid.
    m_Groups.clear();
    CGroup* back = Make(L"");
    back->m_MemberIDs = {7, 7, 7};
    EXPECT_FALSE(Restore(*back, b));
    EXPECT_EQ(back->m_GroupID, 0xFFFFu);
    EXPECT_EQ(back->m_Name, L"Ab");
    EXPECT_EQ(back->m_MemberIDs, (Ids{0x00010002}));
    EXPECT_EQ(back->m_EnemyIDs, (Ids{0xFFFF, 0x0001FFFF}));
    EXPECT_EQ(CGroup::GetGroup(back->m_GroupID), back);

    CGroup* empty = Make(L"");
    const Bytes e = Store(*empty);
    EXPECT_EQ(e.size(), 16u);
}

TEST_F(CGroupTest, TruncatedInputIsReported)
{
    CGroup* g = Make(L"x");
    g->AddMember(1);
    g->AddEnemy(2);
    const Bytes full = Store(*g);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        CGroup back;
        EXPECT_TRUE(Restore(back, Bytes(full.begin(), full.begin() + cut)));
        EXPECT_LE(back.m_MemberIDs.size(), 1u);
    }
    Bytes huge = full;
    // Offset 10 is the member count: 4 bytes of id, 4 of name length and 2 for the single letter.
    // The count claims far more ids than follow.
    PutU32(huge, 10, 0xFFFFFFF0u);
    CGroup back;
    EXPECT_TRUE(Restore(back, huge));
    EXPECT_TRUE(back.m_MemberIDs.empty());
}

} // namespace
