// pushenv / popenv and the with-target list.
//
// Frame on the value stack, 8-byte words from the top (pointers are 8 bytes
// here, so every word is 8 bytes wide, not 4):
//   single: TAG, 0, saved other, saved self
//   pair:   TAG, second target, 0, saved other, saved self
//   array:  TAG, -1, end pointer, array base, saved other, saved self
// The TAG word lets popenv refuse a stack that holds no with frame (malformed
// bytecode) instead of reading pointers out of arbitrary stack bytes.
#include "script/with_block.h"

#include "core/console.h"
#include "core/memory_manager.h"
#include "script/error_report.h"
#include "script/object_base.h"
#include "script/opcodes.h"
#include "script/variable_access.h"
#include "script/variable_names.h"
#include "script/vm_variable_ops.h"

namespace {

constexpr uint64_t WITH_TAG = 0x5749544846524D45ull;
constexpr uint64_t MARK_ARRAY = ~0ull;

// Sentinel of the with-target list.
struct WithSentinel {
    CInstanceBase* first = nullptr;
    CInstanceBase* last = nullptr;
    int32_t count = 0;
} s_list;

void Unhook(CInstanceBase* inst)
{
    if (inst->withPrev != nullptr)
        inst->withPrev->withNext = inst->withNext;
    else
        s_list.first = inst->withNext;
    if (inst->withNext != nullptr)
        inst->withNext->withPrev = inst->withPrev;
    else
        s_list.last = inst->withPrev;
    inst->withNext = inst->withPrev = nullptr;
    inst->withList = nullptr;
    --s_list.count;
}

int32_t BranchOffset(uint32_t word) { return static_cast<int32_t>(word << 9) >> 9; }

void Jump(uint32_t word, VMExec* ctx) { ctx->pc = ctx->instructionPc + 4 * BranchOffset(word); }

uint64_t Word(const uint8_t* p) { return VM_Load<uint64_t>(p); }
void PutWord(uint8_t* p, uint64_t v) { VM_Store<uint64_t>(p, v); }
uint64_t PtrWord(const void* p) { return reinterpret_cast<uintptr_t>(p); }
template <typename T>
T* WordPtr(uint64_t w) { return reinterpret_cast<T*>(static_cast<uintptr_t>(w)); }

// Pushes TAG, marker, saved other, saved self (plus `extra` words between
// the marker and the saved pair, top first).
uint8_t* PushFrame(uint8_t* sp, VMExec* ctx, uint64_t marker, std::initializer_list<uint64_t> extra)
{
    sp -= 8;
    PutWord(sp, PtrWord(ctx->self));
    sp -= 8;
    PutWord(sp, PtrWord(ctx->other));
    for (auto it = extra.end(); it != extra.begin();) {
        --it;
        sp -= 8;
        PutWord(sp, *it);
    }
    sp -= 8;
    PutWord(sp, marker);
    sp -= 8;
    PutWord(sp, WITH_TAG);
    return sp;
}

bool CollectLive(CInstanceBase* inst, void*)
{
    if (inst != nullptr && inst->IsLive())
        WithList_Append(inst);
    return true;
}

bool CollectObjectList(CInstanceBase* inst, void*)
{
    if (inst == nullptr)
        return false;  // a null entry ends the list
    if (inst->IsLive())
        WithList_Append(inst);
    return true;
}

struct QueueFilter {
    int32_t objectIndex;
};

bool CollectQueued(CInstanceBase* inst, void* context)
{
    auto* f = static_cast<QueueFilter*>(context);
    if (inst != nullptr && inst->IsLive() && inst->objectIndex == f->objectIndex)
        WithList_Add(inst);
    return true;
}

// An activated instance is not on its object's lists nor on the room's
// active list until the room applies activation, so it is taken here as
// those lists would hold it: for all (-3), its object and every ancestor.
bool CollectActivated(CInstanceBase* inst, void* context)
{
    auto* f = static_cast<QueueFilter*>(context);
    if (inst != nullptr && inst->IsLive() && (f->objectIndex == -3 || World_InstanceIsA(inst, f->objectIndex)))
        WithList_Add(inst);
    return true;
}

// Builds the frame for the collected targets and makes the first one self.
uint8_t* FrameForList(uint32_t word, uint8_t* sp, VMExec* ctx, CInstance* oldSelf)
{
    int32_t n = s_list.count;
    CInstance* savedSelf = ctx->self;
    CInstance* savedOther = ctx->other;
    (void)oldSelf;
    if (n == 0) {
        sp = PushFrame(sp, ctx, 0, {});
        ctx->other = savedOther;
        Jump(word, ctx);
        return sp;
    }
    // other becomes the instance that ran the with
    if (n == 1) {
        CInstanceBase* only = s_list.first;
        WithList_Clear();
        sp = PushFrame(sp, ctx, 0, {});
        ctx->other = savedSelf;
        ctx->self = Instance_Of(only);
        return sp;
    }
    if (n == 2) {
        CInstanceBase* first = s_list.first;
        CInstanceBase* second = s_list.last;
        WithList_Clear();
        sp = PushFrame(sp, ctx, PtrWord(second), {0});
        ctx->other = savedSelf;
        ctx->self = Instance_Of(first);
        return sp;
    }
    auto** array = static_cast<CInstanceBase**>(
        MemoryManager_Alloc(static_cast<int32_t>(sizeof(CInstanceBase*)) * n, __FILE__, __LINE__, true));
    CInstanceBase** end = WithList_Drain(array, ctx);  // sets ctx->self to the last target
    CInstance* firstSelf = ctx->self;
    ctx->self = savedSelf;
    sp = PushFrame(sp, ctx, MARK_ARRAY, {PtrWord(end), PtrWord(array)});
    ctx->other = savedSelf;
    ctx->self = firstSelf;
    return sp;
}

}  // namespace

