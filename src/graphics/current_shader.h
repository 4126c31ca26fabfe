// The requested and current game shader, the stage batches bind their
// texture at, and the constant setters that write the current shader's
// stage blocks. The frame state reads these; the shader table above them
// compiles shaders and commits a request.
#pragma once

#include <cstdint>

#include "core/vector_matrix.h"

struct ShaderEntry;

void Shader_Request(ShaderEntry* entry);
bool Shader_Changed();
ShaderEntry* Shader_Current();
ShaderEntry* Shader_Requested();
/// The commit's switch: the requested shader becomes current and no change
/// is pending; returns it.
ShaderEntry* Shader_TakeRequested();
/// No shader requested or current, base stage 0 (the table is emptied).
void Shader_ClearCurrent();
/// The sampler stage batches bind their texture at (0 without a shader).
int Shader_BaseTextureStage();
void Shader_SetBaseTextureStage(int stage);
/// Back to stage 0 (the device state restore after a present or reset).
void Shader_ResetBaseTextureStage();
/// Uploads the five transform matrices (view, projection, world, wv, wvp)
/// to the current shader's cv_Matrices.
void Shader_UploadMatrices(const Matrix* matrices);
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
