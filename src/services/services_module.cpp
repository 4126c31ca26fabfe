#include "services/services_module.h"

#include "js/js_builtins.h"
#include "script/builtin_variables.h"
#include "script/constants.h"
#include "services/builtins/device_input_builtins.h"
#include "services/builtins/gui_application_builtins.h"
#include "services/builtins/hash_builtins.h"
#include "services/builtins/virtual_key_builtins.h"
#include "services/os_facts.h"

namespace {

void InstallHooks()
{
    g_QuovaInitConstants = Quova_InitConstants;
    g_QuovaInitVariables = Quova_InitVariables;
}

// The platform family, in its order: virtual keys, GUI size, device input,
// hashing, application surface; the JavaScript runtime's built-ins last.
void RegisterPlatformFunctions()
{
    VirtualKey_RegisterFunctions();
    GuiSize_RegisterFunctions();
    DeviceInput_RegisterFunctions();
    Hash_RegisterFunctions();
    ApplicationSurface_RegisterFunctions();
    JS_RegisterBuiltins();
}

const ModuleStep kSteps[] = {
    {StartupStep::InitQuovaFunctions, AlwaysStep<RegisterPlatformFunctions>},
};

}  // namespace

const KinetModule g_ServicesModule = MakeModule("services", InstallHooks, kSteps);
