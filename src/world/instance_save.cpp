// An instance's save record (252 bytes of typed little-endian values, then the
// named properties and variable values) and the copy of one instance into another.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/value_bytes.h"
#include "core/ibuffer.h"
#include "resources/skeleton/skeleton_instance.h"
#include "script/variable_access.h"
#include "script/variable_list.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"
#include "world/instance.h"
#include "world/instance_work.h"
#include "world/object.h"
#include "world/room.h"
#include "world/save_record.h"

namespace {

// Writes an instance to a buffer, reads it back, and copies one live instance onto another. The
// fixed part of the record carries no field names, so Serialise and Deserialise must go through
// the same fields in the same order, and a change to one needs the same change in the other.
// Variable values follow by slot number, and the NAMED form adds those named at run time.
// Deserialise and Assign store most fields directly instead of through the setters, so they first
// mark all work and drop the target's owed previous values.
void CopyValue(RValue* dst, const RValue* src)
{
    RValue_Clear(dst);
    RValue_Copy(dst, src);
}

// The variables past the package's slots named at run time.
std::vector<NamedSlot> RunTimeVariables(CInstance* inst)
{
    return Variable_RunTimeSlots(inst, SCOPE_SELF, Variable_PackageInstanceSlotCount());
}

// The slots by number: n values from slot 0 (a count other than the one
// expected is reported and read all the same).
bool ReadSlots(CInstance* inst, IBuffer* buffer, int32_t n, int32_t expected)
{
    if (n != expected)
        DebugConsole->Output("WARNING! game_load variable mismatch - unpredictable results!");
    // a count beyond any sane record is not trusted to size the slots
    const int32_t limit = n < 0 ? 0 : (n > 1 << 20 ? 1 << 20 : n);
    for (int32_t k = 0; k < limit; ++k) {
        RValue* slot = inst->GetSlotDirect(k);
        RValue_Clear(slot);
        if (!RValue_Deserialise(slot, buffer))
            return false;
    }
    return true;
}

// A count, then (name, value) pairs: each name takes its slot of this run
// (a new one when the run has not named it yet).
void ReadNamedVariables(CInstance* inst, IBuffer* buffer, SaveRecordReader& r)
{
    const int32_t n = r.S32();
    for (int32_t k = 0; k < n && !r.Failed(); ++k) {
        const std::string name = r.Text();
        RValue value = RValue_Undefined();
        if (r.Failed() || !RValue_Deserialise(&value, buffer)) {
            RValue_Clear(&value);
            return;
        }
        // The value is read before the name is judged, so a pair without a usable name is dropped
        // and the next one still starts at the right place.
        const int32_t id = name.empty() ? -1 : Variable_LookupInScope(name.c_str(), SCOPE_SELF);
        // Slots count from VARIABLE_ID_BASE: an id 7 above it is slot 7.
        if (id >= VARIABLE_ID_BASE)
            CopyValue(inst->GetSlotDirect(id - VARIABLE_ID_BASE), &value);
        RValue_Clear(&value);
    }
}

}  // namespace

bool CInstance::HasRunTimeVariables() { return !RunTimeVariables(this).empty(); }

