// The game speed of the main loop: game_set_speed and game_get_speed.
#pragma once

/// Registers game_set_speed and game_get_speed.
void Speed_RegisterFunctions();
