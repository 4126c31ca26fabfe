// The world model's object chunk reader and its steps, installed beside the
// script engine's.
#include "run/world_bridge.h"

#include <string>

#include "run/base/game_header.h"
#include "run/package.h"
#include "script/startup_registry.h"
#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/error_report.h"
#include "world/event_dispatch.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/world_setup.h"

namespace {

// Connects the object model to start-up: the module built at the end ties the "OBJT" chunk to a
// reader, fills the script and error hooks, and lists the object and instance steps. The reader
// hands on the package image and its size with the payload, and takes the version from the game
// header, so package and header have to be in place before the chunk is read.
bool ReadObjects(const uint8_t* payload, uint32_t length, uint8_t* image, std::string* error)
{
    const LoadedPackage& pkg = Game_Package();
    return Object_LoadChunk(payload, length, image, static_cast<uint32_t>(pkg.image.size()), Game_Header().version,
                            Code_Package().compiledCodePresent, error);
}

void InstallHooks()
{
    World_InstallScriptHooks();
    // Value-initialised, so a hook that the fill leaves alone is zero and not garbage.
    ErrorEventHooks hooks{};
    World_FillErrorHooks(&hooks);
    Error_SetEventHooks(hooks);
}

const ModuleStep kSteps[] = {
    {StartupStep::Object_Init, AlwaysStep<Object_Init>},
    {StartupStep::Object_Prepare, Object_Prepare},
    {StartupStep::Instance_FreeAll, AlwaysStep<Instance_FreeAll>},
    {StartupStep::ObjectLists_Free, AlwaysStep<ObjectLists_Free>},
    {StartupStep::Object_FreeAll, AlwaysStep<Object_FreeAll>},
};

const ModuleChunkReader kReaders[] = {{"OBJT", ReadObjects}};

}  // namespace

const KinetModule g_WorldModule = MakeModule("world", InstallHooks, kSteps, kReaders, World_BuiltinVariables());
