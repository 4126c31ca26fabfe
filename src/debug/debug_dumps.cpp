// State-reply blocks: values, variables, instances, data-structure and buffer pages.
#include "debug/debug_dumps.h"

#include <algorithm>

#include "core/console.h"
#include "core/ds/ds_grid.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_priority.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_stack_queue.h"
#include "core/ibuffer.h"
#include "core/buffer_registry.h"
#include "debug/debug_handles.h"
#include "js/js_forin.h"
#include "script/builtin_variables.h"
#include "script/object_base.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/room.h"
#include "world/room_state.h"

void VMDebug_WriteRValue(DebugWriter& out, const RValue& v)
{
    // The kind word goes out whole, while the switch below masks off its top four bits, so any
    // flags stored there reach the debugger without affecting the choice of payload.
    out.U32(v.kind);
    switch (RValue_Kind(v) & 0x0FFFFFFFu) {
    case VALUE_REAL:
    case VALUE_BOOL:
        out.F64(v.val);
        break;
    case VALUE_STRING:
        // The string is built from pointer and length, so zero bytes inside the text do not cut it
        // short. A string value without text takes the null branch instead of being read.
        if (v.pRefString != nullptr && v.pRefString->text != nullptr)
            out.Text(std::string(v.pRefString->text, static_cast<size_t>(v.pRefString->length)));
        else
            out.Text(nullptr);
        break;
    case VALUE_ARRAY:
    case VALUE_OBJECT:
        out.U64(Debug_HandleOf(v));
        break;
    case VALUE_PTR:
        out.S64(0);
        break;
    case VALUE_INT32:
        out.S32(v.v32);
        break;
    case VALUE_INT64:
        out.S64(v.v64);
        break;
    // The remaining kinds, undefined among them, consist of the kind word alone. The reader has to
    // know this, because no length is sent.
    default:
        break;
    }
}

void Debug_WriteObjectMembers(DebugWriter& out, QVObjectBase* object)
{
    size_t count = out.Placeholder();
    uint32_t n = 0;
    ForInIterator names;
    names.Init(object, 1);
    std::string name;
    // The stored values: an accessor pair is sent as such, never run.
    while (names.Next(&name)) {
        // A name whose lookup finds nothing is sent as undefined rather than skipped, so each name
        // is followed by exactly one value and the count stays right.
        const RValue* value = JS_RawLookup(object, name.c_str());
        out.Text(name);
        VMDebug_WriteRValue(out, value != nullptr ? *value : RValue_Undefined());
        ++n;
    }
    out.Patch(count, n);
}

int32_t VMDebug_WriteRange(DebugWriter& out, int32_t total, int32_t start, int32_t pageMax)
{
    int32_t count = 0;
    // With a total of 120 and pages of 50, start 100 gives 20, start 150 is clamped from -30 to 0,
    // and start -1 gives 0 because 120 does not fit one page. With a total of 30, start -1 gives
    // 30.
    if (start < 0)
        count = total <= pageMax ? total : 0;
    else
        count = std::clamp(total - start, 0, pageMax);
    // The total is sent even when the page is empty, so the debugger can learn the size first and
    // then ask for pages.
    out.U32(static_cast<uint32_t>(total));
    out.U32(static_cast<uint32_t>(count));
    // The count is already in the reply, so the caller has to write exactly this many entries
    // after it.
    return count;
}

void Debug_WriteGlobals(DebugWriter& out, bool on)
{
    size_t at = out.Placeholder();
    // When globals are not wanted the block shrinks to its count word, which keeps the following
    // blocks of the reply in place.
    if (!on || g_GlobalObject == nullptr)
        return;
    uint32_t n = 0;
    for (int32_t i = 0; i < g_GlobalObject->slotCount; ++i) {
        const RValue& v = g_GlobalObject->slots[i];
        // Unset slots are left out, so slot numbers may have gaps and each value travels with its
        // own. With slots 0 and 2 set and slot 1 unset, the ids sent are 0 and 2 and the count is
        // 2.
        if (RValue_Kind(v) == VALUE_UNSET)
            continue;
        out.S32(i);
        VMDebug_WriteRValue(out, v);
        ++n;
    }
    out.Patch(at, n);
}

void Debug_WriteInstanceList(DebugWriter& out)
{
    size_t at = out.Placeholder();
    CRoom* room = Run_GetCurrentRoom();
    uint32_t n = 0;
    // Only the room's active list is walked; without a current room the loop does not run and the
    // count is patched to 0.
    for (CInstance* i = room != nullptr ? room->active.head : nullptr; i != nullptr; i = i->Next(), ++n) {
        out.U32(static_cast<uint32_t>(i->id));
        out.U32(static_cast<uint32_t>(i->objectIndex));
    }
    out.Patch(at, n);
}

