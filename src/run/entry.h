// The program entry: restart loop over passes of start-up, main loop and
// shutdown, one pass per game.
#pragma once

/// Runs games until a pass ends without a restart; returns the exit code.
int Kinet_Main(int argc, char** argv);

/// Shows a start-up failure through the platform back end: a message box
/// with a desktop, standard error under the null back end.
void Run_ShowFailure(const char* text);
