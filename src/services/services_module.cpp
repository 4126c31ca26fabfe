// The services module: the platform's identity constants and variables.
#include "services/services_module.h"

#include "core/hook_table.h"
#include "script/service_hooks.h"
#include "services/os_facts.h"

namespace {

void InstallHooks()
{
    ServiceHooks hooks;
    hooks.initConstants = Quova_InitConstants;
    hooks.initVariables = Quova_InitVariables;
    Hooks_Install(g_ServiceHooks, hooks, "services");
}

}  // namespace

// The platform family's order (run/builtins/family_order.cpp) interleaves these
// built-ins with those of store, input and js.
const KinetModule g_ServicesModule{"services", InstallHooks};
