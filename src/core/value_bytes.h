// Byte form of values, as save games store variables in a buffer: the kind
// word, then the payload of reals, strings and arrays.
#pragma once

#include "core/rvalue.h"

class IBuffer;

/// Arrays nested deeper than this have no byte form.
constexpr int VALUE_BYTES_MAX_DEPTH = 1000;

/// Writes the value's byte form through the buffer's typed writes. An array
/// nested deeper than VALUE_BYTES_MAX_DEPTH is written as undefined and
/// counted in RValue_SerialiseRefusals, for the caller to refuse the write.
void RValue_Serialise(const RValue* value, IBuffer* buffer);
/// Arrays refused for their depth since the start of the run.
int32_t RValue_SerialiseRefusals();
/// Reads a byte form into the value, releasing what it held. False when the
/// data is malformed (the value is then left undefined or partly filled with
/// what was read, never with dangling contents).
bool RValue_Deserialise(RValue* value, IBuffer* buffer);
