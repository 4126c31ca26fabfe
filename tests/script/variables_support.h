// Test support for variable access, push/pop and with blocks: a small world
// of instances behind the world hooks, a byte buffer, a bytecode builder and
// a runner that captures the interpreter's error text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/hook_table.h"
#include "core/value_test_buffer.h"
#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/error_report.h"
#include "script/object_base.h"
#include "script/variable_access.h"
#include "script/variable_names.h"
#include "script/vm_exec.h"

namespace vartest {

// One world can be in use at a time, because the hooks reach it through Current(). The unique_ptrs
// keep each instance at a fixed address while the vector grows; the pending lists own nothing and
// stay empty unless a test fills them.
struct World {
    std::vector<std::unique_ptr<CInstanceBase>> instances;  // room order
    std::map<int32_t, std::string> objectNames;
    std::map<int32_t, int32_t> parents;
    std::vector<CInstanceBase*> pendingChanges;
    std::vector<CInstanceBase*> pendingActivations;

    // The hooks are lambdas without captures and so cannot carry a World themselves. Returning the
    // pointer by reference lets Install and the destructor assign it.
    static World*& Current()
    {
        static World* w = nullptr;
        return w;
    }

    // Appends, so the order of calls is the order the walks follow. Ids are not checked: with a
    // duplicate, instanceFind gives the first one added.
    CInstanceBase* Add(int32_t id, int32_t objectIndex)
    {
        auto inst = std::make_unique<CInstanceBase>();
        inst->id = id;
        inst->objectIndex = objectIndex;
        instances.push_back(std::move(inst));
        return instances.back().get();
    }

    void Install()
    {
        Current() = this;
        WorldHooks h{};
        h.instanceFind = [](int32_t id) -> CInstanceBase* {
            for (auto& i : Current()->instances)
                if (i->id == id)
                    return i.get();
            return nullptr;
        };
        h.objectGetName = [](int32_t o) -> const char* {
            auto it = Current()->objectNames.find(o);
            return it != Current()->objectNames.end() ? it->second.c_str() : "<undefined>";
        };
        h.objectExists = [](int32_t o) { return Current()->objectNames.count(o) != 0; };
        h.objectParent = [](int32_t o) {
            auto it = Current()->parents.find(o);
            return it != Current()->parents.end() ? it->second : -1;
        };
        // A visitor stops the walk by returning false. The loop runs over the live vector, so a
        // visitor must not add instances meanwhile.
        h.forEachActive = [](TInstanceVisitor visit, void* c) {
            for (auto& i : Current()->instances)
                if (!visit(i.get(), c))
                    return;
        };
        // the object's list holds its own and its descendants' instances
        h.forEachObjectInstance = [](int32_t o, TInstanceVisitor visit, void* c) {
            // Instances of unrelated objects are passed over without calling the visitor and do
            // not end the walk. With parents {1: 0}, a walk for object 0 also visits instances of
            // object 1.
            for (auto& i : Current()->instances)
                if (World_InstanceIsA(i.get(), o) && !visit(i.get(), c))
                    return;
        };
        h.forEachPendingObjectChange = [](TInstanceVisitor visit, void* c) {
            for (auto* i : Current()->pendingChanges)
                if (!visit(i, c))
                    return;
        };
        h.forEachPendingActivation = [](TInstanceVisitor visit, void* c) {
            for (auto* i : Current()->pendingActivations)
                if (!visit(i, c))
                    return;
        };
        Hooks_Install(g_WorldHooks, h, "world");
    }

    ~World()
    {
        // This runs before the members are destroyed, so the hooks no longer reach the instances
        // when those go away.
        Hooks_Reset(g_WorldHooks);
        Current() = nullptr;
    }
};

/// The shared in-memory test buffer.
using ByteBuffer = ::ByteBuffer;

// ---- Bytecode ------------------------------------------------------------------------

// Variable operand bits.
constexpr uint32_t REF_SCOPE_IN_WORD = 0x20000000u;
// Set when the access has no array index; when clear, the instruction takes the index from the
// stack. PushVar(-1, 100001) gives the operand 0xA00186A1: this bit, the scope bit and the id.
constexpr uint32_t REF_NO_INDEX = 0x80000000u;

/// Builds instruction words; labels are word positions.
struct Code {
    std::vector<uint32_t> words;

