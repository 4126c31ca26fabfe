// Adding a subsystem means adding its module here.
#include "run/modules.h"

#include "audio/audio_device.h"
#include "audio/audio_engine.h"
#include "audio/audio_host.h"
#include "audio/audio_module.h"
#include "audio/debug_overlay.h"
#include "core/clock.h"
#include "net/buffer_registry.h"
#include "run/async_queue.h"
#include "run/command_line.h"
#include "run/game_options.h"
#include "run/main_loop.h"
#include "run/package.h"
#include "run/platform_backend.h"
#include "world/room.h"
#include "world/room_state.h"
#include "run/game_variables.h"
#include "run/gamepad_bridge.h"
#include "run/graphics_bridge.h"
#include "run/hiscore/high_score_module.h"
#include "run/input_bridge.h"
#include "run/main_loop_install.h"
#include "run/net_bridge.h"
#include "run/script_bridge.h"
#include "run/startup_hooks.h"
#include "run/world_bridge.h"
#include "script/builtin_variables.h"

namespace {

// ---- Audio: what the engine reads of the run ------------------------------------

int32_t AudioFrameRate()
{
    if (Run_UsesGameSpeed())
        return static_cast<int32_t>(Run_GameTiming().GetTargetFps());
    CRoom* room = Run_GetCurrentRoom();
    return room != nullptr ? room->speed : 30;
}

void AudioPostEvent(int32_t map, int32_t buffer, int32_t subType) { Async_PostEventEx(map, buffer, subType); }

uint64_t AudioPackageSize() { return Game_Package().image.size(); }

void AudioRefresh(AudioHost& h)
{
    h.noAudio = !CommandLine_Options().audio;
    h.newAudio = Game_Options().newAudio;
    if (CommandLine_Options().audioDebug)
        Audio_SetDebug(true);
}

void InstallAudioHost()
{
    AudioHost& h = Audio_Host();
    h.frameRate = AudioFrameRate;
    h.postEvent = AudioPostEvent;
    h.bufferGet = Buffer_Get;
    h.bufferCreate = Buffer_Create;
    h.packageSize = AudioPackageSize;
    h.refresh = AudioRefresh;
    g_AudioDeviceFactory = [] { return Platform_Current().createAudioDevice(); };
    Run_TickHooks().soundTick = Sound_Tick;
}

const KinetModule* const kModules[] = {&g_ScriptModule, &g_MainLoopModule, &g_WorldModule,   &g_GraphicsModule, &g_NetModule,
                                       &g_InputModule,  &g_GamepadModule,  &g_GameModule,    &g_HighScoreModule,
                                       &g_AudioModule};

// Fills the registry in its fixed order, then puts each module's accessors
// over the entries of their names; a name nobody registered fails start-up.
bool StepVariableInit()
{
    Variable_Init();
    bool ok = true;
    for (const KinetModule* m : kModules)
        ok = Variable_BuiltIn_Install(m->variables, m->variableCount) && ok;
    return ok;
}

bool InstallModule(const KinetModule& m)
{
    if (m.installHooks != nullptr)
        m.installHooks();
    bool ok = true;
    for (size_t i = 0; i < m.stepCount; ++i)
        ok = Startup_SetStep(m.steps[i].step, m.steps[i].run) && ok;
    for (size_t i = 0; i < m.readerCount; ++i)
        ok = Package_SetChunkReader(m.readers[i].tag, m.readers[i].read) && ok;
    return ok;
}
}  // namespace

const KinetModule* const* Modules_List(size_t* count)
{
    *count = sizeof(kModules) / sizeof(kModules[0]);
    return kModules;
}

bool Modules_Install()
{
    static const bool installed = [] {
        InstallAudioHost();
        bool ok = Startup_SetStep(StartupStep::Variable_Init, StepVariableInit);
        for (const KinetModule* m : kModules)
            ok = InstallModule(*m) && ok;
        return ok;
    }();
    return installed;
}
