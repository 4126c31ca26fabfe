// Game-wide built-in variables over the running game: the room and its
// backgrounds and views, the room order, fps, delta_time, async_load and
// the current room's instances.
#include "run/main_loop_variables.h"

#include <type_traits>

#include "base/async_queue.h"
#include "run/main_loop.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "world/room_commands.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/room_table.h"

namespace {

// The script's truth test: 0.5 and -1 are false, 0.75 and 1 are true.
bool Flag(const RValue* value) { return BuiltinVar_ToDouble(value) > 0.5; }
// Numeric writes to integer fields go through here, so rounding is the same for every variable.
int32_t Int(const RValue* value) { return BuiltinVar_RoundInt(BuiltinVar_ToDouble(value)); }
// Families of eight take element 0 for any index outside 0 to 7.
int32_t Slot(int32_t index) { return index >= 0 && index < 8 ? index : 0; }

// Getters fill out and return true, even with no current room, where most room values read as 0.
// The instance argument is unused, as these variables belong to the game and not to an instance.
bool GV_Room(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, Run_GetCurrentRoomIndex());
    return true;
}
bool SV_Room(CInstance*, int32_t, RValue* value)
{
    // Assigning room is a request through the room command, not a write to the current index, so
    // the change follows the same path as any other room switch.
    Command_RoomGoto(Int(value));
    return true;
}
bool GV_RoomFirst(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, Room_First());
    return true;
}
bool GV_RoomLast(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, Room_Last());
    return true;
}

