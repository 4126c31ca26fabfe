// Execution context of one interpreter run, the typed value stack it owns and
// the interpreter entry points (VM_Execute, VM_Run, VM_CheckStack).
#pragma once

#include <cstdint>
#include <cstring>

#include "core/rvalue.h"
#include "core/vm_state.h"

class CInstance;
class CCode;
class QVObjectBase;
struct VMBuffer;
struct VMHandlerRowRun;

// ---- Value stack ------------------------------------------------------------
// The stack is one byte block per run that grows downwards from its end. Items
// keep their typed byte sizes (.d/.l 8, .f/.i/.b/.s 4, .v 16) because dup,
// popz and the pop.e rearrangement count in bytes. A .s item is a 32-bit
// handle into the interpreter's string-record table (vm_string_table.h), not a
// pointer: pointers are 8 bytes on this platform.
//
// Items of 4 bytes leave the stack pointer only 4-byte aligned, so every item
// is read and written through the memcpy accessors below (they compile to
// plain moves). Never dereference an RValue* pointing into the stack.

constexpr int32_t VM_STACK_INITIAL = 16384;  ///< first block size
constexpr int32_t VM_STACK_GROW = 16384;     ///< least growth step (the block doubles)
constexpr int32_t VM_STACK_MARGIN = 1024;    ///< grow when less than this remains
/// Largest block: frame links are 32-bit distances from its end. Plain script
/// recursion goes some thirty million levels deep before the run fails.
constexpr int32_t VM_STACK_MAX = 0x7FFF0000;
/// Lowers VM_STACK_MAX for tests that reach it (bytes; never raises it).
inline constexpr const char* kValueStackLimitTestVariable = "KINET_TEST_VALUE_STACK_LIMIT";
constexpr int32_t VM_STACK_SLACK = 64;       ///< readable zero bytes past the block end

template <typename T>
inline T VM_Load(const uint8_t* p) { T v; std::memcpy(&v, p, sizeof v); return v; }
template <typename T>
inline void VM_Store(uint8_t* p, const T& v) { std::memcpy(p, &v, sizeof v); }
/// True for the kinds that hold a reference (string, array, pointer). Reals
/// and the other kinds copy and drop as plain bytes.
inline bool VM_HoldsRef(const RValue& v) { return (v.kind & KIND_MASK) - 1u < 3u; }
/// Values move as two 8-byte halves: a 16-byte load of a value written by
/// narrower stores (as results are) cannot be forwarded from the store
/// buffer and stalls. The first half goes through a general register, which
/// keeps the compiler from merging the two loads into one vector load.
inline uint64_t VM_LoadFirstHalf(const void* p)
{
    uint64_t low;
    std::memcpy(&low, p, 8);
#if defined(__GNUC__)
    __asm__("" : "+r"(low));
#endif
    return low;
}
inline RValue VM_LoadValue(const uint8_t* p)
{
    RValue v;
    v.v64 = static_cast<int64_t>(VM_LoadFirstHalf(p));
    uint64_t high = VM_Load<uint64_t>(p + 8);
    v.flags = static_cast<int32_t>(static_cast<uint32_t>(high));
    v.kind = static_cast<uint32_t>(high >> 32);
    return v;
}
inline void VM_StoreValue(uint8_t* p, const RValue& v)
{
    VM_Store<int64_t>(p, v.v64);
    VM_Store<uint64_t>(p + 8, static_cast<uint64_t>(v.kind) << 32 | static_cast<uint32_t>(v.flags));
}
/// Copies a value between two places as two 8-byte halves.
inline void VM_CopyValue(void* to, const void* from)
{
    uint64_t low = VM_LoadFirstHalf(from);
    uint64_t high;
    std::memcpy(&high, static_cast<const uint8_t*>(from) + 8, 8);
    std::memcpy(to, &low, 8);
    std::memcpy(static_cast<uint8_t*>(to) + 8, &high, 8);
}

