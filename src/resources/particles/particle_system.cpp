// The particle system registry, particle creation and the emitters.
#include "resources/particles/particle_system.h"

#include <algorithm>

#include "core/console.h"
#include "core/random.h"
#include "resources/particles/particle_draw.h"
#include "resources/particles/particle_records.h"
#include "resources/particles/particle_type.h"

namespace {

// Particles of every system together, against the game's cap.
int64_t s_total = 0;

// Gives the particles of a system back to the game's count.
void Forget(const CParticleSystem* s)
{
    // Null is accepted, so callers can pass a lookup result directly. It reads the array's size
    // and so must run before the particles are removed.
    if (s != nullptr)
        s_total -= static_cast<int64_t>(s->particles.size());
}

// Destroyed emitters keep their slot, so an index within the array is not enough and inUse
// decides. The pointer is good only until the emitter array grows or is cleared.
CParticleEmitter* EmitterInUse(int32_t system, int32_t emitter)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || emitter < 0 || static_cast<size_t>(emitter) >= s->emitters.size())
        return nullptr;
    CParticleEmitter* e = &s->emitters[static_cast<size_t>(emitter)];
    return e->inUse ? e : nullptr;
}

// Room for `wanted` particles; the array at least doubles when it grows, so
// particles added one at a time cost amortised constant time.
void Reserve(CParticleSystem* s, size_t wanted)
{
    // Asking reserve for the exact size could reallocate on every single addition. At capacity 100
    // a request for 101 grows to 200.
    if (wanted > s->particles.capacity())
        s->particles.reserve(std::max(wanted, s->particles.capacity() * 2));
}

// How many of n particles the system may still take within the game's cap;
// reports the cap once per system.
int32_t Room(CParticleSystem* s, int32_t n)
{
    // With 999,990 particles alive, a request for 50 returns 10. During an update the system's own
    // spawn limit applies as well, which stops types that spawn each other from running on without
    // end.
    int64_t room = PARTICLE_GAME_MAX_PARTICLES - s_total;
    if (s->updating)
        room = std::min<int64_t>(room, PARTICLE_UPDATE_MAX_SPAWNS - static_cast<int64_t>(s->spawnedThisUpdate));
    room = std::max<int64_t>(room, 0);
    if (n > room) {
        if (!s->capReported)
            DebugConsole->Output("part_particles_create :: particle system is full, further particles are dropped\n");
        s->capReported = true;
        return static_cast<int32_t>(room);
    }
    return n;
}

// Appends up to n particles; returns the index of the first new one.
size_t Append(int32_t system, float x, float y, int32_t type, int32_t n)
{
    // SIZE_MAX means the request was refused or empty. A full game is different: n becomes 0 and
    // the current size is returned, which callers see as an empty range of new particles. Growing
    // the array moves it, so pointers to particles must not be kept across this call.
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        DebugConsole->Output("part_particles_create :: particle system does not exist!\n");
        return SIZE_MAX;
    }
    if (!ParticleType_Exists(type)) {
        DebugConsole->Output("part_particles_create :: particle type does not exist!\n");
        return SIZE_MAX;
    }
    if (n <= 0)
        return SIZE_MAX;
    n = Room(s, n);
    size_t first = s->particles.size();
    Reserve(s, first + static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        s->particles.emplace_back();
        Particle_Setup(x, y, type, &s->particles.back());
    }
    // Both counts go up by what was really added, after Room has cut n.
    s_total += n;
    if (s->updating)
        s->spawnedThisUpdate += n;
    return first;
}

}  // namespace

// Built on first call, so it does not depend on the order in which globals in different sources
// are initialised.
ParticleTable<CParticleSystem>& ParticleSystem_Table()
{
    static ParticleTable<CParticleSystem> table;
    return table;
}

CParticleSystem* ParticleSystem_Get(int32_t system) { return ParticleSystem_Table().Get(system); }

int32_t ParticleSystem_Create()
{
    int32_t id = ParticleSystem_Table().Create();
    ParticleSystem_Clear(id);
    return id;
}

