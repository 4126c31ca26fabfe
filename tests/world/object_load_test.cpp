// Reading object chunks: defaults, physics by version, gaps, names, parent
// cycles and malformed chunks; the object table operations.
#include "object_chunk_builder.h"
#include "world_test_support.h"

using namespace worldtest;

namespace {

// Feeds built object chunks to Object_LoadChunk and checks the resulting object table: fields by
// format version, event handlers, parent links, code list and the calls that add and delete
// objects. Good input is described with ObjectSpec and goes through Load, which builds a new image
// each time. Bad input starts from a good image with one word patched or a few bytes replaced. A
// load that fails must explain itself in the error text, and the fixed bad cases must also leave
// the table empty.
class ObjectLoadTest : public WorldTest {
protected:
    bool Load(const std::vector<ObjectSpec>& objects, int32_t version, std::string* error, bool haveCode = true)
    {
        img = ImageBuilder();
        // The chunk is the last thing written, so its length is the end of the image minus this
        // offset.
        uint32_t payload = BuildObjectChunk(img, objects, version);
        return Object_LoadChunk(img.bytes.data() + payload, img.Here() - payload, img.bytes.data(), img.Here(), version,
                                haveCode, error);
    }
    // A member, not a local of Load, so the image bytes stay in place until the next Load or the
    // end of the test.
    ImageBuilder img;
};

TEST_F(ObjectLoadTest, RecordsLoadWithGapsNamesAndSpriteBits)
{
    std::vector<ObjectSpec> objects(4);
    objects[0].name = "obj_a";
    objects[0].sprite = static_cast<int32_t>(0x80000003u);  // bit 31 is not part of the index
    objects[0].solid = true;
    objects[0].depth = -20;
    objects[1].present = false;
    objects[2].name = "obj_c";
    objects[2].parent = 0;
    objects[2].visible = false;
    objects[2].persistent = true;
    objects[2].mask = 4;
    objects[2].handlers = {{EVENT_STEP, 0, 0}, {EVENT_KEYPRESS, 200, 1}, {EVENT_ALARM, 12, 2}};
    // The two sprite values mark a boundary: 0x80000003 loses bit 31 and loads as 3, while
    // 0xF0000000 passes through unchanged.
    objects[3].sprite = static_cast<int32_t>(0xF0000000u);  // high bits set: kept as is
    std::string error;
    ASSERT_TRUE(Load(objects, 9, &error)) << error;
    // The gap at index 1 counts, so the count is the table size and not the number of live
    // objects.
    EXPECT_EQ(Object_Count(), 4);
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    CObject* a = Object_Lookup(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->spriteIndex, 3);
    // The collisions flag is expected on both named objects though no ObjectSpec field asks for
    // it.
    EXPECT_EQ(a->flags, OBJECT_FLAG_SOLID | OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS);
    EXPECT_EQ(a->depth, -20);
    CObject* c = Object_Lookup(2);
    EXPECT_EQ(c->parent, a);
    EXPECT_EQ(c->flags, OBJECT_FLAG_PERSISTENT | OBJECT_FLAG_COLLISIONS);
    EXPECT_EQ(c->maskIndex, 4);
    ASSERT_NE(c->FindEvent(EVENT_STEP, 0), nullptr);
    ASSERT_NE(c->FindEvent(EVENT_KEYPRESS, 200), nullptr);
    EXPECT_NE(c->FindEvent(EVENT_ALARM, 12), nullptr);
    EXPECT_EQ(c->FindEvent(EVENT_KEYPRESS, 199), nullptr);
    // Slots are indexed by sub-type, so a handler for key 200 needs 201 of them; the empty slot
    // 199 reads as no handler.
    EXPECT_EQ(c->events[EVENT_KEYPRESS].size(), 201u);
    EXPECT_EQ(c->FindEvent(EVENT_STEP, 0)->code->codeIndex, 0);
    EXPECT_EQ(Object_Lookup(3)->spriteIndex, static_cast<int32_t>(0xF0000000u));
    // An empty name is written as offset 0, which loads as having no name.
    EXPECT_FALSE(Object_Lookup(3)->hasName);
    EXPECT_EQ(Object_Find("obj_c"), 2);
    // The search distinguishes upper and lower case.
    EXPECT_EQ(Object_Find("OBJ_C"), -1);
    EXPECT_EQ(Object_Find("nothing"), -1);
    EXPECT_TRUE(Object_Prepare());
}

// Collision sub-types are object indices: each object keeps only the
// handlers it has, found by the other object's index in any load order, so a
// handler for a high index costs no more than one for a low index.
TEST_F(ObjectLoadTest, CollisionHandlersAreKeptByTheOtherObjectsIndex)
{
    std::vector<ObjectSpec> objects(2);
    // The indices are deliberately out of order, and 99999 is the highest accepted: the malformed
    // cases below refuse 100000.
    objects[0].handlers = {{EVENT_COLLISION, 99999, 0}, {EVENT_COLLISION, 5, 1}, {EVENT_COLLISION, 700, 2},
                           {EVENT_COLLISION, 5, 3}};  // the last load of an entry wins
    std::string error;
    ASSERT_TRUE(Load(objects, 9, &error)) << error;
    CObject* a = Object_Lookup(0);
    // Besides the real entries this asks for direct neighbours, 6 and 99998, where a search that
    // returned the nearest entry would show up.
    struct Case {
        int32_t other;
        int32_t code;  // -1: no handler
    } cases[] = {{5, 3}, {700, 2}, {99999, 0}, {0, -1}, {6, -1}, {99998, -1}};
    for (const Case& c : cases) {
        CEvent* e = a->FindEvent(EVENT_COLLISION, c.other);
        EXPECT_EQ(e == nullptr ? -1 : e->code->codeIndex, c.code) << c.other;
    }
    // Four entries give three handlers, because the second one for object 5 replaces the first.
    // They live in collisionEvents, and the slot table for this type stays empty.
    EXPECT_EQ(a->collisionEvents.size(), 3u);
    EXPECT_TRUE(a->events[EVENT_COLLISION].empty());
    EXPECT_EQ(Object_Lookup(1)->FindEvent(EVENT_COLLISION, 5), nullptr);
    EXPECT_TRUE(Object_Prepare());
}

TEST_F(ObjectLoadTest, PhysicsFieldsFollowTheFormatVersion)
{
    ObjectSpec o;
    o.physics = true;
    o.points = {1, 2, 3, 4};
    // Version 5 records hold no physics, so the loader's defaults show. Version 8 has the points
    // but not friction, awake and kinematic, which keep those defaults. Version 9 reads them too.
    // The ObjectSpec values differ from the defaults in these three fields, so a field read or
    // skipped by mistake is noticed.
    struct Case {
        int32_t version;
        bool enabled;
        float friction;
        bool awake, kinematic;
        size_t points;
    } cases[] = {{5, false, 0.2f, true, false, 0}, {8, true, 0.2f, true, false, 2}, {9, true, 0.7f, false, true, 2}};
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(Load({o}, c.version, &error)) << error;
        CObject* obj = Object_Lookup(0);
        EXPECT_EQ(obj->physicsEnabled, c.enabled) << c.version;
        EXPECT_EQ(obj->physicsFriction, c.friction) << c.version;
        EXPECT_EQ(obj->physicsAwake, c.awake) << c.version;
        EXPECT_EQ(obj->physicsKinematic, c.kinematic) << c.version;
        ASSERT_EQ(obj->physicsPoints.size(), c.points) << c.version;
        if (c.points > 0) {
            // The floats 1, 2, 3, 4 form the pairs (1, 2) and (3, 4), so the second point is (3,
            // 4).
            EXPECT_EQ(obj->physicsPoints[1].x, 3.0f);
            EXPECT_EQ(obj->physicsPoints[1].y, 4.0f);
            EXPECT_EQ(obj->physicsDensity, 0.5f);
            EXPECT_EQ(obj->physicsLinearDamping, 0.25f);
        }
    }
}

