// What the frame's walks over every instance may have to do for each one,
// one byte per instance in one array (indexed by the instance's slot,
// i_boxslot), so that a walk passes an instance with nothing to do without
// reading its memory.
// A mark is set by every change that can give its walk work (a mark set
// without need only costs that walk a visit) and cleared by the walk when
// it finds the instance with none: a clear mark means the walk's visit
// would change nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"

enum InstanceWork : uint8_t {
    /// Motion phase: speed, friction, gravity, a path or a position that is
    /// not a number.
    WORK_MOTION = 1,
    /// Frame start: x, y or the path position differ from their previous
    /// values (or those were set).
    WORK_PREVIOUS = 2,
    /// Frame start: a sprite whose image advances, or an object that
    /// handles animation end (as the handlers stood when the marks were last
    /// renewed: InstanceWork_FollowHandlers).
    WORK_IMAGE = 4,
    /// Frame start: a running time line.
    WORK_TIMELINE = 8,
    /// Draw: may be visible.
    WORK_VISIBLE = 16,
    /// Layer draw: may draw something (visible, and a sprite or a draw
    /// handler of its object as the handlers stood when the marks were last
    /// renewed: InstanceWork_DrawMarks).
    WORK_DRAW = 32,
    /// Not a walk's mark: the frame start's copy of the position into the
    /// previous position is owed (InstanceWork_OwePrevious); the position has
    /// not changed since that frame started. InstanceWork_SettlePrevious
    /// makes the copy.
    WORK_PREVIOUS_DUE = 0x40,
    /// Never cleared: a walk asking for it visits every instance.
    WORK_EVERY = 0x80,
    /// Every walk's mark.
    WORK_ALL = 0xFF & ~WORK_PREVIOUS_DUE,
};

/// Every instance's marks by slot; slot 0 (no instance) has every mark.
/// Never destroyed: the last instances may go in exit handlers.
extern std::vector<uint8_t>& g_InstanceWork;

/// A new instance's marks: every walk visits it once.
void InstanceWork_Reset(uint32_t slot);
inline void InstanceWork_Mark(const CInstance* instance, uint8_t bits) { g_InstanceWork[instance->i_boxslot] |= bits; }
inline void InstanceWork_ClearSlot(uint32_t slot, uint8_t bits)
{
    g_InstanceWork[slot] &= static_cast<uint8_t>(~bits | WORK_EVERY);
}
inline void InstanceWork_Clear(const CInstance* instance, uint8_t bits) { InstanceWork_ClearSlot(instance->i_boxslot, bits); }
inline bool InstanceWork_Has(uint32_t slot, uint8_t bits) { return (g_InstanceWork[slot] & bits) != 0; }

/// Makes an owed frame-start copy (WORK_PREVIOUS_DUE): x, y and the path
/// position into their previous values. Called before anything reads a
/// previous value or changes the position, the path position or a previous
/// value, so that each sees what the copy at the frame start would have left.
inline void InstanceWork_SettlePrevious(CInstance* instance)
{
    uint8_t& marks = g_InstanceWork[instance->i_boxslot];
    if ((marks & WORK_PREVIOUS_DUE) == 0)
        return;
    marks &= static_cast<uint8_t>(~WORK_PREVIOUS_DUE);
    instance->xprevious = instance->x;
    instance->yprevious = instance->y;
    instance->pathPositionPrevious = instance->pathPosition;
}
/// Drops an owed copy: the previous values were just set as they stand.
inline void InstanceWork_ForgetPrevious(const CInstance* instance) { InstanceWork_Clear(instance, WORK_PREVIOUS_DUE); }

/// The frame start's copy of the positions without visiting the instances:
/// each instance of the list whose position changed since its last copy
/// (WORK_PREVIOUS) owes the copy instead (WORK_PREVIOUS_DUE), made when its
/// position or a previous value is next read or changed. Only for a frame
/// start that runs no code: the copies then all happen before anything
/// else, as the owed ones still do.
void InstanceWork_OwePrevious(ActiveInstanceList& list);

/// The objects' handler generation (g_ObjectHandlerGeneration) the marks follow.
extern uint32_t g_InstanceWorkHandlers;
/// Marks every instance with WORK_IMAGE and WORK_DRAW and takes the
/// handlers' generation.
void InstanceWork_RenewHandlers();
/// Renews the marks when the objects' event handlers changed since they
/// were last renewed: an instance passed for having no handler of animation
/// end or draw may have one now.
inline void InstanceWork_FollowHandlers()
{
    if (g_InstanceWorkHandlers != g_ObjectHandlerGeneration)
        InstanceWork_RenewHandlers();
}
/// WORK_DRAW, after InstanceWork_FollowHandlers.
inline uint8_t InstanceWork_DrawMarks()
{
    InstanceWork_FollowHandlers();
    return WORK_DRAW;
}
