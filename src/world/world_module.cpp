// The world model as a module: the object, room, path and timeline chunk
// readers, its start-up and shutdown steps, its built-in variables, the
// script hooks and its frame phases.
#include "world/world_module.h"

#include <string>

#include "base/game_header.h"
#include "base/package_image.h"
#include "script/startup_registry.h"
#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/error_report.h"
#include "world/activation.h"
#include "world/builtins/action_builtins.h"
#include "world/builtins/game_builtins.h"
#include "world/builtins/resource_builtins.h"
#include "world/builtins/skeleton_builtins.h"
#include "world/collision.h"
#include "input/host/extension.h"
#include "world/instance.h"
#include "world/layers/builtins/layer_builtins.h"
#include "world/event_dispatch.h"
#include "world/frame_events.h"
#include "world/instance_registry.h"
#include "world/js_links.h"
#include "world/layers/layer_hooks.h"
#include "world/motion_planning.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/path.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/skeleton_links.h"
#include "world/timeline.h"
#include "world/vertex_buffer_bridge.h"
#include "world/world_setup.h"

namespace {

// The room order and id counters come from the header.
void TakeHeaderRoomSettings()
{
    // Runs twice on purpose, from StepRoomInit and again from ReadRooms, so all three setters must
    // accept being called again with newer values.
    const GameHeader& h = Game_Header();
    Room_SetOrder(h.roomOrder);
    Room_SetLastInstanceID(h.lastInstanceId);
    Room_SetLastTileID(h.lastTileId);
}

// The header settings go in after Room_Init, so the header's order and counters are what stand
// when the step ends.
bool StepRoomInit()
{
    Room_Init();
    TakeHeaderRoomSettings();
    return true;
}

bool ReadRooms(const PackageChunk& chunk, std::string* error)
{
    // Room_Load takes no error string, unlike the object, path and timeline loaders, so the reason
    // is written here on failure. The whole image is passed along with the payload so that the
    // loader can reach data outside the chunk itself.
    if (!Room_Load(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, chunk.header->version)) {
        *error = "a room or one of its lists could not be read";
        return false;
    }
    // The order and counters are final once the full header pass ran.
    TakeHeaderRoomSettings();
    return true;
}

// Nothing needs preparing for rooms, but the step still has a row in kSteps. It returns true
// because false would count as a failed step.
bool StepRoomPrepare() { return true; }

bool ReadObjects(const PackageChunk& chunk, std::string* error)
{
    // The loader is told whether compiled code is present and writes its own reason into error, so
    // the result is passed straight on.
    return Object_LoadChunk(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, chunk.header->version,
                            Code_Package().compiledCodePresent, error);
}

bool ReadPaths(const PackageChunk& chunk, std::string* error)
{
    return Path_Load(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, error);
}

bool ReadTimeLines(const PackageChunk& chunk, std::string* error)
{
    return TimeLine_Load(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize,
                         Code_Package().compiledCodePresent, error);
}

// Creation and deletion are installed as a pair. An instance made by this function comes from new
// and must go back through DestroyTemporaryInstance, which ends it with the matching delete.
CInstance* CreateTemporaryInstance() { return new CInstance(0, 0, 0, 0, false); }
void DestroyTemporaryInstance(CInstance* instance) { delete instance; }

void InstallHooks()
{
    // The row is filled completely before it is installed, and both entries belong together:
    // setting one without the other would leave temporaries that cannot be released.
    ExtensionHostHooks extension;
    extension.createTemporary = CreateTemporaryInstance;
    extension.destroyTemporary = DestroyTemporaryInstance;
    Hooks_Install(Extension_HostHooks(), extension, "world");
    World_InstallScriptHooks();
    Resource_InstallAssetLookup();
    World_InstallFramePhases();
    Collision_InstallHooks();
    TimeLine_InstallHooks();
    Layers_InstallHooks();
    World_InstallSkeletonLinks();
    World_InstallVertexBufferBridge();
    World_InstallJSLinks();
    // World_FillErrorHooks has to run before Hooks_Install, which takes the filled row. The output
    // hook is then declared as deliberately unset, with the reason given in the call.
    ErrorEventHooks hooks;
    World_FillErrorHooks(&hooks);
    Hooks_Install(Error_EventHooks(), hooks, "world");
    Hooks_LeaveUnset(Error_EventHooks(), &ErrorEventHooks::output, "reports go to the output console, which the null row writes to");
}

// Each row ties a start-up or shutdown step to its handler. Functions without a result of their
// own go through AlwaysStep, while those listed bare, such as Object_Prepare and TimeLine_Prepare,
// report success or failure themselves. TimeLine_Free serves two steps, so it must cope with being
// called when the timelines are already gone.
const ModuleStep kSteps[] = {
    {StartupStep::Object_Init, AlwaysStep<Object_Init>},
    {StartupStep::Room_Init, StepRoomInit},
    {StartupStep::Room_Prepare, StepRoomPrepare},
    {StartupStep::Room_FreeAll, AlwaysStep<Room_FreeAll>},
    {StartupStep::Object_Prepare, Object_Prepare},
    {StartupStep::Instance_FreeAll, AlwaysStep<Instance_FreeAll>},
    {StartupStep::ObjectLists_Free, AlwaysStep<ObjectLists_Free>},
    {StartupStep::Object_FreeAll, AlwaysStep<Object_FreeAll>},
    {StartupStep::Path_Init, AlwaysStep<Path_Init>},
    {StartupStep::Path_ClearAll, AlwaysStep<Path_ClearAll>},
    {StartupStep::Path_FreeAll, AlwaysStep<Path_FreeAll>},
    {StartupStep::TimeLine_Init, AlwaysStep<TimeLine_Init>},
    {StartupStep::TimeLine_Prepare, TimeLine_Prepare},
    {StartupStep::TimeLine_Free, AlwaysStep<TimeLine_Free>},
    {StartupStep::TimeLine_Shutdown, AlwaysStep<TimeLine_Free>},
    {StartupStep::MPGrid_FreeAll, AlwaysStep<MPGrid_FreeAll>},
    {StartupStep::Run_ClearActivationList, AlwaysStep<Activation_ClearQueue>},
    {StartupStep::Run_ClearDeferredLists, AlwaysStep<Instance_ClearPendingLists>},
    {StartupStep::Room_InitLayers, Layers_StepInitLayers},
    {StartupStep::Room_ReleaseLayerElements, Layers_StepReleaseLayerElements},
};

// OBJT and ROOM are marked afterHeader; ReadRooms depends on it because it copies values out of
// the game header. PATH and TMLN set neither flag and keep the defaults. Only ROOM has a separate
// check and an entry size.
const ChunkRow kChunks[] = {
    {.tag = "OBJT", .read = ReadObjects, .once = true, .afterHeader = true},
    {.tag = "ROOM", .read = ReadRooms, .check = Room_CheckChunk, .entrySize = 60, .once = true, .afterHeader = true},
    {.tag = "PATH", .read = ReadPaths},
    {.tag = "TMLN", .read = ReadTimeLines}};

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this file. World_BuiltinVariables is an ordinary call, so the object is
// filled at run time during static initialisation, and static initialisers elsewhere must not rely
// on it.
const KinetModule g_WorldModule = MakeModule("world", InstallHooks, kSteps, kChunks, World_BuiltinVariables());