void VMDebug_WriteDSCounts(DebugWriter& out)
{
    // This order is not the kind numbering of Debug_WriteDSPage: stacks come before maps here,
    // while there kind 1 is a map and kind 2 a stack.
    out.U32(static_cast<uint32_t>(g_DsLists.count));
    out.U32(static_cast<uint32_t>(g_DsStacks.count));
    out.U32(static_cast<uint32_t>(g_DsMaps.count));
    out.U32(static_cast<uint32_t>(g_DsQueues.count));
    out.U32(static_cast<uint32_t>(g_DsPriorities.count));
    out.U32(static_cast<uint32_t>(g_DsGrids.count));
}

namespace {

// Takes the place of the first word of an answer, where the total, the grid width or the buffer
// size would otherwise stand.
constexpr uint32_t kMissing = 0xFFFFFFFFu;

// The container type picks the overload: index 0 is the top of a stack and higher indices go down,
// while a queue counts up from its head. Neither checks the index, so callers must keep it from 0
// to Size() - 1.
RValue* Debug_SequenceAt(CDS_Stack* stack, int32_t index, bool) { return stack->Top() - index; }
RValue* Debug_SequenceAt(CDS_Queue* queue, int32_t index, bool) { return queue->Head() + index; }

// The container of `id`, or null after writing the missing mark.
template <typename T>
T* PageSource(DebugWriter& out, const DsRegistry<T>& registry, int32_t id)
{
    // On null the mark just written is the complete answer, so callers return at once without
    // adding anything.
    T* c = registry.Get(id);
    if (c == nullptr)
        out.U32(kMissing);
    return c;
}

void WriteList(DebugWriter& out, int32_t id, int32_t start)
{
    CDS_List* list = PageSource(out, g_DsLists, id);
    if (list == nullptr)
        return;
    int32_t count = VMDebug_WriteRange(out, list->Size(), start);
    // A negative start can only come with a nonzero count when the whole list fits one page, and
    // that page begins at item 0.
    int32_t first = std::max(start, 0);
    for (int32_t k = 0; k < count; ++k)
        VMDebug_WriteRValue(out, *list->GetItem(first + k));
}

void WritePriority(DebugWriter& out, int32_t id, int32_t start)
{
    CDS_Priority* p = PageSource(out, g_DsPriorities, id);
    if (p == nullptr)
        return;
    int32_t count = VMDebug_WriteRange(out, p->Size(), start);
    int32_t first = std::max(start, 0);
    for (int32_t k = 0; k < count; ++k) {
        VMDebug_WriteRValue(out, *p->ValueAt(first + k));
        const RValue* priority = p->PriorityAt(first + k);
        // The priority is sent as a bare f64 with no kind word, unlike the value before it. A
        // priority that is not a real is sent as 0.
        out.F64(RValue_Kind(*priority) == VALUE_REAL ? priority->val : 0.0);
    }
}

void WriteGrid(DebugWriter& out, int32_t id, int32_t start)
{
    CDS_Grid* g = PageSource(out, g_DsGrids, id);
    if (g == nullptr)
        return;
    int32_t w = g->Width(), h = g->Height();
    int32_t first = 0, columns = 0;
    // Grids are paged by column: a start of 0 or more names one column, and a column past the
    // width gives none. A negative start asks for the whole grid, allowed up to 400 cells, so 20 x
    // 20 is sent in full but 21 x 20 sends no columns. The product is taken in 64 bits so that
    // large sides cannot overflow it.
    if (start >= 0) {
        first = start;
        columns = start < w ? 1 : 0;
    } else if (static_cast<int64_t>(w) * h <= 400) {
        columns = w;
    }
    out.U32(static_cast<uint32_t>(w));
    out.U32(static_cast<uint32_t>(h));
    out.U32(static_cast<uint32_t>(columns));
    // Cells go out column by column, each column holding all h rows, so the reader needs the
    // height to split them.
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < h; ++r)
            VMDebug_WriteRValue(out, *g->CellPtr(first + c, r));
}

// The index-th entry of a map in its iteration order, or null.
DsMapEntry* MapEntryAt(CDS_Map* map, int32_t index)
{
    if (index < 0 || index >= map->Size())
        return nullptr;
    // The map has no access by position, so the entry is reached by stepping from the first one,
    // at a cost that grows with the index. A position therefore means the same entry only while
    // the map's iteration order is unchanged.
    DsMapEntry* e = map->FindFirst();
    for (int32_t k = 0; k < index && e != nullptr; ++k)
        e = map->FindNext(&e->key);
    return e;
}

