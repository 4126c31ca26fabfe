// JavaScript objects on the interpreter's pooled objects: internal properties
// (names in double square brackets, never reachable from scripts), property
// attributes in the value's flags word, and the property operations the
// interpreter, the conversions and the standard objects share.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class QVObjectBase;
class CInstance;
struct JSAtom;

/// Status of operations that may run script code.
enum JSStatus : int { JS_DONE = 0, JS_FAILED = 1, JS_PENDING = 2 };

/// Property attributes (flags word).
constexpr int32_t JS_ENUMERABLE = 1;
constexpr int32_t JS_CONFIGURABLE = 2;
constexpr int32_t JS_WRITABLE = 4;
constexpr int32_t JS_ATTR_DEFAULT = 7;     ///< assignment and literals
constexpr int32_t JS_ATTR_BUILTIN = 6;     ///< methods, "length", "constructor"
/// A descriptor made from a script's descriptor object names only some
/// attributes: JS_DESC_PARTIAL marks it, and each attribute it names has its
/// bit shifted by JS_DESC_GIVEN_SHIFT set too. The others keep what the
/// property has (false for a new one). A descriptor without the mark gives
/// every attribute.
constexpr int32_t JS_DESC_PARTIAL = 0x100;
constexpr int32_t JS_DESC_GIVEN_SHIFT = 9;

/// Longest prototype chain any walk follows (a longer one counts as ended).
constexpr int32_t JS_PROTOTYPE_DEPTH_MAX = 100000;

