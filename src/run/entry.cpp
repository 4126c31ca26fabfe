// Restart loop of the program entry. argv is already UTF-8 on Linux; it is
// joined into one command-line text so restart command lines built later go
// through the same tokenizer.
#include "run/entry.h"

#include <cstdio>

#include "platform/posix/entry_flatten.h"
#include "platform/posix/entry_paths.h"
#include "core/stop_request.h"
#include "platform/posix/signals_posix.h"
#include "base/command_line.h"
#include "base/folders.h"
#include "core/process_dir.h"
#include "base/package_image.h"
#include "run/exit_deadline.h"
#include "run/modules.h"
#include "run/platform_backend.h"
#include "base/run_log.h"
#include "run/startup.h"
#include "script/startup_registry.h"
#include "script/error_report.h"

// Each failure reaches the user once, the way the platform back end shows it.
void Run_ShowFailure(const char* text)
{
    Platform_Current().showFailure(text);
    g_LoadErrorShown = false;
}

int Kinet_Main(int argc, char** argv)
{
    if (const char* info = CommandLine_InfoText(argc, argv)) {
        std::fputs(info, stdout);
        return 0;
    }
    if (!Modules_Install())
        return 1;
    Startup_CommandLineText() = CommandLine_FromArgv(argc, argv);
    std::string exeFolder = Entry_FolderOf(GetExecutablePath());
    if (!exeFolder.empty())
        UnpackFlattenedFiles(exeFolder);
    Signals_InstallStopHandlers(StopRequest_Set);
    Signals_FailWritesPastSizeLimit();
    int exitCode = 0;
    for (;;) {
        RunGlobals& run = Run_Globals();
        run.restart = false;
        CommandLineOptions& cmd = CommandLine_Options();
        cmd.hasPackagePath = false;
        cmd.packagePath.clear();
        if (!exeFolder.empty() && File_Exists((exeFolder + "data.win").c_str())) {
            cmd.hasPackagePath = true;
            cmd.packagePath = exeFolder + "data.win";
        }
        ParseCommandLine(Startup_CommandLineText().c_str());
        Platform_Select(cmd.headless);
        Log_Configure(cmd.headless, cmd.hasOutputFile ? cmd.outputFile.c_str() : nullptr,
                      cmd.hasDebugOutputFile ? cmd.debugOutputFile.c_str() : nullptr);
        Startup_RunStep(StartupStep::Console_Configure);
        Platform_Current().installCrashHandlers();
        if (cmd.hasPackagePath)
            cmd.packagePath = Entry_AbsolutePath(cmd.packagePath);
        if (!Startup_EarlyInit()) {
            exitCode = 1;
            break;
        }
        std::string message;
        bool started = Startup_MainInit(&message);
        if (!started) {
            // A run stopped while loading has no failure to show.
            if (!StopRequest_Pending())
                Run_ShowFailure(message.c_str());
            exitCode = 1;
            run.running = false;
        }
        while (run.running && !StopRequest_Pending()) {
            g_RunLoopHooks.tick();
            Startup_RunStep(StartupStep::PumpMessages);
        }
        // A stop request ends the run here, as a closed window does; the end
        // events below run to their end again (a second signal ends at once).
        bool stopped = StopRequest_Pending();
        StopRequest_Clear();
        Startup_RunStep(StartupStep::EndGame);
        // A game stopped by a fatal error does not end as a success, also
        // when the error was raised by its game-end or room-end events.
        if (g_ErrorState.stop)
            exitCode = 1;
        // The files the game left open, and its saves still pending, are
        // written before the bound starts: a large file on a slow disk takes
        // long but is no stuck library.
        Startup_WriteGameFiles();
        ExitDeadline_Arm(exitCode);
        Startup_EndRun();
        Startup_Shutdown();
        Startup_PrepareRestart();
        Run_FreeGlobals();
        Folders_Free(true);
        run.firstRun = false;
        if (!run.restart || stopped)
            break;
        ExitDeadline_Disarm();
        exitCode = 0;
    }
    Signals_RaiseStopSignal();
    return exitCode;
}
