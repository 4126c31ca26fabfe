// Platform query, pause and focus, and OS service built-ins.
#pragma once

void SystemQueries_RegisterFunctions();
void PauseFocus_RegisterFunctions();
void OsServices_RegisterFunctions();

/// Once per frame: turns a loss of window focus into one frame of os_is_paused.
void Platform_PauseEventTick();
/// Forgets the pause state (new run, tests).
void Platform_ResetPauseEvent();