void ParticleSystem_Destroy(int32_t system)
{
    // The count has to be given back while the record still exists.
    Forget(ParticleSystem_Get(system));
    ParticleSystem_Table().Destroy(system);
}

bool ParticleSystem_Exists(int32_t system) { return ParticleSystem_Get(system) != nullptr; }

void ParticleSystem_DeleteAll()
{
    ParticleSystem_Table().Clear();
    // With every system gone the total is simply zero, so there is no need to subtract them one by
    // one.
    s_total = 0;
}

// Resets the whole system to its defaults, including emitters, depth, position and draw order, but
// keeps its id. ParticleSystem_ClearParticles is the one that leaves the settings alone.
void ParticleSystem_Clear(int32_t system)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) {
        Forget(s);
        *s = CParticleSystem();
    }
}

void ParticleSystem_DrawOrder(int32_t system, bool oldestFirst)
{
    if (CParticleSystem* s = ParticleSystem_Get(system))
        s->oldestFirst = oldestFirst;
}

void ParticleSystem_Depth(int32_t system, float depth)
{
    if (CParticleSystem* s = ParticleSystem_Get(system))
        s->depth = depth;
}

void ParticleSystem_Position(int32_t system, float x, float y)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) {
        s->x = x;
        s->y = y;
    }
}

void ParticleSystem_AutomaticUpdate(int32_t system, bool on)
{
    if (CParticleSystem* s = ParticleSystem_Get(system))
        s->automaticUpdate = on;
}

void ParticleSystem_AutomaticDraw(int32_t system, bool on)
{
    if (CParticleSystem* s = ParticleSystem_Get(system))
        s->automaticDraw = on;
}

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t n) { Append(system, x, y, type, n); }

// Setup gives each particle its own colour first, and this overwrites it afterwards. New particles
// are at the end of the array, so everything from first onwards belongs to this call.
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t n)
{
    size_t first = Append(system, x, y, type, n);
    if (first == SIZE_MAX)
        return;
    CParticleSystem* s = ParticleSystem_Get(system);
    for (size_t i = first; i < s->particles.size(); ++i)
        s->particles[i].colour = colour;
}

void ParticleSystem_ClearParticles(int32_t system)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) {
        Forget(s);
        s->particles.clear();
        // Clearing alone would keep the memory of the largest burst so far.
        s->particles.shrink_to_fit();
        // Lets the cap be reported again the next time it is reached.
        s->capReported = false;
    }
}

// For code that takes particles out of a system's array itself. If it is not told, the total stays
// too high and Room starts refusing particles early.
void ParticleSystem_Removed(size_t n) { s_total -= static_cast<int64_t>(n); }

int64_t ParticleSystem_TotalCount() { return s_total; }

int32_t ParticleSystem_Count(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    return s == nullptr ? 0 : static_cast<int32_t>(s->particles.size());
}

void ParticleSystem_UpdateAll()
{
    ParticleTable<CParticleSystem>& table = ParticleSystem_Table();
    // The count is read again on each pass and empty slots are skipped, so gaps left by destroyed
    // systems do no harm.
    for (int32_t i = 0; i < table.Count(); ++i) {
        CParticleSystem* s = table.Get(i);
        if (s != nullptr && s->automaticUpdate)
            ParticleSystem_Update(i);
    }
}

// Takes the lowest free slot: with 0 and 2 in use and 1 destroyed, it returns 1. An old id may
// therefore come to name a new emitter.
int32_t ParticleEmitter_Create(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr)
        return -1;
    size_t i = 0;
    while (i < s->emitters.size() && s->emitters[i].inUse)
        ++i;
    if (i == s->emitters.size())
        s->emitters.emplace_back();
    // A reused slot still holds the settings of its former emitter, so it is reset before being
    // marked.
    s->emitters[i] = CParticleEmitter();
    s->emitters[i].inUse = true;
    return static_cast<int32_t>(i);
}

// Only marks the slot as free. Erasing it would shift the later emitters and change their ids.
void ParticleEmitter_Destroy(int32_t system, int32_t emitter)
{
    if (CParticleEmitter* e = EmitterInUse(system, emitter))
        e->inUse = false;
}

