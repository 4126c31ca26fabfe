// Drawing a particle system: sprite particles through the sprite's frames,
// shape particles as six vertices of the open batch with the shape texture.
#include "resources/particles/particle_draw.h"

#include <algorithm>
#include <cmath>

#include "graphics/batch.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/textured_quad.h"
#include "resources/particles/particle_records.h"
#include "resources/particles/particle_system.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"

namespace {

// One string per shape, two hex digits of alpha per pixel, so each must hold at least 64 * 64 * 2
// = 8192 digits.
const char* const kShapeAlpha[PARTICLE_SHAPE_COUNT] = {
#include "resources/particles/particle_shapes.inc"
};

// Filled by Particle_CreateTextures. The device that made them is remembered next to them, because
// the pointers mean nothing to another device.
DeviceTexture* s_textures[PARTICLE_SHAPE_COUNT] = {};
IRenderDevice* s_textureDevice = nullptr;

// Accepts only 0-9 and lowercase a-f; an uppercase digit would give a negative value.
int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// Particle colours keep red in the lowest byte, while the vertex wants alpha, red, green, blue
// from the top down. Colour 0x0000FF at alpha 1 becomes 0xFFFF0000. Alpha is clamped before the
// cast, as converting an out-of-range float to an integer is undefined; 0.5 gives 127.
uint32_t VertexColour(const CParticle& p)
{
    float a = p.alpha * 255.0f;
    uint32_t alpha = a >= 255.0f ? 255u : (a > 0.0f ? static_cast<uint32_t>(a) : 0u);
    uint32_t c = static_cast<uint32_t>(p.colour);
    uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return alpha << 24 | r << 16 | g << 8 | b;
}

void DrawShape(const CParticleSystem& s, const CParticleType& t, const CParticle& p, float angle, float size)
{
    DeviceTexture* texture = Particle_ShapeTexture(t.shape);
    if (texture == nullptr)
        return;
    // The centre is cut to whole pixels, dropping the fraction towards zero: 10.7 becomes 10. The
    // corner offsets keep their fractions.
    float X = std::trunc(p.x + s.x), Y = std::trunc(p.y + s.y);
    // 32 is half the 64-pixel texture, so size 1 at scale 1 draws it at its own size.
    float hw = 32.0f * t.xscale * size, hh = 32.0f * t.yscale * size;
    float ox[4] = {-hw, hw, hw, -hw}, oy[4] = {-hh, -hh, hh, hh};
    float vx[4], vy[4];
    // Angles within 0.01 degrees of zero skip the rotation.
    if (std::fabs(angle) < 0.01f) {
        for (int i = 0; i < 4; ++i) {
            vx[i] = X + ox[i];
            vy[i] = Y + oy[i];
        }
    } else {
        // Degrees to radians. As y grows downwards, positive angles turn counter-clockwise: at 90
        // degrees the offset (32, 0) becomes (0, -32).
        float a = angle * 0.017453292f;
        float c = Particle_Cos(a), sn = Particle_Sin(a);
        for (int i = 0; i < 4; ++i) {
            vx[i] = X + ox[i] * c + oy[i] * sn;
            vy[i] = Y - ox[i] * sn + oy[i] * c;
        }
    }
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, texture, VF_POS_COLOUR_UV, 6));
    if (v == nullptr)
        return;
    const uint32_t colour = VertexColour(p);
    const QuadCorners q = {{vx[0], vx[1], vx[2], vx[3]}, {vy[0], vy[1], vy[2], vy[3]}, {0, 1, 1, 0}, {0, 0, 1, 1},
                           {colour, colour, colour, colour}};
    // The quad takes the current 2D depth, which ParticleSystem_DrawDeeperThan sets before it
    // draws.
    TexQuad_Write(v, q, GR_3D_GetDepth());
}

// Draws one particle; false ends the walk.
bool DrawParticle(const CParticleSystem& s, const CParticle& p, bool* additive)
{
    // A particle whose type was deleted is skipped without ending the walk, so the others still
    // draw.
    const CParticleType* t = ParticleType_Get(p.type);
    if (t == nullptr)
        return true;
    if (p.life <= 0)
        return false;
    CSprite* sprite = Sprite_Exists(t->sprite) ? Sprite_Get(t->sprite) : nullptr;
    if (sprite == nullptr && (t->shape < 0 || t->shape >= PARTICLE_SHAPE_COUNT))
        return false;
    if (sprite != nullptr && sprite->frameCount <= 0)
        return false;
    // Widened to 64 bits so that the sums below and age * frameCount cannot overflow.
    int64_t age = p.age, seed = p.seed;
    // The wiggle repeats every 16 steps, and the seed shifts each particle within that cycle.
    // Angle uses twice the seed, so it is not locked to size: age 5 and seed 7 give 19 % 16 / 4 =
    // 0.75 here and 12 / 4 = 3 for size.
    float angle = p.orientation + (t->orientationRelative ? p.direction : 0.0f) +
                  t->orientationWiggle * Particle_Wiggle(static_cast<float>((age + 2 * seed) % 16) / 4.0f);
    float size = p.size + t->sizeWiggle * Particle_Wiggle(static_cast<float>((age + seed) % 16) / 4.0f);
    // The blend mode is set only when it differs from that of the last drawn particle, so a run of
    // equal types costs one change.
    if (t->additive != *additive) {
        GR_State_SetBlendMode(t->additive ? 1 : 0);
        *additive = t->additive;
    }
    if (sprite == nullptr) {
        DrawShape(s, *t, p, angle, size);
        return true;
    }
    int64_t frame = p.startFrame;
    // Stretching spreads the animation over the whole life: age 25 of 100 with 8 frames adds 2.
    // Otherwise it advances one frame a step.
    if (t->animate)
        frame += t->stretch ? (p.life > 0 ? age * sprite->frameCount / p.life : 0) : age;
    sprite->DrawExt(static_cast<int>(frame % INT32_MAX), p.x + s.x, p.y + s.y, t->xscale * size, t->yscale * size, angle,
                    p.colour, p.alpha);
    return true;
}

}  // namespace

