// MD5 message digest with the context layout of the digest built-ins.
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t countLow;   // bit count, low word
    uint32_t countHigh;  // bit count, high word
    uint32_t state[4];
    uint8_t buffer[64];
    uint8_t digest[16];
};

void MD5_Init(MD5Context* context);
/// Appends bytes; every full 64-byte block is transformed.
void MD5_Update(MD5Context* context, const void* bytes, size_t length);
/// Pads, transforms and stores the 16 digest bytes in the context.
void MD5_Final(MD5Context* context);
/// Transforms one 64-byte block into the state.
void MD5_Transform(uint32_t state[4], const uint8_t block[64]);
/// Writes the digest as 32 lower-case hexadecimal digits and a terminator.
void MD5_ToHex(const MD5Context* context, char out[33]);
