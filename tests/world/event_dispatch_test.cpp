// Handler lookup through parents, the nesting limit, the current-event state
// in nested events, event_inherited, the room-change gate and timelines.
#include <cstring>

#include "core/console.h"
#include "core/hook_table.h"
#include "core/rvalue.h"
#include "world/builtins/resource_builtins.h"
#include "world/draw/room_draw.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world_test_support.h"

using namespace worldtest;

namespace {

class DispatchTest : public WorldTest {};

struct Seen {
    int32_t type, number, object;
    CInstance* self;
};

TEST_F(DispatchTest, NearestAncestorHandlerRunsWithItsOwnerAsEventObject)
{
    // A <- B <- C <- D: A and B handle step; C and D do not.
    AddHandler(MakeObject(0), EVENT_STEP, 0);
    AddHandler(MakeObject(1, 0), EVENT_STEP, 0);
    MakeObject(2, 1);
    MakeObject(3, 2);
    struct Case {
        int32_t object;
        int32_t expectedOwner;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}};
    for (const Case& c : cases) {
        std::vector<Seen> seen;
        HandlerBody() = [&](CInstance* self, CInstance*) {
            seen.push_back({g_CurrentEvent.type, g_CurrentEvent.number, g_CurrentEvent.object, self});
        };
        CInstance* inst = MakeInstance(100000 + c.object, c.object);
        PerformInstanceEvent(inst, inst, EVENT_STEP, 0);
        ASSERT_EQ(seen.size(), 1u) << "object " << c.object;
        EXPECT_EQ(seen[0].object, c.expectedOwner) << "object " << c.object;
        EXPECT_EQ(seen[0].type, EVENT_STEP);
        EXPECT_EQ(seen[0].self, inst);
        int32_t owner = -1;
        EXPECT_NE(FindEventHandler(c.object, EVENT_STEP, 0, &owner), nullptr);
        EXPECT_EQ(owner, c.expectedOwner);
    }
    // No handler anywhere: nothing runs, and the owner is the object asked.
    int32_t owner = -1;
    EXPECT_EQ(FindEventHandler(3, EVENT_DRAW, 0, &owner), nullptr);
    EXPECT_EQ(owner, 3);
    EXPECT_EQ(FindEventHandler(42, EVENT_STEP, 0, &owner), nullptr);
}

// One memo serving collision events with several other objects (the physics
// contacts of a step): each sub-type gets its own lookup, and the handler
// sees the other instance it was given.
TEST_F(DispatchTest, MemoFollowsTheSubTypeAndPassesTheOther)
{
    AddHandler(MakeObject(0), EVENT_COLLISION, 1);
    MakeObject(1);
    MakeObject(2);
    CInstance* self = MakeInstance(100000, 0);
    CInstance* one = MakeInstance(100001, 1);
    CInstance* two = MakeInstance(100002, 2);
    std::vector<CInstance*> others;
    HandlerBody() = [&](CInstance*, CInstance* other) { others.push_back(other); };
    EventHandlerMemo memo;
    for (CInstance* other : {one, two, one, two, two, one})
        PerformInstanceEventMemo(&memo, self, other, EVENT_COLLISION, other->objectIndex);
    EXPECT_EQ(others, (std::vector<CInstance*>{one, one, one}));
}

TEST_F(DispatchTest, CollisionHandlerForAParentServesItsChildren)
{
    // X(0) handles collisions with P(1); C(2) is a child of P; G(3) of C.
    CObject* x = MakeObject(0);
    MakeObject(1);
    MakeObject(2, 1);
    MakeObject(3, 2);
    MakeObject(4);
    CObject* y = MakeObject(5, 0);  // inherits X's handlers
    AddHandler(x, EVENT_COLLISION, 1);
    struct Case {
        int32_t object, other;
        bool found;
    } cases[] = {{0, 1, true}, {0, 2, true}, {0, 3, true}, {0, 4, false}, {5, 3, true}, {1, 0, false}, {0, 9, false}};
    for (const Case& c : cases) {
        int32_t owner = -1;
        CEvent* e = FindEventHandler(c.object, EVENT_COLLISION, c.other, &owner);
        EXPECT_EQ(e != nullptr, c.found) << c.object << " with " << c.other;
        if (e != nullptr) {
            EXPECT_EQ(owner, 0);
            EXPECT_NE(Object_Lookup(c.object)->HasEvent(EVENT_COLLISION, c.other), nullptr);
        }
    }
    // The child's own handler wins over the parent's.
    AddHandler(x, EVENT_COLLISION, 2);
    EXPECT_EQ(FindEventHandler(0, EVENT_COLLISION, 3, nullptr), x->FindEvent(EVENT_COLLISION, 2));
    (void)y;
}

