// The seven error kinds: prototypes, constructors, the error objects the
// runtime throws and Error.prototype.toString.
#pragma once

#include <string>

#include "core/rvalue.h"

class CInstance;
class QVObjectBase;

/// Builds the seven prototypes and constructors and puts the constructors on
/// the global object.
void JS_InitError(QVObjectBase* global);
/// Forgets the prototypes (restart).
void JS_ResetError();
/// An error object of the kind ("TypeError", ...) with the message.
void JS_CreateErrorWithText(const char* kind, const char* message, RValue* out);
/// The prototype of a kind, or null before the library starts.
QVObjectBase* JS_ErrorPrototype(const char* kind);
void JS_Error_prototype_toString(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
/// The text Error.prototype.toString gives an error object, read from its
/// own and inherited members as that method reads them ("" for any other
/// value, or when a read throws); it needs no library function, so a game
/// outside JavaScript mode can use it.
std::string JS_ErrorObjectText(const RValue& value);
