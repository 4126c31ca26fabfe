// The program entry: restart loop over passes of start-up, main loop and
// shutdown, one pass per game.
#pragma once

/// Runs games until a pass ends without a restart; returns the exit code.
int Kinet_Main(int argc, char** argv);

/// Shows a start-up failure: a message box with a desktop, standard error
/// when headless. Installed box: `g_RunMessageBoxHook`.
void Run_ShowFailure(const char* text);
extern void (*g_RunMessageBoxHook)(const char* text);
