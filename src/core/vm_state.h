// The interpreter's state of the moment, kept in one place: the innermost
// running context, the built-in it is calling, a JavaScript exception on its
// way to its catch and the debugger's per-instruction check. The interpreter
// fills it; core reads the built-in's name for its error texts. Only the
// main thread runs code.
#pragma once

struct VMExec;
enum class VMDebugAction;

struct VMState {
    /// Innermost running context; null when no code runs. A run sets it as
    /// it starts and gives the outer run's back as it ends.
    VMExec* exec = nullptr;
    /// Name of the built-in the innermost run is calling, "" when none: the
    /// "%s" of argument-type errors and the memory log's context. A nested
    /// run starts with "" and gives the outer run's back as it ends.
    const char* builtinName = "";
    /// Set while a thrown JavaScript exception unwinds. It belongs to the
    /// throw, not to a run: the runs between the throw and its catch stop
    /// with it set, and the run holding the try clears it at the catch.
    bool jsExceptionPending = false;
    /// Set when a run found too little native stack left to start (deep
    /// recursion through built-ins). The innermost running run, kept in
    /// stackAbandoned, then stops as under a thrown exception that no try
    /// block takes (jsExceptionPending is set with it), no new run starts
    /// inside it, and it clears both as it ends: only that run is abandoned
    /// and the runs that started it go on.
    bool stackExhausted = false;
    VMExec* stackAbandoned = nullptr;
    /// Set while the debugger steps or evaluates a watch: asked before every
    /// instruction of every run (a step may stop in a run a built-in starts).
    /// Stop stops there as at a breakpoint; End ends the run as a runtime
    /// error does.
    VMDebugAction (*debugStepCheck)(VMExec* ctx) = nullptr;
};

extern VMState g_VMState;