// ---- With-target list ------------------------------------------------------------------------

void WithList_Clear()
{
    while (s_list.first != nullptr)
        Unhook(s_list.first);
    s_list.first = s_list.last = nullptr;
    s_list.count = 0;
}

bool WithList_Add(CInstanceBase* instance)
{
    bool was = instance->withList == &s_list;
    if (was)
        Unhook(instance);
    instance->withPrev = s_list.last;
    instance->withNext = nullptr;
    if (s_list.last != nullptr)
        s_list.last->withNext = instance;
    else
        s_list.first = instance;
    s_list.last = instance;
    instance->withList = &s_list;
    ++s_list.count;
    return was;
}

void WithList_Append(CInstanceBase* instance) { WithList_Add(instance); }

CInstanceBase** WithList_Drain(CInstanceBase** array, VMExec* ctx)
{
    array[0] = nullptr;
    CInstanceBase** out = array + 1;
    while (s_list.first != nullptr) {
        CInstanceBase* inst = s_list.first;
        Unhook(inst);
        if (s_list.first == nullptr)
            ctx->self = Instance_Of(inst);
        else
            *out++ = inst;
    }
    return out;
}

int32_t WithList_Count() { return s_list.count; }

void WithList_Check(int32_t n)
{
    if (DebugConsole != nullptr)
        DebugConsole->Output(WithList_Count() == n ? "CheckInstances %d is okay\n" : "CheckInstances %d is bad!!\n", n);
}

void WithList_AddObjectList(int32_t objectIndex) { World_ForEachObjectInstance(objectIndex, CollectObjectList, nullptr); }

void WithList_AddPendingObjectChanges(int32_t objectIndex)
{
    QueueFilter f{objectIndex};
    World_ForEachPendingObjectChange(CollectQueued, &f);
}

void WithList_AddPendingActivations(int32_t objectIndex)
{
    QueueFilter f{objectIndex};
    World_ForEachPendingActivation(CollectActivated, &f);
}

