#include "run/particle_host.h"

#include <cmath>

#include "resources/particles/effect.h"
#include "base/game_header.h"
#include "run/main_loop.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

EffectEnvironment CurrentEnvironment()
{
    EffectEnvironment env;
    const CRoom* room = Run_GetCurrentRoom();
    const GameHeader& header = Game_Header();
    if (header.hasGameSpeed)
        env.targetRate = std::isfinite(header.gameSpeed) && std::fabs(header.gameSpeed) < 2e9 ? static_cast<int32_t>(header.gameSpeed) : 0;
    else
        env.targetRate = room != nullptr ? room->speed : 30;
    env.measuredRate = Run_GetFps();
    if (room != nullptr) {
        env.roomWidth = static_cast<float>(room->width);
        env.roomHeight = static_cast<float>(room->height);
    }
    return env;
}

void InstallHooks() { Effect_SetEnvironmentSource(CurrentEnvironment); }

}  // namespace

const KinetModule g_ParticleHostModule = KinetModule{"particle host", InstallHooks};
