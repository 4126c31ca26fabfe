// The platform's identity as scripts see it: the os_*, device_*, browser_*
// and service constants, and the six read-only variables os_type, os_device,
// os_version, os_browser, browser_width and browser_height.
#pragma once

/// Adds the constants (after the built-in constants).
void Quova_InitConstants();
/// Adds the six variables (after the game-wide variables).
void Quova_InitVariables();
