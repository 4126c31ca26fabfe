// Particle actions over one shared action particle system with sixteen
// particle-type slots and sixteen emitter slots. They call the particle
// operations with the numbers converted as the part_* built-ins convert
// them (ids and counts rounded, reals in single precision). A slot outside
// 0..15 is reported and the action does nothing more.
#include "resources/particles/effect.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "world/builtins/action_builtins.h"

namespace {

struct ActionParticleState {
    ActionParticleState()
    {
        for (int32_t i = 0; i < ACTION_PARTICLE_SLOTS; ++i)
            types[i] = emitters[i] = -1;
    }
    int32_t system = -1;
    int32_t types[ACTION_PARTICLE_SLOTS];
    int32_t emitters[ACTION_PARTICLE_SLOTS];
};
ActionParticleState s_state;

bool SlotInRange(int32_t slot) { return slot >= 0 && slot < ACTION_PARTICLE_SLOTS; }

bool TypeSlot(int32_t slot)
{
    if (SlotInRange(slot))
        return true;
    Error_Report("Particle type slot must be between 0 and 15.", false);
    return false;
}

bool EmitterSlot(int32_t slot)
{
    if (SlotInRange(slot))
        return true;
    Error_Report("Particle emitter slot must be between 0 and 15.", false);
    return false;
}

// The particle operations' rules for an id or count and for a real.
int32_t Id(double v) { return Args_RoundToInt32(v); }
float Single(double v) { return static_cast<float>(v); }

// The system, created first when there is none; false when none exists.
bool EnsureSystem()
{
    if (s_state.system < 0)
        s_state.system = ParticleSystem_Create();
    return s_state.system >= 0;
}

// The particle type of a checked slot, created when the slot holds none;
// -1 without a system or particle types.
int32_t EnsureType(int32_t slot)
{
    if (!EnsureSystem())
        return -1;
    if (s_state.types[slot] < 0)
        s_state.types[slot] = ParticleType_Create();
    return s_state.types[slot];
}

// The type of a type-slot argument, or -1 (a wrong slot is reported).
int32_t HeldType(int32_t slot) { return TypeSlot(slot) ? s_state.types[slot] : -1; }

// The type a type action works on: the slot's, created when it holds none;
// -1 for a wrong slot (reported) or without particle types.
double SlotType(int32_t slot) { return TypeSlot(slot) ? EnsureType(slot) : -1; }

// A type action of one operation with two reals: (slot, a, b).
void TypeOperation(void (*operation)(double type, double a, double b), int argc, RValue* args)
{
    BuiltinReader<3> a(argc, args);
    int32_t slot = a.I(0);
    double first = a.R(1), second = a.R(2);
    double t = SlotType(slot);
    if (t >= 0)
        operation(t, first, second);
}

}  // namespace

void ActionParticles_Reset() { s_state = ActionParticleState(); }

int32_t ActionParticles_System() { return s_state.system; }
int32_t ActionParticles_Type(int32_t slot) { return SlotInRange(slot) ? s_state.types[slot] : -1; }
int32_t ActionParticles_Emitter(int32_t slot) { return SlotInRange(slot) ? s_state.emitters[slot] : -1; }

BUILTIN(F_ActionPartsystCreate)
{
    BuiltinReader<1> a(argc, args);
    double depth = a.R(0);
    if (!EnsureSystem())
        return;
    ParticleSystem_Clear(s_state.system);
    ParticleSystem_Depth(s_state.system, Single(depth));
    for (int32_t i = 0; i < ACTION_PARTICLE_SLOTS; ++i)
        s_state.types[i] = s_state.emitters[i] = -1;
}

BUILTIN(F_ActionPartsystDestroy)
{
    if (s_state.system >= 0)
        ParticleSystem_Destroy(s_state.system);
    s_state.system = -1;
}

BUILTIN(F_ActionPartsystClear)
{
    if (s_state.system >= 0)
        ParticleSystem_ClearParticles(s_state.system);
}

BUILTIN(F_ActionParttypeCreateOld)
{
    BuiltinReader<6> a(argc, args);
    int32_t slot = a.I(0), shape = a.I(1);
    double sizeMin = a.R(2), sizeMax = a.R(3), c1 = a.I(4), c2 = a.I(5);
    double t = SlotType(slot);
    if (t < 0)
        return;
    ParticleType_Shape(Id(t), shape);
    ParticleType_Size(Id(t), Single(sizeMin), Single(sizeMax), 0, 0);
    ParticleType_Colour2(Id(t), Id(c1), Id(c2));
}

BUILTIN(F_ActionParttypeCreate)
{
    BuiltinReader<6> a(argc, args);
    int32_t slot = a.I(0), shape = a.I(1), sprite = a.I(2);
    double sizeMin = a.R(3), sizeMax = a.R(4), sizeIncrement = a.R(5);
    double t = SlotType(slot);
    if (t < 0)
        return;
    ParticleType_Shape(Id(t), shape);
    ParticleType_Sprite(Id(t), sprite, true, false, false);
    ParticleType_Size(Id(t), Single(sizeMin), Single(sizeMax), Single(sizeIncrement), 0);
}

