// Handler lookup with inheritance, performing a handler with the current-event
// state and nesting limit, the room-change gate and the dispatch entries.
#include "world/event_dispatch.h"

#include "script/error_report.h"
#include "script/script.h"
#include "world/active_walk.h"
#include "world/event.h"
#include "world/event_rows.h"
#include "world/event_run.h"
#include "world/instance.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_state.h"

CurrentEvent g_CurrentEvent;
int32_t g_EventDepth = 0;
EventRoomHooks g_EventRoomHooks;

// Inherited and collision lookups shared with CObject (object.cpp).
CEvent* InheritedHandler(CObject* start, int32_t type, int32_t sub, int32_t* owner);
CEvent* CollisionHandler(CObject* start, int32_t other, int32_t* owner);

namespace {

int32_t PendingRoom() { return g_PendingRoomCode; }

// Saves the current-event state and restores it when leaving the scope.
class CurrentEventScope {
public:
    CurrentEventScope(int32_t type, int32_t number, int32_t object) : m_saved(g_CurrentEvent)
    {
        g_CurrentEvent.type = type;
        g_CurrentEvent.number = number;
        g_CurrentEvent.object = object;
        g_CurrentEvent.roomCode = -1;
    }
    ~CurrentEventScope() { g_CurrentEvent = m_saved; }
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    CurrentEvent m_saved;
};

}  // namespace

CEvent* FindEventHandler(int32_t objectIndex, int32_t type, int32_t sub, int32_t* owner)
{
    int32_t found = objectIndex;
    CEvent* e = nullptr;
    CObject* object = Object_Lookup(objectIndex);
    // An object asked for an event that cannot exist reports it (fatal).
    if (object != nullptr && !Object_ValidEventArgs(type, sub))
        object = nullptr;
    if (object != nullptr) {
        e = Object_ResolveHandler(object, type, sub, &found);
        if (e == nullptr && type == EVENT_COLLISION) {
            found = objectIndex;
            e = CollisionHandler(object, sub, &found);
        }
    }
    if (owner != nullptr)
        *owner = e != nullptr ? found : objectIndex;
    return e;
}

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t sub)
{
    int32_t owner;
    CEvent* e = FindEventHandler(objectIndex, type, sub, &owner);
    if (e != nullptr)
        Event_RunHandler(e, self, other, type, sub, owner);
}

namespace {

[[gnu::noinline, gnu::cold]] void ReportNestingFailure()
{
    Error_Report("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting", true);
}

// Event_RunHandler's work, inlined into the walks that perform one event for
// many instances.
inline void RunHandler(CEvent* e, CInstance* self, CInstance* other, int32_t type, int32_t sub, int32_t owner)
{
    if (++g_EventDepth > EVENT_NESTING_LIMIT) [[unlikely]] {
        ReportNestingFailure();
        --g_EventDepth;
        return;
    }
    {
        CurrentEventScope scope(type, sub, owner);
        Event_ExecuteCode(e->code, self, other);
    }
    --g_EventDepth;
}

}  // namespace

void Event_RunHandler(CEvent* e, CInstance* self, CInstance* other, int32_t type, int32_t sub, int32_t owner)
{
    RunHandler(e, self, other, type, sub, owner);
}

bool Event_GatePasses(const CInstance* instance, int32_t type)
{
    if (PendingRoom() == -1)
        return true;
    // While leaving the room only create, destroy, alarm and other events run.
    // They run for every instance: a handler must still see its own destroy
    // and alarm events after it asked for another room.
    (void)instance;
    return type == EVENT_CREATE || type == EVENT_DESTROY || type == EVENT_ALARM || type == EVENT_OTHER;
}

void PerformEventObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t sub)
{
    if (!Event_GatePasses(self, type))
        return;
    PerformEvent(self, other, objectIndex, type, sub);
}

