// The platform ("Quova..") built-in family in its fixed order: purchases,
// virtual keys, achievements, cloud, addresses, ads, system queries, GUI
// size, pictures, OpenFeint, device input, Facebook, pause and focus,
// hashes, OS services, the service stubs, the application surface, player
// launch, extension and console stubs, then the JavaScript names. Each group
// lives with its subsystem; this list is the only place that orders them.
#include "run/platform_builtins.h"

#include "input/builtins/device_input_builtins.h"
#include "input/builtins/virtual_key_builtins.h"
#include "js/js_builtins.h"
#include "script/startup_registry.h"
#include "services/builtins/gui_application_builtins.h"
#include "services/builtins/hash_builtins.h"
#include "store/achievement_cache.h"
#include "store/builtins/achievement_builtins.h"
#include "store/builtins/console_stub_builtins.h"
#include "store/builtins/iap_builtins.h"
#include "store/builtins/service_stub_builtins.h"
#include "store/builtins/system_builtins.h"
#include "store/builtins/url_cloud_builtins.h"

namespace {

// This platform has no achievement service to log in to.
void PurchasesWithoutAchievementLogin()
{
    InitIAPFunctions();
    AchievementCache_SetLoggedIn(false);
}

void (*const kPlatformRegistrars[])() = {
    PurchasesWithoutAchievementLogin,
    VirtualKey_RegisterFunctions,
    Achievement_RegisterFunctions,
    Cloud_RegisterFunctions,
    Url_RegisterFunctions,
    Ads_RegisterFunctions,
    SystemQueries_RegisterFunctions,
    GuiSize_RegisterFunctions,
    Pictures_RegisterFunctions,
    OpenFeint_RegisterFunctions,
    DeviceInput_RegisterFunctions,
    Facebook_RegisterFunctions,
    PauseFocus_RegisterFunctions,
    Hash_RegisterFunctions,
    OsServices_RegisterFunctions,
    ServiceStubs_RegisterTail,
    ApplicationSurface_RegisterFunctions,
    PlayerLaunch_RegisterFunctions,
    ExtensionStubs_RegisterFunctions,
    ConsoleStubs_RegisterFunctions,
    JS_RegisterBuiltins,
};

}  // namespace

void InitQuovaFunctions()
{
    for (void (*registrar)() : kPlatformRegistrars)
        registrar();
}

namespace {
const ModuleStep kSteps[] = {
    {StartupStep::InitQuovaFunctions, AlwaysStep<InitQuovaFunctions>},
};
}  // namespace

const KinetModule g_PlatformFamilyModule = MakeModule("platform family", nullptr, kSteps);
