// JS_Init: Function.prototype first (every native function links to it),
// then the global object's members and "cv", Object, Array, String, Math,
// Boolean, the error kinds, Number, Date, RegExp and JSON. The end of a run
// frees its objects (JS_FreeAllObjects), and the prototypes start empty again.
#include "js/js_init.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "js/js_array.h"
#include "js/js_array_methods.h"
#include "js/js_builtins.h"
#include "js/js_call.h"
#include "js/js_error.h"
#include "js/js_date.h"
#include "js/js_globals.h"
#include "js/js_json.h"
#include "js/js_library.h"
#include "js/js_math.h"
#include "js/js_native_names.h"
#include "js/js_number.h"
#include "js/js_object.h"
#include "js/js_object_atoms.h"
#include "js/js_object_builtins.h"
#include "js/js_string.h"
#include "js/js_wrappers.h"
#include "script/builtin_variables.h"
#include "script/constants.h"
#include "script/function_registry.h"
#include "script/object_base.h"

namespace {

// Builds the script library as a graph of objects hanging from the global object. JS_Init makes
// sure that object exists, clears the previous run's pointers through JS_Reset, then runs the Init
// functions in a fixed order, each publishing its prototype in a shared g_JS pointer that later
// object creation reads. Built-in functions, constants and game-wide variables go on the cv
// object, which becomes the global's outer scope, while the other built-in variables go on a
// prototype for instances. Moving a step changes which prototypes the objects made after it can
// link to.
QVObjectBase* s_cv = nullptr;

// Makes a new function object on each call, so two names given the same native still hold separate
// objects.
void SetFunction(QVObjectBase* o, const char* name, JSNative f, int32_t length, int32_t flags = JS_ATTR_BUILTIN)
{
    JS_SetMember(o, name, JS_ObjectValue(JS_NewBuiltinFunction(f, length, false)), flags);
}

void ReturnUndefined(RValue* result, CInstance*, CInstance*, int, RValue*) { *result = RValue_Undefined(); }
// Leaves result untouched, unlike ReturnUndefined, so the caller sees whatever it had put there.
void DoNothing(RValue*, CInstance*, CInstance*, int, RValue*) {}

QVObjectBase* MakeConstructor(QVObjectBase* global, const char* name, JSNative call, JSNative construct,
                              QVObjectBase* prototype, int32_t length)
{
    return JS_MakeConstructor(global, name, call, construct, prototype, length, JS_ATTR_BUILTIN);
}

// Assembles the object by hand from internal entries, since neither prototype exists yet. Its own
// [[Prototype]] is filled in later by InitObject, once Object.prototype has been made.
void InitFunction()
{
    // a function itself: called, it returns undefined
    QVObjectBase* p = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    JS_SetInternalString(p, "[[Class]]", "Function");
    JS_SetInternal(p, "[[Extensible]]", RValue_Real(1.0));
    JS_SetInternalPtr(p, "[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyDefault));
    JS_SetInternalPtr(p, "[[Delete]]", reinterpret_cast<void*>(&JS_DeleteDefault));
    JS_SetInternalPtr(p, "[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnPropertyDefault));
    JS_SetInternalPtr(p, "[[Call_Cpp]]", reinterpret_cast<void*>(&ReturnUndefined));
    JS_SetMember(p, "length", RValue_Real(0), 0);
    // Published before the first SetFunction below, because those functions are to link to this
    // object.
    g_JSFunctionPrototype = p;
    SetFunction(p, "toString", JS_Function_prototype_toString, 0);
    SetFunction(p, "apply", JS_Function_prototype_apply, 1);
    SetFunction(p, "call", JS_Function_prototype_call, 1);
    // The name is present, but calling it throws a ReferenceError.
    SetFunction(p, "bind", JS_Unimplemented, 0);
}

// Sets on `object` an accessor for each built-in variable whose name is (or,
// with `globals` false, is not) one of the game-wide ones.
void AddBuiltinVariableAccessors(QVObjectBase* object, bool globals)
{
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
        const BuiltinVariable& v = g_BuiltinVariables[i];
        // The two calls, with true and with false, split the table: each named variable lands on
        // exactly one of cv and the instance prototype.
        if (v.name == nullptr || JS_IsBuiltinVariableName(v.name) != globals)
            continue;
        // A side that stays unset marks a missing accessor. A variable with canSet false gets a
        // getter only, even when the table holds a setter for it.
        RValue getter = RValue_Unset(), setter = RValue_Unset();
        if (v.getter != nullptr)
            getter = JS_ObjectValue(JS_NewBuiltinVariableFunction(v.getter, 0));
        if (v.setter != nullptr && v.canSet)
            setter = JS_ObjectValue(JS_NewBuiltinVariableFunction(v.setter, 1));
        JS_SetMember(object, v.name, JS_ObjectValue(JS_NewAccessorPairOf(getter, setter)), JS_ENUMERABLE);
    }
}

// The built-in variables that are no globals belong to each instance. Their
// accessors sit on one prototype that every instance shares (it has no
// prototype itself, so an instance gains no other members).
QVObjectBase* s_instancePrototype = nullptr;

void InitInstancePrototype()
{
    QVObjectBase* p = JS_NewObject();
    // An explicit null ends the chain here, whatever JS_NewObject linked the object to.
    JS_SetInternal(p, "[[Prototype]]", JS_ObjectValue(nullptr));
    AddBuiltinVariableAccessors(p, false);
    s_instancePrototype = p;
}

// Fills the global object, builds cv and the instance prototype, and links the scopes. s_cv is
// assigned last, so JS_BuiltinsObject gives null until cv is complete.
void InitGlobals(QVObjectBase* global)
{
    JS_SetMember(global, "undefined", RValue_Undefined(), 0);
    JS_SetMember(global, "NaN", RValue_Real(std::numeric_limits<double>::quiet_NaN()), 0);
    JS_SetMember(global, "Infinity", RValue_Real(HUGE_VAL), 0);
    SetFunction(global, "isNaN", JS_Global_isNaN, 0);
    SetFunction(global, "isFinite", JS_Global_isFinite, 0);
    SetFunction(global, "parseInt", JS_Global_parseInt, 0);
    SetFunction(global, "parseFloat", JS_Global_parseFloat, 0);
    // These names exist so that a script can find them, but calling one throws a ReferenceError.
    for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"})
        SetFunction(global, name, JS_Unimplemented, 0);
    JS_SetInternal(global, "[[Prototype]]", JS_ObjectValue(g_JSObjectPrototype));
    JS_SetInternalString(global, "[[Class]]", "Object");
    JS_SetInternal(global, "[[Extensible]]", RValue_Real(1.0));
    JS_SetInternalPtr(global, "[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyDefault));
    JS_SetInternalPtr(global, "[[Delete]]", reinterpret_cast<void*>(&JS_DeleteDefault));
    JS_SetInternalPtr(global, "[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnPropertyDefault));

    QVObjectBase* cv = JS_NewObject();
    JS_SetInternal(cv, "[[Prototype]]", JS_ObjectValue(g_JSObjectPrototype));
    for (int32_t i = 0; i < Function_GetCount(); ++i) {
        const BuiltinFunctionEntry* e = Function_GetEntryRecord(i);
        // Registry slots without a record, a function or a name are passed over, so cv holds only
        // callable entries.
        if (e == nullptr || e->function == nullptr || e->name[0] == '\0')
            continue;
        QVObjectBase* f = JS_NewBuiltinFunction(e->function, e->argCount, false);
        // Marks the native pointer as coming from the function registry. The entry is used
        // unchecked, so JS_NewBuiltinFunction must have created it.
        f->Internal(INTERNAL_CALL_CPP)->flags = FUNCTION_VALUE_REGISTRY;
        JS_SetMember(cv, e->name, JS_ObjectValue(f), JS_ENUMERABLE);
    }
    for (int32_t i = 0; i < Constant_Count(); ++i) {
        const RValue* value = nullptr;
        const char* name = Constant_At(i, &value);
        // The constant named "global" is kept out of cv, as that name belongs to the global
        // object's reference to itself set below.
        if (name != nullptr && std::strcmp(name, "global") != 0 && !JS_IsInternalName(name))
            JS_SetMember(cv, name, *value, JS_ENUMERABLE);
    }
    AddBuiltinVariableAccessors(cv, true);
    JS_SetMember(global, "cv", JS_ObjectValue(cv), JS_ENUMERABLE);
    InitInstancePrototype();
    JS_SetMember(global, "global", JS_ObjectValue(global), JS_ENUMERABLE);
    // A name missing on the global object can then be sought in cv, where the scope chain ends.
    global->SetOuterScope(cv);
    cv->SetOuterScope(nullptr);
    s_cv = cv;
}

// Makes Object.prototype, the end of the ordinary prototype chains, then the Object and Function
// constructors. InitFunction must have run, since its object is completed here and becomes the
// prototype of the Function constructor.
void InitObject(QVObjectBase* global)
{
    QVObjectBase* p = JS_NewObject();
    JS_SetInternal(p, "[[Prototype]]", JS_ObjectValue(nullptr));
    g_JSObjectPrototype = p;
    // Closes the gap left by InitFunction: functions now inherit from Object.prototype through
    // Function.prototype.
    JS_SetInternal(g_JSFunctionPrototype, "[[Prototype]]", JS_ObjectValue(p));
    SetFunction(p, "toString", JS_Object_prototype_toString, 0);
    SetFunction(p, "toLocaleString", JS_Object_prototype_toLocaleString, 0);
    SetFunction(p, "valueOf", JS_Object_prototype_valueOf, 0);
    SetFunction(p, "hasOwnProperty", JS_Object_prototype_hasOwnProperty, 0);
    SetFunction(p, "isPrototypeOf", JS_Object_prototype_isPrototypeOf, 0);
    SetFunction(p, "propertyIsEnumerable", JS_Object_prototype_propertyIsEnumerable, 0);
    QVObjectBase* object = MakeConstructor(global, "Object", JS_Object_Call, JS_Object_Construct, p, 1);
    JS_Object_AddStatics(object);
    // Function: calling or constructing it makes nothing.
    QVObjectBase* function = MakeConstructor(global, "Function", DoNothing, DoNothing, g_JSFunctionPrototype, 0);
    (void)function;
}

void InitArray(QVObjectBase* global)
{
    // an array itself, empty (made while there is no Array.prototype: its
    // prototype is Object.prototype)
    QVObjectBase* p = JS_NewArrayObject(0);
    g_JSArrayPrototype = p;
    // The same native serves for calling and constructing, so Array(...) and new Array(...) run
    // the same code.
    JS_AddArrayMethods(p, MakeConstructor(global, "Array", JS_Array_Construct, JS_Array_Construct, p, 0));
}

void InitString(QVObjectBase* global)
{
    // a String object itself, of the empty text (made while there is no
    // String.prototype: its prototype is Object.prototype)
    RValue empty = RValue_String("");
    g_JSStringPrototype = JS_NewWrapper("String", empty);
    // Drops only the local reference to the text; the wrapper was made from it first.
    JS_Release(&empty);
    // Bypasses the MakeConstructor helper because String is set with flags 0 instead of
    // JS_ATTR_BUILTIN.
    QVObjectBase* f = JS_MakeConstructor(global, "String", JS_String_Call, JS_String_Construct, g_JSStringPrototype, 1, 0);
    JS_AddStringMethods(g_JSStringPrototype, f);
}

}  // namespace

// Forgets pointers without freeing the objects behind them. JS_Init needs them null as well:
// InitArray and InitString make their prototypes while the matching pointer is empty, and a
// leftover one would link the new object to the previous run's.
void JS_Reset()
{
    g_JSObjectPrototype = nullptr;
    g_JSFunctionPrototype = nullptr;
    g_JSArrayPrototype = nullptr;
    g_JSNumberPrototype = nullptr;
    g_JSStringPrototype = nullptr;
    g_JSBooleanPrototype = nullptr;
    JS_ResetError();
    JS_ForgetTextUnits();
    JS_AtomsForgetMembers();
    s_cv = nullptr;
    s_instancePrototype = nullptr;
}

// Can be called again for a new run: an existing global object is reused and its members are set
// anew.
void JS_Init()
{
    if (g_GlobalObject == nullptr)
        GlobalObject_Create(0);
    QVObjectBase* global = g_GlobalObject;
    JS_Reset();
    InitFunction();
    InitGlobals(global);
    InitObject(global);
    // Array and String come after InitObject because their prototypes link to Object.prototype
    // when they are made.
    InitArray(global);
    InitString(global);
    JS_InitMath(global);
    JS_InitBoolean(global);
    JS_InitError(global);
    JS_InitNumber(global);
    JS_InitDate(global);
    JS_InitRegExp(global);
    JS_InitJSON(global);
    // Runs last, when the members set by the steps above are all in place.
    JS_NameNatives(global);
}

QVObjectBase* JS_BuiltinsObject() { return s_cv; }
QVObjectBase* JS_InstancePrototype() { return s_instancePrototype; }
