// The services module: the platform's identity constants and variables.
#include "services/services_module.h"

#include "script/builtin_variables.h"
#include "script/constants.h"
#include "services/os_facts.h"

namespace {

void InstallHooks()
{
    g_QuovaInitConstants = Quova_InitConstants;
    g_QuovaInitVariables = Quova_InitVariables;
}

}  // namespace

// The platform family's order (run/builtins/family_order.cpp) interleaves these
// built-ins with those of store, input and js.
const KinetModule g_ServicesModule{"services", InstallHooks};
