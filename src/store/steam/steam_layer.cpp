// The store client layer: starting the library, its interfaces, callbacks and shutdown.
#include "store/steam/steam_layer.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/console.h"
#include "base/folders.h"
#include "base/game_header.h"
#include "store/steam/steam_api_table.h"
#include "store/steam/steam_modules.h"
#include "store/store_platform.h"

namespace {

// All state of the layer sits in one struct, so Steam_ResetForTests can replace it with a single
// assignment. Steam_Init ends a start by setting either initialised or startFailed, never both,
// and either one blocks a second start.
struct LayerState {
    bool initialised = false;
    bool startFailed = false;
    // Points at one of the literal messages below, so nothing owns or frees it.
    const char* reason = nullptr;
    void* library = nullptr;
    SteamApi api;
    SteamContext context;
};

LayerState s_layer;

constexpr const char* kReasonLoad = "Error loading steam_api.dll";
constexpr const char* kReasonBind = "Failed to find steam api functions";
constexpr const char* kReasonInit = "Steam must be running to play this game (SteamAPI_InitSafe() failed)";

// Each name is looked up and logged when missing; binding goes on so every
// missing name is reported.
bool BindAll(SteamApi& api, void* library)
{
    bool all = true;
    // The cast takes its target type from the slot, which gives each entry point its own function
    // pointer type. decltype(slot) is a reference here, so the reference has to be stripped first.
    auto bind = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(Store_Platform().librarySymbol(library, name));
        if (slot == nullptr) {
            DebugConsole->Output("ERROR: Failed to find function %s error %d\n", name, 127);
            all = false;
        }
    };
#define KINET_STEAM_BIND(name) bind(api.name, #name);
    // Each name in the two lists is both the SteamApi member and the symbol looked up, so a member
    // has to be spelled exactly like the library's export.
    KINET_STEAM_ENTRY_POINTS(KINET_STEAM_BIND)
    KINET_STEAM_INTERFACE_FUNCTIONS(KINET_STEAM_BIND)
#undef KINET_STEAM_BIND
    return all;
}

bool LoadSteamLib()
{
    std::string error;
    s_layer.library = Store_Platform().openLibrary(GetGameDirectory(), &error);
    if (s_layer.library == nullptr) {
        DebugConsole->Output("ERROR: Failed to load steam_api.dll error %d\n", errno != 0 ? errno : 2);
        DebugConsole->Output("%s\n", error.c_str());
        s_layer.reason = kReasonLoad;
        return false;
    }
    // The library stays open when a name is missing; Steam_Init closes it through FreeLibrary.
    if (!BindAll(s_layer.api, s_layer.library)) {
        s_layer.reason = kReasonBind;
        return false;
    }
    return true;
}

// Resetting the table together with the handle drops function pointers that would otherwise lead
// into unloaded code.
void FreeLibrary()
{
    Store_Platform().closeLibrary(s_layer.library);
    s_layer.library = nullptr;
    s_layer.api = SteamApi();
}

// The interfaces in their fixed order; the first missing one stops.
bool ContextInit(SteamContext& c)
{
    const SteamApi& api = s_layer.api;
    void* client = api.SteamClient();
    if (client == nullptr)
        return false;
    HSteamUser user = api.SteamAPI_GetHSteamUser();
    HSteamPipe pipe = api.SteamAPI_GetHSteamPipe();
    struct Slot {
        void** slot;
        const char* version;
    };
    // Each row reaches its SteamContext member by address, so the order of the rows alone sets the
    // order of the calls. The version string selects the interface the library hands out and has
    // to fit the flat functions later called on it.
    const Slot slots[] = {
        {&c.user, "SteamUser018"},
        {&c.friends, "SteamFriends015"},
        {&c.utils, "SteamUtils007"},
        {&c.matchmaking, "SteamMatchMaking009"},
        {&c.matchmakingServers, "SteamMatchMakingServers002"},
        {&c.userStats, "STEAMUSERSTATS_INTERFACE_VERSION011"},
        {&c.apps, "STEAMAPPS_INTERFACE_VERSION007"},
        {&c.networking, "SteamNetworking005"},
        {&c.remoteStorage, "STEAMREMOTESTORAGE_INTERFACE_VERSION013"},
        {&c.screenshots, "STEAMSCREENSHOTS_INTERFACE_VERSION002"},
        {&c.http, "STEAMHTTP_INTERFACE_VERSION002"},
        {&c.unifiedMessages, "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001"},
        {&c.controller, "SteamController003"},
        {&c.ugc, "STEAMUGC_INTERFACE_VERSION007"},
        {&c.appList, "STEAMAPPLIST_INTERFACE_VERSION001"},
        {&c.music, "STEAMMUSIC_INTERFACE_VERSION001"},
        {&c.musicRemote, "STEAMMUSICREMOTE_INTERFACE_VERSION001"},
        {&c.htmlSurface, "STEAMHTMLSURFACE_INTERFACE_VERSION_003"},
        {&c.inventory, "STEAMINVENTORY_INTERFACE_V001"},
        {&c.video, "STEAMVIDEO_INTERFACE_V001"},
    };
    // The utils interface is obtained with the pipe alone, without a user, so its row is
    // recognised by its slot address and goes through another function. When a row yields null,
    // the rows before it stay filled until SteamInit clears the context.
    for (const Slot& s : slots) {
        *s.slot = s.slot == &c.utils ? api.SteamAPI_ISteamClient_GetISteamUtils(client, pipe, s.version)
                                     : api.SteamAPI_ISteamClient_GetISteamGenericInterface(client, user, pipe, s.version);
        if (*s.slot == nullptr)
            return false;
    }
    return true;
}

