// The input row of the platform back end over SDL: its event queue and
// keyboard state, the cursor, and its game controllers and joysticks.
#pragma once

struct InputBackend;

const InputBackend* InputSDL_Backend();
