// Object and Function constructors and prototypes, Array, and Number/String/Boolean called plainly.
#include "js/js_object_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/error_hook.h"
#include "js/js_array.h"
#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_forin.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "js/js_wrappers.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

namespace {

// The name an argument stands for; false when the conversion failed (thrown).
bool NameOf(const RValue& v, std::string* name)
{
    RValue text = RValue_Unset();
    int status = JS_ToString(&text, v);
    // A pending status means the conversion itself ran script code that threw, so nothing is
    // thrown on top of it. Only a plain refusal gets its TypeError here; callers just return on
    // false.
    if (status == JS_FAILED)
        JS_ThrowTypeError("Could not convert property name to a string");
    if (status == JS_DONE) {
        std::string escaped;
        *name = JS_PropertyName(text, &escaped);
    }
    // The name has been copied into the caller's string by now, so it does not depend on the text
    // value or the local escape buffer.
    JS_Release(&text);
    return status == JS_DONE;
}

// A null return means the TypeError has already been thrown, so callers leave without throwing
// again. The pointer is borrowed from the argument: no reference is taken and nobody releases it.
QVObjectBase* ObjectArgument(const ArgReader& a, int i)
{
    const RValue& v = *a.V(i);
    if (!JS_IsObject(v)) {
        JS_ThrowTypeError("NoMessage");
        return nullptr;
    }
    return v.pObj;
}

void SetBoolean(QVObjectBase* o, const char* name, bool b)
{
    // The flags carry no JS_DESC_PARTIAL mark, so the descriptor gives all three attributes and
    // the field ends up enumerable, configurable and writable.
    RValue v = RValue_Bool(b);
    v.flags = JS_ATTR_DEFAULT;
    JS_DefineOwnProperty(o, name, v, false);
}

// What call and apply gave a library method as this when it was not an
// object: undefined and null reach the method as no object at all, a
// primitive as the object ToObject made of it for the call.
struct GivenThis {
    // Set for library natives only. JS_ThisWasObject compares it by identity with the running
    // method's this.
    QVObjectBase* wrapper = nullptr;  // the primitive's object, or null
    uint32_t kind = VALUE_OBJECT;     // the value's kind
};
// Holds the record of the innermost running call or apply, and the default one outside of them.
// CallTarget::Run installs and restores it; library methods read it through JS_ThisWasObject and
// JS_AbsentThisKind.
GivenThis s_givenThis;

// The function, this and its record for one call or apply.
struct CallTarget {
    QVObjectBase* f = nullptr;
    QVObjectBase* thisObject = nullptr;
    // Owned here and released by the destructor, so the wrapper that thisObject points at outlives
    // Run.
    RValue holder = RValue_Unset();  // the object made of a primitive this
    GivenThis given;

    // False (thrown) when the function is not callable.
    bool Init(CInstance* self, const RValue& thisArg, const char* method)
    {
        // The receiver of call or apply is the function to run, not the this that function will
        // see; that one comes from thisArg.
        f = JS_SelfObject(self);
        if (!JS_IsCallableObject(f)) {
            std::string text = std::string("Using Function.prototype.") + method + " on a non-callable object";
            JS_ThrowTypeError(text.c_str());
            return false;
        }
        uint32_t kind = RValue_Kind(thisArg);
        bool native = JS_IsLibraryNative(f);
        if (JS_IsObject(thisArg)) {
            thisObject = thisArg.pObj;
        } else if (JS_IsPrimitive(thisArg) && F_JS_ToObject(&holder, thisArg) == JS_DONE) {
            // For f.call(5) both kinds of function get the wrapper as this. A native also gets it
            // recorded, with VALUE_REAL as the kind for a real 5, so it can tell the wrapper from
            // an object the script passed; a script function keeps the default record.
            thisObject = holder.pObj;
            given = {native ? thisObject : nullptr, native ? kind : VALUE_OBJECT};
        } else if (native && (kind == VALUE_UNDEFINED || kind == VALUE_NULL || kind == VALUE_UNSET)) {
            // thisObject stays null here. An unset value is folded into undefined, so null is the
            // one kind a method can tell apart from it.
            given.kind = kind == VALUE_NULL ? VALUE_NULL : VALUE_UNDEFINED;  // no object: the method decides
        } else {
            thisObject = g_ScopeChainHead;  // a script function's undefined this is the global scope
        }
        return true;
    }

