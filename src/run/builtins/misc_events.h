// Misc built-ins over events and the game speed.
#pragma once

/// Registers event_inherited, event_perform, event_user, event_perform_object.
void Misc_RegisterEventFunctions();
/// Registers the (inert) show_debug_overlay and debug_event.
void Misc_RegisterDebugFunctions();
/// Registers game_set_speed and game_get_speed.
void Misc_RegisterSpeedFunctions();