    // Position of the next word to be added: take it before emitting a branch to get the place for
    // Patch, or before a block to get a jump target.
    int32_t Here() const { return static_cast<int32_t>(words.size()); }
    Code& Word(uint32_t w) { words.push_back(w); return *this; }
    /// push.v of a variable: the scope in the word, no index unless `indexed`.
    Code& PushVar(int16_t scope, int32_t id, bool indexed = false)
    {
        // The cast to uint16_t keeps a negative scope out of the opcode and type bits: -1 becomes
        // 0xFFFF and the whole word 0xC005FFFF.
        Word(0xC0000000u | (5u << 16) | static_cast<uint16_t>(scope));
        return Word(REF_SCOPE_IN_WORD | (indexed ? 0 : REF_NO_INDEX) | static_cast<uint32_t>(id));
    }
    /// push.v whose scope is an int32 popped from the stack.
    Code& PushVarStackScope(int32_t id)
    {
        Word(0xC0000000u | (5u << 16));
        return Word(REF_NO_INDEX | static_cast<uint32_t>(id));
    }
    /// pop.v.<type2> (operand-first store); the default stores a .d item.
    Code& PopVar(int16_t scope, int32_t id, bool indexed = false, uint32_t type2 = 0)
    {
        Word(0x45000000u | (type2 << 20) | (5u << 16) | static_cast<uint16_t>(scope));
        return Word(REF_SCOPE_IN_WORD | (indexed ? 0 : REF_NO_INDEX) | static_cast<uint32_t>(id));
    }
    /// pop.i.<type2> (value-first store).
    Code& PopValueFirst(int32_t type2, int16_t scope, int32_t id)
    {
        Word(0x45000000u | (static_cast<uint32_t>(type2) << 20) | (2u << 16) | static_cast<uint16_t>(scope));
        return Word(REF_SCOPE_IN_WORD | REF_NO_INDEX | static_cast<uint32_t>(id));
    }
    // The opcode alone fixes the scope in these three, so the operand is the bare id without flag
    // bits.
    Code& PushLocal(int32_t id) { Word(0xC1000000u | (5u << 16)); return Word(static_cast<uint32_t>(id)); }
    Code& PushGlobal(int32_t id) { Word(0xC2000000u | (5u << 16)); return Word(static_cast<uint32_t>(id)); }
    Code& PushBuiltin(int32_t id) { Word(0xC3000000u | (5u << 16)); return Word(static_cast<uint32_t>(id)); }
    /// push.i with the int32 in an extra operand.
    Code& PushInt(int32_t v) { Word(0xC0000000u | (2u << 16)); return Word(static_cast<uint32_t>(v)); }
    Code& PushI(int16_t v) { return Word(0x84000000u | (2u << 16) | static_cast<uint16_t>(v)); }
    Code& PushD(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // Type 0 is a double, so no type bits are added, and the low half comes first: 7.0 gives
        // 0xC0000000, 0 and 0x401C0000.
        Word(0xC0000000u);
        Word(static_cast<uint32_t>(bits));
        return Word(static_cast<uint32_t>(bits >> 32));
    }
    Code& PushL(int64_t v)
    {
        Word(0xC0000000u | (3u << 16));
        Word(static_cast<uint32_t>(v));
        return Word(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    }
    /// conv.i.v: int32 to a value.
    Code& ConvIV() { return Word(0x07000000u | (5u << 20) | (2u << 16)); }
    /// add.v.v
    Code& AddVV() { return Word(0x0C000000u | (5u << 20) | (5u << 16)); }
    // Offsets count words from the instruction itself and are kept in 23 bits, so -3 becomes
    // 0x7FFFFD. Bit 23 therefore stays clear in PopEnv, which keeps its words apart from the fixed
    // one of PopEnvUnwind, where that bit is set.
    Code& PushEnv(int32_t offset) { return Word(0xBA000000u | (static_cast<uint32_t>(offset) & 0x7FFFFF)); }
    Code& PopEnv(int32_t offset) { return Word(0xBB000000u | (static_cast<uint32_t>(offset) & 0x7FFFFF)); }
    Code& PopEnvUnwind() { return Word(0xBBF00000u); }
    Code& B(int32_t offset) { return Word(0xB6000000u | (static_cast<uint32_t>(offset) & 0x7FFFFF)); }
    Code& RetV() { return Word(0x9C000000u | (5u << 16)); }
    /// Patches the branch at word position `at` to jump to `target`.
    void Patch(int32_t at, int32_t target) { words[at] = (words[at] & 0xFF800000u) | (static_cast<uint32_t>(target - at) & 0x7FFFFF); }
};

/// Runs code for self/other and returns the first error text ("" for none).
struct Runner {
    std::string error;
    RValue result = RValue_Undefined();

    // Installed in place of the call that ends the process on a fatal error, so that the test goes
    // on and can check the text.
    static void NoExit(int) {}

    Runner()
    {
        g_ErrorState = ErrorState{};
        g_ErrorState.headless = true;
        g_ErrorState.displayErrors = false;
        Hooks_Set(g_FatalExitHooks, &FatalExitHooks::endProcess, NoExit, "script");
    }
    ~Runner()
    {
        Hooks_Reset(g_FatalExitHooks);
        if (RValue_NeedsFree(result))
            RValue_Free(&result);
    }

    // The bytecode is not copied: the buffer points into code.words, so code must stay unchanged
    // during the call. The error text is copied into the runner and so survives when a later
    // runner resets the global state.
    void Run(const Code& code, CInstanceBase* self = nullptr, CInstanceBase* other = nullptr, int32_t locals = 8)
    {
        VMBuffer buffer;
        buffer.size = static_cast<int32_t>(code.words.size() * 4);
        buffer.data = reinterpret_cast<const uint8_t*>(code.words.data());
        buffer.localsCount = locals;
        CCode cc("cvl_Script_test", &buffer);
        // The local count goes to the buffer, the code entry and the global; keep the three equal.
        cc.localsCount = static_cast<uint16_t>(locals);
        g_VMLocalVariableCount = locals;
        g_ErrorState.lastCompileError.clear();
        g_ErrorState.errorFlag = false;
        VM_Execute(&cc, self != nullptr ? Instance_Of(self) : nullptr, other != nullptr ? Instance_Of(other) : nullptr,
                   &result, nullptr, 0, nullptr, 0, nullptr);
        error = g_ErrorState.errorFlag ? g_ErrorState.lastCompileError : "";
        cc.bytecode = nullptr;
    }
};

/// Global object with `n` slots for the test's duration.
struct Globals {
    explicit Globals(int32_t n)
    {
        // The count and the object get the same n. The destructor removes the object, so stored
        // globals last only as long as this does.
        g_GlobalSlotCount = n;
        GlobalObject_Create(n);
    }
    ~Globals() { GlobalObject_Destroy(); }
};

}  // namespace vartest
