// CODE, VARI and FUNC reference patching: every use of a variable or function
// name in the bytecode is linked into a chain, and loading writes the
// resolved id into each use.
#pragma once

#include <cstdint>
#include <string>

#include "core/byte_view.h"
#include "script/code_entry.h"

/// The name resolvers of the script engine that patching calls.
struct CodeRefResolvers {
    void (*initSlotTables)(int32_t globals, int32_t instances, int32_t locals) = nullptr;
    /// (name, scope kind or -6, id) -> resolved id, negative when unknown.
    int32_t (*defineSlot)(const char* name, int32_t scope, int32_t id) = nullptr;
    /// Older layout: (name) -> variable id.
    int32_t (*lookupVariable)(const char* name) = nullptr;
    /// (name) -> function index, negative when unknown.
    int32_t (*findFunction)(const char* name) = nullptr;
    /// Address of the locals part of FUNC (already checked against the image).
    void (*loadLocalNames)(const uint8_t* locals) = nullptr;
};
CodeRefResolvers& Code_Resolvers();

struct VariableCounts {
    int32_t globals = 0;
    int32_t instances = 0;
    int32_t locals = 0;
};
VariableCounts& Code_VariableCounts();

/// Size of the instruction whose word is given: 4 plus its extra operand.
/// Types 0 and 3 carry 8 bytes, 1, 2, 4, 5, 6 and 7 carry 4, the rest none;
/// the debugger-string type 7 is sized as the interpreter sizes it so that
/// both walk the same instruction boundaries.
uint32_t Code_InstructionSize(uint32_t word);

/// Calls `visit(reference)` for each of `count` uses starting at `first`;
/// the next use is found from the operand before `visit` changes it. Stops
/// early when `visit` returns false. `variable` selects the 28/29-bit
/// distance of variable chains (`newLayout` 28), else the whole word.
template <typename Visit>
bool Code_WalkChain(const ByteView& image, uint32_t first, uint32_t count, bool variable, bool newLayout, Visit visit)
{
    uint64_t ref = first;
    for (uint32_t i = 0; i < count; ++i) {
        if (!image.Has(ref, 8))
            return false;
        uint32_t operand = image.U32(ref + 4);
        if (!visit(static_cast<uint32_t>(ref)))
            return false;
        int64_t distance;
        if (!variable)
            distance = static_cast<int32_t>(operand);
        else if (newLayout)
            distance = static_cast<int32_t>(operand << 4) >> 4;
        else
            distance = static_cast<int32_t>(operand << 3) >> 3;
        ref = static_cast<uint64_t>(static_cast<int64_t>(ref) + distance);
    }
    return true;
}

/// VARI: reads the counts (newer layout) and patches every variable use.
/// False with `error` set when a name does not resolve; patching goes on.
bool VARI_Load(uint8_t* image, uint64_t size, uint32_t payload, uint32_t length, bool newLayout, std::string* error);
/// FUNC: patches every function use, then hands the locals to the script engine.
bool LoadFunctionReferences(uint8_t* image, uint64_t size, uint32_t payload, uint32_t length, bool newLayout, std::string* error);
/// CODE: renumbers the opcodes of the older bytecode; newer bytecode is kept.
/// Only the bytecode of entries that lie inside the chunk is touched.
bool Code_PatchOpcodes(uint8_t* image, uint64_t size, uint32_t payload, uint32_t length, bool newLayout);

/// Old opcode number -> current one.
uint8_t Code_RenumberOpcode(uint8_t oldNumber);
