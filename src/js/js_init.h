// Library start-up: the standard prototypes and constructors, the global
// object's members and the "cv" object that offers every built-in function,
// constant and global built-in variable.
#pragma once

class QVObjectBase;

/// Builds the library on the global object (JavaScript-mode games only).
void JS_Init();
/// Forgets every prototype of the previous run (restart, shutdown).
void JS_Reset();
/// The "cv" object of the running library, or null.
QVObjectBase* JS_BuiltinsObject();
/// The prototype of every instance: an accessor for each built-in variable
/// of an instance (x, sprite_index, ...), so that `inst.x` reads and writes
/// the instance's own field. Null before JS_Init.
QVObjectBase* JS_InstancePrototype();
