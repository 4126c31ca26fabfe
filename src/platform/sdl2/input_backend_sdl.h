// The input row of the platform back end over SDL: its event queue and
// keyboard state, the cursor, and its game controllers and joysticks.
#pragma once

struct InputBackend;

const InputBackend* InputSDL_Backend();
/// The same row started on first use: events at the first synthetic key,
/// controllers and joysticks at the first pad or joystick query (runs
/// without a desktop).
const InputBackend* InputSDL_BackendOnFirstUse();
