// Buffered file handles: the whole file is held in a grow buffer while open
// and a writable handle writes it back to the save area in one piece when
// closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ibuffer.h"

struct LoadSaveFile {
    /// A grow buffer with alignment 1: its size is the file's length (raised
    /// by writes), its used size the content to save.
    std::unique_ptr<IBuffer> buffer = std::make_unique<Buffer_Standard>(0, eBuffer_Grow, 1);
    bool text = false;          // mode held "t": byte-order mark skipped at open
    bool writable = false;      // mode held "w", "a" or "+"
    std::string name;           // path written at close (writable handles only)
};

/// Opens `path` (normally already mapped) with a stdio-like mode text. Reads
/// load the game-folder copy first, then the save-area copy. Null when a
/// read-only mode finds no file; writable modes always give a handle.
LoadSaveFile* LoadSave_fopen(const char* path, const char* mode);
/// Same as LoadSave_fopen for read-only use, over bytes held in memory.
LoadSaveFile* LoadSave_fopenMemory(const void* data, size_t size);
/// Writes a writable handle's content to the save area, then frees the
/// handle. False when that write failed (the handle is freed all the same).
bool LoadSave_fclose(LoadSaveFile* file);
/// Writes the content now and keeps the handle open; false on failure.
bool LoadSave_fflush(LoadSaveFile* file);

/// Bytes held (the file's length, raised by writes).
int32_t LoadSave_fsize(const LoadSaveFile* file);
/// Keeps the first `size` bytes (at least 0) as the whole content.
void LoadSave_Truncate(LoadSaveFile* file, int32_t size);
int32_t LoadSave_ftell(const LoadSaveFile* file);
/// base 0 from the start, 1 relative, 2 from the end; others keep the
/// position. Returns the position afterwards.
int32_t LoadSave_fseek(LoadSaveFile* file, int32_t offset, int base);
bool LoadSave_feof(const LoadSaveFile* file);
/// At the end, or before a CR or LF.
bool LoadSave_AtEndOfLine(const LoadSaveFile* file);
/// Next byte; at the end moves one further and returns 0xFF.
uint8_t LoadSave_fgetc(LoadSaveFile* file);
/// Skips white space, then parses a number with strtod; returns the number of
/// characters used (0 and the value 0 when none).
int32_t LoadSave_ReadReal(LoadSaveFile* file, double* out);
size_t LoadSave_fread(void* dst, size_t elementSize, size_t count, LoadSaveFile* file);
size_t LoadSave_fwrite(const void* src, size_t elementSize, size_t count, LoadSaveFile* file);
/// Writes text with every bare LF turned into CR LF; returns the bytes written.
int32_t LoadSave_fputs(LoadSaveFile* file, const char* text);
