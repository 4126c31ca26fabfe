// Collector roots held by the data structures (maps, lists, stacks, queues, grids).
#include "js/js_roots.h"

#include "core/ds/ds_grid.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_priority.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_stack_queue.h"

namespace {

// Reports the values held in six container registries to the collector by passing the address of
// each stored value, with the marker's context, to its markValue callback. EachContainer walks a
// registry by id and Values walks a contiguous run, while structures with another layout get their
// own loop in JS_VisitDataStructureRoots.
template <typename T, typename F>
void EachContainer(const DsRegistry<T>& registry, F&& visit)
{
    // An id whose Get gives null is skipped, so gaps in the id range do no harm.
    for (int32_t id = 0; id < registry.count; ++id)
        if (const T* c = registry.Get(id))
            visit(*c);
}

void Values(const JSRootMarker& m, const RValue* first, int32_t count)
{
    for (int32_t i = 0; first != nullptr && i < count; ++i)
        m.markValue(&first[i], m.context);
}

}  // namespace

void JS_VisitDataStructureRoots(const JSRootMarker& m)
{
    EachContainer(g_DsMaps, [&](const CDS_Map& map) {
        for (CDS_Map::Node* n = map.First(); n != nullptr; n = map.Next(n)) {
            DsMapEntry* e = CDS_Map::EntryOf(n);
            m.markValue(&e->key, m.context);
            m.markValue(&e->value, m.context);
        }
    });
    EachContainer(g_DsLists, [&](const CDS_List& list) { Values(m, list.Values(), list.Size()); });
    EachContainer(g_DsStacks, [&](const CDS_Stack& stack) {
        // Top addresses the last value, so a stack of three starts at Top() - 2; an empty one has
        // no value to count back from.
        if (!stack.Empty())
            Values(m, stack.Top() - (stack.Size() - 1), stack.Size());
    });
    EachContainer(g_DsQueues, [&](const CDS_Queue& queue) { Values(m, queue.Head(), queue.Size()); });
    EachContainer(g_DsPriorities, [&](const CDS_Priority& p) {
        for (int32_t i = 0; i < p.Size(); ++i) {
            // Priorities are script values too, so they are marked like the values they order.
            m.markValue(p.ValueAt(i), m.context);
            m.markValue(p.PriorityAt(i), m.context);
        }
    });
    EachContainer(g_DsGrids, [&](const CDS_Grid& grid) {
        for (int32_t y = 0; y < grid.Height(); ++y)
            for (int32_t x = 0; x < grid.Width(); ++x)
                m.markValue(grid.CellPtr(x, y), m.context);
    });
}
