// Game shaders: the table read from the package's SHDR chunk, each entry's
// compiled program and constant table, the requested and current shader, and
// the constant setters that write the current shader's stage blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/current_shader.h"
#include "graphics/shader_entry.h"

/// Reads the chunk body (`payload`, `length` bytes at file offset
/// payload - image of an image of `imageSize` bytes), replacing the table and
/// compiling every shader (translated in one batch). False with `error` set
/// when the chunk is malformed.
bool Shader_LoadChunk(const uint8_t* payload, uint64_t length, const uint8_t* image, size_t imageSize, std::string* error);
/// Deletes every shader (and its device program).
void Shader_FreeAll();

int Shader_FindUniform(const ShaderEntry* entry, const char* name);
int Shader_FindSampler(const ShaderEntry* entry, const char* name);
int Shader_Count();
ShaderEntry* Shader_Get(int index);
bool Shader_Exists(int index);
int Shader_Find(const char* name);

/// shader_set's work: requests the shader of `index` (-1 none) and commits
/// when that changes the shader; "Illegal shader handle" and false for an
/// index naming no shader.
bool Shader_SetByIndex(int index);
/// shader_reset's work: flushes, requests no shader and commits a change.
void Shader_Reset();
/// Makes the requested shader current: flushes, switches the device program
/// and uploads the matrices, lights and base texture stage.
void Shader_Commit();
/// Reports a fatal shader error (name, failed stage, text); installed by the
/// world model so the report speaks of the shader.
using ShaderFatalReporter = void (*)(const char* name, bool fragment, const char* text);
void Shader_SetFatalReporter(ShaderFatalReporter reporter);
/// The shader of the report being made, for the error report's header.
void Shader_ReportInfo(const char** name, bool* fragment);

/// Registers the "Shaders.." built-ins.
void Shader_RegisterFunctions();