TEST_F(DispatchTest, NestedEventsRestoreTheCurrentEventState)
{
    CObject* a = MakeObject(0);
    AddHandler(a, EVENT_STEP, 0);
    AddHandler(a, EVENT_OTHER, 10);
    AddHandler(a, EVENT_ALARM, 3);
    std::vector<std::string> trace;
    auto state = [] {
        return std::to_string(g_CurrentEvent.type) + "/" + std::to_string(g_CurrentEvent.number) + "/" +
               std::to_string(g_CurrentEvent.object);
    };
    HandlerBody() = [&](CInstance* self, CInstance*) {
        trace.push_back("in " + state());
        if (g_CurrentEvent.type == EVENT_STEP) {
            PerformInstanceEvent(self, self, EVENT_OTHER, 10);
            trace.push_back("back " + state());
        } else if (g_CurrentEvent.type == EVENT_OTHER) {
            PerformInstanceEvent(self, self, EVENT_ALARM, 3);
            trace.push_back("back " + state());
        }
    };
    CInstance* inst = MakeInstance(100001, 0);
    PerformInstanceEvent(inst, inst, EVENT_STEP, 0);
    std::vector<std::string> expected = {"in 3/0/0", "in 7/10/0", "in 2/3/0", "back 7/10/0", "back 3/0/0"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(g_CurrentEvent.type, 0);
    EXPECT_EQ(g_CurrentEvent.object, -1);
    EXPECT_EQ(g_EventDepth, 0);
}

TEST_F(DispatchTest, RecursionStopsAtTheThirtyThirdLevelWithAFatalError)
{
    AddHandler(MakeObject(0), EVENT_OTHER, 10);
    int32_t runs = 0, deepest = 0;
    HandlerBody() = [&](CInstance* self, CInstance*) {
        ++runs;
        deepest = std::max(deepest, g_EventDepth);
        PerformEvent(self, self, 0, EVENT_OTHER, 10);
    };
    CInstance* inst = MakeInstance(100001, 0);
    PerformEvent(inst, inst, 0, EVENT_OTHER, 10);
    EXPECT_EQ(runs, EVENT_NESTING_LIMIT);
    EXPECT_EQ(deepest, EVENT_NESTING_LIMIT);
    EXPECT_EQ(g_EventDepth, 0);
    ASSERT_FALSE(FatalErrors().empty());
    EXPECT_NE(FatalErrors()[0].find("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"),
              std::string::npos);
}

TEST_F(DispatchTest, EventInheritedRunsTheParentsHandlerChain)
{
    // A <- B <- C; A and C handle create, B does not: C's handler calls
    // event_inherited, which reaches A through B.
    AddHandler(MakeObject(0), EVENT_CREATE, 0);
    MakeObject(1, 0);
    AddHandler(MakeObject(2, 1), EVENT_CREATE, 0);
    std::vector<int32_t> owners;
    HandlerBody() = [&](CInstance* self, CInstance* other) {
        owners.push_back(g_CurrentEvent.object);
        PerformEventInherited(self, other);
    };
    CInstance* inst = MakeInstance(100001, 2);
    PerformInstanceEvent(inst, inst, EVENT_CREATE, 0);
    EXPECT_EQ(owners, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(g_CurrentEvent.object, -1);
}

// Dispatch reads the current room and the pending room change directly.
CRoom& TestRoom()
{
    static CRoom room;
    return room;
}
void InstallRoom() { Run_SetCurrentRoom(&TestRoom(), 0); }
void LeaveRoom()
{
    TestRoom().active = ActiveInstanceList{};  // the instances belong to the test's list
    TestRoom().persistent = false;
    g_PendingRoomCode = PENDING_NONE;
    Run_SetCurrentRoom(nullptr, -1);
}

TEST_F(DispatchTest, PendingRoomChangeLetsOnlyCreateDestroyAlarmAndOtherThrough)
{
    CObject* o = MakeObject(0);
    for (int32_t type : {EVENT_CREATE, EVENT_DESTROY, EVENT_ALARM, EVENT_STEP, EVENT_KEYBOARD, EVENT_MOUSE, EVENT_OTHER,
                         EVENT_DRAW, EVENT_KEYPRESS, EVENT_KEYRELEASE})
        AddHandler(o, type, 0);
    int32_t runs = 0;
    HandlerBody() = [&](CInstance*, CInstance*) { ++runs; };
    CInstance* plain = MakeInstance(100001, 0);
    CInstance* kept = MakeInstance(100002, 0);
    kept->persistent = true;
    InstallRoom();
    struct Case {
        int32_t type;
        bool runs;
    } cases[] = {{EVENT_CREATE, true},    {EVENT_DESTROY, true}, {EVENT_ALARM, true},    {EVENT_STEP, false},
                 {EVENT_KEYBOARD, false}, {EVENT_MOUSE, false},  {EVENT_OTHER, true},    {EVENT_DRAW, false},
                 {EVENT_KEYPRESS, false}, {EVENT_KEYRELEASE, false}};
    for (bool persistentRoom : {false, true}) {
        TestRoom().persistent = persistentRoom;
        for (const Case& c : cases) {
            for (CInstance* inst : {plain, kept}) {
                g_PendingRoomCode = -1;
                runs = 0;
                PerformInstanceEvent(inst, inst, c.type, 0);
                EXPECT_EQ(runs, 1) << "no change pending, type " << c.type;
                g_PendingRoomCode = 3;
                runs = 0;
                PerformInstanceEvent(inst, inst, c.type, 0);
                PerformEventObject(inst, inst, 0, c.type, 0);
                EXPECT_EQ(runs, c.runs ? 2 : 0) << "type " << c.type << " persistent " << inst->persistent;
            }
        }
    }
    LeaveRoom();
}

TEST_F(DispatchTest, RoomGotoInAStepDropsLaterStepsButNotDestroyOrAlarms)
{
    CObject* o = MakeObject(0);
    AddHandler(o, EVENT_STEP, 0);
    AddHandler(o, EVENT_DESTROY, 0);
    std::vector<std::string> ran;
    HandlerBody() = [&](CInstance* self, CInstance*) {
        ran.push_back(std::to_string(self->id) + ":" + std::to_string(g_CurrentEvent.type));
        if (g_CurrentEvent.type == EVENT_STEP && self->id == 100001)
            g_PendingRoomCode = 2;  // room_goto
    };
    ActiveInstanceList list;
    CInstance* a = MakeInstance(100001, 0);
    CInstance* b = MakeInstance(100002, 0);
    list.Insert(a);
    list.Insert(b);
    TestRoom().active.head = list.head;
    InstallRoom();
    for (CInstance* at = list.head; at != nullptr; at = at->i_next)
        PerformInstanceEvent(at, at, EVENT_STEP, 0);
    PerformInstanceEvent(b, b, EVENT_DESTROY, 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"100001:3", "100002:1"}));
    // PerformEventAll does nothing while the change is pending.
    ran.clear();
    PerformEventAll(EVENT_DESTROY, 0);
    EXPECT_TRUE(ran.empty());
    g_PendingRoomCode = -1;
    PerformEventAll(EVENT_DESTROY, 0);
    EXPECT_EQ(ran.size(), 2u);
    list.Remove(a);
    list.Remove(b);
    LeaveRoom();
}