// The index is not checked here: shape must be 0..13 and out must have room for 4096 pixels. The
// digits "80" give 0x80FFFFFF.
void Particle_ShapePixels(int32_t shape, uint32_t* out)
{
    const char* hex = kShapeAlpha[shape];
    for (int i = 0; i < 64 * 64; ++i)
        out[i] = static_cast<uint32_t>(HexDigit(hex[2 * i]) << 4 | HexDigit(hex[2 * i + 1])) << 24 | 0xFFFFFFu;
}

void Particle_CreateTextures()
{
    // Releases an earlier set first, so that making the textures again does not leak them.
    Particle_FreeTextures();
    IRenderDevice* device = &Render_Device();
    // One buffer serves all shapes and is overwritten for the next, so CreateTexture has to be
    // finished with the pixels when it returns.
    std::vector<uint32_t> pixels(64 * 64);
    for (int32_t s = 0; s < PARTICLE_SHAPE_COUNT; ++s) {
        Particle_ShapePixels(s, pixels.data());
        s_textures[s] = device->CreateTexture(64, 64, pixels.data());
    }
    s_textureDevice = device;
}

void Particle_FreeTextures()
{
    for (DeviceTexture*& t : s_textures) {
        // Textures go back only to the device that made them. If the device has changed since, the
        // pointers are merely dropped.
        if (t != nullptr && s_textureDevice == &Render_Device())
            s_textureDevice->FreeTexture(t);
        t = nullptr;
    }
    s_textureDevice = nullptr;
}

DeviceTexture* Particle_ShapeTexture(int32_t shape)
{
    if (shape < 0 || shape >= PARTICLE_SHAPE_COUNT || s_textureDevice != &Render_Device())
        return nullptr;
    return s_textures[shape];
}

void ParticleSystem_Draw(int32_t system)
{
    const CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr)
        return;
    bool interpolation = GR_State_GetInterpolation();
    bool additive = false;
    size_t n = s->particles.size();
    for (size_t k = 0; k < n; ++k) {
        // Particles are appended as they are made, so the index order is the age order.
        const CParticle& p = s->particles[s->oldestFirst ? k : n - 1 - k];
        if (!DrawParticle(*s, p, &additive))
            break;
    }
    GR_State_SetBlendMode(0);
    GR_State_SetInterpolation(interpolation);
}

// Starting from infinity lets every finite depth count as below.
float ParticleSystem_MaxDepth() { return ParticleSystem_NextDepthBelow(INFINITY); }

// The strict comparison lets a caller feed each result back in and visit every distinct depth
// once, from deepest to nearest.
float ParticleSystem_NextDepthBelow(float depth)
{
    float best = PARTICLE_NO_DEPTH;
    const ParticleTable<CParticleSystem>& table = ParticleSystem_Table();
    for (int32_t i = 0; i < table.Count(); ++i) {
        const CParticleSystem* s = table.Get(i);
        if (s != nullptr && s->automaticDraw && s->depth < depth && s->depth > best)
            best = s->depth;
    }
    return best;
}

void ParticleSystem_DrawAtDepth(float depth)
{
    const ParticleTable<CParticleSystem>& table = ParticleSystem_Table();
    for (int32_t i = 0; i < table.Count(); ++i) {
        const CParticleSystem* s = table.Get(i);
        if (s != nullptr && s->automaticDraw && std::fabs(s->depth - depth) < 0.01f)
            ParticleSystem_Draw(i);
    }
}

// With systems at 100, 50 and 0 and the next item at 50, this draws 100 and leaves *depth at 50;
// with systemsFirst it draws 50 too and leaves 0. When no system is left the depth becomes -1e9,
// which ends the loop.
void ParticleSystem_DrawDeeperThan(float* depth, float next, bool systemsFirst)
{
    constexpr float kLowestDrawnDepth = -1e8f;
    while (*depth > kLowestDrawnDepth && (next < *depth || (systemsFirst && next == *depth))) {
        // Only the drawing depth is capped. The order still follows the real depth, so the effect
        // system at 100000 sorts behind one at 20000 though both draw at 11000.
        GR_3D_SetDepth(std::min(*depth, 11000.0f));
        ParticleSystem_DrawAtDepth(*depth);
        *depth = ParticleSystem_NextDepthBelow(*depth);
    }
}
