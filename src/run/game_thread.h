// The game runs on a thread of its own with a large native stack; the
// program's first thread waits for it.
#pragma once

/// Runs Kinet_Main on the game thread and returns its exit code.
int Run_GameThreadMain(int argc, char** argv);
