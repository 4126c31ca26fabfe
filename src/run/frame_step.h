// One game step: the fixed phase order, deferred changes applied after every
// phase, and the stop as soon as a phase leaves a room change pending.
#pragma once

#include <cstdint>

#include "base/frame_phases.h"


/// One step (between the renderer's begin and end of frame).
void Run_Frame();
/// The last-step time becomes now (entering the main loop).
void Run_ResetStepClock();
/// Applies the deferred lists (installed processDeferred).
void Run_ProcessDeferred();
