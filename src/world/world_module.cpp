// The world model as a module: the object and room chunk readers, its start-up and
// shutdown steps, its built-in variables, the script hooks and its frame
// phases.
#include "world/world_module.h"

#include <string>

#include "run/base/game_header.h"
#include "run/base/package_image.h"
#include "script/startup_registry.h"
#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/error_report.h"
#include "input/host/extension.h"
#include "world/builtins/commands_instance.h"
#include "world/instance.h"
#include "world/builtins/commands_room.h"
#include "world/event_dispatch.h"
#include "world/frame_events.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/world_setup.h"

namespace {

// The room order and id counters come from the header.
void TakeHeaderRoomSettings()
{
    const GameHeader& h = Game_Header();
    Room_SetOrder(h.roomOrder);
    Room_SetLastInstanceID(h.lastInstanceId);
    Room_SetLastTileID(h.lastTileId);
}

bool StepRoomInit()
{
    Room_Init();
    TakeHeaderRoomSettings();
    return true;
}

bool ReadRooms(const uint8_t* payload, uint32_t length, uint8_t* image, std::string* error)
{
    const LoadedPackage& pkg = Game_Package();
    if (!Room_Load(payload, length, image, static_cast<uint32_t>(pkg.image.size()), Game_Header().version)) {
        *error = "a room or one of its lists could not be read";
        return false;
    }
    // The order and counters are final once the full header pass ran.
    TakeHeaderRoomSettings();
    return true;
}

bool StepRoomPrepare() { return true; }

bool StepGameFunctions()
{
    Commands_RegisterInstanceFunctions();
    Commands_RegisterRoomFunctions();
    return true;
}

bool ReadObjects(const uint8_t* payload, uint32_t length, uint8_t* image, std::string* error)
{
    const LoadedPackage& pkg = Game_Package();
    return Object_LoadChunk(payload, length, image, static_cast<uint32_t>(pkg.image.size()), Game_Header().version,
                            Code_Package().compiledCodePresent, error);
}

CInstance* CreateTemporaryInstance() { return new CInstance(0, 0, 0, 0, false); }
void DestroyTemporaryInstance(CInstance* instance) { delete instance; }

void InstallHooks()
{
    ExtensionHostHooks& extension = Extension_HostHooks();
    extension.createTemporary = CreateTemporaryInstance;
    extension.destroyTemporary = DestroyTemporaryInstance;
    World_InstallScriptHooks();
    World_InstallFramePhases();
    ErrorEventHooks hooks{};
    World_FillErrorHooks(&hooks);
    Error_SetEventHooks(hooks);
}

const ModuleStep kSteps[] = {
    {StartupStep::Object_Init, AlwaysStep<Object_Init>},
    {StartupStep::Room_Init, StepRoomInit},
    {StartupStep::Room_Prepare, StepRoomPrepare},
    {StartupStep::Room_FreeAll, AlwaysStep<Room_FreeAll>},
    {StartupStep::InitGameFunctions, StepGameFunctions},
    {StartupStep::Object_Prepare, Object_Prepare},
    {StartupStep::Instance_FreeAll, AlwaysStep<Instance_FreeAll>},
    {StartupStep::ObjectLists_Free, AlwaysStep<ObjectLists_Free>},
    {StartupStep::Object_FreeAll, AlwaysStep<Object_FreeAll>},
};

const ModuleChunkReader kReaders[] = {{"OBJT", ReadObjects}, {"ROOM", ReadRooms}};

}  // namespace

const KinetModule g_WorldModule = MakeModule("world", InstallHooks, kSteps, kReaders, World_BuiltinVariables());