using JSGetOwnHook = void (*)(QVObjectBase* object, RValue* out, const char* name);
using JSDefineHook = int (*)(QVObjectBase* object, const char* name, const RValue* desc, bool throwFlag);
using JSDeleteHook = void (*)(QVObjectBase* object, RValue* out, const char* name, bool throwFlag);
using JSNative = void (*)(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

/// Prototypes of the standard objects; null until the library starts.
extern QVObjectBase* g_JSObjectPrototype;
extern QVObjectBase* g_JSFunctionPrototype;
extern QVObjectBase* g_JSArrayPrototype;

// ---- Values -------------------------------------------------------------------------------------
inline bool JS_IsObject(const RValue& v) { return RValue_Kind(v) == VALUE_OBJECT && v.pObj != nullptr; }
inline bool JS_IsNumber(const RValue& v)
{
    uint32_t k = RValue_Kind(v);
    return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64;
}
/// Numeric value of a number kind (real, int32, int64).
inline double JS_NumberOf(const RValue& v)
{
    switch (RValue_Kind(v)) {
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return static_cast<double>(v.v64);
    default: return v.val;
    }
}
inline RValue JS_ObjectValue(QVObjectBase* o)
{
    RValue v = RValue_Undefined();
    v.pObj = o;
    v.kind = o != nullptr ? VALUE_OBJECT : VALUE_NULL;
    return v;
}
/// Releases what the value holds and leaves it unset.
void JS_Release(RValue* v);
/// Copy for a place scripts can reach: references taken, the owned-pointer
/// mark never carried over (the copy does not own what it points at).
void JS_CopyValue(RValue* dst, const RValue& src);
/// True for an accessor pair value.
bool JS_IsAccessorPair(const RValue& v);

// ---- Internal properties ------------------------------------------------------------------------
/// Names beginning "[[" are internal: the language-level operations below
/// treat them as absent and never store them.
inline bool JS_IsInternalName(const char* name) { return name != nullptr && name[0] == '[' && name[1] == '['; }
/// The object's own internal entry, or null.
RValue* JS_InternalOwn(QVObjectBase* object, const char* name);
/// The internal entry on the object or the nearest object of its chain.
RValue* JS_InternalFind(QVObjectBase* object, const char* name);
/// The same by internal index (ObjectInternal, script/object_base.h).
RValue* JS_InternalFindAt(QVObjectBase* object, int32_t index);
/// Stores an internal entry (flags 0); nothing on a non-extensible object.
void JS_SetInternal(QVObjectBase* object, const char* name, const RValue& value);
void JS_SetInternalAt(QVObjectBase* object, int32_t index, const RValue& value);
void JS_SetInternalPtr(QVObjectBase* object, const char* name, const void* pointer);
void JS_SetInternalString(QVObjectBase* object, const char* name, const char* text);
/// "[[Prototype]]" as an object, or null.
QVObjectBase* JS_PrototypeOf(QVObjectBase* object);
/// "[[Class]]" text, or "".
const char* JS_ClassOf(QVObjectBase* object);
bool JS_HasClass(QVObjectBase* object, const char* className);
/// Stores a named property with the flags (no hooks, no checks).
void JS_SetMember(QVObjectBase* object, const char* name, const RValue& value, int32_t flags);

// ---- Objects ------------------------------------------------------------------------------------
/// A new plain object: "[[Prototype]]" Object.prototype, "[[Class]]" "Object",
/// extensible, the default own-lookup, define and delete hooks.
QVObjectBase* JS_NewObject();
/// The same in the calling form of a built-in (also the native [[Construct]]).
void JS_CreateObject(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

// ---- Property operations (out values own what they hold) ----------------------------------------
void JS_GetOwnProperty(QVObjectBase* object, RValue* out, const char* name);
void JS_GetOwnPropertyDefault(QVObjectBase* object, RValue* out, const char* name);
/// The own property as its descriptor sees it: an accessor property as its
/// pair (neither function runs), any other as JS_GetOwnProperty gives it.
void JS_GetOwnPropertyEntry(QVObjectBase* object, RValue* out, const char* name);
void JS_GetProperty(QVObjectBase* object, RValue* out, const char* name);
bool JS_HasProperty(QVObjectBase* object, const char* name);
void JS_Get(QVObjectBase* object, RValue* out, const char* name);
bool JS_CanPut(QVObjectBase* object, const char* name);
void JS_Put(QVObjectBase* object, const RValue& value, const char* name, bool throwFlag);
/// JS_Get and JS_Put by interned name (js/js_object_atoms.h).
void JS_GetAtom(QVObjectBase* object, RValue* out, const JSAtom* atom);
void JS_PutAtom(QVObjectBase* object, const RValue& value, const JSAtom* atom, bool throwFlag);
/// The interpreter's member store (o.name = v): an own data property is
/// written in place keeping its attributes (when writable), an own
/// accessor's setter is called; a name the object lacks goes through JS_Put.
void JS_StoreMember(QVObjectBase* object, const RValue& value, const char* name);
void JS_StoreMemberAtom(QVObjectBase* object, const RValue& value, const JSAtom* atom);
/// A descriptor is one value: its payload the property's value (an accessor
/// pair for accessors), its flags the attributes. Kind unset means
/// attributes only: the property keeps its value (a new one is undefined).
int JS_DefineOwnProperty(QVObjectBase* object, const char* name, const RValue& desc, bool throwFlag);
int JS_DefineOwnPropertyDefault(QVObjectBase* object, const char* name, const RValue* desc, bool throwFlag);
/// The value a descriptor gives a property now holding `current` (null
/// when absent), with the descriptor's flags: attributes a partial
/// descriptor does not name, and the getter or setter an accessor
/// descriptor does not give, are the current property's.
RValue JS_DescriptorValue(const RValue& desc, const RValue* current);
void JS_DeleteDefault(QVObjectBase* object, RValue* out, const char* name, bool throwFlag);
/// The object's "[[Delete]]" hook (the interpreter's delete); out a boolean.
void JS_Delete(QVObjectBase* object, RValue* out, const char* name, bool throwFlag);
bool JS_SameValue(const RValue& a, const RValue& b);

/// A two-slot accessor pair holding the getter and setter function values.
QVObjectBase* JS_NewAccessorPairOf(const RValue& getter, const RValue& setter);