    int Run(RValue* result, int32_t argc, RValue* args)
    {
        // Calls nest: the function run here may itself use call or apply. Saving the outer record
        // and putting it back lets the outer method still read its own this after the inner call
        // returns. A script target installs the default record for its duration.
        GivenThis outer = s_givenThis;
        s_givenThis = given;
        int status = JS_CallFunction(thisObject, result, f, argc, args);
        s_givenThis = outer;
        return status;
    }

    ~CallTarget() { JS_Release(&holder); }
};

// Collects the names up front as copies. Callers then redefine properties or run getters while
// looping, and neither can disturb the walk. Mask 0 is what callers pass for all own names,
// JS_ENUMERABLE for the ones a script would list.
std::vector<std::string> Names(QVObjectBase* o, int32_t mask)
{
    std::vector<std::string> names;
    ForInIterator it;
    it.Init(o, mask);
    std::string name;
    while (it.Next(&name))
        names.push_back(name);
    return names;
}

void NamesArray(RValue* result, const std::vector<std::string>& names)
{
    // Created at its full length, so slot i exists for each name when the loop writes its flags
    // directly. When no array can be made the result is left as it was.
    QVObjectBase* array = JS_NewArrayObject(static_cast<int32_t>(names.size()));
    if (array == nullptr)
        return;
    QVObjectBase* store = JS_ElementStore(array);
    for (size_t i = 0; i < names.size(); ++i) {
        RValue s = JS_PropertyNameText(names[i].c_str());
        JS_ArrayStoreElement(store, static_cast<int64_t>(i), s);
        store->slots[i].flags = JS_ATTR_DEFAULT;
        JS_Release(&s);
    }
    *result = JS_ObjectValue(array);
}

void GetPrototypeOf(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    // At the end of the chain JS_PrototypeOf gives a null pointer, which JS_ObjectValue turns into
    // a script null rather than an object value.
    QVObjectBase* o = ObjectArgument(BuiltinReader<1>(argc, args), 0);
    if (o != nullptr)
        *result = JS_ObjectValue(JS_PrototypeOf(o));
}

void GetOwnPropertyDescriptor(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    QVObjectBase* o = ObjectArgument(a, 0);
    std::string name;
    // The object is checked before the name is converted, since the conversion can run script
    // code. Either failure has already thrown.
    if (o == nullptr || !NameOf(*a.V(1), &name))
        return;
    RValue own = RValue_Unset();
    // The entry form keeps an accessor as its pair without running the getter, which is what
    // JS_FromPropertyDescriptor needs to report "get" and "set".
    JS_GetOwnPropertyEntry(o, &own, name.c_str());
    JS_FromPropertyDescriptor(result, own);
    JS_Release(&own);
}

void GetOwnPropertyNames(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    QVObjectBase* o = ObjectArgument(BuiltinReader<1>(argc, args), 0);
    if (o == nullptr)
        return;
    std::vector<std::string> names = Names(o, 0);
    // an array's length is an own property held outside its names: it
    // follows the elements
    if (JS_HasClass(o, "Array")) {
        // Finds the first name that is not an element index. Names "0", "1", "foo" become "0",
        // "1", "length", "foo"; with elements alone the search ends at end() and "length" goes
        // last.
        auto named = std::find_if(names.begin(), names.end(),
                                  [](const std::string& name) { return JS_NumericNameIndex(name.c_str()) < 0; });
        names.insert(named, "length");
    }
    NamesArray(result, names);
}

void Keys(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (QVObjectBase* o = ObjectArgument(BuiltinReader<1>(argc, args), 0))
        NamesArray(result, Names(o, JS_ENUMERABLE));
}

// The properties argument goes through ToObject: undefined and null are
// refused, a number or boolean has no names, a text's names are its units.
bool DefineProperties(QVObjectBase* o, const RValue& argument)
{
    RValue properties = RValue_Unset();
    if (RValue_Kind(argument) == VALUE_UNDEFINED || RValue_Kind(argument) == VALUE_NULL ||
        F_JS_ToObject(&properties, argument) != JS_DONE || !JS_IsObject(properties)) {
        JS_Release(&properties);
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    // Works in two passes: all descriptors are read and checked first, and defining starts after
    // that. With {a: {value: 1}, b: 5} the bad b throws while a is still pending, so the target
    // object is left unchanged.
    std::vector<std::pair<std::string, RValue>> pending;
    bool ok = true;
    for (const std::string& name : Names(properties.pObj, JS_ENUMERABLE)) {
        RValue value = RValue_Unset();
        // May run a getter on the properties object, hence the check for an exception right after
        // it.
        JS_Get(properties.pObj, &value, name.c_str());
        if (JS_ExceptionUnwinding()) {
            JS_Release(&value);
            ok = false;
            break;
        }
        // The names were collected before the loop, so a getter run for an earlier name may have
        // removed this one.
        if (RValue_Kind(value) == VALUE_UNSET)
            continue;
        RValue desc = RValue_Unset();
        int status = JS_ToPropertyDescriptor(&desc, value);
        JS_Release(&value);
        if (status != JS_DONE) {
            if (status == JS_FAILED)
                JS_ThrowTypeError("NoMessage");
            ok = false;
            break;
        }
        // The list takes over the descriptor's contents, which is why desc is not released in this
        // loop; the next loop does it.
        pending.emplace_back(name, desc);
    }
    // Runs to the end even after a failure, because each descriptor still has to be released; ok
    // just stops further defining. Properties defined before a refused one stay defined.
    for (auto& entry : pending) {
        if (ok && JS_DefineOwnProperty(o, entry.first.c_str(), entry.second, true) == 2) {
            if (!JS_ExceptionUnwinding())
                JS_ThrowTypeError("NoMessage");
            ok = false;
        }
        JS_Release(&entry.second);
    }
    JS_Release(&properties);
    return ok;
}

void Create(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    const RValue& p = *a.V(0);
    if (!JS_IsObject(p) && RValue_Kind(p) != VALUE_NULL) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // The new object starts with Object.prototype and has it replaced at once. Passing null stores
    // a null prototype, giving an object that inherits nothing.
    QVObjectBase* o = JS_NewObject();
    JS_SetInternal(o, "[[Prototype]]", JS_ObjectValue(JS_IsObject(p) ? p.pObj : nullptr));
    // An explicit undefined counts as no properties argument, but null does reach DefineProperties
    // and is refused there. On failure the result stays unset and the new object is not handed
    // out.
    if (a.Passed(1) && a.Kind(1) != VALUE_UNDEFINED && !DefineProperties(o, *a.V(1)))
        return;
    *result = JS_ObjectValue(o);
}

void DefineProperty(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<3> a(argc, args);
    QVObjectBase* o = ObjectArgument(a, 0);
    std::string name;
    if (o == nullptr || !NameOf(*a.V(1), &name))
        return;
    RValue desc = RValue_Unset();
    int described = JS_ToPropertyDescriptor(&desc, *a.V(2));
    // No release is needed on this path: a failed conversion leaves desc unset.
    if (described != JS_DONE) {
        if (described == JS_FAILED)
            JS_ThrowTypeError("NoMessage");
        return;
    }
    int status = JS_DefineOwnProperty(o, name.c_str(), desc, true);
    JS_Release(&desc);
    if (status == 2) {
        // The define was asked to throw and may have run into a script exception as well, so a
        // TypeError is added only when nothing is unwinding yet.
        if (!JS_ExceptionUnwinding())
            JS_ThrowTypeError("NoMessage");
        return;
    }
    // Returns the very object that was passed in, not a new one.
    JS_CopyValue(result, *a.V(0));
}

void DefinePropertiesNative(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    QVObjectBase* o = ObjectArgument(a, 0);
    if (o != nullptr && DefineProperties(o, *a.V(1)))
        JS_CopyValue(result, *a.V(0));
}

// Shared by seal and freeze, which differ only in the attribute bits to clear. Properties are
// redefined first and the object is made non-extensible last; a refused define returns midway,
// leaving earlier properties restricted and the object's extensibility as it was.
void Restrict(RValue* result, int argc, RValue* args, int32_t clear)
{
    BuiltinReader<1> a(argc, args);
    QVObjectBase* o = ObjectArgument(a, 0);
    if (o == nullptr)
        return;
    for (const std::string& name : Names(o, 0)) {
        RValue desc = RValue_Unset();
        JS_GetOwnPropertyEntry(o, &desc, name.c_str());
        if (RValue_Kind(desc) == VALUE_UNSET)
            continue;
        // The entry carries its full attributes, so redefining it changes nothing but the cleared
        // bits. An ordinary property with flags 7 goes to 5 under seal (still writable) and to 1
        // under freeze (enumerable only).
        desc.flags &= ~clear;
        // through the object's own define: an array's elements stay elements
        int status = JS_DefineOwnProperty(o, name.c_str(), desc, true);
        JS_Release(&desc);
        if (status == 2)
            return;
    }
    // Two writes cover two cases. JS_SetInternal creates the entry on an object that does not hold
    // one yet, but stores nothing on an object that is already non-extensible; the in-place write
    // sets an entry that exists.
    JS_SetInternal(o, "[[Extensible]]", RValue_Real(0));
    if (RValue* ext = JS_InternalOwn(o, "[[Extensible]]"))
        *ext = RValue_Real(0);
    JS_CopyValue(result, *a.V(0));
}

void Seal(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { Restrict(result, argc, args, JS_CONFIGURABLE); }
void Freeze(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    Restrict(result, argc, args, JS_CONFIGURABLE | JS_WRITABLE);
}

void PreventExtensions(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    QVObjectBase* o = ObjectArgument(a, 0);
    if (o == nullptr)
        return;
    *o->InternalSlot(INTERNAL_EXTENSIBLE) = RValue_Real(0);
    JS_CopyValue(result, *a.V(0));
}

// Shared by isSealed and isFrozen. The answer starts as false and is replaced only after no
// property objected, so an early return means no. An object without properties is sealed and
// frozen exactly when it is not extensible.
void Examine(RValue* result, int argc, RValue* args, bool frozen)
{
    QVObjectBase* o = ObjectArgument(BuiltinReader<1>(argc, args), 0);
    if (o == nullptr)
        return;
    // Every own property counts, hidden or holding undefined: one left
    // configurable (or writable) is enough to say no.
    *result = RValue_Bool(false);
    for (const std::string& name : Names(o, 0)) {
        // Reads the stored entry in place, so no getter runs and there is nothing to release.
        RValue* entry = JS_RawLookup(o, name.c_str());
        if (entry == nullptr)
            continue;
        // Writable has a meaning for data properties alone, so an accessor pair cannot stop an
        // object from being frozen. A data property with flags 5 passes for sealed but not for
        // frozen.
        bool data = RValue_Kind(*entry) != VALUE_UNSET && !JS_IsAccessorPair(*entry);
        if ((entry->flags & JS_CONFIGURABLE) != 0 || (frozen && data && (entry->flags & JS_WRITABLE) != 0))
            return;
    }
    *result = RValue_Bool(!o->IsExtensible());
}

void IsSealed(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { Examine(result, argc, args, false); }
void IsFrozen(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { Examine(result, argc, args, true); }

void IsExtensible(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    QVObjectBase* o = ObjectArgument(BuiltinReader<1>(argc, args), 0);
    if (o == nullptr)
        return;
    RValue* ext = JS_InternalOwn(o, "[[Extensible]]");
    if (ext == nullptr && o->objectKind == OBJECT_KIND_JS_ORDINARY) {
        *result = RValue_Bool(true);  // ordinary objects hold the entry only once they stop being extensible
        return;
    }
    // Objects of other kinds are expected to hold the entry from the start, so its absence is
    // reported as an interpreter error instead of being read as an answer.
    if (ext == nullptr) {
        VM_BuiltinError("Object is missing [[Extensible]] this should not happen");
        return;
    }
    *result = RValue_Bool(RValue_ToReal(ext) != 0);
}

}  // namespace

void JS_Object_AddStatics(QVObjectBase* object)
{
    struct Entry { const char* name; JSNative f; int32_t length; };
    static const Entry kStatics[] = {
        {"getPrototypeOf", GetPrototypeOf, 1}, {"getOwnPropertyDescriptor", GetOwnPropertyDescriptor, 2},
        {"getOwnPropertyNames", GetOwnPropertyNames, 1}, {"create", Create, 2},
        {"defineProperty", DefineProperty, 3}, {"defineProperties", DefinePropertiesNative, 2},
        {"seal", Seal, 1}, {"freeze", Freeze, 1}, {"preventExtensions", PreventExtensions, 1},
        {"isSealed", IsSealed, 1}, {"isFrozen", IsFrozen, 1}, {"isExtensible", IsExtensible, 1},
        {"keys", Keys, 1},
    };
    // The built-in attributes leave out enumerable, so Object.keys and for-in on the constructor
    // do not list these methods.
    for (const Entry& e : kStatics)
        JS_SetMember(object, e.name, JS_ObjectValue(JS_NewBuiltinFunction(e.f, e.length, false)), JS_ATTR_BUILTIN);
}

// Returns JS_FAILED without throwing when the source is not an object or its fields conflict, so
// the caller picks the error; JS_PENDING when a getter threw. On JS_DONE the caller owns out and
// must release it.
int JS_ToPropertyDescriptor(RValue* out, const RValue& source)
{
    if (!JS_IsObject(source))
        return JS_FAILED;
    QVObjectBase* s = source.pObj;
    *out = RValue_Unset();  // no value and no accessor: attributes only
    // each field is read as a member (inherited ones and getters too)
    RValue v = RValue_Unset();
    JS_Get(s, &v, "value");
    // Unset means the field is absent. A field given as undefined still counts as a value, so
    // {value: undefined} sets the property to undefined.
    bool hasValue = RValue_Kind(v) != VALUE_UNSET;
    if (hasValue) {
        *out = v;
        // out owns the value now; v is cleared so that reusing and releasing it below does not
        // touch that value.
        v = RValue_Unset();
    }
    int32_t flags = JS_DESC_PARTIAL;
    const char* attributes[3] = {"enumerable", "configurable", "writable"};
    for (int i = 0; i < 3 && !JS_ExceptionUnwinding(); ++i) {
        JS_Get(s, &v, attributes[i]);
        if (RValue_Kind(v) != VALUE_UNSET) {
            // The array order matches the attribute bits 1, 2 and 4. {enumerable: true, writable:
            // false} gives 0x100 for the mark, 0x200 and 0x800 for the two named attributes and 1
            // for the true one, 0xB01 in all; configurable stays unnamed.
            flags |= (1 << i) << JS_DESC_GIVEN_SHIFT;
            if (JS_ToBoolean(v))
                flags |= 1 << i;
        }
        JS_Release(&v);
    }
    bool hasWritable = (flags & (JS_WRITABLE << JS_DESC_GIVEN_SHIFT)) != 0;
    RValue parts[2] = {RValue_Unset(), RValue_Unset()};
    const char* accessors[2] = {"get", "set"};
    bool anyAccessor = false;
    int status = JS_DONE;
    for (int i = 0; i < 2 && status == JS_DONE; ++i) {
        if (JS_ExceptionUnwinding()) {
            status = JS_PENDING;
            break;
        }
        JS_Get(s, &parts[i], accessors[i]);
        if (RValue_Kind(parts[i]) == VALUE_UNSET)
            continue;
        // An accessor must be callable or undefined, and cannot be combined with a value or with
        // writable, even writable: false. So {get: f, value: 1} fails.
        if ((!JS_IsCallable(parts[i]) && RValue_Kind(parts[i]) != VALUE_UNDEFINED) || hasValue || hasWritable)
            status = JS_FAILED;
        anyAccessor = true;
    }
    // The loop tests for an exception before each read, so one thrown by the last read is caught
    // here. It also takes precedence over JS_FAILED, which would make the caller throw a second
    // error.
    if (JS_ExceptionUnwinding())
        status = JS_PENDING;
    if (status == JS_DONE && anyAccessor) {
        JS_Release(out);
        QVObjectBase* pair = JS_NewAccessorPairOf(parts[0], parts[1]);
        // a getter or setter given as undefined is given: it replaces the
        // property's, where a missing one keeps it
        for (int i = 0; i < 2; ++i)
            if (RValue_Kind(parts[i]) == VALUE_UNDEFINED)
                *pair->GetSlotDirect(i) = RValue_Undefined();
        *out = JS_ObjectValue(pair);
    }
    JS_Release(&parts[0]);
    JS_Release(&parts[1]);
    if (status != JS_DONE) {
        JS_Release(out);
        return status;
    }
    // Set last, because storing the accessor pair replaces the whole value, flags included.
    out->flags = flags;
    return JS_DONE;
}

// The opposite direction of JS_ToPropertyDescriptor. It expects the entry form of a property,
// where an accessor is still a pair, and the caller keeps ownership of that property.
void JS_FromPropertyDescriptor(RValue* out, const RValue& property)
{
    // no property (a property holding undefined has a descriptor)
    if (RValue_Kind(property) == VALUE_UNSET) {
        *out = RValue_Undefined();
        return;
    }
    QVObjectBase* o = JS_NewObject();
    if (JS_IsAccessorPair(property)) {
        for (int i = 0; i < 2; ++i) {
            RValue* slot = property.pObj->FindSlot(i);
            // A slot holds a function only when its kind is VALUE_ACCESSOR. That function is
            // rewrapped as a plain object value for the script; a missing getter or setter is
            // reported as undefined.
            RValue f = slot != nullptr && RValue_Kind(*slot) == VALUE_ACCESSOR ? JS_ObjectValue(slot->pObj) : RValue_Undefined();
            f.flags = JS_ATTR_DEFAULT;
            JS_DefineOwnProperty(o, i == 0 ? "get" : "set", f, false);
        }
    } else {
        // A borrowed copy, made to change the flags and therefore not released. Without the
        // change, the described property's own attributes would become those of the "value" field.
        RValue v = property;
        v.flags = JS_ATTR_DEFAULT;
        JS_DefineOwnProperty(o, "value", v, false);
        SetBoolean(o, "writable", (property.flags & JS_WRITABLE) != 0);
    }
    SetBoolean(o, "enumerable", (property.flags & JS_ENUMERABLE) != 0);
    SetBoolean(o, "configurable", (property.flags & JS_CONFIGURABLE) != 0);
    *out = JS_ObjectValue(o);
}

// ---- Constructors ------------------------------------------------------------------------------

void JS_Object_Call(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    const RValue& v = *a.V(0);
    uint32_t k = v.kind;
    if (argc > 0 && k != VALUE_UNDEFINED && k != VALUE_NULL) {
        RValue out = RValue_Unset();
        bool handled = k == VALUE_REAL || k == VALUE_STRING || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL ||
                       k == VALUE_OBJECT;
        if (!handled) {
            // Nothing is returned for a kind outside the list; the result stays as the caller set
            // it.
            VM_BuiltinError("Calling ToObject on an unhandled type %d", static_cast<int>(k));
            return;
        }
        if (F_JS_ToObject(&out, v) != JS_DONE) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
        *result = out;
        return;
    }
    *result = JS_ObjectValue(JS_NewObject());
}

void JS_Object_Construct(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    if (argc > 0) {
        const RValue& v = *a.V(0);
        uint32_t k = RValue_Kind(v);
        if (k == VALUE_REAL || k == VALUE_STRING || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL) {
            RValue out = RValue_Unset();
            if (F_JS_ToObject(&out, v) != JS_DONE) {
                JS_ThrowTypeError("Could not convert argument to new Object");
                return;
            }
            *result = out;
            return;
        }
        if (JS_IsObject(v)) {
            // new Object(o) gives back o itself. Undefined, null and kinds not handled above fall
            // through to a new plain object.
            JS_CopyValue(result, v);
            return;
        }
    }
    *result = JS_ObjectValue(JS_NewObject());
}

bool JS_ThisWasObject(CInstance* self)
{
    // In a method run as f.call("abc") this is the recorded wrapper, so the answer is false.
    // Comparing identities matters because a method called further in, on some other object, still
    // sees the same record but must get true.
    return self != nullptr && (s_givenThis.wrapper == nullptr || JS_SelfObject(self) != s_givenThis.wrapper);
}

uint32_t JS_AbsentThisKind() { return s_givenThis.kind == VALUE_NULL ? VALUE_NULL : VALUE_UNDEFINED; }

void JS_Object_prototype_toString(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    // An absent this is an answer here, not an error: toString.call(null) reaches the method with
    // no object and the recorded kind VALUE_NULL, giving "[object Null]".
    QVObjectBase* o = JS_SelfObject(self);
    const char* className = o != nullptr ? JS_ClassOf(o) : JS_AbsentThisKind() == VALUE_NULL ? "Null" : "Undefined";
    std::string text = std::string("[object ") + className + "]";
    *result = RValue_String(text.c_str());
}

void JS_Object_prototype_toLocaleString(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    QVObjectBase* o = JS_ThisObject(self);
    if (o == nullptr)
        return;
    RValue f = RValue_Unset();
    // Looked up as a member, so a toString that a script put on the object or its chain is the one
    // called. The lookup can run a getter, hence the exception check.
    JS_Get(o, &f, "toString");
    if (JS_ExceptionUnwinding()) {
        JS_Release(&f);
        return;
    }
    if (!JS_IsCallable(f)) {
        JS_Release(&f);
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_CallFunction(o, result, f.pObj, 0, nullptr);
    // Released after the call, since f is what holds the function while it runs.
    JS_Release(&f);
}

void JS_Object_prototype_valueOf(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    if (QVObjectBase* o = JS_ThisObject(self))
        *result = JS_ObjectValue(o);
}

void JS_Object_prototype_hasOwnProperty(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string name;
    // The name is converted before this is examined, so an error from the conversion comes first.
    if (!NameOf(*BuiltinReader<1>(argc, args).V(0), &name))
        return;
    QVObjectBase* o = JS_ThisObject(self);
    if (o == nullptr)
        return;
    RValue own = RValue_Unset();
    JS_GetOwnPropertyEntry(o, &own, name.c_str());
    *result = RValue_Bool(RValue_Kind(own) != VALUE_UNSET);
    JS_Release(&own);
}

void JS_Object_prototype_isPrototypeOf(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Bool(false);
    const RValue& v = *a.V(0);
    if (v.kind != VALUE_OBJECT || v.pObj == nullptr)
        return;
    QVObjectBase* receiver = JS_ThisObject(self);
    if (receiver == nullptr)
        return;
    // Starts at the argument's prototype, not the argument, so o.isPrototypeOf(o) is false unless
    // the chain leads back to o. The depth limit ends the walk on a circular chain, with false.
    QVObjectBase* o = JS_PrototypeOf(v.pObj);
    for (int32_t depth = 0; o != nullptr && depth < JS_PROTOTYPE_DEPTH_MAX; ++depth) {
        if (o == receiver) {
            *result = RValue_Bool(true);
            return;
        }
        o = JS_PrototypeOf(o);
    }
}

void JS_Object_prototype_propertyIsEnumerable(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string name;
    if (!NameOf(*BuiltinReader<1>(argc, args).V(0), &name))
        return;
    QVObjectBase* o = JS_ThisObject(self);
    if (o == nullptr)
        return;
    // Own properties only: an inherited property answers false even when it is enumerable.
    RValue own = RValue_Unset();
    JS_GetOwnPropertyEntry(o, &own, name.c_str());
    *result = RValue_Bool(RValue_Kind(own) != VALUE_UNSET && (own.flags & JS_ENUMERABLE) != 0);
    JS_Release(&own);
}

void JS_Function_prototype_toString(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    // The text is the same for all functions; the class check only refuses a this that is not one.
    if (!JS_HasClass(JS_SelfObject(self), "Function")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    *result = RValue_String("function () {}");
}

void JS_Function_prototype_apply(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    CallTarget target;
    if (!target.Init(self, *a.V(0), "apply"))
        return;
    const RValue& list = *a.V(1);
    std::vector<RValue> values;
    uint32_t k = RValue_Kind(list);
    if (JS_IsObject(list)) {
        RValue length = RValue_Unset();
        JS_Get(list.pObj, &length, "length");
        // A length that is not a number counts as 0, and 2.7 becomes 2. The negated test below
        // sends NaN to 0 along with negative lengths, and the upper limit is checked before any
        // memory is taken.
        double n = JS_IsNumber(length) ? std::floor(JS_NumberOf(length)) : 0;
        JS_Release(&length);
        if (!(n >= 0))
            n = 0;
        if (n > JS_ARRAY_LENGTH_MAX) {
            JS_ThrowRangeError("Invalid array length");
            return;
        }
        values.resize(static_cast<size_t>(n), RValue_Undefined());
        for (size_t i = 0; i < values.size() && !JS_ExceptionUnwinding(); ++i) {
            JS_Get(list.pObj, &values[i], std::to_string(i).c_str());
            // A missing index becomes undefined, so holes still take up an argument position: a
            // list with length 3 always passes three arguments.
            if (RValue_Kind(values[i]) == VALUE_UNSET)
                values[i] = RValue_Undefined();
        }
    } else if (k != VALUE_UNDEFINED && k != VALUE_NULL && k != VALUE_UNSET) {
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        return;
    }
    if (!JS_ExceptionUnwinding())
        target.Run(result, static_cast<int32_t>(values.size()), values.data());
    // Reached also when reading the list threw and the call was skipped, so the arguments read so
    // far are released either way.
    for (RValue& v : values)
        JS_Release(&v);
}

void JS_Function_prototype_call(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    VariadicReader<1> a(argc, args);
    CallTarget target;
    // The arguments after the this value are passed on: call(t, 1, 2) has argc 3 and passes two
    // values starting at index 1. With nothing after it, the count is 0 and the pointer null.
    if (target.Init(self, *a.V(0), "call"))
        target.Run(result, argc > 1 ? argc - 1 : 0, argc > 1 ? a.Values(1, argc - 1) : nullptr);
}

void JS_Array_Construct(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    // One number argument is the length; any other single argument is the
    // only element, as with several arguments.
    BuiltinReader<1> reader(argc, args);
    if (argc == 1 && JS_IsNumber(*reader.V(0))) {
        double n = JS_NumberOf(*reader.V(0));
        // The first test is negated so that NaN fails too. Array(3) gets length 3, while Array(-1)
        // and Array(2.5) throw; Array("3") never comes here and makes a one-element array.
        if (!(n >= 0) || n != std::floor(n) || n > JS_ARRAY_LENGTH_MAX) {
            JS_ThrowRangeError("Invalid array length");
            return;
        }
        if (QVObjectBase* a = JS_NewArrayObject(static_cast<int32_t>(n)))
            *result = JS_ObjectValue(a);
        return;
    }
    if (QVObjectBase* a = JS_NewArrayOf(argc, args))
        *result = JS_ObjectValue(a);
}

void JS_String_Call(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    // The count is tested, not the value: String() is empty text, while String(undefined) goes
    // through the conversion.
    if (argc == 0) {
        *result = RValue_String("");
        return;
    }
    RValue s = RValue_Unset();
    int status = JS_ToString(&s, *BuiltinReader<1>(argc, args).V(0));
    if (status == JS_DONE) {
        *result = s;
        return;
    }
    JS_Release(&s);
    if (status == JS_FAILED)
        JS_ThrowTypeError("NoMessage");
}

// The count is tested first, so Boolean() is false without an argument being read.
void JS_Boolean_Call(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    *result = RValue_Bool(argc > 0 && JS_ToBoolean(*BuiltinReader<1>(argc, args).V(0)));
}

void JS_Number_Call(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Number() without arguments keeps this 0. After a failed or pending conversion the result is
    // left untouched.
    RValue n = RValue_Real(0);
    int status = argc > 0 ? JS_ToNumber(&n, *BuiltinReader<1>(argc, args).V(0)) : JS_DONE;
    if (status == JS_FAILED)
        JS_ThrowTypeError("Could not convert to a number");
    if (status == JS_DONE)
        *result = n;
}
