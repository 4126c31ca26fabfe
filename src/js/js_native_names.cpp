// The names of native functions, recorded once the standard objects exist.
// The table and the texts live in fixed static storage: recording them takes
// nothing from the heap.
#include "js/js_native_names.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/vm_state.h"
#include "script/object_base.h"

namespace {

// Open addressing by the native's address; a slot once filled is never
// emptied, so a name handed out stays valid for the whole process (a
// restarted game records the same natives, which keep their names).
constexpr size_t kSlots = 1024;  // a power of two, well above the natives
constexpr size_t kTextBytes = 32768;

struct Slot {
    void* native;
    const char* name;
};
Slot s_slots[kSlots];
char s_text[kTextBytes];
size_t s_textUsed = 0;
size_t s_named = 0;

size_t Home(void* native) { return (reinterpret_cast<uintptr_t>(native) >> 4) & (kSlots - 1); }

Slot* Find(void* native)
{
    for (size_t i = Home(native), n = 0; n < kSlots; i = (i + 1) & (kSlots - 1), ++n)
        if (s_slots[i].native == native || s_slots[i].native == nullptr)
            return &s_slots[i];
    return nullptr;
}

// Keeps the first name of a native; past the table's room nothing more is
// named (those natives report as before, without a name).
void Add(void* native, const std::string& name)
{
    Slot* slot = Find(native);
    if (slot == nullptr || slot->native != nullptr || s_named >= kSlots / 2 || s_textUsed + name.size() + 1 > kTextBytes)
        return;
    char* text = s_text + s_textUsed;
    std::memcpy(text, name.c_str(), name.size() + 1);
    s_textUsed += name.size() + 1;
    slot->native = native;
    slot->name = text;
    ++s_named;
}

void* NativeOf(QVObjectBase* f, int32_t internal)
{
    RValue* v = f->Internal(internal);
    return v != nullptr && RValue_Kind(*v) == VALUE_PTR ? v->ptr : nullptr;
}

// A function object's call and construct natives take the name; the plain
// object maker that constructible natives share is no one's.
void Record(const RValue& value, const std::string& name)
{
    if (RValue_Kind(value) != VALUE_OBJECT || value.pObj == nullptr)
        return;
    for (int32_t internal : {INTERNAL_CALL_CPP, INTERNAL_CONSTRUCT})
        if (void* native = NativeOf(value.pObj, internal); native != nullptr && native != reinterpret_cast<void*>(&JS_CreateObject))
            Add(native, name);
}

template <typename Visit>
void ForEachMember(QVObjectBase* o, Visit visit)
{
    o->ForEachNamed([&](const RValue& key, RValue* value) {
        const char* name = RValue_Kind(key) == VALUE_STRING ? RValue_GetString(&key) : nullptr;
        if (name != nullptr && !JS_IsInternalName(name) && value != nullptr)
            visit(std::string(name), *value);
    });
}

void RecordMembers(QVObjectBase* o, const std::string& prefix)
{
    ForEachMember(o, [&](const std::string& name, const RValue& value) { Record(value, prefix + name); });
}

}  // namespace

void JS_NameNatives(QVObjectBase* global)
{
    if (global == nullptr)
        return;
    RecordMembers(global, "");
    ForEachMember(global, [&](const std::string& name, const RValue& value) {
        // "cv" holds the game's built-ins, named by their own table
        if (RValue_Kind(value) != VALUE_OBJECT || value.pObj == nullptr || value.pObj == global || name == "cv")
            return;
        QVObjectBase* o = value.pObj;
        RecordMembers(o, name + ".");
        // a constructor's prototype object sits in its slot 0
        RValue* prototype = NativeOf(o, INTERNAL_CALL_CPP) != nullptr ? o->FindSlot(0) : nullptr;
        if (prototype != nullptr && RValue_Kind(*prototype) == VALUE_OBJECT && prototype->pObj != nullptr)
            RecordMembers(prototype->pObj, name + ".prototype.");
    });
}

const char* JS_NativeName(JSNative native)
{
    Slot* slot = Find(reinterpret_cast<void*>(native));
    return slot != nullptr && slot->native != nullptr ? slot->name : "";
}

void JS_RunNamed(const char* name, JSNative native, RValue* result, CInstance* self, CInstance* other, int argc,
                 RValue* args)
{
    const char* caller = g_VMState.builtinName;
    g_VMState.builtinName = name;
    native(result, self, other, argc, args);
    g_VMState.builtinName = caller;
}

void JS_RunNative(JSNative native, RValue* result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    JS_RunNamed(JS_NativeName(native), native, result, self, other, argc, args);
}
