// The collision phase over n moving instances of two objects with collision
// events between them, with the collision tree and with the list walk, and
// instance_place calls. The room grows with n so that the density (and the
// number of touching pairs per instance) stays the same: the cost per frame
// should grow as n log n with the tree and as n^2 with the list walk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/code.h"
#include "world/collision.h"
#include "world/collision_queries.h"
#include "world/event.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/world_setup.h"

namespace {

// Sprite 0: 8 x 8, the whole image its box, no precise mask.
void PutSquareSprite()
{
    Sprite_Free();
    Sprite_Delete(Sprite_CreateNew());
    CSprite* s = Sprite_GetOrCreate(0);
    s->frameCount = 1;
    s->width = s->height = 8;
    s->bboxRight = s->bboxBottom = 7;
    s->precise = false;
}

struct World {
    CRoom room;
    CCode code{"empty_collision", nullptr};
    std::vector<CInstance*> all;
    float side;
    std::mt19937 rng{1};

    World(int32_t count, bool tree)
    {
        World_FreeAll();
        Object_Init();
        Collision_Reset();
        Collision_SetTreeOption(tree);
        Collision_InstallHooks();
        PutSquareSprite();
        auto* a = new CObject(0);
        a->CollisionSlot(1)->SetCode(&code);
        Object_Insert(a);
        Object_Insert(new CObject(1));
        Object_LinkParents();
        ObjectLists_Build(tree);
        Run_SetCurrentRoom(&room, 0);
        // About 8 pixels of room width per instance in each direction: each
        // instance touches one or two others.
        side = 16.0f * std::sqrt(static_cast<float>(count));
        std::uniform_real_distribution<float> pos(0, side);
        for (int32_t i = 0; i < count; ++i) {
            auto* inst = new CInstance(pos(rng), pos(rng), 100001 + i, i % 2, true);
            inst->SetSpriteIndex(0);
            InstanceMap_Add(inst);
            room.active.Insert(inst);
            all.push_back(inst);
        }
        HandleCollisions(&room);
    }
    ~World()
    {
        room.active = ActiveInstanceList();
        Run_SetCurrentRoom(nullptr, -1);
        World_FreeAll();
        Collision_Reset();
        Sprite_Free();
    }
    void MoveAll()
    {
        std::uniform_real_distribution<float> step(-2, 2);
        for (CInstance* i : all) {
            float x = std::fmod(i->x + step(rng) + side, side), y = std::fmod(i->y + step(rng) + side, side);
            i->SetPosition(x, y);
        }
    }
};

void CollisionPhase(benchmark::State& state, bool tree)
{
    World world(static_cast<int32_t>(state.range(0)), tree);
    for (auto _ : state) {
        state.PauseTiming();
        world.MoveAll();
        state.ResumeTiming();
        HandleCollisions(&world.room);
    }
    state.counters["ns_per_instance"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CollisionPhaseTree(benchmark::State& state) { CollisionPhase(state, true); }
void BM_CollisionPhaseList(benchmark::State& state) { CollisionPhase(state, false); }

void InstancePlace(benchmark::State& state, bool tree)
{
    World world(static_cast<int32_t>(state.range(0)), tree);
    std::uniform_real_distribution<float> pos(0, world.side);
    CInstance* caller = world.all[0];
    for (auto _ : state)
        benchmark::DoNotOptimize(Command_InstancePlace(caller, pos(world.rng), pos(world.rng), TARGET_ALL));
    state.SetItemsProcessed(state.iterations());
}

void BM_InstancePlaceTree(benchmark::State& state) { InstancePlace(state, true); }
void BM_InstancePlaceList(benchmark::State& state) { InstancePlace(state, false); }

}  // namespace

BENCHMARK(BM_CollisionPhaseTree)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(8000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollisionPhaseList)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(8000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstancePlaceTree)->Arg(1000)->Arg(10000);
BENCHMARK(BM_InstancePlaceList)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
