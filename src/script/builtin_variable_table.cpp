// Registration of the built-in variables in their fixed order (the order gives
// each its id) with the instance accessors and the game-wide ones that the
// script engine owns. Accessors of state that other subsystems own (game-run
// state, rooms, views, input, physics) are placeholders here: they keep the
// ids stable, and each subsystem installs its own table over them.
#include <cmath>
#include <cstring>
#include <string>

#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/object_base.h"
#include "script/service_hooks.h"
#include "script/vm_exec.h"

namespace {

// Gives null when Instance_IfInstance does not accept the pointer. The accessors below test the
// result before touching a field and return false in that case, so a read or write on a
// non-instance fails instead of dereferencing null.
CInstanceBase* Self(CInstance* self) { return Instance_IfInstance(self); }

// Narrowing to float is what a script sees later: 0.1 stored through here reads back as about
// 0.100000001, and 16777217 becomes 16777216.
float Single(RValue* value) { return static_cast<float>(BuiltinVar_ToDouble(value)); }
// The detour through float comes before the rounding, so integers beyond 2^24 can lose their low
// bits: 16777217 ends as 16777216. Fields that need the exact integer use BuiltinVar_TruncInt on
// the double instead.
int32_t IntViaSingle(RValue* value) { return BuiltinVar_RoundInt(static_cast<double>(Single(value))); }
// Tests for non-zero after rounding, so negative numbers count as set: -1 gives true, 0.4 rounds
// to 0 and gives false. Flag below treats -1 the other way.
bool FlagViaSingle(RValue* value) { return IntViaSingle(value) != 0; }
// Needs a rounded value of at least 1, so 0.7 is set while 0 and -3 are clear. No float step is
// involved.
bool Flag(RValue* value) { return BuiltinVar_RoundInt(BuiltinVar_ToDouble(value)) >= 1; }
// The error flag takes 0.5 and above as set, where Flag rounds 0.5 down.
bool FlagAtHalf(RValue* value) { return BuiltinVar_ToDouble(value) >= 0.5; }

// Returns true so that a getter can end in a single return statement; true means that the value
// was delivered.
bool Put(RValue* out, double d)
{
    BuiltinVar_SetReal(out, d);
    return true;
}

// ---- Instance fields read and stored directly ---------------------------------------------

template <auto Field>
bool GetField(CInstance* self, int32_t, RValue* out)
{
    // The output is left untouched on this path, so a caller must look at the result before using
    // it.
    if (Self(self) == nullptr)
        return false;
    // Float and int32 fields both fit a double exactly, so the widening loses nothing; any
    // rounding happened when the field was stored.
    return Put(out, static_cast<double>(Self(self)->*Field));
}

// A previous value: the world may owe the frame start's copy.
template <auto Field>
bool GetPreviousField(CInstance* self, int32_t, RValue* out)
{
    if (Self(self) == nullptr)
        return false;
    // Must run before the field is read below; the other way round, a copy still owed from the
    // frame start would be missed and an older value returned.
    Self(self)->SettlePrevious();
    return Put(out, static_cast<double>(Self(self)->*Field));
}

// Writes the member and does nothing else. It suits fields such as xstart or imageAlpha; a field
// whose change must reach other state belongs with SetSingleVia, which calls the instance's
// setter.
template <auto Field>
bool SetSingleField(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    Self(self)->*Field = Single(value);
    return true;
}

// For whole-number fields that scripts write as reals: 2.6 assigned to path_endaction is stored as
// 3.
template <auto Field>
bool SetIntViaSingleField(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    Self(self)->*Field = IntViaSingle(value);
    return true;
}

// Scripts get flags as the reals 1 and 0, whatever number was used to set them: solid assigned 5
// reads back as 1.
template <auto Field>
bool GetFlagField(CInstance* self, int32_t, RValue* out)
{
    if (Self(self) == nullptr)
        return false;
    return Put(out, (Self(self)->*Field) ? 1.0 : 0.0);
}

// Uses the non-zero rule of FlagViaSingle, so assigning -1 to solid or persistent turns it on.
template <auto Field>
bool SetFlagViaSingleField(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    Self(self)->*Field = FlagViaSingle(value);
    return true;
}

// Uses the rule of Flag, so assigning -1 to timeline_loop turns it off. Choosing between this and
// SetFlagViaSingleField changes what scripts get for negative numbers.
template <auto Field>
bool SetFlagField(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    Self(self)->*Field = Flag(value);
    return true;
}

// ---- Instance fields set through the instance's own setter --------------------------------

template <void (CInstanceBase::*Setter)(float)>
bool SetSingleVia(CInstance* self, int32_t, RValue* value)
{
    // The instance's setter gets the value already narrowed to float, so it sees the same
    // precision that a direct field store would keep.
    if (Self(self) == nullptr)
        return false;
    (Self(self)->*Setter)(Single(value));
    return true;
}

// A flag read by `Read` and stored through the instance's setter.
template <void (CInstanceBase::*Setter)(bool), bool (*Read)(RValue*)>
bool SetFlagVia(CInstance* self, int32_t, RValue* value)
{
    // Read is a template parameter because the flags differ on negative numbers: visible uses
    // FlagViaSingle, where -1 shows the instance, and timeline_running uses Flag, where -1 stops
    // it.
    if (Self(self) == nullptr)
        return false;
    (Self(self)->*Setter)(Read(value));
    return true;
}

// SetPosition takes both coordinates, so the current y is handed back unchanged. Assigning x and
// then y in a script therefore makes two separate moves, the first to the new x with the old y.
bool SV_X(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    Self(self)->SetPosition(Single(value), Self(self)->y);
    return true;
}

// Mirror of SV_X: x keeps its stored value and only y comes from the script.
bool SV_Y(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    Self(self)->SetPosition(Self(self)->x, Single(value));
    return true;
}

}  // namespace

