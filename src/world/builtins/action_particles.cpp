// Particle actions over one shared action particle system with sixteen
// particle-type slots and sixteen emitter slots. The particle operations
// are reached through their registered built-ins (part_system_create ...);
// a built-in that is not registered answers -1, as for a missing system. A
// slot outside 0..15 is reported and the action does nothing more.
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

// A particle built-in's real result; -1 when it is not registered.
double CallForIndex(const char* name, std::initializer_list<double> reals)
{
    RValue result = RValue_Real(-1.0);
    if (!Action_CallBuiltin(name, nullptr, nullptr, reals, &result))
        return -1;
    double value = RValue_Kind(result) == VALUE_REAL ? result.val : -1.0;
    RValue_Clear(&result);
    return value;
}

void Call(const char* name, std::initializer_list<double> reals) { Action_CallBuiltin(name, nullptr, nullptr, reals); }

// The system, created first when there is none; false when none exists.
bool EnsureSystem()
{
    if (s_state.system < 0)
        s_state.system = static_cast<int32_t>(CallForIndex("part_system_create", {}));
    return s_state.system >= 0;
}

// The particle type of a checked slot, created when the slot holds none;
// -1 without a system or particle types.
int32_t EnsureType(int32_t slot)
{
    if (!EnsureSystem())
        return -1;
    if (s_state.types[slot] < 0)
        s_state.types[slot] = static_cast<int32_t>(CallForIndex("part_type_create", {}));
    return s_state.types[slot];
}

// The type of a type-slot argument, or -1 (a wrong slot is reported).
int32_t HeldType(int32_t slot) { return TypeSlot(slot) ? s_state.types[slot] : -1; }

// The type a type action works on: the slot's, created when it holds none;
// -1 for a wrong slot (reported) or without particle types.
double SlotType(int32_t slot) { return TypeSlot(slot) ? EnsureType(slot) : -1; }

// A type action of one operation with two reals: (slot, a, b).
void TypeOperation(const char* operation, int argc, RValue* args)
{
    BuiltinReader<3> a(argc, args);
    int32_t slot = a.I(0);
    double first = a.R(1), second = a.R(2);
    double t = SlotType(slot);
    if (t >= 0)
        Call(operation, {t, first, second});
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
    Call("part_system_clear", {static_cast<double>(s_state.system)});
    Call("part_system_depth", {static_cast<double>(s_state.system), depth});
    for (int32_t i = 0; i < ACTION_PARTICLE_SLOTS; ++i)
        s_state.types[i] = s_state.emitters[i] = -1;
}

BUILTIN(F_ActionPartsystDestroy)
{
    if (s_state.system >= 0)
        Call("part_system_destroy", {static_cast<double>(s_state.system)});
    s_state.system = -1;
}

BUILTIN(F_ActionPartsystClear)
{
    if (s_state.system >= 0)
        Call("part_particles_clear", {static_cast<double>(s_state.system)});
}

BUILTIN(F_ActionParttypeCreateOld)
{
    BuiltinReader<6> a(argc, args);
    int32_t slot = a.I(0), shape = a.I(1);
    double sizeMin = a.R(2), sizeMax = a.R(3), c1 = a.I(4), c2 = a.I(5);
    double t = SlotType(slot);
    if (t < 0)
        return;
    Call("part_type_shape", {t, static_cast<double>(shape)});
    Call("part_type_size", {t, sizeMin, sizeMax, 0, 0});
    Call("part_type_color2", {t, c1, c2});
}

BUILTIN(F_ActionParttypeCreate)
{
    BuiltinReader<6> a(argc, args);
    int32_t slot = a.I(0), shape = a.I(1), sprite = a.I(2);
    double sizeMin = a.R(3), sizeMax = a.R(4), sizeIncrement = a.R(5);
    double t = SlotType(slot);
    if (t < 0)
        return;
    Call("part_type_shape", {t, static_cast<double>(shape)});
    Call("part_type_sprite", {t, static_cast<double>(sprite), 1, 0, 0});
    Call("part_type_size", {t, sizeMin, sizeMax, sizeIncrement, 0});
}

