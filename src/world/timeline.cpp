// CTimeLine moments, the timeline registry and the timeline phase.
#include "world/timeline.h"

#include <algorithm>

#include "core/byte_view.h"
#include "script/startup_registry.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/resource_slots.h"
#include "world/retire.h"
#include "world/room.h"

namespace {

// Stores timelines in a registry of slots, built on first use, and runs their moments for the
// instances of a room. A timeline is two parallel vectors, times in ascending order and action
// words, which must change together because one index addresses both and the searches are binary.
// Loading fills the registry; each frame HandleTimelines turns an instance's position and speed
// into a range of moment indexes and performs them, while event dispatch reads actions and times
// through the installed hooks. Moments can edit or delete timelines, so timelines are looked up
// again by index after a moment runs, and removed handlers are retired.
ResourceSlots<CTimeLine>& Slots()
{
    static ResourceSlots<CTimeLine> slots;
    return slots;
}

// The low bit marks a script: script 5 becomes 11. A CEvent pointer is aligned and so even, which
// lets one word hold either kind.
intptr_t ScriptAction(int32_t script) { return (static_cast<intptr_t>(script) << 1) | 1; }

// A moment count above this is not a timeline a package can hold.
constexpr uint32_t kMaxMoments = 1u << 20;

}  // namespace

CTimeLine::~CTimeLine() { Clear(); }

// Just an even, non-zero word is an owned handler; a script word or 0 has nothing to free.
void CTimeLine::Release(intptr_t action)
{
    // A moment may clear, replace or delete the timeline it runs in.
    if (action != 0 && (action & 1) == 0)
        World_Retire(reinterpret_cast<CEvent*>(action));
}

void CTimeLine::Clear()
{
    for (intptr_t action : m_actions)
        Release(action);
    m_actions.clear();
    m_times.clear();
}

intptr_t CTimeLine::GetEvent(int32_t index) const { return index >= 0 && index < GetCount() ? m_actions[index] : 0; }
// The 0 for a bad index is also a valid time, so a caller that must tell them apart checks the
// index first.
int32_t CTimeLine::GetTime(int32_t index) const { return index >= 0 && index < GetCount() ? m_times[index] : 0; }

// With times 0, 10, 30, position 10 gives 1, 10.5 gives 2 and 31 gives 3, which equals the count.
// Comparing as doubles keeps the fraction of the position.
int32_t CTimeLine::FindFirstAtOrAfter(double position) const
{
    auto it = std::lower_bound(m_times.begin(), m_times.end(), position,
                               [](int32_t t, double p) { return static_cast<double>(t) < p; });
    return static_cast<int32_t>(it - m_times.begin());
}

int32_t CTimeLine::FindLastAtOrBefore(double position) const
{
    auto it = std::upper_bound(m_times.begin(), m_times.end(), position,
                               [](double p, int32_t t) { return p < static_cast<double>(t); });
    // The step back from the first later moment gives -1 when the position lies before them all:
    // with times 0, 10, 30, position 10 gives 2 - 1 = 1 and position -1 gives 0 - 1.
    return static_cast<int32_t>(it - m_times.begin()) - 1;
}

int32_t CTimeLine::FindMoment(int32_t time) const
{
    // Loaded timelines may hold equal times; the first of them is the one found.
    auto it = std::lower_bound(m_times.begin(), m_times.end(), time);
    return it != m_times.end() && *it == time ? static_cast<int32_t>(it - m_times.begin()) : -1;
}

void CTimeLine::InsertMoment(int32_t time, int32_t script)
{
    if (FindMoment(time) >= 0)
        return;
    // Inserting 20 into 0, 10, 30 gives place 2, and both vectors take their new entry there.
    auto at = std::upper_bound(m_times.begin(), m_times.end(), time) - m_times.begin();
    m_times.insert(m_times.begin() + at, time);
    m_actions.insert(m_actions.begin() + at, ScriptAction(script));
}

void CTimeLine::AddScript(int32_t time, int32_t script)
{
    int32_t k = FindMoment(time);
    if (k < 0)
        return;
    Release(m_actions[k]);
    m_actions[k] = ScriptAction(script);
}

