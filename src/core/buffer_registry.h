// The registry of buffers that scripts and engine code name by index.
#pragma once

#include <cstdint>

#include "core/ibuffer.h"

/// The buffer of an index; null for a negative index, one past the registry
/// or an emptied slot.
IBuffer* Buffer_Get(int32_t index);
/// The first empty slot, growing the registry (32 slots, then doubling).
int32_t Buffer_AllocSlot();
/// Stores a buffer in a slot taken with Buffer_AllocSlot.
void Buffer_SetSlot(int32_t index, IBuffer* buffer);
/// A new registered buffer of a BufferType; an unknown type is a fatal
/// built-in error and gives -1.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
/// A fixed buffer with alignment 1 laid over the caller's bytes.
int32_t Buffer_CreateFromMemory(uint8_t* bytes, int32_t size, bool owns);
/// Destroys the buffer of an index and empties its slot.
void Buffer_Delete(int32_t index);
/// The serial of the buffer an index holds now, 0 for none: each buffer
/// stored gets a new one, so work that names a buffer by index can tell it
/// from a later buffer given the same index after a delete.
uint64_t Buffer_Serial(int32_t index);
/// Slots in the registry.
int32_t Buffer_RegistryLength();
/// Destroys every buffer and empties the registry (end of a run, tests).
void Buffer_FreeAll();