BUILTIN(F_ActionParttypeColor)
{
    BuiltinReader<6> a(argc, args);
    int32_t slot = a.I(0), kind = a.I(1);
    double c1 = a.I(2), c2 = a.I(3), alphaStart = a.R(4), alphaEnd = a.R(5);
    double t = SlotType(slot);
    if (t < 0)
        return;
    Call(kind != 0 ? "part_type_color2" : "part_type_color_mix", {t, c1, c2});
    Call("part_type_alpha2", {t, alphaStart, alphaEnd});
}

BUILTIN(F_ActionParttypeLife) { TypeOperation("part_type_life", argc, args); }

BUILTIN(F_ActionParttypeSpeed)
{
    BuiltinReader<6> a(argc, args);
    int32_t slot = a.I(0);
    double speedMin = a.R(1), speedMax = a.R(2), dirMin = a.R(3), dirMax = a.R(4), friction = a.R(5);
    double t = SlotType(slot);
    if (t < 0)
        return;
    Call("part_type_speed", {t, speedMin, speedMax, -friction, 0});
    Call("part_type_direction", {t, dirMin, dirMax, 0, 0});
}

BUILTIN(F_ActionParttypeGravity) { TypeOperation("part_type_gravity", argc, args); }

BUILTIN(F_ActionParttypeSecondary)
{
    BuiltinReader<5> a(argc, args);
    int32_t slot = a.I(0), stepSlot = a.I(1), stepCount = a.I(2), deathSlot = a.I(3), deathCount = a.I(4);
    if (!TypeSlot(stepSlot) || !TypeSlot(deathSlot))
        return;
    double t = SlotType(slot);
    if (t < 0)
        return;
    Call("part_type_step", {t, static_cast<double>(stepCount), static_cast<double>(HeldType(stepSlot))});
    Call("part_type_death", {t, static_cast<double>(deathCount), static_cast<double>(HeldType(deathSlot))});
}

BUILTIN(F_ActionPartemitCreate)
{
    BuiltinReader<6> a(argc, args);
    int32_t slot = a.I(0), shape = a.I(1);
    double xmin = a.R(2), xmax = a.R(3), ymin = a.R(4), ymax = a.R(5);
    if (!EmitterSlot(slot) || !EnsureSystem())
        return;
    double system = s_state.system;
    if (s_state.emitters[slot] < 0)
        s_state.emitters[slot] = static_cast<int32_t>(CallForIndex("part_emitter_create", {system}));
    if (s_state.emitters[slot] < 0)
        return;
    Call("part_emitter_region",
         {system, static_cast<double>(s_state.emitters[slot]), xmin, xmax, ymin, ymax, static_cast<double>(shape), 0});
}

BUILTIN(F_ActionPartemitDestroy)
{
    BuiltinReader<1> a(argc, args);
    int32_t slot = a.I(0);
    if (!EmitterSlot(slot) || s_state.emitters[slot] < 0)
        return;
    if (EnsureSystem())
        Call("part_emitter_destroy", {static_cast<double>(s_state.system), static_cast<double>(s_state.emitters[slot])});
    s_state.emitters[slot] = -1;
}

namespace {

void Emit(const char* operation, int argc, RValue* args)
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
    Call(operation, {static_cast<double>(s_state.system), static_cast<double>(s_state.emitters[slot]),
                     static_cast<double>(s_state.types[typeSlot]), number});
}

}  // namespace

BUILTIN(F_ActionPartemitBurst) { Emit("part_emitter_burst", argc, args); }
BUILTIN(F_ActionPartemitStream) { Emit("part_emitter_stream", argc, args); }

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
    Call(below ? "effect_create_below" : "effect_create_above",
         {static_cast<double>(kind), Action_RelX(me, x), Action_RelY(me, y), static_cast<double>(size),
          static_cast<double>(colour)});
}