void WriteMap(DebugWriter& out, int32_t id, int32_t start)
{
    CDS_Map* map = PageSource(out, g_DsMaps, id);
    if (map == nullptr)
        return;
    int32_t count = VMDebug_WriteRange(out, map->Size(), start);
    // The start position is looked up once and the loop then moves on with FindNext; calling
    // MapEntryAt for each entry would walk from the beginning every time.
    DsMapEntry* e = count > 0 ? MapEntryAt(map, std::max(start, 0)) : nullptr;
    for (int32_t k = 0; k < count; ++k) {
        if (e == nullptr) {
            DebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", map->Size(), start, count);
            break;
        }
        VMDebug_WriteRValue(out, e->key);
        VMDebug_WriteRValue(out, e->value);
        e = map->FindNext(&e->key);
    }
}

// Stacks page from the top downwards, queues from the head: both keep their
// values in one array.
template <typename T>
void WriteSequence(DebugWriter& out, const DsRegistry<T>& registry, int32_t id, int32_t start, bool fromTop)
{
    T* c = PageSource(out, registry, id);
    if (c == nullptr)
        return;
    // For a stack of 60 values, start 50 gives a count of 10, and the first value sent is the one
    // 50 places below the top.
    int32_t count = VMDebug_WriteRange(out, c->Size(), start);
    for (int32_t k = 0; k < count; ++k)
        VMDebug_WriteRValue(out, *Debug_SequenceAt(c, std::max(start, 0) + k, fromTop));
}

}  // namespace

void Debug_WriteDSPage(DebugWriter& out, uint32_t kind, int32_t id, int32_t start)
{
    switch (kind) {
    case 0: WriteList(out, id, start); break;
    case 1: WriteMap(out, id, start); break;
    case 2: WriteSequence(out, g_DsStacks, id, start, true); break;
    case 3: WriteSequence(out, g_DsQueues, id, start, false); break;
    case 4: WritePriority(out, id, start); break;
    case 5: WriteGrid(out, id, start); break;
    // An unknown kind adds nothing, not even the missing mark.
    default: break;
    }
}

// For 2500 bytes, page 1 is offset 1024 with length 1024, page 2 is offset 2048 with length 452,
// and page 9 falls back to 2048 as well. Using size - 1 matters when the size is a multiple of
// 1024: 2048 bytes give 1024 as the last page, not an empty page at 2048. The 64-bit product keeps
// a large page number from wrapping.
void Debug_BufferPage(int64_t size, uint32_t page, int64_t* offset, int64_t* length)
{
    *offset = static_cast<int64_t>(page) * 1024;
    // Past the end: the start of the last page (0 for an empty buffer).
    if (*offset >= size)
        *offset = size > 0 ? (size - 1) / 1024 * 1024 : 0;
    *length = std::clamp<int64_t>(size - *offset, 0, 1024);
}

void Debug_WriteBufferPage(DebugWriter& out, int32_t index, uint32_t page)
{
    out.U32(static_cast<uint32_t>(index));
    IBuffer* b = Buffer_Get(index);
    if (b == nullptr) {
        out.U32(kMissing);
        return;
    }
    int64_t size = b->Size(), offset = 0, length = 0;
    Debug_BufferPage(size, page, &offset, &length);
    out.U32(static_cast<uint32_t>(size));
    out.U32(b->Type());
    out.U32(static_cast<uint32_t>(b->Alignment()));
    out.U32(static_cast<uint32_t>(b->Position()));
    // This is the offset after adjustment, so the debugger can see which page it got when it asked
    // for one past the end.
    out.U32(static_cast<uint32_t>(offset));
    out.U32(static_cast<uint32_t>(length));
    // The data pointer is used only when there are bytes to send, so an empty buffer ends with its
    // header.
    if (length > 0)
        out.Put(b->GetData() + offset, static_cast<size_t>(length));
}

namespace {

void WriteInstanceVars(DebugWriter& out, const CInstanceBase& inst)
{
    size_t at = out.Placeholder();
    uint32_t n = 0;
    for (int32_t i = 0; i < inst.slotCount; ++i) {
        if (RValue_Kind(inst.slots[i]) == VALUE_UNSET)
            continue;
        // Instance variables are numbered from 100000, between globals, sent as plain slots, and
        // locals, which start at DEBUG_LOCAL_ID_BASE. Slot 3 becomes 100003.
        out.S32(100000 + i);
        VMDebug_WriteRValue(out, inst.slots[i]);
        ++n;
    }
    out.Patch(at, n);
}

}  // namespace

