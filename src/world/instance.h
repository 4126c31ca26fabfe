// Game-object instances: CInstance, the fields it adds to the script's
// instance base, construction and destruction, and the object and sprite
// bindings. Save, load and copy live in instance_save.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/object_base.h"
#include "world/collision_boxes.h"
#include "world/save_variables.h"

class CObject;
class CCode;
class IBuffer;

/// Membership of an intrusive list: unlinked when next and prev point at the
/// node itself and the owner is null.
struct LinkNode {
    LinkNode* next = this;
    LinkNode* prev = this;
    void* owner = nullptr;
    CInstance* item = nullptr;  ///< the instance that carries this link
    LinkNode() = default;
    LinkNode(const LinkNode&) = delete;
    LinkNode& operator=(const LinkNode&) = delete;
    bool IsLinked() const { return owner != nullptr; }
};

class CSkeletonInstance;

class CInstance : public CInstanceBase {
public:
    /// A new instance at (x, y) bound to its object; the caller enters it in
    /// the instance map and a room list.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectLists);
    ~CInstance() override;
    /// Blocks from the instance storage (instance_storage.cpp).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    /// Binds to an object and takes its defaults; -1 is stored as 0.
    void SetObjectIndex(int32_t objectIndex, bool addToObjectLists);
    /// "instance_change": takes the new object's defaults now; the object
    /// lists and the room order follow in ApplyObjectChange.
    void ChangeObject(int32_t objectIndex);
    void ApplyObjectChange();
    /// Stores the id; with updateMap the instance map entry moves too.
    void ChangeId(int32_t newId, bool updateMap);
    /// True for an instance of the object or of one of its descendants.
    bool IsOfObject(int32_t objectIndex) const;

    void SetSpriteIndex(int32_t sprite) override;
    double GetImageNumber() const override;
    double SpriteWidth() const override;
    double SpriteHeight() const override;
    double SpriteXOffset() const override;
    double SpriteYOffset() const override;
    void SetDepth(float d) override;
    int32_t GetLayer() const override;
    void SetLayer(int32_t layer) override;

    /// Destroys the physics body and makes a new one when the object asks for one.
    void RecreatePhysicsBody();
    /// The skeleton state of an instance of a valid skeleton sprite, made on
    /// first use; null for other sprites and invalid skeleton sprites.
    CSkeletonInstance* GetSkeletonInstance();
    /// Frees the skeleton state (the next GetSkeletonInstance makes another).
    void FreeSkeletonInstance();
    /// Sets the box-dirty mark and puts the instance on the moved lists;
    /// the frame start copies its position to the previous one.
    void MarkMoved();
    /// The box may change: the list walks' packed box is dropped.
    void ForgetPackedBox()
    {
        if (boxPacked) {
            boxPacked = false;
            PackedBoxes_Forget(i_boxslot);
        }
    }