// ---- Call frame ---------------------------------------------------------------
// Written on the value stack directly below a called script's arguments. It
// keeps what the callee may change; the caller's buffer, line table, source
// and name come back from its code object. Links are distances from the
// stack end so frames survive stack growth. Read and write it with VM_Load /
// VM_Store (it may lie on a 4-byte boundary).
struct VMCallFrame {
    int32_t savedPc;
    int32_t savedAux;
    int32_t savedArgCount;
    int32_t prevFrameLink;      ///< caller's frame as distance from the stack end; -1 none
    int32_t savedArgLink;       ///< caller's argument pointer as distance from the stack end
    int32_t savedLocalsBorrowed;
    CInstance* savedSelf;
    CInstance* savedOther;
    CCode* savedCode;           ///< caller's code; null marks the base frame
    QVObjectBase* savedLocals;
    RValue* callValue;          ///< JavaScript mode: object for the callee's local slot 0
    void* tryList;              ///< try records of the JavaScript runtime
};
/// One active try block, on the try list of the call frame it runs in
/// (innermost first). Program counters are byte offsets in that frame's
/// code; -1 when the block has no catch or no finally.
struct VMTryRecord {
    VMTryRecord* next;
    int32_t catchPc;
    int32_t finallyPc;
};
/// Frees a frame's whole try list (the frame returns or unwinds).
void VM_FreeTryList(void* head);

constexpr int32_t VM_FRAME_SIZE = static_cast<int32_t>(sizeof(VMCallFrame));

// ---- Execution context ----------------------------------------------------------
struct VMExec {
    VMExec* inner;
    VMExec* outer;
    uint8_t* stackBase;
    int32_t localsBorrowed;
    QVObjectBase* locals;
    CInstance* self;
    CInstance* other;
    const uint8_t* codeData;    ///< first instruction word of the running code
    uint8_t* framePointer;      ///< current VMCallFrame; the base frame at depth 0
    VMBuffer* codeBuffer;
    int32_t aux;                ///< saved/restored with frames; cleared on script entry
    const char* codeName;
    VMBuffer* lineTable;
    const char* source;
    int32_t stackSize;
    int32_t pc;                 ///< byte offset of the next instruction
    int32_t depth;              ///< script frames above the base frame
    int32_t codeSize;
    int32_t instructionPc;      ///< byte offset of the instruction being executed
    // Additions of this implementation:
    CCode* code;                ///< code object now running (null for bare buffers)
    int32_t retType;            ///< type nibble of a depth-0 ret; -1 none
    bool aborted;               ///< a runtime error ended the run
    VMHandlerRowRun* row;       ///< a row run going on to its next instance; null otherwise
    const char* outerBuiltinName;  ///< a nested run's outer built-in, given back when it ends
};

// The innermost running context and the built-in it calls are g_VMState's
// (core/vm_state.h).
/// Arguments of the code now running (argument0.., argument_count). The pointer
/// addresses 16-byte values on the value stack: use VM_ArgumentGet/Set.
extern uint8_t* g_VMArgPointer;
extern int32_t g_VMArgCount;
/// Counters of the interpreter (for the profiler and tests).
extern uint32_t g_VMRunCount;
extern uint32_t g_VMReturnCount;
extern uint32_t g_VMBranchCount;
/// "-trace": scripts and script calls are logged to the debug console.
extern bool g_VMTrace;
/// Code objects are disassembled to the debug console before running.
extern bool g_VMDisassemble;
/// Number of local variable slots of the package (VARI); size of locals objects.
extern int32_t g_VMLocalVariableCount;
/// JavaScript-mode package.
extern bool g_VMJSMode;

inline RValue VM_ArgumentGet(int32_t i) { return VM_LoadValue(g_VMArgPointer + 16 * i); }
inline void VM_ArgumentSet(int32_t i, const RValue& v) { VM_StoreValue(g_VMArgPointer + 16 * i, v); }

/// Handler of one instruction: (word, stack pointer, extra operand, context)
/// returns the new stack pointer.
typedef uint8_t* (*VMHandler)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);

/// VM_Execute flags: self joins the scope chain; the locals object given is
/// the run's own and is freed when the run ends (unless code borrowed it).
constexpr uint32_t VM_EXEC_SELF_IN_SCOPE = 1;
constexpr uint32_t VM_EXEC_OWN_LOCALS = 2;