void CInstance::Serialise(IBuffer* buffer, SaveVariables form)
{
    // xprevious, yprevious and pathPositionPrevious go into the record, so an owed copy must be
    // made before they are read.
    InstanceWork_SettlePrevious(this);
    // The edges and i_precise are written as stored, so a stale box is rebuilt first.
    if (bboxDirty)
        ComputeBoundingBox();
    SaveRecordWriter w(buffer);
    w.S32(id);
    w.Flag(deactivated);
    w.S32(objectIndex);
    w.S32(spriteIndex);
    w.F32(imageIndex);
    w.F32(imageSpeed);
    w.F32(imageXScale);
    w.F32(imageYScale);
    w.F32(imageAngle);
    w.F32(imageAlpha);
    w.U32(imageBlend);
    w.S32(maskIndex);
    w.F32(depth);
    w.Flag(i_precise);
    for (float f : {x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction, gravityDirection, gravity,
                    hspeed, vspeed})
        w.F32(f);
    // Right comes before top here; Deserialise reads the edges in the same order.
    for (int32_t edge : {bboxLeft, bboxRight, bboxTop, bboxBottom})
        w.S32(edge);
    w.Flag(visible);
    w.Flag(solid);
    w.Flag(persistent);
    for (int32_t t : alarms)
        w.S32(t);
    w.Flag(markedForDestruction);
    w.S32(pathIndex);
    for (float f : {pathPosition, pathPositionPrevious, pathSpeed, pathScale, pathOrientation})
        w.F32(f);
    w.S32(pathEndAction);
    w.F32(i_pathxstart);
    w.F32(i_pathystart);
    w.S32(timelineIndex);
    w.F32(i_timelineprevious);
    w.F32(timelinePosition);
    w.F32(timelineSpeed);
    w.Flag(timelineRunning);
    w.Flag(timelineLoop);
    w.Flag(i_outside);
    // No flag tells whether a table was written: the reading instance must have one exactly when
    // the writer had, or the rest is read out of place.
    if (HasNamedTable())
        VariableTable()->Serialise(buffer);
    if (form == SaveVariables::NAMED) {
        const int32_t n = Variable_PackageInstanceSlotCount();
        w.S32(n);
        for (int32_t k = 0; k < n; ++k)
            RValue_Serialise(GetSlotDirect(k), buffer);
        // Slot numbers given at run time may differ in the next run, so these go by name.
        const std::vector<NamedSlot> named = RunTimeVariables(this);
        w.S32(static_cast<int32_t>(named.size()));
        for (const NamedSlot& v : named) {
            w.Text(v.name);
            RValue_Serialise(v.value, buffer);
        }
    } else if (slotCount > 0) {
        // An instance without slots writes no count at all. Deserialise tests its own slotCount
        // before reading, so the target needs its slots in place beforehand.
        const int32_t n = slotCount;
        w.S32(n);
        for (int32_t k = 0; k < n; ++k)
            RValue_Serialise(GetSlotDirect(k), buffer);
    }
}

void CInstance::Deserialise(IBuffer* buffer, bool addToObjectLists, SaveVariables form)
{
    InstanceWork_Mark(this, WORK_ALL);
    // the record holds the previous values as they stood
    InstanceWork_ForgetPrevious(this);
    SaveRecordReader r(buffer);
    // The instance map is not touched here: an entry made under an earlier id stays under it.
    id = r.S32();
    deactivated = r.Flag();
    // deactivated is read first because a deactivated instance is not entered in the object lists.
    SetObjectIndex(r.S32(), addToObjectLists && !deactivated);
    spriteIndex = r.S32();
    imageIndex = r.F32();
    imageSpeed = r.F32();
    imageXScale = r.F32();
    imageYScale = r.F32();
    imageAngle = r.F32();
    imageAlpha = r.F32();
    imageBlend = r.U32();
    maskIndex = r.S32();
    depth = r.F32();
    i_precise = r.Flag();
    // Stored without the setters, which would derive speed and direction from the components, or
    // the reverse, and replace the recorded values.
    for (float* f : {&x, &y, &xstart, &ystart, &xprevious, &yprevious, &direction, &speed, &friction,
                     &gravityDirection, &gravity, &hspeed, &vspeed})
        *f = r.F32();
    for (int32_t* edge : {&bboxLeft, &bboxRight, &bboxTop, &bboxBottom})
        *edge = r.S32();
    visible = r.Flag();
    solid = r.Flag();
    persistent = r.Flag();
    for (int32_t& t : alarms)
        t = r.S32();
    markedForDestruction = r.Flag();
    // Assign counts a copied mark the same way, so instances that arrive already marked are
    // included.
    if (markedForDestruction)
        ++g_RoomDestroyCount;
    pathIndex = r.S32();
    for (float* f : {&pathPosition, &pathPositionPrevious, &pathSpeed, &pathScale, &pathOrientation})
        *f = r.F32();
    pathEndAction = r.S32();
    i_pathxstart = r.F32();
    i_pathystart = r.F32();
    timelineIndex = r.S32();
    i_timelineprevious = r.F32();
    timelinePosition = r.F32();
    timelineSpeed = r.F32();
    timelineRunning = r.Flag();
    timelineLoop = r.Flag();
    i_outside = r.Flag();
    if (HasNamedTable())
        VariableTable()->Deserialise(buffer);
    if (form == SaveVariables::NAMED) {
        // After a value that failed to decode, the place in the buffer means nothing, so the named
        // part is not attempted.
        if (ReadSlots(this, buffer, r.S32(), Variable_PackageInstanceSlotCount()))
            ReadNamedVariables(this, buffer, r);
    } else if (slotCount > 0) {
        ReadSlots(this, buffer, r.S32(), slotCount);
    }
}

