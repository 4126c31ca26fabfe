// Order of start-up and shutdown. Every step that belongs to another
// subsystem is called by its interface name through the step table; steps
// of subsystems not built yet are empty.
#include "run/startup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/command_line.h"
#include "base/folders.h"
#include "base/game_header.h"
#include "base/options_ini.h"
#include "core/crt_random.h"
#include "core/stop_request.h"
#include "run/package.h"
#include "run/platform_backend.h"
#include "base/chained_game.h"
#include "base/run_log.h"
#include "script/script_package.h"
#include "script/startup_registry.h"
#include "world/room.h"
#include "world/room_table.h"

namespace {
std::string s_commandLine;
}  // namespace

void Run_PaceTick()
{
    // Until the main loop exists a tick only paces at the default room speed.
    std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 30));
}

RunLoopHooks g_RunLoopHooks;

void Run_FreeGlobals()
{
    Run_Globals().captionScore.clear();
    Run_Globals().captionLives.clear();
    Run_Globals().captionHealth.clear();
    Run_Globals().gameId = 0;
    Startup_RunStep(StartupStep::QVObjectBase_FreeAll);
    Startup_RunStep(StartupStep::JS_FreeAll);
}

std::string& Startup_CommandLineText() { return s_commandLine; }

void Startup_RequestChainedGame(const std::string& package, const std::string& saveFolder)
{
    ChainedGameRequest& chain = Run_ChainedGame();
    chain.package = package;
    chain.saveFolder = saveFolder;
    chain.requested = true;
}



bool Startup_EarlyInit()
{
    static const StartupStep before[] = {StartupStep::BuiltinImages_Bind, StartupStep::Timing_Init, StartupStep::CRC32_InitTable, StartupStep::GdiPlus_Startup,
                                         StartupStep::TempDirectory_Init, StartupStep::GR_InitCirclePrecision, StartupStep::Constant_RegisterBuiltins,
                                         StartupStep::GR_Window_ResetViewRegions, StartupStep::Particle_Init};
    for (StartupStep step : before)
        Startup_RunStep(step);
    Run_InitGlobals();
    Startup_RunStep(StartupStep::Sound_Nop);
    // A built-in variable accessor for a name nobody registered is a wiring
    // fault: the run does not start.
    if (!Startup_RunStep(StartupStep::Variable_Init))
        return false;
    static const StartupStep after[] = {StartupStep::Path_Init, StartupStep::HighScore_Init, StartupStep::Run_ClearDeferredLists,
                                        StartupStep::PumpMessages};
    for (StartupStep step : after)
        Startup_RunStep(step);
    return true;
}

// The debugger server listens on a network port and holds the game until a
// debugger connects, so it starts only when this run asks for debugging
// ("-debug" or the "Debug" key) and "options.ini" names the new debugger.
static void StartDebugServer()
{
    const CommandLineOptions& cmd = CommandLine_Options();
    if (Game_Header().debugOff != 0 || !cmd.debugMode || !Game_IniSettings().newDebugger || Run_Globals().debugServerRunning)
        return;
    Log_Output("Start debug server\n");
    if (Startup_HasStep(StartupStep::DebugServer_Start) && Startup_RunStep(StartupStep::DebugServer_Start)) {
        Run_Globals().debugServerRunning = true;
        Startup_RunStep(StartupStep::DebuggerCreateIPSocket);
        Run_Globals().waitingForDebugger = true;
    } else {
        Log_Output("Failed to create debug server\n");
    }
}

bool Startup_MainInit(std::string* message)
{
    Log_Debug("\n***************************************\n*     Quova Works Kinet v%d.%d(%d)[r%d]    *\n***************************************\t \n",
              1, 0, 999, 32908);
    Startup_RunStep(StartupStep::Thread_MarkMain);
    LoadStatus status = KinetLoadGame(message);
    if (status != LoadStatus::Loaded)
        return false;
    Log_Debug("Get Resolution\n");
    if (!PreloadGameData(message))
        return false;
    // The save folder is named from the header, so the file sandbox gets its
    // folders once the header pass has read it; the files kept there load next.
    Startup_RunStep(StartupStep::LoadSave_Init);
    Startup_RunStep(StartupStep::HighScore_LoadPending);
    Startup_RunStep(StartupStep::AchievementCache_Load);
    Log_Debug("Create Window\n");
    Startup_RunStep(StartupStep::Window_Create);
    Log_Debug("Init Graphics\n");
    if (!Startup_RunStep(StartupStep::Startup_InitGraphics)) {
        *message = "Graphics could not be started.";
        return false;
    }
    Log_Debug("IO Init\n");
    Startup_RunStep(StartupStep::IO_Init);
    Log_Debug("Process Messages\n");
    Startup_RunStep(StartupStep::PumpMessages);
    Log_Debug("Splash!\n");
    Platform_Current().showSplash();
    Log_Debug("Start Frame\n");
    Startup_RunStep(StartupStep::GR_BeginFrame);
    Log_Debug("Part Create Textures\n");
    Startup_RunStep(StartupStep::Particle_CreateTextures);
    Log_Debug("Debug Init Remote Interface\n");
    Log_Debug("VM Init\n");
    Startup_RunStep(StartupStep::VM_Init);
    StartDebugServer();
    Log_Debug("Create Score Form\n");
    Log_Debug("Create Load Form\n");
    Log_Debug("Create Error Form\n");
    Startup_RunStep(StartupStep::ErrorDialog_Init);
    Log_Debug("Do The Work\n");
    return PrepareGame(message);
}