    // ---- Geometry and motion (instance_motion.cpp) ----
    void SetPosition(float nx, float ny) override;
    void SetHSpeed(float v) override;
    void SetVSpeed(float v) override;
    void SetDirection(float d) override;
    void SetSpeed(float s) override;
    void SetImageXScale(float v) override;
    void SetImageYScale(float v) override;
    void SetImageAngle(float v) override;
    void SetMaskIndex(int32_t i) override;
    void SetFriction(float v) override;
    void SetGravity(float v) override;
    void SettlePrevious() override;
    void SetXPrevious(float v) override;
    void SetYPrevious(float v) override;
    void SetPathPosition(float v) override;
    void SetPathPositionPrevious(float v) override;
    void SetVisible(bool v) override;
    void SetTimelineRunning(bool v) override;
    /// Recomputes the bounding box from the mask sprite and hands the old and
    /// new box to the collision tree.
    void ComputeBoundingBox() override;
    /// The box, recomputed first when dirty.
    void EnsureBoundingBox()
    {
        if (bboxDirty)
            ComputeBoundingBox();
    }
    /// The mask sprite: the mask index when set, else the sprite index.
    int32_t MaskSprite() const { return maskIndex >= 0 ? maskIndex : spriteIndex; }
    void SpeedToDirection();
    void DirectionToSpeed();
    void AddMotion(float dir, float length);
    void ApplyFrictionAndGravity();
    void StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction);
    /// One path step; true when the end was crossed with a non-zero speed.
    bool AdvancePath();

    // ---- Shape tests (instance_collision.cpp) ----
    bool CollisionPoint(float px, float py, bool precise);
    bool CollisionRectangle(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionEllipse(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionLine(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionInstance(CInstance* other, bool precise);
    /// The instance test when this instance has a skeleton state.
    bool CollisionSkeleton(CInstance* other, bool precise);

    /// Writes the save record (fixed 252 bytes, then variables).
    void Serialise(IBuffer* buffer, SaveVariables form = SaveVariables::BY_NUMBER);
    /// Reads a save record into a freshly constructed instance.
    void Deserialise(IBuffer* buffer, bool addToObjectLists, SaveVariables form = SaveVariables::BY_NUMBER);
    /// Whether the instance holds a variable named at run time, which only
    /// the named form of the record keeps.
    bool HasRunTimeVariables();
    /// Copies source into this instance (room copies, carried instances).
    void Assign(const CInstance* source, bool addToObjectLists);

    CInstance* Next() const { return i_next; }

    // Room order links first: in the line after the base's walked fields,
    // beside its box.
    CInstance* i_next = nullptr;
    CInstance* i_prev = nullptr;
    // the skeleton state after them: the collision list walks read it
    CSkeletonInstance* i_skeleton = nullptr;
    bool i_destroydone = false;
    bool i_carried = false;
    bool i_created = false;
    bool i_precise = false;
    bool i_outside = false;
    CObject* i_object = nullptr;
    float i_pathxstart = 0, i_pathystart = 0;
    float i_timelineprevious = 0;
    CCode* i_creationcode = nullptr;
    CObject* i_previousobject = nullptr;
    int32_t i_mouseover = 2;
    float i_sortdepth = 0;
    int32_t i_collisionstamp = -1;
    LinkNode i_movedlink;
    LinkNode i_boxlink;
    /// Whether the collision tree holds an entry for this instance, its
    /// rectangle and the tree's handle of the entry.
    bool i_intree = false;
    int32_t i_treerect[4] = {0, 0, 0, 0};
    uint32_t i_treeentry = UINT32_MAX;
    bool i_objectChangePending = false;
    bool i_depthChangePending = false;
};

/// Asks for the memory of the line that the walks over the room's active
/// list read and write of an instance (state flags, position, speeds, the
/// event-pass serial, image and path).
inline void Instance_PrefetchHot(const CInstance* instance) { __builtin_prefetch(&instance->x); }
/// Asks for the first line (the variable slots and what a move marks) and
/// the walked line ahead of a handler's run.
inline void Instance_PrefetchRun(const CInstance* instance)
{
    __builtin_prefetch(instance);
    __builtin_prefetch(&instance->x);
}

/// Size of the fixed part of an instance's save record.
constexpr int32_t INSTANCE_SAVE_RECORD_SIZE = 252;

/// Services of other parts of the world an instance uses. The null row keeps
/// no collision, physics or layer state: the layer id is the instance's own.
struct InstanceHooks {
    static constexpr const char* kName = "instances";
    /// Collision upkeep: the instance moved or its box changed.
    void (*markMoved)(CInstance* instance) = [](CInstance*) {};
    /// Collision tree: the instance is going away.
    void (*removeFromCollision)(CInstance* instance) = [](CInstance*) {};
    /// Physics: destroy the instance's body (and clear it).
    void (*destroyPhysicsBody)(CInstance* instance) = [](CInstance*) {};
    /// Physics: make a body when the object asks for one.
    void (*createPhysicsBody)(CInstance* instance) = [](CInstance*) {};
    /// Room layers: re-place after a depth change; layer id read and write.
    void (*layerDepthChanged)(CInstance* instance) = [](CInstance*) {};
    int32_t (*getLayer)(const CInstance* instance) = [](const CInstance* i) { return i->onLayer ? i->layerId : -1; };
    void (*setLayer)(CInstance* instance, int32_t layer) = [](CInstance* i, int32_t layer) { i->layerId = layer; };
    /// The instance is being deleted while on a layer of the current room.
    void (*leaveLayer)(CInstance* instance) = [](CInstance*) {};
};
extern InstanceHooks g_InstanceHooks;
/// Gives the sprite draw built-ins the current room's size.
void World_InstallSpriteHooks();
/// Default drawing of an instance without a draw event: its sprite, if any.
/// The frame is image_index rounded down for a plain draw and truncated for
/// a transformed one; `truncateFrame` truncates it for both.
void World_DrawInstanceSprite(CInstance* instance, bool truncateFrame = false);

/// Pending per-instance changes, applied by the frame step after each phase.
/// Each list holds an instance at most once.
int32_t Instance_PendingObjectChangeCount();
CInstance* Instance_PendingObjectChange(int32_t index);
int32_t Instance_PendingDepthChangeCount();
CInstance* Instance_PendingDepthChange(int32_t index);
/// Queues an instance for the re-sort by depth after the phase.
void Instance_QueueDepthChange(CInstance* instance);
/// Applies every pending object change (ApplyObjectChange) and empties the list.
void Instance_ApplyObjectChanges();
/// Empties the depth-change list and returns what it held, in order; the
/// caller re-sorts each instance.
std::vector<CInstance*> Instance_TakeDepthChanges();
/// Drops an instance from both pending lists (before deletion).
void Instance_ForgetPending(CInstance* instance);
/// Empties both pending lists (early start-up, before any instance exists).
void Instance_ClearPendingLists();
