// What a run's code leaves on the value stack where the run ends, worked out
// from its instructions, so a run that ends with items still on its stack
// (hand-written bytecode can) releases what they hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VMExec;

/// One item on the value stack, by what releasing it takes.
enum class VMStackItem : uint8_t {
    Plain4,  ///< .i, .f, .b, .e: nothing held
    Plain8,  ///< .d, .l: nothing held
    Value,   ///< .v: a 16-byte value, possibly holding a reference
    Text,    ///< .s: a string handle holding its record
};

/// The stacks the code of `codeData` (`codeSize` bytes, entered at
/// `entryOffset`) can hold where its run ends (exit, ret, or the end of the
/// code), items bottom first; one per place the run can end. False when
/// the code has an instruction whose stack effect is not known here, or
/// reaches a place with two different stacks: nothing is then known.
bool VM_StacksAtEnds(const uint8_t* codeData, int32_t codeSize, int32_t entryOffset,
                     std::vector<std::vector<VMStackItem>>* ends);

/// Whether the code, on a path from its entry where the stack layout is
/// certain, has an instruction take an item of another kind than its type
/// says, or one below the bottom of the run's stack. True with the first
/// such instruction's byte offset and what is wrong there; false where
/// none is proven (code whose layout is not known is not judged).
bool VM_FindWrongItem(const uint8_t* codeData, int32_t codeSize, int32_t entryOffset, int32_t* offset,
                      std::string* what);

/// Where the running code ends (the run's own code, or a script about to
/// return), not stopped by an error: releases what the items between sp +
/// `taken` (the bytes moved into the result) and the code's frame hold,
/// when the code's stacks at its ends tell their layout without doubt;
/// otherwise leaves them.
void VM_ReleaseLeftItems(VMExec* ctx, uint8_t* sp, int32_t taken);
