// CInstance construction, destruction and the object and sprite bindings,
// with the pending object-change and depth-change lists.
#include "world/instance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "js/js_init.h"
#include "resources/skeleton/skeleton_instance.h"
#include "resources/skeleton/skeleton_sprite.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/variable_list.h"
#include "script/variable_names.h"
#include "script/vm_exec.h"
#include "world/activation.h"
#include "world/instance_registry.h"
#include "world/instance_work.h"
#include "world/object.h"

// Builds and tears down instances and binds them to an object, a sprite and a physics body, while
// physics, collision and layers are reached through these hooks, which are called without a check
// and so must be callable beforehand. Changes of object or depth during play set the instance's
// fields at once but only queue the move between lists. ProcessDeferred later applies the object
// changes, then takes the depth changes and reinserts those instances in the room's active list.
// Both queues hold plain pointers, so the destructor has to take the instance out of them.
InstanceHooks g_InstanceHooks;

namespace {

std::vector<CInstance*>& PendingObjectChanges()
{
    static std::vector<CInstance*> list;
    return list;
}

std::vector<CInstance*>& PendingDepthChanges()
{
    // Built on first use with room for 32 entries, so that queuing a few changes does not
    // allocate.
    static std::vector<CInstance*> list = [] {
        std::vector<CInstance*> v;
        v.reserve(32);
        return v;
    }();
    return list;
}

// Keeps the first place of an instance queued twice. A second entry would make ApplyObjectChange
// add it to its object's list twice.
void AddUnique(std::vector<CInstance*>& list, CInstance* instance)
{
    if (std::find(list.begin(), list.end(), instance) == list.end())
        list.push_back(instance);
}

}  // namespace

// Does not enter the instance in the id map; that is left to the caller. The box slot is taken
// first because the work marks are reset by that slot and SetObjectIndex then sets marks.
CInstance::CInstance(float x0, float y0, int32_t newId, int32_t objectIndex0, bool addToObjectLists)
{
    i_boxslot = PackedBoxes_Acquire();
    SetDefaultKind(VALUE_UNSET);
    i_movedlink.item = this;
    i_boxlink.item = this;
    InstanceWork_Reset(i_boxslot);
    // Instance variables live in the dense slots, indexed by slot number.
    EnsureSlots(g_SlotVariableMode ? Variable_InstanceSlotCount() : 0);
    if (g_VMJSMode) {
        EnsureNamedTable();
        SetPrototype(JS_InstancePrototype());
    }
    // Stamped with the current pass, so a row walk already under way skips an instance made by one
    // of its handlers.
    i_serial = g_EventPassCounter;
    SetObjectIndex(objectIndex0, addToObjectLists);
    x = xstart = xprevious = x0;
    y = ystart = yprevious = y0;
    id = newId;
    poolIndex = ObjectSlotTable::Add(this);
    objectKind = 1;
}

CInstance::~CInstance()
{
    PackedBoxes_Release(i_boxslot);
    // Otherwise ProcessDeferred would later follow a dangling pointer.
    Instance_ForgetPending(this);
    Activation_Forget(this);
    if (i_object != nullptr)
        i_object->RemoveInstance(this);
    i_object = nullptr;
    if (physicsObject != nullptr)
        g_InstanceHooks.destroyPhysicsBody(this);
    physicsObject = nullptr;
    FreeSkeletonInstance();
    if (poolIndex != -1)
        ObjectSlotTable::Remove(this);
    g_InstanceHooks.removeFromCollision(this);
    // an instance deleted outside its room's own removal leaves its layer here
    if (onLayer)
        g_InstanceHooks.leaveLayer(this);
}

// To be called after any change that affects the bounding box: it invalidates the stored box and
// the packed copy, then tells the hook.
void CInstance::MarkMoved()
{
    // A position that is not a number moves in the motion phase even at no speed.
    InstanceWork_Mark(this, std::isnan(x) || std::isnan(y) ? WORK_PREVIOUS | WORK_MOTION : WORK_PREVIOUS);
    bboxDirty = true;
    moved = true;
    ForgetPackedBox();
    g_InstanceHooks.markMoved(this);
}