// Element 0 is x and element 1 is y, here and in g_PositionSetters, so one index picks a matching
// pair. These are the same functions as in the "x" and "y" rows of kInstanceVars; change both
// places together.
const TBuiltinGetter g_PositionGetters[2] = {GetField<&CInstanceBase::x>, GetField<&CInstanceBase::y>};
const TBuiltinSetter g_PositionSetters[2] = {SV_X, SV_Y};

namespace {

// Alarms are numbered 0 to 11. An index outside that range falls back to alarm 0, so 11 stays 11
// while 12 and -1 both give 0, and GetAlarm and SetAlarm receive only valid numbers from here.
int32_t AlarmElement(int32_t arrayIndex) { return (arrayIndex >= 0 && arrayIndex < 12) ? arrayIndex : 0; }

bool GV_Alarm(CInstance* self, int32_t arrayIndex, RValue* out)
{
    if (Self(self) == nullptr)
        return false;
    return Put(out, Self(self)->GetAlarm(AlarmElement(arrayIndex)));
}

bool SV_Alarm(CInstance* self, int32_t arrayIndex, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    // The step count is rounded, not truncated: 29.7 sets the alarm to 30. The element goes
    // through the same mapping as in GV_Alarm, so a read after a write meets the same alarm.
    Self(self)->SetAlarm(AlarmElement(arrayIndex), IntViaSingle(value));
    return true;
}

// Edge selects one of the four int32 sides, so a single body serves bbox_left, bbox_right,
// bbox_top and bbox_bottom.
template <int32_t CInstanceBase::*Edge>
bool GV_Bbox(CInstance* self, int32_t, RValue* out)
{
    if (Self(self) == nullptr)
        return false;
    CInstanceBase* inst = Self(self);
    // The box is computed on demand: a change only marks it dirty, and the first read afterwards
    // pays for the work. Reading the edge without this test could return the box of an earlier
    // position or shape.
    if (inst->bboxDirty)
        inst->ComputeBoundingBox();
    return Put(out, inst->*Edge);
}

bool SV_SpriteIndex(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    // Truncates the double, without the float step: 3.9 selects sprite 3, whereas SV_MaskIndex
    // rounds and would select 4.
    Self(self)->SetSpriteIndex(BuiltinVar_TruncInt(BuiltinVar_ToDouble(value)));
    return true;
}

bool GV_ImageSingle(CInstance* self, int32_t, RValue* out)
{
    if (Self(self) == nullptr)
        return false;
    CInstanceBase* inst = Self(self);
    // A frame number is reported only while the animation stands still. With any non-zero
    // imageSpeed the answer is -1, the same number a script writes to start the animation.
    return Put(out, inst->imageSpeed == 0.0f ? inst->imageIndex : -1.0);
}

// One assignment controls two fields. Writing 2 stores image index 2 and speed 0, so image_single
// reads back 2; writing -1 sets the speed to 1 and reads back -1.
bool SV_ImageSingle(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    CInstanceBase* inst = Self(self);
    double d = BuiltinVar_ToDouble(value);
    // The negative branch leaves imageIndex alone, so the animation continues from the current
    // frame. The speed becomes 1, not the value it had before it was stopped: 0.5, then
    // image_single = 3, then -1 ends at 1.
    if (d < 0) {
        inst->imageSpeed = 1.0f;
    } else {
        inst->imageIndex = static_cast<float>(d);
        inst->imageSpeed = 0.0f;
    }
    return true;
}

// For values the instance works out when asked, such as sprite_width or image_number. Their table
// rows have no setter, because there is no single field to write.
template <double (CInstanceBase::*Getter)() const>
bool GetVia(CInstance* self, int32_t, RValue* out)
{
    if (Self(self) == nullptr)
        return false;
    return Put(out, (Self(self)->*Getter)());
}

// The colour is kept unsigned, so the real handed out is not negative.
bool GV_ImageBlend(CInstance* self, int32_t, RValue* out)
{
    if (Self(self) == nullptr)
        return false;
    return Put(out, static_cast<double>(Self(self)->imageBlend));
}

bool SV_ImageBlend(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    // Colours up to 16777215 (0xFFFFFF) survive the float step exactly, since it holds whole
    // numbers up to 2^24. The cast wraps negative input: -1 is stored as 4294967295.
    Self(self)->imageBlend = static_cast<uint32_t>(IntViaSingle(value));
    return true;
}

bool SV_MaskIndex(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    // Rounds by way of float, so 3.9 becomes mask 4.
    Self(self)->SetMaskIndex(IntViaSingle(value));
    return true;
}

bool SV_Depth(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    float d = Single(value);
    // An unchanged depth skips SetDepth, so a script that assigns the same depth every step does
    // not repeat its work. The comparison is made after narrowing: 0.1 assigned twice matches as
    // float, while the double 0.1 would not equal the stored field. NaN compares unequal and goes
    // on to SetDepth.
    if (d == Self(self)->depth)
        return true;
    Self(self)->SetDepth(d);
    return true;
}

bool GV_Layer(CInstance* self, int32_t, RValue* out)
{
    if (Self(self) == nullptr)
        return false;
    return Put(out, Self(self)->GetLayer());
}

bool SV_Layer(CInstance* self, int32_t, RValue* value)
{
    if (Self(self) == nullptr)
        return false;
    // Layer ids are truncated from the double, so large ids keep their low digits: 16777217 stays
    // as it is, where the float route would give 16777216.
    Self(self)->SetLayer(BuiltinVar_TruncInt(BuiltinVar_ToDouble(value)));
    return true;
}

// Physics variables: an instance without a physics body cannot be read or
// written; the physics subsystem installs the real accessors.
bool GV_NoPhysics(CInstance*, int32_t, RValue*) { return false; }
// Returning false reports the write as failed, unlike SV_Ignore, which reports success and drops
// the value.
bool SV_NoPhysics(CInstance*, int32_t, RValue*) { return false; }

// ---- Placeholders keep the ids until a subsystem installs its accessors --------------------

bool GV_Zero(CInstance*, int32_t, RValue* out) { return Put(out, 0.0); }
// Stands in where 0 could be taken for a real answer; async_load and iap_data use it.
bool GV_MinusOne(CInstance*, int32_t, RValue* out) { return Put(out, -1.0); }
bool GV_One(CInstance*, int32_t, RValue* out) { return Put(out, 1.0); }
// True tells the caller that the assignment worked, so a script that writes a placeholder variable
// carries on; a later read still gives 0.
bool SV_Ignore(CInstance*, int32_t, RValue*) { return true; }

// ---- Script arguments ---------------------------------------------------------------------

template <int N>
bool GV_ArgumentN(CInstance*, int32_t arrayIndex, RValue* out)
{
    // The assignments below overwrite the output as a whole, so whatever it still holds must be
    // released first or its reference would be lost.
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    // An argument the call did not pass reads as undefined and still counts as a successful read.
    // With two arguments passed, argument1 exists (2 > 1) and argument2 does not (2 <= 2).
    if (g_VMArgCount <= N || g_VMArgPointer == nullptr) {
        *out = RValue_Undefined();
        return true;
    }
    RValue arg = VM_ArgumentGet(N);
    // Only a plain read of a non-array takes this short path. A read with an index, or of an array
    // without one, goes through RValue_ArrayGet below, whose result decides whether the read
    // succeeded.
    if (arrayIndex == ARRAY_NO_INDEX && RValue_Kind(arg) != VALUE_ARRAY) {
        RValue_Copy(out, &arg);
        return true;
    }
    *out = RValue_Undefined();
    bool ok = RValue_ArrayGet(out, &arg, arrayIndex);
    VM_ArgumentSet(N, arg);  // the read may have made the argument an array's owner
    return ok;
}

// Shared by both spellings: argumentN passes a fixed n and possibly an element index, while
// argument[i] passes i as n and no element index.
bool SetArgument(int32_t n, int32_t arrayIndex, RValue* value)
{
    if (g_VMArgPointer == nullptr || n >= g_VMArgCount)
        return false;  // no such argument slot exists on the stack
    // The change is made on a local value and then written back; without VM_ArgumentSet, a new
    // number or a newly created array would stay in the local and the script would still see the
    // old argument.
    RValue arg = VM_ArgumentGet(n);
    RValue_Set(&arg, value, arrayIndex);
    VM_ArgumentSet(n, arg);
    return true;
}

// Here the array index means an element inside argument N, as in argument0[2] = 5, not the number
// of the argument.
template <int N>
bool SV_ArgumentN(CInstance*, int32_t arrayIndex, RValue* value) { return SetArgument(N, arrayIndex, value); }

// Here the array index is the argument number: argument[1] and argument1 name the same slot. A
// missing argument is reported as an error, where argumentN quietly gives undefined.
bool GV_Argument(CInstance*, int32_t arrayIndex, RValue* out)
{
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    *out = RValue_Undefined();
    // The output is already undefined at this point, so returning true after the report leaves the
    // caller with a valid value and avoids a second failure for the same read.
    if (arrayIndex < 0 || arrayIndex >= g_VMArgCount || g_VMArgPointer == nullptr) {
        Error_Report("illegal access of argument, argument is not provided to script", true);
        return true;
    }
    RValue arg = VM_ArgumentGet(arrayIndex);
    RValue_Copy(out, &arg);
    return true;
}

bool SV_Argument(CInstance*, int32_t arrayIndex, RValue* value)
{
    // An index outside 0 to 15 selects argument 0. SetArgument then checks the number against the
    // call, so argument[5] = 1 in a call with three arguments returns false and writes nothing.
    int32_t n = (arrayIndex >= 0 && arrayIndex <= 15) ? arrayIndex : 0;
    // ARRAY_NO_INDEX replaces the whole argument, because the script's index was used up in
    // choosing the slot.
    return SetArgument(n, ARRAY_NO_INDEX, value);
}

bool GV_ArgumentCount(CInstance*, int32_t, RValue* out) { return Put(out, g_VMArgCount); }

// ---- Special values -------------------------------------------------------------------------

bool GV_PointerInvalid(CInstance*, int32_t, RValue* out)
{
    // Release first, as the assignment replaces the whole value without looking at the old one.
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    *out = RValue_Ptr(reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    return true;
}

// The result is still of pointer kind, with address 0. It differs from the values of undefined and
// null below, which carry kinds of their own.
bool GV_PointerNull(CInstance*, int32_t, RValue* out)
{
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    *out = RValue_Ptr(nullptr);
    return true;
}

bool GV_Undefined(CInstance*, int32_t, RValue* out)
{
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    *out = RValue_Undefined();
    return true;
}

bool GV_Null(CInstance*, int32_t, RValue* out)
{
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    *out = RValue_Undefined();
    // Starting from a complete undefined value and changing only the kind leaves no other member
    // with leftovers from the previous content.
    out->kind = VALUE_NULL;
    return true;
}

// Reads the state shared with the error reporting, as error_last does; the flag and the text are
// stored separately, so changing one from a script leaves the other as it was.
bool GV_ErrorOccurred(CInstance*, int32_t, RValue* out) { return Put(out, g_ErrorState.errorOccurred ? 1.0 : 0.0); }

// 0.5 sets the flag and 0.49 clears it; negative numbers clear it too.
bool SV_ErrorOccurred(CInstance*, int32_t, RValue* value)
{
    g_ErrorState.errorOccurred = FlagAtHalf(value);
    return true;
}

bool GV_ErrorLast(CInstance*, int32_t, RValue* out)
{
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    *out = RValue_String(g_ErrorState.lastError.c_str());
    return true;
}

bool SV_ErrorLast(CInstance*, int32_t, RValue* value)
{
    const char* text = RValue_Kind(*value) == VALUE_STRING ? RValue_GetString(value) : nullptr;
    // Anything but a string empties the message instead of being converted, so error_last = 5
    // leaves "". The null test is required because a std::string must not be assigned from a null
    // pointer.
    g_ErrorState.lastError = text != nullptr ? text : "";
    return true;
}

using Entry = BuiltinAccessor;

using B = CInstanceBase;

// Row order is part of the contract: inserting, removing or moving a row shifts the ids of the
// rows behind it. A null setter marks a variable that scripts cannot assign.
// Variable_BuiltIn_IsInstanceName searches this same table, so a name added here is also
// recognised as an instance variable.
const Entry kInstanceVars[] = {
    {"x", GetField<&B::x>, SV_X},
    {"y", GetField<&B::y>, SV_Y},
    {"xprevious", GetPreviousField<&B::xprevious>, SetSingleVia<&B::SetXPrevious>},
    {"yprevious", GetPreviousField<&B::yprevious>, SetSingleVia<&B::SetYPrevious>},
    {"xstart", GetField<&B::xstart>, SetSingleField<&B::xstart>},
    {"ystart", GetField<&B::ystart>, SetSingleField<&B::ystart>},
    {"hspeed", GetField<&B::hspeed>, SetSingleVia<&B::SetHSpeed>},
    {"vspeed", GetField<&B::vspeed>, SetSingleVia<&B::SetVSpeed>},
    {"direction", GetField<&B::direction>, SetSingleVia<&B::SetDirection>},
    {"speed", GetField<&B::speed>, SetSingleVia<&B::SetSpeed>},
    {"friction", GetField<&B::friction>, SetSingleVia<&B::SetFriction>},
    {"gravity", GetField<&B::gravity>, SetSingleVia<&B::SetGravity>},
    {"gravity_direction", GetField<&B::gravityDirection>, SetSingleField<&B::gravityDirection>},
    {"object_index", GetField<&B::objectIndex>, nullptr},
    {"id", GetField<&B::id>, nullptr},
    {"alarm", GV_Alarm, SV_Alarm},
    {"solid", GetFlagField<&B::solid>, SetFlagViaSingleField<&B::solid>},
    {"visible", GetFlagField<&B::visible>, SetFlagVia<&B::SetVisible, FlagViaSingle>},
    {"persistent", GetFlagField<&B::persistent>, SetFlagViaSingleField<&B::persistent>},
    {"depth", GetField<&B::depth>, SV_Depth},
    {"bbox_left", GV_Bbox<&B::bboxLeft>, nullptr},
    {"bbox_right", GV_Bbox<&B::bboxRight>, nullptr},
    {"bbox_top", GV_Bbox<&B::bboxTop>, nullptr},
    {"bbox_bottom", GV_Bbox<&B::bboxBottom>, nullptr},
    {"sprite_index", GetField<&B::spriteIndex>, SV_SpriteIndex},
    {"image_index", GetField<&B::imageIndex>, SetSingleField<&B::imageIndex>},
    {"image_single", GV_ImageSingle, SV_ImageSingle},
    {"image_number", GetVia<&B::GetImageNumber>, nullptr},
    {"sprite_width", GetVia<&B::SpriteWidth>, nullptr},
    {"sprite_height", GetVia<&B::SpriteHeight>, nullptr},
    {"sprite_xoffset", GetVia<&B::SpriteXOffset>, nullptr},
    {"sprite_yoffset", GetVia<&B::SpriteYOffset>, nullptr},
    {"image_xscale", GetField<&B::imageXScale>, SetSingleVia<&B::SetImageXScale>},
    {"image_yscale", GetField<&B::imageYScale>, SetSingleVia<&B::SetImageYScale>},
    {"image_angle", GetField<&B::imageAngle>, SetSingleVia<&B::SetImageAngle>},
    {"image_alpha", GetField<&B::imageAlpha>, SetSingleField<&B::imageAlpha>},
    {"image_blend", GV_ImageBlend, SV_ImageBlend},
    {"image_speed", GetField<&B::imageSpeed>, SetSingleField<&B::imageSpeed>},
    {"mask_index", GetField<&B::maskIndex>, SV_MaskIndex},
    {"path_index", GetField<&B::pathIndex>, nullptr},
    {"path_position", GetField<&B::pathPosition>, SetSingleVia<&B::SetPathPosition>},
    {"path_positionprevious", GetPreviousField<&B::pathPositionPrevious>, SetSingleVia<&B::SetPathPositionPrevious>},
    {"path_speed", GetField<&B::pathSpeed>, SetSingleVia<&B::SetPathSpeed>},
    {"path_scale", GetField<&B::pathScale>, SetSingleField<&B::pathScale>},
    {"path_orientation", GetField<&B::pathOrientation>, SetSingleField<&B::pathOrientation>},
    {"path_endaction", GetField<&B::pathEndAction>, SetIntViaSingleField<&B::pathEndAction>},
    {"timeline_index", GetField<&B::timelineIndex>, SetIntViaSingleField<&B::timelineIndex>},
    {"timeline_position", GetField<&B::timelinePosition>, SetSingleField<&B::timelinePosition>},
    {"timeline_speed", GetField<&B::timelineSpeed>, SetSingleField<&B::timelineSpeed>},
    {"timeline_running", GetFlagField<&B::timelineRunning>, SetFlagVia<&B::SetTimelineRunning, Flag>},
    {"timeline_loop", GetFlagField<&B::timelineLoop>, SetFlagField<&B::timelineLoop>},
    {"async_load", GV_MinusOne, nullptr},
    {"iap_data", GV_MinusOne, nullptr},
    {"phy_rotation", GV_NoPhysics, SV_NoPhysics},
    {"phy_position_x", GV_NoPhysics, SV_NoPhysics},
    {"phy_position_y", GV_NoPhysics, SV_NoPhysics},
    {"phy_angular_velocity", GV_NoPhysics, SV_NoPhysics},
    {"phy_linear_velocity_x", GV_NoPhysics, SV_NoPhysics},
    {"phy_linear_velocity_y", GV_NoPhysics, SV_NoPhysics},
    {"phy_speed_x", GV_NoPhysics, SV_NoPhysics},
    {"phy_speed_y", GV_NoPhysics, SV_NoPhysics},
    {"phy_angular_damping", GV_NoPhysics, SV_NoPhysics},
    {"phy_linear_damping", GV_NoPhysics, SV_NoPhysics},
    {"phy_bullet", GV_NoPhysics, SV_NoPhysics},
    {"phy_fixed_rotation", GV_NoPhysics, SV_NoPhysics},
    {"phy_active", GV_NoPhysics, SV_NoPhysics},
    {"phy_mass", GV_NoPhysics, nullptr},
    {"phy_inertia", GV_NoPhysics, nullptr},
    {"phy_com_x", GV_NoPhysics, nullptr},
    {"phy_com_y", GV_NoPhysics, nullptr},
    {"phy_speed", GV_NoPhysics, nullptr},
    {"phy_dynamic", GV_NoPhysics, nullptr},
    {"phy_kinematic", GV_NoPhysics, nullptr},
    {"phy_sleeping", GV_NoPhysics, nullptr},
    {"phy_position_xprevious", GV_NoPhysics, nullptr},
    {"phy_position_yprevious", GV_NoPhysics, nullptr},
    {"phy_collision_points", GV_NoPhysics, nullptr},
    {"phy_collision_x", GV_NoPhysics, nullptr},
    {"phy_collision_y", GV_NoPhysics, nullptr},
    {"phy_col_normal_x", GV_NoPhysics, nullptr},
    {"phy_col_normal_y", GV_NoPhysics, nullptr},
    {"display_aa", GV_Zero, nullptr},
    {"delta_time", GV_Zero, nullptr},
    {"webgl_enabled", GV_One, nullptr},
    {"layer", GV_Layer, SV_Layer},
};

// Builds name and accessors from one number so they cannot disagree: ARG(3) becomes {"argument3",
// GV_ArgumentN<3>, SV_ArgumentN<3>}. The number must be a plain literal, since it is also turned
// into text.
#define ARG(n) {"argument" #n, GV_ArgumentN<n>, SV_ArgumentN<n>}
// Reads give 0 and writes succeed without effect; the RO form below has a null setter instead,
// which makes the variable read-only.
#define PLACEHOLDER(name) {name, GV_Zero, SV_Ignore}
#define PLACEHOLDER_RO(name) {name, GV_Zero, nullptr}

// The same ordering rule holds as for kInstanceVars. Both spellings, background_color and
// background_colour, have a row and so an id of their own; whoever replaces one has to replace the
// other as well.
const Entry kGlobalVars[] = {
    PLACEHOLDER_RO("argument_relative"),
    {"argument", GV_Argument, SV_Argument},
    ARG(0), ARG(1), ARG(2), ARG(3), ARG(4), ARG(5), ARG(6), ARG(7),
    ARG(8), ARG(9), ARG(10), ARG(11), ARG(12), ARG(13), ARG(14), ARG(15),
    {"argument_count", GV_ArgumentCount, nullptr},
    PLACEHOLDER_RO("debug_mode"),
    {"pointer_invalid", GV_PointerInvalid, nullptr},
    {"pointer_null", GV_PointerNull, nullptr},
    {"undefined", GV_Undefined, nullptr},
    {"null", GV_Null, nullptr},
    PLACEHOLDER("room"),
    PLACEHOLDER_RO("room_first"),
    PLACEHOLDER_RO("room_last"),
    PLACEHOLDER("transition_kind"),
    PLACEHOLDER("transition_steps"),
    PLACEHOLDER("score"),
    PLACEHOLDER("lives"),
    PLACEHOLDER("health"),
    PLACEHOLDER_RO("game_id"),
    PLACEHOLDER_RO("game_guid"),
    PLACEHOLDER_RO("game_display_name"),
    PLACEHOLDER_RO("game_project_name"),
    PLACEHOLDER_RO("game_save_id"),
    PLACEHOLDER_RO("working_directory"),
    PLACEHOLDER_RO("temp_directory"),
    PLACEHOLDER_RO("program_directory"),
    PLACEHOLDER_RO("instance_count"),
    PLACEHOLDER_RO("instance_id"),
    PLACEHOLDER("room_width"),
    PLACEHOLDER("room_height"),
    PLACEHOLDER("room_caption"),
    PLACEHOLDER("room_speed"),
    PLACEHOLDER("room_persistent"),
    PLACEHOLDER("background_color"),
    PLACEHOLDER("background_showcolor"),
    PLACEHOLDER("background_colour"),
    PLACEHOLDER("background_showcolour"),
    PLACEHOLDER("background_visible"),
    PLACEHOLDER("background_foreground"),
    PLACEHOLDER("background_index"),
    PLACEHOLDER("background_x"),
    PLACEHOLDER("background_y"),
    PLACEHOLDER_RO("background_width"),
    PLACEHOLDER_RO("background_height"),
    PLACEHOLDER("background_htiled"),
    PLACEHOLDER("background_vtiled"),
    PLACEHOLDER("background_xscale"),
    PLACEHOLDER("background_yscale"),
    PLACEHOLDER("background_hspeed"),
    PLACEHOLDER("background_vspeed"),
    PLACEHOLDER("background_blend"),
    PLACEHOLDER("background_alpha"),
    PLACEHOLDER("view_enabled"),
    PLACEHOLDER_RO("view_current"),
    PLACEHOLDER("view_visible"),
    PLACEHOLDER("view_xview"),
    PLACEHOLDER("view_yview"),
    PLACEHOLDER("view_wview"),
    PLACEHOLDER("view_hview"),
    PLACEHOLDER("view_xport"),
    PLACEHOLDER("view_yport"),
    PLACEHOLDER("view_wport"),
    PLACEHOLDER("view_hport"),
    PLACEHOLDER("view_angle"),
    PLACEHOLDER("view_hborder"),
    PLACEHOLDER("view_vborder"),
    PLACEHOLDER("view_hspeed"),
    PLACEHOLDER("view_vspeed"),
    PLACEHOLDER("view_object"),
    PLACEHOLDER("view_surface_id"),
    PLACEHOLDER_RO("mouse_x"),
    PLACEHOLDER_RO("mouse_y"),
    PLACEHOLDER("mouse_button"),
    PLACEHOLDER("mouse_lastbutton"),
    PLACEHOLDER("keyboard_key"),
    PLACEHOLDER("keyboard_lastkey"),
    PLACEHOLDER("keyboard_lastchar"),
    PLACEHOLDER("keyboard_string"),
    PLACEHOLDER("cursor_sprite"),
    PLACEHOLDER("show_score"),
    PLACEHOLDER("show_lives"),
    PLACEHOLDER("show_health"),
    PLACEHOLDER("caption_score"),
    PLACEHOLDER("caption_lives"),
    PLACEHOLDER("caption_health"),
    PLACEHOLDER_RO("fps"),
    PLACEHOLDER_RO("fps_real"),
    PLACEHOLDER_RO("current_time"),
    PLACEHOLDER_RO("current_year"),
    PLACEHOLDER_RO("current_month"),
    PLACEHOLDER_RO("current_day"),
    PLACEHOLDER_RO("current_weekday"),
    PLACEHOLDER_RO("current_hour"),
    PLACEHOLDER_RO("current_minute"),
    PLACEHOLDER_RO("current_second"),
    PLACEHOLDER_RO("event_type"),
    PLACEHOLDER_RO("event_number"),
    PLACEHOLDER_RO("event_object"),
    PLACEHOLDER_RO("event_action"),
    PLACEHOLDER_RO("secure_mode"),
    {"error_occurred", GV_ErrorOccurred, SV_ErrorOccurred},
    {"error_last", GV_ErrorLast, SV_ErrorLast},
    PLACEHOLDER_RO("application_surface"),
};

#undef ARG
#undef PLACEHOLDER
#undef PLACEHOLDER_RO

// Taking the array by reference lets the compiler deduce N, so a row added to a table is
// registered without a count to maintain. The loop runs front to back, which is what turns row
// order into id order.
template <size_t N>
void RegisterAll(const Entry (&entries)[N])
{
    for (const Entry& e : entries)
        Variable_BuiltIn_Add(e.name, e.getter, e.setter);
}

}  // namespace

void Variable_RegisterInstanceVars() { RegisterAll(kInstanceVars); }

// An exact, case-sensitive search through the rows: "x" gives true, while "X" and the game-wide
// "score" give false. The name must not be null, because strcmp reads it.
bool Variable_BuiltIn_IsInstanceName(const char* name)
{
    for (const Entry& e : kInstanceVars)
        if (std::strcmp(e.name, name) == 0)
            return true;
    return false;
}

void Variable_RegisterGlobalVars()
{
    RegisterAll(kGlobalVars);
    // Runs after the table is registered, so the placeholder rows already have their ids when the
    // hook is called. Calling it earlier would put any variable it adds ahead of them and shift
    // those ids.
    g_ServiceHooks.initVariables();
}
