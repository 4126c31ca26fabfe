// Adding a subsystem means adding its module here.
#include "run/modules.h"

#include <cstring>

#include "audio/audio_module.h"
#include "debug/debug_module.h"
#include "graphics/graphics_module.h"
#include "input/host/host_module.h"
#include "input/input_wiring.h"
#include "js/js_module.h"
#include "buffers/buffers_module.h"
#include "net/network_module.h"
#include "physics/physics_module.h"
#include "resources/fonts/font_module.h"
#include "resources/particles/particle_module.h"
#include "run/audio_wiring.h"
#include "run/game_variables.h"
#include "hiscore/high_score_module.h"
#include "net/http/http_module.h"
#include "run/main_loop_install.h"
#include "run/package.h"
#include "run/particle_host.h"
#include "savegame/save_game_module.h"
#include "run/window.h"
#include "resources/background_module.h"
#include "resources/sprite_module.h"
#include "script/builtin_variables.h"
#include "script/script_module.h"
#include "script/startup_registry.h"
#include "services/services_module.h"
#include "store/store_module.h"
#include "world/draw/room_draw_module.h"
#include "world/world_module.h"

namespace {
// One ordered module table drives all start-up wiring here. Modules_Install walks it to run each
// module's hook installer and then register its steps and chunk readers. Variable accessors wait
// until the Variable_Init step runs, which walks the table again. That step is declared ahead of
// its body because the table reaches it through the registry module, while the body needs the
// finished table.
bool StepVariableInit();

// The built-in variable registry, filled from every module's accessors.
const ModuleStep kRegistrySteps[] = {{StartupStep::Variable_Init, StepVariableInit}};
const KinetModule g_VariableRegistryModule = MakeModule("built-in variables", nullptr, kRegistrySteps);

// Only addresses are stored, so the table itself does not depend on the order in which other
// source files construct their modules.
const KinetModule* const kModules[] = {
    &g_VariableRegistryModule, &g_PackageModule, &g_ScriptModule, &g_MainLoopModule, &g_WorldModule, &g_GraphicsModule, &g_SpriteModule, &g_FontModule, &g_BackgroundModule, &g_RoomDrawModule, &g_WindowModule, &g_BuffersModule,
    &g_InputModule,  &g_GamepadModule,  &g_HostModule, &g_GameModule,  &g_ServicesModule, &g_StoreModule, &g_HighScoreModule,
    &g_NetworkModule, &g_PhysicsModule, &g_HttpModule, &g_SaveGameModule,
    &g_AudioHostModule, &g_AudioModule,
    &g_ParticleModule, &g_ParticleHostModule, &g_JSModule, &g_DebugModule,
};

// Fills the registry in its fixed order, then puts each module's accessors
// over the entries of their names; a name nobody registered fails start-up.
bool StepVariableInit()
{
    Variable_Init();
    bool ok = true;
    // The call stands left of `&& ok` so that a failure in one module does not short-circuit the
    // installs of those after it.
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
    // A row without a reader is skipped here, yet Modules_FindChunk still returns it, so the
    // package checker can apply its entry size and check.
    for (size_t i = 0; i < m.chunkCount; ++i)
        if (m.chunks[i].read != nullptr)
            ok = Package_SetChunkReader(m.chunks[i].tag, m.chunks[i].read) && ok;
    return ok;
}
}  // namespace

const KinetModule* const* Modules_List(size_t* count)
{
    *count = sizeof(kModules) / sizeof(kModules[0]);
    return kModules;
}

// Compares whole strings, so `tag` must be NUL-terminated; the first match in table order wins.
const ChunkRow* Modules_FindChunk(const char* tag)
{
    for (const KinetModule* m : kModules)
        for (size_t i = 0; i < m->chunkCount; ++i)
            if (std::strcmp(m->chunks[i].tag, tag) == 0)
                return &m->chunks[i];
    return nullptr;
}

bool Modules_Install()
{
    // The static initialiser runs once and keeps a failure too, so a later call cannot retry.
    // Nothing run from it may call Modules_Install again.
    static const bool installed = [] {
        bool ok = true;
        for (const KinetModule* m : kModules)
            ok = InstallModule(*m) && ok;
        // Hook claims are consulted only after every module has installed, and only if no step or
        // reader failed.
        return ok && Hooks_ClaimsHeld();
    }();
    return installed;
}
