// Base64 with the standard alphabet and "=" padding; the decoder stops at the
// first "=" or character outside the alphabet.
#pragma once

#include <cstddef>

/// Bytes the encoder writes for `length` input bytes, terminator included.
size_t Base64_EncodedSize(size_t length);
/// Encodes into `output` (at least Base64_EncodedSize(length) bytes), terminated.
void Base64_Encode(const void* bytes, size_t length, char* output);
/// Decodes into `output`, writing at most outputSize - 1 bytes, then a zero
/// byte when `terminate` is set.
void Base64_Decode(const char* text, size_t outputSize, void* output, bool terminate);
/// Number of bytes Base64_Decode would produce without a size limit.
size_t Base64_DecodedLength(const char* text);
/// True for an alphanumeric character, "+" or "/".
bool Base64_IsChar(char c);
/// Index of the character in the alphabet, or -1.
int Base64_Index(char c);
