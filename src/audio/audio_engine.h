// Start-up, per-frame tick and shutdown of the audio engine.
#pragma once

/// Starts the engine on the installed device: listener, 128 sources,
/// inverse-distance model.
void Audio_Init();
void Audio_Shutdown();
/// The main loop's sound step: the legacy layer, then the engine.
void Sound_Tick();
void Audio_Tick();
void Audio_Suspend();
void Audio_Resume();
