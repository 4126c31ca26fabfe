// Installs the main loop, rooms and transitions into start-up's step table.
#pragma once

/// Tick hook, room steps, the ROOM reader, the room and game built-ins and
/// the game-wide variables over rooms, frames and async events.
void MainLoop_Install();
