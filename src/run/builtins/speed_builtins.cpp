// game_set_speed and game_get_speed over the game's timing source.
#include "run/builtins/speed_builtins.h"

#include "core/clock.h"
#include "base/game_timing.h"
#include "script/builtin_args.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// Scripts set and read the target speed of the timing source that Game_Timing returns, either in
// frames per second or in microseconds per frame. Both handlers check the argument count first,
// then the exact value kinds, and only then touch the timing source, so a refused call changes
// nothing. Speed_RegisterFunctions makes them callable by adding their table.
BUILTIN(F_GameSetSpeed)
{
    BuiltinReader<2> a(argc, args);
    BuiltinVar_SetReal(result, -1);
    if (argc != 2) {
        Error_Show("game_set_speed() - wrong number of arguments", false);
        return;
    }
    // Exactly reals: a real marked as a data structure is refused too.
    if (a.V(0)->kind != VALUE_REAL || a.V(1)->kind != VALUE_REAL) {
        Error_Show("game_set_speed() - argument type invalid", false);
        return;
    }
    double value = a.LooseReal(0);
    int32_t type = a.LooseCastInt(1);
    if (value < 0) {
        Error_Show("game_set_speed() - game time can't run backwards", false);
        return;
    }
    // A zero value sets a zero target whatever the type, and never reaches the division. For type
    // 1, 40000 microseconds gives 1000000 / 40000 = 25 fps.
    if (value == 0)
        Game_Timing().SetTargetFps(0);
    else if (type == 0)
        Game_Timing().SetTargetFps(value);
    else if (type == 1)
        Game_Timing().SetTargetFps(1000000.0 / value);
}

BUILTIN(F_GameGetSpeed)
{
    BuiltinReader<1> a(argc, args);
    if (argc != 1) {
        Error_Show("game_get_speed() - wrong number of arguments", false);
        return BuiltinVar_SetReal(result, -1);
    }
    if (a.V(0)->kind != VALUE_REAL) {
        Error_Show("game_get_speed() - argument type invalid", false);
        return BuiltinVar_SetReal(result, -1);
    }
    CTimingSource& timing = Game_Timing();
    // The target decides whether there is a speed to report, while the number itself comes from
    // GetFps. Without a positive target the answer is 0 for either unit.
    if (!(timing.GetTargetFps() > 0))
        return BuiltinVar_SetReal(result, 0);
    double fps = timing.GetFps();
    // Zero selects frames per second and every other value microseconds: 25 fps reads back as
    // 40000.
    BuiltinVar_SetReal(result, a.LooseReal(0) != 0 ? 1000000.0 / fps : fps);
}

const BuiltinRegistration kSpeedFunctions[] = {
    {"game_set_speed", F_GameSetSpeed, 2, 1},
    {"game_get_speed", F_GameGetSpeed, 2, 1},
};

}  // namespace

void Speed_RegisterFunctions() { Function_AddTable(kSpeedFunctions); }
