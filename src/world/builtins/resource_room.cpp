// The room_* built-ins: edits of the room templates, so a change shows the
// next time the room is started.
#include <algorithm>

#include "resources/background.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "world/builtins/resource_builtins.h"
#include "world/room.h"
#include "world/room_table.h"

namespace {

// Argument reader for the room built-ins. The N given to Change must match the Args<N> in the
// lambda, and it includes the room index, so a setter with one value uses 2.
template <int N>
using Args = BuiltinReader<N>;

// Runs `edit` on the template named by argument 0; nothing when missing.
template <int N, typename Edit>
void Change(int argc, RValue* args, Edit edit)
{
    Args<N> a(argc, args);
    if (CRoom* r = Room_GetTemplate(a.I(0)))
        edit(*r, a);
}

// room_tile_add and room_tile_add_ext: the background is checked first.
template <int N>
void AddTile(RValue* result, int argc, RValue* args, double xscale, double yscale, uint32_t blend)
{
    Args<N> a(argc, args);
    // Set before the checks, so both a missing background and a missing room leave -1.
    result->val = -1;
    // This runs before the room lookup, so a bad background is reported even when the room is
    // missing too. A missing room on its own gives -1 with no report.
    if (!Background_Exists(a.I(1))) {
        Error_Report("Background does not exist.", false);
        return;
    }
    // Arguments 1 to 8 sit at the same places in both tile calls and are read here. Scale and
    // blend come in as parameters because the nine-argument call has no such arguments.
    if (CRoom* r = Room_GetTemplate(a.I(0)))
        result->val = r->AddTileRecord(a.I(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), xscale, yscale,
                                       blend);
}

}  // namespace

BUILTIN(F_RoomSetWidth) { Change<2>(argc, args, [](CRoom& r, const Args<2>& a) { r.width = a.I(1); }); }
BUILTIN(F_RoomSetHeight) { Change<2>(argc, args, [](CRoom& r, const Args<2>& a) { r.height = a.I(1); }); }
BUILTIN(F_RoomSetPersistent) { Change<2>(argc, args, [](CRoom& r, const Args<2>& a) { r.persistent = a.B(1); }); }
BUILTIN(F_RoomSetViewEnabled) { Change<2>(argc, args, [](CRoom& r, const Args<2>& a) { r.viewsEnabled = a.B(1); }); }
BUILTIN(F_RoomSetCaption)
{
    Change<2>(argc, args, [](CRoom& r, const Args<2>& a) {
        // The text pointer can be null, and an empty caption is stored in that case so that a null
        // pointer is not assigned.
        const char* text = a.S(1);
        r.caption = text != nullptr ? text : "";
    });
}
// The room's creation-code text changes; the compiled code that runs at room
// start stays as it is.
BUILTIN(F_RoomSetCode)
{
    Change<2>(argc, args, [](CRoom& r, const Args<2>& a) {
        const char* text = a.S(1);
        r.creationCodeName = text != nullptr ? text : "";
    });
}
BUILTIN(F_RoomSetBackgroundColor)
{
    Change<3>(argc, args, [](CRoom& r, const Args<3>& a) {
        r.colour = a.I(1);
        r.showColour = a.B(2);
    });
}

// After the room and the layer number come ten values, arguments 2 to 11, that overwrite the layer
// together. A script that wants to change one of them has to pass the others again.
BUILTIN(F_RoomSetBackground)
{
    Change<12>(argc, args, [](CRoom& r, const Args<12>& a) {
        RoomBackground* b = r.Background(a.I(1));
        // A layer number without a background ends the edit before any field is written.
        if (b == nullptr)
            return;
        b->visible = a.B(2);
        b->foreground = a.B(3);
        b->index = a.I(4);
        b->x = a.F(5);
        b->y = a.F(6);
        b->htiled = a.B(7);
        b->vtiled = a.B(8);
        b->hspeed = a.F(9);
        b->vspeed = a.F(10);
        b->alpha = a.F(11);
        // The call has no scale arguments, so a scale set on this layer earlier is put back to 1.
        b->xscale = 1;
        b->yscale = 1;
    });
}

// Works like F_RoomSetBackground, with fourteen values in arguments 2 to 15. They are read by
// position, so the order of these lines has to follow the script call.
BUILTIN(F_RoomSetView)
{
    Change<16>(argc, args, [](CRoom& r, const Args<16>& a) {
        RoomView* v = r.View(a.I(1));
        if (v == nullptr)
            return;
        v->visible = a.B(2);
        v->xview = a.F(3);
        v->yview = a.F(4);
        v->wview = a.F(5);
        v->hview = a.F(6);
        v->xport = a.I(7);
        v->yport = a.I(8);
        v->wport = a.I(9);
        v->hport = a.I(10);
        v->hborder = a.I(11);
        v->vborder = a.I(12);
        v->hspeed = a.I(13);
        v->vspeed = a.I(14);
        v->object = a.I(15);
    });
}

BUILTIN(F_RoomAdd) { result->val = Room_Add(); }

// A missing room gives -1 silently, whereas F_RoomAssign reports its failure.
BUILTIN(F_RoomDuplicate)
{
    int32_t index = Args<1>(argc, args).I(0);
    result->val = Room_Exists(index) ? Room_Duplicate(index) : -1;
}

BUILTIN(F_RoomAssign)
{
    Args<2> a(argc, args);
    if (!Room_Assign(a.I(0), a.I(1)))
        Error_Report("Error assigning a room.", false);
}

BUILTIN(F_RoomInstanceAdd)
{
    Args<4> a(argc, args);
    CRoom* r = Room_GetTemplate(a.I(0));
    result->val = r != nullptr ? r->AddInstanceRecord(a.F(1), a.F(2), a.I(3)) : -1;
}

// Empties the instance records room_instance_add appends to.
BUILTIN(F_RoomInstanceClear)
{
    Change<1>(argc, args, [](CRoom& r, const Args<1>&) { r.ClearInstanceRecords(); });
}

// A plain tile is unscaled with all blend bits set, the same value F_RoomTileAddExt builds for an
// alpha of 1.
BUILTIN(F_RoomTileAdd) { AddTile<9>(result, argc, args, 1, 1, 0xFFFFFFFFu); }

BUILTIN(F_RoomTileAddExt)
{
    Args<12> a(argc, args);
    // Without the clamp, an alpha of 2 would become 510, which does not fit in eight bits and
    // loses its top bit in the shift. A negative one could not be converted to an unsigned value
    // in a defined way.
    float alpha = std::clamp(a.F(11), 0.0f, 1.0f);
    // Alpha goes in the top byte over white. An alpha of 0.5 gives 127.5, cut to 127 (0x7F), so
    // the blend is 0x7FFFFFFF.
    uint32_t blend = (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0xFFFFFFu;
    AddTile<12>(result, argc, args, a.F(9), a.F(10), blend);
}

BUILTIN(F_RoomTileClear)
{
    Change<1>(argc, args, [](CRoom& r, const Args<1>&) { r.ClearTileRecords(); });
}
