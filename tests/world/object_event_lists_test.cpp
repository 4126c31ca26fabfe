// Per-event object rows (keyboard rows up to key 255) and collision pairs.
#include "world_test_support.h"

#include <algorithm>
#include <random>

using namespace worldtest;

namespace {

// Checks the two tables ObjectLists_Build derives from event handlers: rows of object indices per
// event type and sub-type, and the list of colliding object pairs. Small fixed families pin exact
// results, and seeded random families are compared with slow answers obtained from HasEvent.
// Objects and handlers are set up before the build, because an object added later does not show in
// the rows until the next one. The last test deletes objects after a build and follows the effect
// on pairs, parent links and instance lists.
class EventListsTest : public WorldTest {};

std::vector<int32_t> Row(int32_t type, int32_t sub)
{
    // The valid length is row.count, so the copy stops there instead of taking the whole of
    // indices.
    const ObjectEventRow& row = ObjectLists_Row(type, sub);
    return std::vector<int32_t>(row.indices.begin(), row.indices.begin() + row.count);
}

TEST_F(EventListsTest, RowsListEveryObjectThatHandlesOrInherits)
{
    CObject* a = MakeObject(0);
    MakeObject(1, 0);        // inherits everything of 0
    CObject* c = MakeObject(2);
    MakeObject(4, 2);        // index 3 has no object
    Object_SetCount(6);      // 5 has no object either
    AddHandler(a, EVENT_STEP, 0);
    AddHandler(a, EVENT_ALARM, 12);
    AddHandler(c, EVENT_KEYBOARD, 200);
    AddHandler(c, EVENT_KEYPRESS, 255);
    AddHandler(c, EVENT_KEYRELEASE, 129);
    AddHandler(c, EVENT_OTHER, 75);
    AddHandler(c, EVENT_DRAW, 0);
    AddHandler(c, EVENT_STEP, 16);
    ObjectLists_Build(false);
    // The last cases expect an empty row, not a failure: a sub-type nobody handles, key 256 just
    // past the last key, and the negative type -1.
    struct Case {
        int32_t type, sub;
        std::vector<int32_t> objects;
    } cases[] = {
        {EVENT_STEP, 0, {0, 1}},        {EVENT_ALARM, 12, {0, 1}},      {EVENT_KEYBOARD, 200, {2, 4}},
        {EVENT_KEYPRESS, 255, {2, 4}},  {EVENT_KEYRELEASE, 129, {2, 4}}, {EVENT_OTHER, 75, {2, 4}},
        {EVENT_DRAW, 0, {2, 4}},        {EVENT_STEP, 16, {2, 4}},       {EVENT_STEP, 1, {}},
        {EVENT_CREATE, 0, {}},          {EVENT_KEYBOARD, 256, {}},      {-1, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Row(c.type, c.sub), c.objects) << c.type << "/" << c.sub;
    // an object added later stays out until the next build
    CObject* late = Object_Lookup(Object_Add());
    // Object_SetCount(6) left slots 0 to 5, so the added object gets index 6 and joins the end of
    // the row after the second build.
    AddHandler(late, EVENT_STEP, 0);
    EXPECT_EQ(Row(EVENT_STEP, 0), (std::vector<int32_t>{0, 1}));
    ObjectLists_Build(false);
    EXPECT_EQ(Row(EVENT_STEP, 0), (std::vector<int32_t>{0, 1, 6}));
}

// Rows are built from one walk over each object's handler tables; they must
// list exactly the objects HasEvent answers for, over random families with
// gaps, deep chains, unloaded handlers and a parent loop made at run time.
TEST_F(EventListsTest, RowsMatchAskingEveryObjectAboutEverySubType)
{
    // lastSub is the highest sub-type tried for a type, both when handlers are drawn and when rows
    // are compared.
    const struct {
        int32_t type, lastSub;
    } kinds[] = {{EVENT_CREATE, 0}, {EVENT_ALARM, 12}, {EVENT_STEP, 16}, {EVENT_KEYBOARD, 255},
                 {EVENT_OTHER, 128}, {EVENT_DRAW, 0}, {EVENT_KEYRELEASE, 255}};
    for (bool parentLoop : {false, true}) {
        World_FreeAll();
        Object_Init();
        // Fixed seeds give the same families on each run, so a failure can be repeated.
        std::mt19937 rng(parentLoop ? 11 : 12);
        const int32_t objects = 90;
        Object_SetCount(objects);
        // About one index in eight stays a gap. A parent is drawn below the object's own index, so
        // these families have no loop yet, though a parent may itself be a gap. The i > 0 test
        // also keeps the modulo from dividing by zero.
        for (int32_t i = 0; i < objects; ++i)
            if (rng() % 8 != 0)
                MakeObject(i, i > 0 && rng() % 3 != 0 ? static_cast<int32_t>(rng() % i) : -1);
        // Closes the loop 6 -> 41 -> 20 -> 6, provided those three indices hold objects; a gap
        // among them leaves the chain open.
        if (parentLoop)
            for (int32_t i : {6, 20, 41})
                if (CObject* o = Object_Lookup(i))
                    o->parentIndex = i == 6 ? 41 : (i == 20 ? 6 : 20);
        // The parent indices above were written straight into the objects, so the change is
        // announced here before handlers are added and asked for.
        Object_HandlersChanged();
        for (int32_t i = 0; i < objects; ++i) {
            CObject* o = Object_Lookup(i);
            // The limit is drawn again on each pass, so an object gets at most four handlers and
            // usually fewer.
            for (uint32_t k = 0; o != nullptr && k < rng() % 5; ++k) {
                const auto& kind = kinds[rng() % std::size(kinds)];
                const int32_t sub = static_cast<int32_t>(rng() % (kind.lastSub + 1));
                if (rng() % 6 == 0)
                    o->GetEventSlot(kind.type, sub);  // a slot without code
                else
                    AddHandler(o, kind.type, sub);
            }
        }
        ObjectLists_Build(false);
        for (const auto& kind : kinds)
            for (int32_t sub = 0; sub <= kind.lastSub; ++sub) {
                // Filled in rising index order, and the vectors are compared element by element,
                // so a row with the right objects in another order fails too.
                std::vector<int32_t> want;
                for (int32_t i = 0; i < objects; ++i)
                    if (CObject* o = Object_Lookup(i); o != nullptr && o->HasEvent(kind.type, sub) != nullptr)
                        want.push_back(i);
                EXPECT_EQ(Row(kind.type, sub), want) << kind.type << "/" << sub << (parentLoop ? " with a parent loop" : "");
            }
    }
}

// One collision setup: handlers are what gets installed, pairs what the build must store, in order
// and with the handling object first.
struct PairCase {
    const char* label;
    std::vector<std::pair<int32_t, int32_t>> handlers;  // (object, other)
    std::vector<std::pair<int32_t, int32_t>> pairs;
};

TEST_F(EventListsTest, CollisionPairsAreStoredOnce)
{
    // When 3 and 5 handle each other, object 3 is met first and gives (3, 5), and the mirrored
    // handler adds nothing. With a handler on 5 alone the pair stays (5, 3); it is not sorted. In
    // the last case object 2 is a child of 1, so the handler of 0 for 1 yields (0, 2) as well.
    const PairCase cases[] = {
        {"both handle each other", {{3, 5}, {5, 3}}, {{3, 5}}},
        {"only the larger index handles", {{5, 3}}, {{5, 3}}},
        {"self collision", {{4, 4}}, {{4, 4}}},
        {"handler for a missing object", {{3, 7}}, {}},
        {"handler for a parent reaches its child", {{0, 1}}, {{0, 1}, {0, 2}}},
    };
    for (const PairCase& c : cases) {
        World_FreeAll();
        Object_Init();
        Object_SetCount(8);
        for (int32_t i : {0, 1, 3, 4, 5})
            MakeObject(i);
        // Indices 6 and 7 are inside the table but hold no object, which the missing-object case
        // relies on.
        MakeObject(2, 1);
        for (auto [object, other] : c.handlers)
            AddHandler(Object_Lookup(object), EVENT_COLLISION, other);
        ObjectLists_Build(false);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const CollisionPair& p : ObjectLists_Pairs()) {
            got.emplace_back(p.a, p.b);
            EXPECT_EQ(p.active, 1);
            EXPECT_EQ(p.objectA, Object_Lookup(p.a));
            EXPECT_TRUE(p.objectA->flags & OBJECT_FLAG_COLLISION_PAIR);
            EXPECT_TRUE(p.objectB->flags & OBJECT_FLAG_COLLISION_PAIR);
        }
        EXPECT_EQ(got, c.pairs) << c.label;
        // Collision handlers go into the pair list and leave their rows empty; object 3 has such a
        // handler in the first case and still no row entry appears.
        EXPECT_EQ(Row(EVENT_COLLISION, 3).size(), 0u);
    }
}

// The pairs come from each object's own collision handlers; they must be the
// pairs, in the order, that asking every object about every other gives.
std::vector<std::pair<int32_t, int32_t>> PairsByAskingEveryObject()
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    const int32_t count = Object_Count();
    for (int32_t i = 0; i < count; ++i) {
        CObject* oi = Object_Lookup(i);
        // The null test sits in the loop condition, so a gap at i skips the whole inner loop.
        for (int32_t j = 0; oi != nullptr && j < count; ++j) {
            if (oi->HasEvent(EVENT_COLLISION, j) == nullptr || Object_Lookup(j) == nullptr)
                continue;
            // The key ignores direction but the stored pair keeps it. If 5 handles 3 and 3 does
            // not handle 5, (5, 3) is stored; if 3 came first with (3, 5), the later (5, 3) has
            // the same key and is dropped.
            const auto key = std::make_pair(std::min(i, j), std::max(i, j));
            bool known = false;
            // A linear search over a vector, not a set, keeps the pairs in the order of discovery,
            // which the caller compares as well.
            for (auto [a, b] : pairs)
                known = known || (std::min(a, b) == key.first && std::max(a, b) == key.second);
            if (!known)
                pairs.emplace_back(i, j);
        }
    }
    return pairs;
}