TEST_F(DispatchTest, PerformEventAllSkipsMarkedAndSurvivesDestructionOfTheCurrentInstance)
{
    AddHandler(MakeObject(0), EVENT_OTHER, 4);
    ActiveInstanceList list;
    std::vector<CInstance*> made;
    for (int32_t i = 0; i < 4; ++i) {
        made.push_back(MakeInstance(100001 + i, 0));
        made.back()->depth = static_cast<float>(-i);
        list.Insert(made.back());
    }
    made[2]->markedForDestruction = true;
    made[3]->deactivated = true;
    TestRoom().active.head = list.head;
    InstallRoom();
    std::vector<int32_t> order;
    HandlerBody() = [&](CInstance* self, CInstance* other) {
        EXPECT_EQ(self, other);
        order.push_back(self->id);
        // the handler removes itself from the room: the walk goes on
        list.Remove(self);
        TestRoom().active.head = list.head;
    };
    PerformEventAll(EVENT_OTHER, 4);
    EXPECT_EQ(order, (std::vector<int32_t>{100002, 100001}));
    for (CInstance* at = list.head; at != nullptr;) {
        CInstance* next = at->i_next;
        list.Remove(at);
        at = next;
    }
    LeaveRoom();
}

TEST_F(DispatchTest, TimelineMomentsRunScriptsOrHandlersWithTheTimelineState)
{
    static CEvent s_moment;
    s_moment.SetCode(HandlerCode());
    EventRoomHooks timelines;
    timelines.timelineExists = [](int32_t t) { return t == 4; };
    timelines.timelineAction = [](int32_t, int32_t moment) -> intptr_t {
        return moment == 0 ? reinterpret_cast<intptr_t>(&s_moment) : 0;
    };
    timelines.timelineTime = [](int32_t, int32_t moment) { return 30.0 + moment; };
    Hooks_Install(g_EventRoomHooks, timelines, "world");
    std::vector<std::string> seen;
    HandlerBody() = [&](CInstance*, CInstance*) {
        seen.push_back(std::to_string(g_CurrentEvent.type) + "/" + std::to_string(g_CurrentEvent.number) + "/" +
                       std::to_string(g_CurrentEvent.object));
    };
    PerformTimelineMoment(nullptr, nullptr, 4, 0);
    PerformTimelineMoment(nullptr, nullptr, 4, 1);  // no action
    PerformTimelineMoment(nullptr, nullptr, 5, 0);  // no timeline
    EXPECT_EQ(seen, (std::vector<std::string>{"100000/30/4"}));
    EXPECT_EQ(g_CurrentEvent.type, 0);
    EXPECT_EQ(g_CurrentEvent.object, -1);
}

