// One steps-per-second rule for the whole program: in a package paced by the
// game speed, physics, audio, particle effects and skeleton animation read
// the same rate from the installed modules, before and after game_set_speed.
#include <gtest/gtest.h>

#include "audio/audio_host.h"
#include "base/game_header.h"
#include "base/game_timing.h"
#include "core/clock.h"
#include "physics/physics_hooks.h"
#include "resources/particles/effect.h"
#include "resources/skeleton/skeleton_instance.h"
#include "run/builtins/speed_builtins.h"
#include "run/modules.h"
#include "script/function_registry.h"

namespace {

void GameSetSpeed(double value, double type)
{
    int32_t index = -1;
    if (!Function_Find("game_set_speed", &index)) {
        Speed_RegisterFunctions();
        ASSERT_TRUE(Function_Find("game_set_speed", &index));
    }
    TBuiltinFunction f = nullptr;
    Function_GetEntry(index, nullptr, &f, nullptr, nullptr);
    RValue args[2] = {RValue_Real(value), RValue_Real(type)};
    RValue result = RValue_Real(0);
    f(&result, nullptr, nullptr, 2, args);
}

TEST(StepRate, EverySubsystemReadsTheGameRate)
{
    ASSERT_TRUE(Modules_Install());
    Game_Header().layers = true;
    Game_Timing().SetTargetFps(60);  // the header's game speed
    int32_t roomSpeed = 30;
    Game_SetRoomSpeed(&roomSpeed);
    const struct {
        const char* name;
        int32_t (*rate)();
    } readers[] = {
        {"physics", Physics_FramesPerSecond},
        {"audio", Audio_FrameRate},
        {"effects", [] { return Effect_Environment().targetRate; }},
        {"skeletons", [] { return static_cast<int32_t>(SkeletonFrameRate()); }},
    };
    const struct {
        const char* name;
        double value, type;  // game_set_speed's arguments; value < 0: no call
        int32_t rate;
    } cases[] = {
        {"header speed", -1, 0, 60},
        {"25 frames per second", 25, 0, 25},
        {"20000 microseconds per frame", 20000, 1, 50},
    };
    for (const auto& c : cases) {
        if (c.value >= 0)
            GameSetSpeed(c.value, c.type);
        for (const auto& r : readers)
            EXPECT_EQ(r.rate(), c.rate) << c.name << ": " << r.name;
    }
    // Without game-speed timing every one of them counts in the room speed.
    Game_Header().layers = false;
    for (const auto& r : readers)
        EXPECT_EQ(r.rate(), 30) << r.name;
    Game_SetRoomSpeed(nullptr);
    Game_Timing().SetTargetFps(0);
}

}  // namespace