bool PrepareGame(std::string* message)
{
    CRandom_Seed(CRANDOM_GAME_SEED);
    Startup_RunStep(StartupStep::Random_SeedStart);
    if (!LoadGameData(message)) {
        Log_Debug("Failed to load the game\n");
        return false;
    }
    Startup_RunStep(StartupStep::Options_Apply);
    Startup_RunStep(StartupStep::Variable_InitGlobalUsed);
    Log_Debug("PrepareGame()\n");
    if (!PrepareResources(message))
        return false;
    // A stop asked for while loading ends the run here, before any game code.
    if (StopRequest_Pending()) {
        Log_Debug("Stopped while loading\n");
        return false;
    }
    Log_Debug("Run_Start\n");
    Run_Start();
    return true;
}

void Run_Start()
{
    Run_Globals().running = true;
    Startup_RunStep(StartupStep::MemoryManager_DumpTotal);
    Startup_RunStep(StartupStep::Profiler_Init);
    // The debugger's resume enters the first room (from its service).
    if (Run_Globals().waitingForDebugger) {
        Run_Globals().paused = true;
        Log_Output("...Waiting for debugger to connect...\n");
        return;
    }
    if (Startup_HasStep(StartupStep::Run_StartFirstRoom)) {
        Startup_RunStep(StartupStep::Run_StartFirstRoom);
        return;
    }
    const GameHeader& h = Game_Header();
    if (h.roomOrder.empty())
        return;
    int32_t first = h.roomOrder[0];
    if (first < 0 || first >= Room_Count())
        return;
    const CRoom* room = Room_GetTemplate(first);
    Run_Globals().stepCounter = 0;
    if (room == nullptr || room->creationCode < 0)
        return;
    Script_RunCode(room->creationCode);
    // A headless run ends once a room's creation code ran on its first visit:
    // no frame runs, and the pass shuts down in order with exit code 0.
    if (CommandLine_Options().headless)
        Run_Globals().running = false;
}

void Startup_EndRun()
{
    Startup_RunStep(StartupStep::Async_FreeAll);
    Startup_RunStep(StartupStep::IO_Shutdown);
    Startup_RunStep(StartupStep::Sound_Shutdown);
    Startup_RunStep(StartupStep::Profiler_DumpAtExit);
}

void Startup_Shutdown()
{
    static const StartupStep steps[] = {
        StartupStep::DebugServer_Close, StartupStep::Platform_OnExit, StartupStep::Network_CloseAll, StartupStep::Buffer_FreeAll, StartupStep::Steam_Shutdown, StartupStep::HighScore_SaveIfChanged, StartupStep::Constant_FreeAll,
        StartupStep::Function_Clear, StartupStep::Code_Main_Shutdown, StartupStep::Code_Variable_Shutdown, StartupStep::Ds_DestroyAll, StartupStep::MPGrid_FreeAll, StartupStep::Room_FreeAll,
        StartupStep::Instance_FreeAll, StartupStep::CarryList_Free, StartupStep::ObjectLists_Free, StartupStep::Object_FreeAll, StartupStep::ObjectClass_Shutdown,
        StartupStep::Particle_Free, StartupStep::Sprite_EndHook, StartupStep::Sprite_Free, StartupStep::TempDirectory_Shutdown, StartupStep::VertexFormat_FreeAll,
        StartupStep::Display_LogFrameStats, StartupStep::Background_Free, StartupStep::GR_Texture_FreeAll, StartupStep::Script_Shutdown, StartupStep::Variable_BuiltIn_Clear,
        StartupStep::Font_Free, StartupStep::GR_Text_Shutdown, StartupStep::Dialog_FreeStrings, StartupStep::TimeLine_Shutdown};
    for (StartupStep step : steps)
        Startup_RunStep(step);
    FreeGameData();
    static const StartupStep last[] = {StartupStep::Sound_Free, StartupStep::Console_Shutdown, StartupStep::Profiler_Shutdown, StartupStep::GR_Shutdown, StartupStep::Window_Destroy,
                                       StartupStep::GdiPlus_Shutdown};
    for (StartupStep step : last)
        Startup_RunStep(step);
}

void Startup_PrepareRestart()
{
    CommandLineOptions& cmd = CommandLine_Options();
    ChainedGameRequest& chain = Run_ChainedGame();
    if (chain.requested) {
        bool returnGame = !Game_FirstPackagePath().empty();
        s_commandLine = "-game \"" + chain.package + "\"";
        if (returnGame) {
            s_commandLine += " -exit \"" + Game_FirstPackagePath() + "\"";
            std::printf("%s\n", s_commandLine.c_str());
            Run_Globals().subGame = true;
        }
        Run_Globals().restart = true;
        Folders_SetChainedSaveFolder(chain.saveFolder);
        chain = ChainedGameRequest();
    } else if (cmd.hasReturnGame) {
        Startup_RunStep(StartupStep::Error_ClearFatal);
        s_commandLine = "-game \"" + cmd.returnGame + "\"";
        Run_Globals().subGame = false;
        Run_Globals().restart = true;
        cmd.hasReturnGame = false;
        cmd.returnGame.clear();
        Folders_Free(false);
    }
}