// Serves every plain number or flag of the room. T has to be given because the member pointer's
// type depends on it; a bool field reads as 0 or 1.
template <typename T, T CRoom::*Field>
bool GV_RoomField(CInstance*, int32_t, RValue* out)
{
    CRoom* room = Run_GetCurrentRoom();
    BuiltinVar_SetReal(out, room != nullptr ? static_cast<double>(room->*Field) : 0.0);
    return true;
}
// Without a current room the value is dropped and true is still returned, so a script's assignment
// does not count as failed. The other room setters treat a missing room the same way.
template <int32_t CRoom::*Field>
bool SV_RoomInt(CInstance*, int32_t, RValue* value)
{
    if (CRoom* room = Run_GetCurrentRoom())
        room->*Field = Int(value);
    return true;
}
template <bool CRoom::*Field>
bool SV_RoomFlag(CInstance*, int32_t, RValue* value)
{
    if (CRoom* room = Run_GetCurrentRoom())
        room->*Field = Flag(value);
    return true;
}
// The colour reads back as the unsigned 32-bit word it is stored as.
bool GV_RoomColour(CInstance*, int32_t, RValue* out)
{
    CRoom* room = Run_GetCurrentRoom();
    // The field is a signed 32-bit integer, so it passes through uint32_t first: a stored -1 reads
    // as 4294967295. Going through GV_RoomField instead would give scripts a negative colour.
    BuiltinVar_SetReal(out, room != nullptr ? static_cast<double>(static_cast<uint32_t>(room->colour)) : 0.0);
    return true;
}
bool SV_RoomSpeed(CInstance*, int32_t, RValue* value)
{
    int32_t speed = Int(value);
    // The test is on the rounded integer, not on the script's number. A refused value leaves the
    // room's speed unchanged, and this is the one setter here that returns false.
    if (speed <= 0) {
        Error_Report("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    if (CRoom* room = Run_GetCurrentRoom())
        room->speed = speed;
    return true;
}
bool GV_RoomCaption(CInstance*, int32_t, RValue* out)
{
    CRoom* room = Run_GetCurrentRoom();
    // The assignment below overwrites the whole value, so whatever out held is cleared first.
    RValue_Clear(out);
    *out = RValue_String(room != nullptr ? room->caption.c_str() : "");
    return true;
}
bool SV_RoomCaption(CInstance*, int32_t, RValue* value)
{
    // Only strings are taken; other kinds are not converted, so assigning 5 empties the caption.
    if (CRoom* room = Run_GetCurrentRoom())
        room->caption = value->kind == VALUE_STRING ? RValue_GetString(value) : "";
    return true;
}

// The background slots and views of the current room.
template <typename R>
R& SlotOf(CRoom* room, int32_t index);
// Choosing the array by record type lets GV_Slot and SV_Slot serve both families. A further family
// of eight needs only its own specialisation, and must go through Slot to stay inside its array.
template <>
RoomBackground& SlotOf<RoomBackground>(CRoom* room, int32_t index) { return room->backgrounds[Slot(index)]; }
template <>
RoomView& SlotOf<RoomView>(CRoom* room, int32_t index) { return room->views[Slot(index)]; }

// Backgrounds and views share this getter. The index needs no test here because SlotOf turns one
// such as 9 or -1 into element 0, so a bad index reads the first slot rather than failing.
template <typename R, typename T, T R::*Field>
bool GV_Slot(CInstance*, int32_t index, RValue* out)
{
    CRoom* room = Run_GetCurrentRoom();
    BuiltinVar_SetReal(out, room != nullptr ? static_cast<double>(SlotOf<R>(room, index).*Field) : 0.0);
    return true;
}
template <typename R, typename T, T R::*Field>
bool SV_Slot(CInstance*, int32_t index, RValue* value)
{
    if (CRoom* room = Run_GetCurrentRoom()) {
        // Bound to the field itself, so the write lands in the room. As in the getter, an index
        // outside 0 to 7 changes element 0.
        T& field = SlotOf<R>(room, index).*Field;
        // The field's type picks the conversion at compile time: 1.75 is stored as 1.75 in
        // view_xview, sets view_visible to true and is rounded for view_xport. Types other than
        // bool and float take the integer branch, so a double field would lose its fraction unless
        // given a branch of its own.
        if constexpr (std::is_same_v<T, bool>)
            field = Flag(value);
        else if constexpr (std::is_same_v<T, float>)
            field = static_cast<float>(BuiltinVar_ToDouble(value));
        else
            field = Int(value);
    }
    return true;
}

bool GV_Fps(CInstance*, int32_t, RValue* out)
{
    // A whole count of frames that changes when the clock passes into a new second, so it reads 0
    // after the main loop is entered until the first such change.
    BuiltinVar_SetReal(out, Run_GetFps());
    return true;
}
bool GV_DeltaTime(CInstance*, int32_t, RValue* out)
{
    // In microseconds, so a steady 60 frames per second reads about 16667.
    BuiltinVar_SetReal(out, static_cast<double>(Run_GetDeltaTime()));
    return true;
}
bool GV_AsyncLoad(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, g_AsyncLoad);
    return true;
}
bool GV_InstanceCount(CInstance*, int32_t, RValue* out)
{
    CRoom* room = Run_GetCurrentRoom();
    // Counts the room's active list, the same list that instance_id indexes, so valid indices run
    // from 0 to instance_count - 1.
    BuiltinVar_SetReal(out, room != nullptr ? room->active.count : 0);
    return true;
}
bool GV_InstanceId(CInstance*, int32_t index, RValue* out)
{
    CRoom* room = Run_GetCurrentRoom();
    // Stays the answer when there is no room, when the index is negative or not below the count,
    // and when the list ends early. Unlike the slot families, a bad index does not fall back on
    // element 0.
    double id = -4;
    if (room != nullptr && index >= 0 && index < room->active.count) {
        CInstance* at = room->active.head;
        // Index n follows n links from the head, so a script that visits every instance by index
        // does quadratic work: 100 instances cost 4950 links. The null test guards against a chain
        // shorter than its count.
        for (int32_t i = 0; i < index && at != nullptr; ++i)
            at = at->i_next;
        if (at != nullptr)
            id = at->id;
    }
    BuiltinVar_SetReal(out, id);
    return true;
}

// Each row is a name, a getter and a setter; a null setter means the variable has no write path.
// Both spellings of colour use the same accessors and so the same field. The type in each template
// argument must match the member's declared type exactly, or the row does not compile. Rows pair
// getter and setter by hand, so a changed field has to be changed in both.
const BuiltinAccessor kVariables[] = {
    {"room", GV_Room, SV_Room},
    {"room_first", GV_RoomFirst, nullptr},
    {"room_last", GV_RoomLast, nullptr},
    {"room_width", GV_RoomField<int32_t, &CRoom::width>, SV_RoomInt<&CRoom::width>},
    {"room_height", GV_RoomField<int32_t, &CRoom::height>, SV_RoomInt<&CRoom::height>},
    {"room_speed", GV_RoomField<int32_t, &CRoom::speed>, SV_RoomSpeed},
    {"room_persistent", GV_RoomField<bool, &CRoom::persistent>, SV_RoomFlag<&CRoom::persistent>},
    {"room_caption", GV_RoomCaption, SV_RoomCaption},
    {"background_color", GV_RoomColour, SV_RoomInt<&CRoom::colour>},
    {"background_colour", GV_RoomColour, SV_RoomInt<&CRoom::colour>},
    {"background_showcolor", GV_RoomField<bool, &CRoom::showColour>, SV_RoomFlag<&CRoom::showColour>},
    {"background_showcolour", GV_RoomField<bool, &CRoom::showColour>, SV_RoomFlag<&CRoom::showColour>},
    {"background_visible", GV_Slot<RoomBackground, bool, &RoomBackground::visible>, SV_Slot<RoomBackground, bool, &RoomBackground::visible>},
    {"background_foreground", GV_Slot<RoomBackground, bool, &RoomBackground::foreground>, SV_Slot<RoomBackground, bool, &RoomBackground::foreground>},
    {"background_index", GV_Slot<RoomBackground, int32_t, &RoomBackground::index>, SV_Slot<RoomBackground, int32_t, &RoomBackground::index>},
    {"background_x", GV_Slot<RoomBackground, float, &RoomBackground::x>, SV_Slot<RoomBackground, float, &RoomBackground::x>},
    {"background_y", GV_Slot<RoomBackground, float, &RoomBackground::y>, SV_Slot<RoomBackground, float, &RoomBackground::y>},
    {"background_htiled", GV_Slot<RoomBackground, bool, &RoomBackground::htiled>, SV_Slot<RoomBackground, bool, &RoomBackground::htiled>},
    {"background_vtiled", GV_Slot<RoomBackground, bool, &RoomBackground::vtiled>, SV_Slot<RoomBackground, bool, &RoomBackground::vtiled>},
    {"background_xscale", GV_Slot<RoomBackground, float, &RoomBackground::xscale>, SV_Slot<RoomBackground, float, &RoomBackground::xscale>},
    {"background_yscale", GV_Slot<RoomBackground, float, &RoomBackground::yscale>, SV_Slot<RoomBackground, float, &RoomBackground::yscale>},
    {"background_hspeed", GV_Slot<RoomBackground, float, &RoomBackground::hspeed>, SV_Slot<RoomBackground, float, &RoomBackground::hspeed>},
    {"background_vspeed", GV_Slot<RoomBackground, float, &RoomBackground::vspeed>, SV_Slot<RoomBackground, float, &RoomBackground::vspeed>},
    {"background_blend", GV_Slot<RoomBackground, int32_t, &RoomBackground::blend>, SV_Slot<RoomBackground, int32_t, &RoomBackground::blend>},
    {"background_alpha", GV_Slot<RoomBackground, float, &RoomBackground::alpha>, SV_Slot<RoomBackground, float, &RoomBackground::alpha>},
    {"view_enabled", GV_RoomField<bool, &CRoom::viewsEnabled>, SV_RoomFlag<&CRoom::viewsEnabled>},
    {"view_visible", GV_Slot<RoomView, bool, &RoomView::visible>, SV_Slot<RoomView, bool, &RoomView::visible>},
    {"view_xview", GV_Slot<RoomView, float, &RoomView::xview>, SV_Slot<RoomView, float, &RoomView::xview>},
    {"view_yview", GV_Slot<RoomView, float, &RoomView::yview>, SV_Slot<RoomView, float, &RoomView::yview>},
    {"view_wview", GV_Slot<RoomView, float, &RoomView::wview>, SV_Slot<RoomView, float, &RoomView::wview>},
    {"view_hview", GV_Slot<RoomView, float, &RoomView::hview>, SV_Slot<RoomView, float, &RoomView::hview>},
    {"view_xport", GV_Slot<RoomView, int32_t, &RoomView::xport>, SV_Slot<RoomView, int32_t, &RoomView::xport>},
    {"view_yport", GV_Slot<RoomView, int32_t, &RoomView::yport>, SV_Slot<RoomView, int32_t, &RoomView::yport>},
    {"view_wport", GV_Slot<RoomView, int32_t, &RoomView::wport>, SV_Slot<RoomView, int32_t, &RoomView::wport>},
    {"view_hport", GV_Slot<RoomView, int32_t, &RoomView::hport>, SV_Slot<RoomView, int32_t, &RoomView::hport>},
    {"view_angle", GV_Slot<RoomView, float, &RoomView::angle>, SV_Slot<RoomView, float, &RoomView::angle>},
    {"view_hborder", GV_Slot<RoomView, int32_t, &RoomView::hborder>, SV_Slot<RoomView, int32_t, &RoomView::hborder>},
    {"view_vborder", GV_Slot<RoomView, int32_t, &RoomView::vborder>, SV_Slot<RoomView, int32_t, &RoomView::vborder>},
    {"view_hspeed", GV_Slot<RoomView, int32_t, &RoomView::hspeed>, SV_Slot<RoomView, int32_t, &RoomView::hspeed>},
    {"view_vspeed", GV_Slot<RoomView, int32_t, &RoomView::vspeed>, SV_Slot<RoomView, int32_t, &RoomView::vspeed>},
    {"view_object", GV_Slot<RoomView, int32_t, &RoomView::object>, SV_Slot<RoomView, int32_t, &RoomView::object>},
    {"view_surface_id", GV_Slot<RoomView, int32_t, &RoomView::surface>, SV_Slot<RoomView, int32_t, &RoomView::surface>},
    {"fps", GV_Fps, nullptr},
    {"delta_time", GV_DeltaTime, nullptr},
    {"async_load", GV_AsyncLoad, nullptr},
    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
};

}  // namespace

// The span only refers to the static table, so it remains valid for the whole run and copies
// nothing; MakeModule receives it when the main loop's module is built.
std::span<const BuiltinAccessor> MainLoop_Variables() { return kVariables; }
