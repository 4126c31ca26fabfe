// Order of start-up and shutdown. Every step that belongs to another
// subsystem is called by its interface name through the step table; steps
// of subsystems not built yet are empty.
#include "run/startup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "run/command_line.h"
#include "run/folders.h"
#include "run/game_header.h"
#include "run/options_ini.h"
#include "run/package.h"
#include "run/run_log.h"
#include "run/startup_hooks.h"

namespace {
RunGlobals s_globals;
std::string s_commandLine;
std::string s_chainedPackage;
std::string s_chainedSaveFolder;
bool s_chainRequested = false;

void DefaultTick()
{
    // Until the main loop exists a tick only paces at the default room speed.
    std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 30));
}
}  // namespace

void (*g_RunTickHook)() = DefaultTick;

RunGlobals& Run_Globals() { return s_globals; }
std::string& Startup_CommandLineText() { return s_commandLine; }
bool Startup_IsSubGame() { return s_globals.subGame; }

void Startup_RequestChainedGame(const std::string& package, const std::string& saveFolder)
{
    s_chainedPackage = package;
    s_chainedSaveFolder = saveFolder;
    s_chainRequested = true;
}

void Run_InitGlobals()
{
    RunGlobals fresh;
    fresh.restart = s_globals.restart;
    fresh.firstRun = s_globals.firstRun;
    fresh.subGame = s_globals.subGame;
    fresh.boundsChecking = s_globals.boundsChecking;
    s_globals = fresh;
}

void Run_FreeGlobals()
{
    s_globals.captionScore.clear();
    s_globals.captionLives.clear();
    s_globals.captionHealth.clear();
    s_globals.gameId = 0;
    Startup_RunStep("QVObjectBase_FreeAll");
}

void Code_SetReleaseMode(bool boundsChecking)
{
    s_globals.boundsChecking = boundsChecking;
    Startup_RunStep(boundsChecking ? "DsGrid_SelectCheckedAccessors" : "DsGrid_SelectFastAccessors");
    Startup_RunStep(boundsChecking ? "VertexBuffer_SelectCheckedWriters" : "VertexBuffer_SelectFastWriters");
}

bool Startup_EarlyInit()
{
    static const char* const before[] = {"BuiltinImages_Bind", "Timing_Init", "CRC32_InitTable", "GdiPlus_Startup",
                                         "TempDirectory_Init", "GR_InitCirclePrecision", "Constant_RegisterBuiltins",
                                         "GR_Window_ResetViewRegions", "Particle_Init"};
    for (const char* step : before)
        Startup_RunStep(step);
    Run_InitGlobals();
    Startup_RunStep("Sound_Nop");
    static const char* const after[] = {"Variable_Init", "Path_Init", "HighScore_Init", "Run_ClearDeferredLists", "PumpMessages"};
    for (const char* step : after)
        Startup_RunStep(step);
    return true;
}

void InitCVLFunctions()
{
    struct Family {
        const char* label;
        const char* registrars[2];
    };
    static const Family families[] = {
        {"HighScore..", {"HighScore_LoadAtStart", nullptr}},
        {"Game..", {"InitGameFunctions", nullptr}},
        {"Math..", {"Function_Math_Init", nullptr}},
        {"Graphic..", {"InitGraphicFunctions", nullptr}},
        {"Action..", {"InitActionFunctions", nullptr}},
        {"File..", {"InitFileFunctions", nullptr}},
        {"Resource..", {"InitResourceFunctions", nullptr}},
        {"Interaction..", {"InitInteractionFunctions", nullptr}},
        {"3D..", {"Init3DFunctions", nullptr}},
        {"Particle..", {"Function_Particle_Init", nullptr}},
        {"Misc..", {"InitMiscFunctions", nullptr}},
        {"DS..", {"InitDataStructuresFunctions", nullptr}},
        {"Sound..", {"InitSoundFunctions", nullptr}},
        {"Physics..", {"Function_Physics_Init", nullptr}},
        {"Gamepad..", {"InitGamepadFunctions", nullptr}},
        {"Buffers..", {"InitBufferFunctions", "InitVertexBufferFunctions"}},
        {"Networking..", {"InitNetworkFunctions", nullptr}},
        {"Shaders..", {"InitShaderFunctions", "InitVertexFormatFunctions"}},
        {nullptr, {"InitSteamFunctions", "InitPushFunctions"}},
        {"Quova..", {"InitQuovaFunctions", nullptr}},
        {nullptr, {"InitWin8Functions", "InitLayerFunctions"}},
    };
    for (const Family& f : families) {
        if (f.label != nullptr)
            Log_Debug("%s", f.label);
        for (const char* registrar : f.registrars)
            if (registrar != nullptr)
                Startup_RunStep(registrar);
    }
    Log_Debug("Fini\n");
}

