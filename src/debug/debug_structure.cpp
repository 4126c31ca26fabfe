// The game-structure packet sent once after connecting: code entries with
// their bytecode, objects with their handlers, scripts, built-in names,
// room creation code and timelines. Code entries are named by identifiers
// made from their index, never by where they are in memory.
#include "debug/debug_commands.h"

#include "core/console.h"
#include "debug/debug_dumps.h"
#include "debug/debug_session.h"
#include "net/packet_header.h"
#include "base/game_header.h"
#include "base/machine_facts.h"
#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"
#include "script/vm_string_table.h"
#include "world/event.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/timeline.h"

namespace {

// Event types sent per object: 0 to 10 (the twelfth array is not sent).
constexpr int32_t kEventTypesSent = 11;
constexpr int32_t kCollisionType = 4;

// Packs four characters into one word, so "CODE" becomes 0x434F4445. The casts through uint8_t
// keep a character above 127 from sign-extending over its neighbours.
void Tag(DebugWriter& out, const char t[5])
{
    // The first character in the most significant byte: reversed on the wire.
    out.U32(static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
            static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint8_t>(t[3]));
}

void WriteCode(DebugWriter& out)
{
    Tag(out, "CODE");
    size_t at = out.Placeholder();
    uint32_t n = 0;
    for (CCode* c = Code_ListHead(); c != nullptr; c = c->next, ++n) {
        out.U32(static_cast<uint32_t>(c->codeIndex));
        out.Text(c->name);
        if (c->bytecode != nullptr && c->bytecode->data != nullptr && c->bytecode->size > 0)
            out.ByteArray(c->bytecode->data, static_cast<size_t>(c->bytecode->size));
        else
            out.ByteArray(nullptr, 0);
    }
    out.Patch(at, n);
}

// One handler record: sub-event number, code index, identifier, name. An event without code sends
// index -1, for which Debug_CodeId gives 0, and a null name. The caller has already ruled out a
// null event.
void WriteHandler(DebugWriter& out, int32_t sub, const CEvent* e)
{
    const CCode* code = e->code;
    int32_t index = code != nullptr ? code->codeIndex : -1;
    out.U32(static_cast<uint32_t>(sub));
    out.U32(static_cast<uint32_t>(index));
    out.U64(Debug_CodeId(index));
    out.Text(code != nullptr ? code->name : nullptr);
}

void WriteObjects(DebugWriter& out)
{
    Tag(out, "OBJ_");
    size_t at = out.Placeholder();
    uint32_t n = 0;
    for (int32_t i = 0; i < Object_Count(); ++i) {
        CObject* o = Object_Lookup(i);
        if (o == nullptr)
            continue;
        // Counts only the objects found, so gaps make it less than Object_Count(); each record
        // therefore carries the object's own index.
        ++n;
        out.U32(static_cast<uint32_t>(o->index));
        out.U32(o->flags);
        out.U32(static_cast<uint32_t>(o->spriteIndex));
        out.U32(static_cast<uint32_t>(o->maskIndex));
        out.U32(static_cast<uint32_t>(o->depth));
        out.U32(static_cast<uint32_t>(o->parentIndex));
        out.Text(o->name);
        for (int32_t type = 0; type < kEventTypesSent; ++type) {
            // Every type gets a count, even with no handlers, since the type itself is not sent:
            // only the place among the eleven lists tells it.
            size_t count = out.Placeholder();
            uint32_t handlers = 0;
            if (type == kCollisionType) {
                for (const auto& [other, e] : o->collisionEvents)
                    if (e != nullptr) {
                        WriteHandler(out, other, e);
                        ++handlers;
                    }
            } else {
                // Empty slots are skipped and the slot number travels as the sub-event: slots 0
                // and 3 filled give a count of 2 and records numbered 0 and 3.
                for (size_t sub = 0; sub < o->events[type].size(); ++sub)
                    if (o->events[type][sub] != nullptr) {
                        WriteHandler(out, static_cast<int32_t>(sub), o->events[type][sub]);
                        ++handlers;
                    }
            }
            out.Patch(count, handlers);
        }
    }
    out.Patch(at, n);
}

void WriteScripts(DebugWriter& out)
{
    Tag(out, "SCRT");
    size_t at = out.Placeholder();
    uint32_t n = 0;
    // Null scripts are not skipped: they send index -1 and a null name, so a record's position
    // stays the script's number.
    for (int32_t i = 0; i < Script_Count(); ++i, ++n) {
        CScript* s = Script_Get(i);
        int32_t index = s != nullptr ? s->codeIndex : -1;
        out.U32(static_cast<uint32_t>(index));
        // The record varies in length: the 8-byte identifier follows only a non-negative index, so
        // the index must be read first to know whether it is there.
        if (index >= 0)
            out.U64(Debug_CodeId(index));
        out.Text(s != nullptr ? s->name : nullptr);
    }
    out.Patch(at, n);
}

constexpr int64_t kStringTableId = 1;

// The names of a scope's variable slots as (first id + slot, name); the
// globals blocks send slot numbers, the instance blocks 100000 + slot.
void WriteSlotNames(DebugWriter& out, int32_t scope, int32_t count, int32_t firstId)
{
    // The count word is reserved before the mode test, so the block keeps its place in the packet
    // even when slot variables are off and no names follow.
    size_t at = out.Placeholder();
    if (!g_SlotVariableMode)
        return;
    for (int32_t k = 0; k < count; ++k) {
        out.S32(firstId + k);
        // The lookup takes VARIABLE_ID_BASE + slot in both scopes, whatever number is sent: global
        // slot 3 goes out as 3, instance slot 3 as 100003.
        out.Text(Variable_GetSlotName(nullptr, scope, VARIABLE_ID_BASE + k));
    }
    out.Patch(at, static_cast<uint32_t>(count));
}

void WriteFunctions(DebugWriter& out)
{
    Tag(out, "FUNC");
    out.U32(static_cast<uint32_t>(Function_GetCount()));
    // A function without a record still sends a null name to hold its place: the count went out
    // ahead, and no number accompanies the names.
    for (int32_t i = 0; i < Function_GetCount(); ++i) {
        const BuiltinFunctionEntry* e = Function_GetEntryRecord(i);
        out.Text(e != nullptr ? e->name : nullptr);
    }
    size_t at = out.Placeholder();
    uint32_t named = 0;
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
        const char* name = Variable_BuiltIn_GetName(i);
        // Here unnamed entries are skipped and the count is patched afterwards, so a name's
        // position in this list may differ from its built-in variable number.
        if (name == nullptr)
            continue;
        out.Text(name);
        ++named;
    }
    out.Patch(at, named);
    WriteSlotNames(out, SCOPE_GLOBAL, Variable_GlobalSlotCount(), 0);
    WriteSlotNames(out, SCOPE_SELF, Variable_InstanceSlotCount(), VARIABLE_ID_BASE);
    // Each code entry's local names, by the ids the locals blocks use.
    out.U32(static_cast<uint32_t>(Variable_LocalTableCount()));
    for (int32_t t = 0; t < Variable_LocalTableCount(); ++t) {
        out.Text(Variable_LocalTableCode(t));
        out.U32(static_cast<uint32_t>(Variable_LocalTableSize(t)));
        for (int32_t k = 0; k < Variable_LocalTableSize(t); ++k) {
            const char* name = Variable_LocalTableName(t, k);
            out.S32(DEBUG_LOCAL_ID_BASE + k);
            out.Text(name != nullptr && name[0] != '\0' ? name : nullptr);
        }
    }
    // The string table's identifier: any stable number (no address is sent).
    out.S64(kStringTableId);
    int32_t strings = VM_PackageStringCount();
    out.U32(static_cast<uint32_t>(strings));
    // One text per string number, empty ones as null: skipping one would shift the strings after
    // it and break the count already sent.
    for (int32_t i = 0; i < strings; ++i) {
        const char* text = VM_PackageString(i);
        out.Text(text != nullptr && text[0] != '\0' ? text : nullptr);
    }
}

