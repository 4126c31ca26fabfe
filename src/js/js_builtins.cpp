// The "@@...@@" built-ins compiled JavaScript-mode code calls, and the harness failures.
#include "js/js_builtins.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/error_hook.h"
#include "js/js_array.h"
#include "js/js_call.h"
#include "js/js_compare.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_forin.h"
#include "js/js_object.h"
#include "js/js_object_atoms.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "script/variable_list.h"
#include "script/variable_names.h"
#include "script/vm_exec.h"

namespace {

// The globals-like built-in variables, sorted.
const char* const kBuiltinVariableNames[] = {
    "application_surface", "argument", "argument0", "argument1", "argument10", "argument11", "argument12",
    "argument13", "argument14", "argument15", "argument2", "argument3", "argument4", "argument5", "argument6",
    "argument7", "argument8", "argument9", "argument_count", "argument_relative", "async_load",
    "background_alpha", "background_blend", "background_color", "background_colour", "background_foreground",
    "background_height", "background_hspeed", "background_htiled", "background_index", "background_showcolor",
    "background_showcolour", "background_visible", "background_vspeed", "background_vtiled", "background_width",
    "background_x", "background_xscale", "background_y", "background_yscale", "browser_height", "browser_width",
    "caption_health", "caption_lives", "caption_score", "current_day", "current_hour", "current_minute",
    "current_month", "current_second", "current_time", "current_weekday", "current_year", "cursor_sprite",
    "debug_mode", "delta_time", "display_aa", "error_last", "error_occurred", "event_action", "event_number",
    "event_object", "event_type", "fps", "fps_real", "game_display_name", "game_id", "game_project_name",
    "game_save_id", "corvane_version", "health", "iap_data", "instance_count", "instance_id", "keyboard_key",
    "keyboard_lastchar", "keyboard_lastkey", "keyboard_string", "lives", "mouse_button", "mouse_lastbutton",
    "mouse_x", "mouse_y", "os_browser", "os_device", "os_type", "os_version", "pointer_invalid", "pointer_null",
    "program_directory", "room", "room_caption", "room_first", "room_height", "room_last", "room_persistent",
    "room_speed", "room_width", "score", "secure_mode", "show_health", "show_lives", "show_score",
    "temp_directory", "transition_color", "transition_kind", "transition_steps", "undefined", "view_angle",
    "view_current", "view_enabled", "view_hborder", "view_hport", "view_hspeed", "view_hview", "view_object",
    "view_surface_id", "view_vborder", "view_visible", "view_vspeed", "view_wport", "view_wview", "view_xport",
    "view_xview", "view_yport", "view_yview", "webgl_enabled",
};

// Compiled JavaScript-mode code is the only caller; anywhere else the
// call is refused before it touches the runtime.
template <TBuiltinFunction F>
void JavaScriptOnly(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    // The mode is tested on each call, not at registration, because JS_RegisterBuiltins adds the
    // table without looking at it. A refused call reports the error and returns with result as the
    // caller left it.
    if (!g_VMJSMode) {
        VM_BuiltinError("This function is only available in games compiled in JavaScript mode");
        return;
    }
    F(result, self, other, argc, args);
}

}  // namespace

// The match is exact and case-sensitive, and a null name is answered with false before strcmp
// could read it. The scan is linear, so the answer does not depend on the order of the table.
bool JS_IsBuiltinVariableName(const char* name)
{
    if (name == nullptr)
        return false;
    for (const char* entry : kBuiltinVariableNames)
        if (std::strcmp(entry, name) == 0)
            return true;
    return false;
}

void F_JS_This(RValue* result, CInstance* self, CInstance*, int, RValue*) { *result = JS_ObjectValue(JS_SelfObject(self)); }
void F_JS_Other(RValue* result, CInstance*, CInstance* other, int, RValue*) { *result = JS_ObjectValue(JS_SelfObject(other)); }
// The scope chain head is read at the time of the call, so the value follows whatever
// g_ScopeChainHead holds then.
void F_JS_GlobalScope(RValue* result, CInstance*, CInstance*, int, RValue*) { *result = JS_ObjectValue(g_ScopeChainHead); }

void F_JS_NewCVLArray(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->kind = VALUE_ARRAY;
    result->flags = 0;
    result->pRefArray = RefArray_Create(result);
    VariadicReader<0> a(argc, args);
    // Storing runs from the last index down, so the first store already reaches the highest index:
    // three arguments go to 2, 1, 0. With no arguments the loop does not run and the array stays
    // as it was created.
    for (int i = argc - 1; i >= 0; --i)
        RValue_ArraySet(result, a.Value(i), i);
}

void F_JS_NewArray(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    // When no array comes back, result is not written and keeps what the caller put there.
    if (QVObjectBase* a = JS_NewArrayOf(argc, args))
        *result = JS_ObjectValue(a);
}