// Binds at once, unlike ChangeObject. An index of -1 is stored as 0 while the lookup still uses
// -1; when no object is found the instance keeps its other fields and is in no object's list.
void CInstance::SetObjectIndex(int32_t objectIndex0, bool addToObjectLists)
{
    if (i_object != nullptr) {
        i_object->RemoveInstance(this);
        i_object = nullptr;
    }
    objectIndex = objectIndex0 == -1 ? 0 : objectIndex0;
    CObject* object = Object_Lookup(objectIndex0);
    if (object == nullptr)
        return;
    i_object = object;
    // the object's defaults (visibility among them) reach every walk
    InstanceWork_Mark(this, WORK_ALL);
    // Without this, event rows do not reach the instance, since they walk the lists of the
    // objects.
    if (addToObjectLists)
        object->AddInstance(this);
    maskIndex = object->maskIndex;
    depth = static_cast<float>(object->depth);
    solid = object->IsSolid();
    visible = object->IsVisible();
    persistent = object->IsPersistent();
    SetSpriteIndex(object->spriteIndex);
    MarkMoved();
}

// The new object's defaults apply immediately, but the instance stays in the old object's list
// until ApplyObjectChange, so a walk over that list is not disturbed.
void CInstance::ChangeObject(int32_t newObject)
{
    AddUnique(PendingObjectChanges(), this);
    // Only the first change records the old object. Going from A to B to C before the queue is
    // applied keeps A, the list the instance is really in, and it then moves straight to C.
    if (!i_objectChangePending) {
        i_previousobject = i_object;
        i_objectChangePending = true;
    }
    objectIndex = newObject;
    i_object = Object_Lookup(newObject);
    InstanceWork_Mark(this, WORK_ALL);
    if (i_object != nullptr) {
        maskIndex = i_object->maskIndex;
        depth = static_cast<float>(i_object->depth);
        solid = i_object->IsSolid();
        visible = i_object->IsVisible();
        persistent = i_object->IsPersistent();
        SetSpriteIndex(i_object->spriteIndex);
    }
    // The depth was assigned directly, bypassing SetDepth, so the reinsertion has to be queued
    // here.
    AddUnique(PendingDepthChanges(), this);
    RecreatePhysicsBody();
    MarkMoved();
}

void CInstance::ApplyObjectChange()
{
    if (i_previousobject != nullptr)
        i_previousobject->RemoveInstance(this);
    i_previousobject = nullptr;
    i_objectChangePending = false;
    if (i_object != nullptr)
        i_object->AddInstance(this);
}

// The map entry is deleted under the old id and added under the new one, so the assignment must
// stay between the two calls. With updateMap false the map is left as it is.
void CInstance::ChangeId(int32_t newId, bool updateMap)
{
    if (updateMap) {
        InstanceMap_Delete(id);
        id = newId;
        InstanceMap_Add(this);
    } else {
        id = newId;
    }
}

void CInstance::SetSpriteIndex(int32_t sprite)
{
    spriteIndex = sprite;
    int32_t frames = 0;
    if (const CSprite* s = Sprite_Get(sprite)) {
        // The skeleton belongs to the previous sprite, and its replacement is made from
        // spriteIndex, which is why that is set first.
        FreeSkeletonInstance();
        GetSkeletonInstance();
        frames = s->frameCount;
    }
    // The fraction is dropped before comparing: image 5.7 stays with six frames but restarts at 0
    // with five.
    if (static_cast<int64_t>(imageIndex) >= frames)
        imageIndex = 0;
    InstanceWork_Mark(this, WORK_IMAGE | WORK_DRAW);
    MarkMoved();
}

// Made on first request and owned by the instance. Null for a sprite that is not a skeleton; the
// pointer does not survive a change to another existing sprite.
CSkeletonInstance* CInstance::GetSkeletonInstance()
{
    if (i_skeleton == nullptr) {
        const CSprite* sprite = Sprite_Get(spriteIndex);
        if (sprite != nullptr && sprite->kind == SPRITE_SKELETON && sprite->skeleton != nullptr) {
            i_skeleton = sprite->skeleton->NewInstance();
            ForgetPackedBox();  // its box is now the skeleton's
        }
    }
    return i_skeleton;
}

void CInstance::FreeSkeletonInstance()
{
    delete i_skeleton;
    i_skeleton = nullptr;
}