void PerformInstanceEvent(CInstance* instance, CInstance* other, int32_t type, int32_t sub)
{
    if (instance == nullptr || !Event_GatePasses(instance, type))
        return;
    PerformEvent(instance, other, instance->objectIndex, type, sub);
}

namespace {

// The gate, then the remembered handler when there is one.
inline void RunRemembered(const EventHandlerMemo* memo, CInstance* instance, CInstance* other, int32_t type, int32_t sub)
{
    // The gate only matters for an event that runs; objects without the
    // event (the usual case for most rows) skip it.
    if (memo->handler != nullptr && Event_GatePasses(instance, type))
        RunHandler(memo->handler, instance, other, type, sub, memo->owner);
}

// Whether the remembered lookup does not hold for the instance's object.
inline bool MemoStale(const EventHandlerMemo* memo, int32_t object, int32_t sub)
{
    return object != memo->object || sub != memo->sub || memo->generation != g_ObjectHandlerGeneration;
}

// A stale remembered lookup is redone out of line, so that a walk over
// instances whose object has no handler stays a few loads and compares.
[[gnu::noinline]] void RefreshMemo(EventHandlerMemo* memo, int32_t object, int32_t type, int32_t sub)
{
    memo->object = object;
    memo->sub = sub;
    memo->generation = g_ObjectHandlerGeneration;
    memo->handler = FindEventHandler(memo->object, type, sub, &memo->owner);
    memo->plainCode = nullptr;
}

[[gnu::noinline]] void RefreshMemoAndRun(EventHandlerMemo* memo, CInstance* instance, CInstance* other, int32_t type,
                                         int32_t sub)
{
    RefreshMemo(memo, instance->objectIndex, type, sub);
    RunRemembered(memo, instance, other, type, sub);
}

}  // namespace

void PerformInstanceEventMemo(EventHandlerMemo* memo, CInstance* instance, CInstance* other, int32_t type, int32_t sub)
{
    if (instance == nullptr)
        return;
    if (MemoStale(memo, instance->objectIndex, sub)) [[unlikely]]
        RefreshMemoAndRun(memo, instance, other, type, sub);
    else
        RunRemembered(memo, instance, other, type, sub);
}

void PerformInstanceEventMemo(EventHandlerMemo* memo, CInstance* instance, int32_t type, int32_t sub)
{
    PerformInstanceEventMemo(memo, instance, instance, type, sub);
}

namespace {

// Hands the interpreter the runs of a row: each instance the cursor gives
// whose object has a handler and that the gate lets through, with the state
// RunHandler would set for it. The row's event state is set up with the
// first run and put back when the row run ends; an instance the interpreter
// cannot run this way (code that is not plain bytecode, the nesting limit)
// ends the row run and waits in `pending` for the usual way.
class RowRunSource : public VMHandlerRowSource {
public:
    RowRunSource(EventRowCursor* cursor, EventHandlerMemo* memo, int32_t type, int32_t sub)
        : VMHandlerRowSource{Next}, m_cursor(cursor), m_memo(memo), m_type(type), m_sub(sub)
    {
    }
    ~RowRunSource() { Close(); }
    RowRunSource(const RowRunSource&) = delete;
    RowRunSource& operator=(const RowRunSource&) = delete;

