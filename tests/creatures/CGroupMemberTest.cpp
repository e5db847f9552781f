/*
 * Checks the friend and enemy lists of a group member, its two-sided links with registered groups,
 * and its stored form. Plain adds change the member's own lists, while the group operations look
 * the group up and change its lists as well. CGroup objects enter and leave a static registry as
 * they are built and destroyed, so their lifetime decides which ids are valid. Store and Restore
 * write and read the lists and the id as bytes.
 */
#include <gtest/gtest.h>

#include "common/CreatureTestSupport.h"
#include "creatures/CGroup.h"
#include "creatures/CGroupMember.h"

#include <memory>
#include <vector>

namespace {

using namespace creature_test;
using Ids = std::vector<uint32_t>;

TEST(CGroupMemberTest, PlainAddsRefuseIdsInEitherList)
{
    CGroupMember m;
    EXPECT_TRUE(m.AddFriend(7));
    EXPECT_FALSE(m.AddFriend(7));
    // One id cannot be friend and enemy at once: the add is refused and the existing entry stays.
    EXPECT_FALSE(m.AddEnemy(7));
    EXPECT_TRUE(m.AddEnemy(0xFFFF));
    EXPECT_FALSE(m.AddFriend(0xFFFF));
    EXPECT_TRUE(m.AddFriend(3));
    EXPECT_EQ(m.m_Friends, (Ids{7, 3}));
    EXPECT_EQ(m.m_Enemies, (Ids{0xFFFF}));
    EXPECT_TRUE(m.IsFriendOf(3));
    EXPECT_TRUE(m.IsEnemyOf(0xFFFF));
    EXPECT_FALSE(m.IsEnemyOf(3));

    EXPECT_TRUE(m.RemoveFriend(7));
    EXPECT_FALSE(m.RemoveFriend(7));
    EXPECT_FALSE(m.RemoveEnemy(3));
    EXPECT_EQ(m.m_Friends, (Ids{3}));
    m.ClearBothLists();
    EXPECT_TRUE(m.m_Friends.empty());
    EXPECT_TRUE(m.m_Enemies.empty());
}

TEST(CGroupMemberTest, BaseNameIsUnknownInEveryCase)
{
    CGroupMember m;
    for (int c = 0; c <= 6; ++c)
        EXPECT_EQ(m.GetStatName(static_cast<EGrammarCase>(c), c % 2 == 0), L"#unknown#");
}

TEST(CGroupMemberTest, GroupOperationsChangeBothSides)
{
    // The registry is static and shared between tests, so a group left behind by another one would
    // show here.
    ASSERT_TRUE(CGroup::s_Groups.empty());
    auto first = std::make_unique<CGroup>(L"first");
    auto guards = std::make_unique<CGroup>(L"guards");
    CGroupMember m;
    m.m_ID = (5u << 16) | 2u;

    m.AddToGroupAsMember(guards->m_GroupID);
    m.AddToGroupAsMember(guards->m_GroupID);
    // The two sides treat a repeated join differently: the member's list gets a second entry, the
    // group's list keeps one.
    EXPECT_EQ(m.m_Friends, (Ids{guards->m_GroupID, guards->m_GroupID}));
    EXPECT_TRUE(m.IsMemberOf(guards->m_GroupID));
    EXPECT_EQ(guards->m_MemberIDs, (Ids{m.m_ID}));

    m.RemoveFromGroupAsMember(guards->m_GroupID);
    // One removal takes one friend entry but ends the membership on the group's side.
    EXPECT_EQ(m.m_Friends, (Ids{guards->m_GroupID}));
    EXPECT_TRUE(guards->m_MemberIDs.empty());

    m.AddToGroupAsEnemy(first->m_GroupID);
    EXPECT_EQ(m.m_Enemies, (Ids{0xFFFFu}));
    EXPECT_EQ(first->m_EnemyIDs, (Ids{m.m_ID}));
    m.RemoveFromGroupAsEnemy(first->m_GroupID);
    EXPECT_TRUE(m.m_Enemies.empty());
    EXPECT_TRUE(first->m_EnemyIDs.empty());
}

TEST(CGroupMemberTest, UnregisteredGroupChangesNothing)
{
    CGroupMember m;
    m.m_ID = 1;
    uint32_t freedId = 0;
    {
        CGroup gone(L"gone");
        freedId = gone.m_GroupID;
    }
    for (uint32_t id : {freedId, (9u << 16) | 0xFFFFu}) {
        SCOPED_TRACE(id);
        m.AddToGroupAsMember(id);
        m.AddToGroupAsEnemy(id);
        EXPECT_TRUE(m.m_Friends.empty());
        EXPECT_TRUE(m.m_Enemies.empty());
    }
    // Written directly, since the add above refuses such a group. Removal leaves the entry alone
    // too.
    m.m_Friends = {freedId};
    m.RemoveFromGroupAsMember(freedId);
    EXPECT_EQ(m.m_Friends, (Ids{freedId}));
}

TEST(CGroupMemberTest, StoredFormRoundTrip)
{
    CGroupMember m;
    m.m_Friends = {1, 0xFFFF, 1};
    m.m_Enemies = {(3u << 16) | 4u};
    m.m_ID = 0x00120003;
    const Bytes b = Store(m);
    // A count and its ids for each list, then the member's id, 4 bytes each: 28 in all, with the
    // enemy count at offset 16 and the id at 24.
    ASSERT_EQ(b.size(), 4u + 12u + 4u + 4u + 4u);
    EXPECT_EQ(GetU32(b, 0), 3u);
    EXPECT_EQ(GetU32(b, 8), 0xFFFFu);
    EXPECT_EQ(GetU32(b, 16), 1u);
    EXPECT_EQ(GetU32(b, 24), 0x00120003u);

    CGroupMember back;
    // Old entries must be replaced, not added to. Restore returns false on success.
    back.m_Friends = {9, 9, 9, 9, 9};
    EXPECT_FALSE(Restore(back, b));
    EXPECT_EQ(back.m_Friends, m.m_Friends);
    EXPECT_EQ(back.m_Enemies, m.m_Enemies);
    EXPECT_EQ(back.m_ID, m.m_ID);

    CGroupMember empty;
    empty.m_ID = 5;
    EXPECT_EQ(Store(empty), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));
}

TEST(CGroupMemberTest, TruncatedOrOversizedCountsAreRefused)
{
    CGroupMember m;
    m.m_Friends = {1, 2};
    m.m_Enemies = {3};
    m.m_ID = 77;
    const Bytes full = Store(m);
    // Cuts the 24 bytes at every length, inside numbers and between them; each must be reported as
    // a failure, with no list longer than the stored one.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        CGroupMember back;
        EXPECT_TRUE(Restore(back, Bytes(full.begin(), full.begin() + cut)));
        EXPECT_LE(back.m_Friends.size(), 2u);
        EXPECT_LE(back.m_Enemies.size(), 1u);
    }

    Bytes huge = full;
    // At 4 bytes an id this count needs 2^32 bytes, which wraps to 0 in 32 bits, so the count
    // itself has to be checked against the data.
    PutU32(huge, 0, 0x40000000u);
    CGroupMember back;
    EXPECT_TRUE(Restore(back, huge));
    EXPECT_TRUE(back.m_Friends.empty());
}

} // namespace
