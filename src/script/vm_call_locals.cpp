// Call-locals objects kept between calls, by slot count.
#include "script/vm_call_locals.h"

#include "script/object_base.h"

namespace {

// A few slot counts: a package sizes nearly every call's object by its
// largest local count, so one of them takes almost every call.
constexpr int32_t kSizes = 4;
// Objects kept per slot count: the returns of a deeper recursion free the
// rest into the object pool.
constexpr int32_t kKept = 256;

struct Kept {
    int32_t slotCount = -1;
    int32_t count = 0;
    QVObjectBase* objects[kKept];
};

Kept s_kept[kSizes];
Kept* s_last = &s_kept[0];  // the list the last call used

Kept* KeptFor(int32_t slotCount)
{
    if (s_last->slotCount == slotCount)
        return s_last;
    for (Kept& k : s_kept)
        if (k.slotCount == slotCount)
            return s_last = &k;
    return nullptr;
}

// Where a returned object of slotCount goes: its own list, else an empty one
// taken over for that count.
Kept* KeepFor(int32_t slotCount)
{
    if (Kept* k = KeptFor(slotCount))
        return k;
    for (Kept& k : s_kept)
        if (k.count == 0) {
            k.slotCount = slotCount;
            return s_last = &k;
        }
    return nullptr;
}

// Dense slots of the default kind alone: what a new object would have.
bool OnlySlots(QVObjectBase* o)
{
    return o->OverflowCount() == 0 && !o->HasNamedTable() && !o->HasInternals() && o->Prototype() == nullptr &&
           o->DefaultKind() == VALUE_UNSET;
}

}  // namespace

QVObjectBase* VM_TakeCallLocals(int32_t slotCount)
{
    if (Kept* k = KeptFor(slotCount); k != nullptr && k->count > 0) {
        QVObjectBase* o = k->objects[--k->count];
        QVObjectBase_Relist(o);
        return o;
    }
    QVObjectBase* o = QVObjectBase_Alloc(slotCount, VALUE_UNSET, true);
    o->objectKind = OBJECT_KIND_CALL_LOCALS;
    return o;
}

void VM_ReturnCallLocals(QVObjectBase* locals)
{
    Kept* k = OnlySlots(locals) ? KeepFor(locals->slotCount) : nullptr;
    if (k == nullptr || k->count == kKept) {
        QVObjectBase_Free(locals);
        return;
    }
    ObjectSlotTable::Remove(locals);
    RValue* slots = locals->slots;
    for (int32_t i = 0, n = locals->slotCount; i < n; ++i) {
        if (VM_HoldsRef(slots[i]))
            RValue_Free(&slots[i]);
        slots[i] = RValue_Unset();
    }
    locals->SetOuterScope(nullptr);
    k->objects[k->count++] = locals;
}
