// The physics module: the "Physics.." family and the phy_* variables.
#include "physics/physics_module.h"

#include "physics/builtins/physics_builtins.h"
#include "physics/physics_variables.h"

namespace {

const ModuleStep kSteps[] = {
    {StartupStep::Function_Physics_Init, AlwaysStep<Function_Physics_Init>},
};

}  // namespace

const KinetModule g_PhysicsModule = MakeModule("physics", nullptr, kSteps, Physics_BuiltinVariables());