// The 18 physics values, read through the built-in variables of the same
// names: flags as u32, the rest as f32; zero bytes without a body.
void WritePhysicsValues(DebugWriter& out, CInstanceBase& instance)
{
    struct PhysicsValue {
        const char* name;
        bool flag;
    };
    static const PhysicsValue kValues[18] = {
        {"phy_active", true},          {"phy_fixed_rotation", true}, {"phy_angular_velocity", false},
        {"phy_linear_velocity_x", false}, {"phy_linear_velocity_y", false}, {"phy_speed_x", false},
        {"phy_speed_y", false},        {"phy_position_x", false},    {"phy_position_y", false},
        {"phy_rotation", false},       {"phy_bullet", true},         {"phy_com_x", false},
        {"phy_com_y", false},          {"phy_dynamic", true},        {"phy_kinematic", true},
        {"phy_inertia", false},        {"phy_mass", false},          {"phy_sleeping", true},
    };
    // The downcast is valid only if the object really is a CInstance, which callers have to
    // ensure.
    auto* self = static_cast<CInstance*>(&instance);
    RValue v = RValue_Real(0.0);
    int32_t active = Variable_BuiltIn_Find(kValues[0].name);
    // Reading phy_active serves as the test for a body: if its getter fails, none of the getters
    // is called in the loop below.
    bool hasBody = active >= 0 && g_BuiltinVariables[active].getter != nullptr &&
                   g_BuiltinVariables[active].getter(self, ARRAY_NO_INDEX, &v);
    RValue_Clear(&v);
    for (const PhysicsValue& value : kValues) {
        double d = 0;
        // An id of -1 skips the getter and leaves d at 0, so the block keeps its size of 18 words,
        // 72 bytes, with or without a body.
        int32_t id = hasBody ? Variable_BuiltIn_Find(value.name) : -1;
        RValue read = RValue_Real(0.0);
        if (id >= 0 && g_BuiltinVariables[id].getter != nullptr && g_BuiltinVariables[id].getter(self, ARRAY_NO_INDEX, &read))
            d = RValue_Kind(read) == VALUE_REAL || RValue_Kind(read) == VALUE_BOOL ? read.val : 0.0;
        RValue_Clear(&read);
        if (value.flag)
            out.U32(d != 0 ? 1 : 0);
        else
            out.F32(static_cast<float>(d));
    }
}

void Debug_WriteInstanceBuiltins(DebugWriter& out, CInstanceBase& i)
{
    // Runs ahead of the loop that reads xprevious and yprevious, so those two are sent as they
    // stand after this call.
    i.SettlePrevious();
    // The fields carry no tags, so their order and width are the format itself. Adding, removing
    // or moving one shifts everything the reader takes after it.
    out.U32(static_cast<uint32_t>(i.id));
    out.U32(static_cast<uint32_t>(i.objectIndex));
    for (float f : {i.x, i.y, i.direction, i.friction, i.gravity, i.gravityDirection, i.hspeed, i.vspeed, i.speed,
                    i.xprevious, i.yprevious})
        out.F32(f);
    out.U32(static_cast<uint32_t>(i.spriteIndex));
    out.F32(i.imageAlpha);
    out.F32(i.imageAngle);
    out.U32(i.imageBlend);
    out.F32(i.imageIndex);
    out.U32(static_cast<uint32_t>(i.GetImageNumber()));
    out.F32(i.imageSpeed);
    out.F32(i.imageXScale);
    out.F32(i.imageYScale);
    // The inner cast to int32_t lets a negative alarm through as its two's complement word: -1 is
    // sent as 0xFFFFFFFF.
    for (int32_t a = 0; a < 12; ++a)
        out.U32(static_cast<uint32_t>(static_cast<int32_t>(i.GetAlarm(a))));
    out.U32(static_cast<uint32_t>(i.pathIndex));
    out.F32(i.pathPosition);
    out.F32(i.pathPositionPrevious);
    out.U32(static_cast<uint32_t>(i.pathEndAction));
    out.F32(i.pathScale);
    out.F32(i.pathSpeed);
    out.F32(i.pathOrientation);
    out.F32(i.xstart);
    out.F32(i.ystart);
    out.U32(i.persistent ? 1 : 0);
    out.F32(i.depth);
    out.U32(i.visible ? 1 : 0);
    out.S32(i.maskIndex);
    out.U32(i.solid ? 1 : 0);
    // The box is recomputed only when marked out of date; without this step the four edges could
    // belong to an earlier position or shape.
    if (i.bboxDirty)
        i.ComputeBoundingBox();
    out.S32(i.bboxTop);
    out.S32(i.bboxBottom);
    out.S32(i.bboxLeft);
    out.S32(i.bboxRight);
    out.F32(static_cast<float>(i.SpriteWidth()));
    out.F32(static_cast<float>(i.SpriteHeight()));
    out.F32(static_cast<float>(i.SpriteXOffset()));
    out.F32(static_cast<float>(i.SpriteYOffset()));
    WritePhysicsValues(out, i);
    out.U32(static_cast<uint32_t>(i.timelineIndex));
    out.U32(i.timelineRunning ? 1 : 0);
    out.F32(i.timelineSpeed);
    out.F32(i.timelinePosition);
    out.U32(i.timelineLoop ? 1 : 0);
    WriteInstanceVars(out, i);
}