    /// The instance to perform the usual way next (taken); null for none.
    CInstance* TakePending()
    {
        CInstance* instance = m_pending;
        m_pending = nullptr;
        return instance;
    }
    bool Ended() const { return m_ended; }
    /// Puts back the event state of the row's runs.
    void Close()
    {
        if (!m_open)
            return;
        m_open = false;
        g_ArgumentRelative = m_savedRelative;
        g_CurrentEvent = m_savedEvent;
        --g_EventDepth;
    }

private:
    static bool Next(VMHandlerRowSource* base)
    {
        auto* source = static_cast<RowRunSource*>(base);
        EventHandlerMemo* memo = source->m_memo;
        while (CInstance* instance = source->m_cursor->Next()) {
            if (MemoStale(memo, instance->objectIndex, source->m_sub)) [[unlikely]]
                RefreshMemo(memo, instance->objectIndex, source->m_type, source->m_sub);
            if (memo->handler == nullptr || !Event_GatePasses(instance, source->m_type))
                continue;
            CCode* code = memo->handler->code;
            if (code != memo->plainCode) [[unlikely]] {
                if (!Code_IsPlainBytecode(code))
                    return source->Leave(instance);
                memo->plainCode = code;
            }
            if (!source->m_open && g_EventDepth >= EVENT_NESTING_LIMIT) [[unlikely]]
                return source->Leave(instance);
            source->Open();
            g_CurrentEvent.type = source->m_type;
            g_CurrentEvent.number = source->m_sub;
            g_CurrentEvent.object = memo->owner;
            g_CurrentEvent.roomCode = -1;
            g_ArgumentRelative = false;
            source->code = code;
            source->self = instance;
            source->other = instance;
            return true;
        }
        source->m_ended = true;
        source->Close();
        return false;
    }

    // Ends the row run before an instance to perform the usual way.
    bool Leave(CInstance* instance)
    {
        m_pending = instance;
        Close();
        return false;
    }

    void Open()
    {
        if (m_open)
            return;
        m_open = true;
        ++g_EventDepth;
        m_savedEvent = g_CurrentEvent;
        m_savedRelative = g_ArgumentRelative;
    }

    EventRowCursor* m_cursor;
    EventHandlerMemo* m_memo;
    int32_t m_type;
    int32_t m_sub;
    CInstance* m_pending = nullptr;
    bool m_ended = false;
    bool m_open = false;
    bool m_savedRelative = false;
    CurrentEvent m_savedEvent;
};

}  // namespace

void PerformEventRow(int32_t type, int32_t sub)
{
    EventHandlerMemo memo;
    EventRowCursor cursor(type, sub, EventPass_Begin());
    RowRunSource source(&cursor, &memo, type, sub);
    while (!source.Ended()) {
        VM_ExecuteHandlerRow(&source);
        // The interpreter may stop a row early (or not start it): the
        // instance it left, or the next one, is performed the usual way.
        source.Close();
        CInstance* instance = source.TakePending();
        if (instance == nullptr && !source.Ended())
            instance = cursor.Next();
        if (instance == nullptr)
            break;
        PerformInstanceEventMemo(&memo, instance, type, sub);
    }
}

void PerformEventAll(int32_t type, int32_t sub)
{
    CRoom* room = Run_GetCurrentRoom();
    if (PendingRoom() != -1 || room == nullptr)
        return;
    EventHandlerMemo memo;
    ActiveWalk_ForEach(room->active, [&](CInstance* at) {
        if (!at->markedForDestruction && !at->deactivated)
            PerformInstanceEventMemo(&memo, at, type, sub);
    });
}

void PerformEventInherited(CInstance* self, CInstance* other)
{
    CObject* current = Object_Lookup(g_CurrentEvent.object);
    if (current == nullptr || current->parentIndex < 0)
        return;
    PerformEventObject(self, other, current->parentIndex, g_CurrentEvent.type, g_CurrentEvent.number);
}

void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment)
{
    if (PendingRoom() != -1)
        return;
    const EventRoomHooks& h = g_EventRoomHooks;
    if (!h.timelineExists(timeline))
        return;
    intptr_t action = h.timelineAction(timeline, moment);
    if (action == 0)
        return;
    const double time = h.timelineTime(timeline, moment);
    CurrentEventScope scope(EVENT_TYPE_TIMELINE, static_cast<int32_t>(time), timeline);
    if ((action & 1) != 0) {
        RValue result = RValue_Undefined();
        Script_Perform(static_cast<int32_t>(action >> 1), self, other, 0, &result, nullptr);
        RValue_Clear(&result);
    } else {
        reinterpret_cast<CEvent*>(action)->Execute(self, other);
    }
}