TEST_F(EventListsTest, CollisionPairsMatchAskingEveryObjectAboutEveryOther)
{
    struct Case {
        const char* label;
        uint32_t seed;
        int32_t objects;
        bool parentLoop;
    } cases[] = {
        {"small families", 1, 40, false},
        {"deep chains", 2, 120, false},
        {"many handlers", 3, 200, false},
        {"parent loop made at run time", 4, 60, true},
    };
    for (const Case& c : cases) {
        World_FreeAll();
        Object_Init();
        std::mt19937 rng(c.seed);
        Object_SetCount(c.objects);
        for (int32_t i = 0; i < c.objects; ++i) {
            if (rng() % 9 == 0)
                continue;  // a gap: no object at this index
            // parents anywhere below, some missing, some chained deep
            const int32_t parent = i > 0 && rng() % 3 != 0 ? static_cast<int32_t>(rng() % i) : -1;
            MakeObject(i, parent);
        }
        // Makes the loop 5 -> 30 -> 17 -> 5 when the three objects exist. Any walk up the parents
        // has to end even so.
        if (c.parentLoop)
            for (int32_t i : {5, 17, 30})
                if (CObject* o = Object_Lookup(i))
                    o->parentIndex = i == 5 ? 30 : (i == 17 ? 5 : 17);
        Object_HandlersChanged();
        for (int32_t i = 0; i < c.objects; ++i) {
            CObject* o = Object_Lookup(i);
            for (uint32_t k = 0; o != nullptr && k < rng() % 4; ++k)
                AddHandler(o, EVENT_COLLISION, static_cast<int32_t>(rng() % (c.objects + 5)));  // some past the table
        }
        const auto want = PairsByAskingEveryObject();
        // Without this, a seed that gave no pairs would let the comparison pass by matching two
        // empty lists.
        ASSERT_FALSE(want.empty()) << c.label;
        ObjectLists_Build(false);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const CollisionPair& p : ObjectLists_Pairs())
            got.emplace_back(p.a, p.b);
        EXPECT_EQ(got, want) << c.label;
        // collision-tree mode marks exactly the objects of those pairs (and
        // handlers that name a missing object mark their owner)
        for (int32_t i = 0; i < c.objects; ++i)
            if (CObject* o = Object_Lookup(i))
                o->flags &= ~OBJECT_FLAG_COLLISION_PAIR;
        // The flags left by the first build were cleared just above, so a flag seen below comes
        // from this build.
        ObjectLists_Build(true);
        std::vector<bool> marked(static_cast<size_t>(c.objects), false);
        for (int32_t i = 0; i < c.objects; ++i) {
            CObject* oi = Object_Lookup(i);
            // Indices from c.objects upward are not asked about. A handler for one of the five
            // possible indices past the table must therefore not mark its owner, while one for a
            // gap inside the table must.
            for (int32_t j = 0; oi != nullptr && j < c.objects; ++j)
                if (oi->HasEvent(EVENT_COLLISION, j) != nullptr) {
                    marked[i] = true;
                    if (Object_Lookup(j) != nullptr)
                        marked[j] = true;
                }
        }
        for (int32_t i = 0; i < c.objects; ++i) {
            if (CObject* o = Object_Lookup(i)) {
                EXPECT_EQ((o->flags & OBJECT_FLAG_COLLISION_PAIR) != 0, marked[i]) << c.label << " object " << i;
            }
        }
    }
}