void Debug_WriteLocals(DebugWriter& out, const QVObjectBase* locals, bool on)
{
    size_t at = out.Placeholder();
    // As with the globals, a block that is not wanted, or code without locals, still takes up its
    // count word.
    if (!on || locals == nullptr)
        return;
    uint32_t n = 0;
    for (int32_t i = 0; i < locals->slotCount; ++i) {
        if (RValue_Kind(locals->slots[i]) == VALUE_UNSET)
            continue;
        out.S32(DEBUG_LOCAL_ID_BASE + i);
        VMDebug_WriteRValue(out, locals->slots[i]);
        ++n;
    }
    out.Patch(at, n);
}

bool Debug_WriteInstance(DebugWriter& out, int32_t id)
{
    out.U32(static_cast<uint32_t>(id));
    CInstance* found = Instance_Find(id);
    // The found word tells the reader whether the long block of built-ins follows or the next
    // record starts at once.
    out.U32(found != nullptr ? 1 : 0);
    if (found != nullptr)
        Debug_WriteInstanceBuiltins(out, *Instance_Base(found));
    return found != nullptr;
}

namespace {

// Returns a pointer into the container's own storage, or null when the structure or position does
// not exist. Positions count the same way as in the pages written above, so an index taken from a
// page names the same element here as long as the structure has not changed.
RValue* ElementSlot(uint32_t kind, int32_t id, int32_t index, int32_t second)
{
    switch (kind) {
    case 0: {
        CDS_List* list = g_DsLists.Get(id);
        return list != nullptr && index >= 0 && index < list->Size() ? list->GetItem(index) : nullptr;
    }
    case 1: {
        CDS_Map* map = g_DsMaps.Get(id);
        DsMapEntry* e = map != nullptr ? MapEntryAt(map, index) : nullptr;
        // Only the value is exposed; the key stays as it is, since the map finds its entries by
        // it.
        return e != nullptr ? &e->value : nullptr;
    }
    case 2: {
        CDS_Stack* stack = g_DsStacks.Get(id);
        return stack != nullptr && index >= 0 && index < stack->Size() ? Debug_SequenceAt(stack, index, true) : nullptr;
    }
    case 3: {
        CDS_Queue* queue = g_DsQueues.Get(id);
        return queue != nullptr && index >= 0 && index < queue->Size() ? Debug_SequenceAt(queue, index, false) : nullptr;
    }
    case 4: {
        CDS_Priority* p = g_DsPriorities.Get(id);
        // The cast drops the const that ValueAt adds, so that the value can be replaced. Its
        // priority is not touched.
        return p != nullptr && index >= 0 && index < p->Size() ? const_cast<RValue*>(p->ValueAt(index)) : nullptr;
    }
    case 5: {
        CDS_Grid* g = g_DsGrids.Get(id);
        // Grids are the only kind that uses `second`: index is the column and second the row, both
        // checked against the grid's size.
        return g != nullptr && index >= 0 && index < g->Width() && second >= 0 && second < g->Height() ? g->CellPtr(index, second)
                                                                                                    : nullptr;
    }
    default:
        return nullptr;
    }
}

}  // namespace

bool Debug_SetElement(uint32_t kind, int32_t id, int32_t index, int32_t second, const RValue& value)
{
    RValue* slot = ElementSlot(kind, id, index, second);
    if (slot == nullptr)
        return false;
    // The old value is released before the new one is copied in, so `value` must not be the slot
    // itself or depend on what the slot holds.
    RValue_Free(slot);
    RValue_Copy(slot, &value);
    return true;
}
