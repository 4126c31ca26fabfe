// The pending-async list: posting order, async_load during and after the
// event, progress events, inactive requests and refused sub-types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "base/async_queue.h"
#include "core/hook_table.h"

namespace {

// What one dispatched event looked like. The text is copied out during the event because the map
// is destroyed once the event is over.
struct Fired {
    int32_t subType;
    int32_t map;
    std::string value;  // the "tag" or "url" entry of async_load
};
// Filled by the dispatch hook and emptied in `SetUp`, so counts start from zero in each test.
std::vector<Fired> g_fired;

bool DsMap_Exists(int32_t id) { return DsMap_Get(id) != nullptr; }

std::string MapText(int32_t map, const char* key)
{
    CDS_Map* m = DsMap_Get(map);
    if (m == nullptr)
        return "<none>";
    RValue k = RValue_String(key);
    DsMapEntry* e = m->Find(&k);
    RValue_Clear(&k);
    if (e == nullptr)
        return "<none>";
    if (e->value.kind == VALUE_STRING)
        return RValue_GetString(&e->value);
    return std::to_string(static_cast<int64_t>(e->value.val));
}

// Stands in for the engine's event dispatch and notes what a handler would see. Progress maps
// carry no "tag", so their downloaded size is recorded in its place.
void Record(int32_t subType)
{
    std::string tag = MapText(g_AsyncLoad, "tag");
    if (tag == "<none>")
        tag = MapText(g_AsyncLoad, "sizeDownloaded");
    g_fired.push_back({subType, g_AsyncLoad, tag});
}

class AsyncQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fired.clear();
        Hooks_Set(g_AsyncHooks, &AsyncHooks::dispatch, Record, "world", "asynchronous events: dispatch");
    }
    void TearDown() override
    {
        // Some tests leave requests pending, such as the one that stays in progress; they must not
        // reach the next test's queue.
        Async_FreeAll();
        Hooks_ResetField(g_AsyncHooks, &AsyncHooks::dispatch);
    }
    static int32_t Map(const char* tag) { return DsMap_CreateWithEntries(1, "tag", 0.0, tag); }
};

TEST_F(AsyncQueue, PostedEventsFireInOrderWithTheirMapThenTheMapIsGone)
{
    int32_t first = Map("first");
    int32_t second = Map("second");
    Async_PostEvent(first, 63);
    Async_PostEvent(second, 72);
    // Posting alone doesn't expose the map: `async_load` stays -1 until the queue is handled.
    EXPECT_EQ(g_AsyncLoad, -1);
    HandleAsyncQueue();
    ASSERT_EQ(g_fired.size(), 2u);
    EXPECT_EQ(g_fired[0].subType, 63);
    EXPECT_EQ(g_fired[0].map, first);
    EXPECT_EQ(g_fired[0].value, "first");
    EXPECT_EQ(g_fired[1].subType, 72);
    EXPECT_EQ(g_fired[1].value, "second");
    EXPECT_EQ(g_AsyncLoad, -1);
    EXPECT_FALSE(DsMap_Exists(first));
    EXPECT_FALSE(DsMap_Exists(second));
    EXPECT_EQ(Async_PendingHead(), nullptr);
}

TEST_F(AsyncQueue, RefusedSubTypesFireNothingButFreeTheirMap)
{
    // 59 and 76 lie just outside the accepted range of 60 to 75, 200 lies far outside it, and 65,
    // 66 and 68 are gaps within it.
    const int32_t refused[] = {59, 65, 66, 68, 76, 200};
    for (int32_t sub : refused) {
        g_fired.clear();
        int32_t map = Map("x");
        Async_PostEvent(map, sub);
        HandleAsyncQueue();
        EXPECT_TRUE(g_fired.empty()) << sub;
        // A refused event still uses up its request, so the map must be freed even though no
        // handler saw it.
        EXPECT_FALSE(DsMap_Exists(map)) << sub;
    }
    const int32_t accepted[] = {60, 61, 62, 63, 64, 67, 69, 70, 71, 72, 73, 74, 75};
    for (int32_t sub : accepted) {
        g_fired.clear();
        Async_PostEvent(Map("x"), sub);
        HandleAsyncQueue();
        ASSERT_EQ(g_fired.size(), 1u) << sub;
        EXPECT_EQ(g_fired[0].subType, sub);
    }
}

TEST_F(AsyncQueue, InProgressRequestsReportProgressEveryFrameAndInactiveOnesWait)
{
    auto* running = new HTTP_REQ_CONTEXT("http://example.invalid/a", 0, Async_MakeProgressMap, nullptr, nullptr, true);
    running->status = ASYNC_IN_PROGRESS;
    running->received = 100;
    HTTP_REQ_CONTEXT* posted = Async_PostEvent(Map("done"), 62);
    // An inactive request stays in the list untouched, so the first pass fires only the progress
    // event.
    posted->active = 0;
    HandleAsyncQueue();
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(g_fired[0].subType, 62);
    EXPECT_EQ(g_fired[0].value, "100");
    int32_t progressMap = g_fired[0].map;
    // Each progress event gets a map of its own, which is gone after the event while the request
    // lives on.
    EXPECT_FALSE(DsMap_Exists(progressMap));
    running->received = 250;
    posted->active = 1;
    HandleAsyncQueue();
    // One event from the first pass plus two from this one: new progress, then the posted event
    // that has just become active.
    ASSERT_EQ(g_fired.size(), 3u);
    EXPECT_EQ(g_fired[1].value, "250");  // progress fired once per frame
    EXPECT_EQ(g_fired[2].value, "done");
    // The finished request has been unlinked, and the running one is left as the only entry.
    EXPECT_EQ(Async_PendingHead(), running);
    EXPECT_EQ(running->next, nullptr);
}

TEST_F(AsyncQueue, EventsPostedDuringTheirPhaseFireNextFrame)
{
    // The handler posts a new event while the queue is being worked through. The size check limits
    // this to the first event; otherwise every event would post another.
    Hooks_Set(g_AsyncHooks, &AsyncHooks::dispatch, [](int32_t sub) {
        Record(sub);
        if (g_fired.size() == 1)
            Async_PostEvent(DsMap_CreateWithEntries(1, "tag", 0.0, "later"), 63);
    }, "world", "asynchronous events: dispatch");
    Async_PostEvent(Map("now"), 63);
    HandleAsyncQueue();
    // The new request must wait for the next pass; a count of two here would mean the pass had
    // picked up its own addition.
    ASSERT_EQ(g_fired.size(), 1u);
    HandleAsyncQueue();
    ASSERT_EQ(g_fired.size(), 2u);
    EXPECT_EQ(g_fired[1].value, "later");
}

}  // namespace
