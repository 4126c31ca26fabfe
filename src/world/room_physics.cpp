// Where the world meets physics: the upward hooks and the room's world through its life.
#include "world/room_physics.h"

#include "base/profiler.h"
#include "core/hook_table.h"
#include "graphics/batch.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/texture_pages.h"
#include "physics/object_body.h"
#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "base/game_timing.h"
#include "script/startup_registry.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

CPhysicsWorld** CurrentWorldSlot()
{
    CRoom* room = Run_GetCurrentRoom();
    return room != nullptr ? &room->physicsWorld : nullptr;
}


// A path step with its end-of-path event, for instances of a physics room.
void FollowPath(CInstanceBase* base)
{
    auto* instance = static_cast<CInstance*>(base);
    if (instance->AdvancePath())
        PerformInstanceEvent(instance, instance, EVENT_OTHER, OTHER_END_OF_PATH);
}

// The step's contacts, pulled from the world most recent first: each raises
// the collision event of fixture A's instance with fixture B's, then the
// other way round. Both run even when the first removed a fixture or a body
// (the contact queries then find no current contact).
// A settling pile raises thousands of events a frame between the same few
// objects, so each (object, other object) keeps its handler lookup in one of
// a few memos.
void RaiseCollisionEvents(CPhysicsWorld* world)
{
    EventHandlerMemo memos[8];
    auto raise = [&memos](CInstanceBase* self, CInstanceBase* other) {
        EventHandlerMemo* memo = &memos[static_cast<uint32_t>(self->objectIndex * 31 + other->objectIndex) & 7u];
        PerformInstanceEventMemo(memo, Instance_Of(self), Instance_Of(other), EVENT_COLLISION, other->objectIndex);
    };
    CInstanceBase *a = nullptr, *b = nullptr;
    while (world->NextCollision(&a, &b)) {
        raise(a, b);
        raise(b, a);
    }
}

void MarkMoved(CInstanceBase* instance) { Instance_Of(instance)->MarkMoved(); }

void CollisionPairs(std::vector<std::pair<int32_t, int32_t>>* out)
{
    for (const CollisionPair& pair : ObjectLists_Pairs())
        out->emplace_back(pair.a, pair.b);
}

// Steps per second of a world made with its room at load: the game's rate,
// with this room's speed where the room speed sets it (one step a frame).
int32_t LoadedWorldSpeed(const CRoom* room) { return Game_StepsPerSecondIn(room->speed); }

void DestroyBody(CInstance* instance) { Physics_DestroyInstanceBody(Instance_Base(instance)); }

void SetColour(int32_t colour) { GR_SetColour(colour); }

// The body an object's physics settings ask for, in the current room's world:
// only for objects with physics on and an existing sprite.
void CreateBody(CInstance* instance)
{
    CPhysicsWorld* world = Physics_CurrentWorld();
    CObject* object = instance->i_object;
    if (world == nullptr || object == nullptr || !object->physicsEnabled)
        return;
    if (!Sprite_Exists(instance->spriteIndex))
        return;
    PhysicsBodySettings settings;
    settings.shape = object->physicsShape;
    for (const PhysicsPoint& p : object->physicsPoints)
        settings.points.emplace_back(p.x, p.y);
    settings.density = object->physicsDensity;
    settings.restitution = object->physicsRestitution;
    settings.friction = object->physicsFriction;
    settings.group = object->physicsGroup;
    settings.sensor = object->physicsSensor;
    settings.linearDamping = object->physicsLinearDamping;
    settings.angularDamping = object->physicsAngularDamping;
    settings.awake = object->physicsAwake;
    settings.kinematic = object->physicsKinematic;
    settings.objectName = object->name.c_str();
    Physics_CreateObjectBody(world, Instance_Base(instance), settings);
}

