// The texture values of sprites, backgrounds and fonts as scripts see them
// (a page entry of the package, or the texture id of a run-time image) and
// their texture coordinates on the page.
#include <cmath>

#include "graphics/builtins/draw_builtins.h"
#include "graphics/texture_table.h"
#include "resources/background.h"
#include "resources/builtins/sprite_draw_builtins.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_table.h"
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
    BuiltinReader<2> a(argc, args);
    *frame = a.I(1);
    if (*frame < 0) {
        CInstanceBase* inst = Instance_IfInstance(self);
        *frame = inst != nullptr ? static_cast<int>(std::floor(inst->imageIndex)) : 0;
    }
    CSprite* s = Sprite_Get(a.I(0));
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
    BuiltinReader<1> a(argc, args);
    int frame;
    CSprite* s = Frame(self, argc, args, &frame, "sprite_get_texture");
    if (s == nullptr) {
        if (Sprite_Exists(a.I(0)))
            *result = RValue_Real(-1);
        return;
    }
    *result = RValue_Ptr(reinterpret_cast<void*>(s->GetTexture(frame)));
}

template <int N>
void SetReals(RValue* result, const float (&v)[N])
{
    for (int i = 0; i < N; ++i)
        if (RValue* e = RValue_ArrayElementRef(result, i))
            *e = RValue_Real(v[i]);
}

// ul, vt, ur, vb of a page entry's placed rectangle on its page, then its
// trimmed offset and the stored-to-untrimmed size ratios; false, nothing
// written, for an entry whose page or sizes are missing.
bool EntryUVs(const TexturePageEntry* e, float (&uv)[8])
{
    float tw = 0, th = 0;
    if (e == nullptr || !TextureTable_TexelSize(e->texturePage, &tw, &th) || e->frameWidth <= 0 || e->frameHeight <= 0)
        return false;
    uv[0] = e->sourceX * tw;
    uv[1] = e->sourceY * th;
    uv[2] = (e->sourceX + e->targetWidth) * tw;
    uv[3] = (e->sourceY + e->targetHeight) * th;
    uv[4] = e->targetX;
    uv[5] = e->targetY;
    uv[6] = static_cast<float>(e->sourceWidth) / e->frameWidth;
    uv[7] = static_cast<float>(e->sourceHeight) / e->frameHeight;
    return true;
}

// The first four values of EntryUVs; 0, 0, 1, 1 without a page entry.
void SetEntryUVs4(RValue* result, const TexturePageEntry* e)
{
    float uv8[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    EntryUVs(e, uv8);
    const float uv[4] = {uv8[0], uv8[1], uv8[2], uv8[3]};
    SetReals(result, uv);
}

BUILTIN(F_SpriteGetUVs)
{
    int frame;
    CSprite* s = Frame(self, argc, args, &frame, "sprite_get_uvs");
    if (s == nullptr)
        return;
    float uv[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    EntryUVs(s->ownsEntries ? nullptr : s->Entry(frame), uv);
    SetReals(result, uv);
}

const char kNoBackground[] = "Trying to get texture from non-existing background.";
const char kNoFont[] = "trying to get texture from non-existing font";

// The background or font of argument 0; null, reported, when missing.
const CBackground* BackgroundArg(const ArgReader& args)
{
    const CBackground* b = Background_Get(args.I(0));
    if (b == nullptr)
        Error_Report(kNoBackground, false);
    return b;
}

const CFontCV* FontArg(const ArgReader& args)
{
    const CFontCV* f = Font_Get(args.I(0));
    if (f == nullptr)
        Error_Report(kNoFont, false);
    return f;
}

// A texture value: the page entry when there is one, else the texture id.
RValue TextureValue(const TexturePageEntry* e, int textureId)
{
    return RValue_Ptr(e != nullptr ? const_cast<TexturePageEntry*>(e)
                                   : reinterpret_cast<void*>(static_cast<intptr_t>(textureId)));
}

BUILTIN(F_BackgroundGetUVs)
{
    BuiltinReader<2> a(argc, args);
    if (const CBackground* b = BackgroundArg(a))
        SetEntryUVs4(result, b->pageEntry);
}

BUILTIN(F_FontGetUVs)
{
    BuiltinReader<2> a(argc, args);
    if (const CFontCV* f = FontArg(a))
        SetEntryUVs4(result, f->pageEntry);
}

BUILTIN(F_BackgroundGetTexture)
{
    BuiltinReader<1> a(argc, args);
    if (const CBackground* b = BackgroundArg(a))
        *result = TextureValue(b->pageEntry, b->textureId);
}

BUILTIN(F_FontGetTexture)
{
    BuiltinReader<1> a(argc, args);
    if (const CFontCV* f = FontArg(a))
        *result = TextureValue(f->pageEntry, f->ownTexture);
}

const BuiltinRegistration kEntries[] = {
    {"sprite_get_uvs", F_SpriteGetUVs, 2, 1},
    {"background_get_uvs", F_BackgroundGetUVs, 2, 1},
    {"font_get_uvs", F_FontGetUVs, 2, 1},
    {"sprite_get_texture", F_SpriteGetTexture, 2, 1},
    {"background_get_texture", F_BackgroundGetTexture, 1, 1},
    {"font_get_texture", F_FontGetTexture, 1, 1},
};

}  // namespace

void Sprite_RegisterTextureFunctions() { Function_AddTable(kEntries); }
