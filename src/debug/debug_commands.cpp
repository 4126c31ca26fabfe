// The debugger's commands: batched reads, stepping, breakpoints, restart, game structure.
#include "debug/debug_commands.h"

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

#include "base/profiler.h"
#include "core/console.h"
#include "debug/debug_breakpoints.h"
#include "debug/debug_profiler.h"
#include "debug/debug_dumps.h"
#include "debug/debug_graphics.h"
#include "debug/debug_handles.h"
#include "debug/debug_images.h"
#include "debug/debug_session.h"
#include "debug/debug_watch.h"
#include "net/packet_header.h"
#include "base/run_globals.h"
#include "script/code.h"
#include "script/object_base.h"
#include "script/vm_exec.h"
#include "world/room_state.h"

namespace {

// Rows of an array sent in one page.
constexpr int32_t kArrayRowPage = 10;

// Reads a count from the request and checks that `each` bytes per entry are
// still there before anything loops over it.
bool ReadCount(DebugReader& args, size_t each, uint32_t* n)
{
    return args.U32(n) && args.Fits(*n, each);
}

// A counted list of request records of at least `each` bytes: the count is
// checked and echoed, then `one` reads and answers each record.
template <typename F>
DebugReadResult EachRecord(DebugReader& args, DebugWriter& out, size_t each, F one)
{
    uint32_t n = 0;
    // The callbacks given to this helper ignore the results of their own reads. That holds only
    // because the check here covers n records of `each` bytes, so `each` must equal what the
    // callback consumes, for example 12 for three u32 words or for a u64 and an s32.
    if (!ReadCount(args, each, &n))
        return DebugReadResult::Short;
    out.U32(n);
    for (uint32_t k = 0; k < n; ++k)
        one();
    return DebugReadResult::Done;
}

DebugReadResult Status(DebugReader& args, DebugWriter& out)
{
    uint32_t r = 0;
    int32_t flags = 0;
    // Both words are read before anything is written or changed, so a short request leaves the
    // frame-rate sums, the pacing switch and the profiler as they were.
    if (!args.U32(&r) || !args.S32(&flags))
        return DebugReadResult::Short;
    DebugSession& s = Debug_Session();
    out.U32(Debug_IsPaused() ? 1 : 0);
    out.U32(r);
    // The average is cut to a whole number: a sum of 179 over 3 samples is sent as 59. With no
    // sample since the last status reply the answer is 0, which also avoids dividing by zero.
    out.S32(s.fpsCount > 0 ? static_cast<int32_t>(s.fpsSum / s.fpsCount) : 0);
    // Starting again from zero makes the next reply cover only the frames after this one.
    s.fpsSum = 0;
    s.fpsCount = 0;
    out.U32(Debug_MemoryInUse());
    out.U64(0);
    Debug_WriteLog(out);
    // Bit 1 switches the main loop's frame pacing off.
    Run_Globals().debuggerPacingOff = (flags & 2) != 0;
    // The switch is applied before the profiler block is written, so that block already reflects
    // the state this request asked for.
    Profiler_Get().SetEnabled((flags & 1) != 0);
    Profiler_WriteToBuffer(out);
    return DebugReadResult::Done;
}

DebugReadResult Instances(DebugReader& args, DebugWriter& out)
{
    return EachRecord(args, out, 4, [&] {
        int32_t id = 0;
        args.S32(&id);
        // The returned bool can be dropped because the record carries its own found word. An
        // unknown id still gets a record, which keeps answers and requested ids in step.
        Debug_WriteInstance(out, id);
    });
}

// u32 count, then each argument value (16 bytes each on the value stack).
void WriteArguments(DebugWriter& out, int32_t count, const uint8_t* args)
{
    out.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i)
        VMDebug_WriteRValue(out, VM_LoadValue(args + 16 * static_cast<size_t>(i)));
}

uint32_t InstanceIdOf(CInstance* instance)
{
    CInstanceBase* base = Instance_IfInstance(instance);
    return base != nullptr ? static_cast<uint32_t>(base->id) : 0;
}

