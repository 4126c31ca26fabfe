// Particles drawn with a sprite frame: one textured quad per qualifying
// particle, all in one batch request (split only where a request would
// pass the batch's vertex limit).
#include <algorithm>
#include <cmath>

#include "physics/fluid/fluid_system.h"
#include "physics/physics_hooks.h"
#include "physics/physics_world.h"

namespace {

// Draws particles as textured quads written straight into vertex memory from the renderer hooks.
// DrawParticles uses each particle's own colour, while DrawParticlesExt adds scale, rotation and
// one colour for all; both go through DrawWith. That counts the qualifying particles, then
// requests and fills batches of six vertices per particle. Counting and filling must use the same
// Qualifies test, because the filling loop relies on the count to stop.
struct ParticleVertex {
    float x, y, z;
    uint32_t colour;  // ARGB
    float u, v;
};
static_assert(sizeof(ParticleVertex) == 24, "batch vertex layout");

struct DrawStyle {
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
    // Switches on the rotation and the shared colour; the scales apply either way.
    bool ext = false;
    uint32_t colour = 0;  // ARGB of the extended form
};

bool Qualifies(const CFluidSystem& s, int32_t i, uint32_t typeFlags, int32_t category)
{
    // A particle without flags passes any type filter and category 0 accepts every particle. Flags
    // of 6 pass a filter of 2 but not one of 1.
    return (s.flags[i] == 0 || (s.flags[i] & typeFlags) != 0) && (category == 0 || s.userData[i] == category);
}

uint32_t OwnColour(const ParticleColour& c)
{
    return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

void DrawWith(const CPhysicsWorld& world, uint32_t typeFlags, int32_t category, int32_t sprite, int32_t frame,
              const DrawStyle& style)
{
    const PhysicsHooks& hooks = g_PhysicsHooks;
    PhysicsSpriteFrame f;
    if (!hooks.spriteFrame(sprite, frame, &f))
        return;
    const CFluidSystem& s = world.Particles();
    int32_t drawn = 0;
    for (int32_t i = 0; i < s.Count(); ++i)
        drawn += Qualifies(s, i, typeFlags, category) ? 1 : 0;
    if (drawn == 0)
        return;
    // Corner offsets from the particle, rotated once for all particles.
    float left = f.left * style.xscale, top = f.top * style.yscale;
    float right = left + f.width * style.xscale, bottom = top + f.height * style.yscale;
    float ox[4] = {left, right, right, left}, oy[4] = {top, top, bottom, bottom};
    if (style.ext && std::fabs(style.angle) >= 0.001f) {
        float c = std::cos(style.angle), sn = std::sin(style.angle);
        for (int k = 0; k < 4; ++k) {
            float x = ox[k], y = oy[k];
            // At a quarter turn the offset (1, 0) becomes (0, -1).
            ox[k] = x * c + y * sn;
            oy[k] = -x * sn + y * c;
        }
    }
    const float us[4] = {f.u0, f.u1, f.u1, f.u0}, vs[4] = {f.v0, f.v0, f.v1, f.v1};
    // Two triangles, 0-1-2 and 2-3-0, that share a diagonal.
    static const int kCorner[6] = {0, 1, 2, 2, 3, 0};
    // Rounds down to whole particles: a limit of 100 vertices gives 16 per request. The minimum of
    // 1 below keeps the loop advancing when the limit is under 6.
    int32_t perRequest = hooks.maxBatchVertices() / 6;
    perRequest = std::max(perRequest, 1);
    const float inverse = 1.0f / world.scale;
    int32_t next = 0;
    while (drawn > 0) {
        int32_t batch = std::min(drawn, perRequest);
        float depth = 0.0f;
        auto* v = static_cast<ParticleVertex*>(hooks.allocTexturedVertices(f.texture, 6 * batch, &depth));
        // Gives up on the remaining particles; batches already filled stay as they are.
        if (v == nullptr)
            return;
        // next runs on across batches and also steps over particles that do not qualify. It needs
        // no bound of its own, since drawn is the number of matches still ahead.
        for (int32_t written = 0; written < batch; ++next) {
            if (!Qualifies(s, next, typeFlags, category))
                continue;
            float px = s.positions[next].x * inverse, py = s.positions[next].y * inverse;
            uint32_t colour = style.ext ? style.colour : OwnColour(s.colours[next]);
            for (int k = 0; k < 6; ++k) {
                int c = kCorner[k];
                *v++ = ParticleVertex{px + ox[c], py + oy[c], depth, colour, us[c], vs[c]};
            }
            ++written;
        }
        drawn -= batch;
    }
}

}  // namespace

void CPhysicsWorld::DrawParticles(uint32_t typeFlags, int32_t category, int32_t sprite, int32_t frame) const
{
    DrawWith(*this, typeFlags, category, sprite, frame, DrawStyle{});
}

void CPhysicsWorld::DrawParticlesExt(uint32_t typeFlags, int32_t category, int32_t sprite, int32_t frame, float xscale,
                                     float yscale, float angle, int32_t colour, float alpha) const
{
    DrawStyle style;
    style.xscale = xscale;
    style.yscale = yscale;
    style.angle = angle;
    style.ext = true;
    float a = alpha * 255.0f;
    // Limits the value before the cast: 0.5 gives 127, and a negative or NaN alpha gives 0.
    uint32_t alphaByte = a >= 255.0f ? 255u : (a > 0.0f ? static_cast<uint32_t>(a) : 0u);
    uint32_t c = static_cast<uint32_t>(colour);
    // Swaps red and blue, from 0xBBGGRR to ARGB: 0x0000FF at alpha 1 becomes 0xFFFF0000.
    style.colour = alphaByte << 24 | (c & 0xFF) << 16 | ((c >> 8) & 0xFF) << 8 | ((c >> 16) & 0xFF);
    DrawWith(*this, typeFlags, category, sprite, frame, style);
}