void CInstance::Assign(const CInstance* source, bool addToObjectLists)
{
    InstanceWork_Mark(this, WORK_ALL);
    // the previous values are the source's as they stand (making its owed
    // copy changes nothing it shows)
    InstanceWork_SettlePrevious(const_cast<CInstance*>(source));
    // This instance's own owed copy is dropped: made later, it would overwrite the previous values
    // copied below.
    InstanceWork_ForgetPrevious(this);
    // Leaves the old object's list while i_object still names it. The source must be another
    // instance, since i_object is cleared before source->i_object is read.
    if (i_object != nullptr) {
        i_object->RemoveInstance(this);
        i_object = nullptr;
    }
    i_carried = false;
    id = source->id;
    spriteIndex = source->spriteIndex;
    imageIndex = source->imageIndex;
    imageSpeed = source->imageSpeed;
    imageXScale = source->imageXScale;
    imageYScale = source->imageYScale;
    imageAngle = source->imageAngle;
    imageAlpha = source->imageAlpha;
    imageBlend = source->imageBlend;
    maskIndex = source->maskIndex;
    depth = source->depth;
    i_precise = source->i_precise;
    x = source->x;
    y = source->y;
    xstart = source->xstart;
    ystart = source->ystart;
    xprevious = source->xprevious;
    yprevious = source->yprevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravityDirection = source->gravityDirection;
    gravity = source->gravity;
    hspeed = source->hspeed;
    vspeed = source->vspeed;
    bboxDirty = source->bboxDirty;
    // A current box is copied as it is; a dirty one still has to be recomputed for this instance,
    // so it is marked moved.
    if (bboxDirty)
        MarkMoved();
    bboxLeft = source->bboxLeft;
    bboxTop = source->bboxTop;
    bboxRight = source->bboxRight;
    bboxBottom = source->bboxBottom;
    visible = source->visible;
    solid = source->solid;
    persistent = source->persistent;
    objectIndex = source->objectIndex;
    i_object = source->i_object;
    // Without addToObjectLists the instance knows its object but is not added to its list. Unlike
    // in Deserialise, deactivated plays no part here.
    if (addToObjectLists && i_object != nullptr)
        i_object->AddInstance(this);
    std::memcpy(alarms, source->alarms, sizeof alarms);
    auto* from = const_cast<CInstance*>(source);
    // Named variables pass over only when both sides have a table.
    if (HasNamedTable() && from->HasNamedTable())
        VariableTable()->Assign(*from->VariableTable());
    // Room is made before the copy. Slots past the source's count are not written by this loop.
    EnsureSlots(source->slotCount);
    for (int32_t k = 0; k < source->slotCount; ++k)
        CopyValue(GetSlotDirect(k), from->GetSlotDirect(k));
    // variables kept beyond the dense slots (packages without slot numbering,
    // names added at run time) are carried over too
    from->ForEachOverflow([this](int32_t k, RValue* value) { CopyValue(GetSlotDirect(k), value); });
    markedForDestruction = source->markedForDestruction;
    if (markedForDestruction)
        ++g_RoomDestroyCount;
    deactivated = source->deactivated;
    pathIndex = source->pathIndex;
    pathPosition = source->pathPosition;
    pathPositionPrevious = source->pathPositionPrevious;
    pathSpeed = source->pathSpeed;
    pathScale = source->pathScale;
    pathOrientation = source->pathOrientation;
    pathEndAction = source->pathEndAction;
    i_pathxstart = source->i_pathxstart;
    i_pathystart = source->i_pathystart;
    timelineIndex = source->timelineIndex;
    i_timelineprevious = source->i_timelineprevious;
    timelinePosition = source->timelinePosition;
    timelineSpeed = source->timelineSpeed;
    timelineRunning = source->timelineRunning;
    timelineLoop = source->timelineLoop;
    i_creationcode = source->i_creationcode;
    i_outside = source->i_outside;
    // Freed even when the source has none, so no old skeleton outlives the copy.
    FreeSkeletonInstance();
    if (source->i_skeleton != nullptr) {
        // A new skeleton is built on the same data and then given the source's state, so each
        // instance owns its own; with a shared pointer, one instance could free it under the
        // other.
        i_skeleton = new CSkeletonInstance(source->i_skeleton->Data());
        i_skeleton->Assign(*source->i_skeleton);
    }
    // An instance on a layer keeps naming the layer that holds its element.
    if (!onLayer)
        layerId = source->layerId;
    // The copy enters the collision lists with the copied box.
    ForgetPackedBox();
    // Called last, once position, box, object and layer are in place.
    g_InstanceHooks.markMoved(this);
}
