// Game-wide built-in variables over the running game: the room and its
// backgrounds and views, the room order, fps, delta_time, async_load and
// the current room's instances.
#include "run/main_loop_variables.h"

#include <type_traits>

#include "run/async_queue.h"
#include "run/main_loop.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "world/builtins/commands_room.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/room_table.h"

namespace {

bool Flag(const RValue* value) { return BuiltinVar_ToDouble(value) > 0.5; }
int32_t Int(const RValue* value) { return BuiltinVar_RoundInt(BuiltinVar_ToDouble(value)); }
// Families of eight take element 0 for any index outside 0 to 7.
int32_t Slot(int32_t index) { return index >= 0 && index < 8 ? index : 0; }

bool GV_Room(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, Run_GetCurrentRoomIndex());
    return true;
}
bool SV_Room(CInstance*, int32_t, RValue* value)
{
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

template <typename T, T CRoom::*Field>
bool GV_RoomField(CInstance*, int32_t, RValue* out)
{
    CRoom* room = Run_GetCurrentRoom();
    BuiltinVar_SetReal(out, room != nullptr ? static_cast<double>(room->*Field) : 0.0);
    return true;
}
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
bool SV_RoomSpeed(CInstance*, int32_t, RValue* value)
{
    int32_t speed = Int(value);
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
    RValue_Clear(out);
    *out = RValue_String(room != nullptr ? room->caption.c_str() : "");
    return true;
}
bool SV_RoomCaption(CInstance*, int32_t, RValue* value)
{
    if (CRoom* room = Run_GetCurrentRoom())
        room->caption = value->kind == VALUE_STRING ? RValue_GetString(value) : "";
    return true;
}

// The background slots and views of the current room.
template <typename R>
R& SlotOf(CRoom* room, int32_t index);
template <>
RoomBackground& SlotOf<RoomBackground>(CRoom* room, int32_t index) { return room->backgrounds[Slot(index)]; }
template <>
RoomView& SlotOf<RoomView>(CRoom* room, int32_t index) { return room->views[Slot(index)]; }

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
        T& field = SlotOf<R>(room, index).*Field;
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
    BuiltinVar_SetReal(out, Run_GetFps());
    return true;
}
bool GV_DeltaTime(CInstance*, int32_t, RValue* out)
{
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
    BuiltinVar_SetReal(out, room != nullptr ? room->active.count : 0);
    return true;
}
bool GV_InstanceId(CInstance*, int32_t index, RValue* out)
{
    CRoom* room = Run_GetCurrentRoom();
    double id = -4;
    if (room != nullptr && index >= 0 && index < room->active.count) {
        CInstance* at = room->active.head;
        for (int32_t i = 0; i < index && at != nullptr; ++i)
            at = at->i_next;
        if (at != nullptr)
            id = at->id;
    }
    BuiltinVar_SetReal(out, id);
    return true;
}

void Replace(const char* name, TBuiltinGetter getter, TBuiltinSetter setter)
{
    int32_t i = Variable_BuiltIn_Find(name);
    if (i < 0)
        return;
    g_BuiltinVariables[i].getter = getter;
    g_BuiltinVariables[i].setter = setter;
    g_BuiltinVariables[i].canSet = setter != nullptr;
}

}  // namespace

