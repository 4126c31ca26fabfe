// Start-up and teardown shared by the fuzz targets that load whole games.
#pragma once

#include "base/command_line.h"
#include "base/run_log.h"
#include "core/hook_table.h"
#include "run/modules.h"
#include "run/package.h"
#include "run/startup.h"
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
    Hooks_Set(g_FatalExitHooks, &FatalExitHooks::endProcess, [](int) {}, "script");
    ready = true;
}

/// Frees what a load built through the program's own end-of-run path, the
/// one a restart takes between two games: the shutdown steps (sounds, groups,
/// code, JavaScript objects and every table that points into the package
/// included), the run globals, and a stopping fatal error.
inline void FuzzGame_FreeAll()
{
    Startup_EndRun();
    Startup_Shutdown();
    Run_FreeGlobals();
    Startup_RunStep(StartupStep::Error_ClearFatal);
}
