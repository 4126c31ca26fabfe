// The light constants of the current shader, from the script light state.
#include "graphics/d3d/light_state.h"
#include "graphics/current_shader.h"
#include "graphics/shader_entry.h"

// Sends the script's light state to the built-in constants of the current shader, and does nothing
// when no shader is current.
void Shader_UploadLights()
{
    const ShaderEntry* e = Shader_Current();
    if (e == nullptr)
        return;
    const LightState& l = GR_Light_State();
    // The lowest byte comes first and 255 maps to 1.0, so 0x000000FF gives {1, 0, 0, 0}.
    const double ambient[4] = {(l.ambient & 0xFF) / 255.0, ((l.ambient >> 8) & 0xFF) / 255.0,
                               ((l.ambient >> 16) & 0xFF) / 255.0, ((l.ambient >> 24) & 0xFF) / 255.0};
    Shader_SetUniformF(e->slots[SHADER_AMBIENT_COLOUR], 4, ambient);
    Shader_SetUniformFArray(e->slots[SHADER_LIGHTS_DIRECTION], 32, &l.direction[0][0]);
    float colours[8][4];
    // Multiplying by the enable value turns a disabled light black, so its direction and position
    // can be sent unchanged. Eight lights of four components make the 32 values.
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c)
            colours[i][c] = l.colour[i][c] * l.enable[i];
    Shader_SetUniformFArray(e->slots[SHADER_LIGHTS_COLOUR], 32, &colours[0][0]);
    Shader_SetUniformFArray(e->slots[SHADER_LIGHTS_POSRANGE], 32, &l.posRange[0][0]);
    const double on[4] = {l.lighting ? 1.0 : 0.0, 0, 0, 0};
    Shader_SetUniformB(e->slots[SHADER_LIGHTING_ENABLED], 1, on);
}
