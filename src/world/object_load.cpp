// Reading the OBJT chunk into the object table, with every offset checked
// against the package image, and the preparation step.
#include <cstdio>

#include "core/byte_view.h"
#include "core/console.h"
#include "graphics/debug_overlay.h"
#include "world/event.h"
#include "world/object.h"

namespace {

// Turns the object chunk of a package into CObject entries and later prepares their events.
// Object_LoadChunk walks the offset table and hands each record to LoadRecord, which fills the
// fields and passes the position behind them to LoadEvents. A record that cannot be read sets the
// error text and returns false up the chain, and the whole object table is then emptied. The flag
// below carries the outcome to Object_Prepare, which does no work after a load that did not
// finish.
bool s_loadFailed = false;

std::string Where(int32_t index, const char* what)
{
    char text[160];
    std::snprintf(text, sizeof text, "object %d: %s", static_cast<int>(index), what);
    return text;
}

// Event table of one record at `at`: T list offsets, each a list of entries.
bool LoadEvents(const ByteView& r, uint64_t at, CObject* o, bool haveCode, std::string* error)
{
    // The table is a count followed by that many list offsets. A list is again a count followed by
    // entry offsets, and an entry holds the sub-type, the action count and the first action's
    // offset at bytes 0, 4 and 8. All of these offsets count from the start of the image, not from
    // the record.
    uint32_t typeCount;
    if (!r.ReadAs(at, &typeCount)) {
        *error = Where(o->index, "event table past the end of the package");
        return false;
    }
    // The type number indexes o->events below, so a larger count must be turned down before the
    // loop starts.
    if (typeCount > static_cast<uint32_t>(EVENT_TYPE_COUNT)) {
        *error = Where(o->index, "more event types than an object holds");
        return false;
    }
    for (uint32_t t = 0; t < typeCount; ++t) {
        uint32_t listOffset, count;
        if (!r.ReadAs(at + 4 + 4ull * t, &listOffset)) {
            *error = Where(o->index, "event table past the end of the package");
            return false;
        }
        if (listOffset == 0)
            continue;
        if (!r.ReadAs(listOffset, &count)) {
            *error = Where(o->index, "event list past the end of the package");
            return false;
        }
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t entry, sub, actions, action;
            int32_t codeIndex = -1;
            // Each read uses a value fetched by an earlier one, and || stops at the first failure,
            // so an unread offset is never followed. The ull terms keep the sums in 64 bits, where
            // a large offset cannot wrap round to a small one.
            if (!r.ReadAs(listOffset + 4ull + 4ull * k, &entry) || !r.ReadAs(entry, &sub) || !r.ReadAs(entry + 4ull, &actions)) {
                *error = Where(o->index, "event entry past the end of the package");
                return false;
            }
            // sub-types are key codes, alarm numbers or object indices (below 100000)
            if (sub >= 100000) {
                *error = Where(o->index, "event sub-type out of range");
                return false;
            }
            // Just the first action is looked at; its code index lies 32 bytes in. Without actions
            // codeIndex stays -1 and LoadCode gets false as its second argument.
            if (actions > 0) {
                if (!r.ReadAs(entry + 8ull, &action) || !r.ReadAs(action + 32ull, &codeIndex)) {
                    *error = Where(o->index, "event action past the end of the package");
                    return false;
                }
            }
            // Collision events go into slots keyed by sub-type and leave events[t] alone, which is
            // why Object_Prepare walks them in a loop of their own.
            if (t == EVENT_COLLISION) {
                o->CollisionSlot(static_cast<int32_t>(sub))->LoadCode(codeIndex, haveCode && actions > 0);
                continue;
            }
            // the array grows with empty entries up to the sub-type
            auto& list = o->events[t];
            if (sub >= list.size())
                list.resize(sub + 1, nullptr);
            // A sub-type listed twice loads into the same event again. If the first entry has
            // sub-type 5, slots 0 to 4 stay null, so code walking the list has to test for null.
            if (list[sub] == nullptr)
                list[sub] = new CEvent();
            list[sub]->LoadCode(codeIndex, haveCode && actions > 0);
        }
    }
    return true;
}

