#include "services/services_module.h"

#include "services/builtins/hash_builtins.h"

namespace {

const ModuleStep kSteps[] = {
    {StartupStep::InitQuovaFunctions, AlwaysStep<Hash_RegisterFunctions>},
};

}  // namespace

const KinetModule g_ServicesModule = MakeModule("services", nullptr, kSteps);