// The text goes in as an argument, not as the format, so a percent sign in a library message is
// printed as it stands.
void WarningHook(int, const char* text) { DebugConsole->Output("%s", text != nullptr ? text : ""); }

// A start with an interface missing fails: every module relies on them.
bool SteamInit()
{
    const SteamApi& api = s_layer.api;
    DebugConsole->Output("Steam - SteamAPI_InitSafe\n");
    if (!api.SteamAPI_InitSafe()) {
        DebugConsole->Output("SteamAPI_InitSafe() failed\n");
        s_layer.reason = kReasonInit;
        return false;
    }
    s_layer.context.Clear();
    if (!ContextInit(s_layer.context)) {
        DebugConsole->Output("Steam - missing interface\n");
        // SteamAPI_InitSafe has succeeded by this point and needs its matching shutdown here,
        // because Steam_Shutdown returns early while initialised is false.
        s_layer.context.Clear();
        api.SteamAPI_Shutdown();
        s_layer.reason = kReasonInit;
        return false;
    }
    DebugConsole->Output("Steam - SteamClient()->SetWarningMessageHook()\n");
    api.SteamAPI_ISteamClient_SetWarningMessageHook(api.SteamClient(), WarningHook);
    // The modules start once the context is filled, and the flag is set after them, so
    // Steam_IsInitialised still answers false inside SteamModules_Init.
    SteamModules_Init();
    s_layer.initialised = true;
    DebugConsole->Output("g_bSteamInitialised being set to true");
    return true;
}

void WriteAppIdFile(int32_t appId)
{
    std::string path = Store_Platform().folderOf(GetExecutablePath());
    // A folder of "/games/demo/" loses its last slash first, so the result is
    // "/games/demo/steam_appid.txt" without a doubled slash.
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    path += "/steam_appid.txt";
    if (path.size() > 1023)
        path.resize(1023);
    DebugConsole->Output("steamfile:%s\n", path.c_str());
    if (!Store_Platform().writeFileNoFollow(path, std::to_string(appId)))
        DebugConsole->Output("Failed to open %s\n", path.c_str());
}

}  // namespace

// The reference stays valid for the whole run, but FreeLibrary replaces the table behind it, so
// function pointers copied out of it must not outlive the layer.
const SteamApi& Steam_Api() { return s_layer.api; }
const SteamContext& Steam_Context() { return s_layer.context; }
bool Steam_IsInitialised() { return s_layer.initialised; }

// App id 0 returns without touching the state. A failed start frees the library and sets
// startFailed, and later calls then return early until Steam_ResetForTests.
void Steam_Init()
{
    if (s_layer.initialised || s_layer.startFailed) {
        DebugConsole->Output("Steam already initialised\n");
        return;
    }
    int32_t appId = Game_Header().steamAppId;
    if (appId == 0)
        return;
    // A negative id starts the layer without writing the app id file, and -500 is logged as 500.
    // INT32_MIN has no positive int32 counterpart, so INT32_MAX is logged for it instead of
    // overflowing.
    if (appId < 0)
        DebugConsole->Output("Steam being initialised with appId %d\n", appId == INT32_MIN ? INT32_MAX : -appId);
    else
        WriteAppIdFile(appId);
    DebugConsole->Output("Steam_Init\n");
    s_layer.reason = nullptr;
    bool ok = LoadSteamLib();
    if (!ok) {
        DebugConsole->Output("Failed LoadSteamLib() call: %s\n", s_layer.reason);
    } else {
        ok = SteamInit();
        DebugConsole->Output("Steam_Init\n");
        if (ok) {
            DebugConsole->Output("LoadSteamLib and _steamInit both ok\n");
            return;
        }
    }
    s_layer.startFailed = true;
    if (s_layer.reason != nullptr)
        DebugConsole->Output("SteamInit failed: %s\n", s_layer.reason);
    else
        DebugConsole->Output("SteamInit failed with no msg\n");
    FreeLibrary();
}

void Steam_Tick()
{
    if (!s_layer.initialised)
        return;
    // The callbacks run before the modules' tick, so the tick sees what they changed in the same
    // frame.
    s_layer.api.SteamAPI_RunCallbacks();
    SteamModules_Tick();
}

void Steam_Shutdown()
{
    if (!s_layer.initialised)
        return;
    DebugConsole->Output("Steam_Shutdown\n");
    // The modules stop first, while the interfaces and the flag are still in place. Unloading
    // comes last, because SteamAPI_Shutdown is called through the table that FreeLibrary resets.
    SteamModules_Shutdown();
    s_layer.api.SteamAPI_Shutdown();
    s_layer.initialised = false;
    s_layer.context.Clear();
    FreeLibrary();
}

void Steam_ResetForTests()
{
    // After a failed start this call does nothing, as Steam_Init has already freed the library;
    // the assignment is what clears startFailed.
    Steam_Shutdown();
    s_layer = LayerState();
}