void MainLoop_InstallVariables()
{
    Replace("room", GV_Room, SV_Room);
    Replace("room_first", GV_RoomFirst, nullptr);
    Replace("room_last", GV_RoomLast, nullptr);
    Replace("room_width", GV_RoomField<int32_t, &CRoom::width>, SV_RoomInt<&CRoom::width>);
    Replace("room_height", GV_RoomField<int32_t, &CRoom::height>, SV_RoomInt<&CRoom::height>);
    Replace("room_speed", GV_RoomField<int32_t, &CRoom::speed>, SV_RoomSpeed);
    Replace("room_persistent", GV_RoomField<bool, &CRoom::persistent>, SV_RoomFlag<&CRoom::persistent>);
    Replace("room_caption", GV_RoomCaption, SV_RoomCaption);
    for (const char* name : {"background_color", "background_colour"})
        Replace(name, GV_RoomField<int32_t, &CRoom::colour>, SV_RoomInt<&CRoom::colour>);
    for (const char* name : {"background_showcolor", "background_showcolour"})
        Replace(name, GV_RoomField<bool, &CRoom::showColour>, SV_RoomFlag<&CRoom::showColour>);
    Replace("background_visible", GV_Slot<RoomBackground, bool, &RoomBackground::visible>, SV_Slot<RoomBackground, bool, &RoomBackground::visible>);
    Replace("background_foreground", GV_Slot<RoomBackground, bool, &RoomBackground::foreground>,
            SV_Slot<RoomBackground, bool, &RoomBackground::foreground>);
    Replace("background_index", GV_Slot<RoomBackground, int32_t, &RoomBackground::index>, SV_Slot<RoomBackground, int32_t, &RoomBackground::index>);
    Replace("background_x", GV_Slot<RoomBackground, float, &RoomBackground::x>, SV_Slot<RoomBackground, float, &RoomBackground::x>);
    Replace("background_y", GV_Slot<RoomBackground, float, &RoomBackground::y>, SV_Slot<RoomBackground, float, &RoomBackground::y>);
    Replace("background_htiled", GV_Slot<RoomBackground, bool, &RoomBackground::htiled>, SV_Slot<RoomBackground, bool, &RoomBackground::htiled>);
    Replace("background_vtiled", GV_Slot<RoomBackground, bool, &RoomBackground::vtiled>, SV_Slot<RoomBackground, bool, &RoomBackground::vtiled>);
    Replace("background_xscale", GV_Slot<RoomBackground, float, &RoomBackground::xscale>, SV_Slot<RoomBackground, float, &RoomBackground::xscale>);
    Replace("background_yscale", GV_Slot<RoomBackground, float, &RoomBackground::yscale>, SV_Slot<RoomBackground, float, &RoomBackground::yscale>);
    Replace("background_hspeed", GV_Slot<RoomBackground, float, &RoomBackground::hspeed>, SV_Slot<RoomBackground, float, &RoomBackground::hspeed>);
    Replace("background_vspeed", GV_Slot<RoomBackground, float, &RoomBackground::vspeed>, SV_Slot<RoomBackground, float, &RoomBackground::vspeed>);
    Replace("background_blend", GV_Slot<RoomBackground, int32_t, &RoomBackground::blend>, SV_Slot<RoomBackground, int32_t, &RoomBackground::blend>);
    Replace("background_alpha", GV_Slot<RoomBackground, float, &RoomBackground::alpha>, SV_Slot<RoomBackground, float, &RoomBackground::alpha>);
    Replace("view_enabled", GV_RoomField<bool, &CRoom::viewsEnabled>, SV_RoomFlag<&CRoom::viewsEnabled>);
    Replace("view_visible", GV_Slot<RoomView, bool, &RoomView::visible>, SV_Slot<RoomView, bool, &RoomView::visible>);
    Replace("view_xview", GV_Slot<RoomView, float, &RoomView::xview>, SV_Slot<RoomView, float, &RoomView::xview>);
    Replace("view_yview", GV_Slot<RoomView, float, &RoomView::yview>, SV_Slot<RoomView, float, &RoomView::yview>);
    Replace("view_wview", GV_Slot<RoomView, float, &RoomView::wview>, SV_Slot<RoomView, float, &RoomView::wview>);
    Replace("view_hview", GV_Slot<RoomView, float, &RoomView::hview>, SV_Slot<RoomView, float, &RoomView::hview>);
    Replace("view_xport", GV_Slot<RoomView, int32_t, &RoomView::xport>, SV_Slot<RoomView, int32_t, &RoomView::xport>);
    Replace("view_yport", GV_Slot<RoomView, int32_t, &RoomView::yport>, SV_Slot<RoomView, int32_t, &RoomView::yport>);
    Replace("view_wport", GV_Slot<RoomView, int32_t, &RoomView::wport>, SV_Slot<RoomView, int32_t, &RoomView::wport>);
    Replace("view_hport", GV_Slot<RoomView, int32_t, &RoomView::hport>, SV_Slot<RoomView, int32_t, &RoomView::hport>);
    Replace("view_angle", GV_Slot<RoomView, float, &RoomView::angle>, SV_Slot<RoomView, float, &RoomView::angle>);
    Replace("view_hborder", GV_Slot<RoomView, int32_t, &RoomView::hborder>, SV_Slot<RoomView, int32_t, &RoomView::hborder>);
    Replace("view_vborder", GV_Slot<RoomView, int32_t, &RoomView::vborder>, SV_Slot<RoomView, int32_t, &RoomView::vborder>);
    Replace("view_hspeed", GV_Slot<RoomView, int32_t, &RoomView::hspeed>, SV_Slot<RoomView, int32_t, &RoomView::hspeed>);
    Replace("view_vspeed", GV_Slot<RoomView, int32_t, &RoomView::vspeed>, SV_Slot<RoomView, int32_t, &RoomView::vspeed>);
    Replace("view_object", GV_Slot<RoomView, int32_t, &RoomView::object>, SV_Slot<RoomView, int32_t, &RoomView::object>);
    Replace("view_surface_id", GV_Slot<RoomView, int32_t, &RoomView::surface>, SV_Slot<RoomView, int32_t, &RoomView::surface>);
    Replace("fps", GV_Fps, nullptr);
    Replace("delta_time", GV_DeltaTime, nullptr);
    Replace("async_load", GV_AsyncLoad, nullptr);
    Replace("instance_count", GV_InstanceCount, nullptr);
    Replace("instance_id", GV_InstanceId, nullptr);
}