TEST_F(EventListsTest, CollisionTreeModeOnlyMarksObjectsUnlessAllUsePhysics)
{
    CObject* a = MakeObject(0);
    CObject* b = MakeObject(1);
    CObject* c = MakeObject(2);
    AddHandler(a, EVENT_COLLISION, 1);
    ObjectLists_Build(true);
    EXPECT_TRUE(ObjectLists_Pairs().empty());
    EXPECT_TRUE(a->flags & OBJECT_FLAG_COLLISION_PAIR);
    EXPECT_TRUE(b->flags & OBJECT_FLAG_COLLISION_PAIR);
    EXPECT_FALSE(c->flags & OBJECT_FLAG_COLLISION_PAIR);
    // Object 2 is included although it has no handler: the switch back to stored pairs is tested
    // with physics on for the whole table.
    for (CObject* o : {a, b, c})
        o->physicsEnabled = true;
    ObjectLists_Build(true);
    ASSERT_EQ(ObjectLists_Pairs().size(), 1u);
    EXPECT_EQ(ObjectLists_Pairs()[0].a, 0);
    EXPECT_EQ(ObjectLists_Pairs()[0].b, 1);
}

}  // namespace

namespace {

// The family is the chain 0 <- 1 <- 2, and the object deleted first is the middle one, so both a
// parent and a child have links to it that must be dropped.
TEST_F(EventListsTest, DeletingAnObjectLeavesNoDanglingPairsOrInstanceLinks)
{
    CObject* a = MakeObject(0);
    MakeObject(1, 0);
    MakeObject(2, 1);
    AddHandler(a, EVENT_COLLISION, 1);
    ObjectLists_Build(false);
    ASSERT_FALSE(ObjectLists_Pairs().empty());
    CInstance* middle = MakeInstance(100001, 1);
    CInstance* leaf = MakeInstance(100002, 2);
    // The change is applied later by Instance_ApplyObjectChanges, so the deletion below falls
    // between request and change.
    middle->ChangeObject(0);  // pending change remembers object 1
    EXPECT_TRUE(Object_Delete(1));
    // The pending change must not keep a pointer to the deleted object, because applying it comes
    // next.
    EXPECT_EQ(middle->i_previousobject, nullptr);
    Instance_ApplyObjectChanges();
    for (const CollisionPair& p : ObjectLists_Pairs()) {
        // Pairs stay in the list and are switched off instead of removed. For (0, 1), active
        // becomes 0 and objectB null, while objectA still points at object 0.
        const bool touches = p.a == 1 || p.b == 1;
        EXPECT_EQ(p.active, touches ? 0 : 1) << p.a << "," << p.b;
        EXPECT_EQ(p.objectA == nullptr, p.a == 1) << p.a << "," << p.b;
        EXPECT_EQ(p.objectB == nullptr, p.b == 1) << p.a << "," << p.b;
    }
    EXPECT_EQ(Object_Lookup(2)->parent, nullptr);
    // The pointer is cleared but the index keeps its old value, so parentIndex alone does not
    // prove that a parent exists.
    EXPECT_EQ(Object_Lookup(2)->parentIndex, 1);
    EXPECT_EQ(leaf->i_object, Object_Lookup(2));
    // the leaf left the root's list with its deleted parent; the middle
    // instance now belongs to the root
    EXPECT_EQ(a->instancesWithChildren.Instances(), std::vector<CInstance*>{middle});
    EXPECT_EQ(Row(EVENT_COLLISION, 0).size(), 0u);
    // Removal has to work for an instance whose object lost its parent, and removing the second
    // instance must empty the root's list.
    EXPECT_TRUE(InstanceMap_Remove(100002));
    EXPECT_TRUE(InstanceMap_Remove(100001));
    EXPECT_TRUE(a->instancesWithChildren.empty());
    // an instance changing into an object that is then deleted ends with none
    CInstance* late = MakeInstance(100003, 0);
    // This time the target of the pending change is deleted, not the object being left.
    late->ChangeObject(2);
    EXPECT_TRUE(Object_Delete(2));
    Instance_ApplyObjectChanges();
    EXPECT_EQ(late->i_object, nullptr);
    EXPECT_TRUE(a->instances.empty());
}

}  // namespace
