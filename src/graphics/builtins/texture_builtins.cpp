// The texture_* built-ins. A texture argument is a texture-table id; any
// other number or pointer names no texture (it is never dereferenced).
#include "graphics/batch.h"
#include "graphics/builtins/draw_builtins.h"
#include "graphics/render_state.h"
#include "graphics/texture_table.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// A live texture-table id, or -1.
int TextureArg(const ArgReader& args, int index)
{
    intptr_t v = args.P(index);
    return v >= 0 && v <= 0x7FFF && TextureTable_Exists(static_cast<int>(v)) ? static_cast<int>(v) : -1;
}

BUILTIN(F_TextureExists)
{
    BuiltinReader<1> a(argc, args);
    result->val = TextureArg(a, 0) >= 0 ? 1.0 : 0.0;
}

// Share of the texture the image covers: 1 for a texture made at the
// image's own size, more for one cut to the device's largest side; 1 for
// anything that is no texture.
template <bool Width>
void UsedShare(int argc, RValue* args, RValue* result)
{
    BuiltinReader<1> a(argc, args);
    result->val = 1.0;
    int id = TextureArg(a, 0);
    int w = 0, h = 0, tw = 0, th = 0;
    if (id >= 0 && TextureTable_Size(id, &w, &h) && TextureTable_TextureSize(id, &tw, &th))
        result->val = Width ? static_cast<double>(w) / tw : static_cast<double>(h) / th;
}

BUILTIN(F_TextureGetWidth) { UsedShare<true>(argc, args, result); }
BUILTIN(F_TextureGetHeight) { UsedShare<false>(argc, args, result); }

BUILTIN(F_TextureSetInterpolation) { BuiltinReader<1> a(argc, args); GR_State_SetInterpolation(a.B(0)); }
BUILTIN(F_TextureSetInterpolationExt)
{
    BuiltinReader<2> a(argc, args);
    int stage = a.I(0);
    if (stage >= 0 && stage < 8)
        GR_State_SetInterpolationExt(stage, a.B(1));
}
BUILTIN(F_TextureSetBlending) { BuiltinReader<1> a(argc, args); Batch_SetTextureBlending(a.B(0)); }
BUILTIN(F_TextureSetRepeat) { BuiltinReader<1> a(argc, args); GR_State_SetRepeat(a.B(0)); }
BUILTIN(F_TextureSetRepeatExt)
{
    BuiltinReader<2> a(argc, args);
    int stage = a.I(0);
    if (stage >= 0 && stage < 8)
        GR_State_SetRepeatExt(stage, a.B(1));
}
// Device textures are resident once made: preloading and priorities have
// nothing to do.
BUILTIN(F_TexturePreload) { BuiltinReader<1> a(argc, args); TextureArg(a, 0); }
BUILTIN(F_TextureSetPriority) { BuiltinReader<2> a(argc, args); TextureArg(a, 0); a.I(1); }

const BuiltinRegistration kEntries[] = {
    {"texture_exists", F_TextureExists, 1, 1},
    {"texture_set_interpolation", F_TextureSetInterpolation, 1, 1},
    {"texture_set_interpolation_ext", F_TextureSetInterpolationExt, 2, 1},
    {"texture_set_blending", F_TextureSetBlending, 1, 1},
    {"texture_set_repeat", F_TextureSetRepeat, 1, 1},
    {"texture_set_repeat_ext", F_TextureSetRepeatExt, 2, 1},
    {"texture_get_width", F_TextureGetWidth, 1, 1},
    {"texture_get_height", F_TextureGetHeight, 1, 1},
    {"texture_preload", F_TexturePreload, 1, 1},
    {"texture_set_priority", F_TextureSetPriority, 2, 1},
};

}  // namespace

void Texture_RegisterFunctions() { Function_AddTable(kEntries); }
