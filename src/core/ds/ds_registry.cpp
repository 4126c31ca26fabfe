// The six container registries, id lookups, nested-container destruction and
// the deep copy that gives every nested container exactly one owner.
#include "core/ds/ds_registry.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "core/ds/ds_compare.h"
#include "core/ds/ds_grid.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_priority.h"
#include "core/ds/ds_report.h"
#include "core/ds/ds_stack_queue.h"

DsRegistry<CDS_Map> g_DsMaps;
DsRegistry<CDS_Stack> g_DsStacks;
DsRegistry<CDS_Queue> g_DsQueues;
DsRegistry<CDS_List> g_DsLists;
DsRegistry<CDS_Priority> g_DsPriorities;
DsRegistry<CDS_Grid> g_DsGrids;

template <typename T>
T* Ds_LookupIn(const DsRegistry<T>& registry, int32_t id)
{
    T* c = registry.Get(id);
    if (c == nullptr)
        Ds_ReportMissing();
    return c;
}

CDS_Map* DsMap_Lookup(int32_t id) { return Ds_LookupIn(g_DsMaps, id); }
CDS_List* DsList_Lookup(int32_t id) { return Ds_LookupIn(g_DsLists, id); }
CDS_Stack* DsStack_Lookup(int32_t id) { return Ds_LookupIn(g_DsStacks, id); }
CDS_Queue* DsQueue_Lookup(int32_t id) { return Ds_LookupIn(g_DsQueues, id); }
CDS_Priority* DsPriority_Lookup(int32_t id) { return Ds_LookupIn(g_DsPriorities, id); }
CDS_Grid* DsGrid_Lookup(int32_t id) { return Ds_LookupIn(g_DsGrids, id); }

CDS_Map* DsMap_Get(int32_t id) { return g_DsMaps.Get(id); }
CDS_List* DsList_Get(int32_t id) { return g_DsLists.Get(id); }

int32_t DsMap_NewIndex() { return g_DsMaps.NewIndex(); }
int32_t DsList_NewIndex() { return g_DsLists.NewIndex(); }

int32_t DsGrid_Create(int32_t width, int32_t height)
{
    if (!CDS_Grid::SizeOk(width, height)) {
        Ds_ReportError("ds_grid_create: a grid cannot have a negative size or more than 67108864 cells", false);
        return -1;
    }
    return g_DsGrids.Add(new CDS_Grid(width, height));
}

template <typename T>
static T** AllOf(DsRegistry<T>& registry, int32_t* count)
{
    if (count != nullptr)
        *count = registry.count;
    return registry.slots.data();
}

CDS_Stack** DsStack_GetAll(int32_t* count) { return AllOf(g_DsStacks, count); }
CDS_Queue** DsQueue_GetAll(int32_t* count) { return AllOf(g_DsQueues, count); }
CDS_Priority** DsPriority_GetAll(int32_t* count) { return AllOf(g_DsPriorities, count); }
CDS_Grid** DsGrid_GetAll(int32_t* count) { return AllOf(g_DsGrids, count); }

// Containers whose clear is running; nested marks never destroy them.
static std::vector<const void*> s_busy;

void Ds_PushBusy(const void* container) { s_busy.push_back(container); }
void Ds_PopBusy() { s_busy.pop_back(); }

static bool IsBusy(const void* c) { return std::find(s_busy.begin(), s_busy.end(), c) != s_busy.end(); }

// Maps and lists destroyed through the marks of a container being destroyed
// wait here and are deleted by the outermost destroy in turn, so nesting of
// any depth never recurses on the native stack.
static std::vector<CDS_Map*> s_doomedMaps;
static std::vector<CDS_List*> s_doomedLists;
static bool s_destroying = false;

// The slot is emptied before the container goes, so a mark met again while it
// is destroyed names nothing.
template <typename T>
static bool DestroyIn(DsRegistry<T>& registry, int32_t id)
{
    T* c = registry.Get(id);
    if (c == nullptr || IsBusy(c))
        return false;
    registry.Release(id);
    if (s_destroying) {
        if constexpr (std::is_same_v<T, CDS_Map>) {
            s_doomedMaps.push_back(c);
            return true;
        } else if constexpr (std::is_same_v<T, CDS_List>) {
            s_doomedLists.push_back(c);
            return true;
        }
    }
    bool outermost = !s_destroying;
    s_destroying = true;
    delete c;
    while (outermost && (!s_doomedMaps.empty() || !s_doomedLists.empty())) {
        if (!s_doomedMaps.empty()) {
            CDS_Map* m = s_doomedMaps.back();
            s_doomedMaps.pop_back();
            delete m;
        } else {
            CDS_List* l = s_doomedLists.back();
            s_doomedLists.pop_back();
            delete l;
        }
    }
    if (outermost)
        s_destroying = false;
    return true;
}

