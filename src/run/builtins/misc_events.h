// Misc built-ins over events and the game speed.
#pragma once

/// Registers event_inherited, event_perform, event_user,
/// event_perform_object, game_set_speed, game_get_speed and the (inert)
/// show_debug_overlay and debug_event.
void Misc_RegisterEventFunctions();
