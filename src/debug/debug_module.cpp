// The debugger subsystem's module: hooks, server start and profiler steps.
#include "debug/debug_module.h"

#include "core/console.h"
#include "core/process_dir.h"
#include "debug/debug_breakpoints.h"
#include "debug/debug_handles.h"
#include "debug/debug_modal.h"
#include "debug/debug_profiler.h"
#include "debug/debug_session.h"
#include "input/host/dialogs.h"
#include "js/js_collector.h"
#include "base/game_header.h"
#include "base/options_ini.h"
#include "base/tick_hooks.h"
#include "script/startup_registry.h"
#include "script/vm_handlers.h"

namespace {

// Connects the debugger to the tick, the pause loop, the modal dialogs, the console log and the
// script collector. The callbacks are installed whether or not a server is listening, so they must
// cope with having no client.
void InstallHooks()
{
    Hooks_Set(Run_TickHooks(), &TickHooks::debugTick, Debug_Tick, "debug", "tick: debug");
    Hooks_Set(Run_TickHooks(), &TickHooks::debugPausedWait,
              [](int64_t microseconds) {
                  Debug_PausedWait(microseconds);
                  return true;
              },
              "debug", "tick: debug");
    DebugPauseHooks pause;
    pause.pausedLoop = Debug_PausedLoop;
    pause.poll = Debug_PollFromScript;
    Hooks_Install(g_VMDebugPause, pause, "debug");
    // Between begin and end a service thread polls the link, since the dialog keeps the main
    // thread from doing so.
    DialogModalHooks modal;
    modal.begin = Debug_BeginModal;
    modal.end = Debug_EndModal;
    Hooks_Install(Dialog_ModalHooks(), modal, "debug");
    Hooks_Set(g_ConsoleHooks, &ConsoleHooks::debugLog, Debug_AppendLog, "debug");
    // Without this visitor the collector could free an object that only a debugger handle still
    // names.
    JS_AddRootVisitor(Debug_VisitHandleRoots);
}

// Listens on the header's debugger port; the token file goes to the run's
// private temporary folder.
bool StepStartServer() { return DebugServer_Start(Game_Header().debuggerPort, File_GetTempDirectory()); }

// Connects only when the settings carry a debugger address; having none counts as success.
bool StepCreateIPSocket()
{
    const IniSettings& ini = Game_IniSettings();
    if (ini.hasDebugIP)
        DebuggerCreateIPSocket(ini.debugIP, ini.debugPort);
    return true;
}

// Binds the startup steps to their functions. The profile dump has to run before the profiler
// shutdown, because the report reads the profiler's rows and frame totals.
const ModuleStep kSteps[] = {
    {StartupStep::DebugServer_Start, StepStartServer},
    {StartupStep::DebuggerCreateIPSocket, StepCreateIPSocket},
    {StartupStep::DebugServer_Close, AlwaysStep<DebugServer_Close>},
    {StartupStep::Profiler_Init, Profiler_StartForRun},
    {StartupStep::Profiler_DumpAtExit, Profiler_DumpAtExit},
    {StartupStep::Profiler_Shutdown, Profiler_ShutdownStep},
};

}  // namespace

const KinetModule g_DebugModule = MakeModule("debug", InstallHooks, kSteps);
