// The 32 collision categories through our own contact filter: parents that
// share a bit, self collision, positive and negative groups, the category
// limit.
#include "physics/contacts.h"
#include "physics_test_support.h"
#include "script/error_report.h"

using physics_test::Scene;

namespace {

// Whether the filter lets the first fixtures of two instances' bodies touch.
bool Collide(CInstanceBase* a, CInstanceBase* b)
{
    // Both instances must have a bound fixture before this is called, as their bodies are used
    // without a check. A filter made on the spot will do, because it is asked about nothing but
    // the two fixtures.
    CKinetContactFilter filter;
    return filter.ShouldCollide(Physics_ObjectOf(a)->body->GetFixtureList(), Physics_ObjectOf(b)->body->GetFixtureList());
}

// Entries are handed out in the order objects first bind: object 1 gets entry 0 with bit 1, object
// 2 gets entry 1 with bit 2.
TEST(Categories, PartnersGetBitsAndMasksAndEarlierFixturesAreRefreshed)
{
    Scene scene;
    scene.pairs = {{1, 2}};
    CInstanceBase* a = scene.Add(1, 10, 10);
    CInstanceBase* b = scene.Add(2, 50, 10);
    ASSERT_EQ(scene.world->BindFixture(scene.Box(4, 4, 1), a, 0, 0), 0);
    EXPECT_EQ(scene.world->Category(0).categoryBits, 1u);
    // Object 2 has no bit yet, so there is nothing to put in the mask until it binds.
    EXPECT_EQ(scene.world->Category(0).maskBits, 0u);
    ASSERT_EQ(scene.world->BindFixture(scene.Box(4, 4, 1), b, 0, 0), 0);
    EXPECT_EQ(scene.world->Category(1).categoryBits, 2u);
    EXPECT_EQ(scene.world->Category(1).maskBits, 1u);
    EXPECT_EQ(scene.world->Category(0).maskBits, 2u);
    // The mask is also packed into each fixture's user data. This fixture was made while the mask
    // was still 0, so reading 2 shows that binding b rewrote it as well as the table entry.
    uintptr_t bitsA = Physics_ObjectOf(a)->body->GetFixtureList()->GetUserData().pointer;
    EXPECT_EQ(Physics_FilterMask(bitsA), 2u);
    EXPECT_TRUE(Collide(a, b));
}

struct FamilyCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // Maps a child object to its parent.
    std::map<int32_t, int32_t> parents;
    int32_t object;
    int32_t owner;  // the object whose category it gets
};

class CategoryFamilies : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(CategoryFamilies, ChildSharesItsAncestorsBitOnlyWithTheSamePartnerCount)
{
    const FamilyCase& c = GetParam();
    Scene scene;
    scene.pairs = c.pairs;
    scene.parents = c.parents;
    // A category can be asked for by object index alone, with no instance or bind. The answer is
    // an index into the world's category table, whose entry names the owner.
    int32_t entry = scene.world->CategoryForObject(c.object);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(scene.world->Category(entry).objectIndex, c.owner);
}

// In stops_at_differing_parent, objects 3 and 2 have one partner each but object 1 has two (9 and
// 8), so the walk from 3 climbs to 2 and ends there. In grandchild_walks_up all three have one
// partner, and it reaches 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryFamilies,
    ::testing::Values(FamilyCase{"child_same_count", {{1, 9}, {2, 9}}, {{2, 1}}, 2, 1},
                      FamilyCase{"child_extra_partner", {{1, 9}, {2, 9}, {2, 8}}, {{2, 1}}, 2, 2},
                      FamilyCase{"grandchild_walks_up", {{1, 9}, {2, 9}, {3, 9}}, {{3, 2}, {2, 1}}, 3, 1},
                      FamilyCase{"stops_at_differing_parent", {{1, 9}, {1, 8}, {2, 9}, {3, 9}}, {{3, 2}, {2, 1}}, 3, 2},
                      FamilyCase{"no_parent", {{4, 9}}, {}, 4, 4}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) { return std::string(info.param.name); });

