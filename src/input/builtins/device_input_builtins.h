// Per-device mouse queries (devices 0..9; only device 0 is fed by the
// window), and the tilt and keypad queries this platform answers with 0.
#pragma once

/// Registers the device-input rows (each under both of its names) in their
/// order within the platform family.
void DeviceInput_RegisterFunctions();
