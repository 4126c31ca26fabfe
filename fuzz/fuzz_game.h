// Start-up and teardown shared by the fuzz targets that load whole games.
#pragma once

#include "base/command_line.h"
#include "base/run_log.h"
#include "run/modules.h"
#include "run/package.h"
#include "script/error_report.h"
#include "script/startup_registry.h"

/// Installs every module once, headless, with a fatal error abandoning the
/// input instead of ending the process.
inline void FuzzGame_Install()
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

/// The run's teardown steps that free what a load built, sounds and groups
/// included.
inline void FuzzGame_FreeAll()
{
    static const StartupStep steps[] = {
        StartupStep::Room_FreeAll,           StartupStep::Instance_FreeAll,     StartupStep::ObjectLists_Free,
        StartupStep::Object_FreeAll,         StartupStep::Script_DeleteAll,     StartupStep::Function_Clear,
        StartupStep::Code_Variable_Shutdown, StartupStep::Script_Shutdown,      StartupStep::Variable_BuiltIn_Clear,
        StartupStep::QVObjectBase_FreeAll,   StartupStep::Constant_FreeAll,     StartupStep::Sound_Shutdown,
        StartupStep::Error_ClearFatal};
    for (StartupStep step : steps)
        Startup_RunStep(step);
    FreeGameData();
}
