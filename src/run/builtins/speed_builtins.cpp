// game_set_speed and game_get_speed over the game's timing source.
#include "run/builtins/speed_builtins.h"

#include "core/clock.h"
#include "base/game_timing.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

BUILTIN(F_GameSetSpeed)
{
    BuiltinVar_SetReal(result, -1);
    if (argc != 2) {
        Error_Show("game_set_speed() - wrong number of arguments", false);
        return;
    }
    if (args[0].kind != VALUE_REAL || args[1].kind != VALUE_REAL) {
        Error_Show("game_set_speed() - argument type invalid", false);
        return;
    }
    double value = args[0].val;
    int32_t type = static_cast<int32_t>(args[1].val);
    if (value < 0) {
        Error_Show("game_set_speed() - game time can't run backwards", false);
        return;
    }
    if (value == 0)
        Game_Timing().SetTargetFps(0);
    else if (type == 0)
        Game_Timing().SetTargetFps(value);
    else if (type == 1)
        Game_Timing().SetTargetFps(1000000.0 / value);
}

BUILTIN(F_GameGetSpeed)
{
    if (argc != 1) {
        Error_Show("game_get_speed() - wrong number of arguments", false);
        return BuiltinVar_SetReal(result, -1);
    }
    if (args[0].kind != VALUE_REAL) {
        Error_Show("game_get_speed() - argument type invalid", false);
        return BuiltinVar_SetReal(result, -1);
    }
    CTimingSource& timing = Game_Timing();
    if (!(timing.GetTargetFps() > 0))
        return BuiltinVar_SetReal(result, 0);
    double fps = timing.GetFps();
    BuiltinVar_SetReal(result, args[0].val != 0 ? 1000000.0 / fps : fps);
}

const BuiltinRegistration kSpeedFunctions[] = {
    {"game_set_speed", F_GameSetSpeed, 2, 1},
    {"game_get_speed", F_GameGetSpeed, 2, 1},
};

}  // namespace

void Speed_RegisterFunctions() { Function_AddTable(kSpeedFunctions); }
