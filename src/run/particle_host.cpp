// Connects the built-in effects to the run: speed, frame rate and room size.
#include "run/particle_host.h"

#include "core/hook_table.h"
#include "resources/particles/effect.h"
#include "base/game_timing.h"
#include "run/main_loop.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

// Gathers the step rate, measured frame rate and room size anew on every call and keeps nothing
// between calls.
EffectEnvironment CurrentEnvironment()
{
    EffectEnvironment env;
    const CRoom* room = Run_GetCurrentRoom();
    env.targetRate = Game_StepsPerSecond();
    env.measuredRate = Run_GetFps();
    // Without a current room both rates are still filled in, and the size fields stay as
    // EffectEnvironment's own initialisation leaves them.
    if (room != nullptr) {
        env.roomWidth = static_cast<float>(room->width);
        env.roomHeight = static_cast<float>(room->height);
    }
    return env;
}

// Hands over the function itself, not a result, so a later call through the hook sees the room and
// speed of that moment.
void InstallHooks() { Hooks_Set(g_EffectHooks, &EffectHooks::environment, CurrentEnvironment, "particle host"); }

}  // namespace

const KinetModule g_ParticleHostModule = KinetModule{"particle host", InstallHooks};