bool DsMap_DestroyId(int32_t id) { return DestroyIn(g_DsMaps, id); }

template <typename T>
void Ds_DestroyIn(DsRegistry<T>& registry, int32_t id, bool reportEmpty)
{
    if (id < 0 || id >= registry.count || (reportEmpty && registry.slots[id] == nullptr)) {
        Ds_ReportMissing();
        return;
    }
    DestroyIn(registry, id);
}

#define DS_INSTANTIATE(T)                                                  \
    template T* Ds_LookupIn<T>(const DsRegistry<T>& registry, int32_t id); \
    template void Ds_DestroyIn<T>(DsRegistry<T> & registry, int32_t id, bool reportEmpty);
DS_INSTANTIATE(CDS_Map)
DS_INSTANTIATE(CDS_List)
DS_INSTANTIATE(CDS_Stack)
DS_INSTANTIATE(CDS_Queue)
DS_INSTANTIATE(CDS_Priority)
DS_INSTANTIATE(CDS_Grid)
#undef DS_INSTANTIATE
bool DsList_DestroyId(int32_t id) { return DestroyIn(g_DsLists, id); }

static int32_t MarkedId(const RValue* value)
{
    double d = value->val;
    return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int32_t>(d) : -1;
}

void Ds_DestroyNested(const RValue* value)
{
    if (!Ds_IsNestedMark(value->kind))
        return;
    int32_t id = MarkedId(value);
    if (value->kind & KIND_MARK_DS_MAP)
        DestroyIn(g_DsMaps, id);
    else
        DestroyIn(g_DsLists, id);
}

// Source container -> id of its copy, for the copy running now (cycles in the
// marks then map onto the copy already made).
static std::vector<std::pair<const void*, int32_t>> s_copies;
static int s_copyDepth = 0;
// Containers nested deeper than this are not copied: the copy keeps the
// plain id of the source's container there (reported), so copying never
// exhausts the native stack.
static constexpr int kMaxCopyDepth = 1000;

template <typename T>
static int32_t CopyNested(DsRegistry<T>& registry, const T* source)
{
    for (const auto& c : s_copies)
        if (c.first == source)
            return c.second;
    T* copy = nullptr;
    if constexpr (std::is_same_v<T, CDS_Map>)
        copy = new CDS_Map(source->BucketCount());
    else
        copy = new T();
    int32_t id = registry.Add(copy);
    s_copies.emplace_back(source, id);
    copy->Assign(source);
    return id;
}

void Ds_CopyOwnedValue(RValue* dst, const RValue* src)
{
    if (!Ds_IsNestedMark(src->kind)) {
        RValue_Copy(dst, src);
        return;
    }
    int32_t id = MarkedId(src);
    bool isMap = (src->kind & KIND_MARK_DS_MAP) != 0;
    const void* source = isMap ? static_cast<const void*>(g_DsMaps.Get(id)) : static_cast<const void*>(g_DsLists.Get(id));
    if (source == nullptr) {
        // a mark that names nothing would later destroy whatever takes that id
        *dst = RValue_Real(src->val);
        return;
    }
    if (s_copyDepth >= kMaxCopyDepth) {
        Ds_ReportError("Containers nested deeper than 1000 levels are not copied", false);
        *dst = RValue_Real(src->val);
        return;
    }
    ++s_copyDepth;
    int32_t copyId = isMap ? CopyNested(g_DsMaps, static_cast<const CDS_Map*>(source))
                           : CopyNested(g_DsLists, static_cast<const CDS_List*>(source));
    if (--s_copyDepth == 0)
        s_copies.clear();
    *dst = RValue_Real(copyId);
    dst->kind = VALUE_REAL | (isMap ? KIND_MARK_DS_MAP : KIND_MARK_DS_LIST);
}

template <typename T>
static void DestroyAllOf(DsRegistry<T>& registry)
{
    for (int32_t i = 0; i < registry.count; ++i)
        DestroyIn(registry, i);
    registry.Reset();
}

void Ds_DestroyAll()
{
    DestroyAllOf(g_DsMaps);
    DestroyAllOf(g_DsStacks);
    DestroyAllOf(g_DsQueues);
    DestroyAllOf(g_DsLists);
    DestroyAllOf(g_DsPriorities);
    DestroyAllOf(g_DsGrids);
}