// The callers of the running script, innermost first, from the call frames
// on the value stack: caller's code, its saved offset, self, other and
// arguments, then the running code's locals. Frames are read only inside
// the stack block.
void WriteCallerFrames(DebugWriter& out, const VMExec& ctx, bool locals)
{
    // The number of frames is known only after the walk, which may end before ctx.depth frames, so
    // the count word is reserved here and patched at the end.
    size_t count = out.Placeholder();
    uint32_t n = 0;
    uint8_t* end = VM_StackEnd(&ctx);
    const uint8_t* frame = ctx.framePointer;
    // Bounding the walk by the call depth also ends it if the saved links should ever form a loop.
    for (int32_t i = 0; i < ctx.depth && frame != nullptr; ++i) {
        if (frame < ctx.stackBase || frame + VM_FRAME_SIZE > end)
            break;
        VMCallFrame f;
        std::memcpy(&f, frame, sizeof f);
        if (f.savedCode == nullptr)
            break;
        // Saved links are distances back from the end of the stack block, not pointers: a link of
        // 64 means the arguments start 64 bytes before `end`.
        const uint8_t* args = end - f.savedArgLink;
        int32_t argc = f.savedArgCount;
        // A frame whose argument range does not lie inside the stack block is still reported, but
        // with no arguments. Its code, offset, self and other stay useful, and nothing outside the
        // block is read.
        if (f.savedArgLink < 0 || argc < 0 || args < ctx.stackBase || args + 16 * static_cast<int64_t>(argc) > end)
            argc = 0;
        out.U64(Debug_CodeId(f.savedCode->codeIndex));
        out.U32(static_cast<uint32_t>(f.savedPc));
        out.U32(InstanceIdOf(f.savedSelf));
        out.U32(InstanceIdOf(f.savedOther));
        WriteArguments(out, argc, args);
        Debug_WriteLocals(out, ctx.locals, locals);
        ++n;
        // A negative link marks the outermost frame; the null it gives ends the loop.
        frame = f.prevFrameLink >= 0 ? end - f.prevFrameLink : nullptr;
    }
    out.Patch(count, n);
}

// Where the interpreter stopped: code, offset, self and other, locals,
// self's built-ins and the arguments; s64 -1 alone when no code runs.
void WriteStoppedCode(DebugWriter& out, int32_t flags)
{
    VMExec* ctx = Debug_PausedContext();
    if (ctx == nullptr || ctx->code == nullptr || ctx->code->bytecode == nullptr || ctx->code->bytecode->data == nullptr) {
        out.S64(-1);
        return;
    }
    out.U64(Debug_CodeId(ctx->code->codeIndex));
    // The offset is measured from the start of the entry's own bytecode, so codeData need not
    // point at that start for the result to be right.
    out.U32(static_cast<uint32_t>(ctx->codeData + ctx->pc - ctx->code->bytecode->data));
    CInstanceBase* self = Instance_IfInstance(ctx->self);
    out.U32(InstanceIdOf(ctx->self));
    out.U32(InstanceIdOf(ctx->other));
    Debug_WriteLocals(out, ctx->locals, (flags & 16) != 0);
    if ((flags & 32) != 0 && self != nullptr) {
        out.U32(1);
        Debug_WriteInstanceBuiltins(out, *self);
    } else {
        out.U32(0);
    }
    // 0xFFFFFFFF in place of the argument count says that arguments and callers were not asked
    // for, which differs from a count of 0 for a script called without arguments. The caller
    // frames are left out together with the arguments.
    if ((flags & 64) == 0) {
        out.U32(0xFFFFFFFFu);
        return;
    }
    // Without an argument pointer the count is forced to 0, so the loop in WriteArguments never
    // forms an address from null.
    WriteArguments(out, g_VMArgPointer != nullptr ? g_VMArgCount : 0, g_VMArgPointer);
    WriteCallerFrames(out, *ctx, (flags & 16) != 0);
}

