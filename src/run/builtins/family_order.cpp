// The one table of built-in families and their groups in registration order.
// Each group lives with its subsystem; only this list orders them.
#include "run/builtins/family_order.h"

#include <cstring>

#include "audio/builtins/audio_builtins.h"
#include "base/command_line.h"
#include "base/game_header.h"
#include "base/run_log.h"
#include "buffers/builtins/buffer_builtins.h"
#include "dates/date_builtins.h"
#include "dates/date_time.h"
#include "graphics/builtins/d3d_builtins.h"
#include "graphics/builtins/draw_builtins.h"
#include "graphics/builtins/graphic_functions.h"
#include "graphics/builtins/text_builtins.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/vertex/vertex_buffer.h"
#include "graphics/vertex/vertex_format.h"
#include "input/builtins/device_input_builtins.h"
#include "input/builtins/input_builtins.h"
#include "input/builtins/interaction_builtins.h"
#include "input/builtins/virtual_key_builtins.h"
#include "input/host/external_builtins.h"
#include "input/host/os_services.h"
#include "js/js_builtins.h"
#include "net/builtins/network_builtins.h"
#include "net/socket_layer.h"
#include "physics/builtins/physics_builtins.h"
#include "resources/builtins/background_builtins.h"
#include "resources/builtins/sprite_draw_builtins.h"
#include "resources/particles/builtins/particle_builtins.h"
#include "run/builtins/speed_builtins.h"
#include "run/startup.h"
#include "script/builtins/debug_output_builtins.h"
#include "script/builtins/ds_builtins.h"
#include "script/builtins/file_builtins.h"
#include "script/builtins/math_functions.h"
#include "script/builtins/variable_name_builtins.h"
#include "script/startup_registry.h"
#include "services/builtins/gui_application_builtins.h"
#include "services/builtins/hash_builtins.h"
#include "store/achievement_cache.h"
#include "store/builtins/achievement_builtins.h"
#include "store/builtins/console_stub_builtins.h"
#include "store/builtins/iap_builtins.h"
#include "store/builtins/service_stub_builtins.h"
#include "store/builtins/steam_builtins.h"
#include "store/builtins/system_builtins.h"
#include "store/builtins/url_cloud_builtins.h"
#include "store/builtins/win8_push_builtins.h"
#include "store/steam/steam_layer.h"
#include "world/builtins/action_builtins.h"
#include "world/builtins/alarm_builtins.h"
#include "world/builtins/event_builtins.h"
#include "world/builtins/game_builtins.h"
#include "world/builtins/resource_builtins.h"
#include "world/builtins/skeleton_builtins.h"
#include "world/builtins/tile_builtins.h"
#include "world/layers/builtins/layer_builtins.h"

