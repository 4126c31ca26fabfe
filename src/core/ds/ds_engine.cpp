// Engine and extension entry points over map, list and queue ids.
#include "core/ds/ds_engine.h"

#include <cstdarg>

#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_report.h"
#include "core/ds/ds_stack_queue.h"
#include "core/ds/ds_values.h"

// Builds and changes maps, lists and queues from plain C arguments, finding each existing
// container by its id. Calls that take a value wrap it in a temporary RValue, hand that to the
// container and release it afterwards if it held a string. Map ids go through DsMap_Lookup where a
// missing map is to be reported and DsMap_Get where the caller only wants false. Ids of nested
// containers are stored as reals whose kind word carries a mark, through DsMap_AddNested or
// DsList_MarkElement.
int32_t DsMap_Create() { return g_DsMaps.Add(new CDS_Map()); }

int32_t DsMap_CreateWithEntries(int32_t count, ...)
{
    CDS_Map* map = new CDS_Map();
    va_list ap;
    va_start(ap, count);
    for (int32_t i = 0; i < count; ++i) {
        // All three arguments are read for each entry although only one of real and text ends up
        // in the map; skipping one would shift every later entry. The real must be passed as a
        // double, since va_arg does not convert an int.
        const char* key = va_arg(ap, const char*);
        double real = va_arg(ap, double);
        const char* text = va_arg(ap, const char*);
        map->AddRealOrString(key, real, text);
    }
    va_end(ap);
    return g_DsMaps.Add(map);
}

void DsMap_Destroy(int32_t id) { Ds_DestroyIn(g_DsMaps, id, false); }

uint32_t DsMap_Mark(int32_t id) { return g_DsMaps.Releases(id); }

void DsMap_DestroyMarked(int32_t id, uint32_t mark)
{
    // An equal count means the slot has not been released since DsMap_Mark. A mark of 3 no longer
    // matches once the registry answers 4, so a newer map under the same id is left alone.
    if (g_DsMaps.Releases(id) == mark)
        DsMap_Destroy(id);
}

bool DsMap_Clear(int32_t id)
{
    CDS_Map* map = DsMap_Lookup(id);
    if (map != nullptr)
        map->Clear();
    return map != nullptr;
}

// Adds a string key and a value that the caller releases.
static bool AddWithKey(CDS_Map* map, const char* key, const RValue* value)
{
    RValue k;
    RValue_InitString(&k, key);
    bool added = map->Add(&k, value);
    // The key is released whether or not the add succeeded, as this function made it.
    Ds_Release(&k);
    return added;
}

static void AddChecked(int32_t id, const char* key, const RValue* value)
{
    if (CDS_Map* map = DsMap_Lookup(id))
        AddWithKey(map, key, value);
}

void DsMap_AddInt(int32_t id, const char* key, int32_t value)
{
    RValue v = RValue_Real(value);
    AddChecked(id, key, &v);
}

void DsMap_AddReal(int32_t id, const char* key, double value)
{
    // A real owns nothing, so unlike the string version there is no release after the add.
    RValue v = RValue_Real(value);
    AddChecked(id, key, &v);
}

void DsMap_AddInt64(int32_t id, const char* key, int64_t value)
{
    // Kept as an int64 value, because a double holds integers exactly only up to 2^53.
    RValue v = RValue_Int64(value);
    AddChecked(id, key, &v);
}

void DsMap_AddString(int32_t id, const char* key, const char* text)
{
    RValue v;
    RValue_InitString(&v, text);
    AddChecked(id, key, &v);
    // Runs even when the id names no map, so the temporary string does not leak.
    Ds_Release(&v);
}

void DsMap_AddList(int32_t id, const char* key, int32_t listId)
{
    CDS_Map* map = DsMap_Lookup(id);
    if (map == nullptr)
        return;
    RValue k;
    RValue_InitString(&k, key);
    RValue v = RValue_Real(listId);
    DsMap_AddNested(map, &k, &v, true, false);
    Ds_Release(&k);
}

bool DsMap_AddDoubleExt(int32_t id, const char* key, double value)
{
    CDS_Map* map = DsMap_Get(id);
    if (map == nullptr)
        return false;
    RValue v = RValue_Real(value);
    return AddWithKey(map, key, &v);
}

bool DsMap_AddStringExt(int32_t id, const char* key, const char* text)
{
    CDS_Map* map = DsMap_Get(id);
    if (map == nullptr)
        return false;
    RValue v;
    RValue_InitString(&v, text);
    bool added = AddWithKey(map, key, &v);
    Ds_Release(&v);
    return added;
}