void WriteCodeEntry(DebugWriter& out, int32_t codeIndex)
{
    out.U32(static_cast<uint32_t>(codeIndex));
    out.U64(Debug_CodeId(codeIndex));
}

// The compiled code of a code-table slot; null when the slot holds none.
const CCode* CompiledCode(int32_t tableSlot)
{
    const CCode* code = tableSlot >= 0 ? Code_Get(tableSlot) : nullptr;
    return code != nullptr && code->codeIndex >= 0 ? code : nullptr;
}

// One record per entry of the room order, even when the room is missing. A room without compiled
// creation code sends a lone 0xFFFFFFFF after its name, with no identifier behind it.
void WriteRoomCode(DebugWriter& out)
{
    Tag(out, "CCOD");
    const std::vector<int32_t>& order = Game_Header().roomOrder;
    out.U32(static_cast<uint32_t>(order.size()));
    for (int32_t index : order) {
        CRoom* room = Room_GetTemplate(index);
        out.Text(Room_GetName(index));
        // The room and its instance records hold slots of tables, not code
        // indices: each is sent as the index of the code it names.
        if (const CCode* code = room != nullptr ? CompiledCode(room->creationCode) : nullptr)
            WriteCodeEntry(out, code->codeIndex);
        else
            out.U32(0xFFFFFFFFu);
        size_t at = out.Placeholder();
        uint32_t n = 0;
        const RoomDefinition* def = room != nullptr ? room->Definition() : nullptr;
        // The conditional yields a temporary vector, a copy of the instance records when there is
        // a definition, and the range-for keeps it alive for the whole loop.
        for (const RoomInstanceRecord& r : def != nullptr ? def->instances : std::vector<RoomInstanceRecord>{}) {
            const CCode* code = Room_InstanceCode(r.creationCode);
            if (r.objectIndex < 0 || code == nullptr || code->codeIndex < 0)
                continue;
            WriteCodeEntry(out, code->codeIndex);
            out.Text(nullptr);
            out.U32(static_cast<uint32_t>(r.objectIndex));
            ++n;
        }
        out.Patch(at, n);
    }
}

