/*
 * Checks how replaceReference() hands a counted pointer held in a slot from one object to another.
 * The test class reports its destruction through a counter, so the tests can see exactly when the
 * last reference goes.
 */
#include "engine/IReferenceCounted.h"

#include <gtest/gtest.h>

namespace {

using eng::IReferenceCounted;
using eng::replaceReference;

// Counts its deletions in a counter the test owns.
class CCounted : public IReferenceCounted {
public:
    explicit CCounted(int& deleted) : m_deleted(deleted) {}
    ~CCounted() override { ++m_deleted; }

private:
    // Bound to a local of the test, so the count can still be read after the object is gone.
    int& m_deleted;
};

TEST(IReferenceCountedTest, ReplaceReferenceMovesTheHeldReference)
{
    int deleted = 0;
    CCounted* first = new CCounted(deleted);
    CCounted* second = new CCounted(deleted);
    CCounted* slot = nullptr;

    replaceReference(slot, first);
    EXPECT_EQ(first, slot);
    // One reference comes from new and the second from the slot.
    EXPECT_EQ(2, first->getReferenceCount());

    replaceReference(slot, second);
    EXPECT_EQ(second, slot);
    EXPECT_EQ(1, first->getReferenceCount());
    EXPECT_EQ(2, second->getReferenceCount());

    second->drop(); // the slot holds the last reference now
    // The slot holds the only reference here, so dropping the old object before grabbing the new
    // one would delete the very object being stored.
    replaceReference(slot, slot);
    ASSERT_EQ(0, deleted);
    EXPECT_EQ(1, second->getReferenceCount());

    replaceReference(slot, nullptr);
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ(1, deleted);
    // The slot gave up its share earlier, so this drops the reference from new, the last one.
    first->drop();
    EXPECT_EQ(2, deleted);
}

TEST(IReferenceCountedTest, ReplaceReferenceTakesDerivedPointersForBaseSlots)
{
    int deleted = 0;
    CCounted* object = new CCounted(deleted);
    IReferenceCounted* slot = nullptr;
    replaceReference(slot, object);
    object->drop();
    EXPECT_EQ(0, deleted);
    replaceReference(slot, nullptr);
    EXPECT_EQ(1, deleted);
}

} // namespace