void ParticleEmitter_DestroyAll(int32_t system)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) {
        s->emitters.clear();
        s->emitters.shrink_to_fit();
    }
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return EmitterInUse(system, emitter) != nullptr; }

void ParticleEmitter_Clear(int32_t system, int32_t emitter)
{
    if (CParticleEmitter* e = EmitterInUse(system, emitter)) {
        *e = CParticleEmitter();
        // The reset above also cleared the mark, and without this line the emitter would count as
        // destroyed.
        e->inUse = true;
    }
}

void ParticleEmitter_Region(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax, int32_t shape,
                            int32_t distribution)
{
    if (CParticleEmitter* e = EmitterInUse(system, emitter)) {
        e->xmin = xmin;
        e->xmax = xmax;
        e->ymin = ymin;
        e->ymax = ymax;
        e->shape = shape;
        e->distribution = distribution;
    }
}

void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        DebugConsole->Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    if (emitter < 0 || static_cast<size_t>(emitter) >= s->emitters.size())
        return;
    s->emitters[static_cast<size_t>(emitter)].streamType = type;
    s->emitters[static_cast<size_t>(emitter)].streamNumber = number;
}

// Makes n particles at random points of the emitter's region. A negative n is a chance instead of
// a count: -5 makes one particle when Random_Int(5) gives 0, and otherwise none.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t n)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    CParticleEmitter* found = EmitterInUse(system, emitter);
    if (found == nullptr)
        return;
    const CParticleEmitter e = *found;  // the array may move while particles are made
    if (n < 0) {
        // INT32_MIN has no positive counterpart, and negating it would overflow, so the largest
        // integer stands in for it.
        if (Random_Int(n == INT32_MIN ? INT32_MAX : -n) != 0)
            return;
        n = 1;
    }
    if (n == 0)
        return;
    // Cutting n once here avoids drawing positions for particles that would only be dropped.
    n = Room(s, n);
    // Space is set aside only for a type that exists, since otherwise no particle will be added.
    if (ParticleType_Exists(type))
        Reserve(s, s->particles.size() + static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        float u, v;
        // Draws a point in the unit square and starts over until it lies inside the shape, so both
        // coordinates are fresh on each try.
        for (;;) {
            u = Particle_RandomInRange(0, 1, e.distribution);
            v = Particle_RandomInRange(0, 1, e.distribution);
            // For distribution 2 one coordinate, picked at random, is drawn again with
            // distribution 0. Shape 3 is left out because it uses only u.
            if (e.distribution == 2 && e.shape != 3) {
                if (static_cast<float>(Random_Real(1)) < 0.5f)
                    u = Particle_RandomInRange(0, 1, 0);
                else
                    v = Particle_RandomInRange(0, 1, 0);
            }
            // Shape 1 keeps the circle of radius 0.5 around the centre: (0.9, 0.9) gives 0.16 +
            // 0.16 = 0.32, above 0.25, and is drawn again. A region that is not square stretches
            // it to an ellipse.
            if (e.shape == 1 && (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) > 0.25f)
                continue;
            // Shape 2 keeps a diamond that touches the middle of each side: (0.9, 0.9) gives 0.8,
            // above 0.5, and is rejected.
            if (e.shape == 2 && std::abs(u - 0.5f) + std::abs(v - 0.5f) > 0.5f)
                continue;
            // Equal coordinates put the point on the line from (xmin, ymin) to (xmax, ymax).
            if (e.shape == 3)
                v = u;
            break;
        }
        // Maps the unit square to the region: u = 0.25 between 100 and 300 gives x = 150.
        ParticleSystem_CreateParticles(system, e.xmin + (e.xmax - e.xmin) * u, e.ymin + (e.ymax - e.ymin) * v, type, 1);
    }
}

void Particle_Init()
{
    ParticleType_DeleteAll();
    ParticleSystem_DeleteAll();
}

// Empties both registries as Particle_Init does, and also releases the shape textures, which
// shapes cannot be drawn without until they are made again.
void Particle_Free()
{
    ParticleType_DeleteAll();
    ParticleSystem_DeleteAll();
    Particle_FreeTextures();
}