TEST_F(ObjectLoadTest, HandlerCodeLeavesTheCodeListWithItsObjects)
{
    ObjectSpec o;
    o.handlers = {{EVENT_CREATE, 0, 0}, {EVENT_STEP, 0, 1}, {EVENT_STEP, 0, 2}};  // step 0 twice: last wins
    const int32_t before = Code_ListCount();
    std::string error;
    ASSERT_TRUE(Load({o, o}, 9, &error)) << error;
    // Two objects with three handlers each add 4, not 6: the second step handler replaces the
    // first, whose code must leave the list as well.
    EXPECT_EQ(Code_ListCount(), before + 4);
    EXPECT_EQ(Object_Lookup(1)->FindEvent(EVENT_STEP, 0)->code->codeIndex, 2);
    Object_FreeAll();
    EXPECT_EQ(Code_ListCount(), before);
}

TEST_F(ObjectLoadTest, WithoutCompiledCodeNoHandlerIsLoaded)
{
    ObjectSpec o;
    o.handlers = {{EVENT_CREATE, 0, 0}, {EVENT_STEP, 0, 1}};
    std::string error;
    // The chunk still lists both handlers; passing false for haveCode is what keeps them out of
    // the object.
    ASSERT_TRUE(Load({o}, 9, &error, false)) << error;
    EXPECT_EQ(Object_Lookup(0)->HasEvent(EVENT_CREATE, 0), nullptr);
    EXPECT_EQ(Object_Lookup(0)->HasEvent(EVENT_STEP, 0), nullptr);
}