void SetParentByBuiltin(int32_t object, int32_t parent)
{
    RValue args[2] = {RValue_Real(object), RValue_Real(parent)};
    RValue result = RValue_Undefined();
    F_ObjectSetParent(&result, nullptr, nullptr, 2, args);
    RValue_Clear(&result);
}

TEST_F(DispatchTest, RememberedLookupsFollowEveryHandlerParentAndTableChange)
{
    // 0 handles step and draw; 1 handles nothing; 2 is a child of 1.
    CObject* root = MakeObject(0);
    AddHandler(root, EVENT_STEP, 0);
    AddHandler(root, EVENT_DRAW, 0);
    MakeObject(1);
    MakeObject(2, 1);
    struct Step {
        const char* change;
        std::function<void()> apply;
        int32_t stepOwner;  // -1: no handler
    } steps[] = {
        {"nothing", [] {}, -1},
        {"object_set_parent(1, 0)", [] { SetParentByBuiltin(1, 0); }, 0},
        {"an unloaded slot on 1", [] { Object_Lookup(1)->GetEventSlot(EVENT_STEP, 0); }, 0},
        {"the slot on 1 gets code", [] { Object_Lookup(1)->events[EVENT_STEP][0]->SetCode(HandlerCode()); }, 1},
        {"object_set_parent(2, -1)", [] { SetParentByBuiltin(2, -1); }, -1},
        {"object_set_parent(2, 0)", [] { SetParentByBuiltin(2, 0); }, 0},
        {"object 0 deleted", [] { Object_Delete(0); }, -1},
        {"object 0 made again with a step", [this] { AddHandler(MakeObject(0), EVENT_STEP, 0); }, 0},
        {"parent index written directly", [] { Object_Lookup(2)->parentIndex = 1; Object_HandlersChanged(); }, 1},
        {"handlers of 1 cleared", [] { Object_Lookup(1)->Clear(); }, -1},
    };
    for (const Step& s : steps) {
        s.apply();
        // each lookup twice: the remembered answer must be the fresh one
        for (int pass = 0; pass < 2; ++pass) {
            int32_t owner = -2;
            CEvent* e = FindEventHandler(2, EVENT_STEP, 0, &owner);
            EXPECT_EQ(e != nullptr ? owner : -1, s.stepOwner) << s.change << " pass " << pass;
            EXPECT_EQ(Object_Lookup(2)->HasInheritedEvent(EVENT_STEP, 0), s.stepOwner >= 0) << s.change;
        }
    }
    // sub-types past the remembered range are looked up every time
    AddHandler(Object_Lookup(1), EVENT_KEYBOARD, OBJECT_RESOLVED_SUB_LIMIT + 3);
    int32_t owner = -2;
    EXPECT_NE(FindEventHandler(2, EVENT_KEYBOARD, OBJECT_RESOLVED_SUB_LIMIT + 3, &owner), nullptr);
    EXPECT_EQ(owner, 1);
}

TEST_F(DispatchTest, UnloadedHandlersAndBadArgumentsFindNothing)
{
    CObject* o = MakeObject(0);
    o->GetEventSlot(EVENT_STEP, 0);  // created, never loaded
    o->GetEventSlot(EVENT_CREATE, 0)->LoadCode(0, false);  // package without code
    EXPECT_EQ(o->HasEvent(EVENT_STEP, 0), nullptr);
    EXPECT_EQ(o->HasEvent(EVENT_CREATE, 0), nullptr);
    EXPECT_TRUE(FatalErrors().empty());
    EXPECT_EQ(o->FindEvent(12, 0), nullptr);
    EXPECT_EQ(o->HasEvent(EVENT_STEP, -1), nullptr);
    ASSERT_EQ(FatalErrors().size(), 1u);  // the first fatal error stops the run
    EXPECT_NE(FatalErrors()[0].find("Invalid event argument"), std::string::npos);
    EXPECT_EQ(FindEventHandler(0, 12, 0, nullptr), nullptr);
}

