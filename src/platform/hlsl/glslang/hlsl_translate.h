// Translation of a Direct3D 9 HLSL program pair (entry "main") into GLSL 330
// core: glslang's HLSL front end makes SPIR-V, SPIRV-Cross writes GLSL and
// reflects each stage's constants and samplers. This runs the translator in
// the calling process: the runtime itself translates through the helper
// program (translator_process.h), which calls these.
#pragma once

#include <vector>

#include "graphics/shader_program.h"

/// Translates one stage (0 vertex, then 1 fragment) into `t`: its program
/// text and its constants and samplers. False with the messages in `t`'s
/// error and `t`'s failed stage set; `t` is ok once the fragment stage is in.
bool Hlsl_TranslateStage(const char* hlsl, int stage, ShaderTranslation* t);

/// Translates both texts; any compiler message (a warning included) fails
/// the stage it came from. Main thread only.
ShaderTranslation Hlsl_Translate(const char* vertexHlsl, const char* fragmentHlsl);

/// Every pair in order, in this process (a ShaderTranslateFn).
void Hlsl_TranslateAll(const std::vector<ShaderSources>& sources, std::vector<ShaderTranslation>* out);