bool LoadRecord(const ByteView& r, uint32_t at, CObject* o, int32_t version, bool haveCode, std::string* error)
{
    uint32_t nameOffset = 0, visible = 0, solid = 0, persistent = 0;
    int32_t sprite = 0, depth = 0, parent = 0, mask = 0;
    if (!r.ReadAs(at, &nameOffset) || !r.ReadAs(at + 4ull, &sprite) || !r.ReadAs(at + 8ull, &visible) ||
        !r.ReadAs(at + 12ull, &solid) || !r.ReadAs(at + 16ull, &depth) || !r.ReadAs(at + 20ull, &persistent) ||
        !r.ReadAs(at + 24ull, &parent) || !r.ReadAs(at + 28ull, &mask)) {
        *error = Where(o->index, "record past the end of the package");
        return false;
    }
    o->Clear();
    // The marker bit (bit 31 with bits 28 to 30 clear) is shown by the debug
    // overlay's banner.
    if ((static_cast<uint32_t>(sprite) & 0xF0000000u) == 0x80000000u)
        DebugOverlay_SetPackageMarked(true);
    // The index loses bit 31 only when bits 28 to 30 are clear: 0x80000005 becomes sprite 5, while
    // -1 (all bits set) stays -1 and keeps its meaning of a negative index.
    if ((static_cast<uint32_t>(sprite) & 0x70000000u) == 0)
        sprite = static_cast<int32_t>(static_cast<uint32_t>(sprite) & 0x7FFFFFFFu);
    o->spriteIndex = sprite;
    // Any nonzero word in the record switches its flag on; the other flag bits are carried over
    // unchanged.
    o->flags = (o->flags & ~(OBJECT_FLAG_SOLID | OBJECT_FLAG_VISIBLE | OBJECT_FLAG_PERSISTENT)) |
               (solid != 0 ? OBJECT_FLAG_SOLID : 0) | (visible != 0 ? OBJECT_FLAG_VISIBLE : 0) |
               (persistent != 0 ? OBJECT_FLAG_PERSISTENT : 0);
    o->depth = depth;
    o->parentIndex = parent;
    o->maskIndex = mask;
    o->physicsEnabled = false;
    o->physicsPoints.clear();
    // Tracks where the event table begins, which depends on the version. Below 6 it follows the 32
    // fixed bytes. From 6 on, physics settings and points come first: version 9 with 4 points puts
    // it at 80 + 4 * 8 = 112 bytes into the record.
    uint64_t next = at + 32ull;
    if (version >= 6) {
        uint32_t enabled, sensor, pointCount;
        if (!r.ReadAs(at + 32ull, &enabled) || !r.ReadAs(at + 36ull, &sensor) || !r.ReadAs(at + 40ull, &o->physicsShape) ||
            !r.ReadAs(at + 44ull, &o->physicsDensity) || !r.ReadAs(at + 48ull, &o->physicsRestitution) ||
            !r.ReadAs(at + 52ull, &o->physicsGroup) || !r.ReadAs(at + 56ull, &o->physicsLinearDamping) ||
            !r.ReadAs(at + 60ull, &o->physicsAngularDamping) || !r.ReadAs(at + 64ull, &pointCount)) {
            *error = Where(o->index, "physics settings past the end of the package");
            return false;
        }
        o->physicsEnabled = enabled != 0;
        o->physicsSensor = sensor != 0;
        next = at + 68ull;
        if (version >= 9) {
            uint32_t awake, kinematic;
            if (!r.ReadAs(at + 68ull, &o->physicsFriction) || !r.ReadAs(at + 72ull, &awake) || !r.ReadAs(at + 76ull, &kinematic)) {
                *error = Where(o->index, "physics settings past the end of the package");
                return false;
            }
            o->physicsAwake = awake != 0;
            o->physicsKinematic = kinematic != 0;
            next = at + 80ull;
        } else {
            // Versions 6 to 8 do not store these three settings, so they get fixed values and the
            // points start at byte 68.
            o->physicsFriction = 0.2f;
            o->physicsAwake = true;
            o->physicsKinematic = false;
        }
        // Checked before the resize, so a damaged count cannot request more memory than the image
        // could fill. The points are read even when physics is disabled, because the event table
        // lies behind them.
        if (!r.Has(next, 8ull * pointCount)) {
            *error = Where(o->index, "physics points past the end of the package");
            return false;
        }
        o->physicsPoints.resize(pointCount);
        for (uint32_t p = 0; p < pointCount; ++p) {
            if (!r.ReadAs(next, &o->physicsPoints[p].x) || !r.ReadAs(next + 4, &o->physicsPoints[p].y)) {
                *error = Where(o->index, "physics points past the end of the package");
                return false;
            }
            next += 8;
        }
    }
    if (nameOffset != 0) {
        const char* name = r.Text(nameOffset);
        if (name == nullptr) {
            *error = Where(o->index, "name past the end of the package");
            return false;
        }
        o->name = name;
        o->hasName = true;
    }
    return LoadEvents(r, next, o, haveCode, error);
}

}  // namespace