// Counts the instance sprite draws of a test: its sprite has frames but no
// texture, so each draw logs that it could not be drawn.
class SpriteDrawCounter : public tagIConsole {
public:
    void Output(const char* format, ...) override
    {
        if (std::strstr(format, "draw sprite") != nullptr)
            ++draws;
    }
    size_t draws = 0;
};

TEST_F(DispatchTest, InstanceDrawsFollowHandlerChangesBetweenObjectsAndTheRoomChangeGate)
{
    // 0 handles draw; 1 handles nothing; 2 is a child of 1; 7 is no object.
    AddHandler(MakeObject(0), EVENT_DRAW, DRAW_NORMAL);
    MakeObject(1);
    MakeObject(2, 1);
    CInstance* a = MakeInstance(100001, 0);
    CInstance* b = MakeInstance(100002, 2);
    CInstance* orphan = MakeInstance(100003, 7);
    // Only b has a sprite: every sprite draw counted is b's.
    PutSprite(0, 1, 4, 4);
    b->spriteIndex = 0;
    SpriteDrawCounter counter;
    tagIConsole* savedConsole = DebugConsole;
    DebugConsole = &counter;
    struct Run {
        CInstance* self;
        int32_t owner;
        CInstance* beingDrawn;
    };
    std::vector<Run> runs;
    HandlerBody() = [&](CInstance* self, CInstance*) {
        runs.push_back({self, g_CurrentEvent.object, Room_InstanceBeingDrawn()});
        // a draw handler of 0 draws the orphan and b inside its own draw
        if (self == a) {
            Room_DrawInstance(orphan);
            Room_DrawInstance(b);
        }
    };
    struct Step {
        const char* change;
        std::function<void()> apply;
        int32_t bOwner;  // -1: b is drawn by its sprite
    } steps[] = {
        {"nothing", [] {}, -1},
        {"object_set_parent(1, 0)", [] { SetParentByBuiltin(1, 0); }, 0},
        {"the draw slot on 1 gets code", [] { AddHandler(Object_Lookup(1), EVENT_DRAW, DRAW_NORMAL); }, 1},
        {"handlers of 1 cleared", [] { Object_Lookup(1)->Clear(); }, -1},
    };
    for (const Step& s : steps) {
        s.apply();
        // b, then a (whose handler draws b again), then b: the remembered
        // handler switches objects and back
        for (CInstance* first : {b, a, b}) {
            runs.clear();
            counter.draws = 0;
            Room_DrawInstance(first);
            std::vector<CInstance*> bRuns, aRuns;
            for (const Run& r : runs) {
                EXPECT_EQ(r.beingDrawn, r.self) << s.change;
                if (r.self == b) {
                    EXPECT_EQ(r.owner, s.bOwner) << s.change;
                }
                (r.self == b ? bRuns : aRuns).push_back(r.self);
            }
            // b is drawn once either way: directly, or inside a's handler
            const size_t bDraws = 1;
            EXPECT_EQ(aRuns.size(), first == a ? 1u : 0u) << s.change;
            EXPECT_EQ(bRuns.size(), s.bOwner >= 0 ? bDraws : 0u) << s.change;
            // the orphan has no object and draws nothing
            EXPECT_EQ(counter.draws, s.bOwner >= 0 ? 0u : bDraws) << s.change;
            EXPECT_EQ(Room_InstanceBeingDrawn(), nullptr);
        }
    }
    // While a room change is pending a draw handler does not run, and the
    // instance is not drawn by its sprite either; one without a handler
    // still is.
    SetParentByBuiltin(1, 0);
    g_PendingRoomCode = 3;
    for (int pass = 0; pass < 2; ++pass) {
        runs.clear();
        counter.draws = 0;
        Room_DrawInstance(a);
        Room_DrawInstance(b);
        SetParentByBuiltin(1, -1);
        Room_DrawInstance(b);
        SetParentByBuiltin(1, 0);
        EXPECT_TRUE(runs.empty());
        EXPECT_EQ(counter.draws, 1u);
    }
    g_PendingRoomCode = PENDING_NONE;
    // an invisible or destroyed instance is never drawn
    b->visible = false;
    a->markedForDestruction = true;
    runs.clear();
    counter.draws = 0;
    Room_DrawInstance(a);
    Room_DrawInstance(b);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(counter.draws, 0u);
    a->markedForDestruction = false;
    b->visible = true;
    DebugConsole = savedConsole;
}

}  // namespace
