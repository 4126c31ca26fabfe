// The installed shader translator.
#include "graphics/shader_program.h"

ShaderHooks g_ShaderHooks;
