// Fuzz target of the whole game load with the real script engine and world
// model: the package check, the header pass (variable tables), the full pass
// (objects, scripts, rooms and every other reader), the preparation steps and
// the creation of the first room's instances. No game code runs: a
// JavaScript-mode package, whose preparation runs its scripts, stops after the
// full pass, and a fatal error abandons the input instead of ending the process.
#include <cstdint>
#include <string>
#include <vector>

#include "run/base/command_line.h"
#include "run/base/game_header.h"
#include "run/modules.h"
#include "run/package.h"
#include "run/base/run_log.h"
#include "script/startup_registry.h"
#include "script/error_report.h"
#include "world/room.h"
#include "world/room_table.h"

namespace {

void InstallOnce()
{
    static bool ready = false;
    if (ready)
        return;
    Modules_Install();
    CommandLine_Options().headless = true;
    Log_Configure(true, nullptr, nullptr);
    Startup_RunStep(StartupStep::Console_Configure);
    Error_SetFatalExitHandler([](int) {});
    ready = true;
}

// The run's teardown steps that free what the load built.
void FreeAll()
{
    static const StartupStep steps[] = {
        StartupStep::Room_FreeAll,           StartupStep::Instance_FreeAll,     StartupStep::ObjectLists_Free,
        StartupStep::Object_FreeAll,         StartupStep::Script_DeleteAll,     StartupStep::Function_Clear,
        StartupStep::Code_Variable_Shutdown, StartupStep::Script_Shutdown,      StartupStep::Variable_BuiltIn_Clear,
        StartupStep::QVObjectBase_FreeAll,   StartupStep::Constant_FreeAll,     StartupStep::Error_ClearFatal};
    for (StartupStep step : steps)
        Startup_RunStep(step);
    FreeGameData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InstallOnce();
    Startup_RunStep(StartupStep::Constant_RegisterBuiltins);
    Startup_RunStep(StartupStep::Variable_Init);
    std::string message;
    if (Package_Adopt(std::vector<uint8_t>(data, data + size), "/fuzz/data.win", &message) && PreloadGameData(&message) &&
        LoadGameData(&message) && !Game_Header().jsMode && PrepareResources(&message)) {
        int32_t first = Room_First();
        if (CRoom* source = Room_GetTemplate(first)) {
            CRoom room;
            room.Assign(source, true);
        }
    }
    FreeAll();
    return 0;
}
