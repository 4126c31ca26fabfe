// Byte form of values, as save games store variables in a buffer: the kind
// word, then the payload of reals, strings and arrays.
#pragma once

#include "core/rvalue.h"

class IBuffer;

/// Writes the value's byte form through the buffer's typed writes.
void RValue_Serialise(const RValue* value, IBuffer* buffer);
/// Reads a byte form into the value, releasing what it held. False when the
/// data is malformed (the value is then left undefined or partly filled with
/// what was read, never with dangling contents).
bool RValue_Deserialise(RValue* value, IBuffer* buffer);
