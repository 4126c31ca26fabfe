// The installed shader translator.
#include "graphics/shader_program.h"

namespace {
ShaderTranslateFn s_translate = nullptr;
}

void Shader_SetTranslator(ShaderTranslateFn translate)
{
    s_translate = translate;
}

ShaderTranslateFn Shader_GetTranslator()
{
    return s_translate;
}