namespace {

// The dialogs and messages take the game's caption before they register.
void InteractionWithCaption()
{
    const GameHeader& h = Game_Header();
    // An empty display name falls back to the project name; if both are empty, the caption is the
    // empty string.
    Interaction_SetCaption(!h.displayName.empty() ? h.displayName.c_str() : h.projectName.c_str());
    Input_RegisterInteractionFunctions();
}

// Every run starts in local time.
void DateFunctionsInLocalTime()
{
    // This runs with the registrar, so registering the "Misc" family again by name also puts the
    // zone back to local time.
    Date_SetUtc(false);
    Date_RegisterFunctions();
}

void NetworkWithTrace()
{
    // The trace setting follows the command-line switch and is in place before the network
    // functions are set up.
    Network_SetTrace(CommandLine_Options().networkDebug);
    InitNetworkFunctions();
}

// The client layer starts before its built-ins are registered.
void SteamAfterClientStart()
{
    // Nothing here depends on how the start went: the built-ins are registered either way.
    Steam_Init();
    Steam_RegisterFunctions();
}

// This platform has no achievement service to log in to.
void PurchasesWithoutAchievementLogin()
{
    InitIAPFunctions();
    // Set on each run of this group, so registering "Quova" again also resets the login state to
    // false.
    AchievementCache_SetLoggedIn(false);
}

// Each row holds the family name, whether that name is logged, and the function that registers the
// group. Row order is registration order, so moving a row changes when its built-ins register.
// Rows of one family stand together because the name is logged only when it differs from the row
// before: the 14 "Graphic" rows give one log line, and a "Graphic" row placed after "Sound" would
// give a second.
const BuiltinGroup kGroups[] = {
    {"Game", true, Game_RegisterFunctions},
    {"Math", true, Function_Math_Init},
    {"Graphic", true, Display_RegisterFunctions},
    {"Graphic", true, Window_RegisterFunctions},
    {"Graphic", true, Screen_RegisterSaveFunctions},
    {"Graphic", true, Draw_RegisterPrimitiveFunctions},
    {"Graphic", true, Sprite_RegisterTextureFunctions},
    {"Graphic", true, Texture_RegisterFunctions},
    {"Graphic", true, Text_RegisterFunctions},
    {"Graphic", true, Sprite_RegisterDrawFunctions},
    {"Graphic", true, Background_RegisterDrawFunctions},
    {"Graphic", true, Surface_RegisterCornerIdFunction},
    {"Graphic", true, Tile_RegisterFunctions},
    {"Graphic", true, Surface_RegisterFunctions},
    {"Graphic", true, Skeleton_RegisterFunctions},
    {"Graphic", true, Display_RegisterVectorAAFunctions},
    {"Action", true, Action_RegisterFunctions},
    {"File", true, InitFileFunctions},
    {"Resource", true, Resource_RegisterFunctions},
    {"Interaction", true, InteractionWithCaption},
    {"Interaction", true, Input_RegisterKeyboardMouseFunctions},
    {"Interaction", true, Input_RegisterJoystickFunctions},
    {"Interaction", true, Input_RegisterGeneralFunctions},
    {"3D", true, Init3DFunctions},
    {"Particle", true, Function_Particle_Init},
    {"Misc", true, Event_RegisterFunctions},
    {"Misc", true, External_RegisterFunctions},
    {"Misc", true, Host_RegisterWindowFunctions},
    {"Misc", true, DebugOutput_RegisterMessageFunction},
    {"Misc", true, DebugOutput_RegisterFunctions},
    {"Misc", true, Host_RegisterProcessFunctions},
    {"Misc", true, Alarm_RegisterFunctions},
    {"Misc", true, VariableName_RegisterFunctions},
    {"Misc", true, Host_RegisterClipboardFunctions},
    {"Misc", true, DateFunctionsInLocalTime},
    {"Misc", true, Speed_RegisterFunctions},
    {"DS", true, InitDataStructuresFunctions},
    {"Sound", true, InitSoundFunctions},
    {"Physics", true, Function_Physics_Init},
    {"Gamepad", true, Input_RegisterGamepadFunctions},
    {"Buffers", true, InitBufferFunctions},
    {"Buffers", true, VertexBuffer_RegisterFunctions},
    {"Networking", true, NetworkWithTrace},
    {"Shaders", true, Shader_RegisterFunctions},
    {"Shaders", true, VertexFormat_RegisterFunctions},
    {"Steam", false, SteamAfterClientStart},
    {"Push", false, InitPushFunctions},
    {"Quova", true, PurchasesWithoutAchievementLogin},
    {"Quova", true, VirtualKey_RegisterFunctions},
    {"Quova", true, Achievement_RegisterFunctions},
    {"Quova", true, Cloud_RegisterFunctions},
    {"Quova", true, Url_RegisterFunctions},
    {"Quova", true, Ads_RegisterFunctions},
    {"Quova", true, SystemQueries_RegisterFunctions},
    {"Quova", true, GuiSize_RegisterFunctions},
    {"Quova", true, Pictures_RegisterFunctions},
    {"Quova", true, OpenFeint_RegisterFunctions},
    {"Quova", true, DeviceInput_RegisterFunctions},
    {"Quova", true, Facebook_RegisterFunctions},
    {"Quova", true, PauseFocus_RegisterFunctions},
    {"Quova", true, Hash_RegisterFunctions},
    {"Quova", true, OsServices_RegisterFunctions},
    {"Quova", true, ServiceStubs_RegisterTail},
    {"Quova", true, ApplicationSurface_RegisterFunctions},
    {"Quova", true, PlayerLaunch_RegisterFunctions},
    {"Quova", true, ExtensionStubs_RegisterFunctions},
    {"Quova", true, ConsoleStubs_RegisterFunctions},
    {"Quova", true, JS_RegisterBuiltins},
    {"Win8", false, InitWin8Functions},
    {"Layer", false, Layer_RegisterFunctions},
};

}  // namespace

// Hands out the table itself with its row count. The count pointer is written without a test, so
// it must not be null.
const BuiltinGroup* BuiltinFamilies_List(size_t* count)
{
    *count = std::size(kGroups);
    // The table is static and constant: the pointer stays valid for the whole run and the caller
    // must not free it.
    return kGroups;
}

// Walks the table once from top to bottom, logging a family's name before its first group
// registers. The line comes before the work, so if a registrar stops the run, the last name logged
// is the latest logged family reached.
void BuiltinFamilies_RegisterAll()
{
    // The family of the previous row; null until the first row has been handled, which makes the
    // first logged row print its name.
    const char* family = nullptr;
    for (const BuiltinGroup& g : kGroups) {
        // The names are compared as text, since equal string literals need not share an address.
        // For example, "Game" and "Math" each print, the first "Shaders" row prints and the second
        // does not, and "Steam" never does because its row is not logged.
        if (g.logged && (family == nullptr || std::strcmp(family, g.family) != 0))
            Log_Debug("%s..", g.family);
        // Updated for unlogged rows too, so the comparison is with the row directly before and not
        // with the last name printed.
        family = g.family;
        g.registrar();
    }
}

// Runs the high-score step ahead of all registration, then registers the whole table. The closing
// log line is reached only after the last registrar has returned.
void InitCVLFunctions()
{
    Log_Debug("HighScore..");
    Startup_RunStep(StartupStep::HighScore_LoadAtStart);
    BuiltinFamilies_RegisterAll();
    Log_Debug("Fini\n");
}

// Registers one family by its exact, case-sensitive name, without logging it. The name must not be
// null, because strcmp reads it. A registrar's side effects come with it: "Steam" also starts the
// client layer, and "Interaction" sets the caption again.
bool BuiltinFamilies_Register(const char* family)
{
    // Stays false when no row matches, in which case nothing has been registered.
    bool found = false;
    for (const BuiltinGroup& g : kGroups)
        if (std::strcmp(g.family, family) == 0) {
            g.registrar();
            // The loop goes on after a match, as a family may have several groups: "Buffers" runs
            // two registrars, in table order.
            found = true;
        }
    return found;
}
