// The globals of one run: captions, score, lives, health, flags and the step counter.
#include "base/run_globals.h"

namespace {
RunGlobals s_globals;
}  // namespace

RunGlobals& Run_Globals() { return s_globals; }
bool Startup_IsSubGame() { return s_globals.subGame; }

void Run_InitGlobals()
{
    RunGlobals fresh;
    fresh.restart = s_globals.restart;
    fresh.firstRun = s_globals.firstRun;
    fresh.subGame = s_globals.subGame;
    fresh.boundsChecking = s_globals.boundsChecking;
    s_globals = fresh;
}