// A body made for the old object is destroyed first; a new one is made only if the present object
// has physics enabled.
void CInstance::RecreatePhysicsBody()
{
    if (physicsObject != nullptr)
        g_InstanceHooks.destroyPhysicsBody(this);
    physicsObject = nullptr;
    if (i_object != nullptr && i_object->physicsEnabled)
        g_InstanceHooks.createPhysicsBody(this);
}

// AnimateImage wraps the image index at this count.
double CInstance::GetImageNumber() const
{
    const CSprite* s = Sprite_Get(spriteIndex);
    if (s == nullptr)
        return 0.0;
    // A skeleton instance counts the frames of its current animation.
    if (i_skeleton != nullptr)
        return static_cast<double>(i_skeleton->FramesPerLoop());
    return s->frameCount;
}

namespace {

// Sprite size or origin (selected by which) times the scale; 0 without a sprite.
double ScaledSpriteMeasure(const CInstance* instance, int which, float scale)
{
    const CSprite* s = Sprite_Get(instance->spriteIndex);
    if (s == nullptr)
        return 0.0;
    // The order must match the which values 0 to 3 passed below. A width of 32 at scale -2 gives
    // -64, so mirrored sprites measure negative.
    const int32_t v[4] = {s->width, s->height, s->xOrigin, s->yOrigin};
    return static_cast<double>(static_cast<float>(v[which])) * static_cast<double>(scale);
}

}  // namespace

double CInstance::SpriteWidth() const { return ScaledSpriteMeasure(this, 0, imageXScale); }
double CInstance::SpriteHeight() const { return ScaledSpriteMeasure(this, 1, imageYScale); }
double CInstance::SpriteXOffset() const { return ScaledSpriteMeasure(this, 2, imageXScale); }
double CInstance::SpriteYOffset() const { return ScaledSpriteMeasure(this, 3, imageYScale); }

// The field changes at once, the place in the room's active list only in ProcessDeferred. Setting
// the same depth queues nothing.
void CInstance::SetDepth(float d)
{
    if (d == depth)
        return;
    depth = d;
    g_InstanceHooks.layerDepthChanged(this);
    AddUnique(PendingDepthChanges(), this);
}

int32_t CInstance::GetLayer() const
{
    return g_InstanceHooks.getLayer(this);
}

void CInstance::SetLayer(int32_t layer)
{
    g_InstanceHooks.setLayer(this, layer);
}

// ---- Pending lists -----------------------------------------------------------------

int32_t Instance_PendingObjectChangeCount() { return static_cast<int32_t>(PendingObjectChanges().size()); }
CInstance* Instance_PendingObjectChange(int32_t index)
{
    auto& list = PendingObjectChanges();
    return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[index] : nullptr;
}
int32_t Instance_PendingDepthChangeCount() { return static_cast<int32_t>(PendingDepthChanges().size()); }
CInstance* Instance_PendingDepthChange(int32_t index)
{
    auto& list = PendingDepthChanges();
    return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[index] : nullptr;
}

void Instance_QueueDepthChange(CInstance* instance) { AddUnique(PendingDepthChanges(), instance); }

void Instance_ApplyObjectChanges()
{
    std::vector<CInstance*> list;
    // Swapping first leaves the queue empty, so a change queued during the loop waits for the next
    // call and cannot upset the iteration.
    list.swap(PendingObjectChanges());
    for (CInstance* instance : list)
        instance->ApplyObjectChange();
}

std::vector<CInstance*> Instance_TakeDepthChanges()
{
    std::vector<CInstance*> list;
    list.swap(PendingDepthChanges());
    // The swap gave the reserved storage away with the list, so it is reserved again.
    PendingDepthChanges().reserve(32);
    return list;
}

// Drops the entries without applying them; the instances' own i_objectChangePending and
// i_previousobject are not reset.
void Instance_ClearPendingLists()
{
    PendingObjectChanges().clear();
    PendingDepthChanges().clear();
}

void Instance_ForgetPending(CInstance* instance)
{
    for (auto* list : {&PendingObjectChanges(), &PendingDepthChanges()})
        list->erase(std::remove(list->begin(), list->end(), instance), list->end());
}

// True for the object itself or an ancestor. After ChangeObject it answers for the new object,
// even while the list move is pending.
bool CInstance::IsOfObject(int32_t object) const
{
    return objectIndex == object || (i_object != nullptr && i_object->HasAncestor(object));
}