bool Object_LoadChunk(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize,
                      int32_t headerVersion, bool haveCode, std::string* error)
{
    // Set before any work, so that each early return below leaves the load marked as failed; only
    // the last step clears it.
    s_loadFailed = true;
    Object_FreeAll();
    ByteView r{image, imageSize};
    // The payload must point into the image, because the record offsets are relative to the image
    // and are checked against its size.
    const uint64_t base = static_cast<uint64_t>(payload - image);
    uint32_t count;
    // The sum is done in 64 bits; in 32 bits a count of 0x40000000 would wrap to a table size of 0
    // and pass.
    if (length < 4 || !r.ReadAs(base, &count) || 4ull + 4ull * count > length) {
        *error = "The object chunk is shorter than its entry count.";
        return false;
    }
    Object_SetCount(static_cast<int32_t>(count));
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t at = 0;  // an offset that cannot be read counts as an empty slot
        r.ReadAs(base + 4ull + 4ull * k, &at);
        if (at == 0)
            continue;
        auto* o = new CObject(static_cast<int32_t>(k));
        // On failure the object is not in the table yet, so it is deleted here before the table
        // itself is emptied.
        if (!LoadRecord(r, at, o, headerVersion, haveCode, error)) {
            delete o;
            Object_FreeAll();
            return false;
        }
        Object_Insert(o);
    }
    Object_SetCount(static_cast<int32_t>(count));
    int32_t where = -1;
    // A parent may have a higher index than its child, so loops can be looked for only once all
    // records are in. Object 3 with parent 5 and object 5 with parent 3 would make a walk up the
    // ancestors endless, so the load is refused before parents are linked.
    if (Object_FindParentCycle(&where)) {
        *error = "Object " + std::string(Object_GetName(where)) + " (" + std::to_string(where) +
                 ") is its own ancestor: the object parents form a loop.";
        Object_FreeAll();
        return false;
    }
    Object_LinkParents();
    s_loadFailed = false;
    return true;
}

bool Object_Prepare()
{
    if (s_loadFailed)
        return false;
    DebugConsole->Output("Preparing %d objects:\n", static_cast<int>(Object_Count()));
    const int32_t count = Object_Count();
    // Visits the objects in strides of 512. With 1000 objects the order is 0, 512, 1, 513 and so
    // on; from 488 on there is no second index in the stride. Each index is visited exactly once.
    for (int32_t b = 0; b < 512 && b < count; ++b) {
        for (int32_t i = b; i < count; i += 512) {
            CObject* o = Object_Lookup(i);
            if (o == nullptr)
                continue;
            DebugConsole->Output("\tObjects %d: %s\n", static_cast<int>(i), o->name.c_str());
            // The first event that fails ends the whole step, leaving later events and objects
            // unprepared.
            for (int32_t t = 0; t < EVENT_TYPE_COUNT; ++t)
                for (CEvent* e : o->events[t])
                    if (e != nullptr && !e->Prepare())
                        return false;
            for (auto& entry : o->collisionEvents)
                if (!entry.second->Prepare())
                    return false;
        }
    }
    Object_LinkParents();
    return true;
}