// ---- pushenv / popenv ------------------------------------------------------------------------

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    CInstance* self = ctx->self;
    if ((word & 0x00800000u) != 0) {
        // JavaScript form: a with over an object value
        RValue value = VM_LoadValue(sp);
        sp += 16;
        if (RValue_Kind(value) != VALUE_OBJECT) {
            if (RValue_NeedsFree(value))
                RValue_Free(&value);
            VM_Error(ctx, "FOo");
            return sp;
        }
        sp = PushFrame(sp, ctx, 0, {});
        ctx->other = self;
        ctx->self = reinterpret_cast<CInstance*>(value.pObj);
        return VM_CheckStack(sp, ctx);
    }
    int32_t target = VM_Load<int32_t>(sp);
    sp += 4;
    if (target == -7) {
        VM_Error(ctx, "Cannot use local in with statement");
        return sp;
    }
    if (target == -5) {
        VM_Error(ctx, "Cannot use global in with statement");
        return sp;
    }
    switch (target) {
    case -1:
    case -6:
        sp = PushFrame(sp, ctx, 0, {});
        ctx->other = self;
        break;
    case -2:
        sp = PushFrame(sp, ctx, 0, {});
        ctx->self = ctx->other;
        ctx->other = self;
        break;
    case -3:
        WithList_Clear();
        World_ForEachActive(CollectLive, nullptr);
        WithList_AddPendingActivations(-3);
        sp = FrameForList(word, sp, ctx, self);
        break;
    default:
        if (target >= 0 && target < VARIABLE_ID_BASE) {
            WithList_Clear();
            if (World_ObjectExists(target)) {
                WithList_AddObjectList(target);
                WithList_AddPendingObjectChanges(target);
                WithList_AddPendingActivations(target);
            }
            sp = FrameForList(word, sp, ctx, self);
        } else if (target >= VARIABLE_ID_BASE) {
            CInstanceBase* inst = World_InstanceFind(target);
            sp = PushFrame(sp, ctx, 0, {});
            if (inst != nullptr && inst->IsLive()) {
                ctx->self = Instance_Of(inst);
                ctx->other = self;
            } else {
                Jump(word, ctx);
            }
        } else {
            // noone and every unknown code skip the body
            sp = PushFrame(sp, ctx, 0, {});
            Jump(word, ctx);
        }
        break;
    }
    return VM_CheckStack(sp, ctx);
}

// Pops the saved other and self and makes them current.
static uint8_t* RestorePair(uint8_t* sp, VMExec* ctx)
{
    ctx->other = WordPtr<CInstance>(Word(sp));
    ctx->self = WordPtr<CInstance>(Word(sp + 8));
    return sp + 16;
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    uint8_t* end = VM_StackEnd(ctx);
    if (sp + 32 > end || Word(sp) != WITH_TAG) {
        VM_Error(ctx, "popenv :: no with block to end");
        return sp;
    }
    uint64_t marker = Word(sp + 8);
    bool unwinding = ((word >> 16) & 0xFF) == 0xF0;
    if (marker == MARK_ARRAY) {
        if (sp + 48 > end) {
            VM_Error(ctx, "popenv :: no with block to end");
            return sp;
        }
        auto** cursor = WordPtr<CInstanceBase*>(Word(sp + 16));
        auto** base = WordPtr<CInstanceBase*>(Word(sp + 24));
        if (!unwinding && cursor > base) {
            --cursor;
            if (*cursor != nullptr) {
                ctx->self = Instance_Of(*cursor);
                PutWord(sp + 16, PtrWord(cursor));
                Jump(word, ctx);
                return sp;
            }
        }
        MemoryManager_Free(base);
        return RestorePair(sp + 32, ctx);
    }
    if (marker != 0) {
        // pair: the second target runs next, then the frame is single
        if (unwinding)
            return RestorePair(sp + 24, ctx);
        ctx->self = WordPtr<CInstance>(marker);
        PutWord(sp + 8, WITH_TAG);
        Jump(word, ctx);
        return sp + 8;
    }
    return RestorePair(sp + 16, ctx);
}