void CTimeLine::ClearMomentAt(int32_t time)
{
    int32_t k = FindMoment(time);
    if (k < 0)
        return;
    Release(m_actions[k]);
    m_actions.erase(m_actions.begin() + k);
    m_times.erase(m_times.begin() + k);
}

// The timeline takes ownership of the event. Nothing is sorted here, so the caller must append in
// ascending order or the binary searches fail.
void CTimeLine::AppendEvent(int32_t time, CEvent* event)
{
    m_times.push_back(time);
    m_actions.push_back(reinterpret_cast<intptr_t>(event));
}

// ---- Registry ----------------------------------------------------------------------------

void TimeLine_Init()
{
    // Clearing comes first, so that the handlers retired by the destroyed timelines are freed by
    // the next call too.
    Slots().Clear();
    World_FreeRetired();
}
void TimeLine_Free() { TimeLine_Init(); }
bool TimeLine_Prepare() { return true; }

bool TimeLine_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, bool haveCode,
                   std::string* error)
{
    ByteView file{image, imageSize};
    return Slots().Load(payload, length, "timeline", error, [&](uint32_t k, uint32_t at, ResourceSlots<CTimeLine>::Slot* slot) {
        uint32_t moments = file.U32(uint64_t(at) + 4);
        // An entry is a name offset, a moment count and 8 bytes per moment, so 3 moments need 8 +
        // 24 bytes. The 64-bit arithmetic keeps a large offset or count from wrapping past the
        // check.
        if (!file.Has(at, 8) || !file.TextOk(file.U32(at)) || moments > kMaxMoments ||
            !file.Has(uint64_t(at) + 8, uint64_t(moments) * 8)) {
            *error = "timeline " + std::to_string(k) + " lies outside the file";
            return false;
        }
        // Held here until the whole entry has passed, so an early return destroys it and releases
        // the handlers already appended.
        auto timeline = std::make_unique<CTimeLine>();
        int32_t previous = INT32_MIN;
        for (uint32_t j = 0; j < moments; ++j) {
            uint64_t m = uint64_t(at) + 8 + 8 * uint64_t(j);
            int32_t time = file.I32(m);
            uint32_t data = file.U32(m + 4);
            uint32_t actions = 0, action = 0;
            int32_t code = -1;
            // The moment's data starts with an action count followed by the offset of the first
            // action, whose code index lies 32 bytes in. With no actions, code stays -1 and the
            // handler is loaded without code.
            if (!file.ReadU32(data, &actions) || (actions > 0 && (!file.ReadU32(uint64_t(data) + 4, &action) ||
                                                                  !file.ReadAs(uint64_t(action) + 32, &code)))) {
                *error = "a moment of timeline " + std::to_string(k) + " lies outside the file";
                return false;
            }
            // Equal times pass; a lower one is refused because the searches rely on the order.
            if (time < previous) {
                *error = "the moments of timeline " + std::to_string(k) + " are not in ascending order";
                return false;
            }
            previous = time;
            auto* event = new CEvent();
            event->LoadCode(code, haveCode && actions > 0);
            timeline->AppendEvent(time, event);
        }
        const char* name = file.Text(file.U32(at));
        slot->item = std::move(timeline);
        slot->name = name != nullptr ? name : "";
        return true;
    });
}

int32_t TimeLine_Count() { return Slots().Count(); }
CTimeLine* TimeLine_Get(int32_t index) { return Slots().Get(index); }
bool TimeLine_Exists(int32_t index) { return TimeLine_Get(index) != nullptr; }
const char* TimeLine_GetName(int32_t index) { return Slots().Name(index); }
int32_t TimeLine_Find(const char* name) { return Slots().Find(name); }
int32_t TimeLine_Add() { return Slots().Append(std::make_unique<CTimeLine>(), "__newtimeline"); }
bool TimeLine_Delete(int32_t index) { return Slots().DeleteClosingGap(index); }