// The debugger server listens on a network port and holds the game until a
// debugger connects, so it starts only when this run asks for debugging
// ("-debug" or the "Debug" key) and "options.ini" names the new debugger.
static void StartDebugServer()
{
    const CommandLineOptions& cmd = CommandLine_Options();
    if (Game_Header().debugOff != 0 || !cmd.debugMode || !Game_IniSettings().newDebugger || s_globals.debugServerRunning)
        return;
    Log_Output("Start debug server\n");
    if (Startup_HasStep("DebugServer::Start") && Startup_RunStep("DebugServer::Start")) {
        s_globals.debugServerRunning = true;
        Startup_RunStep("DebuggerCreateIPSocket");
        s_globals.waitingForDebugger = true;
    } else {
        Log_Output("Failed to create debug server\n");
    }
}

bool Startup_MainInit(std::string* message)
{
    Log_Debug("\n***************************************\n*     Quova Works Kinet v%d.%d(%d)[r%d]    *\n***************************************\t \n",
              1, 0, 999, 32908);
    Startup_RunStep("Thread_MarkMain");
    LoadStatus status = KinetLoadGame(message);
    if (status != LoadStatus::Loaded)
        return false;
    Log_Debug("Get Resolution\n");
    if (!PreloadGameData(message))
        return false;
    // The save folder is named from the header, so the file sandbox gets its
    // folders once the header pass has read it.
    Startup_RunStep("LoadSave_Init");
    Startup_RunStep("HighScore_LoadPending");
    Log_Debug("Create Window\n");
    Startup_RunStep("Window_Create");
    Log_Debug("Init Graphics\n");
    if (!Startup_RunStep("Startup_InitGraphics")) {
        *message = "Graphics could not be started.";
        return false;
    }
    Log_Debug("IO Init\n");
    Startup_RunStep("IO_Init");
    Log_Debug("Process Messages\n");
    Startup_RunStep("PumpMessages");
    Log_Debug("Splash!\n");
    if (!CommandLine_Options().headless)
        Startup_RunStep("Splash_Show");
    Log_Debug("Start Frame\n");
    Startup_RunStep("GR_BeginFrame");
    Log_Debug("Part Create Textures\n");
    Startup_RunStep("Particle_CreateTextures");
    Log_Debug("Debug Init Remote Interface\n");
    Log_Debug("VM Init\n");
    Startup_RunStep("VM_Init");
    StartDebugServer();
    Log_Debug("Create Score Form\n");
    Log_Debug("Create Load Form\n");
    Log_Debug("Create Error Form\n");
    Startup_RunStep("ErrorDialog_Init");
    Log_Debug("Do The Work\n");
    return PrepareGame(message);
}

bool PrepareGame(std::string* message)
{
    std::srand(2101988);
    Startup_RunStep("Random_SeedStart");
    if (!LoadGameData(message)) {
        Log_Debug("Failed to load the game\n");
        return false;
    }
    Startup_RunStep("Options_Apply");
    Startup_RunStep("Variable_InitGlobalUsed");
    Log_Debug("PrepareGame()\n");
    if (!PrepareResources(message))
        return false;
    Log_Debug("Run_Start\n");
    Run_Start();
    return true;
}

