// Getters and setters of mouse_x ... keyboard_string; all read device 0.
#include "input/input_variables.h"

#include <string>

#include "core/utf8.h"
#include "input/input_state.h"
#include "input/mouse_mapping.h"
#include "script/builtin_variables.h"

namespace {

// Exposes device 0's pointer and buttons and the keyboard state to scripts as pairs of accessors.
// A getter takes the value from the frame-side input and packs it as a number through Put or as a
// string; a setter converts the script value with Int or Text and hands the result to the matching
// IO_ function. No state is kept here, and the instance and index arguments are ignored. Every
// accessor returns true, even when a setter drops a value it cannot use.
bool Put(RValue* out, double d)
{
    BuiltinVar_SetReal(out, d);
    return true;
}
int32_t Int(const RValue* value) { return BuiltinVar_RoundInt(BuiltinVar_ToDouble(value)); }
// Null for a value that is not a string, so each string setter has to cope with null itself.
const char* Text(const RValue* value) { return RValue_Kind(*value) == VALUE_STRING ? RValue_GetString(value) : nullptr; }

bool GV_MouseX(CInstance*, int32_t, RValue* out)
{
    int x, y;
    // The mapping delivers both coordinates together because a view may combine them; only x is
    // used here.
    IO_MouseRoomPosition(&x, &y);
    return Put(out, x);
}
bool GV_MouseY(CInstance*, int32_t, RValue* out)
{
    int x, y;
    IO_MouseRoomPosition(&x, &y);
    return Put(out, y);
}
bool GV_MouseButton(CInstance*, int32_t, RValue* out) { return Put(out, IO_GetMouseButton(0)); }
bool SV_MouseButton(CInstance*, int32_t, RValue* value)
{
    IO_SetMouseButton(Int(value), 0);
    return true;
}
bool GV_MouseLastButton(CInstance*, int32_t, RValue* out) { return Put(out, IO_GetMouseLastButton(0)); }
bool SV_MouseLastButton(CInstance*, int32_t, RValue* value)
{
    IO_SetMouseLastButton(Int(value), 0);
    return true;
}
bool GV_KeyboardKey(CInstance*, int32_t, RValue* out) { return Put(out, IO_GetKey()); }
bool SV_KeyboardKey(CInstance*, int32_t, RValue* value)
{
    IO_SetKey(Int(value));
    return true;
}
bool GV_KeyboardLastKey(CInstance*, int32_t, RValue* out) { return Put(out, IO_GetLastKey()); }
bool SV_KeyboardLastKey(CInstance*, int32_t, RValue* value)
{
    IO_SetLastKey(Int(value));
    return true;
}
bool GV_KeyboardLastChar(CInstance*, int32_t, RValue* out)
{
    // One 16-bit unit takes at most three UTF-8 bytes, so the zeroed fourth byte terminates the
    // text: 0x20AC becomes E2 82 AC 00. Unit 0 means no character and leaves the string empty.
    char text[4] = {};
    uint16_t c = IO_GetLastChar();
    if (c != 0) {
        char* cursor = text;
        UTF8_Encode(&cursor, c);
    }
    RValue_SetString(out, text);
    return true;
}
bool SV_KeyboardLastChar(CInstance*, int32_t, RValue* value)
{
    const char* text = Text(value);
    // Only the first byte is taken, and the unsigned cast keeps bytes from 0x80 up in 128..255
    // instead of turning negative. A value that is not a string leaves the last character as it
    // was.
    if (text != nullptr)
        IO_SetLastChar(static_cast<unsigned char>(text[0]));
    return true;
}
bool GV_KeyboardString(CInstance*, int32_t, RValue* out)
{
    RValue_SetString(out, IO_GetKeyboardString());
    return true;
}
bool SV_KeyboardString(CInstance*, int32_t, RValue* value)
{
    IO_SetKeyboardString(Text(value));
    return true;
}

// A null setter marks a variable without a write path: the pointer position can be read but not
// assigned.
const BuiltinAccessor kAccessors[] = {
    {"mouse_x", GV_MouseX, nullptr},
    {"mouse_y", GV_MouseY, nullptr},
    {"mouse_button", GV_MouseButton, SV_MouseButton},
    {"mouse_lastbutton", GV_MouseLastButton, SV_MouseLastButton},
    {"keyboard_key", GV_KeyboardKey, SV_KeyboardKey},
    {"keyboard_lastkey", GV_KeyboardLastKey, SV_KeyboardLastKey},
    {"keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar},
    {"keyboard_string", GV_KeyboardString, SV_KeyboardString},
};

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run.
std::span<const BuiltinAccessor> Input_VariableAccessors() { return kAccessors; }