void WriteTimelines(DebugWriter& out)
{
    Tag(out, "TMLN");
    out.U32(static_cast<uint32_t>(TimeLine_Count()));
    for (int32_t i = 0; i < TimeLine_Count(); ++i) {
        CTimeLine* t = TimeLine_Get(i);
        out.Text(TimeLine_GetName(i));
        size_t at = out.Placeholder();
        uint32_t n = 0;
        for (int32_t m = 0; t != nullptr && m < t->GetCount(); ++m) {
            intptr_t action = t->GetEvent(m);
            // Moments that run a script (odd words) or nothing are left out.
            if (action == 0 || (action & 1) != 0)
                continue;
            // The cast holds only behind the test above: a nonzero word with its low bit clear is
            // a CEvent pointer, while one such as 7 must not be dereferenced.
            const CCode* code = reinterpret_cast<const CEvent*>(action)->code;
            out.U32(static_cast<uint32_t>(t->GetTime(m)));
            WriteCodeEntry(out, code != nullptr ? code->codeIndex : -1);
            ++n;
        }
        out.Patch(at, n);
    }
}

}  // namespace

// Puts index + 1 in the upper half, which leaves identifier 0 to mean no code: index 0 gives
// 0x100000000, index 5 gives 0x600000000 and any negative index gives 0.
uint64_t Debug_CodeId(int32_t codeIndex)
{
    return codeIndex < 0 ? 0 : static_cast<uint64_t>(static_cast<uint32_t>(codeIndex) + 1ull) << 32;
}

// Builds the whole reply to command 2 into `out`, which must be empty on entry: SendReply later
// patches the total size at byte 4, over the zero word written after the magic. ProcessDebugPacket
// clears the reply before calling.
void Debug_SendGameStructure(DebugWriter& out)
{
    out.U32(NET_DEBUG_MAGIC);
    out.U32(0);
    out.U32(2);
    Tag(out, "VER_");
    out.U32(4);
    out.U32(static_cast<uint32_t>(Platform_GetOSType()));
    WriteCode(out);
    WriteObjects(out);
    WriteScripts(out);
    WriteFunctions(out);
    WriteRoomCode(out);
    WriteTimelines(out);
    DebugConsole->Output("Debug_SendGameStructure: packet size %d\n", static_cast<int>(out.Size()));
}
