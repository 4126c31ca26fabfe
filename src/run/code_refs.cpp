// Reference patching over a package image that the loader has already
// checked: every chain, entry and instruction walked here lies in the image.
#include "run/code_refs.h"

#include "base/run_log.h"
#include "base/package_image.h"
#include "script/function_registry.h"
#include "script/opcodes.h"
#include "script/variable_access.h"
#include "script/variable_names.h"

namespace {

// Names from the VARI and FUNC tables are resolved through s_resolvers, and each table row leads
// along a chain of uses whose operands receive the id. The id overwrites the link to the next use,
// so an image can be patched only once. An unresolved name does not stop the pass: the first one
// is kept in the error text and the result turns false. Code_PatchOpcodes works separately,
// rewriting older instructions in place without changing their size.
int32_t FindFunction(const char* name)
{
    int32_t index = -1;
    Function_Find(name, &index);
    return index;
}

// `locals` must point into the current package's image, because that image's base and size are
// passed along with it.
void LoadLocalNames(const uint8_t* locals)
{
    const LoadedPackage& pkg = Game_Package();
    Variable_LoadLocalNames(locals, pkg.image.data(), static_cast<uint32_t>(pkg.image.size()));
}

// The script engine's own name tables resolve by default; tests replace them.
CodeRefResolvers s_resolvers{Variable_InitSlotTables, Variable_DefineSlot, Variable_Lookup, FindFunction, LoadLocalNames};

}  // namespace
// Reset by every VARI_Load; the older layout stores no counts, so they stay zero there.
static VariableCounts s_counts;

CodeRefResolvers& Code_Resolvers() { return s_resolvers; }
VariableCounts& Code_VariableCounts() { return s_counts; }

uint32_t Code_InstructionSize(uint32_t word)
{
    return 4 + (VM_HasExtraOperand(word) ? static_cast<uint32_t>(g_VMOperandSize[VM_Type1(word)]) : 0);
}

