// The physics module: the phy_* variables.
#include "physics/physics_module.h"

#include "physics/physics_variables.h"

namespace {
const std::span<const BuiltinAccessor> kVariables = Physics_BuiltinVariables();
}  // namespace

const KinetModule g_PhysicsModule{"physics", nullptr, nullptr, 0, nullptr, 0, kVariables.data(), kVariables.size()};
