// Outside and boundary events. An instance with a shape (its sprite or mask
// names an existing sprite) is tested by its bounding box, one without by its
// position. Outside room fires once as the box leaves the room; intersect
// boundary, outside view and boundary of view fire on every step the test
// holds. Each pass walks only the objects that handle its events.
#include "world/outside_events.h"

#include <cmath>

#include "resources/sprite_registry.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/event_rows.h"

namespace {

struct Rect {
    double left, top, right, bottom;
};

// The instance's box (recomputed first when it is dirty), or its position as
// a box of one point when it has no shape.
Rect InstanceRect(CInstance* instance)
{
    if (!Sprite_Exists(instance->spriteIndex) && !Sprite_Exists(instance->maskIndex))
        return {instance->x, instance->y, instance->x, instance->y};
    instance->EnsureBoundingBox();
    return {static_cast<double>(instance->bboxLeft), static_cast<double>(instance->bboxTop),
            static_cast<double>(instance->bboxRight), static_cast<double>(instance->bboxBottom)};
}

bool Overlaps(const Rect& box, const Rect& area)
{
    return box.right >= area.left && box.left <= area.right && box.bottom >= area.top && box.top <= area.bottom;
}

bool Within(const Rect& box, const Rect& area)
{
    return box.left >= area.left && box.right <= area.right && box.top >= area.top && box.bottom <= area.bottom;
}

bool RowUsed(int32_t sub) { return ObjectLists_Row(EVENT_OTHER, sub).count > 0; }

// Whether any of the eight rows from `first` has an object.
bool ViewRowsUsed(int32_t first)
{
    for (int32_t v = 0; v < 8; ++v)
        if (RowUsed(first + v))
            return true;
    return false;
}

// View v's rectangle in the room, its edges rounded to whole numbers.
Rect ViewRect(const RoomView& view)
{
    return {std::nearbyint(static_cast<double>(view.xview)), std::nearbyint(static_cast<double>(view.yview)),
            std::nearbyint(static_cast<double>(view.xview + view.wview)),
            std::nearbyint(static_cast<double>(view.yview + view.hview))};
}

// One pass over rows first .. first + 7 of the visible views: the event of
// view v fires for each instance whose box fails `inside` against the view.
template <typename Inside>
void ViewPass(CRoom* room, int32_t first, Inside inside)
{
    uint64_t pass = EventPass_Begin();
    if (!room->viewsEnabled || !ViewRowsUsed(first))
        return;
    for (int32_t v = 0; v < 8; ++v) {
        if (!room->views[v].visible || !RowUsed(first + v))
            continue;
        const Rect area = ViewRect(room->views[v]);
        EventRow_ForEach(EVENT_OTHER, first + v, pass, [&](CInstance* instance) {
            if (!inside(InstanceRect(instance), area))
                PerformInstanceEvent(instance, instance, EVENT_OTHER, first + v);
        });
    }
}

}  // namespace

void HandleOutsideEvents()
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    const Rect roomRect{0, 0, static_cast<double>(room->width), static_cast<double>(room->height)};
    EventRow_ForEach(EVENT_OTHER, OTHER_OUTSIDE, EventPass_Begin(), [&](CInstance* instance) {
        if (Overlaps(InstanceRect(instance), roomRect)) {
            instance->i_outside = false;
            return;
        }
        if (!instance->i_outside)
            PerformInstanceEvent(instance, instance, EVENT_OTHER, OTHER_OUTSIDE);
        instance->i_outside = true;
    });
    EventRow_ForEach(EVENT_OTHER, OTHER_BOUNDARY, EventPass_Begin(), [&](CInstance* instance) {
        if (!Within(InstanceRect(instance), roomRect))
            PerformInstanceEvent(instance, instance, EVENT_OTHER, OTHER_BOUNDARY);
    });
    ViewPass(room, OTHER_OUTSIDE_VIEW0, Overlaps);
    ViewPass(room, OTHER_BOUNDARY_VIEW0, Within);
}
