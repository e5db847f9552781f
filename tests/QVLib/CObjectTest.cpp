/*
 * Exercises the runtime type records of CObject, where a class owns a static record that links to
 * the record of its base. Two small classes form the chain CDog, CAnimal, CObject; derivation
 * checks follow it upwards, while class checks accept the object's own record alone. The registry
 * is static state shared by the tests, so the one that fills it also empties it.
 */
#include <gtest/gtest.h>

#include "QVLib/CObject.h"

namespace {

using qv::CObject;
using qv::SRunTimeTypeInfo;

class CAnimal : public CObject {
public:
    static CObject* Make() { return new CAnimal; }
    static const SRunTimeTypeInfo s_Info;
    const SRunTimeTypeInfo* GetRuntimeType() const override { return &s_Info; }
};
const SRunTimeTypeInfo CAnimal::s_Info = {L"CAnimal", &CObject::m_TypeInfo, 0, &CAnimal::Make};

class CDog : public CAnimal {
public:
    static const SRunTimeTypeInfo s_Info;
    const SRunTimeTypeInfo* GetRuntimeType() const override { return &s_Info; }
};
// The link needs just the address of the base record, which is valid even before that record is
// initialised, so the order of these definitions does not matter.
const SRunTimeTypeInfo CDog::s_Info = {L"CDog", &CAnimal::s_Info, 0, nullptr};

class CNoType : public CObject {
public:
    const SRunTimeTypeInfo* GetRuntimeType() const override { return nullptr; }
};

TEST(CObjectTest, RootRecord)
{
    EXPECT_EQ(CObject::m_TypeInfo.m_Name, L"CObject");
    EXPECT_EQ(CObject::m_TypeInfo.m_pBase, nullptr);
    EXPECT_EQ(CObject::m_TypeInfo.m_Reserved, 0u);
    ASSERT_NE(CObject::m_TypeInfo.m_pFactory, nullptr);
    EXPECT_EQ(CObject::m_TypeInfo.m_pFactory(), nullptr);
    EXPECT_TRUE(CObject::m_RegisteredTypes.empty());
}

TEST(CObjectTest, DerivationAndClassTests)
{
    const CDog dog;
    const CAnimal animal;
    const CObject plain;
    struct Row { const CObject* object; const SRunTimeTypeInfo* record; bool derived, isClass; };
    const Row rows[] = {
        {&dog, &CDog::s_Info, true, true},
        {&dog, &CAnimal::s_Info, true, false},
        {&dog, &CObject::m_TypeInfo, true, false},
        {&animal, &CDog::s_Info, false, false},
        {&animal, &CObject::m_TypeInfo, true, false},
        {&plain, &CObject::m_TypeInfo, true, true},
        {&dog, nullptr, false, false},
    };
    for (const Row& r : rows) {
        // The object's record is dereferenced here, so an object that returns a null type cannot
        // be a row; CNoType is checked after the loop instead.
        SCOPED_TRACE(r.object->GetRuntimeType()->m_Name + L" vs " + (r.record ? r.record->m_Name : L"null"));
        EXPECT_EQ(r.object->IsDerivedFrom(r.record), r.derived);
        EXPECT_EQ(CObject::IsDerivedFrom(r.object, r.record), r.derived);
        EXPECT_EQ(r.object->IsClass(r.record), r.isClass);
    }
    // A record with the same name but another address is another class.
    const SRunTimeTypeInfo lookalike = {L"CDog", &CAnimal::s_Info, 0, nullptr};
    EXPECT_FALSE(dog.IsDerivedFrom(&lookalike));
    const CNoType none;
    EXPECT_FALSE(none.IsDerivedFrom(&CObject::m_TypeInfo));
    EXPECT_FALSE(none.IsClass(&CObject::m_TypeInfo));
}

TEST(CObjectTest, RegistryListsEveryCallAndFactoriesMakeObjects)
{
    CObject::RegisterType(&CAnimal::s_Info);
    CObject::RegisterType(&CAnimal::s_Info);
    // Registering the same record twice gives two entries; duplicates are not merged.
    ASSERT_EQ(CObject::m_RegisteredTypes.size(), 2u);
    EXPECT_EQ(CObject::m_RegisteredTypes[1], &CAnimal::s_Info);
    CObject* made = CObject::m_RegisteredTypes[0]->m_pFactory();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsClass(&CAnimal::s_Info));
    // The factory hands over ownership, and deleting through the base pointer relies on a virtual
    // destructor in CObject.
    delete made;
    // RootRecord expects an empty registry and would fail if it ran later with these entries left.
    CObject::m_RegisteredTypes.clear();
}

} // namespace