void F_JS_NewObject(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    // The arguments are read as name, value, name, value. The new object goes into result before
    // its members are added, so result already refers to it while the loop runs.
    VariadicReader<0> a(argc, args);
    QVObjectBase* o = JS_NewObject();
    *result = JS_ObjectValue(o);
    // An odd argument count: the last name has no value and is skipped.
    for (int i = 0; i + 1 < argc; i += 2) {
        // Skipping a name that is not a string skips its value too, since i moves by two: "a", 1,
        // 5, 2, "b", 3 gives an object with a = 1 and b = 3.
        if (a.Kind(i) != VALUE_STRING)
            continue;
        const char* name = RValue_GetString(a.V(i));
        if (name == nullptr || JS_IsInternalName(name))
            continue;  // literal names cannot forge internal properties
        RValue* value = o->AddNamed(&JS_Atom(name)->key);
        JS_CopyValue(value, *a.V(i + 1));
        // Set after the copy, so that the member ends with the default attributes whatever flags
        // the copied value brought along.
        value->flags = JS_ATTR_DEFAULT;
    }
}

void F_JS_NewProperty(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    // The compiled call passes the setter first and the getter second, while JS_NewAccessorPairOf
    // takes them the other way round. A half that was not passed stays unset, which keeps it
    // distinct from one passed as undefined.
    RValue setter = a.Passed(0) ? *a.V(0) : RValue_Unset();
    RValue getter = a.Passed(1) ? *a.V(1) : RValue_Unset();
    *result = JS_ObjectValue(JS_NewAccessorPairOf(getter, setter));
}

void F_JS_Delete(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    if (argc > 0) {
        // This works on the argument itself, not on a copy: its reference is released, then it is
        // overwritten with undefined so that the released value cannot be used or released again
        // through it. The call answers undefined, not a boolean.
        RValue* target = a.Value(0);
        JS_Release(target);
        *target = RValue_Undefined();
    }
    *result = RValue_Undefined();
}

void F_TestFailed(RValue*, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    // An argument that is not a string is not converted; the failure is still reported, with an
    // empty message.
    const char* text = a.Kind(0) == VALUE_STRING ? a.S(0) : nullptr;
    // The text goes through "%s" and is never the format itself, so a percent sign in a test's
    // message is printed as it stands.
    VM_BuiltinError("%s", text != nullptr ? text : "");
}

// The first three names share one handler and are registered bare, so they work in either mode.
// The "@@" entries go through JavaScriptOnly, which makes a separate wrapper for each function at
// compile time; an entry added without it runs with no mode check.
const BuiltinRegistration kJavaScriptFunctions[] = {
    {"$ERROR", F_TestFailed, 1, 1},
    {"ERROR", F_TestFailed, 1, 1},
    {"testFailed", F_TestFailed, 1, 1},
    {"@@typeof@@", JavaScriptOnly<F_JS_Typeof>, 1, 1},
    {"@@new@@", JavaScriptOnly<F_JS_New>, 1, 1},
    {"@@delete@@", JavaScriptOnly<F_JS_Delete>, 1, 1},
    {"@@try_hook@@", JavaScriptOnly<F_JS_TryHook>, 2, 1},
    {"@@try_unhook@@", JavaScriptOnly<F_JS_TryUnhook>, 0, 1},
    {"@@throw@@", JavaScriptOnly<F_JS_Throw>, 1, 1},
    {"@@finish_catch@@", JavaScriptOnly<F_JS_FinishCatch>, 0, 1},
    {"@@finish_finally@@", JavaScriptOnly<F_JS_FinishFinally>, 0, 1},
    {"@@script_ref@@", JavaScriptOnly<F_JS_ScriptRef>, 0, 1},
    {"@@instanceof@@", JavaScriptOnly<F_JS_Instanceof>, 2, 1},
    {"@@This@@", JavaScriptOnly<F_JS_This>, 0, 1},
    {"@@Other@@", JavaScriptOnly<F_JS_Other>, 0, 1},
    {"@@GlobalScope@@", JavaScriptOnly<F_JS_GlobalScope>, 0, 1},
    {"@@NewCVLArray@@", JavaScriptOnly<F_JS_NewCVLArray>, 0, 1},
    {"@@NewArray@@", JavaScriptOnly<F_JS_NewArray>, 0, 1},
    {"@@NewObject@@", JavaScriptOnly<F_JS_NewObject>, 0, 1},
    {"@@NewProperty@@", JavaScriptOnly<F_JS_NewProperty>, 0, 1},
    {"@@ForInIterator@@", JavaScriptOnly<F_JS_ForInIterator>, 0, 1},
    {"@@ForInIteratorGetNext@@", JavaScriptOnly<F_JS_ForInIteratorGetNext>, 0, 1},
    {"@@ForInIteratorDelete@@", JavaScriptOnly<F_JS_ForInIteratorDelete>, 0, 1},
};

void JS_RegisterBuiltins() { Function_AddTable(kJavaScriptFunctions); }
