// SHA-1 message digest with the context layout of the digest built-ins.
#pragma once

#include <cstddef>
#include <cstdint>

struct SHA1Context {
    uint32_t state[5];
    uint32_t lengthLow;   // message length in bits, low word
    uint32_t lengthHigh;  // high word
    uint8_t block[64];
    int32_t index;
    int32_t computed;
    int32_t corrupted;
};

void SHA1_Reset(SHA1Context* context);
/// Appends bytes; input after the result, or into a corrupted context, marks
/// it corrupted and is ignored.
void SHA1_Input(SHA1Context* context, const void* bytes, size_t length);
/// 1 with the digest in `state`, or 0 for a corrupted context.
int SHA1_Result(SHA1Context* context);
/// Writes the digest as 40 lower-case hexadecimal digits and a terminator.
void SHA1_ToHex(const SHA1Context* context, char out[41]);
