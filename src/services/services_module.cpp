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

// The platform family registers through the store module, which interleaves
// these built-ins with its own in the family's order.
const KinetModule g_ServicesModule{"services", InstallHooks};