TEST(Categories, SelfCollisionPutsTheOwnBitInTheMask)
{
    Scene scene;
    scene.pairs = {{3, 3}};
    CInstanceBase* a = scene.Add(3, 10, 10);
    CInstanceBase* b = scene.Add(3, 50, 10);
    scene.world->BindFixture(scene.Box(4, 4, 1), a, 0, 0);
    scene.world->BindFixture(scene.Box(4, 4, 1), b, 0, 0);
    // Both instances are of object 3 and share entry 0, so its own bit 1 is the whole mask.
    EXPECT_EQ(scene.world->Category(0).maskBits, 1u);
    EXPECT_TRUE(Collide(a, b));
}

struct GroupCase {
    const char* name;
    int16_t groupA, groupB;
    bool partners;
    bool collide;
};

class CategoryGroups : public ::testing::TestWithParam<GroupCase> {};

// An equal, non-zero group settles the matter by its sign: 3 and 3 collide with empty masks, -3
// and -3 don't even as partners. Groups that differ, or are 0, leave the answer to the masks.
TEST_P(CategoryGroups, GroupsDecideBeforeMasks)
{
    const GroupCase& c = GetParam();
    Scene scene;
    if (c.partners)
        scene.pairs = {{1, 2}};
    CInstanceBase* a = scene.Add(1, 10, 10);
    CInstanceBase* b = scene.Add(2, 50, 10);
    CPhysicsFixture* fa = scene.Box(4, 4, 1);
    CPhysicsFixture* fb = scene.Box(4, 4, 1);
    // The group goes on the definition before the bind, since the bound fixture takes its filter
    // from there. Two definitions are needed to give the sides different groups.
    fa->def.filter.groupIndex = c.groupA;
    fb->def.filter.groupIndex = c.groupB;
    scene.world->BindFixture(fa, a, 0, 0);
    scene.world->BindFixture(fb, b, 0, 0);
    EXPECT_EQ(Collide(a, b), c.collide);
}

INSTANTIATE_TEST_SUITE_P(Cases, CategoryGroups,
                         ::testing::Values(GroupCase{"plus3_without_masks", 3, 3, false, true},
                                           GroupCase{"minus3_with_masks", -3, -3, true, false},
                                           GroupCase{"different_groups_use_masks", 3, -3, true, true},
                                           GroupCase{"different_groups_no_masks", 3, -3, false, false},
                                           GroupCase{"no_group_no_partner", 0, 0, false, false}),
                         [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST(Categories, ThirtyThirdOwnerIsRefusedWithAMessageAndCollidesWithNothing)
{
    Scene scene;
    for (int32_t o = 0; o < 33; ++o)
        scene.pairs.emplace_back(o, 99);
    // The error state is global, so it is put back at the end. Only EXPECT checks stand in
    // between, as a failed ASSERT would return early and skip the restore.
    ErrorState saved = g_ErrorState;
    g_ErrorState.headless = true;
    for (int32_t o = 0; o < 32; ++o)
        EXPECT_EQ(scene.world->CategoryForObject(o), o);
    g_ErrorState.lastError.clear();
    // Objects 0 to 31 have used up the 32 bits of the mask, so object 32 gets -1 instead of an
    // entry.
    EXPECT_EQ(scene.world->CategoryForObject(32), -1);
    EXPECT_NE(g_ErrorState.lastError.find("Unable to assign a collision category for object obj."), std::string::npos)
        << g_ErrorState.lastError;
    g_ErrorState = saved;
}

TEST(Categories, AnEmptyPairListGivesNoCategory)
{
    Scene scene;
    CInstanceBase* a = scene.Add(1, 10, 10);
    CInstanceBase* b = scene.Add(1, 50, 10);
    scene.world->BindFixture(scene.Box(4, 4, 1), a, 0, 0);
    scene.world->BindFixture(scene.Box(4, 4, 1), b, 0, 0);
    // The bind itself succeeds and makes a body. Only the category is absent, and the filter then
    // refuses even two instances of the same object.
    EXPECT_EQ(Physics_ObjectOf(a)->category, -1);
    EXPECT_FALSE(Collide(a, b));
}

}  // namespace
