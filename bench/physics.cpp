// 1,000 boxes settling on a ground: one frame of a room's physics world
// (sub-steps, write-back to the instances, the contact list pulled for
// collision events) against the same scene stepped by a plain Box2D program.
// Both run the same 300 frames from the same start, so their times compare
// directly; the difference is the cost of the previous positions, the
// write-back and the contact list.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/hook_table.h"
#include "physics/fixture.h"
#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/code.h"
#include "script/object_base.h"
#include "world/collision.h"
#include "world/event.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/room.h"
#include "world/room_physics.h"
#include "world/room_state.h"
#include "world/world_setup.h"

namespace {

constexpr int kBoxes = 1000;
constexpr int kFrames = 300;
constexpr float kScale = 0.05f;

float BoxX(int i) { return 40.0f + (i % 40) * 24.0f; }
float BoxY(int i) { return 700.0f - (i / 40) * 24.0f; }

void BM_PlainBox2D(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<b2World>(b2Vec2(0.0f, 10.0f));
        b2BodyDef groundDef;
        groundDef.position.Set(500 * kScale, 740 * kScale);
        b2PolygonShape groundBox;
        groundBox.SetAsBox(600 * kScale, 10 * kScale);
        world->CreateBody(&groundDef)->CreateFixture(&groundBox, 0.0f);
        b2PolygonShape box;
        box.SetAsBox(10 * kScale, 10 * kScale);
        for (int i = 0; i < kBoxes; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(BoxX(i) * kScale, BoxY(i) * kScale);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.density = 1.0f;
            fd.friction = 0.2f;
            world->CreateBody(&def)->CreateFixture(&fd);
        }
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) {
            world->Step(1.0f / 60.0f, 10, 10);
            world->ClearForces();
        }
        benchmark::DoNotOptimize(world->GetBodyList()->GetPosition());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_PlainBox2D)->Unit(benchmark::kMillisecond)->Iterations(3);

int s_events = 0;

void BM_KinetWorld(benchmark::State& state)
{
    PhysicsHooks hooks;
    hooks.collisionPairs = [](std::vector<std::pair<int32_t, int32_t>>* out) { out->emplace_back(0, 0); };
    Hooks_Install(g_PhysicsHooks, hooks, "world");
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<CPhysicsWorld>(kScale, 60);
        std::vector<std::unique_ptr<CInstanceBase>> instances;
        auto add = [&](float x, float y) {
            instances.push_back(std::make_unique<CInstanceBase>());
            instances.back()->x = x;
            instances.back()->y = y;
            instances.back()->objectIndex = 0;
            return instances.back().get();
        };
        CPhysicsFixture* ground = PhysicsFixture_Create();
        ground->SetBoxShape(600 * kScale, 10 * kScale);
        world->BindFixture(ground, add(500, 740), 0, 0);
        CPhysicsFixture* box = PhysicsFixture_Create();
        box->SetBoxShape(10 * kScale, 10 * kScale);
        box->def.density = 1.0f;
        for (int i = 0; i < kBoxes; ++i)
            world->BindFixture(box, add(BoxX(i), BoxY(i)), 0, 0);
        PhysicsFixture_Delete(ground->id);
        PhysicsFixture_Delete(box->id);
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) {
            world->Update(60, false);
            // The world model's pull: two collision events per contact.
            CInstanceBase *a = nullptr, *b = nullptr;
            while (world->NextCollision(&a, &b))
                s_events += 2;
        }
        benchmark::DoNotOptimize(instances.back()->y);
        state.counters["last_y"] = instances.back()->y;
        state.PauseTiming();
        world.reset();
        instances.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["events"] = static_cast<double>(s_events) / static_cast<double>(state.iterations());
    Hooks_Reset(g_PhysicsHooks);
}
BENCHMARK(BM_KinetWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same scene as a game has it: a physics room whose instances get their
// bodies from their objects' physics settings, stepped by the room's motion
// phase, with the write-back marking each instance moved and both collision
// events of every contact run (the handlers are empty scripts; physics
// objects collide only where a collision event joins them).
struct PhysicsRoom {
    CRoom room;
    CCode code{"empty_collision", nullptr};

    PhysicsRoom()
    {
        World_FreeAll();
        Object_Init();
        Collision_Reset();
        Collision_InstallHooks();
        World_InstallPhysicsHooks();
        Sprite_Free();
        Sprite_Delete(Sprite_CreateNew());
        CSprite* sprite = Sprite_GetOrCreate(0);
        sprite->frameCount = 1;
        sprite->width = sprite->height = 20;
        auto physicsObject = [&](int32_t index, float halfWidth, float halfHeight, float density) {
            auto* object = new CObject(index);
            object->physicsEnabled = true;
            object->physicsShape = 1;
            object->physicsDensity = density;
            object->physicsPoints = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight},
                                     {-halfWidth, halfHeight}};
            object->CollisionSlot(1)->SetCode(&code);
            Object_Insert(object);
        };
        physicsObject(0, 600, 10, 0.0f);
        physicsObject(1, 10, 10, 1.0f);
        Object_LinkParents();
        ObjectLists_Build(false);
        room.physicsEnabled = true;
        room.pixelsToMetres = kScale;
        room.gravityY = 10;
        room.speed = 60;
        Run_SetCurrentRoom(&room, 0);
        Room_CreatePhysicsWorld(&room);
        Add(0, 500, 740);
        for (int i = 0; i < kBoxes; ++i)
            Add(1, BoxX(i), BoxY(i));
    }
    ~PhysicsRoom()
    {
        for (CInstance* at = room.active.head; at != nullptr;) {
            CInstance* next = at->i_next;
            InstanceMap_DeleteInstance(at);
            delete at;
            at = next;
        }
        room.active = ActiveInstanceList();
        Room_DeletePhysicsWorld(&room);
        Run_SetCurrentRoom(nullptr, -1);
        World_FreeAll();
        Collision_Reset();
        Sprite_Free();
    }
    void Add(int32_t object, float x, float y)
    {
        auto* instance = new CInstance(x, y, 100001 + room.active.count, object, true);
        instance->SetSpriteIndex(0);
        g_InstanceHooks.createPhysicsBody(instance);
        room.active.Insert(instance);
        InstanceMap_Add(instance);
    }
};

void BM_KinetRoom(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<PhysicsRoom>();
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f)
            Room_StepPhysics(&scene->room, 60, false);
        benchmark::DoNotOptimize(scene->room.active.tail->y);
        // The same scene as the world bench's: the same last box comes to rest
        // at the same place.
        state.counters["last_y"] = scene->room.active.tail->y;
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_KinetRoom)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
