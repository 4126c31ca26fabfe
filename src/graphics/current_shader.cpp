// The shader request, the current shader and its base texture stage.
#include "graphics/current_shader.h"

#include "graphics/shader_entry.h"

namespace {

// Switches shaders in two steps: a request is recorded first and takes effect when
// Shader_TakeRequested makes it current. Matrix uploads go to the current shader, so a pending
// request has to be taken before them. The base stage is kept apart from both.
ShaderEntry* s_requested = nullptr;
ShaderEntry* s_current = nullptr;
bool s_changed = false;
int s_baseStage = 0;

}  // namespace

void Shader_Request(ShaderEntry* e)
{
    if (e == s_requested)
        return;
    s_requested = e;
    // Going back cancels a pending change: with A current, requesting B and then A leaves nothing
    // to commit.
    s_changed = e != s_current;
}

bool Shader_Changed()
{
    return s_changed;
}

ShaderEntry* Shader_Current()
{
    return s_current;
}

ShaderEntry* Shader_Requested()
{
    return s_requested;
}

ShaderEntry* Shader_TakeRequested()
{
    s_changed = false;
    s_current = s_requested;
    return s_current;
}

void Shader_ClearCurrent()
{
    s_requested = s_current = nullptr;
    s_changed = false;
    s_baseStage = 0;
}

int Shader_BaseTextureStage()
{
    return s_baseStage;
}

void Shader_SetBaseTextureStage(int stage)
{
    s_baseStage = stage;
}

void Shader_ResetBaseTextureStage()
{
    s_baseStage = 0;
}

void Shader_UploadMatrices(const Matrix* matrices)
{
    if (s_current == nullptr)
        return;
    Shader_SetMatrixUniform(s_current->slots[SHADER_MATRICES], 5, &matrices[0].m[0][0]);
}