DebugReadResult State(DebugReader& args, DebugWriter& out)
{
    // Flag bits: 1 instance list, 2 and 4 the switches of the status and surface blocks, 8
    // globals, 16 locals, 32 self's built-ins, 64 arguments and callers. The last three matter
    // only in the paused reply, through WriteStoppedCode.
    int32_t flags = 0;
    if (!args.S32(&flags))
        return DebugReadResult::Short;
    bool paused = Debug_IsPaused();
    out.U32(paused ? 1 : 0);
    // The first word tells the reader which of two layouts follows. A running game gets the short
    // one, where only bits 1 and 8 have an effect.
    if (!paused) {
        Debug_WriteGlobals(out, (flags & 8) != 0);
        VMDebug_WriteDSCounts(out);
        if ((flags & 1) != 0)
            Debug_WriteInstanceList(out);
        return DebugReadResult::Done;
    }
    out.U32(Debug_MemoryInUse());
    out.U64(0);
    WriteStoppedCode(out, flags);
    Debug_WriteGlobals(out, (flags & 8) != 0);
    Debug_WriteLog(out);
    VMDebug_WriteDSCounts(out);
    if ((flags & 1) != 0)
        Debug_WriteInstanceList(out);
    VMDebug_WriteStatus(out, (flags & 2) != 0);
    Debug_WriteSurfaces(out, (flags & 4) != 0);
    Debug_WritePendingMessage(out);
    return DebugReadResult::Done;
}

DebugReadResult DataStructures(DebugReader& args, DebugWriter& out)
{
    return EachRecord(args, out, 12, [&] {
        uint32_t kind = 0, id = 0, start = 0;
        args.U32(&kind);
        args.U32(&id);
        args.U32(&start);
        int32_t signedStart = static_cast<int32_t>(start);
        out.U32(kind);
        out.U32(id);
        // The echoed start is raised to 0, but the page writer gets the signed value, because
        // there a negative start asks for the whole structure if it fits one page.
        out.U32(static_cast<uint32_t>(signedStart < 0 ? 0 : signedStart));
        Debug_WriteDSPage(out, kind, static_cast<int32_t>(id), signedStart);
    });
}

DebugReadResult Buffers(DebugReader& args, DebugWriter& out)
{
    return EachRecord(args, out, 8, [&] {
        int32_t index = 0;
        uint32_t page = 0;
        args.S32(&index);
        args.U32(&page);
        Debug_WriteBufferPage(out, index, page);
    });
}

DebugReadResult SetElement(DebugReader& args, DebugWriter& out)
{
    uint32_t kind = 0, id = 0, index = 0, second = 0, valueKind = 0;
    if (!args.U32(&kind) || !args.U32(&id) || !args.U32(&index) || !args.U32(&second) || !args.U32(&valueKind))
        return DebugReadResult::Short;
    RValue value = RValue_Undefined();
    if (valueKind == 1) {
        std::string text;
        // Returning here leaks nothing, since `value` is still undefined and owns no text yet.
        if (!args.Text(&text))
            return DebugReadResult::Short;
        value = RValue_String(text.c_str());
    } else {
        double d = 0;
        if (!args.F64(&d))
            return DebugReadResult::Short;
        value = RValue_Real(d);
    }
    bool set = Debug_SetElement(kind, static_cast<int32_t>(id), static_cast<int32_t>(index), static_cast<int32_t>(second), value);
    // Debug_SetElement stores its own copy, so the reference made here is released whether or not
    // the element was found.
    RValue_Clear(&value);
    out.U32(set ? 1 : 0);
    return DebugReadResult::Done;
}

}  // namespace

double Debug_FpsReal() { return Run_Globals().fpsReal; }

uint32_t Debug_MemoryInUse()
{
    DebugSession& s = Debug_Session();
    struct mallinfo2 m = mallinfo2();
    size_t own = s.link.ReceiveCapacity() + s.reply.Size() + (s.logMade ? DEBUG_LOG_BLOCK : 0);
    // The subtraction is unsigned, so the comparison keeps it from wrapping: 1000 bytes in use
    // against 1200 of the debugger's own gives 0. The next step caps a heap above 4 GiB at
    // 0xFFFFFFFF instead of sending its low 32 bits.
    size_t used = m.uordblks > own ? m.uordblks - own : 0;
    return used > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(used);
}

