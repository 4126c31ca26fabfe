// Texts naming events in error reports: descriptions, short names, key,
// mouse, other and async names, and the report of a failing collision handler.
#include "world_test_support.h"

using namespace worldtest;

namespace {

// The first two tests compare the texts for tables of (type, sub) pairs, and the second also asks
// the key, mouse, other and async lookups directly. Collision texts contain an object's name, so
// the objects are made before the lookups. The last test performs a real event through
// PerformInstanceEvent and builds the error report inside the running handler, then builds it
// again after the event to see that nothing of it remains.
class EventNamesTest : public WorldTest {};

TEST_F(EventNamesTest, DescriptionsOfEveryEventType)
{
    // Collision sub 5 finds this object's name, while sub 6 has no object made for it here and
    // gives <undefined>.
    MakeObject(5, -1, "obj_wall");
    // What sub means depends on type: an alarm number, an object index, a key code or a row of a
    // name table. The step text starts with a space and ends in the bare number, so sub 2 gives "
    // Step Event2". Type -3 covers a value below the valid range.
    struct Case {
        int32_t type, sub;
        const char* text;
    } cases[] = {
        {EVENT_CREATE, 0, "Create Event"},
        {EVENT_DESTROY, 0, "Destroy Event"},
        {EVENT_ALARM, 11, "Alarm Event for alarm 11"},
        {EVENT_STEP, 2, " Step Event2"},
        {EVENT_COLLISION, 5, "Collision Event with obj_wall"},
        {EVENT_COLLISION, 6, "Collision Event with <undefined>"},
        {EVENT_KEYBOARD, 65, "Keyboard Event for A-key Key"},
        {EVENT_KEYBOARD, 200, "Keyboard Event for <unknown> Key"},
        {EVENT_MOUSE, 10, "Mouse Event for Mouse Enter"},
        {EVENT_MOUSE, 28, "Mouse Event for Joystick 1 Button 8"},
        {EVENT_MOUSE, 20, "Mouse Event for <unknown>"},
        {EVENT_OTHER, 25, "Other Event: User Defined 15"},
        {EVENT_OTHER, 62, "Async Event: HTTP"},
        {EVENT_OTHER, 64, "Async Event: <unknown>"},
        {EVENT_DRAW, 64, "Draw Event"},
        {EVENT_KEYPRESS, 65, "Key Press Event for A-key Key"},
        {EVENT_KEYRELEASE, 112, "Key Release Event for F1 Key"},
        {EVENT_UNUSED, 0, "<Unknown Event>"},
        {-3, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Event_GetDescription(c.type, c.sub), c.text) << c.type << "/" << c.sub;
}

TEST_F(EventNamesTest, ShortNamesAndTheNameTables)
{
    MakeObject(2, -1, "obj_ball");
    // Unlike the descriptions, these names spell out the step kinds 0, 1 and 2, and a collision is
    // just the other object's name.
    struct Case {
        int32_t type, sub;
        const char* text;
    } cases[] = {
        {EVENT_ALARM, 3, "Alarm 3"},       {EVENT_STEP, 0, "Step"},          {EVENT_STEP, 1, "BeginStep"},
        {EVENT_STEP, 2, "EndStep"},        {EVENT_COLLISION, 2, "obj_ball"}, {EVENT_OTHER, 58, "Animation Update"},
        {EVENT_OTHER, 75, "System Event"}, {EVENT_KEYPRESS, 32, "press <Space>"},
        {EVENT_KEYRELEASE, 98, "release Keypad-2"}, {EVENT_DRAW, 0, "Draw"}, {99, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Event_GetName(c.type, c.sub), c.text) << c.type << "/" << c.sub;
    struct Key {
        int32_t key;
        const char* name;
    } keys[] = {{0, "<no key>"}, {1, "<any key>"}, {48, "0-key"}, {90, "Z-key"},   {96, "Keypad-0"},
                {105, "Keypad-9"}, {106, "Keypad *"}, {108, "<unknown>"}, {123, "F12"}, {255, "<unknown>"}};
    for (const Key& k : keys)
        EXPECT_EQ(Event_GetKeyName(k.key), k.name) << k.key;
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    EXPECT_STREQ(Event_GetMouseName(43), "Joystick 2 Button 8");
    EXPECT_STREQ(Event_GetMouseName(58), "Glob Middle Released");
    EXPECT_EQ(Event_GetOtherName(47), "Outside View 7");
    // 26 directly follows 25, the row of User Defined 15, and has no name.
    EXPECT_EQ(Event_GetOtherName(26), "<unknown>");
    EXPECT_STREQ(Event_GetAsyncName(65), "<unknown>");
}

TEST_F(EventNamesTest, ReportOfAFailingCollisionHandlerNamesTheCollision)
{
    MakeObject(0, -1, "obj_player");
    MakeObject(1, -1, "obj_parent_wall");
    MakeObject(2, 1, "obj_wall");
    // The handler is registered for the parent, object 1, but the event below is performed with
    // the wall's own index 2. It must be found through the parent, and the report must still name
    // obj_wall.
    AddHandler(Object_Lookup(0), EVENT_COLLISION, 1);
    std::string report;
    // The report is built while the handler runs, since that is when a current event exists to be
    // named.
    HandlerBody() = [&](CInstance*, CInstance*) { report = Error_BuildReport("boom", true); };
    CInstance* player = MakeInstance(100001, 0);
    CInstance* wall = MakeInstance(100002, 2);
    PerformInstanceEvent(player, wall, EVENT_COLLISION, 2);
    // An empty report, left if the handler did not run, fails here; the check after this one would
    // pass with it.
    EXPECT_NE(report.find("of Collision Event with obj_wall\nfor object obj_player:"), std::string::npos) << report;
    EXPECT_EQ(report.find("Step Event"), std::string::npos);
    // outside every handler the report names no shader
    const std::string outside = Error_BuildReport("boom", true);
    EXPECT_EQ(outside.find("Shader"), std::string::npos) << outside;
    EXPECT_NE(outside.find("for object <undefined>:"), std::string::npos) << outside;
}

}  // namespace