void Run_Start()
{
    s_globals.running = true;
    Startup_RunStep("MemoryManager_DumpTotal");
    if (s_globals.waitingForDebugger)
        return;
    if (Startup_HasStep("Run_StartFirstRoom")) {
        Startup_RunStep("Run_StartFirstRoom");
        return;
    }
    const GameHeader& h = Game_Header();
    const std::vector<RoomStartInfo>& rooms = Package_Rooms();
    if (h.roomOrder.empty())
        return;
    int32_t first = h.roomOrder[0];
    if (first < 0 || static_cast<size_t>(first) >= rooms.size())
        return;
    const RoomStartInfo& room = rooms[first];
    s_globals.stepCounter = 0;
    if (room.creationCode < 0 || g_RunCodeHook == nullptr)
        return;
    g_RunCodeHook(room.creationCode);
    // A headless run ends once a room's creation code ran on its first visit:
    // no frame runs, and the pass shuts down in order with exit code 0.
    if (CommandLine_Options().headless)
        s_globals.running = false;
}

void Startup_EndRun()
{
    Startup_RunStep("IO_Shutdown");
    Startup_RunStep("Sound_Shutdown");
    Startup_RunStep("Profiler::DumpAtExit");
}

void Startup_Shutdown()
{
    static const char* const steps[] = {
        "Platform_OnExit", "Network_CloseAll", "Buffer_FreeAll", "Steam_Shutdown", "HighScore_SaveIfChanged", "Constant_FreeAll",
        "Function_Clear", "Code_Main_Shutdown", "Code_Variable_Shutdown", "Ds_DestroyAll", "MPGrid_FreeAll", "Room_FreeAll",
        "Instance_FreeAll", "CarryList_Free", "ObjectLists_Free", "Object_FreeAll", "ObjectClass_Shutdown",
        "Particle_Free", "Sprite_EndHook", "Sprite_Free", "TempDirectory_Shutdown", "VertexFormat_FreeAll",
        "Display_LogFrameStats", "Background_Free", "GR_Texture_FreeAll", "Script_Shutdown", "Variable_BuiltIn_Clear",
        "Font_Free", "GR_Text_Shutdown", "Dialog_FreeStrings", "File_CloseAll", "TimeLine_Shutdown"};
    for (const char* step : steps)
        Startup_RunStep(step);
    FreeGameData();
    static const char* const last[] = {"Sound_Free", "Console_Shutdown", "Profiler::Shutdown", "GR_Shutdown", "Window_Destroy",
                                       "GdiPlus_Shutdown"};
    for (const char* step : last)
        Startup_RunStep(step);
}

void Startup_PrepareRestart()
{
    CommandLineOptions& cmd = CommandLine_Options();
    if (s_chainRequested) {
        bool returnGame = !Game_FirstPackagePath().empty();
        s_commandLine = "-game \"" + s_chainedPackage + "\"";
        if (returnGame) {
            s_commandLine += " -exit \"" + Game_FirstPackagePath() + "\"";
            std::printf("%s\n", s_commandLine.c_str());
            s_globals.subGame = true;
        }
        s_globals.restart = true;
        Folders_SetChainedSaveFolder(s_chainedSaveFolder);
        s_chainedPackage.clear();
        s_chainedSaveFolder.clear();
        s_chainRequested = false;
    } else if (cmd.hasReturnGame) {
        Startup_RunStep("Error_ClearFatal");
        s_commandLine = "-game \"" + cmd.returnGame + "\"";
        s_globals.subGame = false;
        s_globals.restart = true;
        cmd.hasReturnGame = false;
        cmd.returnGame.clear();
        Folders_Free(false);
    }
}
