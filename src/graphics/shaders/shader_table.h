// Game shaders: the table read from the package's SHDR chunk, each entry's
// compiled program and constant table, the requested and current shader, and
// the constant setters that write the current shader's stage blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/shader_program.h"

struct DeviceProgram;

/// Indices of the built-in constants a shader may declare.
enum ShaderBuiltinSlot : int {
    SHADER_MATRICES, SHADER_LIGHTS_DIRECTION, SHADER_LIGHTS_POSRANGE,
    SHADER_LIGHTS_COLOUR, SHADER_AMBIENT_COLOUR, SHADER_LIGHTING_ENABLED, SHADER_SLOT_COUNT,
};

/// The compiled form: the translated program's layout and its device program
/// (null without a device).
struct DeviceShader {
    TranslatedShader layout;
    DeviceProgram* program = nullptr;
    ~DeviceShader();
};

struct ShaderEntry {
    int index = -1;
    const char* name = "";          // into the package
    int kind = 0;
    const char* texts[8] = {};      // into the package; null when absent
    const uint8_t* blobs[6] = {};
    uint32_t blobSizes[4] = {};
    bool hasError = false;
    std::string error;
    int failedStage = 0;            // 0 vertex, 1 fragment
    std::vector<const char*> attributes;
    std::unique_ptr<DeviceShader> device;
    int baseTextureStage = -1;
    int slots[SHADER_SLOT_COUNT] = {-1, -1, -1, -1, -1, -1};
};

/// Reads the chunk body (`payload`, `length` bytes at file offset
/// payload - image of an image of `imageSize` bytes), replacing the table and
/// compiling every shader (translated in one batch). False with `error` set
/// when the chunk is malformed.
bool Shader_LoadChunk(const uint8_t* payload, uint32_t length, const uint8_t* image, size_t imageSize, std::string* error);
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
void Shader_Request(ShaderEntry* entry);
bool Shader_Changed();
void Shader_Commit();
ShaderEntry* Shader_Current();
ShaderEntry* Shader_Requested();
/// The sampler stage batches bind their texture at (0 without a shader).
int Shader_BaseTextureStage();
/// Back to stage 0 (the device state restore after a present or reset).
void Shader_ResetBaseTextureStage();
/// Re-uploads the transform matrices to the current shader's cv_Matrices.
void Shader_UploadMatrices();
/// Uploads the script lights, ambient colour and lighting switch to the
/// current shader's light constants.
void Shader_UploadLights();

bool Shader_SetUniformB(int uniform, int count, const double values[4]);
bool Shader_SetUniformI(int uniform, int count, const double values[4]);
bool Shader_SetUniformF(int uniform, int count, const double values[4]);
bool Shader_SetUniformIArray(int uniform, int count, const int32_t* values);
bool Shader_SetUniformFArray(int uniform, int count, const float* values);
/// `count` 4 x 4 matrices, row after row.
bool Shader_SetMatrixUniform(int uniform, int count, const float* matrices);

/// Reports a fatal shader error (name, failed stage, text); installed by the
/// world model so the report speaks of the shader.
using ShaderFatalReporter = void (*)(const char* name, bool fragment, const char* text);
void Shader_SetFatalReporter(ShaderFatalReporter reporter);
/// The shader of the report being made, for the error report's header.
void Shader_ReportInfo(const char** name, bool* fragment);

/// Registers the "Shaders.." built-ins.
void Shader_RegisterFunctions();
