// CRC-32 (the reflected 0xEDB88320 table, started at 0xFFFFFFFF and returned
// without the final inversion) and MurmurHash3 x86_32: the hashes of names,
// map keys and reliable network packets.
#pragma once

#include <cstddef>
#include <cstdint>

/// Start-up step of the table; the table is built at compile time.
void CRC32_InitTable();
/// True when the table equals a fresh computation.
bool CRC32_CheckTable();
/// Register over the text's bytes; 0xFFFFFFFF for null.
uint32_t CRC32_String(const char* text);
/// As CRC32_String for a text known not to be null.
uint32_t CRC32_StringNonNull(const char* text);
/// Register over `length` bytes, started at 0xFFFFFFFF.
uint32_t CRC32_Block(const void* bytes, size_t length);
/// Continues `crc` over a text's bytes.
uint32_t CRC32_UpdateString(const char* text, uint32_t crc);
/// Continues `crc` over `length` bytes.
uint32_t CRC32_Update(const void* bytes, size_t length, uint32_t crc);

/// MurmurHash3 x86_32.
uint32_t MurmurHash3(const void* bytes, size_t length, uint32_t seed);
/// MurmurHash3 of the text without terminator, seed 0 (null gives 0).
uint32_t MurmurHash3_String(const char* text);
