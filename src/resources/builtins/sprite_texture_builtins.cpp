// sprite_get_texture and sprite_get_uvs: a frame's texture as scripts see it
// (a page entry of the package, or the texture id of a run-time frame) and
// its texture coordinates on the page.
#include <cmath>

#include "graphics/builtins/draw_builtins.h"
#include "graphics/texture_table.h"
#include "resources/builtins/sprite_draw_builtins.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/object_base.h"

namespace {

// The sprite and frame of a call (negative frame: the caller's
// image_index); null, reported, when the sprite is missing or of a kind
// without textures.
CSprite* Frame(CInstance* self, int argc, RValue* args, int* frame, const char* name)
{
    BuiltinArgs<2> a(argc, args);
    *frame = QVGetInt32(a.get(), 1);
    if (*frame < 0) {
        CInstanceBase* inst = Instance_IfInstance(self);
        *frame = inst != nullptr ? static_cast<int>(std::floor(inst->imageIndex)) : 0;
    }
    CSprite* s = Sprite_Get(QVGetInt32(a.get(), 0));
    if (s == nullptr) {
        Error_Report("Trying to get texture from non-existing sprite.", false);
        return nullptr;
    }
    if (s->kind != SPRITE_BITMAP) {
        std::string text = std::string(name) + (s->kind == SPRITE_VECTOR || std::string(name) == "sprite_get_uvs"
                                                    ? ": not supported for vector sprites"
                                                    : ": not supported for skeleton based sprites");
        Error_Report(text.c_str(), false);
        return nullptr;
    }
    return s;
}

BUILTIN(F_SpriteGetTexture)
{
    int frame;
    CSprite* s = Frame(self, argc, args, &frame, "sprite_get_texture");
    if (s == nullptr) {
        if (Sprite_Exists(QVGetInt32(args, 0)))
            *result = RValue_Real(-1);
        return;
    }
    *result = RValue_Ptr(reinterpret_cast<void*>(s->GetTexture(frame)));
}

void SetReals(RValue* result, const float (&v)[8])
{
    for (int i = 0; i < 8; ++i)
        if (RValue* e = RValue_ArrayElementRef(result, i))
            *e = RValue_Real(v[i]);
}

BUILTIN(F_SpriteGetUVs)
{
    int frame;
    CSprite* s = Frame(self, argc, args, &frame, "sprite_get_uvs");
    if (s == nullptr)
        return;
    float uv[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const TexturePageEntry* e = s->ownsEntries ? nullptr : s->Entry(frame);
    int w = 0, h = 0;
    if (e != nullptr && TextureTable_Size(e->texturePage, &w, &h) && w > 0 && h > 0 && e->frameWidth > 0 &&
        e->frameHeight > 0) {
        float tw = 1.0f / w, th = 1.0f / h;
        uv[0] = e->sourceX * tw;
        uv[1] = e->sourceY * th;
        uv[2] = (e->sourceX + e->targetWidth) * tw;
        uv[3] = (e->sourceY + e->targetHeight) * th;
        uv[4] = e->targetX;
        uv[5] = e->targetY;
        uv[6] = static_cast<float>(e->sourceWidth) / e->frameWidth;
        uv[7] = static_cast<float>(e->sourceHeight) / e->frameHeight;
    }
    SetReals(result, uv);
}

const BuiltinRegistration kEntries[] = {
    {"sprite_get_uvs", F_SpriteGetUVs, 2, 1},
    {"sprite_get_texture", F_SpriteGetTexture, 2, 1},
};

}  // namespace

void Sprite_RegisterTextureFunctions() { Function_AddTable(kEntries); }
