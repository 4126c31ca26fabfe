// A small physics scene without a game: instances made directly, a world set
// as the current room's, the object parents and collision pairs a test
// chooses, and a log of the collision events raised from the contacts the
// world leaves after each step (the world model's part, whose twin in the
// program is tests/run/physics_program_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/game_timing.h"
#include "core/hook_table.h"
#include "physics/fixture.h"
#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "script/object_base.h"
#include "script/variable_access.h"

namespace physics_test {

class Scene {
public:
    explicit Scene(float scale = 0.1f, int32_t updateSpeed = 30, bool withWorld = true)
    {
        s_current = this;
        if (withWorld)
            world = new CPhysicsWorld(scale, updateSpeed);
        PhysicsHooks hooks;
        hooks.currentWorldSlot = [] { return s_current->hasRoom ? &s_current->world : nullptr; };
        hooks.collisionPairs = [](std::vector<std::pair<int32_t, int32_t>>* out) { *out = s_current->pairs; };
        Hooks_Install(g_PhysicsHooks, hooks, "world");
        // The game's steps per second: the scene's rate as a room speed.
        Game_SetRoomSpeed(&fps);
        WorldHooks w{};
        w.instanceFind = [](int32_t id) -> CInstanceBase* {
            for (auto& i : s_current->instances)
                if (i->id == id)
                    return i.get();
            return nullptr;
        };
        w.objectGetName = [](int32_t index) { return index >= 0 ? "obj" : "<undefined>"; };
        w.objectExists = [](int32_t index) { return index >= 0 && index < 100; };
        w.objectParent = [](int32_t index) {
            auto it = s_current->parents.find(index);
            return it != s_current->parents.end() ? it->second : -1;
        };
        w.forEachActive = [](TInstanceVisitor visit, void* context) {
            for (auto& i : s_current->instances)
                if (!visit(i.get(), context))
                    return;
        };
        w.forEachObjectInstance = [](int32_t object, TInstanceVisitor visit, void* context) {
            for (auto& i : s_current->instances) {
                bool match = false;
                for (int32_t o = i->objectIndex; o >= 0 && !match; o = World_ObjectParentOf(o))
                    match = o == object;
                if (match && !visit(i.get(), context))
                    return;
            }
        };
        Hooks_Install(g_WorldHooks, w, "world");
    }
    ~Scene()
    {
        delete world;
        instances.clear();
        Hooks_Reset(g_PhysicsHooks);
        Game_SetRoomSpeed(nullptr);
        Hooks_Reset(g_WorldHooks);
        s_current = nullptr;
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A frame as the world model runs it: the step, then the collision
    /// events of the step's contacts, pulled from the world.
    void Update(int32_t frameRate)
    {
        world->Update(frameRate, false);
        RaiseEvents();
    }
    /// Pulls the contacts left on the world, logging both events of each.
    void RaiseEvents()
    {
        CInstanceBase *a = nullptr, *b = nullptr;
        while (world->NextCollision(&a, &b)) {
            Event(a, b);
            Event(b, a);
        }
    }

    CInstanceBase* Add(int32_t object, float x, float y, float angle = 0.0f)
    {
        auto instance = std::make_unique<CInstanceBase>();
        instance->id = 100001 + static_cast<int32_t>(instances.size());
        instance->objectIndex = object;
        instance->x = x;
        instance->y = y;
        instance->imageAngle = angle;
        instances.push_back(std::move(instance));
        return instances.back().get();
    }

    /// A fixture definition (deleted with the scene).
    CPhysicsFixture* Box(float halfWidth, float halfHeight, float density)
    {
        CPhysicsFixture* f = PhysicsFixture_Create();
        f->SetBoxShape(halfWidth * world->scale, halfHeight * world->scale);
        f->def.density = density;
        fixtures.emplace_back(f->id);
        return f;
    }

    void Event(CInstanceBase* self, CInstanceBase* other)
    {
        events.emplace_back(self->id, other->id);
        if (onEvent)
            onEvent(self, other);
    }

    static int32_t World_ObjectParentOf(int32_t o)
    {
        auto it = s_current->parents.find(o);
        return it != s_current->parents.end() ? it->second : -1;
    }

    CPhysicsWorld* world = nullptr;
    bool hasRoom = true;
    int32_t fps = 30;
    std::vector<std::unique_ptr<CInstanceBase>> instances;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::map<int32_t, int32_t> parents;
    std::vector<std::pair<int32_t, int32_t>> events;
    void (*onEvent)(CInstanceBase* self, CInstanceBase* other) = nullptr;
    struct FixtureIds {
        int32_t id;
        explicit FixtureIds(int32_t i) : id(i) {}
        ~FixtureIds() { PhysicsFixture_Delete(id); }
        FixtureIds(FixtureIds&& o) noexcept : id(o.id) { o.id = -1; }
        FixtureIds(const FixtureIds&) = delete;
    };
    std::vector<FixtureIds> fixtures;
    static inline Scene* s_current = nullptr;
};

}  // namespace physics_test