BUILTIN(F_ActionParttypeColor)
{
    BuiltinReader<6> a(argc, args);
    int32_t slot = a.I(0), kind = a.I(1);
    double c1 = a.I(2), c2 = a.I(3), alphaStart = a.R(4), alphaEnd = a.R(5);
    double t = SlotType(slot);
    if (t < 0)
        return;
    (kind != 0 ? ParticleType_Colour2 : ParticleType_ColourMix)(Id(t), Id(c1), Id(c2));
    ParticleType_Alpha2(Id(t), Single(alphaStart), Single(alphaEnd));
}

BUILTIN(F_ActionParttypeLife)
{
    TypeOperation([](double t, double min, double max) { ParticleType_Life(Id(t), Id(min), Id(max)); }, argc, args);
}

BUILTIN(F_ActionParttypeSpeed)
{
    BuiltinReader<6> a(argc, args);
    int32_t slot = a.I(0);
    double speedMin = a.R(1), speedMax = a.R(2), dirMin = a.R(3), dirMax = a.R(4), friction = a.R(5);
    double t = SlotType(slot);
    if (t < 0)
        return;
    ParticleType_Speed(Id(t), Single(speedMin), Single(speedMax), Single(-friction), 0);
    ParticleType_Direction(Id(t), Single(dirMin), Single(dirMax), 0, 0);
}

BUILTIN(F_ActionParttypeGravity)
{
    TypeOperation([](double t, double amount, double direction) { ParticleType_Gravity(Id(t), Single(amount), Single(direction)); },
                  argc, args);
}

BUILTIN(F_ActionParttypeSecondary)
{
    BuiltinReader<5> a(argc, args);
    int32_t slot = a.I(0), stepSlot = a.I(1), stepCount = a.I(2), deathSlot = a.I(3), deathCount = a.I(4);
    if (!TypeSlot(stepSlot) || !TypeSlot(deathSlot))
        return;
    double t = SlotType(slot);
    if (t < 0)
        return;
    ParticleType_Step(Id(t), stepCount, HeldType(stepSlot));
    ParticleType_Death(Id(t), deathCount, HeldType(deathSlot));
}

BUILTIN(F_ActionPartemitCreate)
{
    BuiltinReader<6> a(argc, args);
    int32_t slot = a.I(0), shape = a.I(1);
    double xmin = a.R(2), xmax = a.R(3), ymin = a.R(4), ymax = a.R(5);
    if (!EmitterSlot(slot) || !EnsureSystem())
        return;
    if (s_state.emitters[slot] < 0)
        s_state.emitters[slot] = ParticleEmitter_Create(s_state.system);
    if (s_state.emitters[slot] < 0)
        return;
    ParticleEmitter_Region(s_state.system, s_state.emitters[slot], Single(xmin), Single(xmax), Single(ymin), Single(ymax),
                           shape, 0);
}

BUILTIN(F_ActionPartemitDestroy)
{
    BuiltinReader<1> a(argc, args);
    int32_t slot = a.I(0);
    if (!EmitterSlot(slot) || s_state.emitters[slot] < 0)
        return;
    if (EnsureSystem())
        ParticleEmitter_Destroy(s_state.system, s_state.emitters[slot]);
    s_state.emitters[slot] = -1;
}

namespace {

void Emit(void (*operation)(int32_t system, int32_t emitter, int32_t type, int32_t number), int argc, RValue* args)
{
    BuiltinReader<3> a(argc, args);
    int32_t slot = a.I(0), typeSlot = a.I(1);
    double number = a.R(2);
    if (!EmitterSlot(slot) || !TypeSlot(typeSlot))
        return;
    if (s_state.emitters[slot] < 0) {
        Error_Report("The particle emitter must first be created.", false);
        return;
    }
    if (!EnsureSystem())
        return;
    operation(s_state.system, s_state.emitters[slot], s_state.types[typeSlot], Id(number));
}

}  // namespace

BUILTIN(F_ActionPartemitBurst) { Emit(ParticleEmitter_Burst, argc, args); }
BUILTIN(F_ActionPartemitStream) { Emit(ParticleEmitter_Stream, argc, args); }

// The built-in effect at the position (relative while the flag is on),
// below the instances when `where` is true, above them otherwise.
BUILTIN(F_ActionEffect)
{
    BuiltinReader<6> a(argc, args);
    int32_t kind = a.I(0);
    float x = a.F(1), y = a.F(2);
    int32_t size = a.I(3), colour = a.I(4);
    bool below = a.B(5);
    CInstance* me = Action_Self(self);
    Effect_Create(below, kind, Single(Action_RelX(me, x)), Single(Action_RelY(me, y)), size, colour);
}