TEST_F(ObjectLoadTest, ParentCyclesFailTheLoadWithAClearMessage)
{
    // In the loop case object 0 is sound and 1 -> 2 -> 3 -> 1 never reaches a root. In the
    // missing-object case index 7 is outside a table of three; the walk simply ends there, so the
    // load succeeds.
    struct Case {
        const char* label;
        std::vector<int32_t> parents;
        bool ok;
    } cases[] = {
        {"chain", {-1, 0, 1, 2}, true},
        {"self", {0}, false},
        {"pair", {1, 0}, false},
        {"loop below a chain", {-1, 2, 3, 1}, false},
        {"parent is a missing object", {-1, 7, 1}, true},
    };
    for (const Case& c : cases) {
        std::vector<ObjectSpec> objects(c.parents.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            objects[i].parent = c.parents[i];
            objects[i].name = std::string("o") + std::to_string(i);
        }
        std::string error;
        EXPECT_EQ(Load(objects, 9, &error), c.ok) << c.label;
        if (!c.ok) {
            EXPECT_NE(error.find("the object parents form a loop"), std::string::npos) << c.label << ": " << error;
            // One loop refuses the whole chunk, including objects that are not part of it, and
            // Object_Prepare then reports failure.
            EXPECT_EQ(Object_Count(), 0) << c.label;
            EXPECT_FALSE(Object_Prepare()) << c.label;
        } else {
            EXPECT_TRUE(Object_Prepare()) << c.label;
        }
    }
}