namespace {

bool HookExists(int32_t timeline) { return TimeLine_Exists(timeline); }
// The timeline is resolved on each call, so one deleted meanwhile yields 0, the word for no
// action.
intptr_t HookAction(int32_t timeline, int32_t moment)
{
    CTimeLine* t = TimeLine_Get(timeline);
    return t != nullptr ? t->GetEvent(moment) : 0;
}
double HookTime(int32_t timeline, int32_t moment)
{
    CTimeLine* t = TimeLine_Get(timeline);
    return t != nullptr ? t->GetTime(moment) : 0;
}

}  // namespace

void TimeLine_InstallHooks()
{
    EventRoomHooks timelines;
    timelines.timelineExists = HookExists;
    timelines.timelineAction = HookAction;
    timelines.timelineTime = HookTime;
    Hooks_Install(g_EventRoomHooks, timelines, "world");
}

// ---- Timeline phase -------------------------------------------------------------------------

void HandleTimelines(CRoom* room)
{
    if (room == nullptr)
        return;
    uint64_t pass = EventPass_Begin();
    for (CInstance* at = room->active.head; at != nullptr;) {
        // Read before any moment runs, so the walk does not depend on this instance's links
        // afterwards.
        CInstance* next = at->i_next;
        CTimeLine* t = TimeLine_Get(at->timelineIndex);
        if (!at->IsLive() || !EventPass_Visits(at, pass) || !at->timelineRunning || t == nullptr || t->GetCount() == 0) {
            at = next;
            continue;
        }
        const int32_t index = at->timelineIndex;
        // Copies, because a moment may change the position or speed while the range of this step
        // must stay fixed.
        const float old = at->timelinePosition, speed = at->timelineSpeed;
        const float now = old + speed;
        if (speed > 0 || speed == 0) {
            // Forward steps include the start and exclude the end: from 4 at speed 2, moments 4
            // and 5 run and 6 waits for the next step. At speed 0 the range reaches from the
            // position stored last step to the current one, and is empty when they are equal.
            const double from = speed > 0 ? old : at->i_timelineprevious;
            const double to = speed > 0 ? now : old;
            int32_t first = t->FindFirstAtOrAfter(from), end = t->FindFirstAtOrAfter(to);
            for (int32_t k = first; k < end; ++k) {
                PerformTimelineMoment(at, at, index, k);
                // A moment may delete moments or the timeline itself.
                t = TimeLine_Get(index);
                if (t == nullptr)
                    break;
                // Deleted moments shorten the list, so the end is lowered to keep k in range.
                end = std::min(end, t->GetCount());
            }
        } else {
            int32_t k = t->FindLastAtOrBefore(old);
            // Backward steps also include the start and exclude the end, latest moment first: from
            // 6 at speed -2, moments 6 and 5 run and 4 waits.
            while (k >= 0 && t->GetTime(k) > now) {
                PerformTimelineMoment(at, at, index, k);
                t = TimeLine_Get(index);
                if (t == nullptr)
                    break;
                // If the moment removed several entries, k drops to the last one left, or to -1
                // when none remain, which ends the loop.
                k = std::min(k - 1, t->GetCount() - 1);
            }
        }
        // A position set by a moment is kept; the step is added just when the position still
        // equals its old value.
        if (at->timelinePosition == old)
            at->timelinePosition = now;
        at->i_timelineprevious = old;
        // Looked up through the instance again, since a moment may have switched it to another
        // timeline.
        t = TimeLine_Get(at->timelineIndex);
        if (at->timelineLoop && t != nullptr && t->GetCount() > 0) {
            const int32_t last = t->GetTime(t->GetCount() - 1);
            // The test is strict because a moment at exactly the last time has not run yet. With
            // last 30 and speed 1, position 30 stays, the next step runs that moment and reaches
            // 31, and then the position returns to 0. Any overshoot is dropped: 33 also becomes 0.
            // Backward, a position below 0 goes to the last time.
            if (at->timelineSpeed >= 0 && at->timelinePosition > last)
                at->timelinePosition = 0;
            else if (at->timelineSpeed < 0 && at->timelinePosition < 0)
                at->timelinePosition = static_cast<float>(last);
        }
        at = next;
    }
}
