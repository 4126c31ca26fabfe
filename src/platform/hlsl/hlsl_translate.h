// Translation of a Direct3D 9 HLSL program pair (entry "main") into GLSL 330
// core: glslang's HLSL front end makes SPIR-V, SPIRV-Cross writes GLSL and
// reflects each stage's constants and samplers.
#pragma once

#include "graphics/shader_program.h"

/// Translates both texts; any compiler message (a warning included) fails
/// the stage it came from. Main thread only.
ShaderTranslation Hlsl_Translate(const char* vertexHlsl, const char* fragmentHlsl);