double DsMap_AddNested(CDS_Map* map, const RValue* key, const RValue* value, bool list, bool replace)
{
    bool named = false;
    // The whole kind word is compared, so an int64 or a real that already carries a mark is
    // refused too.
    if (value->kind == VALUE_REAL) {
        double d = value->val;
        // Casting a double outside the int32 range is undefined, so such values become -1 first;
        // NaN fails both comparisons and does the same. An id of 3.7 is cut to 3.
        int32_t nested = d > -2147483649.0 && d < 2147483648.0 ? static_cast<int32_t>(d) : -1;
        named = list ? DsList_Get(nested) != nullptr : DsMap_Get(nested) != nullptr;
    }
    if (!named) {
        Ds_ReportError(list ? "Invalid list index for value" : "Invalid map index for value", false);
        return 0;
    }
    // The mark goes on a local copy, leaving the caller's value as it was.
    RValue marked = *value;
    marked.kind = VALUE_REAL | (list ? KIND_MARK_DS_LIST : KIND_MARK_DS_MAP);
    if (replace)
        return map->Replace(key, &marked) ? 1 : 0;
    return map->Add(key, &marked) ? 1 : 0;
}

int32_t DsList_Create() { return g_DsLists.Add(new CDS_List()); }

bool DsList_Clear(int32_t id)
{
    CDS_List* list = DsList_Lookup(id);
    if (list != nullptr)
        list->Clear();
    return list != nullptr;
}

void DsList_AddInt64(int32_t id, int64_t value)
{
    RValue v = RValue_Int64(value);
    if (CDS_List* list = DsList_Lookup(id))
        list->Add(&v);
}

void DsList_MarkElement(CDS_List* list, int32_t pos, uint32_t mark, RValue* out)
{
    RValue* item = list->GetItem(pos);
    if (item != nullptr)
        item->kind |= mark;
    // `out` is released before either branch overwrites it, so callers must pass an initialised
    // value.
    Ds_Release(out);
    if (item == nullptr) {
        *out = RValue_Undefined();
        return;
    }
    RValue_Copy(out, item);
    // The copy brings the element's marks along; clearing the top byte removes them from `out`
    // while the list keeps its own.
    out->kind &= 0x00FFFFFFu;
}

void DsList_AddMap(int32_t id, int32_t mapId)
{
    CDS_List* list = DsList_Lookup(id);
    if (list == nullptr)
        return;
    RValue v = RValue_Real(mapId);
    list->Add(&v);
    // DsList_MarkElement releases its output first, so this starts as a real, which owns nothing.
    RValue ignored = RValue_Real(0);
    DsList_MarkElement(list, list->Count() - 1, KIND_MARK_DS_MAP, &ignored);
}

int32_t DsQueue_Create() { return g_DsQueues.Add(new CDS_Queue()); }

// Shared by both enqueue helpers: `pointers` selects the second member's kind.
static void EnqueuePairs(int32_t id, int32_t count, va_list ap, bool pointers)
{
    // Tested before the lookup, so a negative id returns without a missing-index report.
    if (id < 0 || count < 1)
        return;
    CDS_Queue* queue = DsQueue_Lookup(id);
    if (queue == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i) {
        double real = va_arg(ap, double);
        // Both members are read for every pair, even when the pointer turns out null, to keep the
        // argument list in step.
        void* p = va_arg(ap, void*);
        RValue v = RValue_Real(real);
        if (p != nullptr) {
            if (pointers)
                v = RValue_Ptr(p);
            else
                RValue_InitString(&v, static_cast<const char*>(p));
        }
        queue->Enqueue(&v);
        // Drops the temporary string after the enqueue; a pointer value is not owned.
        Ds_Release(&v);
    }
}

void DsQueue_EnqueueValues(int32_t id, int32_t count, ...)
{
    va_list ap;
    va_start(ap, count);
    EnqueuePairs(id, count, ap, false);
    va_end(ap);
}

void DsQueue_EnqueueValuesPtr(int32_t id, int32_t count, ...)
{
    va_list ap;
    va_start(ap, count);
    EnqueuePairs(id, count, ap, true);
    va_end(ap);
}

void DsQueue_Dequeue(int32_t id, RValue* out)
{
    if (id < 0)
        return;
    CDS_Queue* queue = DsQueue_Lookup(id);
    if (queue == nullptr)
        return;
    // The value is copied out and not released here. When the id names no queue, `out` has already
    // been left untouched.
    RValue* v = queue->Dequeue();
    Ds_Release(out);
    if (v == nullptr)
        *out = RValue_Undefined();
    else
        RValue_Copy(out, v);
}

int32_t DsQueue_Size(int32_t id)
{
    if (id < 0)
        return 0;
    CDS_Queue* queue = DsQueue_Lookup(id);
    return queue != nullptr ? queue->Size() : 0;
}

void DsQueue_Clear(int32_t id)
{
    if (id < 0)
        return;
    if (CDS_Queue* queue = DsQueue_Lookup(id))
        queue->Clear();
}
