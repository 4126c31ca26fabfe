// Seam between the interpreter and the JavaScript-semantics runtime. The value
// handlers' JavaScript forms (selected by the mode nibble), function-value
// calls and pending exceptions all go through this table, which the js
// subsystem fills when it starts. Until then (its null row) those forms
// report a runtime error instead of running.
#pragma once

#include <cstdint>

#include "script/object_base.h"
#include "script/variable_scope_ops.h"
#include "script/vm_exec.h"

enum VMJSOp : int32_t {
    VMJS_ADD, VMJS_SUB, VMJS_MUL, VMJS_DIV, VMJS_MOD, VMJS_NEG,
    VMJS_AND, VMJS_OR, VMJS_XOR, VMJS_NOT, VMJS_SHL, VMJS_SHR,
    VMJS_SET, VMJS_CONV, VMJS_POPZ_UNSET, VMJS_CALLV,
};

/// The null row of a JavaScript form: a runtime error naming what is missing.
uint8_t* VM_JSFormWithoutRuntime(VMJSOp op, uint32_t word, uint8_t* sp, VMExec* ctx);

/// Hooks of the JavaScript runtime, which installs them when it starts.
struct VMJSHooks {
    static constexpr const char* kName = "javascript";
    /// Runs the JavaScript form of a handler (operands still on the stack);
    /// returns the new stack pointer.
    uint8_t* (*valueOp)(VMJSOp op, uint32_t word, uint8_t* sp, VMExec* ctx) = VM_JSFormWithoutRuntime;
    /// True while a script exception is pending.
    bool (*exceptionPending)() = [] { return false; };
    /// The context whose try block catches the pending exception, and the
    /// call frame that holds the try block (the context returns from frames
    /// until it reaches it; the catch starts at that frame's base). The
    /// exception value is taken last: it also moves the context to the catch.
    VMExec* (*catchingContext)() = []() -> VMExec* { return nullptr; };
    uint8_t* (*catchStackPosition)() = []() -> uint8_t* { return nullptr; };
    RValue (*takeException)() = [] { return RValue_Undefined(); };
    /// Throws a ReferenceError with the text (for popz of an unset value,
    /// ...); false when nothing was thrown (no runtime): the caller then
    /// reports its own error.
    bool (*throwReferenceError)(const char* text) = [](const char*) { return false; };
    /// The same with a TypeError (a member read of undefined or null, ...).
    bool (*throwTypeError)(const char* text) = [](const char*) { return false; };
    /// Clears script values of instances deleted since the last call and
    /// frees their memory (DeadInstances_Hold); without a runtime no value
    /// can refer to them and the memory goes at once.
    void (*forgetDeadInstances)() = DeadInstances_Release;
};

extern VMJSHooks g_VMJSHooks;

// The interpreter's own forms of the JavaScript-mode scopes (SCOPE_MEMBER to
// SCOPE_OUTER_ARGUMENT): plain member reads and stores, the scope and locals
// chains, outer arguments.
VariableStatus VM_JSScopeLoad(VariableAccess* a, VMExec* ctx, RValue* out);
uint8_t* VM_JSScopeStore(VariableAccess* a, RValue* value, VariableStore kind, uint8_t* sp, VMExec* ctx,
                         VariableStatus* status);
void VM_JSScopeClearLocal(const VariableAccess& a, VMExec* ctx);
void VM_JSScopeRejectUnsetStore(const VariableAccess& a);

/// Variable forms of the JavaScript-mode scopes. The null row is the
/// interpreter's own forms; the JavaScript runtime replaces load, store and
/// the member fast paths when it starts.
struct VMJSVariableHooks {
    static constexpr const char* kName = "javascript variables";
    VariableStatus (*load)(VariableAccess* a, VMExec* ctx, RValue* out) = VM_JSScopeLoad;
    uint8_t* (*store)(VariableAccess* a, RValue* value, VariableStore kind, uint8_t* sp, VMExec* ctx,
                      VariableStatus* status) = VM_JSScopeStore;
    /// pop.9 of a locals-chain variable: the local becomes undefined.
    void (*clearLocal)(const VariableAccess& a, VMExec* ctx) = VM_JSScopeClearLocal;
    /// A store of an unset value in JavaScript mode (throws).
    void (*rejectUnsetStore)(const VariableAccess& a) = VM_JSScopeRejectUnsetStore;
    /// push.v / pop.v.v of member `id` of an object value, as load and store
    /// do them, for the dispatch loop: false, with nothing done, when the
    /// value is not one they take; else the object value has been released
    /// and the member read into *out (or `value` stored, not released).
    /// Null in the null row, and the dispatch loop tests them for null: with
    /// the interpreter's own forms in place it leaves its member fast path
    /// for the generic handler at once, without a call.
    bool (*readMember)(RValue* object, int32_t id, VMExec* ctx, RValue* out) = nullptr;
    bool (*writeMember)(RValue* object, int32_t id, VMExec* ctx, const RValue& value) = nullptr;
    /// The getter of an accessor pair found along the scope chain on `self`
    /// (its result into *out, unset on entry), or its setter called with
    /// `value`. Null in the null row: without the runtime there are no pairs.
    void (*callGetter)(QVObjectBase* self, RValue* out, const RValue& pair) = nullptr;
    void (*callSetter)(QVObjectBase* self, const RValue& value, const RValue& pair) = nullptr;
};

extern VMJSVariableHooks g_VMJSVariableHooks;

/// Pops one typed item as a value (item-to-value rule); for JavaScript forms.
inline uint8_t* VM_PopAsValue(RValue* out, int32_t type, uint8_t* sp) { return VM_ToRValue(out, type, sp); }
