#include "services/services_module.h"

#include "script/builtin_variables.h"
#include "script/constants.h"
#include "services/builtins/hash_builtins.h"
#include "services/os_facts.h"

namespace {

void InstallHooks()
{
    g_QuovaInitConstants = Quova_InitConstants;
    g_QuovaInitVariables = Quova_InitVariables;
}

const ModuleStep kSteps[] = {
    {StartupStep::InitQuovaFunctions, AlwaysStep<Hash_RegisterFunctions>},
};

}  // namespace

const KinetModule g_ServicesModule = MakeModule("services", InstallHooks, kSteps);
