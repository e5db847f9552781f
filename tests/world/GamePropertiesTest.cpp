/*
 * Checks the property lists that the enumerators build from game records: their length, their
 * labels and types in order, and the addresses that let a caller edit a record through them. An
 * enumerator appends to the list it is given, so a test clears the list where indexes must start
 * at 0 again. Describe turns a list into one text, so a changed order or type shows in a single
 * comparison.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "world/GameProperties.h"

namespace {

TEST(GamePropertiesTest, ListSizesAndDoubleCalls)
{
    TMonsterInfo m;
    TItemInfo it;
    TTerrainInfo t;
    TObjectInfo o;
    TMatInfo mat;
    TSpellInfo sp;
    THeroInfo h;
    TEncounterInfo e;
    struct Row {
        const char* record;
        std::function<void(std::vector<TInfoProperty>&)> enumerate;
        size_t count;
    };
    // An encounter offers no properties: with its count of 0, both calls leave the list empty and
    // the inner loop is skipped.
    const Row rows[] = {
        {"monster", [&](auto& l) { EnumMonsterProperties(l, m); }, 23},
        {"item", [&](auto& l) { EnumItemProperties(l, it); }, 17},
        {"terrain", [&](auto& l) { EnumTerrainProperties(l, t); }, 7},
        {"object", [&](auto& l) { EnumObjectProperties(l, o); }, 6},
        {"material", [&](auto& l) { EnumMatProperties(l, mat); }, 5},
        {"spell", [&](auto& l) { EnumSpellProperties(l, sp); }, 9},
        {"hero", [&](auto& l) { EnumHeroProperties(l, h); }, 4},
        {"encounter", [&](auto& l) { EnumEncounterProperties(l, e); }, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.record);
        std::vector<TInfoProperty> list;
        r.enumerate(list);
        EXPECT_EQ(list.size(), r.count);
        r.enumerate(list);
        // ASSERT stops here on a wrong size, as the loop indexes up to 2 * r.count - 1, which is
        // 45 for the monster's 23.
        ASSERT_EQ(list.size(), 2 * r.count);
        for (size_t i = 0; i < r.count; ++i) {
            EXPECT_EQ(list[i].label, list[i + r.count].label);
            EXPECT_TRUE(list[i].namedValues.empty());
        }
    }
}

std::wstring Describe(const std::vector<TInfoProperty>& list)
{
    std::wstring out;
    for (const TInfoProperty& p : list) {
        out += p.label + L"(" + std::to_wstring(p.type);
        // Zero means no picture and is left out, so picindex gives "picindex(3,1)" but hp just
        // "hp(3)".
        if (p.picture)
            out += L"," + std::to_wstring(p.picture);
        if (p.localized)
            out += L",L";
        out += L") ";
    }
    return out;
}

TEST(GamePropertiesTest, LabelsTypesPicturesAndTexts)
{
    std::vector<TInfoProperty> l;
    // The temporary record dies with this statement, so the addresses in l may not be followed
    // afterwards; Describe reads only the other members.
    EnumMonsterProperties(l, TMonsterInfo());
    EXPECT_EQ(Describe(l), L"name(0,L) named(0,L) nameb(0,L) namem(0,L) namemd(0,L) description(0) brain(0) "
                           L"resnormal(4) resmagic(4) resfire(4) rescold(4) flags(7) picindex(3,1) family(3) hp(3) "
                           L"dmg1(3) dmg2(3) weight(3) dexterity(3) occurence(3) eyesightdist(3) hearingdist(3) "
                           L"smelldist(3) ");
    l.clear();
    EnumItemProperties(l, TItemInfo());
    EXPECT_EQ(Describe(l), L"name(0,L) nameb(0,L) namem(0,L) namemd(0,L) category(4) dmg1(4) dmg2(4) ac(4) flags(7) "
                           L"value(2) durab(3) weight(3) picindex(3,3) invpicindex(3,2) data(2) nutrition(3) "
                           L"occurence(4) ");
    l.clear();
    EnumTerrainProperties(l, TTerrainInfo());
    EnumObjectProperties(l, TObjectInfo());
    EnumMatProperties(l, TMatInfo());
    EXPECT_EQ(Describe(l), L"name(0,L) nameb(0,L) deflocname(0,L) picindex(3,4) flags(4) apmod(3) automapcolor(6) "
                           L"name(0,L) nameb(0,L) picindex(3,5) flags(7) group(3) automapcolor(6) "
                           L"name(0,L) valuemod(8) diffmod(8) rarmod(8) vampmod(8) ");
    l.clear();
    EnumSpellProperties(l, TSpellInfo());
    EnumHeroProperties(l, THeroInfo());
    EXPECT_EQ(Describe(l), L"name(0,L) picstart(3,6) piccount(3) icon(3,7) energyamount(3) focuscostbase(3) "
                           L"needaim(5) neutrality(1) flags(7) pic(3,3) picdead(3,3) picfrozen(3,3) gender(3) ");
}

TEST(GamePropertiesTest, AddressesReachTheRecord)
{
    TMonsterInfo m;
    std::vector<TInfoProperty> l;
    // The writes below pick entries by their position in the order tested above: 0 is name, 11
    // flags, 14 hp and 22 smelldist. Each cast must have the width of its field, or the write
    // would touch a neighbour or leave part of the field unset.
    EnumMonsterProperties(l, m);
    *static_cast<qvstring*>(l[0].address) = L"gloam toad";
    *static_cast<uint8_t*>(l[11].address) = 8;
    *static_cast<uint16_t*>(l[14].address) = 12;
    *static_cast<uint16_t*>(l[22].address) = 3;
    EXPECT_EQ(m.name, L"gloam toad");
    EXPECT_EQ(m.flags, 8);
    EXPECT_EQ(m.hp, 12);
    EXPECT_EQ(m.smelldist, 3);

    TSpellInfo s;
    l.clear();
    // flags has type 7 here as in the monster list, yet it is written as uint16_t and not uint8_t,
    // so the type number alone does not give the width.
    EnumSpellProperties(l, s);
    *static_cast<bool*>(l[6].address) = false;
    *static_cast<int32_t*>(l[7].address) = 2;
    *static_cast<uint16_t*>(l[8].address) = 1;
    EXPECT_FALSE(s.needaim);
    EXPECT_EQ(s.neutrality, 2);
    EXPECT_EQ(s.flags, 1);

    TMatInfo mat;
    l.clear();
    EnumMatProperties(l, mat);
    *static_cast<float*>(l[4].address) = 2.5f;
    EXPECT_FLOAT_EQ(mat.vampmod, 2.5f);
}

} // namespace