// A sprite frame for particle drawing: the sprite must exist with frames,
// the frame must be one of them, and its page texture must exist.
bool ParticleSpriteFrame(int32_t spriteIndex, int32_t frame, PhysicsSpriteFrame* out)
{
    CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr || sprite->frameCount <= 0 || frame < 0 || frame >= sprite->frameCount)
        return false;
    TexturePageEntry* entry = sprite->Entry(frame);
    if (entry == nullptr || !GR_Texture_Exists(entry->texturePage))
        return false;
    int width = 0, height = 0;
    if (!GR_Texture_GetSize(entry->texturePage, &width, &height) || width <= 0 || height <= 0)
        return false;
    if (entry->targetWidth == 0)
        entry->targetWidth = 1;
    if (entry->targetHeight == 0)
        entry->targetHeight = 1;
    out->texture = GR_Texture_GetDevice(entry->texturePage);
    out->left = static_cast<float>(entry->targetX - sprite->xOrigin);
    out->top = static_cast<float>(entry->targetY - sprite->yOrigin);
    out->width = entry->targetWidth;
    out->height = entry->targetHeight;
    float iw = 1.0f / static_cast<float>(width), ih = 1.0f / static_cast<float>(height);
    out->u0 = entry->sourceX * iw;
    out->u1 = (entry->sourceX + entry->sourceWidth) * iw;
    out->v0 = entry->sourceY * ih;
    out->v1 = (entry->sourceY + entry->sourceHeight) * ih;
    return true;
}

void* ParticleVertices(void* texture, int32_t count, float* depth)
{
    *depth = GR_3D_GetDepth();
    return AllocBatchVertices(PRIM_TRIANGLELIST, static_cast<DeviceTexture*>(texture), VF_POS_COLOUR_UV, count);
}

}  // namespace

void World_InstallPhysicsHooks()
{
    PhysicsHooks hooks;
    hooks.currentWorldSlot = CurrentWorldSlot;
    hooks.followPath = FollowPath;
    hooks.markMoved = MarkMoved;
    hooks.collisionPairs = CollisionPairs;
    hooks.drawLine = GR_Draw_Line;
    hooks.drawTriangle = GR_Draw_Triangle;
    hooks.drawEllipse = GR_Draw_Ellipse;
    hooks.setColour = SetColour;
    hooks.spriteFrame = ParticleSpriteFrame;
    hooks.allocTexturedVertices = ParticleVertices;
    hooks.maxBatchVertices = GetMaxBatchVertices;
    Hooks_Install(g_PhysicsHooks, hooks, "world");
    Hooks_Set(g_InstanceHooks, &InstanceHooks::destroyPhysicsBody, DestroyBody, "world");
    Hooks_Set(g_InstanceHooks, &InstanceHooks::createPhysicsBody, CreateBody, "world");
}

void Room_CreatePhysicsWorld(CRoom* room)
{
    if (!room->physicsEnabled || room->physicsWorld != nullptr)
        return;
    room->physicsWorld = new CPhysicsWorld(room->pixelsToMetres, LoadedWorldSpeed(room));
    room->physicsWorld->SetGravity(static_cast<float>(room->gravityX), static_cast<float>(room->gravityY));
}

void Room_CopyPhysicsWorld(CRoom* room, const CRoom* source)
{
    Room_DeletePhysicsWorld(room);
    if (source->physicsWorld != nullptr)
        room->physicsWorld = CPhysicsWorld::CopyConstruct(*source->physicsWorld);
}

void Room_DeletePhysicsWorld(CRoom* room)
{
    delete room->physicsWorld;
    room->physicsWorld = nullptr;
}

bool Room_StepPhysics(CRoom* room, int frameRate, bool followPaths)
{
    if (room == nullptr || room->physicsWorld == nullptr)
        return false;
    ProfileScope scope(PROFILE_PHYSICS_WORLD_UPDATE);
    room->physicsWorld->Update(frameRate, followPaths);
    RaiseCollisionEvents(room->physicsWorld);
    return true;
}
