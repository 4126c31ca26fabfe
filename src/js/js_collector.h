// Mark-and-sweep collection of the pooled script objects in JavaScript-mode
// games: run when no script is executing (the frame's first phase, game
// end). Roots: the global object, the library's prototypes, the thrown
// value, every instance (active, deactivated, in other rooms; instances are
// never swept) and whatever the root visitors report (data structures).
// Marking walks an explicit stack, so a long chain cannot exhaust the native
// stack.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class QVObjectBase;

/// A root visitor calls mark for every object and value it holds.
struct JSRootMarker {
    void (*markObject)(QVObjectBase* object, void* context);
    void (*markValue)(const RValue* value, void* context);
    void* context;
};
using JSRootVisitor = void (*)(const JSRootMarker& marker);
/// Adds a visitor (each once).
void JS_AddRootVisitor(JSRootVisitor visitor);

/// With null: collects, returns false. With an object: marks only and
/// returns true when the object is garbage. Outside JavaScript mode, or while
/// code runs, nothing happens (false).
bool VM_CollectGarbage(QVObjectBase* object);
/// Objects freed by the last pass (tests, diagnostics).
int32_t JS_LastCollectedCount();

/// Clears every script value that refers to an instance deleted since the
/// last call (the value becomes null), then
/// frees those instances' memory. Runs before a script starts and before a
/// collection.
void JS_ForgetDeadInstances();

/// End of a run (the global object is gone): the library's prototypes are
/// forgotten and every pooled object left is freed, so a restart within the
/// process starts from none.
void JS_FreeAllObjects();