TEST_F(ObjectLoadTest, MalformedChunksAreRefused)
{
    ObjectSpec o;
    o.name = "obj";
    o.handlers = {{EVENT_STEP, 0, 3}};
    ImageBuilder good;
    uint32_t payload = BuildObjectChunk(good, {o}, 9);
    auto word = [&](uint32_t at) {
        uint32_t v;
        std::memcpy(&v, &good.bytes[at], 4);
        return v;
    };
    // The payload starts with the object count, so the first record offset is at payload + 4.
    const uint32_t record = word(payload + 4);
    // In a version 9 record without points the event type count is at byte 80 and the list offsets
    // start at 84. The inner word finds the step list; adding 4 skips its count and gives the
    // first entry.
    const uint32_t stepEntry = word(word(record + 84 + 4 * EVENT_STEP) + 4);
    struct Case {
        const char* label;
        uint32_t at;      // offset patched
        uint32_t value;   // new word
        // The short-chunk case writes back the count already there, so its fault is the length of
        // 2, less than the count word itself.
        uint32_t length;  // payload length given (0 = the real one)
    } cases[] = {
        {"entry count past the chunk", payload, 1000, 0},
        {"short chunk", payload, 1, 2},
        {"record past the image", payload + 4, 0x7FFFFFF0u, 0},
        {"name past the image", record, 0xFFFFFF00u, 0},
        {"event-type count above twelve", record + 80, 13, 0},
        {"event list past the image", record + 84 + 4 * EVENT_STEP, 0xFFFFFFF0u, 0},
        {"physics point count past the image", record + 64, 0x40000000u, 0},
        {"event sub-type beyond any object index", stepEntry, 100000, 0},
        {"event action past the image", stepEntry + 8, 0xFFFFFFF0u, 0},
    };
    for (const Case& c : cases) {
        // Each case patches a new copy, so one fault is tested at a time.
        ImageBuilder img = good;
        img.Patch(c.at, c.value);
        std::string error;
        const uint32_t length = c.length != 0 ? c.length : img.Here() - payload;
        EXPECT_FALSE(Object_LoadChunk(img.bytes.data() + payload, length, img.bytes.data(), img.Here(), 9, true, &error))
            << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        EXPECT_EQ(Object_Count(), 0) << c.label;
    }
}

TEST_F(ObjectLoadTest, CorruptedChunksNeverReadOutsideTheImage)
{
    std::vector<ObjectSpec> objects(3);
    objects[0].name = "a";
    objects[0].physics = true;
    objects[0].points = {1, 2, 3, 4};
    objects[1].parent = 0;
    objects[1].handlers = {{EVENT_STEP, 0, 1}, {EVENT_COLLISION, 2, 2}, {EVENT_KEYPRESS, 65, 3}};
    objects[2].name = "c";
    ImageBuilder good;
    const uint32_t payload = BuildObjectChunk(good, objects, 9);
    uint32_t seed = 12345;
    // A fixed seed and wrapping unsigned arithmetic make the 2000 rounds the same on each run.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 2000; ++round) {
        // an exact-size copy, so reading past the end is caught by the sanitizer
        std::vector<uint8_t> bytes = good.bytes;
        for (int flips = 1 + static_cast<int>(next() % 4); flips > 0; --flips) {
            // Starts at 8 because the first eight bytes of the image are never used.
            const uint32_t at = 8 + next() % (static_cast<uint32_t>(bytes.size()) - 8);
            // The byte is taken from bit 16 upward, since the low bits of such a generator repeat
            // after a short period.
            bytes[at] = static_cast<uint8_t>(next() >> 16);
        }
        std::string error;
        const bool ok = Object_LoadChunk(bytes.data() + payload, static_cast<uint32_t>(bytes.size()) - payload,
                                         bytes.data(), static_cast<uint32_t>(bytes.size()), 9, true, &error);
        // Damage may be harmless, for example in a name or a density, so success is allowed; a
        // refusal without an error text is not.
        EXPECT_TRUE(ok || !error.empty());
        int32_t where;
        // A changed parent word can close a loop, and a load that reports success must have caught
        // it. After a failed load the search is not run.
        EXPECT_FALSE(ok && Object_FindParentCycle(&where));
        Object_FreeAll();
    }
}

TEST_F(ObjectLoadTest, AddedAndDeletedObjects)
{
    std::vector<ObjectSpec> objects(10);
    std::string error;
    ASSERT_TRUE(Load(objects, 9, &error)) << error;
    EXPECT_EQ(Object_Add(), 10);
    EXPECT_EQ(Object_Add(), 11);
    EXPECT_STREQ(Object_GetName(11), "__newobject11");
    EXPECT_EQ(Object_Find("__newobject10"), 10);
    // Deleting the last object leaves its slot behind: the name reads as undefined, yet the count
    // stays 12 and the next object gets 12.
    EXPECT_TRUE(Object_Delete(11));
    EXPECT_STREQ(Object_GetName(11), "<undefined>");
    EXPECT_EQ(Object_Count(), 12);
    EXPECT_EQ(Object_Add(), 12);  // indices are not reused
}

}  // namespace