uint8_t Code_RenumberOpcode(uint8_t old)
{
    // Old opcodes 17 to 22 all map to 21. Code_PatchOpcodes stores which of them it was inside the
    // instruction, since this result no longer tells.
    static const uint8_t table[32] = {0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                      20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
    return table[old & 0x1F];
}

static void LoadError(std::string* error, const char* what, const char* name)
{
    // Keeps the first missing name only, so the caller has to pass in an empty string.
    if (!error->empty())
        return;
    *error = std::string("Error on load\nUnable to find ") + what + " " + (name != nullptr ? name : "") + "\n";
}

static void PatchVariableChain(const ByteView& view, uint8_t* image, uint32_t first, uint32_t count, bool newLayout, int32_t id)
{
    Code_WalkChain(view, first, count, true, newLayout, [&](uint32_t ref) {
        uint32_t old = view.U32(ref + 4ull);
        // The top four bits of the operand are kept and the low 28 take the id: 0xA0000010 with id
        // 5 becomes 0xA0000005. Overwriting the link is fine here because Code_WalkChain read it
        // before calling.
        Bytes_PutU32(image, view.size, ref + 4ull, (old & 0xF0000000u) | (static_cast<uint32_t>(id) & 0x0FFFFFFFu));
        return true;
    });
}

bool VARI_Load(uint8_t* image, uint64_t size, uint32_t p, uint32_t length, bool newLayout, std::string* error)
{
    ByteView view{image, size};
    s_counts = VariableCounts();
    bool ok = true;
    if (!newLayout) {
        // Each row is 12 bytes: name offset, number of uses, first use. A partial row at the end
        // is left out, so 30 bytes hold two rows.
        for (uint32_t at = p; at + 12 <= p + length; at += 12) {
            const char* name = view.Text(view.U32(at));
            int32_t id = s_resolvers.lookupVariable != nullptr && name != nullptr ? s_resolvers.lookupVariable(name) : -1;
            if (id < 0) {
                LoadError(error, "variable", name);
                ok = false;
            }
            PatchVariableChain(view, image, view.U32(at + 8), view.U32(at + 4), false, id);
        }
        return ok;
    }
    s_counts.globals = view.I32(p);
    // A stored count of 0 is raised to 2 before the slot tables are sized.
    s_counts.instances = view.I32(p + 4) == 0 ? 2 : view.I32(p + 4);
    s_counts.locals = view.I32(p + 8);
    // The tables must be sized before the first defineSlot call in the loop below.
    if (s_resolvers.initSlotTables != nullptr)
        s_resolvers.initSlotTables(s_counts.globals, s_counts.instances, s_counts.locals);
    Log_Debug("got %d global variables\n", s_counts.globals);
    Log_Debug("got %d instance variables\n", s_counts.instances);
    Log_Debug("got %d local variables\n", s_counts.locals);
    // Rows of 20 bytes follow the three counts: name offset, scope, id, number of uses, first use.
    for (uint32_t at = p + 12; at + 20 <= p + length; at += 20) {
        const char* name = view.Text(view.U32(at));
        int32_t scope = view.I32(at + 4);
        int32_t id = view.I32(at + 8);
        int32_t resolved = -1;
        // An id of -6 takes the place of the scope too, so the resolver sees -6 in both arguments.
        if (s_resolvers.defineSlot != nullptr && name != nullptr)
            resolved = s_resolvers.defineSlot(name, id == -6 ? -6 : scope, id);
        if (resolved < 0) {
            LoadError(error, "variable", name);
            ok = false;
        }
        PatchVariableChain(view, image, view.U32(at + 16), view.U32(at + 12), true, resolved);
    }
    return ok;
}

bool LoadFunctionReferences(uint8_t* image, uint64_t size, uint32_t p, uint32_t length, bool newLayout, std::string* error)
{
    ByteView view{image, size};
    bool ok = true;
    uint32_t at = p;
    uint32_t end = p + length;
    // The newer layout states its row count in the first word; the older one is rows only, so 36
    // bytes mean three.
    uint64_t count = newLayout ? view.U32(p) : length / 12;
    if (newLayout)
        at += 4;
    for (uint64_t i = 0; i < count; ++i, at += 12) {
        const char* name = view.Text(view.U32(at));
        int32_t index = s_resolvers.findFunction != nullptr && name != nullptr ? s_resolvers.findFunction(name) : -1;
        if (index < 0) {
            LoadError(error, "function", name);
            ok = false;
        }
        // Function uses give up the whole operand, with no upper bits kept as there are for
        // variables.
        Code_WalkChain(view, view.U32(at + 8), view.U32(at + 4), false, newLayout, [&](uint32_t ref) {
            Bytes_PutU32(image, size, ref + 4ull, static_cast<uint32_t>(index));
            return true;
        });
    }
    // After the loop `at` stands just past the last row, which is where the locals begin when
    // bytes remain.
    if (newLayout && at < end && s_resolvers.loadLocalNames != nullptr)
        s_resolvers.loadLocalNames(image + at);
    return ok;
}

bool Code_PatchOpcodes(uint8_t* image, uint64_t size, uint32_t p, uint32_t length, bool newLayout)
{
    if (newLayout)
        return true;
    ByteView view{image, size};
    uint32_t count = view.U32(p);
    for (uint32_t i = 0; i < count; ++i) {
        CodeEntrySpan e;
        // An entry that does not fit the chunk is skipped, and the others are still renumbered.
        if (!Code_EntrySpan(view, p, length, i, false, &e))
            continue;
        for (uint64_t pc = 0; pc + 4 <= e.length;) {
            uint32_t word = view.U32(e.bytecode + pc);
            // Measured on the word as read, before patching changes its bits, so the walk follows
            // the original instruction boundaries.
            uint32_t step = Code_InstructionSize(word);
            uint8_t opcode = static_cast<uint8_t>(word >> 24);
            uint8_t renumbered = Code_RenumberOpcode(opcode);
            uint32_t patched = (word & 0x00FFFFFFu) | (static_cast<uint32_t>((opcode & 0xE0) | renumbered) << 24);
            // Records which of the merged opcodes this was in bits 8 to 15. Old word 0x52000000
            // has opcode bits 18, so it becomes 0x55000200: 21 with the upper three bits kept, and
            // 18 - 16 = 2.
            if (renumbered == 21)
                patched = (patched & 0xFFFF00FFu) | (static_cast<uint32_t>(((opcode & 0x1F) - 16) & 0xFF) << 8);
            Bytes_PutU32(image, e.bytecode + e.length, e.bytecode + pc, patched);
            pc += step;
        }
    }
    return true;
}
