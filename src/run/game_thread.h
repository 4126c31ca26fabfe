// The game runs on a thread of its own with a large native stack; the
// program's first thread waits for it.
#pragma once

/// Runs Kinet_Main on the game thread, which ends the process with its exit
/// code; returns that code only when Kinet_Main had to run on the calling
/// thread.
int Run_GameThreadMain(int argc, char** argv);