// Command 8: the members of the objects the handles name; found 0 for a
// handle that names no live object.
DebugReadResult ObjectMembers(DebugReader& args, DebugWriter& out)
{
    return EachRecord(args, out, 8, [&] {
        uint64_t handle = 0;
        args.U64(&handle);
        out.U64(handle);
        QVObjectBase* object = Debug_FindObject(handle);
        out.U32(object != nullptr ? 1 : 0);
        if (object != nullptr)
            Debug_WriteObjectMembers(out, object);
    });
}

// Command 12: pages of at most 10 rows of the arrays the handles name.
DebugReadResult Arrays(DebugReader& args, DebugWriter& out)
{
    return EachRecord(args, out, 12, [&] {
        uint64_t handle = 0;
        int32_t start = 0;
        args.U64(&handle);
        args.S32(&start);
        out.U64(handle);
        const RValue* array = Debug_FindArray(handle);
        const RefArray* record = array != nullptr ? array->pRefArray : nullptr;
        // A handle that names no array gives a total of 0 and therefore a count of 0, so the row
        // loop below never touches a null `record`.
        int32_t total = record != nullptr && record->rows != nullptr ? record->rowCount : 0;
        out.U32(static_cast<uint32_t>(total));
        out.U32(static_cast<uint32_t>(start < 0 ? 0 : start));
        // With 25 rows, start 20 gives 5, start 30 gives 0 and start -1 gives 0 because 25 exceeds
        // one page. With 8 rows, start -1 gives all 8.
        int32_t count = start < 0 ? (total <= kArrayRowPage ? total : 0) : std::max(0, std::min(total - start, kArrayRowPage));
        int32_t first = start < 0 ? 0 : start;
        out.U32(static_cast<uint32_t>(count));
        for (int32_t r = first; r < first + count; ++r) {
            const RefArrayRow& row = record->rows[r];
            int32_t length = row.values != nullptr ? row.length : 0;
            out.U32(static_cast<uint32_t>(length));
            for (int32_t c = 0; c < length; ++c)
                VMDebug_WriteRValue(out, row.values[c]);
        }
    });
}

DebugReadResult Debug_ReadCommand(uint32_t command, DebugReader& args, DebugWriter& out)
{
    switch (command) {
    case 1: return Status(args, out);
    case 7: return Instances(args, out);
    case 8: return ObjectMembers(args, out);
    case 10: return Debug_Watches(args, out);
    case 11: return State(args, out);
    case 12: return Arrays(args, out);
    case 13: return DataStructures(args, out);
    case 16: return Buffers(args, out);
    case 17: return SetElement(args, out);
    case 18: return Debug_Images(args, out);
    default:
        // Nothing is written to `out` and no argument is consumed for an unknown command.
        DebugConsole->Output("Debug_ReadCommand: unknown command %d\n", static_cast<int>(command));
        return DebugReadResult::Unknown;
    }
}

bool Debug_ReplyRead(uint32_t command, DebugReader& args, DebugWriter& out)
{
    // An unknown command still counts as answered here; only a request that ran short suppresses
    // the reply.
    if (command != 19)
        return Debug_ReadCommand(command, args, out) != DebugReadResult::Short;
    uint32_t n = 0;
    // Four bytes is the least an entry can take, its command number alone. Each inner command
    // checks its own arguments when it runs.
    if (!ReadCount(args, 4, &n))
        return false;
    out.U32(n);
    for (uint32_t k = 0; k < n; ++k) {
        int32_t inner = 0;
        // Running short in a later entry drops the whole reply, including answers already written.
        // Changes made by earlier entries, such as an element set by command 17, remain.
        if (!args.S32(&inner))
            return false;
        out.U32(static_cast<uint32_t>(inner));
        // A batch inside a batch is no read command.
        if (inner != 19 && Debug_ReadCommand(static_cast<uint32_t>(inner), args, out) == DebugReadResult::Short)
            return false;
        if (inner == 19)
            DebugConsole->Output("Debug_ReadCommand: unknown command %d\n", inner);
    }
    return true;
}

// This only records the request in the pending room code; nothing is restarted inside this call.
void Debug_RestartGame() { g_PendingRoomCode = PENDING_RESTART_GAME; }
