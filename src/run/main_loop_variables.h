// Game-wide built-in variables over the room, views, frames and async events.
#pragma once

/// Puts the getters and setters in place of the registry's placeholders;
/// call after the registry is filled.
void MainLoop_InstallVariables();