/// Runs a code object for an instance (flags above). The arguments are
/// borrowed (copied raw; the caller keeps ownership).
void VM_Execute(CCode* code, CInstance* self, CInstance* other, RValue* result, QVObjectBase* locals,
                int32_t argc, RValue* args, uint32_t flags, RValue* callee);

/// Code_Execute of an event handler's code that has bytecode: no arguments,
/// no locals given, self not in the scope chain, result dropped.
void VM_ExecuteHandler(CCode* code, CInstance* self, CInstance* other);

/// Hands out the handler runs of an event row one by one. `next` readies
/// the next run: its code (plain bytecode), self and other, with the event's
/// own state already set for it; false ends the row run here (the row's end,
/// or an instance the caller must perform itself).
struct VMHandlerRowSource {
    bool (*next)(VMHandlerRowSource* source);
    CCode* code = nullptr;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
};

/// VM_ExecuteHandler for every run `source` hands out, in one interpreter
/// entry: the stack block, base frame and context links are set up once and
/// each run starts from its code's entry with its own self and other. Stops
/// without asking for another run when one could no longer take this way (the
/// profiler started); false, with nothing asked, when the row cannot start.
bool VM_ExecuteHandlerRow(VMHandlerRowSource* source);
/// Inside VM_Run: readies the context for the row's next run after one
/// ended; false when the row run ends.
bool VM_NextRowRun(VMExec* ctx, RValue* result);

/// Runs the loop of a prepared context to its end.
void VM_Run(VMExec* ctx, RValue* result);

/// Growth part of VM_CheckStack (out of line: it is rare).
uint8_t* VM_GrowStackFor(uint8_t* sp, VMExec* ctx);
/// Grows the stack when fewer than VM_STACK_MARGIN bytes remain below sp.
inline uint8_t* VM_CheckStack(uint8_t* sp, VMExec* ctx)
{
    return sp - ctx->stackBase >= VM_STACK_MARGIN ? sp : VM_GrowStackFor(sp, ctx);
}

/// Grows the stack until `bytes` more fit below sp with the margin left.
uint8_t* VM_EnsureStack(uint8_t* sp, VMExec* ctx, int32_t bytes);

/// End of the stack block (one past its last byte).
inline uint8_t* VM_StackEnd(const VMExec* ctx) { return ctx->stackBase + ctx->stackSize; }

/// Walks the call frames of a run outwards: `code` receives the caller's
/// code saved in the frame at `framePos` (null for the base frame), the
/// result is the caller's own frame (null at the bottom).
inline const uint8_t* VM_OuterFrame(const VMExec* ctx, const uint8_t* framePos, const CCode** code)
{
    VMCallFrame frame = VM_Load<VMCallFrame>(framePos);
    *code = frame.savedCode;
    return frame.prevFrameLink >= 0 ? VM_StackEnd(ctx) - frame.prevFrameLink : nullptr;
}

/// Converts one typed stack item into a value; returns the pointer past it.
/// A .s item hands its string reference to the value.
uint8_t* VM_ToRValue(RValue* out, int32_t type, uint8_t* sp);

/// Bytes a typed item takes on the stack (0 for types 7 and above).
inline int32_t VM_TypeStackSize(int32_t type)
{
    switch (type) {
    case 0: case 3: return 8;   // .d .l
    case 5: return 16;          // .v
    case 1: case 2: case 4: case 6: return 4;  // .f .i .b .s
    default: return 0;
    }
}
/// Bytes of the extra operand for the type (0 for 7 and above).
int32_t VM_ExtraOperandSize(int32_t type);

/// Native code that may re-enter the interpreter (getters, valueOf, ...)
/// asks first, as a run does: false when too little native stack is left
/// (reported once; the innermost running run is then abandoned, as under
/// an exception no try block takes) or while that run unwinds; otherwise
/// pair with VM_NestedRunLeave.
bool VM_NestedRunEnter();
void VM_NestedRunLeave();
/// Runs under way now (0 outside every script run).
int32_t VM_RunDepth();
/// Ends an exhaustion of the native stack: the run it abandoned has ended.
void VM_EndStackExhaustion();

/// Ends the current run after an error (pc := code size). Used by VM_Error.
void VM_AbortRun(VMExec* ctx);
