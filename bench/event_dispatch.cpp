// Step-event dispatch over 10,000 instances whose handler is empty, the way a
// frame phase walks the room list; the same with a three-line step (a += 1;
// b = a * 2; c = a + b) over 1,000 to 100,000 instances, the way a row of the
// step phase performs it; a moving instance's step (x += 1; y += 1;
// a += 1) over 100,000 instances as the step phase's row run performs it;
// and instance variable access by slot.
#include <benchmark/benchmark.h>

#include "bench_code.h"
#include "script/code.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/event_rows.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/world_setup.h"

namespace {

// The step body of compare_frames.sh's instance packages, on self slots 0..2.
const char kThreeLines[] = R"(
    push.v self.#100000
    push.d 1
    add.d.v
    pop.v.v self.#100000
    push.v self.#100000
    push.d 2
    mul.d.v
    pop.v.v self.#100001
    push.v self.#100001
    push.v self.#100000
    add.v.v
    pop.v.v self.#100002
    exit.i
)";

struct World {
    ActiveInstanceList list;
    CCode code{"empty_step", nullptr};

    explicit World(int32_t count, CCode* step = nullptr)
    {
        World_FreeAll();
        Object_Init();
        // a child object inheriting the step handler of its parent
        auto* parent = new CObject(0);
        parent->GetEventSlot(EVENT_STEP, 0)->SetCode(step != nullptr ? step : &code);
        Object_Insert(parent);
        auto* child = new CObject(1);
        child->parentIndex = 0;
        Object_Insert(child);
        Object_LinkParents();
        for (int32_t i = 0; i < count; ++i) {
            auto* inst = new CInstance(0, 0, 100001 + i, i % 2, true);
            InstanceMap_Add(inst);
            list.Insert(inst);
        }
    }
    ~World()
    {
        while (list.head != nullptr)
            list.Remove(list.head);
        World_FreeAll();
    }
};

void BM_StepDispatch(benchmark::State& state)
{
    World world(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        const uint64_t pass = EventPass_Begin();
        CInstance* next;
        for (CInstance* at = world.list.head; at != nullptr; at = next) {
            next = at->i_next;
            if (!at->IsLive() || !EventPass_Visits(at, pass))
                continue;
            PerformInstanceEvent(at, at, EVENT_STEP, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ns_per_instance"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepDispatch)->Arg(10000);

void BM_StepThreeLines(benchmark::State& state)
{
    BenchCode body(kThreeLines, "three_lines");
    World world(static_cast<int32_t>(state.range(0)), body.code);
    for (CInstance* at = world.list.head; at != nullptr; at = at->i_next) {
        at->EnsureSlots(3);
        for (int32_t k = 0; k < 3; ++k)
            *at->GetSlotDirect(k) = RValue_Real(0);
    }
    for (auto _ : state) {
        const uint64_t pass = EventPass_Begin();
        EventHandlerMemo memo;
        CInstance* next;
        for (CInstance* at = world.list.head; at != nullptr; at = next) {
            next = at->i_next;
            if (!at->IsLive() || !EventPass_Visits(at, pass))
                continue;
            PerformInstanceEventMemo(&memo, at, EVENT_STEP, 0);
        }
    }
    const RValue* c = world.list.head->GetSlotDirect(2);
    if (c == nullptr || c->val != 3.0 * static_cast<double>(state.iterations()))
        state.SkipWithError("the step did not run once per instance and pass");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ns_per_event"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepThreeLines)->Arg(1000)->Arg(10000)->Arg(100000);

// The moving step over the row of instances, performed by `pass` once per
// iteration.
template <typename Pass>
void RunMovingRow(benchmark::State& state, Pass pass)
{
    Variable_Init();
    BenchCode body(BenchMovingStep(), "move_step");
    World world(static_cast<int32_t>(state.range(0)), body.code);
    ObjectLists_BuildRows(EVENT_STEP, 2);
    for (CInstance* at = world.list.head; at != nullptr; at = at->i_next) {
        at->EnsureSlots(1);
        *at->GetSlotDirect(0) = RValue_Real(0);
    }
    for (auto _ : state)
        pass();
    CInstance* first = world.list.head;
    if (first->x != first->GetSlotDirect(0)->val || first->x != static_cast<float>(state.iterations()))
        state.SkipWithError("the step did not move every instance once per pass");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ns_per_instance"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// As the step phase performs the row: one interpreter entry for the row.
void BM_MovingInstanceRow(benchmark::State& state) { RunMovingRow(state, [] { PerformEventRow(EVENT_STEP, 0); }); }
BENCHMARK(BM_MovingInstanceRow)->Arg(100000);

// The same row with one event run per instance, for comparison.
void BM_MovingInstanceRowOneByOne(benchmark::State& state)
{
    RunMovingRow(state, [] {
        EventHandlerMemo memo;
        EventRow_ForEach(EVENT_STEP, 0, EventPass_Begin(),
                         [&](CInstance* instance) { PerformInstanceEventMemo(&memo, instance, EVENT_STEP, 0); });
    });
}
BENCHMARK(BM_MovingInstanceRowOneByOne)->Arg(100000);

void BM_InstanceVariableAccess(benchmark::State& state)
{
    World world(1);
    CInstance* inst = world.list.head;
    inst->EnsureSlots(64);
    for (int32_t k = 0; k < 64; ++k)
        *inst->GetSlotDirect(k) = RValue_Real(k);
    int32_t k = 0;
    for (auto _ : state) {
        RValue* v = inst->GetSlotDirect(k);
        v->val += 1.0;
        benchmark::DoNotOptimize(v);
        k = (k + 7) & 63;
    }
}
BENCHMARK(BM_InstanceVariableAccess);

}  // namespace

BENCHMARK_MAIN();
