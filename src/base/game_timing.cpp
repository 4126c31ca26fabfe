// The game's timing source and its one steps-per-second rule.
#include "base/game_timing.h"

#include <cmath>

#include "base/game_header.h"
#include "core/clock.h"

namespace {
const int32_t* s_roomSpeed = nullptr;
int32_t CurrentRoomSpeed() { return s_roomSpeed != nullptr ? *s_roomSpeed : 30; }
}  // namespace

CTimingSource& Game_Timing()
{
    static CTimingSource timing;
    return timing;
}

bool Game_UsesGameSpeed() { return Game_Header().layers; }

void Game_SetRoomSpeed(const int32_t* speed) { s_roomSpeed = speed; }

int32_t Game_StepsPerSecondIn(int32_t roomSpeed)
{
    if (!Game_UsesGameSpeed())
        return roomSpeed;
    // A rate past what an int holds (a huge game_set_speed) counts as none.
    double fps = std::trunc(Game_Timing().GetFps());
    return fps >= 0 && fps < 2147483648.0 ? static_cast<int32_t>(fps) : 0;
}

int32_t Game_StepsPerSecond() { return Game_StepsPerSecondIn(CurrentRoomSpeed()); }

double Game_StepRate() { return Game_UsesGameSpeed() ? Game_Timing().GetFps() : CurrentRoomSpeed(); }
