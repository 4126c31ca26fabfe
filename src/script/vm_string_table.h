// String records of .s stack items, and the package's string constants.
//
// A .s item is 4 bytes on the value stack, so it holds a 32-bit handle into a
// table of RefString pointers owned by the interpreter. The table slot holds
// the item's one reference. Handle 0 is the null record. A handle that names
// no live slot (bytecode that mistypes an item) reads as the null record, so
// a wrong .s item can never reach a stray pointer.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

/// Stores a record (taking its reference); returns its handle (0 for null).
uint32_t VMStr_Add(RefString* record);
/// Removes a handle; its reference passes to the caller. Null for 0 or a dead handle.
RefString* VMStr_Take(uint32_t handle);
/// The record of a live handle without taking it; null otherwise.
RefString* VMStr_Peek(uint32_t handle);
/// Makes a new record with a copy of the text (null text: handle 0).
uint32_t VMStr_NewText(const char* text);
/// Live handles (for leak checks in tests).
int32_t VMStr_LiveCount();

/// The package string table (STRG): text pointers into the package image.
void VM_SetPackageStrings(const char* const* texts, int32_t count);
int32_t VM_PackageStringCount();
/// Text of a package string; null outside the table or for a zero entry.
const char* VM_PackageString(int32_t index);
/// Strings of the expression the debugger is evaluating (.ds operands).
void VM_SetDebugStrings(const char* const* texts, int32_t count);
const char* VM_DebugString(int32_t index);
